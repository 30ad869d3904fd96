// Refresh on the real dialog, timed; or the folder scan alone.
//
//   scan_bench.exe FOLDER [--visible | --alone] [--selected N] [--reps R]
//
// Creates the main dialog from its template (with a settings file of its
// own in the temporary folder) and runs the Refresh command on FOLDER R
// times (default 3), answering every "carry on?" question with Yes. Before
// the timed runs one hidden refresh lists the tree (and warms the file
// cache), and N of its paths (default 100, spread evenly) become the
// remembered selection. The timed runs have the dialog hidden, or shown
// with --visible. Prints the rows listed and the fastest run in
// milliseconds.
//
// With --alone, the same runs of the folder scan without the dialog,
// through a view that keeps the rows' paths in memory and takes the
// remembered paths from a hashed set as the dialog's view does: what Refresh
// costs beside its list box. The process then has a hidden window of its
// own, as Refresh has its dialog (the Esc poll costs more in a process with
// a window).
#include "app/App.h"
#include "app/MainDlg.h"
#include "threadlist/Scan.h"

#include <afxtest.h>
#include <mbctype.h>

#include "tests/support/MainDlgProbe.h"
#include "tests/support/Messages.h"

#include "bench/Clock.h"
#include "bench/SettingsFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

using bench::nowMs;
using dialogtest::pumpMessages;

namespace {

// Every step-th path of a listing of `total` is remembered, `selected` at
// most.
int rememberStep(int total, int selected)
{
    return total / selected > 0 ? total / selected : 1;
}

// The list as the scan fills it, in memory.
class MemoryView : public ScanView {
public:
    void setTitle(const char* /*text*/) override {}
    int ask(const char* /*text*/, UINT type) override
    {
        if ((type & MB_TYPEMASK) == MB_YESNO && (type & MB_ICONMASK) == MB_ICONQUESTION) {
            ++questions;
            return IDYES;
        }
        ++others;
        return IDNO;
    }
    int addRow(const char* /*title*/, const char* path) override
    {
        paths.emplace_back(path);
        return static_cast<int>(paths.size()) - 1;
    }
    bool isRemembered(const char* path) override { return remembered.count(path) != 0; }
    void selectRow(int /*index*/) override { ++selected; }
    void paint() override {}
    void endRows() override {}

    std::unordered_set<std::string> remembered;
    std::vector<std::string> paths;
    int selected = 0;
    int questions = 0;
    int others = 0;
};

void scanOnce(MemoryView& view, const char* folder)
{
    WholeScan scan(view);
    ScanFolder(scan, folder);
    scan.end();
}

int runAlone(const char* folder, int selected, int reps)
{
    const HWND window = ::CreateWindowExA(0, "STATIC", "scan", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                          ::GetModuleHandleA(nullptr), nullptr);

    // First listing: warms the file cache and picks the remembered paths.
    MemoryView first;
    scanOnce(first, folder);
    std::unordered_set<std::string> remembered;
    const int total = static_cast<int>(first.paths.size());
    if (selected > 0 && total > 0) {
        const int step = rememberStep(total, selected);
        for (int i = 0; i < total && static_cast<int>(remembered.size()) < selected; i += step) {
            remembered.insert(first.paths[static_cast<std::size_t>(i)]);
        }
    }

    double best = 0;
    MemoryView view;
    for (int r = 0; r < reps; ++r) {
        view = MemoryView();
        view.remembered = remembered;
        const double start = nowMs();
        scanOnce(view, folder);
        const double ms = nowMs() - start;
        if (r == 0 || ms < best) {
            best = ms;
        }
    }

    ::DestroyWindow(window);
    std::printf("rows %d selected %d questions %d other-boxes %d alone ms %.1f\n",
                static_cast<int>(view.paths.size()), view.selected, view.questions, view.others, best);
    return view.others == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    _setmbcp(_MB_CP_ANSI);
    if (argc < 2) {
        std::fprintf(stderr, "usage: scan_bench FOLDER [--visible | --alone] [--selected N] [--reps R]\n");
        return 2;
    }
    const char* folder = argv[1];
    bool visible = false;
    bool alone = false;
    int selected = 100;
    int reps = 3;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--visible") == 0) {
            visible = true;
        } else if (std::strcmp(argv[i], "--alone") == 0) {
            alone = true;
        } else if (std::strcmp(argv[i], "--selected") == 0 && i + 1 < argc) {
            selected = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
            reps = std::atoi(argv[++i]);
        }
    }
    if (alone) {
        return runAlone(folder, selected, reps);
    }

    bench::useOwnSettingsFile("scan-bench");

    int questions = 0;
    int others = 0;
    AfxSetMessageBoxHook([&](const char* /*text*/, UINT type) {
        if ((type & MB_TYPEMASK) == MB_YESNO && (type & MB_ICONMASK) == MB_ICONQUESTION) {
            ++questions;
            return IDYES;
        }
        ++others;
        return IDNO;
    });

    CMainDlg dlg;
    if (!dlg.Create(IDD_MAIN)) {
        std::fprintf(stderr, "scan_bench: the dialog could not be created\n");
        return 1;
    }
    // The first listing runs hidden whatever is measured afterwards.
    ::ShowWindow(dlg.m_hWnd, SW_HIDE);
    pumpMessages();
    dlg.SetDlgItemText(IDC_FOLDER, folder);

    auto refresh = [&] {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REFRESH, BN_CLICKED),
                        reinterpret_cast<LPARAM>(dlg.GetDlgItem(IDC_REFRESH)->m_hWnd));
    };

    // First listing: warms the file cache and picks the remembered paths.
    refresh();
    CStringList& all = MainDlgProbe::allPaths(dlg);
    CStringList& sel = MainDlgProbe::selPaths(dlg);
    const int total = static_cast<int>(all.GetCount());
    if (selected > 0 && total > 0) {
        const int step = rememberStep(total, selected);
        int i = 0;
        for (POSITION pos = all.GetHeadPosition(); pos != nullptr; ++i) {
            const CString& path = all.GetNext(pos);
            if (i % step == 0 && static_cast<int>(sel.GetCount()) < selected) {
                sel.AddTail(path);
            }
        }
    }
    if (visible) {
        ::ShowWindow(dlg.m_hWnd, SW_SHOW);
    }
    pumpMessages();

    double best = 0;
    int rows = 0;
    for (int r = 0; r < reps; ++r) {
        questions = 0;
        const double start = nowMs();
        refresh();
        const double ms = nowMs() - start;
        rows = static_cast<int>(::SendMessageA(::GetDlgItem(dlg.m_hWnd, IDC_THREADLIST), LB_GETCOUNT, 0, 0));
        if (r == 0 || ms < best) {
            best = ms;
        }
        pumpMessages();
    }
    const int selectedRows =
        static_cast<int>(::SendMessageA(::GetDlgItem(dlg.m_hWnd, IDC_THREADLIST), LB_GETSELCOUNT, 0, 0));

    ::DestroyWindow(dlg.m_hWnd);
    pumpMessages();
    AfxSetMessageBoxHook(nullptr);
    DeleteFileA(g_iniPath);

    std::printf("rows %d selected %d questions %d other-boxes %d %s ms %.1f\n", rows, selectedRows, questions,
                others, visible ? "visible" : "hidden", best);
    return others == 0 ? 0 : 1;
}
