// Whole files on POSIX systems (the native tree: pfitool and the tests).
#include "common/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wholefile {

namespace {

bool writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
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

bool writeFlushClose(int fd, const std::uint8_t* data, std::size_t size)
{
    const bool ok = writeAll(fd, data, size) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// True when the file at `path` holds exactly `size` bytes at `data`, read
// through a descriptor of its own.
bool readsBack(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    std::vector<std::uint8_t> chunk(std::min<std::size_t>(size + 1, 1u << 20));
    std::size_t done = 0;
    bool same = true;
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            same = n == 0 && done == size;
            break;
        }
        const std::size_t got = static_cast<std::size_t>(n);
        if (got > size - done || std::memcmp(chunk.data(), data + done, got) != 0) {
            same = false;
            break;
        }
        done += got;
    }
    ::close(fd);
    return same;
}

// The file that a save to `path` replaces: the file a link names, else
// `path` itself (also where nothing of that name exists yet). False for a
// link that names nothing.
bool saveTarget(const char* path, std::string* out)
{
    struct stat st;
    if (::lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) {
        out->assign(path);
        return true;
    }
    char* real = ::realpath(path, nullptr);
    if (real == nullptr) {
        return false;
    }
    out->assign(real);
    std::free(real);
    return true;
}

} // namespace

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
    return saveFileAtomically(path, bytes.data(), bytes.size());
}

bool saveFileAtomically(const char* path, const void* data, std::size_t size)
{
    const std::uint8_t* const bytes = static_cast<const std::uint8_t*>(data);
    std::string target;
    if (!saveTarget(path, &target)) {
        return false;
    }
    // A leftover working file is removed only when it is a plain file of
    // one name; the new one is made afresh, never through a link.
    const std::string tmp = target + ".tmp";
    struct stat st;
    if (::lstat(tmp.c_str(), &st) == 0 &&
        (!S_ISREG(st.st_mode) || st.st_nlink != 1 || ::unlink(tmp.c_str()) != 0)) {
        return false;
    }
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    if (!writeFlushClose(fd, bytes, size) || !readsBack(tmp, bytes, size) ||
        ::rename(tmp.c_str(), target.c_str()) != 0) {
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
    if (!writeFlushClose(fd, bytes.data(), bytes.size())) {
        ::unlink(path);
        return false;
    }
    return true;
}

bool sameFile(const char* a, const char* b)
{
    struct stat x;
    struct stat y;
    return ::stat(a, &x) == 0 && ::stat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

} // namespace wholefile
