// e2e_snapshot: waits until the program shows something to look at: its
// dialog with the first listing done, or a message box. Saves a picture of
// it (with a box: the whole screen, and the line "area WxH+X+Y" that says
// where the dialog and the box are on it), answers the box with its default
// button, and closes the dialog the
// way a user would (the Close button). Used by scripts/run.sh on a machine
// without a display.
//
//   e2e_snapshot OUT.png [SECONDS]
//
// Prints one line on what it saw. Exit code 0 when the dialog listed
// threads and the picture was saved, 3 when the program showed a message
// box (picture saved), 1 when nothing appeared within SECONDS (default 45)
// or no picture could be saved, 2 on bad arguments.
#include <cstdio>
#include <cstdlib>

#include "tests/e2e/Driver.h"

using namespace e2e;

namespace {

const char kBoxCaption[] = "mirero"; // the framework's caption: the program's name

BOOL CALLBACK findBox(HWND hwnd, LPARAM lp)
{
    if (IsWindowVisible(hwnd) && isDialogClass(hwnd) && windowText(hwnd) == kBoxCaption &&
        GetDlgItem(hwnd, 0xFFFF)) {
        *reinterpret_cast<HWND*>(lp) = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND messageBox()
{
    HWND h = nullptr;
    EnumWindows(findBox, reinterpret_cast<LPARAM>(&h));
    return h;
}

bool save(HWND hwnd, const std::string& out)
{
    std::string error;
    if (saveWindowPng(hwnd, out, &error)) {
        return true;
    }
    std::printf("e2e_snapshot: no picture saved: %s\n", error.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: e2e_snapshot OUT.png [SECONDS]\n");
        return 2;
    }
    const std::string out = windowsPath(argv[1]);
    const DWORD ms = (argc > 2 ? static_cast<DWORD>(std::atoi(argv[2])) : 45) * 1000;

    // Whatever comes first: a box (before or during the first listing) or
    // the dialog idle with its rows.
    HWND dialog = nullptr;
    HWND box = nullptr;
    const auto settled = [&] {
        box = messageBox();
        if (box) {
            return true;
        }
        if (!dialog) {
            dialog = findMainDialog(0);
        }
        if (!dialog) {
            return false;
        }
        MainWindow w(dialog);
        return w.idle() && w.rowCount() > 0;
    };
    const bool listed = waitFor(ms, settled) && !box;
    if (!dialog) {
        dialog = findMainDialog(0);
    }
    if (!dialog && !box) {
        std::printf("e2e_snapshot: the program showed no window within %lu s\n",
                    static_cast<unsigned long>(ms / 1000));
        return 1;
    }

    int status = 1;
    if (box) {
        Sleep(300); // let the box be painted
        MessageBoxView view;
        readMessageBox(box, &view);
        // The whole screen, and the part that holds the dialog and the box
        // (which Wine centres on the screen, not on the dialog).
        RECT area;
        GetWindowRect(box, &area);
        if (dialog) {
            RECT d;
            GetWindowRect(dialog, &d);
            UnionRect(&area, &area, &d);
        }
        const bool saved = save(GetDesktopWindow(), out);
        std::printf("e2e_snapshot: area %ldx%ld+%ld+%ld\n", area.right - area.left, area.bottom - area.top,
                    area.left, area.top);
        std::printf("e2e_snapshot: the program showed a message box: %s\n", quoted(view.text).c_str());
        std::fflush(stdout);
        answer(view, view.defaultButton ? view.defaultButton : IDOK);
        status = saved ? 3 : 1;
    } else {
        Sleep(300); // let the last rows be painted
        MainWindow w(dialog);
        const bool saved = save(dialog, out);
        if (listed) {
            std::printf("e2e_snapshot: %d threads listed\n", w.rowCount());
        } else {
            std::printf("e2e_snapshot: the listing did not finish within %lu s\n",
                        static_cast<unsigned long>(ms / 1000));
        }
        status = listed && saved ? 0 : 1;
    }
    std::fflush(stdout);

    // Close as a user would; the program saves its settings on the way out.
    if (!dialog) {
        dialog = findMainDialog(0);
    }
    if (dialog) {
        MainWindow w(dialog);
        if (w.waitIdle(10000)) {
            Click close(w.item(57665));
            close.wait(20000);
        }
        waitFor(20000, [&] { return !w.exists(); });
    }
    return status;
}
