// Closing the real dialog, timed: with every listed log selected against
// with none selected, on the same listed tree.
//
//   settings_bench.exe FOLDER [--reps R] [--per-key N]
//
// Each round creates the main dialog from its template (hidden, with a
// settings file of its own in the temporary folder), lists FOLDER with the
// Refresh command (every "carry on?" question answered Yes), selects every
// row or none, deletes the settings file so that every key is new, and
// times the destruction of the window, which saves the settings. R rounds
// of each (default 3); the fastest counts. In the rounds with every row
// selected the save alone is timed too, on a fresh file, before the close.
// With --per-key N, also times N keys written one profile write each, the
// way of saving that the dialog replaced, on a fresh file.
//
// Prints "key value" lines for bench-settings.sh.
#include "app/App.h"
#include "app/MainDlg.h"

#include <afxtest.h>
#include <mbctype.h>

#include "tests/support/MainDlgProbe.h"
#include "tests/support/Messages.h"

#include "bench/Clock.h"
#include "bench/SettingsFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using bench::nowMs;
using dialogtest::pumpMessages;

struct Round {
    int rows = 0;
    int selected = 0;
    double saveMs = -1;
    double closeMs = 0;
    bool ok = false;
};

Round runRound(const char* folder, bool selectAll)
{
    Round r;
    CMainDlg dlg;
    if (!dlg.Create(IDD_MAIN)) {
        std::fprintf(stderr, "settings_bench: the dialog could not be created\n");
        return r;
    }
    ::ShowWindow(dlg.m_hWnd, SW_HIDE);
    pumpMessages();
    dlg.SetDlgItemText(IDC_FOLDER, folder);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REFRESH, BN_CLICKED),
                    reinterpret_cast<LPARAM>(dlg.GetDlgItem(IDC_REFRESH)->m_hWnd));
    pumpMessages();
    const HWND list = ::GetDlgItem(dlg.m_hWnd, IDC_THREADLIST);
    ::SendMessageA(list, LB_SETSEL, selectAll ? TRUE : FALSE, -1);
    r.rows = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    r.selected = static_cast<int>(::SendMessageA(list, LB_GETSELCOUNT, 0, 0));

    if (selectAll) {
        DeleteFileA(g_iniPath);
        const double start = nowMs();
        MainDlgProbe::saveSettings(dlg);
        r.saveMs = nowMs() - start;
    }
    DeleteFileA(g_iniPath);
    const double start = nowMs();
    ::DestroyWindow(dlg.m_hWnd);
    r.closeMs = nowMs() - start;
    pumpMessages();
    r.ok = GetFileAttributesA(g_iniPath) != INVALID_FILE_ATTRIBUTES;
    return r;
}

double perKeyMs(const char* folder, int keys)
{
    DeleteFileA(g_iniPath);
    const double start = nowMs();
    WritePrivateProfileStringA("default", "folder", folder, g_iniPath);
    WritePrivateProfileStringA("default", "zfname", "2chlog", g_iniPath);
    char key[32];
    char value[MAX_PATH];
    for (int n = 0; n < keys; ++n) {
        std::snprintf(key, sizeof key, "select%d", n);
        std::snprintf(value, sizeof value, "%s\\board%03d\\%d.dat", folder, n / 500, 1000000000 + n);
        WritePrivateProfileStringA("default", key, value, g_iniPath);
    }
    std::snprintf(value, sizeof value, "%d", keys);
    WritePrivateProfileStringA("default", "count", value, g_iniPath);
    return nowMs() - start;
}

} // namespace

int main(int argc, char** argv)
{
    _setmbcp(_MB_CP_ANSI);
    if (argc < 2) {
        std::fprintf(stderr, "usage: settings_bench FOLDER [--reps R] [--per-key N]\n");
        return 2;
    }
    const char* folder = argv[1];
    int reps = 3;
    int perKey = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
            reps = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--per-key") == 0 && i + 1 < argc) {
            perKey = std::atoi(argv[++i]);
        }
    }

    bench::useOwnSettingsFile("settings-bench");

    int others = 0;
    AfxSetMessageBoxHook([&](const char* /*text*/, UINT type) {
        if ((type & MB_TYPEMASK) == MB_YESNO && (type & MB_ICONMASK) == MB_ICONQUESTION) {
            return IDYES;
        }
        ++others;
        return IDNO;
    });

    Round none;
    Round all;
    bool ok = true;
    for (int i = 0; i < reps; ++i) {
        // Alternately, so that a slower spell of the machine meets both.
        for (bool selectAll : {false, true}) {
            const Round r = runRound(folder, selectAll);
            ok = ok && r.ok;
            Round& best = selectAll ? all : none;
            if (i == 0 || r.closeMs < best.closeMs) {
                const double save = best.saveMs;
                best = r;
                if (i != 0 && save >= 0 && save < r.saveMs) {
                    best.saveMs = save;
                }
            } else if (r.saveMs >= 0 && r.saveMs < best.saveMs) {
                best.saveMs = r.saveMs;
            }
        }
    }
    std::printf("rows %d\n", all.rows);
    std::printf("close-none selected %d ms %.1f\n", none.selected, none.closeMs);
    std::printf("close-all selected %d ms %.1f\n", all.selected, all.closeMs);
    std::printf("save-all selected %d ms %.1f\n", all.selected, all.saveMs);
    if (perKey > 0) {
        std::printf("per-key keys %d ms %.1f\n", perKey, perKeyMs(folder, perKey));
    }
    DeleteFileA(g_iniPath);
    AfxSetMessageBoxHook(nullptr);
    if (others != 0 || !ok) {
        std::fprintf(stderr, "settings_bench: %d unexpected message boxes, settings %s\n", others,
                     ok ? "written" : "not written");
        return 1;
    }
    return 0;
}
