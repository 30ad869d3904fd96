// emulator_copy: the released program with the emulator's device library,
// used from outside as its user would (the end-to-end tests' driver):
//
//   emulator_copy APP_FOLDER ROWS [--no-connection]
//
// Starts APP_FOLDER\mirero.exe, whose mirero.ini names the log folder and
// whose pieceif.dll keeps the handheld's flash in piece.pfi beside it; waits
// until the first listing shows ROWS threads; presses 全て選択 and コピー;
// closes the program with 閉じる. A successful copy shows no message box:
// any box is printed, answered with its default button, and fails the run.
// With --no-connection the library beside the program connects to nothing
// (the handheld's own library with no handheld): the copy must show
// "P/ECEに接続できません。" once, and no other box.
//
// Prints one line per fault. Exit status: 0 copied and closed, 1 a fault,
// 2 wrong usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Program.h"

using namespace e2e;

namespace {

int g_faults = 0;
// The one box the copy is to show, or empty for none.
std::string g_expectedBox;
int g_expectedShown = 0;

void fault(const std::string& what)
{
    std::printf("emulator_copy: %s\n", what.c_str());
    std::fflush(stdout);
    ++g_faults;
}

// Presses a button and waits for its command to end, answering (and
// reporting) every message box it shows meanwhile.
bool press(const Process& program, const MainWindow& w, int id)
{
    Click click(w.item(id));
    const DWORD start = GetTickCount();
    while (!click.wait(50)) {
        MessageBoxView box;
        if (waitMessageBox(program.pid(), w.hwnd(), 0, &box)) {
            if (id == kCopy && !g_expectedBox.empty() && box.text == g_expectedBox &&
                g_expectedShown++ == 0) {
                std::printf("emulator_copy: the copy showed its box: %s\n", box.describe().c_str());
            } else {
                fault("button " + std::to_string(id) + " showed a box: " + box.describe());
            }
            answer(box, box.defaultButton ? box.defaultButton : IDOK);
        }
        if (GetTickCount() - start > kCommandMs) {
            fault("button " + std::to_string(id) + " did not end; the window showed: " + w.describe());
            return false;
        }
    }
    if (!w.waitIdle(5000)) {
        fault("the dialog did not come back after button " + std::to_string(id) + ": " + w.describe());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--no-connection") != 0)) {
        std::fprintf(stderr, "usage: emulator_copy APP_FOLDER ROWS [--no-connection]\n");
        return 2;
    }
    if (argc == 4) {
        g_expectedBox = "P/ECEに接続できません。";
    }
    const std::string app = windowsPath(argv[1]);
    const int rows = std::atoi(argv[2]);

    // The device library's own settings are left to it: piece.pfi beside it.
    Process program;
    std::string error;
    if (!program.start(pathIn(app, "mirero.exe"), app,
                       {{"PIECEIF_IMAGE", ""}, {"PIECEIF_TRACE", ""}, {"PIECEIF_FORCE_WRITE", ""}}, &error)) {
        fault(error);
        return 1;
    }
    HWND dialog = waitMainDialog(program.pid(), kStartMs);
    if (dialog == nullptr) {
        MessageBoxView box;
        fault(waitMessageBox(program.pid(), nullptr, 0, &box) ? "the program showed a box: " + box.describe()
                                                              : std::string("no main dialog appeared"));
        return 1;
    }
    MainWindow w(dialog);
    if (!waitFor(kCommandMs, [&] { return w.idle() && w.rowCount() == rows; })) {
        fault("expected an idle dialog listing " + std::to_string(rows) + " threads: " + w.describe());
        return 1;
    }
    if (press(program, w, kSelectAll)) {
        press(program, w, kCopy);
    }
    Click close(w.item(kClose));
    if (!close.wait(20000) || !program.waitExit(20000)) {
        fault("the program did not end after 閉じる");
    }
    if (!g_expectedBox.empty() && g_expectedShown == 0) {
        fault("the copy did not show " + g_expectedBox);
    }
    return g_faults == 0 ? 0 : 1;
}
