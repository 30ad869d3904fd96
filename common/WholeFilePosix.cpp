// Whole files on POSIX systems (the native tree: pfitool and the tests).
#include "common/WholeFile.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace wholefile {

namespace {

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
    if (!writeFlushClose(fd, bytes) || ::rename(tmp.c_str(), target.c_str()) != 0) {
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

bool sameFile(const char* a, const char* b)
{
    struct stat x;
    struct stat y;
    return ::stat(a, &x) == 0 && ::stat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

WriterLock::Result WriterLock::take(const char* path, unsigned waitMs)
{
    release();
    std::string target;
    if (!saveTarget(path, &target)) {
        return FAILED;
    }
    // Made afresh never through a link; opened without waiting, should
    // anything but a plain file have that name.
    const std::string lock = target + ".lock";
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        return FAILED;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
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
