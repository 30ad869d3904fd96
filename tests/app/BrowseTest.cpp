// The folder browser behind the Browse button.
#include "tests/support/DialogHarness.h"

#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

namespace dialogtest {
namespace {

// What the test does in the browser once it shows.
struct BrowseScript {
    HWND owner;
    const char* selectInstead; // a folder to move the selection to, or nullptr
    WPARAM button;             // IDOK or IDCANCEL
    bool seen;
    int ticks; // timer ticks spent waiting for the tree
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

BOOL CALLBACK findTree(HWND child, LPARAM out)
{
    char cls[32] = "";
    ::GetClassNameA(child, cls, sizeof cls);
    if (std::string(cls) != WC_TREEVIEWA) {
        return TRUE;
    }
    *reinterpret_cast<HWND*>(out) = child;
    return FALSE;
}

// The browser's folder tree.
HWND folderTree(HWND browser)
{
    HWND found = nullptr;
    ::EnumChildWindows(browser, findTree, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The text of one item of the tree.
std::string itemText(HWND tree, HTREEITEM item)
{
    char text[MAX_PATH] = "";
    TVITEMA tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return text;
}

// The child of `parent` named `name` (any case), with the parent expanded
// so that its children are there; nullptr if there is none.
HTREEITEM childNamed(HWND tree, HTREEITEM parent, const std::string& name)
{
    TreeView_Expand(tree, parent, TVE_EXPAND);
    for (HTREEITEM i = TreeView_GetChild(tree, parent); i != nullptr; i = TreeView_GetNextSibling(tree, i)) {
        if (::lstrcmpiA(itemText(tree, i).c_str(), name.c_str()) == 0) {
            return i;
        }
    }
    return nullptr;
}

// The drive's node ("... (C:)"), within two levels below the root.
HTREEITEM driveNode(HWND tree, char drive)
{
    const std::string tag = std::string("(") + drive + ":)";
    HTREEITEM root = TreeView_GetRoot(tree);
    TreeView_Expand(tree, root, TVE_EXPAND);
    for (HTREEITEM i = TreeView_GetChild(tree, root); i != nullptr; i = TreeView_GetNextSibling(tree, i)) {
        TreeView_Expand(tree, i, TVE_EXPAND);
        for (HTREEITEM j = TreeView_GetChild(tree, i); j != nullptr; j = TreeView_GetNextSibling(tree, j)) {
            if (itemText(tree, j).find(tag) != std::string::npos) {
                return j;
            }
        }
    }
    return nullptr;
}

// Opens the tree down to `path` ("C:\a\b") and selects it, as a user
// clicking through the folders does. False while the tree does not show
// the whole path.
bool selectPath(HWND tree, const std::string& path)
{
    HTREEITEM node = driveNode(tree, path[0]);
    size_t at = 3; // past "C:\"
    while (node != nullptr && at < path.size()) {
        size_t end = path.find('\\', at);
        if (end == std::string::npos) {
            end = path.size();
        }
        node = childNamed(tree, node, path.substr(at, end - at));
        at = end + 1;
    }
    return node != nullptr && TreeView_SelectItem(tree, node) && TreeView_GetSelection(tree) == node;
}

void CALLBACK driveBrowser(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND browser = ::GetLastActivePopup(g_script.owner);
    if (browser == nullptr || browser == g_script.owner || !::IsWindowVisible(browser)) {
        return; // not shown yet
    }
    g_script.seen = true;
    if (g_script.selectInstead != nullptr) {
        // The test clicks its way to the folder in the tree. (Asking the
        // browser to select a path is not reliable in Wine: under load it
        // now and then stops half-way, the program's own request too.)
        HWND tree = folderTree(browser);
        if ((tree == nullptr || !selectPath(tree, g_script.selectInstead)) && ++g_script.ticks < 50) {
            return;
        }
    }
    ::KillTimer(nullptr, timer);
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
        g_script = BrowseScript{hwnd(), selectInstead, button, false, 0};
        g_selectRequests.clear();
        HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, watchMessages, nullptr, ::GetCurrentThreadId());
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
} // namespace dialogtest
