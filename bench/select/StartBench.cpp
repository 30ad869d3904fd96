// The start of the real program with a long remembered selection, timed from
// outside as the user waits for it, against the start with none remembered.
//
//   start_bench.exe PROGRAM FOLDER SCRATCH [--remembered N[,N...]] [--reps R]
//                   [--base PROGRAM]
//
// Copies PROGRAM into SCRATCH (and with --base the other one beside it,
// which starts in the same rounds, its figures printed with "base-" before
// their keys). For each N (default 0, 5000 and 20000) it
// writes a settings file naming FOLDER with N remembered paths: every log
// in FOLDER (found the way the listing finds them), spread evenly among
// paths of logs that are gone, and starts the program there. It times, from
// the start of the process:
//   - until the dialog shows (a visible dialog of the process with the
//     thread list);
//   - until the rows are listed and selected (every log of FOLDER a row,
//     the remembered ones selected, the caption back to the program's name).
// Then it closes the program and times that too, until the process has
// ended (the settings file still holds every remembered path, the saved
// selection is the listed one). R rounds of each N (default 3), the Ns taking
// turns; the fastest counts. Prints "key value" lines for
// scripts/bench-select.sh.
#include "tests/e2e/Driver.h"
#include "tests/e2e/Program.h"

#include "bench/Args.h"
#include "bench/Clock.h"
#include "bench/Program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace e2e;

namespace {

// Longest wait for one start, in ms.
const DWORD kStartLimitMs = 120000;
// Longest wait for a close, in ms: the former save of a file of 200,000
// keys took minutes.
const DWORD kCloseLimitMs = 1800000;

using bench::nowMs;

// The settings file: FOLDER and N remembered paths, the logs of `present`
// spread evenly among gone ones (all of them when N is smaller).
std::string settingsText(const std::string& folder, const std::vector<std::string>& present, int n)
{
    std::string text = "[default]\r\nfolder=" + folder + "\r\nzfname=2chlog\r\n";
    const int listed = n < static_cast<int>(present.size()) ? n : static_cast<int>(present.size());
    int next = 0;
    int gone = 0;
    for (int i = 0; i < n; ++i) {
        // Place k of the listed paths at i = k * n / listed.
        const bool take = next < listed && static_cast<long long>(next) * n / listed <= i;
        std::string path;
        if (take) {
            path = present[next++];
        } else {
            char name[64];
            std::snprintf(name, sizeof name, "gone%03d\\%d.dat", gone / 500, 2000000000 + gone);
            ++gone;
            path = pathIn(folder, name);
        }
        text += "select" + std::to_string(i) + "=" + path + "\r\n";
    }
    text += "count=" + std::to_string(n) + "\r\n";
    return text;
}

// Dates the file a day back, as a settings file saved by an earlier run is.
// Wine reads a profile file written less than 2.1 s ago anew for every
// profile call (its time stamp may not yet tell a later write), which a
// file written just before the start would measure instead.
bool ageFile(const std::string& path)
{
    const HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    t.QuadPart -= 24ull * 3600 * 10000000; // 100 ns units
    FILETIME dayAgo;
    dayAgo.dwLowDateTime = t.LowPart;
    dayAgo.dwHighDateTime = t.HighPart;
    const BOOL ok = SetFileTime(h, nullptr, &dayAgo, &dayAgo);
    CloseHandle(h);
    return ok != FALSE;
}

LRESULT ask(HWND hwnd, UINT msg)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(hwnd, msg, 0, 0, SMTO_NORMAL, kStartLimitMs, &result)) {
        return -1;
    }
    return static_cast<LRESULT>(result);
}

std::string caption(HWND hwnd)
{
    char text[256] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

struct Start {
    double shownMs = -1;
    double listedMs = -1;
    double closeMs = -1; // from the click on Close until the process ended
};

// One start: the two times, or -1 where it failed.
Start startOnce(const std::string& exe, const std::string& settings, int rows, int selected)
{
    Start s;
    const std::string dir = folderOf(exe);
    const std::string ini = pathIn(dir, "mirero.ini");
    if (!writeFile(ini, settings) || !ageFile(ini)) {
        std::fprintf(stderr, "start_bench: cannot write the settings file\n");
        return s;
    }
    Process p;
    std::string error;
    const double start = nowMs();
    if (!p.start(exe, dir, {}, &error)) {
        std::fprintf(stderr, "start_bench: %s\n", error.c_str());
        return s;
    }
    HWND hwnd = nullptr;
    while (hwnd == nullptr && nowMs() - start < kStartLimitMs && p.running()) {
        for (HWND h : topDialogs(p.pid())) {
            if (GetDlgItem(h, kList) != nullptr) {
                hwnd = h;
            }
        }
        if (hwnd == nullptr) {
            Sleep(1);
        }
    }
    if (hwnd == nullptr) {
        std::fprintf(stderr, "start_bench: no dialog\n");
        return s;
    }
    s.shownMs = nowMs() - start;

    // Each question waits until the program handles messages again, which
    // it does not while it lists.
    const HWND list = GetDlgItem(hwnd, kList);
    bool listed = false;
    while (!listed && nowMs() - start < kStartLimitMs) {
        listed = ask(list, LB_GETCOUNT) == rows && ask(list, LB_GETSELCOUNT) == selected &&
                 caption(hwnd) == kTitle && IsWindowEnabled(GetDlgItem(hwnd, kClose));
        if (!listed) {
            Sleep(1);
        }
    }
    if (listed) {
        s.listedMs = nowMs() - start;
    } else {
        std::fprintf(stderr, "start_bench: the listing did not end with %d rows, %d selected (%d rows, %d)\n",
                     rows, selected, static_cast<int>(ask(list, LB_GETCOUNT)),
                     static_cast<int>(ask(list, LB_GETSELCOUNT)));
    }
    const double closing = nowMs();
    PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(kClose, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(hwnd, kClose)));
    if (!p.waitExit(kCloseLimitMs)) {
        std::fprintf(stderr, "start_bench: the program did not end\n");
        p.kill();
        s.listedMs = -1;
    }
    s.closeMs = nowMs() - closing;
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: start_bench PROGRAM FOLDER SCRATCH [--remembered N[,N...]] [--reps R]\n");
        return 2;
    }
    std::vector<int> counts = {0, 5000, 20000, 50000};
    int reps = 3;
    std::vector<std::pair<std::string, std::string>> programs = {{"", argv[1]}}; // key prefix, program
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--remembered") == 0 && i + 1 < argc) {
            counts = bench::parseCounts(argv[++i]);
        } else if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
            reps = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--base") == 0 && i + 1 < argc) {
            programs.push_back({"base-", argv[++i]});
        }
    }
    const std::string folder = argv[2];
    std::vector<std::string> exes;
    for (const auto& p : programs) {
        exes.push_back(bench::copyProgram(p.second, p.first.empty() ? argv[3] : pathIn(argv[3], "base")));
        if (exes.back().empty()) {
            std::fprintf(stderr, "start_bench: cannot copy %s\n", p.second.c_str());
            return 1;
        }
    }

    std::vector<std::string> logs;
    bench::findLogs(folder, &logs);
    const int rows = static_cast<int>(logs.size());
    if (rows == 0 || rows >= 1000) {
        // From 1000 rows on the listing stops to ask whether to go on.
        std::fprintf(stderr, "start_bench: %s holds %d logs (1 to 999 wanted)\n", folder.c_str(), rows);
        return 1;
    }
    std::vector<std::string> settings;
    for (int n : counts) {
        settings.push_back(settingsText(folder, logs, n));
    }

    std::vector<std::vector<Start>> best(exes.size(), std::vector<Start>(counts.size()));
    for (int r = 0; r < reps; ++r) {
        for (size_t c = 0; c < counts.size(); ++c) {
            for (size_t p = 0; p < exes.size(); ++p) {
                const int selected = counts[c] < rows ? counts[c] : rows;
                const Start s = startOnce(exes[p], settings[c], rows, selected);
                if (s.shownMs < 0 || s.listedMs < 0) {
                    return 1;
                }
                Start& b = best[p][c];
                if (r == 0 || s.shownMs < b.shownMs) {
                    b.shownMs = s.shownMs;
                }
                if (r == 0 || s.listedMs < b.listedMs) {
                    b.listedMs = s.listedMs;
                }
                if (r == 0 || s.closeMs < b.closeMs) {
                    b.closeMs = s.closeMs;
                }
            }
        }
    }
    std::printf("rows %d\n", rows);
    for (size_t p = 0; p < exes.size(); ++p) {
        for (size_t c = 0; c < counts.size(); ++c) {
            std::printf("%sstart-shown remembered %d ms %.1f\n", programs[p].first.c_str(), counts[c],
                        best[p][c].shownMs);
            std::printf("%sstart-listed remembered %d ms %.1f\n", programs[p].first.c_str(), counts[c],
                        best[p][c].listedMs);
            std::printf("%sstart-close remembered %d ms %.1f\n", programs[p].first.c_str(), counts[c],
                        best[p][c].closeMs);
        }
    }
    return 0;
}
