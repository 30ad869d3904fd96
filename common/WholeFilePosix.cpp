// Whole files on POSIX systems (the native tree: pfitool and the tests).
#include "common/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace wholefile {

namespace {

// Says why, when asked; false, for the callers' returns.
bool fail(Failure* why, Failure::Kind kind, int code = 0)
{
    if (why != nullptr) {
        why->kind = kind;
        why->code = static_cast<unsigned long>(code);
    }
    return false;
}

// The system's error of the call that has just failed.
bool failSystem(Failure* why)
{
    return fail(why, Failure::SYSTEM, errno);
}

// What `st` describes is no regular file: a folder, or something else.
bool failNotPlain(const struct stat& st, Failure* why)
{
    return fail(why, S_ISDIR(st.st_mode) ? Failure::FOLDER : Failure::NOT_PLAIN);
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            errno = n == 0 ? EIO : errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeFlushClose(int fd, const std::uint8_t* data, std::size_t size, Failure* why)
{
    const bool ok = writeAll(fd, data, size) && ::fsync(fd) == 0;
    const int code = errno;
    const bool closed = ::close(fd) == 0;
    if (!ok) {
        return fail(why, Failure::SYSTEM, code);
    }
    return closed || failSystem(why);
}

// True when the file at `path` holds exactly `size` bytes at `data`, read
// through a descriptor of its own; else false, and why.
bool readsBack(const std::string& path, const std::uint8_t* data, std::size_t size, Failure* why)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return failSystem(why);
    }
    std::vector<std::uint8_t> chunk(std::min<std::size_t>(size + 1, 1u << 20));
    std::size_t done = 0;
    int code = 0;
    bool same = true;
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            code = errno;
            same = false;
            break;
        }
        if (n == 0) {
            same = done == size;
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
    return same || fail(why, code != 0 ? Failure::SYSTEM : Failure::UNLIKE, code);
}

// Reads the open regular file `fd` whole (see readWholeFile).
bool readOpen(int fd, std::vector<std::uint8_t>* out, std::uint64_t limit, Failure* why)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        return failSystem(why);
    }
    if (!S_ISREG(st.st_mode)) {
        return failNotPlain(st, why);
    }
    // Opened without waiting; it is read as any file is.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return failSystem(why);
    }
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > limit) {
        return fail(why, Failure::TOO_LARGE);
    }
    out->assign(static_cast<std::size_t>(st.st_size), 0);
    std::size_t done = 0;
    while (done < out->size()) {
        const ssize_t n = ::read(fd, out->data() + done, out->size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return failSystem(why);
        }
        if (n == 0) {
            return fail(why, Failure::CHANGED);
        }
        done += static_cast<std::size_t>(n);
    }
    // A file that grew meanwhile is not taken either.
    std::uint8_t probe;
    ssize_t n;
    do {
        n = ::read(fd, &probe, 1);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        return failSystem(why);
    }
    return n == 0 || fail(why, Failure::CHANGED);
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

std::string systemText(unsigned long code)
{
    return std::strerror(static_cast<int>(code));
}

std::int64_t fileSize(const char* path)
{
    struct stat st;
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
        return -1;
    }
    return static_cast<std::int64_t>(st.st_size);
}

bool readWholeFile(const char* path, std::vector<std::uint8_t>* out, std::uint64_t limit, Failure* why)
{
    // Only a regular file is opened: the open of a FIFO waits for a writer,
    // and a device's may wait too. Should one take the file's place before
    // the open, the open does not wait, and the open file is judged again.
    struct stat st;
    if (::stat(path, &st) != 0) {
        return failSystem(why);
    }
    if (!S_ISREG(st.st_mode)) {
        return failNotPlain(st, why);
    }
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return failSystem(why);
    }
    const bool ok = readOpen(fd, out, limit, why);
    ::close(fd);
    return ok;
}

bool saveFileAtomically(const char* path, const void* data, std::size_t size, Failure* why)
{
    const std::uint8_t* const bytes = static_cast<const std::uint8_t*>(data);
    std::string target;
    if (!saveTarget(path, &target)) {
        return failSystem(why);
    }
    // Only a plain file is replaced: a folder, a device or a FIFO stays.
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return failNotPlain(st, why);
    }
    // A leftover working file is removed only when it is a plain file of
    // one name; the new one is made afresh, never through a link.
    const std::string tmp = target + ".tmp";
    if (::lstat(tmp.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
            return fail(why, Failure::IN_THE_WAY);
        }
        if (::unlink(tmp.c_str()) != 0) {
            return failSystem(why);
        }
    }
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return failSystem(why);
    }
    if (!writeFlushClose(fd, bytes, size, why) || !readsBack(tmp, bytes, size, why)) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(tmp.c_str());
        return fail(why, Failure::SYSTEM, code);
    }
    return true;
}

bool writeNewFile(const char* path, const std::vector<std::uint8_t>& bytes, bool replace, Failure* why)
{
    if (replace) {
        return saveFileAtomically(path, bytes, why);
    }
    // O_EXCL never opens what is there: a FIFO or a device is not waited on.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int code = errno;
        struct stat st;
        if (code != EEXIST) {
            return fail(why, Failure::SYSTEM, code);
        }
        if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
            return failNotPlain(st, why);
        }
        return fail(why, Failure::EXISTS);
    }
    if (!writeFlushClose(fd, bytes.data(), bytes.size(), why)) {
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

WriterLock::Result WriterLock::take(const char* path, unsigned waitMs, Failure* why)
{
    release();
    std::string target;
    if (!saveTarget(path, &target)) {
        fail(why, Failure::SYSTEM, ENOENT);
        return FAILED;
    }
    // Made afresh never through a link; opened without waiting, should
    // anything but a plain file have that name.
    const std::string lock = target + ".lock";
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        failSystem(why);
        return FAILED;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(why, Failure::LOCK_IN_THE_WAY);
        return FAILED;
    }
    // The open file description's own lock: a second one in this process
    // is another writer, and closing another descriptor of the same file
    // does not let it go.
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) {
            m_fd = fd;
            return HELD;
        }
        const bool busy = errno == EAGAIN || errno == EACCES || errno == EINTR;
        if (!busy) {
            failSystem(why);
        }
        if (!busy || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return busy ? BUSY : FAILED;
        }
        const struct timespec step = {0, 20 * 1000 * 1000};
        ::nanosleep(&step, nullptr);
    }
}

void WriterLock::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool WriterLock::held() const
{
    return m_fd >= 0;
}

} // namespace wholefile
