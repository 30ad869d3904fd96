// Whole files: read one whole, save one whole in one step.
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
        SYSTEM,     // the system's own error: `code` is errno (GetLastError() on Windows)
        EXISTS,     // a new file's name is taken by a plain file (or a link)
        FOLDER,     // the path names a folder
        NOT_PLAIN,  // the path names something that is no plain file: a device, a FIFO, a socket
        TOO_LARGE,  // longer than the limit
        CHANGED,    // the file grew or shrank while it was read
        IN_THE_WAY, // a save's working file is there, and no save could have left it
        UNLIKE,     // a save's working file did not read back as the bytes written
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
bool saveFileAtomically(const char* path, const std::vector<std::uint8_t>& bytes, Failure* why = nullptr);
// The same for `size` bytes at `data`.
bool saveFileAtomically(const char* path, const void* data, std::size_t size, Failure* why = nullptr);

// Writes `bytes` to a new file; false when `path` already exists (EXISTS;
// FOLDER or NOT_PLAIN when what is there is no plain file), unless
// `replace`, which saves as saveFileAtomically does, or when the file cannot
// be written. What is there already is neither read nor written.
bool writeNewFile(const char* path, const std::vector<std::uint8_t>& bytes, bool replace,
                  Failure* why = nullptr);

// True when `a` and `b` both exist and are one and the same file, whatever
// names lead to it (links, a second name of the same file).
bool sameFile(const char* a, const char* b);

} // namespace wholefile
