// Runs the compressed copy's packing code on files of the caller's choice.
//
//   bench_pack time OUT.zip FOLDER   packs every *.dat file of FOLDER, in
//                                    name order, into OUT.zip; prints the
//                                    time the packing took and the sizes
//   bench_pack memory OUT.zip FILE   packs one file; prints the process's
//                                    peak working set afterwards
//
// Output lines are "key=value", for scripts/bench-pack.sh.
#include "transfer/ArchiveFile.h"
#include "transfer/DeviceName.h"
#include "transfer/LogPacking.h"

#include "bench/LogFolder.h"

#include <afxwin.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fputs("usage: bench_pack time OUT.zip FOLDER\n"
               "       bench_pack memory OUT.zip FILE\n",
               stderr);
    return 2;
}

long long fileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        return -1;
    }
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A failure's message goes to the console instead of a box.
class ConsoleView : public OperationView {
public:
    void setTitle(const char*) override {}
    int ask(const char* text, UINT) override
    {
        std::fprintf(stderr, "bench_pack: the packing code reports a failure (%s)\n", text);
        return IDOK;
    }
};

// Packs `paths` into `out` with the program's own code, the archive opened
// and the packing ended as the command does: 0 on success.
int pack(const char* out, const std::vector<std::string>& paths)
{
    ConsoleView view;
    zipFile archive = openArchiveFile(out);
    if (archive == nullptr) {
        std::fprintf(stderr, "bench_pack: cannot create %s\n", out);
        return 1;
    }
    for (const std::string& path : paths) {
        if (packLog(archive, lastComponent(path.c_str()), path.c_str(), view) != 0) {
            endLogPacking();
            zipClose(archive, nullptr);
            return 1;
        }
    }
    endLogPacking();
    return zipClose(archive, nullptr) == ZIP_OK ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        return usage();
    }
    const std::string mode = argv[1];
    const char* out = argv[2];
    std::vector<std::string> paths;
    if (mode == "time") {
        paths = bench::logsIn(argv[3]);
        if (paths.empty()) {
            std::fprintf(stderr, "bench_pack: no .dat files in %s\n", argv[3]);
            return 1;
        }
    } else if (mode == "memory") {
        paths.push_back(argv[3]);
    } else {
        return usage();
    }

    long long input = 0;
    for (const std::string& p : paths) {
        input += fileSize(p);
    }

    LARGE_INTEGER freq, start, end;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&start);
    if (pack(out, paths) != 0) {
        return 1;
    }
    QueryPerformanceCounter(&end);

    std::printf("files=%u\n", static_cast<unsigned>(paths.size()));
    std::printf("input_bytes=%lld\n", input);
    std::printf("archive_bytes=%lld\n", fileSize(out));
    std::printf("seconds=%.3f\n", static_cast<double>(end.QuadPart - start.QuadPart) / freq.QuadPart);
    if (mode == "memory") {
        PROCESS_MEMORY_COUNTERS pmc;
        std::memset(&pmc, 0, sizeof pmc);
        pmc.cb = sizeof pmc;
        if (!GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc)) {
            std::fprintf(stderr, "bench_pack: no memory figures\n");
            return 1;
        }
        std::printf("peak_working_set=%lu\n", static_cast<unsigned long>(pmc.PeakWorkingSetSize));
    }
    return 0;
}
