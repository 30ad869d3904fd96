/*
 * Drives another Windows program from outside: starts its process, finds its dialogs, reads and
 * clicks their controls, answers its message boxes and photographs its windows. Control starts
 * with Process::start; the process id then lets the dialog finders pick out the main dialog, which
 * MainWindow wraps together with its thread id. Requests to that window go through time-limited
 * sends, so a program that hangs costs the caller a bounded wait. A button press runs on a thread
 * of its own in Click, which leaves the caller free to find and answer the boxes the command
 * opens. Texts read as UTF-16 are handed on in code page 932 and become UTF-8 only for messages
 * meant for people.
 */
#include "tests/e2e/Driver.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

// The program under test is an ANSI program, and so is this driver, with
// one exception: texts of another process's windows are read in their
// UTF-16 form (WM_GETTEXT, LB_GETTEXT, GetWindowTextW) and converted here,
// because the ANSI forms are not translated on their way between processes.

namespace e2e {

namespace {

const char kAppTitle[] = "ミレロ";
// These ids tell the dialogs apart. A dialog holding both the list box and the close control is
// taken for the main dialog; one holding a static control with the message text id and no thread
// list is taken for a message box.
const int kCloseId = 57665;
const int kThreadListId = 1002;
const int kMessageTextId = 65535;

// Folds only A to Z, whatever the locale. The results serve for comparing class names and
// environment names, and the original spelling is what gets passed on.
std::string lower(std::string s)
{
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

} // namespace

// --- texts and paths -------------------------------------------------------

std::string fromWide(const std::wstring& text)
{
    // The conversion call treats a length of zero as an error, so empty text is answered before
    // it.
    if (text.empty()) {
        return std::string();
    }
    // The first call has no output buffer and only returns the number of bytes needed; the second
    // fills a string of that size. The length is passed explicitly, so no terminator is counted:
    // three full-width characters give n = 6, not 7.
    int n = WideCharToMultiByte(932, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(932, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::string utf8(const std::string& cp932)
{
    if (cp932.empty()) {
        return std::string();
    }
    // There is no direct conversion from code page 932 to UTF-8, so the text goes through UTF-16,
    // with each step first measured and then done.
    int n = MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), &wide[0], n);
    int m = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), n, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), n, &out[0], m, nullptr, nullptr);
    return out;
}

std::string quoted(const std::string& cp932)
{
    std::string s;
    // Line breaks are written as a visible \n so that a text of several lines stays on one line of
    // a failure message.
    for (char c : utf8(cp932)) {
        if (c == '\n') {
            s += "\\n";
        } else {
            s += c;
        }
    }
    return "\"" + s + "\"";
}

std::string windowsPath(const std::string& path)
{
    // Only paths starting with a slash are changed, since Wine by default maps drive Z: to the
    // root of the host's file system. "/tmp/a.png" becomes "Z:\tmp\a.png", while "C:\a" comes back
    // as it was.
    if (path.empty() || path[0] != '/') {
        return path;
    }
    std::string out = "Z:" + path;
    for (char& c : out) {
        if (c == '/') {
            c = '\\';
        }
    }
    return out;
}

std::string ownExePath()
{
    char buf[MAX_PATH] = {0};
    GetModuleFileNameA(nullptr, buf, sizeof buf);
    return buf;
}

// --- the program's process -------------------------------------------------

Process::~Process()
{
    kill();
}

bool Process::start(const std::string& exe, const std::string& workDir,
                    const std::vector<std::pair<std::string, std::string>>& env, std::string* error)
{
    // The environment block: the driver's own, with the overridden names
    // replaced.
    std::string block;
    char* own = GetEnvironmentStringsA();
    // The block is a run of zero-terminated entries closed by an empty one, so each step skips one
    // entry and its terminator.
    for (const char* p = own; *p; p += strlen(p) + 1) {
        std::string entry = p;
        // Windows keeps hidden entries whose names begin with an equals sign, such as
        // "=C:=C:\work". Searching from index 1 yields the name "=C:" there; searching from 0
        // would yield an empty name.
        size_t eq = entry.find('=', 1);
        std::string name = lower(entry.substr(0, eq));
        bool replaced = false;
        for (const auto& kv : env) {
            // Environment names are case-insensitive on Windows. Without the folding, an inherited
            // "Temp" would stay in the block beside an override for "TEMP".
            if (lower(kv.first) == name) {
                replaced = true;
            }
        }
        if (!replaced) {
            block += entry;
            block += '\0';
        }
    }
    FreeEnvironmentStringsA(own);
    for (const auto& kv : env) {
        // An override with an empty value is still written, as "NAME=", so the name is present in
        // the new process with nothing after the sign.
        block += kv.first + "=" + kv.second;
        block += '\0';
    }
    // The extra zero after the last entry's own terminator marks the end of the whole block.
    block += '\0';

    // The quotes keep a path with spaces together as the program's first argument. The string is a
    // local variable because the call takes a writable buffer.
    std::string cmd = "\"" + exe + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    if (!CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, &block[0], workDir.c_str(), &si,
                        &m_info)) {
        *error = "cannot start " + exe + " (error " + std::to_string(GetLastError()) + ")";
        // Clearing the structure keeps a failed start looking like no process at all to running,
        // waitExit and kill, which test hProcess first.
        m_info = PROCESS_INFORMATION{};
        return false;
    }
    return true;
}

bool Process::running() const
{
    // A process handle is signalled once the process has ended, so a timeout after zero
    // milliseconds means it is still running.
    return m_info.hProcess && WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
}

bool Process::waitExit(DWORD ms)
{
    return m_info.hProcess && WaitForSingleObject(m_info.hProcess, ms) == WAIT_OBJECT_0;
}

void Process::kill()
{
    if (!m_info.hProcess) {
        return;
    }
    // Termination is only requested by TerminateProcess, not finished when it returns, hence the
    // wait of up to ten seconds before the handles are closed.
    if (running()) {
        TerminateProcess(m_info.hProcess, 1);
        WaitForSingleObject(m_info.hProcess, 10000);
    }
    CloseHandle(m_info.hThread);
    CloseHandle(m_info.hProcess);
    // With the handles cleared, a second call returns at once, so the destructor may follow an
    // explicit kill.
    m_info = PROCESS_INFORMATION{};
}

// --- windows ---------------------------------------------------------------

std::string className(HWND hwnd)
{
    char buf[256] = {0};
    GetClassNameA(hwnd, buf, sizeof buf);
    return buf;
}

bool isDialogClass(HWND hwnd)
{
    // This is the system's class for dialogs, and message boxes have it too. Callers need the
    // control ids to tell the two apart.
    return className(hwnd) == "#32770";
}

std::string windowText(HWND hwnd)
{
    if (!hwnd) {
        return std::string();
    }
    if (lower(className(hwnd)) == "edit") {
        // An edit keeps its text to itself: ask it.
        DWORD_PTR len = 0;
        // The length and the text are asked for separately, each with a limit of five seconds. A
        // failed first request yields a marker text, which keeps a silent program distinct from an
        // empty field.
        if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &len)) {
            return "<no answer>";
        }
        // One extra place is for the terminator, which the returned count leaves out; the resize
        // below therefore drops it, along with any places left unused.
        std::wstring buf(len + 1, L'\0');
        DWORD_PTR got = 0;
        SendMessageTimeoutW(hwnd, WM_GETTEXT, len + 1, reinterpret_cast<LPARAM>(&buf[0]), SMTO_ABORTIFHUNG,
                            5000, &got);
        buf.resize(got);
        return fromWide(buf);
    }
    // Captions and labels are known to the system, also while the
    // program is busy and answers no messages.
    wchar_t buf[1024] = {0};
    int n = GetWindowTextW(hwnd, buf, 1024);
    // A count of zero, whether from an empty caption or a failed call, gives an empty string.
    return fromWide(std::wstring(buf, n > 0 ? static_cast<size_t>(n) : 0));
}

namespace {

struct EnumDialogs {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK collectDialog(HWND hwnd, LPARAM lp)
{
    auto* e = reinterpret_cast<EnumDialogs*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // A pid of 0 in the request accepts dialogs of any process. Hidden dialogs are left out.
    if ((e->pid == 0 || pid == e->pid) && IsWindowVisible(hwnd) && isDialogClass(hwnd)) {
        e->found.push_back(hwnd);
    }
    // Returning FALSE would end the enumeration at the first window.
    return TRUE;
}

} // namespace

std::vector<HWND> topDialogs(DWORD pid)
{
    EnumDialogs e{pid, {}};
    EnumWindows(collectDialog, reinterpret_cast<LPARAM>(&e));
    return e.found;
}

HWND findMainDialog(DWORD pid)
{
    for (HWND h : topDialogs(pid)) {
        const HWND list = GetDlgItem(h, kThreadListId);
        // A message box passes the class test in topDialogs as well, so both controls are required
        // here, and the list must really be a list box.
        if (list && lower(className(list)) == "listbox" && GetDlgItem(h, kCloseId)) {
            return h;
        }
    }
    return nullptr;
}

HWND waitMainDialog(DWORD pid, DWORD ms)
{
    HWND found = nullptr;
    // The lambda stores each result in found, so after a timeout it still holds the null of the
    // last search.
    waitFor(ms, [&] { return (found = findMainDialog(pid)) != nullptr; });
    return found;
}

bool responds(HWND hwnd, DWORD ms)
{
    DWORD_PTR r = 0;
    // WM_NULL has no effect on the receiver; a reply shows only that its thread is handling
    // messages.
    return SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, ms, &r) != 0;
}

namespace {

// The thread's active and focused windows; all null if it cannot be read.
GUITHREADINFO guiThreadInfo(DWORD tid)
{
    GUITHREADINFO gti{};
    // The size must be set before the call, which fails without it.
    gti.cbSize = sizeof gti;
    if (!GetGUIThreadInfo(tid, &gti)) {
        gti = GUITHREADINFO{};
    }
    return gti;
}

} // namespace

int focusedId(DWORD tid)
{
    HWND focus = guiThreadInfo(tid).hwndFocus;
    // The result is 0 when no window of that thread has the focus.
    return focus ? GetDlgCtrlID(focus) : 0;
}

// --- the main dialog ------------------------------------------------------

namespace {

LRESULT sendTo(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    DWORD_PTR r = 0;
    // A timeout is reported as -1, the same value as LB_ERR, so callers can treat an unanswered
    // message and a refused one alike.
    if (!SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_ABORTIFHUNG, 5000, &r)) {
        return -1;
    }
    return static_cast<LRESULT>(r);
}

} // namespace

MainWindow::MainWindow(HWND hwnd) : m_hwnd(hwnd), m_tid(hwnd ? GetWindowThreadProcessId(hwnd, nullptr) : 0) {}

int MainWindow::rowCount() const
{
    // The result is -1 if the list does not answer. Loops that count up to it then run zero times.
    return static_cast<int>(sendTo(item(kThreadListId), LB_GETCOUNT, 0, 0));
}

std::vector<std::string> MainWindow::rows() const
{
    std::vector<std::string> out;
    HWND list = item(kThreadListId);
    int n = rowCount();
    for (int i = 0; i < n; ++i) {
        LRESULT len = sendTo(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (len < 0) {
            // The placeholder keeps positions in step with the list: entry i of the result is row
            // i, which describe relies on when it marks selected rows.
            out.push_back("<unreadable>");
            continue;
        }
        std::wstring buf(static_cast<size_t>(len) + 1, L'\0');
        LRESULT got = sendTo(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&buf[0]));
        buf.resize(got > 0 ? static_cast<size_t>(got) : 0);
        out.push_back(fromWide(buf));
    }
    return out;
}

std::vector<int> MainWindow::selectedRows() const
{
    std::vector<int> out;
    HWND list = item(kThreadListId);
    int n = rowCount();
    for (int i = 0; i < n; ++i) {
        // The reply is positive for a selected row, 0 for an unselected one and -1 on failure, so
        // a failed query counts as unselected.
        if (sendTo(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) {
            out.push_back(i);
        }
    }
    return out;
}

bool MainWindow::idle() const
{
    // The message probe stands last because it can wait up to half a second, and it is skipped as
    // soon as an earlier condition fails.
    return exists() && title() == kAppTitle && enabled(kCloseId) && responds(m_hwnd, 500);
}

int MainWindow::focusSettlingOn(int id, DWORD ms) const
{
    if (waitFor(ms, [&] { return focus() == id; })) {
        return id;
    }
    // Without a window manager, Wine can take the activation away from
    // the whole program when the X server reports a focus change late (a
    // message box that was answered before its own focus event came back
    // is taken for another application): the dialog then sits inactive,
    // with its focus kept aside by the dialog manager. Bring it forward
    // and read the focus it gives back.
    if (guiThreadInfo(m_tid).hwndActive == nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(GetForegroundWindow(), &owner);
        DWORD program = 0;
        GetWindowThreadProcessId(m_hwnd, &program);
        // The window is brought forward only when another process holds the foreground; a program
        // that is itself in front is left alone.
        if (owner != program) {
            std::fprintf(stderr, "note: the dialog had lost the activation to Wine; bringing it forward\n");
            SetForegroundWindow(m_hwnd);
            waitFor(ms, [&] { return focus() == id; });
        }
    }
    // Returns the focus as it really is, not the wanted id, so a caller's comparison still fails
    // if the focus never arrived. The whole call can take about twice ms.
    return focus();
}

bool MainWindow::waitIdle(DWORD ms) const
{
    return waitFor(ms, [&] { return idle(); });
}

std::string MainWindow::describe() const
{
    if (!exists()) {
        return "(the main window is gone)";
    }
    std::string s = "title " + quoted(title());
    // One probe decides whether the fields and rows are read at all. With a busy program each of
    // those requests could otherwise run into its own five-second limit.
    bool answers = responds(m_hwnd, 500);
    if (answers) {
        s += ", folder " + quoted(text(1000)) + ", archive name " + quoted(text(1008));
        std::vector<std::string> r = rows();
        std::vector<int> sel = selectedRows();
        s += ", " + std::to_string(r.size()) + " rows [";
        for (size_t i = 0; i < r.size(); ++i) {
            bool on = false;
            for (int k : sel) {
                on = on || k == static_cast<int>(i);
            }
            if (i) {
                s += ", ";
            }
            s += (on ? "*" : "") + quoted(r[i]);
        }
        s += "]";
    } else {
        s += ", not answering messages (busy)";
    }
    s += ", enabled buttons {";
    const int ids[] = {1001, 1003, 1004, 1005, 1006, 1007, kCloseId};
    bool first = true;
    for (int id : ids) {
        if (enabled(id)) {
            s += (first ? "" : ", ") + std::to_string(id);
            first = false;
        }
    }
    s += "}, focus " + std::to_string(focus());
    char buf[96];
    std::snprintf(buf, sizeof buf, ", active window %p (dialog %p), foreground %p",
                  static_cast<void*>(guiThreadInfo(m_tid).hwndActive), static_cast<void*>(m_hwnd),
                  static_cast<void*>(GetForegroundWindow()));
    s += buf;
    return s;
}

bool MainWindow::clickRow(int row) const
{
    HWND list = item(kThreadListId);
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    LRESULT height = sendTo(list, LB_GETITEMHEIGHT, 0, 0);
    RECT client;
    GetClientRect(list, &client);
    LRESULT top = sendTo(list, LB_GETTOPINDEX, 0, 0);
    if (height <= 0 || top < 0) {
        return false;
    }
    // Scrolls when the row lies above the first visible one or does not fit completely. With a row
    // height of 16 and a client height of 100, row 5 ends at 96 and is left in place, while row 6
    // would end at 112 and causes a scroll.
    if (row < top || (row - top + 1) * height > client.bottom) {
        sendTo(list, LB_SETTOPINDEX, static_cast<WPARAM>(row), 0);
        // The first visible row is read again because a list may refuse to scroll past its end.
        // With ten rows, six of which fit, asking for row 9 leaves row 4 on top, and the click
        // goes to y = (9 - 4) * 16 + 8 = 88.
        top = sendTo(list, LB_GETTOPINDEX, 0, 0);
    }
    int x = 10;
    int y = static_cast<int>((row - top) * height + height / 2);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    return responds(list, 5000);
}

// --- pressing buttons ------------------------------------------------------

Click::Click(HWND button) : m_button(button)
{
    // The click message returns only when the button's handler is done, so sending it from the
    // caller's thread would leave nobody to answer a message box the handler opens.
    m_thread = CreateThread(nullptr, 0, run, this, 0, nullptr);
}

Click::~Click()
{
    if (m_thread) {
        WaitForSingleObject(m_thread, 30000);
        CloseHandle(m_thread);
    }
}

DWORD WINAPI Click::run(void* self)
{
    auto* c = static_cast<Click*>(self);
    // The limit is 15 * 60 * 1000 = 900000 ms, a quarter of an hour. SMTO_NORMAL is used because
    // SMTO_ABORTIFHUNG could give up on a program that is merely busy with a long command.
    DWORD_PTR r = 0;
    // The button's handler runs inside this message: it returns when the
    // command has ended, message boxes and all.
    SendMessageTimeoutW(c->m_button, BM_CLICK, 0, 0, SMTO_NORMAL, 15 * 60 * 1000, &r);
    return 0;
}

bool Click::finished() const
{
    // A null handle, left when the thread could not be created, counts as finished, so a loop
    // waiting for the end does not spin forever.
    return !m_thread || WaitForSingleObject(m_thread, 0) == WAIT_OBJECT_0;
}

bool Click::wait(DWORD ms) const
{
    return !m_thread || WaitForSingleObject(m_thread, ms) == WAIT_OBJECT_0;
}

// The key goes into the system's input and reaches whichever window has the keyboard focus, so the
// intended window must be in front before the call.
void pressKey(WORD vk)
{
    INPUT in[2] = {};
    in[0].type = INPUT_KEYBOARD;
    in[0].ki.wVk = vk;
    in[0].ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, 0));
    // The release is a copy of the press with one flag added, which keeps the key code and scan
    // code of the two equal.
    in[1] = in[0];
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &in[0], sizeof(INPUT));
    Sleep(30);
    SendInput(1, &in[1], sizeof(INPUT));
}

void pumpOwnMessages(DWORD ms)
{
    // With no handles to wait for, this sleeps until a message arrives for the calling thread or
    // the time is up. The loop then empties the queue without waiting again.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&m);
    }
}

// --- message boxes -------------------------------------------------------

bool MessageBoxView::hasButton(int id) const
{
    for (const auto& b : buttons) {
        if (b.first == id) {
            return true;
        }
    }
    return false;
}

std::string MessageBoxView::describe() const
{
    std::string s = "message box " + quoted(caption) + " saying " + quoted(text) + " with buttons [";
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i) {
            s += ", ";
        }
        s += std::to_string(buttons[i].first) + " " + quoted(buttons[i].second);
        if (buttons[i].first == defaultButton) {
            s += " (default)";
        }
    }
    return s + "]";
}

namespace {

BOOL CALLBACK collectChild(HWND hwnd, LPARAM lp)
{
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
    return TRUE;
}

bool isMessageBox(HWND hwnd)
{
    HWND text = GetDlgItem(hwnd, kMessageTextId);
    // The list test excludes the main dialog, which could also contain a static control with this
    // id.
    return text && lower(className(text)) == "static" && !GetDlgItem(hwnd, kThreadListId);
}

} // namespace

bool readMessageBox(HWND hwnd, MessageBoxView* out)
{
    if (!IsWindow(hwnd) || !isMessageBox(hwnd)) {
        return false;
    }
    // The view is built in a local variable and copied out at the end, so a window that is no
    // message box leaves the caller's view unchanged.
    MessageBoxView v;
    v.hwnd = hwnd;
    v.caption = windowText(hwnd);
    v.text = windowText(GetDlgItem(hwnd, kMessageTextId));
    std::vector<HWND> children;
    EnumChildWindows(hwnd, collectChild, reinterpret_cast<LPARAM>(&children));
    for (HWND c : children) {
        if (lower(className(c)) != "button" || !IsWindowVisible(c)) {
            continue;
        }
        int id = GetDlgCtrlID(c);
        v.buttons.emplace_back(id, windowText(c));
        // The low four bits of the style hold the kind of button; the remaining bits are unrelated
        // flags and must be masked off before the comparison.
        if ((GetWindowLongA(c, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) {
            v.defaultButton = id;
        }
    }
    *out = v;
    return true;
}

bool waitMessageBox(DWORD pid, HWND owner, DWORD ms, MessageBoxView* out)
{
    HWND found = nullptr;
    waitFor(ms, [&] {
        for (HWND h : topDialogs(pid)) {
            // A null owner accepts any message box of the process; otherwise only boxes belonging
            // directly to that window count.
            if (owner && GetWindow(h, GW_OWNER) != owner) {
                continue;
            }
            if (isMessageBox(h)) {
                found = h;
                return true;
            }
        }
        return false;
    });
    // Give the box a moment to finish setting itself up before reading it.
    return found && waitFor(2000, [&] { return responds(found, 200); }) && readMessageBox(found, out);
}

bool answer(const MessageBoxView& box, int id, DWORD ms)
{
    HWND button = GetDlgItem(box.hwnd, id);
    if (!button || !IsWindowEnabled(button)) {
        return false;
    }
    // The click is posted rather than sent, so this call does not block inside whatever the
    // program does next. Success means the box has been destroyed or hidden within ms.
    PostMessageW(button, BM_CLICK, 0, 0);
    return waitFor(ms, [&] { return !IsWindow(box.hwnd) || !IsWindowVisible(box.hwnd); });
}

// --- screenshots ---------------------------------------------------------

namespace {

// Appends one PNG chunk: data length, four-letter type, data and checksum, with both numbers in
// big-endian order. The length covers the data alone, the checksum the type as well: for the 13
// bytes of IHDR, the length is 13 and the checksum runs over 17 bytes.
void putChunk(std::string* png, const char* type, const std::string& data)
{
    auto be32 = [](std::string* s, uint32_t v) {
        s->push_back(static_cast<char>(v >> 24));
        s->push_back(static_cast<char>(v >> 16));
        s->push_back(static_cast<char>(v >> 8));
        s->push_back(static_cast<char>(v));
    };
    be32(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png->append(body);
    be32(png, static_cast<uint32_t>(
                  crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

} // namespace

bool saveWindowPng(HWND hwnd, const std::string& path, std::string* error)
{
    RECT r;
    if (!GetWindowRect(hwnd, &r)) {
        *error = "no window to photograph";
        return false;
    }
    int w = r.right - r.left;
    int h = r.bottom - r.top;
    if (w <= 0 || h <= 0) {
        *error = "the window has no size";
        return false;
    }
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h; // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    // The pixels come from the screen, not from the window itself, so anything lying over the
    // window appears in the picture.
    BOOL copied = BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // GDI may batch its drawing calls. The flush completes the copy before the bitmap's memory is
    // read directly.
    GdiFlush();

    std::string raw;
    // Each row takes three bytes per pixel and one leading filter byte: a window of 100 by 50
    // needs (300 + 1) * 50 = 15050 bytes.
    raw.reserve(static_cast<size_t>((w * 3 + 1) * h));
    const auto* px = static_cast<const unsigned char*>(bits);
    for (int y = 0; y < h; ++y) {
        raw.push_back('\0'); // no filter
        for (int x = 0; x < w; ++x) {
            // At four bytes per pixel the bitmap's rows need no padding, so a pixel's offset
            // follows from its index alone.
            const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 4;
            // The bitmap stores blue, green, red and an unused byte, whereas PNG wants red first,
            // so the three are taken in reverse.
            raw.push_back(static_cast<char>(p[2]));
            raw.push_back(static_cast<char>(p[1]));
            raw.push_back(static_cast<char>(p[0]));
        }
    }
    // A bitmap cannot be deleted properly while it is selected into a device context, so the old
    // object goes back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    if (!copied) {
        *error = "cannot copy the screen";
        return false;
    }

    // This is the upper limit for the compressed size. compress2 replaces it with the real size,
    // to which the buffer is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9) != Z_OK) {
        *error = "cannot compress the picture";
        return false;
    }
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    for (uint32_t v : {static_cast<uint32_t>(w), static_cast<uint32_t>(h)}) {
        ihdr.push_back(static_cast<char>(v >> 24));
        ihdr.push_back(static_cast<char>(v >> 16));
        ihdr.push_back(static_cast<char>(v >> 8));
        ihdr.push_back(static_cast<char>(v));
    }
    // The explicit length is needed because the literal contains zero bytes; without it the string
    // would end after two. With width and height this makes 4 + 4 + 5 = 13 bytes.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    putChunk(&png, "IHDR", ihdr);
    putChunk(&png, "IDAT", packed);
    putChunk(&png, "IEND", std::string());
    makeFolders(folderOf(path));
    if (!writeFile(path, png)) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace e2e
