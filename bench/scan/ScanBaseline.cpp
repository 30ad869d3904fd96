// The least a folder scan has to do: walk the tree with the same enumeration
// calls as the program (folders whose names start with a dot are not
// entered) and read the first 3071 bytes of every ".dat" file. Nothing is
// parsed, listed or shown.
//
//   scan_baseline.exe FOLDER
//
// Prints the number of logs read and the time taken, in milliseconds.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

char g_buffer[3071];
long g_logs = 0;
long long g_bytes = 0;

bool isDat(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr && _stricmp(dot, ".dat") == 0;
}

void walk(const char* dir)
{
    char pattern[MAX_PATH];
    if (std::snprintf(pattern, sizeof pattern, "%s\\*.*", dir) >= static_cast<int>(sizeof pattern)) {
        return;
    }
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(pattern, &entry);
    if (find == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        char path[MAX_PATH];
        if (std::snprintf(path, sizeof path, "%s\\%s", dir, entry.cFileName) >=
            static_cast<int>(sizeof path)) {
            continue;
        }
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (entry.cFileName[0] != '.') {
                walk(path);
            }
            continue;
        }
        if (!isDat(entry.cFileName)) {
            continue;
        }
        FILE* file = std::fopen(path, "rb");
        if (file == nullptr) {
            continue;
        }
        g_bytes += static_cast<long long>(std::fread(g_buffer, 1, sizeof g_buffer, file));
        std::fclose(file);
        ++g_logs;
    } while (FindNextFileA(find, &entry));
    FindClose(find);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: scan_baseline FOLDER\n");
        return 2;
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    walk(argv[1]);
    QueryPerformanceCounter(&end);
    const double ms =
        1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    std::printf("logs %ld bytes %lld ms %.1f\n", g_logs, g_bytes, ms);
    return 0;
}
