#include "tests/fuzz/MemoryLog.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include <dlfcn.h>
#include <sys/mman.h>

namespace {

const char kPath[] = "/memory-log-of-the-fuzz-run";
const std::uint8_t* g_data = nullptr;
std::size_t g_size = 0;
// The last stream handed out for kPath.
FILE* g_stream = nullptr;

template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

namespace memorylog {

const char* path()
{
    return kPath;
}

void serve(const std::uint8_t* data, std::size_t size)
{
    g_data = data;
    g_size = size;
}

} // namespace memorylog

extern "C" FILE* fopen(const char* path, const char* mode)
{
    using Open = FILE* (*)(const char*, const char*);
    static const Open s_next = next<Open>("fopen");
    if (s_next == nullptr) {
        return nullptr;
    }
    if (path == nullptr || std::strcmp(path, kPath) != 0) {
        return s_next(path, mode);
    }
    if (std::strcmp(mode, "rb") != 0) {
        return nullptr; // the log is only ever read
    }
    // An empty input is served from a buffer of its own: the runtime's
    // fmemopen needs one, even of no bytes.
    static std::uint8_t s_none = 0;
    g_stream = fmemopen(g_size == 0 ? &s_none : const_cast<std::uint8_t*>(g_data), g_size, "r");
    return g_stream;
}

// The reader opens only files on a disk (a device may keep a read waiting
// for ever) and asks the stream's descriptor. A memory stream has none: it
// answers with that of an empty file in memory, which is a regular file as
// one on a disk is.
extern "C" int fileno(FILE* stream)
{
    using FileNo = int (*)(FILE*);
    static const FileNo s_next = next<FileNo>("fileno");
    if (stream != nullptr && stream == g_stream) {
        static const int s_disk = memfd_create("memory-log-of-the-fuzz-run", 0);
        return s_disk;
    }
    return s_next != nullptr ? s_next(stream) : -1;
}

// The reader makes its files unbuffered, so that each read sees the file as
// it is now. The served bytes never change during a run, and the runtime
// reads an unbuffered memory stream byte by byte: that stream keeps its
// buffer.
extern "C" int setvbuf(FILE* stream, char* buf, int mode, size_t size)
{
    using SetBuf = int (*)(FILE*, char*, int, size_t);
    static const SetBuf s_next = next<SetBuf>("setvbuf");
    if (stream != nullptr && stream == g_stream) {
        return 0;
    }
    return s_next != nullptr ? s_next(stream, buf, mode, size) : -1;
}
