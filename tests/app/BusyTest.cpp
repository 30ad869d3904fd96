// The busy state around the long operations.
#include "tests/support/DialogHarness.h"

namespace dialogtest {
namespace {

// The seven controls expected to go grey while busy. The first test saves and compares their
// states by position in this array.
const int kBusyControls[] = {IDC_BROWSE, IDC_REFRESH, IDC_SELECTALL, IDC_DESELECTALL,
                             IDC_COPY,   IDC_ZIPCOPY, ID_APP_EXIT};

class BusyState : public DialogTest {
protected:
    void SetUp() override
    {
        // The Refresh command that opening posts is taken out of the queue, so that no listing can
        // change the button states the tests set.
        DialogTest::SetUp();
        openDialog();
        takePostedRefresh();
    }
};

TEST_F(BusyState, DisablesTheSevenAndRestoresEachAsItWas)
{
    // Enabled before: Browse, Refresh, Close, Select all. Disabled before:
    // Deselect all, Copy, Compressed copy (an unselected list).
    ::EnableWindow(item(IDC_SELECTALL), TRUE);
    ::EnableWindow(item(IDC_DESELECTALL), FALSE);
    ::EnableWindow(item(IDC_COPY), FALSE);
    ::EnableWindow(item(IDC_ZIPCOPY), FALSE);
    // Holds one entry per control in the order of kBusyControls. The states are mixed on purpose:
    // ending the busy state by simply enabling all seven would fail for Copy.
    std::vector<bool> before;
    for (int id : kBusyControls) {
        before.push_back(enabled(id));
    }

    dlg().SetBusy(TRUE);
    for (int id : kBusyControls) {
        EXPECT_FALSE(enabled(id)) << id;
    }
    // Not part of the busy state.
    EXPECT_TRUE(enabled(IDC_THREADLIST));
    EXPECT_TRUE(enabled(IDC_ZIPNAME));
    EXPECT_TRUE(enabled(IDC_FOLDER));

    dlg().SetBusy(FALSE);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(enabled(kBusyControls[i]), before[i]) << kBusyControls[i];
    }
}

TEST_F(BusyState, EachRoundSavesTheStatesAnew)
{
    dlg().SetBusy(TRUE);
    dlg().SetBusy(FALSE);
    ::EnableWindow(item(IDC_COPY), TRUE);
    ::EnableWindow(item(IDC_BROWSE), FALSE);
    // Copy and Browse were changed after the first round ended, so this call must save afresh.
    // Restoring states kept from the first round would undo those two changes.
    dlg().SetBusy(TRUE);
    dlg().SetBusy(FALSE);
    EXPECT_TRUE(enabled(IDC_COPY));
    EXPECT_FALSE(enabled(IDC_BROWSE));
}

TEST_F(BusyState, ShowsTheWaitCursorUntilItEnds)
{
    // System cursors are shared, so LoadCursor gives the same handle each time and handles can be
    // compared directly.
    const HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
    ::SetCursor(arrow);
    dlg().SetBusy(TRUE);
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_WAIT));
    dlg().SetBusy(FALSE);
    EXPECT_EQ(::GetCursor(), arrow);
}

TEST_F(BusyState, TheCaptionComesBackAfterProgressTexts)
{
    dlg().SetBusy(TRUE);
    ::SetWindowTextA(hwnd(), "検索中 12 件");
    ::UpdateWindow(hwnd());
    // The progress text was set straight on the window, so the old caption can only come from what
    // SetBusy(TRUE) saved.
    dlg().SetBusy(FALSE);
    EXPECT_EQ(windowText(hwnd()), "ミレロ");
}

// The saved states and title belong to the dialog: another dialog's busy
// state in between changes nothing of them.
TEST_F(BusyState, EachDialogKeepsItsOwn)
{
    CMainDlg other;
    ASSERT_TRUE(other.Create(IDD_MAIN));
    ::SetWindowTextA(other.m_hWnd, "other");
    const HWND otherCopy = ::GetDlgItem(other.m_hWnd, IDC_COPY);
    ::EnableWindow(otherCopy, TRUE);
    ::EnableWindow(item(IDC_COPY), FALSE);

    // The two busy states overlap, and the dialogs differ in both title and Copy state. With
    // shared storage, the second save would overwrite the first, and this dialog would end up
    // titled "other" with Copy enabled.
    dlg().SetBusy(TRUE);
    other.SetBusy(TRUE);
    other.SetBusy(FALSE);
    dlg().SetBusy(FALSE);

    EXPECT_EQ(windowText(hwnd()), "ミレロ");
    EXPECT_FALSE(enabled(IDC_COPY));
    EXPECT_EQ(windowText(other.m_hWnd), "other");
    EXPECT_TRUE(::IsWindowEnabled(otherCopy));
    ::DestroyWindow(other.m_hWnd);
}

} // namespace
} // namespace dialogtest
