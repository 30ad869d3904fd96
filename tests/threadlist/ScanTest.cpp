// Refresh on the real dialog: folder trees written on the Linux side at
// build time (make_scan_trees.py, UTF-8 names), message boxes answered
// through the framework's hook, and the Esc key pressed for real.
//
// Wine lists a folder in the order of the Linux directory, so the expected
// rows come from a walk of the same tree with FindFirstFileA here.
#include "tests/support/DialogHarness.h"
#include "tests/support/InOrder.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using dialogtest::Box;
using dialogtest::dropKeyMessages;
using dialogtest::inOrderWithin;
using dialogtest::pressEsc;
using dialogtest::toVector;

// Japanese names in code page 932.
const std::string kThreadFolder = "\x83\x58\x83\x8c\x88\xea\x97\x97"; // スレ一覧
const std::string kNihongo = "\x93\xfa\x96\x7b\x8c\xea";                // 日本語
const std::string kHyou = "\x95\x5c";                                    // 表, ends in 0x5C
const std::string kSo = "\x83\x5c";                                      // ソ, ends in 0x5C

const char kEscQuestion[] = "[Esc]キーが押されました。\n検索を中断しますか？";
const char kTooMany[] = "スレッド数が多すぎます。\n検索を中断します。";
const char kNoLogs[] = "ログファイルが見つかりませんでした。";
const char kThousand[] = "スレッド数が1000に達しました。\n検索を継続しますか？";
const char kTitlePrefix[] = "[Esc]で中断：";

const UINT kEscType = MB_YESNO | MB_ICONINFORMATION;
const UINT kThousandType = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
const UINT kWarningType = MB_OK | MB_ICONWARNING;

std::string treesRoot()
{
    char exe[MAX_PATH];
    ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string dir(exe);
    dir.erase(dir.find_last_of('\\'));
    return dir + "\\scan-trees";
}

std::string tree(const char* name)
{
    return treesRoot() + "\\" + name;
}

// What one folder entry is, as a walk of the tree meets it.
struct Entry {
    std::string path;
    bool directory;
};

// Every entry of `dir` and of its subfolders, in enumeration order, depth
// first; folders whose names start with a dot are met but not entered.
void walkEntries(const std::string& dir, std::vector<Entry>* out)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((dir + "\\*.*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::string path = dir + "\\" + fd.cFileName;
        const bool isDir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        out->push_back(Entry{path, isDir});
        if (isDir && fd.cFileName[0] != '.') {
            walkEntries(path, out);
        }
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
}

// The title while `folder` is searched.
std::string searching(const std::string& folder)
{
    return std::string(kTitlePrefix) + folder + "を検索中...";
}

// The title once the walk of `root` has met entries[0] to entries[count - 1]:
// it names the folder entered last (dot folders are not entered).
std::string titleAfter(const std::string& root, const std::vector<Entry>& entries, size_t count)
{
    std::string folder = root;
    for (size_t i = 0; i < count && i < entries.size(); ++i) {
        const std::string& p = entries[i].path;
        if (entries[i].directory && p[p.find_last_of('\\') + 1] != '.') {
            folder = p;
        }
    }
    return searching(folder);
}

// The number of entries up to and including the one at `path`.
size_t entriesThrough(const std::vector<Entry>& entries, const std::string& path)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].path == path) {
            return i + 1;
        }
    }
    ADD_FAILURE() << "not met by the walk: " << path;
    return 0;
}

struct Row {
    std::string path;
    std::string title;
};

// The rows a refresh of `root` must give: the files of the walk that
// `titles` (keyed by the path below root) lists with a title, in walk order.
// A file of the tree missing from the table fails the test, so the table
// cannot drift from the tree.
std::vector<Row> expectedRows(const std::string& root, const std::map<std::string, const char*>& titles)
{
    std::vector<Entry> entries;
    walkEntries(root, &entries);
    std::vector<Row> rows;
    for (const Entry& e : entries) {
        if (e.directory) {
            continue;
        }
        const std::string rel = e.path.substr(root.size() + 1);
        auto it = titles.find(rel);
        if (it == titles.end()) {
            ADD_FAILURE() << "file not in the table: " << rel;
            continue;
        }
        if (it->second != nullptr) {
            rows.push_back(Row{e.path, it->second});
        }
    }
    return rows;
}

const std::map<std::string, const char*>& basicTitles()
{
    static const std::map<std::string, const char*> table = {
        {"plain.dat", "plain"},
        {kThreadFolder + "\\" + kNihongo + ".dat", "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x58\x83\x8c"},
        {kThreadFolder + "\\sub\\deep.dat", "deep"},
        {kThreadFolder + "\\zz.dat", "list-zz"},
        {"x.dat\\inner.dat", "inner"},
        {"UPPER.DAT", "upper"},
        {"a.dat.bak", nullptr},
        {".dat", "dotdat"},
        {".dot.dat", "dotfile"},
        {"empty.dat", nullptr},
        {"refused.dat", nullptr},
        {"notitle.dat", "（タイトル不明）"},
        {"same1.dat", "same"},
        {"same2.dat", "same"},
        {"readme.txt", nullptr},
        {kHyou + "\\t.dat", "hyou"},
        {kSo + "\\t.dat", "so"},
    };
    return table;
}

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
    bool redraw;       // the list's redraw is on
    int unpainted;     // rows added or selected since the list was last painted
    bool updateWaits;  // part of the list still waits to be painted
    int scrollMax;     // the scroll bar's range ends here
};

ListView lookAtList(HWND list)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE;
    ::GetScrollInfo(list, SB_VERT, &si);
    return ListView{static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0)), Spy::s_redraw, Spy::s_unpainted,
                    ::GetUpdateRect(list, nullptr, FALSE) != FALSE, si.nMax};
}

// The list shows its rows, selections and scroll bar as they are.
void expectCurrent(const ListView& v)
{
    EXPECT_TRUE(v.redraw);
    EXPECT_EQ(v.unpainted, 0);
    EXPECT_FALSE(v.updateWaits);
    EXPECT_EQ(v.scrollMax, std::max(v.rows - 1, 0));
}

class ScanTest : public dialogtest::DialogTest {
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
        std::vector<std::string> titles, wantPaths;
        for (const Row& r : rows) {
            titles.push_back(r.title);
            wantPaths.push_back(r.path);
        }
        EXPECT_EQ(rowTitles(), titles);
        EXPECT_EQ(paths(), wantPaths);
    }
};

TEST_F(ScanTest, ListsAcceptedLogsDepthFirstInEnumerationOrder)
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

    // Each subfolder's logs form one block where the folder is met.
    for (const std::string& folder : {kThreadFolder, std::string("x.dat"), kHyou, kSo}) {
        const std::string prefix = root + "\\" + folder + "\\";
        std::vector<int> at;
        for (size_t i = 0; i < want.size(); ++i) {
            if (want[i].path.compare(0, prefix.size(), prefix) == 0) {
                at.push_back(static_cast<int>(i));
            }
        }
        ASSERT_FALSE(at.empty()) << folder;
        EXPECT_EQ(at.back() - at.front() + 1, static_cast<int>(at.size())) << folder;
    }

    // The title names the folders as they are entered, dot folders never:
    // the first at once, the others on the title's clock, so that some may
    // be passed over, and the one entered last before the busy state puts
    // back the title from before.
    std::vector<std::string> folderTitles{searching(root)};
    std::vector<Entry> entries;
    walkEntries(root, &entries);
    for (const Entry& e : entries) {
        const std::string name = e.path.substr(e.path.find_last_of('\\') + 1);
        if (e.directory && name[0] != '.') {
            folderTitles.push_back(searching(e.path));
        }
    }
    ASSERT_GE(titles.size(), 3u);
    EXPECT_EQ(titles.front(), folderTitles.front());
    EXPECT_EQ(titles[titles.size() - 2], folderTitles.back());
    EXPECT_EQ(titles.back(), before);
    titles.pop_back();
    EXPECT_TRUE(inOrderWithin(titles, folderTitles)) << ::testing::PrintToString(titles);
}

// Folders met faster than the title's clock: the title is set at most once
// per interval, besides the first folder's, the one set for the 1000
// question, the last one's and the title put back at the end.
TEST_F(ScanTest, TitleIsSetOnAClockWhileFoldersGoBy)
{
    const std::string root = tree("folders");
    std::vector<std::string> titles;
    Spy::s_onTitle = [&](const std::string& t) { titles.push_back(t); };
    const DWORD start = ::GetTickCount();
    m_answer = [](const Box&) { return IDYES; }; // the 1000 question
    refresh(root);
    const DWORD elapsed = ::GetTickCount() - start;

    ASSERT_EQ(rowCount(), 1001);
    EXPECT_LE(titles.size(), elapsed / 40 + 4) << "in " << elapsed << " ms";
    ASSERT_GE(titles.size(), 3u);
    EXPECT_EQ(titles.front(), searching(root));
    std::vector<Entry> entries;
    walkEntries(root, &entries);
    EXPECT_EQ(titles[titles.size() - 2], titleAfter(root, entries, entries.size()));
}

TEST_F(ScanTest, FolderEndingInBackslashGetsNoSecondOne)
{
    const std::string root = tree("basic");
    refresh(root + "\\");
    expectRows(expectedRows(root, basicTitles()));
}

TEST_F(ScanTest, EmptyFolderTextSearchesTheCurrentFolder)
{
    char saved[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, saved);
    const std::string root = tree("basic");
    ASSERT_TRUE(::SetCurrentDirectoryA(root.c_str()));
    refresh("");
    ::SetCurrentDirectoryA(saved);

    std::vector<Row> want = expectedRows(root, basicTitles());
    for (Row& r : want) {
        r.path.erase(0, root.size() + 1);
    }
    expectRows(want);
}

TEST_F(ScanTest, MissingFolderEndsWithTheEmptyListWarning)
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

TEST_F(ScanTest, RemembersSelectionByExactPathOnly)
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

struct ThousandCase {
    const char* tree;
    int answer;
    int rows;
    int questions;
};

void PrintTo(const ThousandCase& c, std::ostream* os)
{
    *os << c.tree << (c.answer == IDYES ? ", Yes" : ", No");
}

class ThousandQuestion : public ScanTest, public ::testing::WithParamInterface<ThousandCase> {};

TEST_P(ThousandQuestion, AskedOnceAtTheThousandthRow)
{
    const ThousandCase c = GetParam();
    int rowsAtQuestion = -1;
    m_answer = [&](const Box&) {
        rowsAtQuestion = rowCount();
        return c.answer;
    };
    refresh(tree(c.tree));

    EXPECT_EQ(rowCount(), c.rows);
    EXPECT_EQ(static_cast<int>(paths().size()), c.rows);
    ASSERT_EQ(static_cast<int>(m_boxes.size()), c.questions);
    if (c.questions == 1) {
        EXPECT_EQ(m_boxes[0].text, kThousand);
        EXPECT_EQ(m_boxes[0].type, kThousandType);
        EXPECT_EQ(rowsAtQuestion, 1000);
    }
    EXPECT_EQ(::GetFocus(), item(IDC_THREADLIST));
}

INSTANTIATE_TEST_SUITE_P(Trees, ThousandQuestion,
                         ::testing::Values(ThousandCase{"many999", IDYES, 999, 0},
                                           ThousandCase{"many1000", IDNO, 1000, 1},
                                           ThousandCase{"many1000", IDYES, 1000, 1}),
                         [](const ::testing::TestParamInfo<ThousandCase>& p) {
                             return std::string(p.param.tree) + (p.param.answer == IDYES ? "_Yes" : "_No");
                         });

TEST_F(ScanTest, RefusedRowStopsTheSearchAndKeepsTheRowsSoFar)
{
    const std::string root = tree("basic");
    const std::vector<Row> want = expectedRows(root, basicTitles());
    Spy::s_addString = [](HWND h, WPARAM w, LPARAM l) -> LRESULT {
        if (::SendMessageA(h, LB_GETCOUNT, 0, 0) >= 3) {
            return LB_ERRSPACE;
        }
        return Spy::originalAdd(h, w, l);
    };
    refresh(root);

    expectRows(std::vector<Row>(want.begin(), want.begin() + 3));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, kTooMany);
    EXPECT_EQ(m_boxes[0].type, kWarningType);
    EXPECT_EQ(::GetFocus(), item(IDC_THREADLIST));
}

TEST_F(ScanTest, EscPressedBeforeTheRefreshIsIgnored)
{
    pressEsc();
    dropKeyMessages();
    const std::string root = tree("basic");
    refresh(root);
    EXPECT_TRUE(m_boxes.empty());
    expectRows(expectedRows(root, basicTitles()));
}

// Esc pressed after the first row and again at every question, each answered
// No: every entry after that row is polled once, "." and "..", dot folders
// and files of any kind alike, and the search goes on to the end.
TEST_F(ScanTest, EscIsPolledBeforeEveryEntry)
{
    const std::string root = tree("basic");
    std::vector<Entry> entries;
    walkEntries(root, &entries);
    const std::vector<Row> want = expectedRows(root, basicTitles());
    ASSERT_FALSE(want.empty());
    size_t first = 0;
    while (entries[first].path != want[0].path) {
        ++first;
    }
    const size_t polled = entries.size() - first - 1;
    ASSERT_GT(polled, 20u);

    Spy::s_onAdded = [](LRESULT index) {
        if (index == 0) {
            pressEsc();
        }
    };
    std::vector<int> rowsAtQuestion;
    m_answer = [&](const Box&) {
        rowsAtQuestion.push_back(rowCount());
        pressEsc();
        return IDNO;
    };
    refresh(root);

    expectRows(want);
    ASSERT_EQ(m_boxes.size(), polled);
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        const Box& b = m_boxes[i];
        EXPECT_EQ(b.text, kEscQuestion);
        EXPECT_EQ(b.type, kEscType);
        // Asked before entry first + 1 + i: the title names the folder
        // entered last, also when its clock had not come round yet.
        EXPECT_EQ(b.caption, titleAfter(root, entries, first + 1 + i)) << "question " << i;
    }
    // The question after the first row comes before anything else is listed.
    ASSERT_FALSE(rowsAtQuestion.empty());
    EXPECT_EQ(rowsAtQuestion[0], 1);
    EXPECT_TRUE(isOpen());
}

bool escapeQueued()
{
    MSG msg;
    return ::PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) && msg.wParam == VK_ESCAPE;
}

// A real message box would take the press's queued key as its answer before
// the user saw it; the poll takes it out of the queue first.
TEST_F(ScanTest, QuestionFindsNoQueuedEscape)
{
    bool queued = false;
    Spy::s_onAdded = [&](LRESULT index) {
        if (index != 0) {
            return;
        }
        pressEsc();
        for (int i = 0; i < 100 && !queued; ++i) {
            queued = escapeQueued();
            if (!queued) {
                ::Sleep(10);
            }
        }
    };
    std::vector<bool> queuedAtQuestion;
    m_answer = [&](const Box&) {
        queuedAtQuestion.push_back(escapeQueued());
        return IDYES;
    };
    refresh(tree("basic"));

    ASSERT_TRUE(queued) << "the key press did not reach the dialog's thread";
    EXPECT_EQ(queuedAtQuestion, std::vector<bool>{false});
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(ScanTest, YesBeforeTheFirstLogEndsWithTheEmptyListWarning)
{
    bool pressed = false;
    Spy::s_onTitle = [&](const std::string& t) {
        if (!pressed && t.compare(0, sizeof kTitlePrefix - 1, kTitlePrefix) == 0) {
            pressed = true;
            pressEsc();
        }
    };
    m_answer = [](const Box&) { return IDYES; };
    refresh(tree("basic"));

    EXPECT_EQ(rowCount(), 0);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, kEscQuestion);
    EXPECT_EQ(m_boxes[0].type, kEscType);
    EXPECT_EQ(m_boxes[1].text, kNoLogs);
    EXPECT_EQ(::GetFocus(), item(IDC_BROWSE));
    EXPECT_TRUE(isOpen());
}

// The thousandth row lies inside "sub", which holds more logs after it: Esc
// pressed at that question stops the search there, and nothing after "sub"
// in the top folder is examined.
TEST_F(ScanTest, StopInsideASubfolderEndsTheWholeRefresh)
{
    const std::string root = tree("nested");
    std::map<std::string, const char*> table{{"other\\o.dat", "other"}};
    std::vector<std::string> storage;
    storage.reserve(5 + 1010);
    auto add = [&](const char* folder, char letter, int i) {
        char name[32], title[16];
        std::snprintf(name, sizeof name, "%s%c%04d.dat", folder, letter, i);
        std::snprintf(title, sizeof title, "%c %04d", letter, i);
        storage.push_back(title);
        table[name] = storage.back().c_str();
    };
    for (int i = 0; i < 5; ++i) {
        add("", 'r', i);
    }
    for (int i = 0; i < 1010; ++i) {
        add("sub\\", 's', i);
    }
    const std::vector<Row> all = expectedRows(root, table);
    ASSERT_EQ(all.size(), 1016u);

    m_answer = [&](const Box& b) {
        if (b.text == kThousand) {
            pressEsc();
        }
        return IDYES;
    };
    refresh(root);

    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, kThousand);
    EXPECT_EQ(m_boxes[1].text, kEscQuestion);
    expectRows(std::vector<Row>(all.begin(), all.begin() + 1000));
    EXPECT_EQ(paths().back().compare(0, root.size() + 5, root + "\\sub\\"), 0);
    EXPECT_EQ(::GetFocus(), item(IDC_THREADLIST));
}

struct LinkCase {
    const char* tree;
    std::vector<std::string> logs; // below the tree, sorted
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.tree;
}

class FolderLinks : public ScanTest, public ::testing::WithParamInterface<LinkCase> {};

// A link back to the folder itself or to a folder above is not followed
// (each log is listed once); links to folders that are not above them are
// followed like folders, even when they lead to a folder listed already.
TEST_P(FolderLinks, ListEachLogOnceUnlessTheyLeadElsewhere)
{
    const LinkCase c = GetParam();
    const std::string root = tree(c.tree);
    refresh(root);

    std::vector<std::string> got = paths();
    EXPECT_EQ(static_cast<int>(got.size()), rowCount());
    for (std::string& p : got) {
        p.erase(0, root.size() + 1);
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.logs);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(::GetFocus(), item(IDC_THREADLIST));
}

INSTANTIATE_TEST_SUITE_P(Trees, FolderLinks,
                         ::testing::Values(
                             // sub\back -> ..
                             LinkCase{"loop", {"a.dat", "sub\\b.dat"}},
                             // l1 -> ., l2 -> .
                             LinkCase{"twodots", {"a.dat", "sub\\b.dat"}},
                             // again -> real, far -> ..\links-outside
                             LinkCase{"links", {"a.dat", "again\\r.dat", "far\\o.dat", "real\\r.dat"}}),
                         [](const ::testing::TestParamInfo<LinkCase>& p) { return std::string(p.param.tree); });

// Wine opens these names as devices, and a read of aux or com1 waits for
// ever: they are passed over like files that cannot be opened.
TEST_F(ScanTest, FilesNamedLikeDevicesArePassedOver)
{
    const std::string root = tree("devices");
    const std::map<std::string, const char*> titles = {
        {"a.dat", "devices a"},  {"aux.dat", nullptr},    {"com1.dat", nullptr},
        {"sub\\AUX.DAT", nullptr}, {"sub\\b.dat", "devices b"},
    };
    refresh(root);
    expectRows(expectedRows(root, titles));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(::GetFocus(), item(IDC_THREADLIST));
}

TEST_F(ScanTest, EntriesWhosePathWouldNotFitArePassedOver)
{
    const std::string root = tree("long");
    std::vector<std::string> want;
    std::string d = root;
    for (int level = 1; level <= 6; ++level) {
        d += "\\" + std::to_string(level) + std::string(59, 'd');
        if (d.size() + 4 > 259) {
            break;
        }
        for (const std::string& log : {std::string("t.dat"), std::string(120, 'n') + ".dat"}) {
            if (d.size() + 1 + log.size() <= 259) {
                want.push_back(d + "\\" + log);
            }
        }
    }
    ASSERT_GE(want.size(), 2u);
    ASSERT_LT(want.size(), 12u);
    refresh(root);

    std::vector<std::string> got = paths();
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_TRUE(m_boxes.empty());
}

struct EscAnswerCase {
    const char* name;
    int answer;
    bool goesOn;
};

void PrintTo(const EscAnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class EscAnswer : public ScanTest, public ::testing::WithParamInterface<EscAnswerCase> {};

// Only No lets the search go on: Yes, Cancel (Wine's Yes/No box ends with
// it when Esc is pressed on the box) and a box that could not be shown all
// stop it, with the first row listed.
TEST_P(EscAnswer, OnlyNoGoesOn)
{
    const EscAnswerCase c = GetParam();
    const std::string root = tree("basic");
    const std::vector<Row> want = expectedRows(root, basicTitles());
    Spy::s_onAdded = [](LRESULT index) {
        if (index == 0) {
            pressEsc();
        }
    };
    m_answer = [&](const Box&) { return c.answer; };
    refresh(root);

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, kEscQuestion);
    EXPECT_EQ(m_boxes[0].type, kEscType);
    expectRows(c.goesOn ? want : std::vector<Row>(want.begin(), want.begin() + 1));
    EXPECT_EQ(::GetFocus(), item(IDC_THREADLIST));
    EXPECT_TRUE(isOpen());
}

INSTANTIATE_TEST_SUITE_P(Answers, EscAnswer,
                         ::testing::Values(EscAnswerCase{"Yes", IDYES, false}, EscAnswerCase{"No", IDNO, true},
                                           EscAnswerCase{"Cancel", IDCANCEL, false},
                                           EscAnswerCase{"FailedBox", 0, false}),
                         [](const ::testing::TestParamInfo<EscAnswerCase>& p) { return std::string(p.param.name); });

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

class ListAtBox : public ScanTest, public ::testing::WithParamInterface<BoxCase> {};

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
                         [](const ::testing::TestParamInfo<BoxCase>& p) { return std::string(p.param.name); });

struct EnteredCase {
    const char* name;
    const char* text;
    int refusedRow; // the row the list refuses; -1: none
};

void PrintTo(const EnteredCase& c, std::ostream* os)
{
    *os << c.name;
}

class BoxInAFolderJustEntered : public ScanTest, public ::testing::WithParamInterface<EnteredCase> {};

// Every folder of this tree holds one log and is searched in a fraction of
// the title's interval, so the title of the folder just entered is still
// waiting when its log's row is refused, or is the 1000th: the box finds it
// set all the same.
TEST_P(BoxInAFolderJustEntered, FindsItsTitle)
{
    const EnteredCase c = GetParam();
    const std::string root = tree("folders");
    if (c.refusedRow >= 0) {
        static int s_refusedRow;
        s_refusedRow = c.refusedRow;
        Spy::s_addString = [](HWND h, WPARAM w, LPARAM l) -> LRESULT {
            if (::SendMessageA(h, LB_GETCOUNT, 0, 0) >= s_refusedRow) {
                return LB_ERRSPACE;
            }
            return Spy::originalAdd(h, w, l);
        };
    }
    m_answer = [](const Box&) { return IDNO; };
    refresh(root);

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, c.text);
    // The log whose row was refused, or the 1000th.
    std::vector<Entry> entries;
    walkEntries(root, &entries);
    int logs = 0;
    size_t through = 0;
    while (through < entries.size() && logs <= (c.refusedRow >= 0 ? c.refusedRow : 999)) {
        logs += entries[through++].directory ? 0 : 1;
    }
    EXPECT_EQ(m_boxes[0].caption, titleAfter(root, entries, through));
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxInAFolderJustEntered,
                         ::testing::Values(EnteredCase{"ThousandQuestion", kThousand, -1},
                                           EnteredCase{"TooMany", kTooMany, 150}),
                         [](const ::testing::TestParamInfo<EnteredCase>& p) {
                             return std::string(p.param.name);
                         });

// While rows arrive the list is painted every few rows, not for each one,
// and once more at the end, so that the last rows show too.
TEST_F(ScanTest, ListIsPaintedWhileRowsArrive)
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
