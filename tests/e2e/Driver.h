// Drives the real program from outside, the way a user would: starts it in
// a scratch folder, finds its dialog and message boxes, reads what they show
// and presses their buttons and keys.
//
// Everything here works across processes. Texts are handed out in code page
// 932, the program's own code page, so they compare directly with the
// program's literals; utf8() turns them into readable failure messages.
#pragma once

#include <windows.h>

#include "tests/support/TestFiles.h"

#include <string>
#include <utility>
#include <vector>

namespace e2e {

// --- texts and paths -------------------------------------------------------

std::string fromWide(const std::wstring& text); // UTF-16 -> CP932
std::string utf8(const std::string& cp932);     // CP932 -> UTF-8, for logs
std::string quoted(const std::string& cp932);   // "text" in UTF-8, \n shown

// A Linux path as the program sees it under Wine (Z:\...); Windows paths
// are returned unchanged.
std::string windowsPath(const std::string& path);
std::string ownExePath();

// Paths and files: the tests' shared helpers.
using testfiles::copyFile;
using testfiles::fileExists;
using testfiles::folderOf;
using testfiles::listFolder;
using testfiles::makeFolders;
using testfiles::pathIn;
using testfiles::readFile;
using testfiles::removeTree;
using testfiles::writeFile;

// --- the program's process -------------------------------------------------

class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts exe in workDir with the driver's environment, overridden by
    // the given NAME=value pairs. Returns false with *error filled.
    bool start(const std::string& exe, const std::string& workDir,
               const std::vector<std::pair<std::string, std::string>>& env, std::string* error);
    bool running() const;
    bool waitExit(DWORD ms);
    void kill();

    DWORD pid() const { return m_info.dwProcessId; }
    DWORD tid() const { return m_info.dwThreadId; }

private:
    PROCESS_INFORMATION m_info{};
};

// --- windows ---------------------------------------------------------------

std::string className(HWND hwnd);
std::string windowText(HWND hwnd); // WM_GETTEXT, also for edits
bool isDialogClass(HWND hwnd);

// Visible top-level dialogs of a process (of every process when pid is 0),
// in Z order.
std::vector<HWND> topDialogs(DWORD pid);

// The program's main dialog: the visible top-level dialog of pid (of any
// process when pid is 0) that holds the thread list and the Close button.
// Found by its controls, whatever its caption says: the listing and the
// copies write their progress there, the start-up listing within
// milliseconds of the dialog showing. Null when there is none.
HWND findMainDialog(DWORD pid);
// The same, waiting up to ms for it.
HWND waitMainDialog(DWORD pid, DWORD ms);

// Handles what reached the driver's own thread meanwhile. The program may
// send the driver's windows messages (activation, after a key was pressed
// with a driver window in front) and waits until they are answered.
void pumpOwnMessages(DWORD ms);

// Polls cond every 20 ms until it holds or ms have passed, answering the
// driver's own messages in between.
template <class Cond>
bool waitFor(DWORD ms, Cond cond)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (cond()) {
            return true;
        }
        if (GetTickCount() - start >= ms) {
            return cond();
        }
        pumpOwnMessages(20);
    }
}

// True when the window's thread answers a sent message within ms.
bool responds(HWND hwnd, DWORD ms = 2000);

// Identifier of the control that has the keyboard focus in thread tid,
// 0 when no window of the thread has it.
int focusedId(DWORD tid);

// --- the main dialog ------------------------------------------------------

struct ButtonState {
    int id;
    bool enabled;
};

class MainWindow {
public:
    MainWindow() = default;
    // The dialog and the thread it belongs to (none for a null hwnd).
    explicit MainWindow(HWND hwnd);
    MainWindow(HWND hwnd, DWORD tid) : m_hwnd(hwnd), m_tid(tid) {}

    HWND hwnd() const { return m_hwnd; }
    DWORD tid() const { return m_tid; }
    bool exists() const { return IsWindow(m_hwnd) != FALSE; }
    HWND item(int id) const { return GetDlgItem(m_hwnd, id); }

    std::string title() const { return windowText(m_hwnd); }
    std::string text(int id) const { return windowText(item(id)); }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }
    int focus() const { return focusedId(m_tid); }
    // The focused control once it is `id`, or whatever has the focus after
    // ms: a command moves the focus as its last step, just after the dialog
    // looks idle again.
    int focusSettlingOn(int id, DWORD ms = 3000) const;

    std::vector<std::string> rows() const;
    std::vector<int> selectedRows() const;
    int rowCount() const;

    // Idle: caption back to the program's name, the Close button usable and
    // the thread answering messages.
    bool idle() const;
    bool waitIdle(DWORD ms) const;

    // Readable summary of everything the window shows, for failures.
    std::string describe() const;

    // Toggles one row as a mouse click on it does (with the notification
    // that the program sees from a real click).
    bool clickRow(int row) const;

private:
    HWND m_hwnd = nullptr;
    DWORD m_tid = 0;
};

// --- pressing buttons ------------------------------------------------------

// Presses a button from a helper thread, so that the driver stays free to
// answer the message boxes that the button's handler shows. The click has
// been handled completely once finished() is true.
class Click {
public:
    explicit Click(HWND button);
    ~Click();
    Click(const Click&) = delete;
    Click& operator=(const Click&) = delete;

    bool finished() const;
    bool wait(DWORD ms) const;

private:
    static DWORD WINAPI run(void* self);
    HWND m_button;
    HANDLE m_thread = nullptr;
};

// Presses and releases a key with real input events.
void pressKey(WORD vk);

// --- message boxes -------------------------------------------------------

struct MessageBoxView {
    HWND hwnd = nullptr;
    std::string caption;
    std::string text;                                 // static 65535
    std::vector<std::pair<int, std::string>> buttons; // id, label
    int defaultButton = 0;                            // BS_DEFPUSHBUTTON

    bool hasButton(int id) const;
    std::string describe() const;
};

// A message box of pid: with owner set, one owned by that window; with
// owner null, any box of the process. Waits up to ms.
bool waitMessageBox(DWORD pid, HWND owner, DWORD ms, MessageBoxView* out);
bool readMessageBox(HWND hwnd, MessageBoxView* out);

// Presses one of the box's buttons (IDOK, IDYES, ...). False when the box
// has no such button or does not go away.
bool answer(const MessageBoxView& box, int id, DWORD ms = 5000);

// --- screenshots ---------------------------------------------------------

// Copies the window's area of the screen into a PNG file.
bool saveWindowPng(HWND hwnd, const std::string& path, std::string* error);

} // namespace e2e
