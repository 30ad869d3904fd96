/*
 * Carries one dialog test from a prepared settings path to a closed window. SetUp must point
 * g_iniPath into the scratch folder and install the hook before openDialog creates the dialog.
 * From then on messages reach the dialog by direct sends or by draining the queue, and its boxes
 * end up in m_boxes. TearDown undoes this in reverse order.
 */
#include "tests/support/DialogHarness.h"

#include <cstdio>
#include <memory>
#include <utility>

namespace dialogtest {

void DialogTest::SetUp()
{
    ASSERT_TRUE(m_scratch.made()) << "no scratch folder: " << m_scratch.path();
    m_iniPath = m_scratch.file("mirero.ini");
    // Strictly less, so that the terminating zero fits too and snprintf never cuts the path.
    ASSERT_LT(m_iniPath.size(), sizeof g_iniPath);
    std::snprintf(g_iniPath, sizeof g_iniPath, "%s", m_iniPath.c_str());
    m_boxes.clear();
    AfxSetMessageBoxHook([this](const char* text, UINT type) {
        // A box asked for on another thread gets no caption: reading it
        // would wait for the dialog's thread, which may be waiting itself.
        const bool own = ::GetWindowThreadProcessId(hwnd(), nullptr) == ::GetCurrentThreadId();
        m_boxes.push_back(Box{text, type, own ? windowText(hwnd()) : std::string()});
        return m_answer ? m_answer(m_boxes.back()) : IDOK;
    });
}

void DialogTest::TearDown()
{
    // The window goes while the hook is still set, so a box asked for during closing is still
    // recorded. The hook captures this fixture and has to be cleared before the fixture is gone.
    if (isOpen()) {
        closeDialog();
    }
    m_dlg.reset();
    pumpMessages();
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
    // Empties the queue of WM_COMMAND, so several posted refreshes still give a single true. Other
    // commands are dispatched, not lost.
    while (::PeekMessageA(&msg, hwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
        if (msg.wParam == MAKEWPARAM(IDC_REFRESH, 0) && msg.lParam == 0) {
            found = true;
        } else {
            ::DispatchMessageA(&msg);
        }
    }
    return found;
}

std::string DialogTest::windowText(HWND w) const
{
    char buf[1024];
    const int n = ::GetWindowTextA(w, buf, sizeof buf);
    return std::string(buf, n > 0 ? n : 0);
}

std::string DialogTest::text(int id) const
{
    return windowText(item(id));
}

void DialogTest::click(int id)
{
    ::SendMessageA(hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item(id)));
}

void DialogTest::answerInTurn(std::vector<int> answers)
{
    // The counter lives in the closure, hence mutable: with {IDYES, IDNO} the third box gets IDOK.
    m_answer = [answers = std::move(answers), next = size_t{0}](const Box&) mutable {
        return next < answers.size() ? answers[next++] : IDOK;
    };
}

} // namespace dialogtest
