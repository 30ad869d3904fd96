// Closing the real program, timed from outside as the user waits for it,
// and killed at random moments of its close.
//
//   close_bench.exe PROGRAM FOLDER SCRATCH [--base PROGRAM [--only-base]]
//                   [--reps R] [--selected N[,N...]] [--kinds plain|comment]
//                   [--kills K] [--kill-selected N]
//
// Copies PROGRAM (and with --base the other one, whose figures are printed
// after them with "base-" before their keys; with --only-base that one
// alone) into folders of SCRATCH.
// Each close starts the program with a settings file that names FOLDER,
// waits until the listing has begun and then until it has ended (answering
// every question with Yes), checks that every log of FOLDER was listed,
// selects the first N rows, writes the settings file that the close then
// saves into, clicks Close and times until the process has ended. That file
// holds section "default" with the folder and a section "[other]" after it,
// and either nothing more ("plain") or a comment line at the top of
// "default" ("comment"), as a user leaves one: the profile functions' save
// differs with and without it. For each N (default 0 and every log) and
// both files (or the one --kinds names), R rounds (default 3); the fastest
// counts. The saved file must hold count=N, the comment and [other].
//
// With --kills K, then K closes (with the first --kill-selected rows
// selected, default 5000), comment and plain in turn, are each ended by
// TerminateProcess, by the program's process id, at a random moment between
// the click and the end that a close of the same kind took (times 1.2). Each
// settings file left is judged: the old file (as written before the
// close), the whole new one (as an uninterrupted close of the same kind
// leaves it), or damaged (empty, missing, cut or other bytes).
//
// Prints "key value" lines for bench-settings.sh.
#include "tests/e2e/Driver.h"
#include "tests/e2e/Program.h"

#include "bench/Args.h"
#include "bench/Clock.h"
#include "bench/Program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace e2e;

namespace {

using bench::nowMs;

const char* const kKinds[] = {"plain", "comment"};

// The file that a close saves into: the folder, [other] after it, and for
// the comment kind a comment line at the top of [default].
std::string settingsBefore(const std::string& folder, bool comment)
{
    return std::string("[default]\r\n") + (comment ? "; kept by the user\r\n" : "") + "folder=" + folder +
           "\r\n[other]\r\nend=1\r\n";
}

// A started program whose listing of every log has ended.
struct Listed {
    Process process;
    HWND hwnd = nullptr;
};

bool startListed(const std::string& exe, const std::string& folder, int logs, Listed* out)
{
    const std::string dir = folderOf(exe);
    const std::string ini = pathIn(dir, "mirero.ini");
    DeleteFileA((ini + ".tmp").c_str());
    if (!writeFile(ini, "[default]\r\nfolder=" + folder + "\r\n")) {
        std::fprintf(stderr, "close_bench: cannot write %s\n", ini.c_str());
        return false;
    }
    std::string error;
    if (!out->process.start(exe, dir, {}, &error)) {
        std::fprintf(stderr, "close_bench: %s\n", error.c_str());
        return false;
    }
    const DWORD pid = out->process.pid();
    // The listing may already show its progress in the caption.
    waitFor(60000, [&] {
        for (HWND h : topDialogs(pid)) {
            if (GetDlgItem(h, kList) != nullptr) {
                out->hwnd = h;
            }
        }
        return out->hwnd != nullptr;
    });
    if (out->hwnd == nullptr) {
        std::fprintf(stderr, "close_bench: no dialog\n");
        return false;
    }
    MainWindow w(out->hwnd, GetWindowThreadProcessId(out->hwnd, nullptr));
    // The listing is posted as the dialog initialises and begins a moment
    // after the dialog shows; until then the dialog looks idle. So it must
    // first be seen to have begun: the busy title, its first question, or
    // every row there (a short listing may end between two looks).
    const bool begun = waitFor(60000, [&] {
        MessageBoxView box;
        return w.title() != kTitle || waitMessageBox(pid, nullptr, 0, &box) || w.rowCount() == logs;
    });
    if (!begun) {
        std::fprintf(stderr, "close_bench: the listing did not begin\n");
        return false;
    }
    // The listing runs by itself; its questions are answered Yes.
    const bool listed = waitFor(600000, [&] {
        MessageBoxView box;
        if (waitMessageBox(pid, nullptr, 0, &box)) {
            answer(box, box.hasButton(IDYES) ? IDYES : IDOK);
            return false;
        }
        return w.idle();
    });
    if (!listed) {
        std::fprintf(stderr, "close_bench: the listing did not end\n");
        return false;
    }
    const int rows = static_cast<int>(SendMessageA(w.item(kList), LB_GETCOUNT, 0, 0));
    if (rows != logs) {
        std::fprintf(stderr, "close_bench: %d rows listed of %d logs\n", rows, logs);
        return false;
    }
    return true;
}

// Selects the first n rows (none for 0).
void selectFirst(HWND list, int n)
{
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    if (n > 0) {
        SendMessageA(list, LB_SELITEMRANGEEX, 0, n - 1);
    }
}

struct Close {
    double ms = -1;
    std::string saved; // the settings file after the close
};

// One start, listing and close with the first `selected` rows selected, the
// settings file `before` in place; killed `killAfterMs` after the click when
// that is not negative.
Close closeOnce(const std::string& exe, const std::string& folder, int logs, int selected,
                const std::string& before, double killAfterMs)
{
    Close c;
    Listed l;
    if (!startListed(exe, folder, logs, &l)) {
        return c;
    }
    const HWND list = GetDlgItem(l.hwnd, kList);
    selectFirst(list, selected);
    if (static_cast<int>(SendMessageA(list, LB_GETSELCOUNT, 0, 0)) != selected) {
        std::fprintf(stderr, "close_bench: %d rows could not be selected\n", selected);
        return c;
    }
    const std::string ini = pathIn(folderOf(exe), "mirero.ini");
    if (!writeFile(ini, before)) {
        std::fprintf(stderr, "close_bench: cannot write %s\n", ini.c_str());
        return c;
    }

    const double start = nowMs();
    PostMessageA(l.hwnd, WM_COMMAND, MAKEWPARAM(kClose, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(l.hwnd, kClose)));
    if (killAfterMs >= 0) {
        const double until = start + killAfterMs;
        for (double now = nowMs(); now < until; now = nowMs()) {
            const double left = until - now;
            Sleep(left > 2 ? static_cast<DWORD>(left - 1) : 0);
        }
        // By its process id, as the Task Manager ends a program.
        const HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, l.process.pid());
        if (h != nullptr) {
            TerminateProcess(h, 9);
            WaitForSingleObject(h, 60000);
            CloseHandle(h);
        }
    }
    if (!l.process.waitExit(1800000)) {
        std::fprintf(stderr, "close_bench: the program did not end\n");
        return c;
    }
    c.ms = nowMs() - start;
    if (!readFile(ini, &c.saved)) {
        c.saved = "(missing)";
    }
    return c;
}

bool savedAsExpected(const std::string& saved, int selected, bool comment)
{
    return saved.find("count=" + std::to_string(selected) + "\r\n") != std::string::npos &&
           saved.find("[other]\r\nend=1\r\n") != std::string::npos &&
           (!comment || saved.find("; kept by the user\r\n") != std::string::npos);
}

struct Contender {
    std::string label; // "" for the program, "base-" for the other one
    std::string exe;
};

std::vector<int> countsOption(int argc, char** argv, const char* name, std::vector<int> fallback)
{
    for (int i = 4; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return bench::parseCounts(argv[i + 1]);
        }
    }
    return fallback;
}

const char* textOption(int argc, char** argv, const char* name)
{
    for (int i = 4; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return argv[i + 1];
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: close_bench PROGRAM FOLDER SCRATCH [--base PROGRAM [--only-base]] [--reps R]"
                     " [--selected N[,N...]] [--kills K] [--kill-selected N]\n");
        return 2;
    }
    const int reps = bench::repsOption(argc, argv, 4, 3);
    const std::string folder = argv[2];
    std::vector<Contender> contenders = {{"", bench::copyProgram(argv[1], pathIn(argv[3], "program"))}};
    if (const char* base = textOption(argc, argv, "--base")) {
        contenders.push_back({"base-", bench::copyProgram(base, pathIn(argv[3], "base"))});
        for (int i = 4; i < argc; ++i) {
            if (std::strcmp(argv[i], "--only-base") == 0) {
                contenders.erase(contenders.begin());
                break;
            }
        }
    }
    for (const Contender& c : contenders) {
        if (c.exe.empty()) {
            std::fprintf(stderr, "close_bench: cannot copy the program into %s\n", argv[3]);
            return 1;
        }
    }
    std::vector<std::string> logs;
    bench::findLogs(folder, &logs);
    const int rows = static_cast<int>(logs.size());
    std::vector<int> selected = countsOption(argc, argv, "--selected", {0, rows});
    const std::vector<int> kills = countsOption(argc, argv, "--kills", {0});
    const std::vector<int> killSelected = countsOption(argc, argv, "--kill-selected", {5000});
    for (int n : selected) {
        if (n < 0 || n > rows) {
            std::fprintf(stderr, "close_bench: %d rows to select, %d listed\n", n, rows);
            return 1;
        }
    }
    std::printf("rows %d\n", rows);

    // The timed closes: each contender, count and kind in turn, R rounds.
    bool ok = true;
    // --kinds plain or comment: that kind of file alone.
    const char* kinds = textOption(argc, argv, "--kinds");
    const int firstKind = kinds != nullptr && std::strcmp(kinds, "comment") == 0 ? 1 : 0;
    const int endKind = kinds != nullptr && std::strcmp(kinds, "plain") == 0 ? 1 : 2;
    for (const Contender& who : contenders) {
        for (int n : selected) {
            for (int comment = firstKind; comment < endKind; ++comment) {
                double best = -1;
                for (int r = 0; r < reps; ++r) {
                    const Close c =
                        closeOnce(who.exe, folder, rows, n, settingsBefore(folder, comment != 0), -1);
                    if (c.ms < 0) {
                        return 1;
                    }
                    if (!savedAsExpected(c.saved, n, comment != 0)) {
                        std::fprintf(stderr, "close_bench: %sclose-%s of %d saved other settings\n",
                                     who.label.c_str(), kKinds[comment], n);
                        ok = false;
                    }
                    best = (best < 0 || c.ms < best) ? c.ms : best;
                }
                std::printf("%sclose-%s selected %d ms %.1f\n", who.label.c_str(), kKinds[comment], n, best);
                std::fflush(stdout);
            }
        }
    }

    // The kills: for each contender and kind, first one close that ends by
    // itself (its time and the file it leaves), then the kills.
    const int killCount = kills.empty() ? 0 : kills[0];
    const int n = killSelected.empty() ? 5000 : killSelected[0];
    if (killCount > 0 && (n < 0 || n > rows)) {
        std::fprintf(stderr, "close_bench: %d rows to select, %d listed\n", n, rows);
        return 1;
    }
    std::mt19937 rng(20021217);
    for (const Contender& who : killCount > 0 ? contenders : std::vector<Contender>()) {
        Close whole[2];
        for (int comment = 0; comment < 2; ++comment) {
            whole[comment] = closeOnce(who.exe, folder, rows, n, settingsBefore(folder, comment != 0), -1);
            if (whole[comment].ms < 0 || !savedAsExpected(whole[comment].saved, n, comment != 0)) {
                std::fprintf(stderr, "close_bench: the %s close to kill did not save\n", kKinds[comment]);
                return 1;
            }
        }
        int old = 0;
        int complete = 0;
        int damaged = 0;
        int leftovers = 0;
        for (int k = 0; k < killCount; ++k) {
            const int comment = k % 2;
            const std::string before = settingsBefore(folder, comment != 0);
            std::uniform_real_distribution<double> moment(0.0, whole[comment].ms * 1.2);
            const double at = moment(rng);
            const Close c = closeOnce(who.exe, folder, rows, n, before, at);
            if (c.ms < 0) {
                return 1;
            }
            const char* left = "damaged";
            if (c.saved == before) {
                left = "old";
                ++old;
            } else if (c.saved == whole[comment].saved) {
                left = "new";
                ++complete;
            } else {
                ++damaged;
            }
            const bool leftover = fileExists(pathIn(folderOf(who.exe), "mirero.ini.tmp"));
            leftovers += leftover ? 1 : 0;
            std::printf("%skill %s at %.1f of %.1f ms: %s file, %zu bytes%s\n", who.label.c_str(),
                        kKinds[comment], at, whole[comment].ms, left,
                        c.saved == "(missing)" ? 0 : c.saved.size(), leftover ? ", a working file left" : "");
            std::fflush(stdout);
        }
        std::printf("%skills %d selected %d old %d new %d damaged %d leftovers %d\n", who.label.c_str(),
                    killCount, n, old, complete, damaged, leftovers);
    }
    return ok ? 0 : 1;
}
