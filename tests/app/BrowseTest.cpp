// The folder browser behind the Browse button.
#include "Harness.h"

#include <cstring>

namespace apptest {
namespace {

// What the test does in the browser once it shows.
struct BrowseScript {
    HWND owner;
    const char* selectInstead;   // a folder to move the selection to, or nullptr
    WPARAM button;               // IDOK or IDCANCEL
    std::string selectedAtStart; // the tree's selected item when the browser opened
    bool seen;
    int waited;                  // timer ticks spent waiting for the tree
};

BrowseScript g_script;

BOOL CALLBACK findTree(HWND w, LPARAM data)
{
    char cls[64];
    ::GetClassNameA(w, cls, sizeof cls);
    if (std::strcmp(cls, "SysTreeView32") == 0) {
        *reinterpret_cast<HWND*>(data) = w;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK driveBrowser(HWND, UINT, UINT_PTR timer, DWORD)
{
    // The browser counts as open once it shows and its tree has a
    // selection (it may run messages while it still fills the tree).
    HWND browser = ::GetLastActivePopup(g_script.owner);
    if (browser == nullptr || browser == g_script.owner || !::IsWindowVisible(browser)) {
        return;
    }
    HWND tree = nullptr;
    ::EnumChildWindows(browser, findTree, reinterpret_cast<LPARAM>(&tree));
    HTREEITEM sel = tree != nullptr ? reinterpret_cast<HTREEITEM>(
                                          ::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0))
                                    : nullptr;
    if (sel == nullptr && ++g_script.waited < 50) {
        return;
    }
    ::KillTimer(nullptr, timer);
    g_script.seen = true;

    if (sel != nullptr) {
        char name[MAX_PATH] = "";
        TVITEMA item;
        std::memset(&item, 0, sizeof item);
        item.mask = TVIF_TEXT;
        item.hItem = sel;
        item.pszText = name;
        item.cchTextMax = sizeof name;
        if (::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) {
            g_script.selectedAtStart = name;
        }
    }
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
        g_script = BrowseScript{hwnd(), selectInstead, button, std::string(), false, 0};
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, driveBrowser);
        ASSERT_NE(timer, 0u);
        click(IDC_BROWSE);
        ::KillTimer(nullptr, timer);
        EXPECT_TRUE(g_script.seen);
    }

    std::string m_start;
    std::string m_other;
};

TEST_F(Browse, OpensOnTheShownFolderAndConfirmingItKeepsIt)
{
    browse(nullptr, IDOK);
    EXPECT_EQ(g_script.selectedAtStart, "start");
    EXPECT_EQ(text(IDC_FOLDER), m_start);
    EXPECT_EQ(::GetFocus(), item(IDC_REFRESH));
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
