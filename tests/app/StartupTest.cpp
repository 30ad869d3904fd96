// Start-up of the real program: one copy at a time, and the settings file
// named after the executable. Each case runs copies of mirero.exe in a
// scratch folder and looks at their windows from outside.
#include "tests/support/DialogHarness.h"

#include <cstring>

namespace dialogtest {
namespace {

// The program as built, given as a Linux path; the Z: drive maps to "/".
std::string programPath()
{
    std::string path = "Z:" MIRERO_EXE_PATH;
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

std::string folderOf(const std::string& path)
{
    return path.substr(0, path.find_last_of('\\'));
}

struct Found {
    DWORD pid;
    const char* title; // nullptr: any
    HWND hwnd;
};

BOOL CALLBACK findDialogOf(HWND w, LPARAM data)
{
    Found* f = reinterpret_cast<Found*>(data);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    char cls[32];
    ::GetClassNameA(w, cls, sizeof cls);
    if (pid != f->pid || std::strcmp(cls, "#32770") != 0 || !::IsWindowVisible(w)) {
        return TRUE;
    }
    if (f->title != nullptr) {
        char title[256];
        ::GetWindowTextA(w, title, sizeof title);
        if (std::strcmp(title, f->title) != 0) {
            return TRUE;
        }
    }
    f->hwnd = w;
    return FALSE;
}

// Waits up to 30 s for a visible dialog-class window of the process.
HWND waitForDialog(DWORD pid, const char* title)
{
    for (int i = 0; i < 300; ++i) {
        Found f = {pid, title, nullptr};
        ::EnumWindows(findDialogOf, reinterpret_cast<LPARAM>(&f));
        if (f.hwnd != nullptr) {
            return f.hwnd;
        }
        ::Sleep(100);
    }
    return nullptr;
}

// The text of another process's window or control (GetWindowText would
// give a control's creation title there, not its contents).
std::string textOf(HWND w)
{
    char buf[512] = "";
    DWORD_PTR n = 0;
    if (!::SendMessageTimeoutA(w, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG,
                               5000, &n)) {
        return "(no answer)";
    }
    return std::string(buf, n);
}

class Process {
public:
    explicit Process(const std::string& exe)
    {
        STARTUPINFOA si;
        std::memset(&si, 0, sizeof si);
        si.cb = sizeof si;
        std::memset(&m_pi, 0, sizeof m_pi);
        std::string cmd = "\"" + exe + "\"";
        m_started = ::CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr,
                                     folderOf(exe).c_str(), &si, &m_pi) != FALSE;
    }
    ~Process()
    {
        if (m_started) {
            if (running()) {
                ::TerminateProcess(m_pi.hProcess, 1);
                ::WaitForSingleObject(m_pi.hProcess, 5000);
            }
            ::CloseHandle(m_pi.hThread);
            ::CloseHandle(m_pi.hProcess);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return m_started; }
    DWORD pid() const { return m_pi.dwProcessId; }
    bool running() const { return ::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT; }
    bool waitForExit(DWORD ms = 20000) const
    {
        return ::WaitForSingleObject(m_pi.hProcess, ms) == WAIT_OBJECT_0;
    }

private:
    PROCESS_INFORMATION m_pi;
    bool m_started;
};

// Ends a running copy through its Close button, as a user would.
bool closeThroughButton(const Process& p, HWND dialog)
{
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(ID_APP_EXIT, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, ID_APP_EXIT)));
    return p.waitForExit();
}

// Sends a message to another process's control, waiting at most 30 s.
LRESULT ask(HWND w, UINT msg)
{
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutA(w, msg, 0, 0, SMTO_NORMAL, 30000, &result)) {
        return -1;
    }
    return static_cast<LRESULT>(result);
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string built = programPath();
        ASSERT_TRUE(fileExists(built)) << built;
        // The program and the libraries beside it.
        WIN32_FIND_DATAA fd;
        HANDLE h = ::FindFirstFileA((folderOf(built) + "\\*.dll").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                ::CopyFileA((folderOf(built) + "\\" + fd.cFileName).c_str(), m_dir.file(fd.cFileName).c_str(),
                            FALSE);
            } while (::FindNextFileA(h, &fd));
            ::FindClose(h);
        }
        m_exe = m_dir.file("mirero.exe");
        m_other = m_dir.file("other.exe");
        ASSERT_TRUE(::CopyFileA(built.c_str(), m_exe.c_str(), FALSE));
        ASSERT_TRUE(::CopyFileA(built.c_str(), m_other.c_str(), FALSE));
    }

    // Starts a second copy while another runs: it must show the warning,
    // titled with its own name, and end once the warning is dismissed.
    void expectRefused(const std::string& exe, const char* caption)
    {
        Process second(exe);
        ASSERT_TRUE(second.started());
        HWND box = waitForDialog(second.pid(), nullptr);
        ASSERT_NE(box, nullptr) << "no warning box";
        EXPECT_EQ(textOf(box), caption);
        EXPECT_EQ(textOf(::GetDlgItem(box, 0xFFFF)), "『ミレロ』は既に起動しています。");
        EXPECT_NE(::GetDlgItem(box, IDOK), nullptr);
        EXPECT_EQ(::GetDlgItem(box, IDCANCEL), nullptr) << "OK only";
        EXPECT_EQ(::GetDlgItem(box, IDC_THREADLIST), nullptr) << "not the main dialog";
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(second.waitForExit());
    }

    ScratchDir m_dir;
    std::string m_exe;
    std::string m_other;
};

TEST_F(Startup, ASecondCopyWarnsAndEndsAndTheFirstIsUnchanged)
{
    Process first(m_exe);
    ASSERT_TRUE(first.started());
    HWND dialog = waitForDialog(first.pid(), "ミレロ");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(::GetDlgItem(dialog, IDC_THREADLIST), nullptr);
    ::SendMessageA(::GetDlgItem(dialog, IDC_ZIPNAME), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("first"));

    expectRefused(m_exe, "mirero");
    // Another file name is no way round the guard.
    expectRefused(m_other, "other");

    EXPECT_TRUE(first.running());
    EXPECT_TRUE(::IsWindow(dialog));
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_EQ(textOf(dialog), "ミレロ");
    EXPECT_EQ(textOf(::GetDlgItem(dialog, IDC_ZIPNAME)), "first");
    EXPECT_FALSE(fileExists(m_dir.file("other.ini")));

    ASSERT_TRUE(closeThroughButton(first, dialog));
    std::string saved;
    ASSERT_TRUE(readFile(m_dir.file("mirero.ini"), &saved));
    EXPECT_NE(saved.find("zfname=first\r\n"), std::string::npos) << saved;
}

TEST_F(Startup, AfterTheFirstHasEndedTheNextStartsNormally)
{
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Process p(m_exe);
        ASSERT_TRUE(p.started());
        HWND dialog = waitForDialog(p.pid(), "ミレロ");
        ASSERT_NE(dialog, nullptr);
        EXPECT_NE(::GetDlgItem(dialog, IDC_THREADLIST), nullptr);
        ASSERT_TRUE(closeThroughButton(p, dialog));
    }
}

TEST_F(Startup, ACopyUnderAnotherNameKeepsItsOwnSettings)
{
    ASSERT_TRUE(writeFile(m_dir.file("mirero.ini"), "[default]\r\nzfname=mine\r\n"));
    {
        Process p(m_other);
        HWND dialog = waitForDialog(p.pid(), "ミレロ");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(textOf(::GetDlgItem(dialog, IDC_ZIPNAME)), "2chlog");
        ::SendMessageA(::GetDlgItem(dialog, IDC_ZIPNAME), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("theirs"));
        ASSERT_TRUE(closeThroughButton(p, dialog));
    }
    std::string mine;
    std::string theirs;
    ASSERT_TRUE(readFile(m_dir.file("mirero.ini"), &mine));
    ASSERT_TRUE(readFile(m_dir.file("other.ini"), &theirs));
    EXPECT_EQ(mine, "[default]\r\nzfname=mine\r\n");
    EXPECT_NE(theirs.find("zfname=theirs\r\n"), std::string::npos) << theirs;

    Process p(m_exe);
    HWND dialog = waitForDialog(p.pid(), "ミレロ");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(textOf(::GetDlgItem(dialog, IDC_ZIPNAME)), "mine");
    ASSERT_TRUE(closeThroughButton(p, dialog));
}

// The program itself, from its start to its end, with a remembered
// selection and a settings file with comments: it lists the folder with the
// remembered logs selected again, and keeps the comments when it saves.
TEST_F(Startup, RemembersTheSelectionAndKeepsTheSettingsFilesComments)
{
    const std::string logs = m_dir.file("logs");
    ASSERT_TRUE(::CreateDirectoryA(logs.c_str(), nullptr));
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(writeFile(logs + "\\" + std::to_string(i) + ".dat",
                              "name<>sage<>2002/12/17<> body <>thread " + std::to_string(i) + "\n"));
    }
    const std::string ini = m_dir.file("mirero.ini");
    ASSERT_TRUE(writeFile(ini, "[default]\r\n; chosen by hand\r\nfolder=" + logs +
                                   "\r\nCOUNT=3\r\nselect0=" + logs + "\\3.dat\r\nSELECT1=\"" + logs +
                                   "\\1.dat\"\r\nselect2=" + logs + "\\gone.dat\r\n; end\r\n"));

    Process p(m_exe);
    ASSERT_TRUE(p.started());
    HWND dialog = waitForDialog(p.pid(), "ミレロ");
    ASSERT_NE(dialog, nullptr);
    const HWND list = ::GetDlgItem(dialog, IDC_THREADLIST);
    // The listing is posted at start; until it has run the list is empty.
    for (int i = 0; i < 300 && ask(list, LB_GETCOUNT) != 5; ++i) {
        ::Sleep(100);
    }
    ASSERT_EQ(ask(list, LB_GETCOUNT), 5);
    EXPECT_EQ(ask(list, LB_GETSELCOUNT), 2);
    ASSERT_TRUE(closeThroughButton(p, dialog));

    std::string saved;
    ASSERT_TRUE(readFile(ini, &saved));
    EXPECT_NE(saved.find("; chosen by hand\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("; end\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("COUNT=2\r\n"), std::string::npos) << saved;
}

} // namespace
} // namespace dialogtest
