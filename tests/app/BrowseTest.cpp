// The folder browser behind the Browse button.
#include "Harness.h"

#include <string>
#include <utility>
#include <vector>

namespace apptest {
namespace {

// What the test does in the browser once it shows.
struct BrowseScript {
    HWND owner;
    const char* selectInstead;   // a folder to move the selection to, or nullptr
    WPARAM button;               // IDOK or IDCANCEL
    bool seen;
};

BrowseScript g_script;

// The selection requests that the browser received (BFFM_SETSELECTION in
// its ANSI form, path given): wParam and the path.
std::vector<std::pair<WPARAM, std::string>> g_selectRequests;

LRESULT CALLBACK watchMessages(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (m->message == BFFM_SETSELECTIONA && g_selectRequests.size() < 16) {
            const char* path = reinterpret_cast<const char*>(m->lParam);
            g_selectRequests.emplace_back(m->wParam, m->wParam && path ? path : "");
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK driveBrowser(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND browser = ::GetLastActivePopup(g_script.owner);
    if (browser == nullptr || browser == g_script.owner || !::IsWindowVisible(browser)) {
        return;   // not shown yet
    }
    ::KillTimer(nullptr, timer);
    g_script.seen = true;
    if (g_script.selectInstead != nullptr) {
        ::SendMessageA(browser, BFFM_SETSELECTIONA, TRUE,
                       reinterpret_cast<LPARAM>(g_script.selectInstead));
    }
    ::PostMessageA(browser, WM_COMMAND, g_script.button, 0);
}

class Browse : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_start = m_scratch.file("start");
        m_other = m_scratch.file("other");
        ASSERT_TRUE(::CreateDirectoryA(m_start.c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryA(m_other.c_str(), nullptr));
        writeSettings("[default]\r\nfolder=" + m_start + "\r\n");
        openDialog();
        takePostedRefresh();
        ::SetFocus(item(IDC_THREADLIST));
    }

    void browse(const char* selectInstead, WPARAM button)
    {
        g_script = BrowseScript{hwnd(), selectInstead, button, false};
        g_selectRequests.clear();
        HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, watchMessages, nullptr,
                                         ::GetCurrentThreadId());
        ASSERT_NE(hook, nullptr);
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, driveBrowser);
        ASSERT_NE(timer, 0u);
        click(IDC_BROWSE);
        ::KillTimer(nullptr, timer);
        ::UnhookWindowsHookEx(hook);
        EXPECT_TRUE(g_script.seen);
    }

    std::string m_start;
    std::string m_other;
};

TEST_F(Browse, OpensOnTheFolderThatTheEditShows)
{
    browse(nullptr, IDCANCEL);
    // The program's request comes first, before any of the test's.
    ASSERT_FALSE(g_selectRequests.empty());
    EXPECT_EQ(g_selectRequests[0].first, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(g_selectRequests[0].second, m_start);
}

TEST_F(Browse, ConfirmingAnotherFolderWritesItsPathWithoutListing)
{
    browse(m_other.c_str(), IDOK);
    EXPECT_EQ(text(IDC_FOLDER), m_other);
    EXPECT_EQ(::GetFocus(), item(IDC_REFRESH));
    EXPECT_FALSE(takePostedRefresh());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(Browse, CancellingChangesNothingButTheFocus)
{
    browse(m_other.c_str(), IDCANCEL);
    EXPECT_EQ(text(IDC_FOLDER), m_start);
    EXPECT_EQ(::GetFocus(), item(IDC_REFRESH));
}

} // namespace
} // namespace apptest
