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
#include <vector>

namespace wholefile {

// Reads a whole file of at most `limit` bytes. False when it cannot be
// opened or read, or is longer than the limit. Only a regular (disk) file is
// read; on Windows it is read while other programs hold it open, for writing
// or deleting too, and a name that the system takes for a device (aux.dat,
// COM1.TXT) is a file that cannot be opened.
bool readWholeFile(const char* path, std::vector<std::uint8_t>* out, std::uint64_t limit);

// Size of a file, or -1 when it cannot be opened (as readWholeFile judges).
std::int64_t fileSize(const char* path);

// Writes `bytes` to `path` as described above. A working file left behind
// by an earlier save that was cut short is removed first; it is never read.
// Only a plain file that a save could have made is taken for one: a
// working file that is a link (to any file, the saved file itself too), a
// folder, or a file of more than one name stops the save, and is neither
// removed nor written through. False, with `path` (and whatever a link
// names) as it was, when any step fails, when `path` is a link that names
// nothing, when the working file does not read back as the bytes given (no
// room left on the disk, a failing device), and on Windows when the file is
// read-only.
bool saveFileAtomically(const char* path, const std::vector<std::uint8_t>& bytes);
// The same for `size` bytes at `data`.
bool saveFileAtomically(const char* path, const void* data, std::size_t size);

// Writes `bytes` to a new file; false when `path` already exists (unless
// `replace`, which saves as saveFileAtomically does) or the file cannot be
// written.
bool writeNewFile(const char* path, const std::vector<std::uint8_t>& bytes, bool replace);

// True when `a` and `b` both exist and are one and the same file, whatever
// names lead to it (links, a second name of the same file).
bool sameFile(const char* a, const char* b);

} // namespace wholefile
