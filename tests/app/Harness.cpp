/*
 * Runs the real dialog inside the test process, against a settings file in a scratch folder. SetUp
 * names that file in g_iniPath and hooks message boxes into m_boxes; a test then calls
 * writeSettings if needed, and openDialog. TearDown removes the hook last, so boxes raised while
 * closing are still recorded.
 */
#include "tests/app/Harness.h"

#include <cstdio>

namespace apptest {

ScratchDir::ScratchDir()
{
    static int s_serial = 0;
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    char name[MAX_PATH];
    // GetTempPathA ends its result with a backslash, so none is added. The process id separates
    // concurrent runs and the serial separates fixtures within one: process 1234 starts with
    // mirero-app-1234-1.
    std::snprintf(name, sizeof name, "%smirero-app-%lu-%d", temp,
                  static_cast<unsigned long>(::GetCurrentProcessId()), ++s_serial);
    m_path = name;
    // Process ids are reused, so an interrupted run may have left a folder of this name.
    removeTree(m_path);
    ::CreateDirectoryA(m_path.c_str(), nullptr);
}

ScratchDir::~ScratchDir()
{
    removeTree(m_path);
}

void DialogTest::SetUp()
{
    m_iniPath = m_scratch.file("mirero.ini");
    // Strictly less, to leave room for the terminating null.
    ASSERT_LT(m_iniPath.size(), sizeof g_iniPath);
    std::snprintf(g_iniPath, sizeof g_iniPath, "%s", m_iniPath.c_str());
    AfxSetMessageBoxHook([this](const char* text, UINT type) {
        m_boxes.push_back(Box{text, type});
        return m_boxAnswer;
    });
}

void DialogTest::TearDown()
{
    if (isOpen()) {
        closeDialog();
    }
    m_dlg.reset();
    pumpMessages();
    // The hook captures this fixture and must not outlive it.
    AfxSetMessageBoxHook(nullptr);
}

void DialogTest::writeSettings(const std::string& bytes)
{
    ASSERT_TRUE(writeFile(m_iniPath, bytes));
}

std::string DialogTest::readSettings() const
{
    std::string bytes;
    readFile(m_iniPath, &bytes);
    return bytes;
}

void DialogTest::openDialog()
{
    m_dlg = std::make_unique<CMainDlg>();
    ASSERT_TRUE(m_dlg->Create(IDD_MAIN));
    ASSERT_TRUE(::IsWindow(hwnd()));
}

void DialogTest::closeDialog()
{
    ::DestroyWindow(hwnd());
}

bool DialogTest::isOpen() const
{
    return m_dlg && m_dlg->m_hWnd != nullptr && ::IsWindow(m_dlg->m_hWnd);
}

bool DialogTest::takePostedRefresh()
{
    MSG msg;
    bool found = false;
    // Drains every queued command, so repeated Refresh commands go too; other commands still reach
    // their window.
    while (::PeekMessageA(&msg, hwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
        if (msg.wParam == MAKEWPARAM(IDC_REFRESH, 0) && msg.lParam == 0) {
            found = true;
        } else {
            ::DispatchMessageA(&msg);
        }
    }
    return found;
}

void DialogTest::pumpMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

std::string DialogTest::windowText(HWND w) const
{
    char buf[1024];
    const int n = ::GetWindowTextA(w, buf, sizeof buf);
    // Zero means an empty text or a failure; both give an empty string.
    return std::string(buf, n > 0 ? n : 0);
}

std::string DialogTest::text(int id) const
{
    return windowText(item(id));
}

void DialogTest::click(int id)
{
    ::SendMessageA(hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(item(id)));
}

} // namespace apptest
