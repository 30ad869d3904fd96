// e2e_snapshot: waits for the program's dialog to finish its first listing,
// saves a picture of it and closes it, the way a user would (the Close
// button). Used by scripts/run.sh on a machine without a display.
//
//   e2e_snapshot OUT.png [SECONDS]
//
// Exit code 0 when the dialog listed threads and the picture was saved,
// 1 when the dialog never appeared or never finished, 2 on bad arguments.
#include <cstdio>
#include <cstdlib>

#include "tests/e2e/Driver.h"

using namespace e2e;

namespace {

const char kTitle[] = "ミレロ";

struct Found {
    HWND hwnd = nullptr;
};

BOOL CALLBACK findMain(HWND hwnd, LPARAM lp)
{
    if (IsWindowVisible(hwnd) && isDialogClass(hwnd) && windowText(hwnd) == kTitle &&
        GetDlgItem(hwnd, 1002)) {
        reinterpret_cast<Found*>(lp)->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: e2e_snapshot OUT.png [SECONDS]\n");
        return 2;
    }
    const std::string out = windowsPath(argv[1]);
    const DWORD ms = (argc > 2 ? static_cast<DWORD>(std::atoi(argv[2])) : 120) * 1000;

    Found f;
    waitFor(ms, [&] {
        EnumWindows(findMain, reinterpret_cast<LPARAM>(&f));
        return f.hwnd != nullptr;
    });
    if (!f.hwnd) {
        std::fprintf(stderr, "e2e_snapshot: the dialog did not appear\n");
        return 1;
    }
    MainWindow w(f.hwnd, GetWindowThreadProcessId(f.hwnd, nullptr));
    bool listed = waitFor(ms, [&] { return w.idle() && w.rowCount() > 0; });
    Sleep(300); // let the last rows be painted
    std::string error;
    bool saved = saveWindowPng(w.hwnd(), out, &error);
    if (!saved) {
        std::fprintf(stderr, "e2e_snapshot: %s\n", error.c_str());
    }
    std::printf("e2e_snapshot: %d threads listed\n", w.rowCount());
    std::fflush(stdout);

    // Close as a user would; the program saves its settings on the way out.
    if (w.idle()) {
        Click close(w.item(57665));
        close.wait(20000);
    }
    waitFor(20000, [&] { return !w.exists(); });
    return listed && saved ? 0 : 1;
}
