// The log file of a fuzz run, served from memory.
//
// The reader opens its log by path with the runtime's fopen. A fuzz target
// that wrote each input to a real file would spend its time in the file
// system (a log of 1000 lines costs the reader thousands of reads and
// seeks), far from the million runs that a search needs. Instead this
// target's fopen hands out a stream over the input's bytes (fmemopen) for
// one reserved path, and passes every other path to the runtime's own
// fopen. The stream answers seeks and reads as a file of those bytes would
// (it stays buffered, see MemoryLog.cpp) and counts as a file on a disk;
// the reader's own tests cover real files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace memorylog {

// The path at which the current input is served.
const char* path();

// Makes `data` (which must outlive the runs of the reader on it) the bytes
// served at path(). Streams opened before keep the bytes they had.
void serve(const std::uint8_t* data, std::size_t size);

} // namespace memorylog
