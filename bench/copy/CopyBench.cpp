// A copy command on the real dialog, timed as the user meets it.
//
//   copy_bench zip|plain FOLDER BLANK WORK [--reps R]
//
// Creates the main dialog from its template (with a settings file of its
// own in the temporary folder), lists every *.dat file of FOLDER in name
// order as a row, selects them all and shows the dialog. Then R times
// (default 3): copies the image BLANK over WORK, which the device library
// is given as the handheld, and clicks 圧縮コピー (zip) or コピー (plain),
// timing from the click until the command has returned, which is after the
// busy state has ended. WORK keeps what the last round wrote.
//
// Prints one line per round and, last, "rows N titles T boxes B ms BEST":
// T is the number of captions the dialog was given in the fastest round, B
// the message boxes of all rounds, which answers IDOK (a box means that the
// copy failed). Exit status 1 when a box was shown.
#include "app/App.h"
#include "app/MainDlg.h"

#include <afxtest.h>
#include <mbctype.h>

#include "tests/support/MainDlgProbe.h"
#include "tests/support/Messages.h"

#include "bench/Args.h"
#include "bench/Clock.h"
#include "bench/LogFolder.h"
#include "bench/SettingsFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::logsIn;
using bench::nowMs;
using dialogtest::pumpMessages;

WNDPROC g_dialogProc = nullptr;
int g_titles = 0;

// The dialog's own window procedure, counting the captions it is given. A
// subclass of the dialog, not a WH_CALLWNDPROC hook: under Wine such a hook
// makes every message the process sends cost about 45 us, which the user
// never pays (the selection's collection alone, one LB_GETSEL a row: 45 ms
// for 999 rows).
LRESULT CALLBACK countTitles(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTEXT) {
        ++g_titles;
    }
    return ::CallWindowProcA(g_dialogProc, hwnd, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv)
{
    _setmbcp(_MB_CP_ANSI);
    if (argc < 5 || (std::strcmp(argv[1], "zip") != 0 && std::strcmp(argv[1], "plain") != 0)) {
        std::fprintf(stderr, "usage: copy_bench zip|plain FOLDER BLANK WORK [--reps R]\n");
        return 2;
    }
    const int command = std::strcmp(argv[1], "zip") == 0 ? IDC_ZIPCOPY : IDC_COPY;
    const char* blank = argv[3];
    const char* work = argv[4];
    const int reps = bench::repsOption(argc, argv, 5, 3);
    const std::vector<std::string> logs = logsIn(argv[2]);
    if (logs.empty()) {
        std::fprintf(stderr, "copy_bench: no .dat files in %s\n", argv[2]);
        return 1;
    }

    bench::useOwnSettingsFile("copy-bench");
    SetEnvironmentVariableA("PIECEIF_IMAGE", work);

    int boxes = 0;
    AfxSetMessageBoxHook([&](const char* text, UINT) {
        std::fprintf(stderr, "copy_bench: the program says: %s\n", text);
        ++boxes;
        return IDOK;
    });

    CMainDlg dlg;
    if (!dlg.Create(IDD_MAIN)) {
        std::fprintf(stderr, "copy_bench: the dialog could not be created\n");
        return 1;
    }
    for (const std::string& path : logs) {
        MainDlgProbe::addRow(dlg, "log", path.c_str());
    }
    const HWND list = ::GetDlgItem(dlg.m_hWnd, IDC_THREADLIST);
    ::SendMessageA(list, LB_SETSEL, TRUE, -1);
    MainDlgProbe::updateButtons(dlg);
    ::ShowWindow(dlg.m_hWnd, SW_SHOW);
    ::UpdateWindow(dlg.m_hWnd);
    pumpMessages();
    g_dialogProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(dlg.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(countTitles)));

    double best = 0;
    int bestTitles = 0;
    for (int r = 0; r < reps; ++r) {
        if (!CopyFileA(blank, work, FALSE)) {
            std::fprintf(stderr, "copy_bench: cannot copy %s to %s\n", blank, work);
            return 1;
        }
        pumpMessages();
        g_titles = 0;
        const double start = nowMs();
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
                        reinterpret_cast<LPARAM>(dlg.GetDlgItem(command)->m_hWnd));
        const double ms = nowMs() - start;
        std::printf("round %d titles %d ms %.1f\n", r + 1, g_titles, ms);
        if (r == 0 || ms < best) {
            best = ms;
            bestTitles = g_titles;
        }
        pumpMessages();
    }

    ::SetWindowLongPtrA(dlg.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_dialogProc));
    ::DestroyWindow(dlg.m_hWnd);
    pumpMessages();
    AfxSetMessageBoxHook(nullptr);
    DeleteFileA(g_iniPath);

    std::printf("rows %d titles %d boxes %d ms %.1f\n", static_cast<int>(logs.size()), bestTitles, boxes,
                best);
    return boxes == 0 ? 0 : 1;
}
