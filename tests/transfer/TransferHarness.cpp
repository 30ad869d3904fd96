/*
 * Surrounds each copy test with its own folders, environment variables, flash image and settings,
 * then watches what the dialog does. SetUp prepares these before it opens the dialog, and installs
 * a message hook last. While the test runs, titleHook records each title sent to the dialog and
 * may press Esc or call back into the test. Afterwards the test compares those titles with the
 * flash image and with the call trace, which calls parses from text. TearDown removes the hook
 * before the dialog goes and puts the environment back.
 */
#include "tests/transfer/TransferHarness.h"

#include "pieceif/image/PfiFile.h"
#include "logreader/LogFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace transfertest {

std::string besideTest(const std::string& name)
{
    char exe[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string path(exe, n);
    // Keeps the folder with its backslash: "C:\t\x.exe" gives "C:\t\" plus the name. With no
    // backslash, npos + 1 wraps to 0 and the name stands alone.
    return path.substr(0, path.rfind('\\') + 1) + name;
}

std::string logText(const std::string& title, const std::string& body)
{
    // The title is the fifth field of the first line, with "<>" between fields.
    return "name<>sage<>2002/12/17 12:00<> first message <>" + title + "\n" + body;
}

TransferTest* TransferTest::s_current = nullptr;

namespace {

std::string envValue(const char* name)
{
    char buf[MAX_PATH];
    const DWORD n = ::GetEnvironmentVariableA(name, buf, sizeof buf);
    // The call returns 0 for an unset variable and the needed size, without filling the buffer,
    // for one that doesn't fit. Both give an empty string.
    return (n == 0 || n >= sizeof buf) ? std::string() : std::string(buf, n);
}

// An empty value deletes the variable, since envValue reports an unset one as empty.
void restoreEnv(const char* name, const std::string& value)
{
    ::SetEnvironmentVariableA(name, value.empty() ? nullptr : value.c_str());
}

} // namespace

void TransferTest::SetUp()
{
    DialogTest::SetUp();
    // Must be read before TMP and TEMP are redirected below.
    m_savedTmp = envValue("TMP");
    m_savedTemp = envValue("TEMP");

    ASSERT_TRUE(makeFolder(scratch("logs")));
    m_tempDir = scratch("tmp");
    ASSERT_TRUE(makeFolder(m_tempDir));
    m_imagePath = scratch("piece.pfi");
    m_tracePath = scratch("trace.txt");

    ::SetEnvironmentVariableA("TMP", m_tempDir.c_str());
    ::SetEnvironmentVariableA("TEMP", m_tempDir.c_str());
    ::SetEnvironmentVariableA("PIECEIF_IMAGE", m_imagePath.c_str());
    ::SetEnvironmentVariableA("PIECEIF_TRACE", m_tracePath.c_str());
    ::SetEnvironmentVariableA("PIECEIF_FORCE_WRITE", nullptr);
    blankImage(pfi::FLASH_2M);

    writeSettings("[default]\r\nzfname=\r\n");
    m_titles.clear();
    m_titleCursors.clear();
    m_onTitle = nullptr;

    openDialog();
    ::ShowWindow(hwnd(), SW_SHOW);
    // Runs what showing it queued, but no command (the posted Refresh).
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PM_REMOVE has already taken the command off the queue, so skipping the dispatch drops it
        // for good.
        if (msg.message != WM_COMMAND) {
            ::DispatchMessageA(&msg);
        }
    }

    s_current = this;
    // Installed after the dialog is open, so titles set during opening are not recorded.
    m_hook = ::SetWindowsHookExA(WH_CALLWNDPROC, titleHook, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(m_hook, nullptr);
    // Clears the key's pressed-since bit.
    ::GetAsyncKeyState(VK_ESCAPE);
}

void TransferTest::TearDown()
{
    // TearDown also runs when an assertion stopped SetUp early, so the hook may not exist yet.
    if (m_hook != nullptr) {
        ::UnhookWindowsHookEx(m_hook);
        m_hook = nullptr;
    }
    s_current = nullptr;
    m_onTitle = nullptr;
    // Key presses also went to the focused window: take them out before the
    // dialog goes, so that none reaches a later test's dialog.
    dialogtest::dropKeyMessages();
    DialogTest::TearDown();
    // The shared reader keeps the last log it read open.
    logClose(&g_logFile);

    // The compressed copy's working file never outlives the command.
    if (!m_tempDir.empty()) {
        EXPECT_EQ(listFolder(m_tempDir), std::vector<std::string>()) << "left in the temporary folder";
    }

    restoreEnv("TMP", m_savedTmp);
    restoreEnv("TEMP", m_savedTemp);
    ::SetEnvironmentVariableA("PIECEIF_IMAGE", nullptr);
    ::SetEnvironmentVariableA("PIECEIF_TRACE", nullptr);
    ::SetEnvironmentVariableA("PIECEIF_FORCE_WRITE", nullptr);
}

LRESULT CALLBACK TransferTest::titleHook(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    TransferTest* t = s_current;
    // A null text pointer is refused here because a std::string is built from it below.
    if (code == HC_ACTION && t != nullptr && t->m_dlg && cwp->hwnd == t->m_dlg->m_hWnd &&
        cwp->message == WM_SETTEXT && cwp->lParam != 0) {
        const std::string title = reinterpret_cast<const char*>(cwp->lParam);
        t->m_titles.push_back(title);
        // Pushed together with the title, so both vectors share an index.
        t->m_titleCursors.push_back(::GetCursor());
        if (!t->m_escTitle.empty() && title == t->m_escTitle) {
            // Disarmed before the key press: one request presses Esc once, even if the same title
            // comes again.
            t->m_escTitle.clear();
            pressEsc();
        }
        if (t->m_onTitle) {
            t->m_onTitle(title);
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void TransferTest::blankImage(pfi::FlashSize size)
{
    ASSERT_TRUE(pfi::saveImage(m_imagePath.c_str(), pfi::Image::blank(size)));
}

pfi::Image TransferTest::loadImage() const
{
    pfi::Image img;
    std::string why;
    EXPECT_TRUE(pfi::loadImage(m_imagePath.c_str(), &img, &why)) << why;
    return img;
}

bool TransferTest::deviceFile(const std::string& name, std::string* bytes) const
{
    std::vector<std::uint8_t> data;
    if (!loadImage().readFile(name.c_str(), &data)) {
        return false;
    }
    bytes->assign(data.begin(), data.end());
    return true;
}

std::string TransferTest::addLog(const std::string& relPath, const std::string& bytes)
{
    const std::string path = scratch("logs") + "\\" + relPath;
    const size_t slash = relPath.rfind('\\');
    // For "one\Same.dat" this makes logs\one first.
    if (slash != std::string::npos) {
        makeFolder(scratch("logs") + "\\" + relPath.substr(0, slash));
    }
    EXPECT_TRUE(writeFile(path, bytes)) << path;
    return path;
}

void TransferTest::addSelectedRow(const char* title, const std::string& path)
{
    MainDlgProbe::addRow(*m_dlg, title, path.c_str());
    CListBox& list = MainDlgProbe::threadList(*m_dlg);
    list.SetSel(list.GetCount() - 1, TRUE);
    // SetSel sends the parent no selection notice, so the buttons are updated by hand.
    MainDlgProbe::updateButtons(*m_dlg);
}

std::vector<Call> TransferTest::calls() const
{
    std::vector<Call> out;
    std::string text;
    // An unreadable trace counts as no calls.
    if (!readFile(m_tracePath, &text)) {
        return out;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // getline strips only the line feed of a CRLF ending.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        Call c;
        const size_t first = line.find(' ');
        const size_t last = line.rfind(' ');
        c.op = line.substr(0, first);
        c.result = std::atoi(line.substr(last + 1).c_str());
        // In "ismPFFSWrite a.zip C:\x y\t.tmp 0" the first two spaces bound the name and the last
        // one precedes the result, so the path may itself contain spaces.
        if (c.op == "ismPFFSWrite" && first != last) {
            const size_t second = line.find(' ', first + 1);
            c.name = line.substr(first + 1, second - first - 1);
            c.path = line.substr(second + 1, last - second - 1);
        }
        out.push_back(c);
    }
    return out;
}

std::vector<std::string> TransferTest::callWords() const
{
    std::vector<std::string> out;
    for (const Call& c : calls()) {
        std::string w = c.op;
        if (!c.name.empty()) {
            w += " " + c.name;
        }
        w += " " + std::to_string(c.result);
        out.push_back(w);
    }
    return out;
}

std::string TransferTest::zipNameText() const
{
    char buf[MAX_PATH] = "";
    ::GetDlgItemTextA(hwnd(), IDC_ZIPNAME, buf, sizeof buf);
    return buf;
}

void TransferTest::setZipNameText(const char* text)
{
    ::SetDlgItemTextA(hwnd(), IDC_ZIPNAME, text);
}

} // namespace transfertest
