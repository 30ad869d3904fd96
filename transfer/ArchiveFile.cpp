#include "transfer/ArchiveFile.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

const size_t kBufferSize = 64 * 1024;

// The archive's file with the buffer in front of it: the buffer holds the
// bytes from the file offset `start` on, `used` of them, not yet written.
struct BufferedFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    // The first write that failed; every write after it fails too.
    bool failed = false;
    ZPOS64_T position = 0;
    // The archive's length, the bytes in the buffer counted.
    ZPOS64_T end = 0;
    ZPOS64_T start = 0;
    size_t used = 0;
    unsigned char buffer[kBufferSize];
};

bool writeAt(HANDLE handle, ZPOS64_T offset, const void* data, size_t size)
{
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD wrote = 0;
    return WriteFile(handle, data, static_cast<DWORD>(size), &wrote, &at) && wrote == size;
}

// Writes out the buffer; from here on it holds the bytes from the current
// position on.
bool flush(BufferedFile* f)
{
    if (f->used > 0 && !writeAt(f->handle, f->start, f->buffer, f->used)) {
        f->failed = true;
        return false;
    }
    f->start = f->position;
    f->used = 0;
    return true;
}

voidpf ZCALLBACK openFile(voidpf, const void* path, int mode)
{
    // The zip library opens a new archive for reading and writing, but
    // reads only an archive it appends to.
    if ((mode & ZLIB_FILEFUNC_MODE_CREATE) == 0) {
        return nullptr;
    }
    BufferedFile* f = new (std::nothrow) BufferedFile;
    if (f == nullptr) {
        return nullptr;
    }
    f->handle = CreateFileA(static_cast<const char*>(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f->handle == INVALID_HANDLE_VALUE) {
        delete f;
        return nullptr;
    }
    return f;
}

uLong ZCALLBACK readFile(voidpf, voidpf, void*, uLong)
{
    return 0;
}

uLong ZCALLBACK writeFile(voidpf, voidpf stream, const void* data, uLong size)
{
    BufferedFile* f = static_cast<BufferedFile*>(stream);
    if (f->failed) {
        return 0;
    }
    // Into the buffer where the bytes continue or overwrite what it holds
    // and fit; anywhere else, the buffer starts again here.
    const bool inBuffer = f->position >= f->start && f->position <= f->start + f->used &&
                          f->position - f->start + size <= kBufferSize;
    if (!inBuffer) {
        if (!flush(f)) {
            return 0;
        }
        if (size > kBufferSize) {
            if (!writeAt(f->handle, f->position, data, size)) {
                f->failed = true;
                return 0;
            }
            f->position += size;
            f->start = f->position;
            f->end = std::max(f->end, f->position);
            return size;
        }
    }
    const size_t at = static_cast<size_t>(f->position - f->start);
    std::memcpy(f->buffer + at, data, size);
    f->used = std::max(f->used, at + static_cast<size_t>(size));
    f->position += size;
    f->end = std::max(f->end, f->position);
    return size;
}

ZPOS64_T ZCALLBACK tellFile(voidpf, voidpf stream)
{
    return static_cast<BufferedFile*>(stream)->position;
}

long ZCALLBACK seekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    BufferedFile* f = static_cast<BufferedFile*>(stream);
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        f->position = offset;
        return 0;
    case ZLIB_FILEFUNC_SEEK_CUR:
        f->position += offset;
        return 0;
    case ZLIB_FILEFUNC_SEEK_END:
        f->position = f->end + offset;
        return 0;
    default:
        return -1;
    }
}

int ZCALLBACK closeFile(voidpf, voidpf stream)
{
    BufferedFile* f = static_cast<BufferedFile*>(stream);
    const bool written = !f->failed && flush(f);
    const bool closed = CloseHandle(f->handle) != 0;
    delete f;
    return written && closed ? 0 : -1;
}

int ZCALLBACK fileError(voidpf, voidpf stream)
{
    return static_cast<BufferedFile*>(stream)->failed ? 1 : 0;
}

} // namespace

zipFile openArchiveFile(const char* path)
{
    zlib_filefunc64_def calls = {};
    calls.zopen64_file = openFile;
    calls.zread_file = readFile;
    calls.zwrite_file = writeFile;
    calls.ztell64_file = tellFile;
    calls.zseek64_file = seekFile;
    calls.zclose_file = closeFile;
    calls.zerror_file = fileError;
    return zipOpen2_64(path, APPEND_STATUS_CREATE, nullptr, &calls);
}
