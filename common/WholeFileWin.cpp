// Whole files on Windows: the system's own calls, wide where a final path
// or a reparse point has to be seen.
#include "common/WholeFile.h"

#include "common/DiskFile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <windows.h>
#include <winternl.h>

namespace wholefile {

namespace {

// Says why, when asked; false, for the callers' returns.
bool fail(Failure* why, Failure::Kind kind, DWORD code = 0)
{
    if (why != nullptr) {
        why->kind = kind;
        why->code = code;
    }
    return false;
}

// The system's error of the call that has just failed.
bool failSystem(Failure* why)
{
    return fail(why, Failure::SYSTEM, GetLastError());
}

bool writeAll(HANDLE h, const std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 20));
        DWORD wrote = 0;
        if (!WriteFile(h, data + done, chunk, &wrote, nullptr) || wrote == 0) {
            return false;
        }
        done += wrote;
    }
    return true;
}

// Writes, flushes and closes; false when any of it fails.
bool writeFlushClose(HANDLE h, const std::uint8_t* data, std::size_t size, Failure* why)
{
    const bool ok = writeAll(h, data, size) && FlushFileBuffers(h);
    const DWORD code = GetLastError();
    const bool closed = CloseHandle(h);
    if (!ok) {
        return fail(why, Failure::SYSTEM, code);
    }
    return closed || failSystem(why);
}

// True when the file at `path` holds exactly `size` bytes at `data`, as the
// system gives them back through a handle of its own; else false, and why.
bool readsBack(const std::wstring& path, const std::uint8_t* data, std::size_t size, Failure* why)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return failSystem(why);
    }
    std::vector<std::uint8_t> chunk(std::min<std::size_t>(size + 1, 1u << 20));
    std::size_t done = 0;
    bool same = true;
    DWORD code = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) {
            code = GetLastError();
            same = false;
            break;
        }
        if (got == 0) {
            same = done == size;
            break;
        }
        if (got > size - done || std::memcmp(chunk.data(), data + done, got) != 0) {
            same = false;
            break;
        }
        done += got;
    }
    CloseHandle(h);
    return same || fail(why, code != 0 ? Failure::SYSTEM : Failure::UNLIKE, code);
}

// True when `path` names a folder (through links).
bool isFolder(const char* path)
{
    const DWORD attr = GetFileAttributesA(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens a disk file for reading, whoever else has it open (common/DiskFile.h:
// a name such as aux.dat or COM1.TXT, in any folder, opens a device, whose
// read may never return, and is taken as no plain file), saying why not.
HANDLE openForReading(const char* path, Failure* why)
{
    bool notDisk = false;
    HANDLE h = openDiskFile(path, &notDisk);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError(); // a folder's is "access denied"
        if (notDisk) {
            fail(why, Failure::NOT_PLAIN);
        } else if (isFolder(path)) {
            fail(why, Failure::FOLDER);
        } else {
            fail(why, Failure::SYSTEM, code);
        }
    }
    return h;
}

// The save works on UTF-16 paths, since the final path of a file (below)
// may hold characters that the ANSI code page lacks. False for bytes that
// are no text of the code page.
bool widen(const char* path, std::wstring* out)
{
    const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (n <= 0) {
        return false;
    }
    out->assign(static_cast<std::size_t>(n), L'\0');
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, &(*out)[0], n) != n) {
        return false;
    }
    out->resize(static_cast<std::size_t>(n - 1));
    return true;
}

// Opens a file or a folder only to look at it, whoever else has it open.
// With `linkItself`, a link (a reparse point) is opened as itself.
HANDLE openToLook(const std::wstring& path, DWORD access, bool linkItself)
{
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (linkItself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags,
                       nullptr);
}

typedef DWORD(WINAPI* FinalPathCall)(HANDLE, LPWSTR, DWORD, DWORD);

// The full path of an open file or folder with every link on the way
// followed, without the "\\?\" prefix. False where the system cannot say:
// Windows XP lacks the call (and has no links to files), so it is looked up
// when first needed.
bool finalPath(HANDLE h, std::wstring* out)
{
    static const FinalPathCall s_call = reinterpret_cast<FinalPathCall>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleW")));
    if (s_call == nullptr) {
        return false;
    }
    std::wstring path(MAX_PATH, L'\0');
    DWORD n = s_call(h, &path[0], static_cast<DWORD>(path.size()), 0);
    if (n >= path.size()) { // the size needed, terminator included
        path.assign(n, L'\0');
        n = s_call(h, &path[0], n, 0);
    }
    if (n == 0 || n >= path.size()) {
        return false;
    }
    path.resize(n);
    const std::wstring unc = L"\\\\?\\UNC\\";
    const std::wstring local = L"\\\\?\\";
    if (path.compare(0, unc.size(), unc) == 0) {
        *out = L"\\\\" + path.substr(unc.size());
    } else if (path.compare(0, local.size(), local) == 0) {
        *out = path.substr(local.size());
    } else {
        *out = path;
    }
    return true;
}

// The file that a save to `path` replaces: the file a link names, else
// `path` itself (also where nothing of that name exists yet). False when
// something is there that cannot be opened, as a link that names nothing,
// or that is no plain file (a folder, a device, a pipe).
bool saveTarget(const std::wstring& path, std::wstring* out, Failure* why)
{
    HANDLE h = openToLook(path, 0, false);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        *out = path;
        return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES ||
               fail(why, Failure::SYSTEM, code);
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool plain = GetFileType(h) == FILE_TYPE_DISK;
    if (plain && GetFileInformationByHandle(h, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(h);
        return fail(why, Failure::FOLDER);
    }
    std::wstring final;
    const bool known = plain && finalPath(h, &final);
    CloseHandle(h);
    *out = known ? final : path;
    return plain || fail(why, Failure::NOT_PLAIN);
}

// False when the open file is known to lie elsewhere than `path` says.
// Under Wine a symbolic link to a file opens as the file it names, and
// nothing in its attributes tells, but its final path is that file's: it
// must be the final path of the folder in `path`, then the name in `path`.
// Where final paths are unknown (Windows XP), Windows' own links show in
// the attributes instead.
bool namedAs(HANDLE h, const std::wstring& path)
{
    std::wstring self;
    if (!finalPath(h, &self)) {
        return true;
    }
    const std::size_t cut = path.find_last_of(L"\\/");
    const std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
    HANDLE d = openToLook(cut == std::wstring::npos ? L"." : path.substr(0, cut + 1), 0, false);
    if (d == INVALID_HANDLE_VALUE) {
        return false;
    }
    std::wstring folder;
    const bool known = finalPath(d, &folder);
    CloseHandle(d);
    if (!known) {
        return false;
    }
    if (folder.empty() || folder.back() != L'\\') {
        folder += L'\\';
    }
    const std::wstring expected = folder + name;
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, self.c_str(), static_cast<int>(self.size()),
                          expected.c_str(), static_cast<int>(expected.size())) == CSTR_EQUAL;
}

// Removes a working file that an earlier save left behind, when it is one
// that a save could have made: a disk file of one name, no link or other
// reparse point, no folder. It is judged and removed through one handle, so
// that what is removed is what was judged. False, with nothing removed,
// for anything else.
bool removeLeftover(const std::wstring& tmp)
{
    HANDLE h = openToLook(tmp, DELETE, true);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    const DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    BY_HANDLE_FILE_INFORMATION info;
    bool plain = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                 (info.dwFileAttributes & notPlain) == 0 && info.nNumberOfLinks == 1 && namedAs(h, tmp);
    if (plain) {
        FILE_DISPOSITION_INFORMATION gone = {TRUE};
        IO_STATUS_BLOCK status;
        plain = NtSetInformationFile(h, &status, &gone, sizeof gone, FileDispositionInformation) >= 0;
    }
    CloseHandle(h);
    return plain;
}

// The identity of an existing disk file, through whatever links lead to it.
bool identify(const char* path, BY_HANDLE_FILE_INFORMATION* info)
{
    std::wstring wide;
    if (!widen(path, &wide)) {
        return false;
    }
    HANDLE h = openToLook(wide, 0, false);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool ok = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, info);
    CloseHandle(h);
    return ok;
}

} // namespace

std::string systemText(unsigned long code)
{
    char text[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ')) {
        --n;
    }
    return n > 0 ? std::string(text, n) : "Error " + std::to_string(code);
}

std::int64_t fileSize(const char* path)
{
    HANDLE h = openForReading(path, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return -1;
    }
    LARGE_INTEGER size;
    const BOOL ok = GetFileSizeEx(h, &size);
    CloseHandle(h);
    return ok ? size.QuadPart : -1;
}

bool readWholeFile(const char* path, std::vector<std::uint8_t>* out, std::uint64_t limit, Failure* why)
{
    HANDLE h = openForReading(path, why);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(h, &size) || failSystem(why);
    if (ok && (size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > limit)) {
        ok = fail(why, Failure::TOO_LARGE);
    }
    if (ok) {
        out->assign(static_cast<std::size_t>(size.QuadPart), 0);
        std::size_t done = 0;
        while (ok && done < out->size()) {
            DWORD got = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(out->size() - done, 1u << 20));
            ok = ReadFile(h, out->data() + done, chunk, &got, nullptr)
                     ? got > 0 || fail(why, Failure::CHANGED)
                     : failSystem(why);
            done += got;
        }
        // A file that grew meanwhile is not taken either.
        DWORD extra = 0;
        std::uint8_t probe;
        if (ok) {
            ok = ReadFile(h, &probe, 1, &extra, nullptr) ? extra == 0 || fail(why, Failure::CHANGED)
                                                         : failSystem(why);
        }
    }
    CloseHandle(h);
    return ok;
}

bool saveFileAtomically(const char* path, const void* data, std::size_t size, Failure* why)
{
    const std::uint8_t* const bytes = static_cast<const std::uint8_t*>(data);
    std::wstring given;
    std::wstring target;
    if (!widen(path, &given)) {
        return failSystem(why);
    }
    if (!saveTarget(given, &target, why)) {
        return false;
    }
    // A read-only file is not replaced (Windows refuses to move a file over
    // one; Wine does not, so it is asked first).
    const DWORD attr = GetFileAttributesW(target.c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY) != 0) {
        return fail(why, Failure::SYSTEM, ERROR_ACCESS_DENIED);
    }
    // A working file left by a save that was cut short is cleared first;
    // anything else of that name stops the save. A link that names nothing
    // shows as no file under Wine; the new working file is not made over it.
    std::wstring tmp = target + L".tmp";
    if (GetFileAttributesW(tmp.c_str()) != INVALID_FILE_ATTRIBUTES && !removeLeftover(tmp)) {
        return fail(why, Failure::IN_THE_WAY);
    }
    HANDLE h =
        CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return failSystem(why);
    }
    // Where the working file really is. A program without the rights to
    // write into a protected folder has its new files put into the user's
    // VirtualStore by Windows (when the program asks for no execution level,
    // as this one); each of its writes to an old file of that folder goes to
    // a copy there, which every later open then finds first. The old file
    // is replaced beside the working file, in the folder where the system
    // put it: where the program's other writes of that file land too.
    std::wstring landed;
    if (finalPath(h, &landed)) {
        const std::size_t cut = target.find_last_of(L"\\/");
        const std::size_t at = landed.find_last_of(L"\\/");
        if (cut != std::wstring::npos && at != std::wstring::npos) {
            target = landed.substr(0, at + 1) + target.substr(cut + 1);
            tmp = landed;
        }
    }
    if (!writeFlushClose(h, bytes, size, why) || !readsBack(tmp, bytes, size, why)) {
        DeleteFileW(tmp.c_str());
        return false;
    }
    if (!MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = GetLastError();
        DeleteFileW(tmp.c_str());
        return fail(why, Failure::SYSTEM, code);
    }
    return true;
}

bool writeNewFile(const char* path, const std::vector<std::uint8_t>& bytes, bool replace, Failure* why)
{
    if (replace) {
        return saveFileAtomically(path, bytes, why);
    }
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (isFolder(path)) {
            return fail(why, Failure::FOLDER);
        }
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            return fail(why, Failure::SYSTEM, code);
        }
        // What is there is only looked at, never read (a device's read may
        // never return).
        HANDLE there =
            CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        const bool plain = there == INVALID_HANDLE_VALUE || GetFileType(there) == FILE_TYPE_DISK;
        if (there != INVALID_HANDLE_VALUE) {
            CloseHandle(there);
        }
        return fail(why, plain ? Failure::EXISTS : Failure::NOT_PLAIN);
    }
    if (!writeFlushClose(h, bytes.data(), bytes.size(), why)) {
        DeleteFileA(path);
        return false;
    }
    return true;
}

bool sameFile(const char* a, const char* b)
{
    BY_HANDLE_FILE_INFORMATION x;
    BY_HANDLE_FILE_INFORMATION y;
    return identify(a, &x) && identify(b, &y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

WriterLock::Result WriterLock::take(const char* path, unsigned waitMs, Failure* why)
{
    release();
    std::wstring given;
    std::wstring target;
    if (!widen(path, &given)) {
        fail(why, Failure::SYSTEM, ERROR_NO_UNICODE_TRANSLATION);
        return FAILED;
    }
    if (!saveTarget(given, &target, why)) {
        return FAILED;
    }
    // Not shared for deleting: the lock file stays while it is held.
    const std::wstring lock = target + L".lock";
    HANDLE h = CreateFileW(lock.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        fail(why, Failure::SYSTEM, GetLastError());
        return FAILED;
    }
    const DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & notPlain) != 0 || !namedAs(h, lock)) {
        CloseHandle(h);
        fail(why, Failure::LOCK_IN_THE_WAY);
        return FAILED;
    }
    const DWORD start = GetTickCount();
    for (;;) {
        OVERLAPPED first = {};
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first)) {
            m_handle = h;
            return HELD;
        }
        const DWORD code = GetLastError();
        const bool busy = code == ERROR_LOCK_VIOLATION;
        if (!busy) {
            fail(why, Failure::SYSTEM, code);
        }
        if (!busy || GetTickCount() - start >= waitMs) {
            CloseHandle(h);
            return busy ? BUSY : FAILED;
        }
        Sleep(20);
    }
}

void WriterLock::release()
{
    if (m_handle != nullptr) {
        OVERLAPPED first = {};
        UnlockFileEx(m_handle, 0, 1, 0, &first);
        CloseHandle(m_handle);
        m_handle = nullptr;
    }
}

bool WriterLock::held() const
{
    return m_handle != nullptr;
}

} // namespace wholefile
