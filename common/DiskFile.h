// Whether an open file is a file on a disk.
//
// A name such as "aux.dat" or "com1.dat" opens the device of that name
// rather than a file (on Windows, in any folder and any letter case), and a
// read of a serial port can wait for ever: the log reader and the
// compressed copy read only what these functions accept.
#pragma once

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

// True when `file` is a file on a disk (natively: a regular file).
bool isDiskFile(FILE* file);

#ifdef _WIN32
// Opens the file at `path` for reading through the system's own calls,
// whoever else has it open (a browser may be writing its log, or deleting
// it). INVALID_HANDLE_VALUE when it cannot be opened (the system's error in
// GetLastError()) or is anything but a file on a disk (then `notDisk`, when
// given, is set); a device opened by its name is closed again unread.
HANDLE openDiskFile(const char* path, bool* notDisk = nullptr);
#endif
