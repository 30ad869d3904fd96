#include "PfiFile.h"

#include <algorithm>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pfi {

namespace {

// The largest image we read: a 16 MiB flash and its header, with room.
const std::uint64_t kImageLimit = 17u * 1024 * 1024;

#ifdef _WIN32

bool writeAll(HANDLE h, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD wrote = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) {
            return false;
        }
        done += wrote;
    }
    return true;
}

// Writes, flushes and closes; false when any of it fails.
bool writeFlushClose(HANDLE h, const std::vector<std::uint8_t>& bytes)
{
    const bool ok = writeAll(h, bytes) && FlushFileBuffers(h);
    return CloseHandle(h) && ok;
}

// Opens a disk file for reading, whoever else has it open (a browser may be
// writing its log). A name such as aux.dat or COM1.TXT, in any folder, opens
// a device, whose read may never return: anything but a disk file is taken
// as a file that cannot be opened.
HANDLE openForReading(const char* path)
{
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

#else

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeFlushClose(int fd, const std::vector<std::uint8_t>& bytes)
{
    const bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

#endif

} // namespace

#ifdef _WIN32

std::int64_t fileSize(const char* path)
{
    HANDLE h = openForReading(path);
    if (h == INVALID_HANDLE_VALUE) {
        return -1;
    }
    LARGE_INTEGER size;
    const BOOL ok = GetFileSizeEx(h, &size);
    CloseHandle(h);
    return ok ? size.QuadPart : -1;
}

bool readWholeFile(const char* path, std::vector<std::uint8_t>* out, std::uint64_t limit)
{
    HANDLE h = openForReading(path);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart >= 0 &&
              static_cast<std::uint64_t>(size.QuadPart) <= limit;
    if (ok) {
        out->assign(static_cast<std::size_t>(size.QuadPart), 0);
        std::size_t done = 0;
        while (ok && done < out->size()) {
            DWORD got = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(out->size() - done, 1u << 20));
            ok = ReadFile(h, out->data() + done, chunk, &got, nullptr) && got > 0;
            done += got;
        }
        // A file that grew meanwhile is not taken either.
        DWORD extra = 0;
        std::uint8_t probe;
        ok = ok && ReadFile(h, &probe, 1, &extra, nullptr) && extra == 0;
    }
    CloseHandle(h);
    return ok;
}

bool saveFileAtomically(const char* path, const std::vector<std::uint8_t>& bytes)
{
    // A read-only file is not replaced (Windows refuses to move a file over
    // one; Wine does not, so it is asked first).
    const DWORD attr = GetFileAttributesA(path);
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY) != 0) {
        return false;
    }
    // A working file left by a save that was cut short is cleared first;
    // anything else of that name (a folder) stops the save.
    const std::string tmp = std::string(path) + ".tmp";
    const DWORD tmpAttr = GetFileAttributesA(tmp.c_str());
    if (tmpAttr != INVALID_FILE_ATTRIBUTES &&
        ((tmpAttr & FILE_ATTRIBUTE_DIRECTORY) != 0 || !DeleteFileA(tmp.c_str()))) {
        return false;
    }
    HANDLE h = CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    if (!writeFlushClose(h, bytes) ||
        !MoveFileExA(tmp.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(tmp.c_str());
        return false;
    }
    return true;
}

bool writeNewFile(const char* path, const std::vector<std::uint8_t>& bytes, bool replace)
{
    if (replace) {
        return saveFileAtomically(path, bytes);
    }
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    if (!writeFlushClose(h, bytes)) {
        DeleteFileA(path);
        return false;
    }
    return true;
}

#else

std::int64_t fileSize(const char* path)
{
    struct stat st;
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
        return -1;
    }
    return static_cast<std::int64_t>(st.st_size);
}

bool readWholeFile(const char* path, std::vector<std::uint8_t>* out, std::uint64_t limit)
{
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) {
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              static_cast<std::uint64_t>(st.st_size) <= limit;
    if (ok) {
        out->assign(static_cast<std::size_t>(st.st_size), 0);
        std::size_t done = 0;
        while (ok && done < out->size()) {
            const ssize_t n = ::read(fd, out->data() + done, out->size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            ok = n > 0;
            done += ok ? static_cast<std::size_t>(n) : 0;
        }
        std::uint8_t probe;
        ok = ok && ::read(fd, &probe, 1) == 0;
    }
    ::close(fd);
    return ok;
}

bool saveFileAtomically(const char* path, const std::vector<std::uint8_t>& bytes)
{
    const std::string tmp = std::string(path) + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return false;
    }
    if (!writeFlushClose(fd, bytes) || ::rename(tmp.c_str(), path) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool writeNewFile(const char* path, const std::vector<std::uint8_t>& bytes, bool replace)
{
    if (replace) {
        return saveFileAtomically(path, bytes);
    }
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        return false;
    }
    if (!writeFlushClose(fd, bytes)) {
        ::unlink(path);
        return false;
    }
    return true;
}

#endif

bool loadImage(const char* path, Image* out, std::string* why)
{
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(path, &bytes, kImageLimit)) {
        if (why != nullptr) {
            *why = "the file cannot be read (missing, unreadable or far too large)";
        }
        return false;
    }
    return Image::parse(bytes.data(), bytes.size(), out, why);
}

} // namespace pfi
