// Whole files: read one whole, save one whole in one step, by one writer
// at a time.
//
// A save never leaves a half-written file behind: the new bytes go to a
// working file beside the old one ("<file>.tmp"), are flushed to the disk,
// read back and compared, and only then take the old one's place in one
// step, so that the file on the disk is always either the old or the whole
// new one. Where the path is a symbolic link, the file it names is the one
// replaced (the working file lies beside that file), and the link stays.
//
// On Windows the old file is replaced in the folder where the working file
// really landed: where the system redirects a new file of a protected
// folder (a program's folder under Program Files, written by a program
// without the rights for it, goes to the user's VirtualStore), the save
// lands there too, as every other write of the program does.
//
// A writer that reads a file, changes it and saves it must hold the file
// from the read to the save (WriterLock, below): two writers at once would
// each save what they read plus their own change, and the later save would
// drop the other's.
//
// One header, one source per platform: WholeFileWin.cpp (the system's wide
// calls, which see final paths and reparse points) and WholeFilePosix.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wholefile {

// Why a call below failed, for a message. Each call that takes one fills
// it in when it returns false (and leaves it alone otherwise).
struct Failure {
    enum Kind {
        NONE,
        SYSTEM,          // the system's own error: `code` is errno (GetLastError() on Windows)
        EXISTS,          // a new file's name is taken by a plain file (or a link)
        FOLDER,          // the path names a folder
        NOT_PLAIN,       // the path names something that is no plain file: a device, a FIFO, a socket
        TOO_LARGE,       // longer than the limit
        CHANGED,         // the file grew or shrank while it was read
        IN_THE_WAY,      // a save's working file is there, and no save could have left it
        LOCK_IN_THE_WAY, // the writers' lock file is there and is no plain file
        UNLIKE,          // a save's working file did not read back as the bytes written
    };
    Kind kind = NONE;
    unsigned long code = 0;
};

// The system's own text of its error `code`: strerror's, or on Windows
// FormatMessage's (in the system's language and the ANSI code page).
std::string systemText(unsigned long code);

// The reason in words, as a system's message reads ("No such file or
// directory"): the system's own text for its errors, this code's own words
// for the rest.
inline std::string describe(const Failure& why)
{
    switch (why.kind) {
    case Failure::SYSTEM:
        return systemText(why.code);
    case Failure::EXISTS:
        return "File exists";
    case Failure::FOLDER:
        return "Is a directory";
    case Failure::NOT_PLAIN:
        return "Not a plain file";
    case Failure::TOO_LARGE:
        return "File too large";
    case Failure::CHANGED:
        return "File changed while it was read";
    case Failure::LOCK_IN_THE_WAY:
        return "Its lock file (.lock beside it) is no plain file";
    case Failure::IN_THE_WAY:
        return "Its working file (.tmp beside it) is in the way";
    case Failure::UNLIKE:
        return "Its working file did not read back as written";
    default:
        return "Unknown error";
    }
}

// Reads a whole file of at most `limit` bytes. False when it cannot be
// opened or read, or is longer than the limit. Only a regular (disk) file is
// read, and only a regular file is ever opened natively, so that a FIFO or
// a device never makes it wait; on Windows it is read while other programs
// hold it open, for writing or deleting too, and a name that the system
// takes for a device (aux.dat, COM1.TXT) is a file that cannot be opened.
bool readWholeFile(const char* path, std::vector<std::uint8_t>* out, std::uint64_t limit,
                   Failure* why = nullptr);

// Size of a file, or -1 when it cannot be opened (as readWholeFile judges).
std::int64_t fileSize(const char* path);

// Writes `bytes` to `path` as described above. A working file left behind
// by an earlier save that was cut short is removed first; it is never read.
// Only a plain file that a save could have made is taken for one: a
// working file that is a link (to any file, the saved file itself too), a
// folder, or a file of more than one name stops the save, and is neither
// removed nor written through. Only a plain file is replaced: a folder, a
// device, a FIFO or a socket at `path` (or where a link names) stops the
// save (FOLDER, NOT_PLAIN) and stays. False, with `path` (and whatever a
// link names) as it was, when any step fails, when `path` is a link that
// names nothing, and on Windows when the file is read-only.
// When the working file does not read back as the bytes written (UNLIKE),
// the file stays as it was too.
// (`size` bytes at `data`.)
bool saveFileAtomically(const char* path, const void* data, std::size_t size, Failure* why = nullptr);
inline bool saveFileAtomically(const char* path, const std::vector<std::uint8_t>& bytes,
                               Failure* why = nullptr)
{
    return saveFileAtomically(path, bytes.data(), bytes.size(), why);
}

// Writes `bytes` to a new file; false when `path` already exists (EXISTS;
// FOLDER or NOT_PLAIN when what is there is no plain file), unless
// `replace`, which saves as saveFileAtomically does, or when the file cannot
// be written. What is there already is neither read nor written.
bool writeNewFile(const char* path, const std::vector<std::uint8_t>& bytes, bool replace,
                  Failure* why = nullptr);

// True when `a` and `b` both exist and are one and the same file, whatever
// names lead to it (links, a second name of the same file).
bool sameFile(const char* a, const char* b);

// How long a writer waits by default for another one that holds a file.
constexpr unsigned WRITER_WAIT_MS = 5000;

// Holds a file for one writer at a time, across processes, and across
// Windows programs under Wine and native programs on the same files.
//
// The lock is held on a lock file beside the file that a save to the path
// replaces ("<file>.lock"; beside the file a link names, where the path is
// a link), never on the file itself: a save replaces that file, and a lock
// goes with the file it was taken on. The lock file is made when missing
// and never removed, not even by its holder: removed, a writer still
// waiting on it would take its lock while a newer one took the lock of a
// new file of that name, and both would write. It holds no bytes. The
// system holds the lock for the open lock file, so it ends when the holder
// releases it, ends or is killed; a lock file left behind blocks nobody.
// On Windows it is a lock on its first byte (LockFileEx), which Wine keeps
// as a POSIX record lock on the Linux file; natively a record lock on the
// whole file (an open file description's lock, fcntl), which conflicts
// with that one.
class WriterLock {
public:
    enum Result {
        HELD,   // taken
        BUSY,   // another writer still held it when the wait ended
        FAILED, // the lock file cannot be made or opened, or is no plain file
    };

    WriterLock() = default;
    ~WriterLock() { release(); }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

    // Takes the lock of `path`, waiting up to `waitMs` while another writer
    // holds it. A lock this object held before is released first. A second
    // object in the same process is another writer. FAILED says why in
    // `why`, when one is given.
    Result take(const char* path, unsigned waitMs = WRITER_WAIT_MS, Failure* why = nullptr);
    void release();
    bool held() const;

private:
#ifdef _WIN32
    void* m_handle = nullptr; // the open lock file, while held
#else
    int m_fd = -1;
#endif
};

} // namespace wholefile
