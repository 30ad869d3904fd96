// Select all and deselect all on the shown dialog, timed against one
// list-wide selection message on a bare list box with the same rows.
//
//   select_bench.exe [--rows N[,N...]] [--reps R] [--screenshot PNG]
//
// For each N (default 999 and 20000), R rounds (default 3) of:
//   - the main dialog from its template, shown, its list filled with N rows
//     as a listing leaves it; the click on 全て選択 and then the one on
//     全て解除, each timed from the click until the dialog has handled it
//     and has painted what it shows. Every round checks the rows selected,
//     the four buttons and the focus afterwards;
//   - a bare list box of the same styles and size in a shown window, filled
//     with the same rows: LB_SETSEL with index -1 to select every row, and
//     again to clear them, each with its painting.
// The fastest round counts. With --screenshot, the dialog is photographed
// right after the first select all on the largest N.
//
// Prints "key value" lines for scripts/bench-select.sh.
#include "app/App.h"
#include "app/MainDlg.h"

#include <afxtest.h>
#include <mbctype.h>

#include "tests/e2e/Driver.h"
#include "tests/support/MainDlgProbe.h"
#include "tests/support/Messages.h"

#include "bench/Args.h"
#include "bench/Clock.h"
#include "bench/SettingsFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::nowMs;
using dialogtest::pumpMessages;

// The title of row i, Shift-JIS like a real thread's.
std::string rowTitle(int i)
{
    char title[128];
    std::snprintf(title, sizeof title, "【定期】スレッド%05d 携帯機で読む２ちゃんねる", i);
    return title;
}

// Adds n rows with the list's redraw held off, as the listing does, and
// paints the list once at the end.
template <class Add>
void fillRows(HWND list, int n, Add add)
{
    ::SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < n; ++i) {
        add(i);
    }
    ::SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    pumpMessages();
}

// Paints whatever the last step left invalid, as the user's screen shows it.
void paintNow(HWND hwnd)
{
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    pumpMessages();
}

struct DialogRound {
    double selectMs = 0;
    double deselectMs = 0;
    bool ok = false;
    std::string fault;
};

DialogRound dialogRound(int rows, const char* screenshot)
{
    DialogRound r;
    CMainDlg dlg;
    if (!dlg.Create(IDD_MAIN)) {
        r.fault = "the dialog could not be created";
        return r;
    }
    pumpMessages();
    const HWND hwnd = dlg.m_hWnd;
    const HWND list = ::GetDlgItem(hwnd, IDC_THREADLIST);
    fillRows(list, rows, [&](int i) {
        char path[MAX_PATH];
        std::snprintf(path, sizeof path, "C:\\logs\\board%03d\\%d.dat", i / 500, 1000000000 + i);
        MainDlgProbe::addRow(dlg, rowTitle(i).c_str(), path);
    });
    MainDlgProbe::updateButtons(dlg);
    paintNow(hwnd);

    auto click = [&](int id) {
        const double start = nowMs();
        ::SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, id)));
        paintNow(hwnd);
        return nowMs() - start;
    };
    auto buttons = [&] {
        std::string s;
        for (int id : {IDC_SELECTALL, IDC_DESELECTALL, IDC_COPY, IDC_ZIPCOPY}) {
            s += ::IsWindowEnabled(::GetDlgItem(hwnd, id)) ? '1' : '0';
        }
        return s;
    };

    r.selectMs = click(IDC_SELECTALL);
    const int selected = static_cast<int>(::SendMessageA(list, LB_GETSELCOUNT, 0, 0));
    if (selected != rows || buttons() != "0111" || ::GetFocus() != list) {
        r.fault = "after select all: " + std::to_string(selected) + " selected, buttons " + buttons();
    }
    if (screenshot != nullptr) {
        std::string error;
        if (!e2e::saveWindowPng(hwnd, screenshot, &error)) {
            std::fprintf(stderr, "select_bench: no screenshot: %s\n", error.c_str());
        }
    }

    r.deselectMs = click(IDC_DESELECTALL);
    const int left = static_cast<int>(::SendMessageA(list, LB_GETSELCOUNT, 0, 0));
    if (r.fault.empty() && (left != 0 || buttons() != "1000" || ::GetFocus() != list)) {
        r.fault = "after deselect all: " + std::to_string(left) + " selected, buttons " + buttons();
    }
    r.ok = r.fault.empty();
    ::DestroyWindow(hwnd);
    pumpMessages();
    return r;
}

struct BareRound {
    double selectMs = 0;
    double deselectMs = 0;
    bool ok = false;
};

// The same list without the program: a list box of the dialog's list's
// styles and size in a shown window of the dialog's size.
// The dialog's window, its list's place in it and the list's font, taken
// from one dialog made for the purpose.
struct Geometry {
    RECT window;
    RECT list;
    LOGFONTA font;
};

const char kFrameClass[] = "SelectBenchFrame";

BareRound bareRound(int rows, const Geometry& g)
{
    BareRound r;
    const RECT& windowRect = g.window;
    const RECT& listRect = g.list;
    const HWND frame = ::CreateWindowExA(0, kFrameClass, "bare", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                         windowRect.left, windowRect.top, windowRect.right - windowRect.left,
                                         windowRect.bottom - windowRect.top, nullptr, nullptr,
                                         ::GetModuleHandleA(nullptr), nullptr);
    const HWND list = ::CreateWindowExA(0, "ListBox", "",
                                        WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY |
                                            LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT,
                                        listRect.left, listRect.top, listRect.right - listRect.left,
                                        listRect.bottom - listRect.top, frame, nullptr, nullptr, nullptr);
    if (frame == nullptr || list == nullptr) {
        return r;
    }
    const HFONT font = ::CreateFontIndirectA(&g.font);
    ::SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    pumpMessages();
    fillRows(list, rows, [&](int i) {
        ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rowTitle(i).c_str()));
    });

    auto setAll = [&](BOOL on) {
        const double start = nowMs();
        ::SendMessageA(list, LB_SETSEL, on, -1);
        paintNow(frame);
        return nowMs() - start;
    };
    r.selectMs = setAll(TRUE);
    const bool all = ::SendMessageA(list, LB_GETSELCOUNT, 0, 0) == rows;
    r.deselectMs = setAll(FALSE);
    r.ok = all && ::SendMessageA(list, LB_GETSELCOUNT, 0, 0) == 0;
    ::DestroyWindow(frame);
    ::DeleteObject(font);
    pumpMessages();
    return r;
}

bool dialogGeometry(Geometry* g)
{
    CMainDlg dlg;
    if (!dlg.Create(IDD_MAIN)) {
        return false;
    }
    pumpMessages();
    ::GetWindowRect(dlg.m_hWnd, &g->window);
    const HWND list = ::GetDlgItem(dlg.m_hWnd, IDC_THREADLIST);
    ::GetWindowRect(list, &g->list);
    ::MapWindowPoints(nullptr, dlg.m_hWnd, reinterpret_cast<POINT*>(&g->list), 2);
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageA(list, WM_GETFONT, 0, 0));
    const bool ok = font != nullptr && ::GetObjectA(font, sizeof g->font, &g->font) != 0;
    ::DestroyWindow(dlg.m_hWnd);
    pumpMessages();

    WNDCLASSA wc{};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kFrameClass;
    return ok && ::RegisterClassA(&wc) != 0;
}

} // namespace

int main(int argc, char** argv)
{
    _setmbcp(_MB_CP_ANSI);
    std::vector<int> counts = {999, 20000};
    int reps = 3;
    const char* screenshot = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc) {
            counts = bench::parseCounts(argv[++i]);
        } else if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
            reps = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else {
            std::fprintf(stderr, "usage: select_bench [--rows N[,N...]] [--reps R] [--screenshot PNG]\n");
            return 2;
        }
    }

    // A settings file of its own, which the dialog reads (none there) and
    // writes when it closes.
    bench::useOwnSettingsFile("select-bench");
    int boxes = 0;
    AfxSetMessageBoxHook([&](const char* /*text*/, UINT /*type*/) {
        ++boxes;
        return IDOK;
    });

    Geometry geometry;
    if (!dialogGeometry(&geometry)) {
        std::fprintf(stderr, "select_bench: the dialog could not be created\n");
        return 1;
    }
    int largest = 0;
    for (int n : counts) {
        largest = n > largest ? n : largest;
    }

    bool ok = true;
    for (int n : counts) {
        DialogRound best;
        BareRound bare;
        for (int i = 0; i < reps; ++i) {
            const DialogRound d = dialogRound(n, (i == 0 && n == largest) ? screenshot : nullptr);
            if (!d.ok) {
                std::fprintf(stderr, "select_bench: %d rows: %s\n", n, d.fault.c_str());
                ok = false;
            }
            if (i == 0 || d.selectMs < best.selectMs) {
                best.selectMs = d.selectMs;
            }
            if (i == 0 || d.deselectMs < best.deselectMs) {
                best.deselectMs = d.deselectMs;
            }
            if (i == 0 && n == largest && screenshot != nullptr) {
                std::printf("screenshot-select rows %d ms %.1f\n", n, d.selectMs);
            }
            const BareRound b = bareRound(n, geometry);
            if (!b.ok) {
                std::fprintf(stderr, "select_bench: the bare list of %d rows did not take the selection\n",
                             n);
                ok = false;
            }
            if (i == 0 || b.selectMs < bare.selectMs) {
                bare.selectMs = b.selectMs;
            }
            if (i == 0 || b.deselectMs < bare.deselectMs) {
                bare.deselectMs = b.deselectMs;
            }
        }
        std::printf("select-all rows %d ms %.1f\n", n, best.selectMs);
        std::printf("deselect-all rows %d ms %.1f\n", n, best.deselectMs);
        std::printf("bare-select rows %d ms %.1f\n", n, bare.selectMs);
        std::printf("bare-deselect rows %d ms %.1f\n", n, bare.deselectMs);
        std::fflush(stdout);
    }
    ::DeleteFileA(g_iniPath);
    AfxSetMessageBoxHook(nullptr);
    if (boxes != 0) {
        std::fprintf(stderr, "select_bench: %d unexpected message boxes\n", boxes);
        ok = false;
    }
    return ok ? 0 : 1;
}
