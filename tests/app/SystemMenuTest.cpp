// The About item on the system menu and the ways out of the dialog.
#include "tests/support/DialogHarness.h"

#include <cstring>

namespace dialogtest {
namespace {

// The test program's application object, which serves the Close button.
CWinApp g_app;

class SystemMenu : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        openDialog();
        takePostedRefresh();
    }
};

TEST_F(SystemMenu, EndsWithASeparatorAndTheAboutItem)
{
    HMENU menu = ::GetSystemMenu(hwnd(), FALSE);
    ASSERT_NE(menu, nullptr);
    const int n = ::GetMenuItemCount(menu);
    ASSERT_GE(n, 2);
    EXPECT_NE(::GetMenuState(menu, n - 2, MF_BYPOSITION) & MF_SEPARATOR, 0u);
    EXPECT_EQ(::GetMenuItemID(menu, n - 1), static_cast<UINT>(IDM_ABOUT));
    char label[64] = "";
    ::GetMenuStringA(menu, n - 1, label, sizeof label, MF_BYPOSITION);
    EXPECT_STREQ(label, "バージョン情報(&A)...");
    // The standard items are still there.
    EXPECT_NE(::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), 0xFFFFFFFFu);
}

TEST_F(SystemMenu, AboutShowsTheTwoLineTextWithTheInformationIcon)
{
    ::SendMessageA(hwnd(), WM_SYSCOMMAND, IDM_ABOUT, 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    const std::string& t = m_boxes[0].text;
    const std::string first = "ミレロ VERSION 1.00 (20021217)\n";
    ASSERT_EQ(t.compare(0, first.size(), first), 0) << t;
    const std::string rights = t.substr(first.size());
    EXPECT_FALSE(rights.empty());
    EXPECT_EQ(rights.find('\n'), std::string::npos) << "two lines only";
    EXPECT_EQ(m_boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    EXPECT_TRUE(isOpen());
}

TEST_F(SystemMenu, OnlyTheWholeValueIsTheAboutCommand)
{
    // The system masks the low four bits of its own commands; 101 is
    // compared whole, so 96 (101 with those bits cleared) is no About.
    ::SendMessageA(hwnd(), WM_SYSCOMMAND, IDM_ABOUT & 0xFFF0, 0);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(isOpen());
}

TEST_F(SystemMenu, CloseStillWorksAndSavesTheSettings)
{
    ::SetWindowTextA(item(IDC_ZIPNAME), "closed");
    ::SendMessageA(hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    pumpMessages();
    EXPECT_FALSE(isOpen());
    EXPECT_NE(readSettings().find("zfname=closed\r\n"), std::string::npos);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(SystemMenu, TheCloseButtonGoesThroughTheApplication)
{
    g_app.m_pMainWnd = m_dlg.get();
    ::SetWindowTextA(item(IDC_ZIPNAME), "button");
    click(ID_APP_EXIT);
    pumpMessages();
    g_app.m_pMainWnd = nullptr;
    EXPECT_FALSE(isOpen());
    EXPECT_NE(readSettings().find("zfname=button\r\n"), std::string::npos);
}

// A modal run ended by a key, pressed (posted) once the dialog shows.
struct KeyCase {
    int focus; // control that has the focus
    WPARAM key;
    INT_PTR result;
};

KeyCase g_keyCase;

// The dialog of this thread (other programs may show one of the same title).
BOOL CALLBACK findOwnDialog(HWND w, LPARAM data)
{
    char cls[32];
    char title[64];
    ::GetClassNameA(w, cls, sizeof cls);
    ::GetWindowTextA(w, title, sizeof title);
    if (std::strcmp(cls, "#32770") == 0 && std::strcmp(title, "ミレロ") == 0) {
        *reinterpret_cast<HWND*>(data) = w;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK pressKey(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), findOwnDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr || !::IsWindowVisible(dialog)) {
        return; // not shown yet: try again at the next tick
    }
    ::KillTimer(nullptr, timer);
    ::SetWindowTextA(::GetDlgItem(dialog, IDC_ZIPNAME), "keyed");
    HWND target = ::GetDlgItem(dialog, g_keyCase.focus);
    ::SetFocus(target);
    ::PostMessageA(target, WM_KEYDOWN, g_keyCase.key, 1);
    ::PostMessageA(target, WM_KEYUP, g_keyCase.key, 0xC0000001);
}

class EndKeys : public DialogTest {};

TEST_F(EndKeys, EnterAndEscEndTheModalDialogWithTheSettingsSaved)
{
    // clang-format off
    const KeyCase cases[] = {
        {IDC_THREADLIST, VK_RETURN, IDOK},
        {IDC_ZIPNAME, VK_RETURN, IDOK},
        {IDC_THREADLIST, VK_ESCAPE, IDCANCEL},
        {IDC_ZIPNAME, VK_ESCAPE, IDCANCEL},
        {IDC_REFRESH, VK_ESCAPE, IDCANCEL},
    };
    // clang-format on
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "focus " << c.focus << " key " << c.key);
        ::DeleteFileA(m_iniPath.c_str());
        g_keyCase = c;
        CMainDlg modal;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 200, pressKey);
        ASSERT_NE(timer, 0u);
        EXPECT_EQ(modal.DoModal(), c.result);
        EXPECT_NE(readSettings().find("zfname=keyed\r\n"), std::string::npos) << readSettings();
    }
    EXPECT_TRUE(m_boxes.empty());
}

} // namespace
} // namespace dialogtest
