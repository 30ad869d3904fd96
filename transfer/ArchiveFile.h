// The compressed copy's archive in its working file.
//
// For every entry the zip library writes the entry's header and data, then
// goes back to the header to put in the sizes and the CRC, and forward
// again. Through the C runtime each of those two seeks writes out the
// runtime's buffer first: two writes and two seeks of the file an entry,
// about 9 us under Wine, as much as the library's other work on a small
// entry. Here the archive's bytes collect in one buffer of 64 KiB in front
// of the file: a return to a header still in the buffer is a copy in
// memory, and the file gets the archive in pieces of the buffer's size (a
// header that has left the buffer is written in place).
#pragma once

#include <zip.h>

// Creates the file at `path` (emptying it when it exists) and opens a new
// zip archive in it, as zipOpen(path, 0) does, but writing through the
// buffer: the archive's handle, or nullptr. A write to the file that fails
// makes the zip library's call that wrote fail, and every write after it
// (an entry's data, its end, or zipClose, which writes out what is left and
// closes the file). The archive's bytes are those zipOpen's would be.
zipFile openArchiveFile(const char* path);
