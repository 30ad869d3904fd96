/*
 * Asks the system about the handle or descriptor already open, not about the name, so the answer
 * holds for the very file the caller then reads.
 */
#include "common/DiskFile.h"

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#endif

bool isDiskFile(FILE* file)
{
#ifdef _WIN32
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
#else
    struct stat st;
    return fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
#endif
}

#ifdef _WIN32
HANDLE openDiskFile(const char* path, bool* notDisk)
{
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Cleared before the outcome is known: when INVALID_HANDLE_VALUE comes back, false here means
    // the open itself failed.
    if (notDisk != nullptr) {
        *notDisk = false;
    }
    if (h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        if (notDisk != nullptr) {
            *notDisk = true;
        }
        return INVALID_HANDLE_VALUE;
    }
    return h;
}
#endif
