// Whether an open file is a file on a disk.
//
// A name such as "aux.dat" or "com1.dat" opens the device of that name
// rather than a file (on Windows, in any folder and any letter case), and a
// read of a serial port can wait for ever: the log reader and the
// compressed copy read only what this function accepts.
#pragma once

#include <cstdio>

// True when `file` is a file on a disk (natively: a regular file).
bool isDiskFile(FILE* file);
