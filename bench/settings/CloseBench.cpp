// Closing the real program, timed from outside as the user waits for it:
// from the click on Close until the process has ended, with every listed
// log selected against with none selected, on the same log folder.
//
//   close_bench.exe PROGRAM FOLDER SCRATCH [--reps R]
//
// Copies PROGRAM into SCRATCH, and for each round starts it there with a
// settings file that names FOLDER, waits until the listing has begun and
// then until it has ended (answering every question with Yes), checks that
// every log of FOLDER was listed, selects every row or none, deletes
// the settings file (so that every key is new), clicks Close and waits for
// the process to end. R rounds of each (default 3), alternately; the
// fastest counts. Prints "key value" lines for bench-settings.sh.
#include "tests/e2e/Driver.h"
#include "tests/e2e/Program.h"

#include "bench/Clock.h"
#include "bench/Program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace e2e;

namespace {

using bench::nowMs;

// One start, listing and close of a folder of `logs` logs; the close's time
// in ms, or -1.
double closeOnce(const std::string& exe, const std::string& folder, int logs, bool selectAll, int* saved)
{
    const std::string dir = folderOf(exe);
    const std::string ini = pathIn(dir, "mirero.ini");
    if (!writeFile(ini, "[default]\r\nfolder=" + folder + "\r\n")) {
        std::fprintf(stderr, "close_bench: cannot write %s\n", ini.c_str());
        return -1;
    }
    Process p;
    std::string error;
    if (!p.start(exe, dir, {}, &error)) {
        std::fprintf(stderr, "close_bench: %s\n", error.c_str());
        return -1;
    }
    // The listing may already show its progress in the caption.
    HWND hwnd = nullptr;
    waitFor(60000, [&] {
        for (HWND h : topDialogs(p.pid())) {
            if (GetDlgItem(h, kList) != nullptr) {
                hwnd = h;
            }
        }
        return hwnd != nullptr;
    });
    if (hwnd == nullptr) {
        std::fprintf(stderr, "close_bench: no dialog\n");
        return -1;
    }
    MainWindow w(hwnd, GetWindowThreadProcessId(hwnd, nullptr));
    // The listing is posted as the dialog initialises and begins a moment
    // after the dialog shows; until then the dialog looks idle. So it must
    // first be seen to have begun: the busy title, its first question, or
    // every row there (a short listing may end between two looks).
    const bool begun = waitFor(60000, [&] {
        MessageBoxView box;
        return w.title() != kTitle || waitMessageBox(p.pid(), nullptr, 0, &box) || w.rowCount() == logs;
    });
    if (!begun) {
        std::fprintf(stderr, "close_bench: the listing did not begin\n");
        return -1;
    }
    // The listing runs by itself; its questions are answered Yes.
    const bool listed = waitFor(600000, [&] {
        MessageBoxView box;
        if (waitMessageBox(p.pid(), nullptr, 0, &box)) {
            answer(box, box.hasButton(IDYES) ? IDYES : IDOK);
            return false;
        }
        return w.idle();
    });
    if (!listed) {
        std::fprintf(stderr, "close_bench: the listing did not end\n");
        return -1;
    }
    const HWND list = w.item(kList);
    const int rows = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    if (rows != logs) {
        std::fprintf(stderr, "close_bench: %d rows listed of %d logs\n", rows, logs);
        return -1;
    }
    SendMessageA(list, LB_SETSEL, selectAll ? TRUE : FALSE, -1);
    DeleteFileA(ini.c_str());

    const double start = nowMs();
    PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(kClose, BN_CLICKED), reinterpret_cast<LPARAM>(w.item(kClose)));
    if (!p.waitExit(600000)) {
        std::fprintf(stderr, "close_bench: the program did not end\n");
        return -1;
    }
    const double ms = nowMs() - start;
    *saved = static_cast<int>(GetPrivateProfileIntA("default", "count", -1, ini.c_str()));
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: close_bench PROGRAM FOLDER SCRATCH [--reps R]\n");
        return 2;
    }
    int reps = 3;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
            reps = std::atoi(argv[++i]);
        }
    }
    const std::string exe = bench::copyProgram(argv[1], argv[3]);
    if (exe.empty()) {
        std::fprintf(stderr, "close_bench: cannot copy %s\n", argv[1]);
        return 1;
    }
    std::vector<std::string> logs;
    bench::findLogs(argv[2], &logs);
    const int rows = static_cast<int>(logs.size());

    double best[2] = {-1, -1};
    int saved[2] = {-1, -1};
    for (int r = 0; r < reps; ++r) {
        for (int all = 0; all < 2; ++all) {
            int count = -1;
            const double ms = closeOnce(exe, argv[2], rows, all != 0, &count);
            if (ms < 0) {
                return 1;
            }
            saved[all] = count;
            if (best[all] < 0 || ms < best[all]) {
                best[all] = ms;
            }
        }
    }
    std::printf("rows %d\n", rows);
    std::printf("process-close-none saved %d ms %.1f\n", saved[0], best[0]);
    std::printf("process-close-all saved %d ms %.1f\n", saved[1], best[1]);
    return (saved[0] == 0 && saved[1] == rows) ? 0 : 1;
}
