// Refresh on the real dialog: the folder trees of the scan tests
// (tests/threadlist), message boxes answered through the framework's hook,
// and the Esc key pressed for real. Besides the command's round trip, what
// is the dialog's own: the empty-list warning and the focus, the Esc pressed
// before the command, the remembered selection taken from m_selPaths, and
// the list as the dialog's view of it paints it (redraw held off between
// paints, current behind every box).
#include "tests/support/DialogHarness.h"
#include "tests/threadlist/ScanTrees.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace scantrees;
using dialogtest::Box;
using dialogtest::dropKeyMessages;
using dialogtest::pressEsc;
using dialogtest::toVector;

const char kNoLogs[] = "ログファイルが見つかりませんでした。";

// Watches the dialog's title and the list's appended rows from inside their
// window procedures, on the scan's own thread.
struct Spy {
    static WNDPROC s_dialogProc;
    static WNDPROC s_listProc;
    static std::function<void(const std::string&)> s_onTitle;
    // Runs in place of the list's own LB_ADDSTRING when set.
    static std::function<LRESULT(HWND, WPARAM, LPARAM)> s_addString;
    static std::function<void(LRESULT)> s_onAdded;
    // The list's redraw as last set, its paints with redraw on, and the
    // rows added or selected since the last such paint.
    static bool s_redraw;
    static int s_paints;
    static int s_unpainted;
    static int s_mostUnpainted;

    static LRESULT CALLBACK dialogProc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (m == WM_SETTEXT && s_onTitle) {
            s_onTitle(reinterpret_cast<const char*>(l));
        }
        return ::CallWindowProcA(s_dialogProc, h, m, w, l);
    }

    static LRESULT CALLBACK listProc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (m == WM_SETREDRAW) {
            s_redraw = w != 0;
        } else if (m == WM_PAINT && s_redraw) {
            ++s_paints;
            s_mostUnpainted = std::max(s_mostUnpainted, s_unpainted);
            s_unpainted = 0;
        } else if (m == LB_SETSEL) {
            ++s_unpainted;
        }
        if (m != LB_ADDSTRING) {
            return ::CallWindowProcA(s_listProc, h, m, w, l);
        }
        ++s_unpainted;
        const LRESULT r = s_addString ? s_addString(h, w, l) : ::CallWindowProcA(s_listProc, h, m, w, l);
        if (s_onAdded) {
            s_onAdded(r);
        }
        return r;
    }

    static LRESULT originalAdd(HWND h, WPARAM w, LPARAM l)
    {
        return ::CallWindowProcA(s_listProc, h, LB_ADDSTRING, w, l);
    }

    static void attach(HWND dialog, HWND list)
    {
        s_dialogProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(dialogProc)));
        s_listProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listProc)));
    }

    static void reset()
    {
        s_onTitle = nullptr;
        s_addString = nullptr;
        s_onAdded = nullptr;
        s_redraw = true;
        s_paints = 0;
        s_unpainted = 0;
        s_mostUnpainted = 0;
    }
};

WNDPROC Spy::s_dialogProc = nullptr;
WNDPROC Spy::s_listProc = nullptr;
std::function<void(const std::string&)> Spy::s_onTitle;
std::function<LRESULT(HWND, WPARAM, LPARAM)> Spy::s_addString;
std::function<void(LRESULT)> Spy::s_onAdded;
bool Spy::s_redraw = true;
int Spy::s_paints = 0;
int Spy::s_unpainted = 0;
int Spy::s_mostUnpainted = 0;

// What the user sees of the list at some moment.
struct ListView {
    int rows;
    bool redraw;      // the list's redraw is on
    int unpainted;    // rows added or selected since the list was last painted
    bool updateWaits; // part of the list still waits to be painted
    int scrollMax;    // the scroll bar's range ends here
};

ListView lookAtList(HWND list)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE;
    ::GetScrollInfo(list, SB_VERT, &si);
    return ListView{static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0)), Spy::s_redraw,
                    Spy::s_unpainted, ::GetUpdateRect(list, nullptr, FALSE) != FALSE, si.nMax};
}

// The list shows its rows, selections and scroll bar as they are.
void expectCurrent(const ListView& v)
{
    EXPECT_TRUE(v.redraw);
    EXPECT_EQ(v.unpainted, 0);
    EXPECT_FALSE(v.updateWaits);
    EXPECT_EQ(v.scrollMax, std::max(v.rows - 1, 0));
}

class Refresh : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        openDialog();
        takePostedRefresh();
        Spy::attach(hwnd(), item(IDC_THREADLIST));
        // Forget any Esc pressed before this test.
        ::GetAsyncKeyState(VK_ESCAPE);
    }

    void TearDown() override
    {
        Spy::reset();
        dropKeyMessages();
        ::GetAsyncKeyState(VK_ESCAPE);
        DialogTest::TearDown();
    }

    void refresh(const std::string& folder)
    {
        ::SetDlgItemTextA(hwnd(), IDC_FOLDER, folder.c_str());
        click(IDC_REFRESH);
        dropKeyMessages();
    }

    int rowCount() { return static_cast<int>(::SendMessageA(item(IDC_THREADLIST), LB_GETCOUNT, 0, 0)); }

    std::vector<std::string> rowTitles()
    {
        std::vector<std::string> out;
        CListBox& list = MainDlgProbe::threadList(dlg());
        for (int i = 0; i < list.GetCount(); ++i) {
            CString s;
            list.GetText(i, s);
            out.emplace_back(static_cast<const char*>(s));
        }
        return out;
    }

    std::vector<std::string> paths() { return toVector(MainDlgProbe::allPaths(dlg())); }

    std::vector<int> selectedRows()
    {
        std::vector<int> out;
        for (int i = 0; i < rowCount(); ++i) {
            if (::SendMessageA(item(IDC_THREADLIST), LB_GETSEL, i, 0) > 0) {
                out.push_back(i);
            }
        }
        return out;
    }

    void expectRows(const std::vector<Row>& rows)
    {
        EXPECT_EQ(rowTitles(), titlesOf(rows));
        EXPECT_EQ(paths(), pathsOf(rows));
    }
};

// The folder box's text goes to the scan, the rows and their paths reach
// the list and m_allPaths, the progress reaches the dialog's title, and the
// busy state puts the title back; the list buttons follow and the list takes
// the focus. (The rules of the walk itself: tests/threadlist.)
TEST_F(Refresh, ListsTheFolderIntoTheDialog)
{
    const std::string root = tree("basic");
    const std::vector<Row> want = expectedRows(root, basicTitles());
    ASSERT_EQ(want.size(), 13u);

    std::vector<std::string> titles;
    Spy::s_onTitle = [&](const std::string& t) { titles.push_back(t); };
    const std::string before = windowText(hwnd());
    refresh(root);

    expectRows(want);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(::GetFocus(), item(IDC_THREADLIST));
    EXPECT_EQ(windowText(hwnd()), before);
    EXPECT_TRUE(enabled(IDC_SELECTALL));
    for (int id : {IDC_DESELECTALL, IDC_COPY, IDC_ZIPCOPY}) {
        EXPECT_FALSE(enabled(id)) << id;
    }

    // The first folder's title at once, the one entered last at the end,
    // then the title from before.
    std::vector<Entry> entries;
    walkEntries(root, &entries);
    ASSERT_GE(titles.size(), 3u);
    EXPECT_EQ(titles.front(), searching(root));
    EXPECT_EQ(titles[titles.size() - 2], titleAfter(root, entries, entries.size()));
    EXPECT_EQ(titles.back(), before);
}

TEST_F(Refresh, MissingFolderEndsWithTheEmptyListWarning)
{
    refresh(tree("no-such-folder"));
    EXPECT_EQ(rowCount(), 0);
    EXPECT_TRUE(paths().empty());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, kNoLogs);
    EXPECT_EQ(m_boxes[0].type, kWarningType);
    EXPECT_EQ(::GetFocus(), item(IDC_BROWSE));
    for (int id : {IDC_SELECTALL, IDC_DESELECTALL, IDC_COPY, IDC_ZIPCOPY}) {
        EXPECT_FALSE(enabled(id)) << id;
    }
    EXPECT_TRUE(enabled(IDC_REFRESH));
    EXPECT_TRUE(enabled(IDC_BROWSE));
}

TEST_F(Refresh, RemembersSelectionByExactPathOnly)
{
    const std::string root = tree("basic");
    const std::vector<Row> want = expectedRows(root, basicTitles());
    auto rowOf = [&](const std::string& rel) {
        for (size_t i = 0; i < want.size(); ++i) {
            if (want[i].path == root + "\\" + rel) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };

    CStringList& sel = MainDlgProbe::selPaths(dlg());
    sel.AddTail((root + "\\same2.dat").c_str());
    sel.AddTail((root + "\\PLAIN.DAT").c_str()); // the row's path is plain.dat
    sel.AddTail((root + "\\" + kThreadFolder + "\\sub\\deep.dat").c_str());
    sel.AddTail((root + "\\gone.dat").c_str());
    const std::vector<std::string> remembered = toVector(sel);

    // The buttons start disabled; the restored selection enables them.
    refresh(root);
    std::vector<int> wantSel{rowOf("same2.dat"), rowOf(kThreadFolder + "\\sub\\deep.dat")};
    std::sort(wantSel.begin(), wantSel.end());
    EXPECT_EQ(selectedRows(), wantSel);
    EXPECT_EQ(toVector(sel), remembered);
    for (int id : {IDC_SELECTALL, IDC_DESELECTALL, IDC_COPY, IDC_ZIPCOPY}) {
        EXPECT_TRUE(enabled(id)) << id;
    }

    // The selection shown before a refresh is not what comes back.
    click(IDC_SELECTALL);
    ASSERT_EQ(static_cast<int>(selectedRows().size()), rowCount());
    refresh(root);
    EXPECT_EQ(rowCount(), static_cast<int>(want.size()));
    EXPECT_EQ(paths().size(), want.size());
    EXPECT_EQ(selectedRows(), wantSel);
    EXPECT_EQ(toVector(sel), remembered);

    // Each refresh looks at the remembered paths as they are then.
    sel.RemoveAll();
    sel.AddTail((root + "\\UPPER.DAT").c_str());
    refresh(root);
    EXPECT_EQ(selectedRows(), std::vector<int>{rowOf("UPPER.DAT")});
}

TEST_F(Refresh, EscPressedBeforeTheRefreshIsIgnored)
{
    pressEsc();
    dropKeyMessages();
    const std::string root = tree("basic");
    refresh(root);
    EXPECT_TRUE(m_boxes.empty());
    expectRows(expectedRows(root, basicTitles()));
}

struct BoxCase {
    const char* name;
    const char* tree;
    const char* text;
    int rowsAtBox;
};

void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListAtBox : public Refresh, public ::testing::WithParamInterface<BoxCase> {};

// Whenever the scan shows a message box, the list behind it shows every row
// and selection so far with a current scroll bar, and its redraw is on, so
// that it repaints itself while the box is up. After the scan the redraw
// stays on, however the scan ended.
TEST_P(ListAtBox, ListIsCurrentAndRedrawOn)
{
    const BoxCase c = GetParam();
    const std::string root = tree(c.tree);
    if (std::strcmp(c.text, kEscQuestion) == 0) {
        Spy::s_onAdded = [](LRESULT index) {
            if (index == 0) {
                pressEsc();
            }
        };
    } else if (std::strcmp(c.text, kTooMany) == 0) {
        Spy::s_addString = [](HWND h, WPARAM w, LPARAM l) -> LRESULT {
            if (::SendMessageA(h, LB_GETCOUNT, 0, 0) >= 3) {
                return LB_ERRSPACE;
            }
            return Spy::originalAdd(h, w, l);
        };
    }
    // The rows before the box are selected, so that their selection must
    // show as well.
    CStringList& sel = MainDlgProbe::selPaths(dlg());
    std::vector<Entry> entries;
    walkEntries(root, &entries);
    for (const Entry& e : entries) {
        sel.AddTail(e.path.c_str());
    }

    std::vector<ListView> atBox;
    std::string lastListed;
    m_answer = [&](const Box&) {
        atBox.push_back(lookAtList(item(IDC_THREADLIST)));
        if (atBox.size() == 1 && !paths().empty()) {
            lastListed = paths().back();
        }
        return IDNO; // No to the 1000 question stops; to the Esc one it goes on
    };
    const std::string before = windowText(hwnd());
    refresh(root);

    ASSERT_FALSE(m_boxes.empty());
    EXPECT_EQ(m_boxes[0].text, c.text);
    // The title is as current as the list: it names the folder entered last
    // before the box, and after the scan it is the title from before.
    if (std::strcmp(c.text, kNoLogs) == 0) {
        EXPECT_EQ(m_boxes[0].caption, before);
    } else {
        // The box comes after the last row listed, or (too many) after the
        // log whose row was refused.
        const std::string handled = std::strcmp(c.text, kTooMany) == 0
                                        ? expectedRows(root, basicTitles())[c.rowsAtBox].path
                                        : lastListed;
        EXPECT_EQ(m_boxes[0].caption, titleAfter(root, entries, entriesThrough(entries, handled)));
    }
    ASSERT_FALSE(atBox.empty());
    EXPECT_EQ(atBox[0].rows, c.rowsAtBox);
    expectCurrent(atBox[0]);
    EXPECT_EQ(static_cast<int>(::SendMessageA(item(IDC_THREADLIST), LB_GETSELCOUNT, 0, 0)), rowCount());

    const ListView after = lookAtList(item(IDC_THREADLIST));
    expectCurrent(after);
    EXPECT_EQ(::IsWindowVisible(item(IDC_THREADLIST)), TRUE);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ListAtBox,
                         ::testing::Values(BoxCase{"EscQuestion", "basic", kEscQuestion, 1},
                                           BoxCase{"ThousandQuestion", "many1000", kThousand, 1000},
                                           BoxCase{"TooMany", "basic", kTooMany, 3},
                                           BoxCase{"NoLogs", "no-such-folder", kNoLogs, 0}),
                         [](const ::testing::TestParamInfo<BoxCase>& p) {
                             return std::string(p.param.name);
                         });

// While rows arrive the list is painted every few rows, not for each one,
// and once more at the end, so that the last rows show too.
TEST_F(Refresh, ListIsPaintedWhileRowsArrive)
{
    // Rows arrive every 2 ms or more: the list must be painted at least
    // every 20 rows to stay within its interval, and it may not be painted
    // for every row.
    Spy::s_addString = [](HWND h, WPARAM w, LPARAM l) -> LRESULT {
        ::Sleep(2);
        return Spy::originalAdd(h, w, l);
    };
    refresh(tree("many999"));

    EXPECT_EQ(rowCount(), 999);
    EXPECT_GE(Spy::s_paints, 10);
    EXPECT_LE(Spy::s_paints, 999 / 4);
    EXPECT_LE(Spy::s_mostUnpainted, 40);
    expectCurrent(lookAtList(item(IDC_THREADLIST)));
}

} // namespace
