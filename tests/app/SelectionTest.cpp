// The selection model: the paths behind the rows and the list buttons.
#include "tests/support/DialogHarness.h"

#include <algorithm>
#include <string>
#include <vector>

namespace dialogtest {
namespace {

// What the user sees of the list after a command: the rows selected, the
// caret (the row with the focus rectangle), the anchor, the top row, the
// four list buttons and the control with the focus.
std::string listView(HWND dialog)
{
    const HWND list = ::GetDlgItem(dialog, IDC_THREADLIST);
    const int rows = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    std::string s = "selected";
    for (int i = 0; i < rows;) {
        if (::SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < rows && ::SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(last + 1), 0) > 0) {
            ++last;
        }
        s += " " + std::to_string(i) + (last > i ? "-" + std::to_string(last) : "");
        i = last + 1;
    }
    s += ", caret " + std::to_string(::SendMessageA(list, LB_GETCARETINDEX, 0, 0));
    s += ", anchor " + std::to_string(::SendMessageA(list, LB_GETANCHORINDEX, 0, 0));
    s += ", top " + std::to_string(::SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    s += ", buttons ";
    for (int id : {IDC_SELECTALL, IDC_DESELECTALL, IDC_COPY, IDC_ZIPCOPY}) {
        s += ::IsWindowEnabled(::GetDlgItem(dialog, id)) ? '1' : '0';
    }
    s += ::GetFocus() == list ? ", focus on the list" : ", focus elsewhere";
    return s;
}

class Selection : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        openDialog();
        takePostedRefresh();
    }
    void addRows(int n)
    {
        for (int i = 0; i < n; ++i) {
            const std::string title = "スレ " + std::to_string(i);
            const std::string path = "C:\\logs\\" + std::to_string(1000 + i) + ".dat";
            MainDlgProbe::addRow(dlg(), title.c_str(), path.c_str());
        }
    }
    CListBox& list() { return MainDlgProbe::threadList(dlg()); }
    // What the user's click in the list does: the control toggles the row
    // and tells the dialog.
    void userSelects(int row, bool on)
    {
        list().SetSel(row, on ? TRUE : FALSE);
        ::SendMessageA(hwnd(), WM_COMMAND, MAKEWPARAM(IDC_THREADLIST, LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(item(IDC_THREADLIST)));
    }
    std::vector<bool> buttons()
    {
        return {enabled(IDC_SELECTALL), enabled(IDC_DESELECTALL), enabled(IDC_COPY), enabled(IDC_ZIPCOPY)};
    }
};

TEST_F(Selection, ListButtonsFollowTheSelection)
{
    struct Case {
        int rows;
        std::vector<int> selected;
        std::vector<bool> expected; // select all, deselect all, copy, zip copy
    };
    // clang-format off
    const Case cases[] = {
        {0, {}, {false, false, false, false}},
        {3, {}, {true, false, false, false}},
        {3, {1}, {true, true, true, true}},
        {3, {0, 1, 2}, {false, true, true, true}},
        {1, {0}, {false, true, true, true}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.selected.size() << " selected");
        list().ResetContent();
        MainDlgProbe::allPaths(dlg()).RemoveAll();
        // Start from the opposite of what is expected, so that every
        // button has to be set.
        for (int id : {IDC_SELECTALL, IDC_DESELECTALL, IDC_COPY, IDC_ZIPCOPY}) {
            ::EnableWindow(item(id), TRUE);
        }
        addRows(c.rows);
        for (int row : c.selected) {
            list().SetSel(row, TRUE);
        }
        ::SendMessageA(hwnd(), WM_COMMAND, MAKEWPARAM(IDC_THREADLIST, LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(item(IDC_THREADLIST)));
        EXPECT_EQ(buttons(), c.expected);
    }
}

TEST_F(Selection, ButtonsStartDisabledAndBrowseRefreshCloseAreLeftAlone)
{
    EXPECT_EQ(buttons(), std::vector<bool>({false, false, false, false}));
    ::EnableWindow(item(IDC_REFRESH), FALSE);
    addRows(2);
    userSelects(0, true);
    EXPECT_FALSE(enabled(IDC_REFRESH));
    EXPECT_TRUE(enabled(IDC_BROWSE));
    EXPECT_TRUE(enabled(ID_APP_EXIT));
}

TEST_F(Selection, SelectAllThenCollectGivesEveryPathInRowOrder)
{
    addRows(4);
    MainDlgProbe::selPaths(dlg()).AddTail("C:\\elsewhere\\old.dat");
    click(IDC_SELECTALL);
    EXPECT_EQ(list().GetSelCount(), 4);
    EXPECT_EQ(buttons(), std::vector<bool>({false, true, true, true}));
    EXPECT_EQ(::GetFocus(), item(IDC_THREADLIST));
    // Selecting leaves the collected selection alone.
    EXPECT_EQ(toVector(MainDlgProbe::selPaths(dlg())), std::vector<std::string>({"C:\\elsewhere\\old.dat"}));

    MainDlgProbe::collectSelection(dlg());
    EXPECT_EQ(toVector(MainDlgProbe::selPaths(dlg())), toVector(MainDlgProbe::allPaths(dlg())));
    EXPECT_EQ(MainDlgProbe::selPaths(dlg()).GetCount(), 4);
}

// Select all and deselect all change every row with one message; what they
// leave must be what the handlers' steps row by row leave (LB_SETSEL on each
// row in turn, then the buttons, then the focus), from any starting state.
TEST_F(Selection, SelectAllAndDeselectAllLeaveWhatRowByRowLeaves)
{
    struct Start {
        const char* name;
        int rows;
        std::vector<int> selected;
        int caret;
        int anchor;
        int top;
    };
    std::vector<int> allBut30;
    for (int i = 0; i < 60; ++i) {
        if (i != 30) {
            allBut30.push_back(i);
        }
    }
    const Start starts[] = {
        {"a fresh list", 60, {}, 0, -1, 0},
        {"some selected, scrolled to the middle", 60, {3, 7}, 10, 7, 20},
        {"the caret on the last row, scrolled to the top", 60, {59}, 59, 59, 0},
        {"all but one selected", 60, allBut30, 30, 30, 25},
        {"a list shorter than the box", 5, {1}, 1, 1, 0},
        {"one row", 1, {}, 0, -1, 0},
    };
    const HWND listBox = item(IDC_THREADLIST);
    auto setUp = [&](const Start& s) {
        list().ResetContent();
        MainDlgProbe::allPaths(dlg()).RemoveAll();
        addRows(s.rows);
        for (int row : s.selected) {
            list().SetSel(row, TRUE);
        }
        ::SendMessageA(listBox, LB_SETCARETINDEX, static_cast<WPARAM>(s.caret), FALSE);
        ::SendMessageA(listBox, LB_SETANCHORINDEX, static_cast<WPARAM>(s.anchor), 0);
        ::SendMessageA(listBox, LB_SETTOPINDEX, static_cast<WPARAM>(s.top), 0);
        MainDlgProbe::updateButtons(dlg());
        ::SetFocus(item(IDC_BROWSE));
    };
    auto rowByRow = [&](BOOL on) {
        const int rows = list().GetCount();
        for (int i = 0; i < rows; ++i) {
            list().SetSel(i, on);
        }
        MainDlgProbe::updateButtons(dlg());
        ::SetFocus(listBox);
    };
    const struct {
        int button;
        BOOL select;
    } commands[] = {{IDC_SELECTALL, TRUE}, {IDC_DESELECTALL, FALSE}};
    for (const Start& s : starts) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(s.name) + (command.select ? ", select all" : ", deselect all"));
            setUp(s);
            rowByRow(command.select);
            const std::string byRows = listView(hwnd());
            setUp(s);
            click(command.button);
            EXPECT_EQ(listView(hwnd()), byRows);
        }
    }
    // The long list scrolls when selected row by row: the cases above look
    // at a list that moves.
    setUp(starts[0]);
    rowByRow(TRUE);
    EXPECT_GT(::SendMessageA(listBox, LB_GETTOPINDEX, 0, 0), 0);
}

TEST_F(Selection, DeselectAllClearsEveryRow)
{
    addRows(3);
    userSelects(0, true);
    userSelects(2, true);
    ::SetFocus(item(IDC_BROWSE));
    click(IDC_DESELECTALL);
    EXPECT_EQ(list().GetSelCount(), 0);
    EXPECT_EQ(buttons(), std::vector<bool>({true, false, false, false}));
    EXPECT_EQ(::GetFocus(), item(IDC_THREADLIST));
    MainDlgProbe::collectSelection(dlg());
    EXPECT_TRUE(MainDlgProbe::selPaths(dlg()).IsEmpty());
}

TEST_F(Selection, CollectKeepsRowOrderNotSelectionOrder)
{
    addRows(5);
    userSelects(3, true);
    userSelects(1, true);
    MainDlgProbe::collectSelection(dlg());
    EXPECT_EQ(toVector(MainDlgProbe::selPaths(dlg())),
              std::vector<std::string>({"C:\\logs\\1001.dat", "C:\\logs\\1003.dat"}));
}

TEST_F(Selection, AnEmptyListCollectsNothingWhateverWasRemembered)
{
    MainDlgProbe::selPaths(dlg()).AddTail("C:\\logs\\1.dat");
    MainDlgProbe::collectSelection(dlg());
    EXPECT_TRUE(MainDlgProbe::selPaths(dlg()).IsEmpty());
}

TEST_F(Selection, TwoRowsWithOneTitleAreTwoPaths)
{
    MainDlgProbe::addRow(dlg(), "同じタイトル", "C:\\a\\1.dat");
    MainDlgProbe::addRow(dlg(), "同じタイトル", "C:\\b\\1.dat");
    userSelects(1, true);
    MainDlgProbe::collectSelection(dlg());
    EXPECT_EQ(toVector(MainDlgProbe::selPaths(dlg())), std::vector<std::string>({"C:\\b\\1.dat"}));
}

// A path remembered twice selects its row once and is collected once.
class RememberedTwice : public DialogTest {};

TEST_F(RememberedTwice, IsCollectedOnce)
{
    writeSettings("[default]\r\ncount=2\r\nselect0=C:\\logs\\x.dat\r\nselect1=C:\\logs\\x.dat\r\n");
    openDialog();
    takePostedRefresh();
    EXPECT_EQ(MainDlgProbe::selPaths(dlg()).GetCount(), 2);
    MainDlgProbe::addRow(dlg(), "x", "C:\\logs\\x.dat");
    MainDlgProbe::addRow(dlg(), "y", "C:\\logs\\y.dat");
    MainDlgProbe::threadList(dlg()).SetSel(0, TRUE);
    MainDlgProbe::collectSelection(dlg());
    EXPECT_EQ(toVector(MainDlgProbe::selPaths(dlg())), std::vector<std::string>({"C:\\logs\\x.dat"}));
}

// A listing selects the rows it finds remembered without moving the caret
// for each; what it leaves must be what selecting each such row with
// LB_SETSEL as it is listed leaves.
class RememberedRows : public DialogTest {};

TEST_F(RememberedRows, ComeBackAsSelectingEachAsItIsListedLeavesThem)
{
    const std::string folder = m_scratch.file("logs");
    ASSERT_TRUE(makeFolder(folder));
    std::string settings = "[default]\r\nfolder=" + folder + "\r\n";
    int remembered = 0;
    for (int i = 0; i < 60; ++i) {
        const std::string path = folder + "\\" + std::to_string(1000 + i) + ".dat";
        ASSERT_TRUE(writeFile(path, "name<>sage<>2002/12/17<> body <>title " + std::to_string(i) + "\n"));
        // Three of every four, so that, whatever order the folder lists
        // them in, the last one found is far down the list.
        if (i % 4 != 0) {
            settings += "select" + std::to_string(remembered++) + "=" + path + "\r\n";
        }
    }
    settings += "select" + std::to_string(remembered++) + "=" + folder + "\\gone.dat\r\n";
    writeSettings(settings + "count=" + std::to_string(remembered) + "\r\n");

    openDialog();
    ASSERT_TRUE(takePostedRefresh());
    click(IDC_REFRESH);
    CListBox& list = MainDlgProbe::threadList(dlg());
    ASSERT_EQ(list.GetCount(), 60);
    const std::string listed = listView(hwnd());

    // The same rows again, each remembered one selected as it is listed.
    std::vector<std::string> titles;
    for (int i = 0; i < 60; ++i) {
        CString title;
        list.GetText(i, title);
        titles.push_back(static_cast<const char*>(title));
    }
    const std::vector<std::string> paths = toVector(MainDlgProbe::allPaths(dlg()));
    const std::vector<std::string> kept = toVector(MainDlgProbe::selPaths(dlg()));
    list.ResetContent();
    ::SendMessageA(list.m_hWnd, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < 60; ++i) {
        list.AddString(titles[i].c_str());
        if (std::find(kept.begin(), kept.end(), paths[i]) != kept.end()) {
            list.SetSel(i, TRUE);
        }
    }
    ::SendMessageA(list.m_hWnd, WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(listed, listView(hwnd()));
    EXPECT_GT(::SendMessageA(list.m_hWnd, LB_GETTOPINDEX, 0, 0), 0) << "the list did not move";
}

} // namespace
} // namespace dialogtest
