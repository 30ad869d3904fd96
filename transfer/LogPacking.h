// Packing one log into the compressed copy's archive.
//
// Kept apart from the command so that the packing benchmark runs the very
// code the command runs.
#pragma once

#include "operation/OperationView.h"
#include "operation/ProgressTitle.h"

#include <zip.h>

// Adds the log at `path` to the open `archive` as one entry named
// `entryName`, deflated at the strongest level (9), without file
// information (DOS date and time 0). The log streams through one static
// buffer of 16384 bytes, so memory use does not grow with the log's size. A
// path that opens anything but a file on a disk (a device, as aux.dat or
// com1.dat do) is a log that cannot be opened, and is never read. 0 on
// success. On a failure it shows the message that belongs to it through
// `view` and returns -1; the log is closed then, and an entry that was begun
// is left open for zipClose to end.
//
// The entry is the one zipOpenNewFileInZip, zipWriteInFileInZip and
// zipCloseFileInZip would make, byte for byte, but the deflate stream is
// packLog's own: set up by the first log and reset for every log after it,
// rather than set up and freed again by the zip library for each entry
// (under Wine that cost as much as deflating a small log). The zip library
// takes the entry as it comes out of that stream (its raw entries:
// zipOpenNewFileInZip2, zipCloseFileInZipRaw). The zip library takes the
// entry's mark of a text file (in the archive's directory) when the entry
// is begun, and deflate tells text from binary only with its first block:
// so the log is opened first, and the entry is begun once that block is
// made. The log is read through the system's own calls (CreateFileA,
// ReadFile), which under Wine cost less than the C runtime's.
//
// With `progress`, its clock ticks between the pieces of the log, so that
// the title waiting for a long log is set while it is packed.
int packLog(zipFile archive, const char* entryName, const char* path, OperationView& view,
            ProgressTitle* progress = nullptr);

// Frees the deflate stream that packLog keeps from one log to the next (the
// next packLog sets up a new one). Called when an archive has been finished
// or given up.
void endLogPacking();
