// The folder scan without the dialog: the real folder trees (written at
// build time by make_scan_trees.py), a stand-in for the list and the screen
// that records every call of the scan in order and answers its questions,
// and the Esc key pressed for real while a window of the test's own is in
// front.
#include "threadlist/Scan.h"

#include "tests/operation/EscapeWindow.h"
#include "tests/support/InOrder.h"
#include "tests/support/Messages.h"
#include "tests/threadlist/RecordingScanView.h"
#include "tests/threadlist/ScanTrees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace scantrees;
using dialogtest::inOrderWithin;
using inputtest::EscapeWindow;
using scantest::Call;
using scantest::RecordingScanView;

// Presses Esc for real; a press that does not arrive fails the test.
void pressEsc()
{
    EXPECT_TRUE(EscapeWindow::press()) << "the key press did not reach the test's thread";
}

class Scan : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_window.made()); }
    void TearDown() override { ::GetAsyncKeyState(VK_ESCAPE); }

    // Scans `folder` as Refresh does: one whole scan, the top folder, its
    // end; the scan's result. Every scan ends alike: the end of the rows
    // once, after everything else but the last paint and a title that
    // waited; and every question comes right after a paint.
    int scan(const std::string& folder)
    {
        WholeScan::Clock clock = m_clock;
        if (!clock) {
            clock = [] { return ::GetTickCount(); };
        }
        int result = 0;
        {
            WholeScan whole(m_view, clock);
            result = ScanFolder(whole, folder.c_str());
            whole.end();
        }
        dialogtest::dropKeyMessages();

        const std::vector<Call>& log = m_view.log;
        const auto end =
            std::find_if(log.begin(), log.end(), [](const Call& c) { return c.kind == Call::endRows; });
        EXPECT_EQ(m_view.calls(Call::endRows).size(), 1u);
        if (end != log.end()) {
            EXPECT_TRUE(end + 1 != log.end() && end[1].kind == Call::paint) << "the last paint follows";
            const auto rest =
                std::count_if(end + 1, log.end(), [](const Call& c) { return c.kind != Call::title; });
            EXPECT_EQ(rest, 1) << "after the last paint, a title at most";
        }
        for (auto c = log.begin(); c != log.end(); ++c) {
            if (c->kind == Call::ask) {
                EXPECT_TRUE(c != log.begin() && c[-1].kind == Call::paint) << "question " << c->text;
            }
        }
        return result;
    }

    void expectRows(const std::vector<Row>& rows)
    {
        EXPECT_EQ(m_view.rows, titlesOf(rows));
        EXPECT_EQ(m_view.paths, pathsOf(rows));
    }

    std::vector<Call> questions() const { return m_view.calls(Call::ask); }

    // The title last set before each question.
    std::vector<std::string> titlesAtQuestions() const
    {
        std::vector<std::string> out;
        std::string title;
        for (const Call& c : m_view.log) {
            if (c.kind == Call::title) {
                title = c.text;
            } else if (c.kind == Call::ask) {
                out.push_back(title);
            }
        }
        return out;
    }

    // Presses Esc once the first row is listed.
    void pressEscAfterTheFirstRow()
    {
        m_view.onAdded = [](int index) {
            if (index == 0) {
                pressEsc();
            }
        };
    }

    // In front while the test runs, so that a pressed key reaches its queue.
    EscapeWindow m_window;
    RecordingScanView m_view;
    // The clock of the scan; the system's when empty.
    WholeScan::Clock m_clock;
};

TEST_F(Scan, ListsAcceptedLogsDepthFirstInEnumerationOrder)
{
    const std::string root = tree("basic");
    const std::vector<Row> want = expectedRows(root, basicTitles());
    ASSERT_EQ(want.size(), 13u);

    EXPECT_EQ(scan(root), 0);

    expectRows(want);
    EXPECT_TRUE(questions().empty());
    EXPECT_TRUE(m_view.calls(Call::select).empty());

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
    // be passed over, and the one entered last at the end.
    std::vector<std::string> folderTitles{searching(root)};
    std::vector<Entry> entries;
    walkEntries(root, &entries);
    for (const Entry& e : entries) {
        const std::string name = e.path.substr(e.path.find_last_of('\\') + 1);
        if (e.directory && name[0] != '.') {
            folderTitles.push_back(searching(e.path));
        }
    }
    const std::vector<std::string> titles = m_view.titles();
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles.front(), folderTitles.front());
    EXPECT_EQ(titles.back(), folderTitles.back());
    EXPECT_TRUE(inOrderWithin(titles, folderTitles)) << ::testing::PrintToString(titles);
}

// Folders met faster than the title's clock: the title is set once per
// interval, besides the first folder's, the one set for the 1000 question
// and the last one's. The clock moves 1 ms with every row, one row a folder.
TEST_F(Scan, TitleIsSetOnAClockWhileFoldersGoBy)
{
    const std::string root = tree("folders");
    DWORD now = 0;
    m_clock = [&] { return now; };
    m_view.onAdded = [&](int) { ++now; };
    m_view.answer = [](const std::string&, UINT) { return IDYES; }; // the 1000 question
    EXPECT_EQ(scan(root), 0);

    ASSERT_EQ(m_view.rows.size(), 1001u);
    const std::vector<std::string> titles = m_view.titles();
    EXPECT_LE(titles.size(), now / PROGRESS_INTERVAL_MS + 4);
    EXPECT_GE(titles.size(), now / PROGRESS_INTERVAL_MS - 1) << "the title keeps up with the folders";
    ASSERT_GE(titles.size(), 3u);
    EXPECT_EQ(titles.front(), searching(root));
    std::vector<Entry> entries;
    walkEntries(root, &entries);
    EXPECT_EQ(titles.back(), titleAfter(root, entries, entries.size()));
}

// The rows listed before each paint of the list up to the end of the rows,
// and the rows after the last of those paints.
struct Paints {
    std::vector<size_t> rowsBefore;
    size_t rest = 0;
};

Paints paintsOf(const std::vector<Call>& log)
{
    Paints p;
    for (const Call& call : log) {
        if (call.kind == Call::row) {
            ++p.rest;
        } else if (call.kind == Call::paint) {
            p.rowsBefore.push_back(p.rest);
            p.rest = 0;
        } else if (call.kind == Call::endRows) {
            break;
        }
    }
    return p;
}

// The list is painted when rows wait and the interval has passed since its
// last paint, and once more at the end. The clock moves `step` ms with every
// row.
TEST_F(Scan, ListIsPaintedOnItsClockWhileRowsArrive)
{
    struct Case {
        DWORD step;
        size_t rowsPerPaint;
    };
    for (const Case c : {Case{15, 3}, Case{10, 4}, Case{39, 2}, Case{40, 1}, Case{100, 1}}) {
        SCOPED_TRACE(c.step);
        m_view = RecordingScanView();
        DWORD now = 0;
        m_clock = [&] { return now; };
        m_view.onAdded = [&](int) { now += c.step; };
        EXPECT_EQ(scan(tree("many999")), 0);

        ASSERT_EQ(m_view.rows.size(), 999u);
        const Paints p = paintsOf(m_view.log);
        EXPECT_EQ(p.rowsBefore, std::vector<size_t>(999 / c.rowsPerPaint, c.rowsPerPaint));
        EXPECT_EQ(p.rest, 999 % c.rowsPerPaint) << "the rest waits for the last paint";
    }
}

// Time passes while folders are entered and files go by, but the list is
// painted on its clock only when rows wait. The clock moves a second with
// every title and every paint, and stands still with the rows.
TEST_F(Scan, ListIsNotPaintedOnItsClockWithoutRowsWaiting)
{
    DWORD now = 0;
    m_clock = [&] { return now; };
    m_view.onTitle = [&](const std::string&) { now += 1000; };
    m_view.onPaint = [&] { now += 1000; };
    EXPECT_EQ(scan(tree("basic")), 0);

    const Paints p = paintsOf(m_view.log);
    EXPECT_GE(p.rowsBefore.size(), 3u) << "painted as folders were entered after rows";
    for (size_t rows : p.rowsBefore) {
        EXPECT_GT(rows, 0u) << ::testing::PrintToString(p.rowsBefore);
    }
}

TEST_F(Scan, FolderEndingInBackslashGetsNoSecondOne)
{
    const std::string root = tree("basic");
    scan(root + "\\");
    expectRows(expectedRows(root, basicTitles()));
}

TEST_F(Scan, EmptyFolderTextSearchesTheCurrentFolder)
{
    char saved[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, saved);
    const std::string root = tree("basic");
    ASSERT_TRUE(::SetCurrentDirectoryA(root.c_str()));
    scan("");
    ::SetCurrentDirectoryA(saved);

    std::vector<Row> want = expectedRows(root, basicTitles());
    for (Row& r : want) {
        r.path.erase(0, root.size() + 1);
    }
    expectRows(want);
    EXPECT_EQ(m_view.titles().front(), searching(""));
}

TEST_F(Scan, MissingFolderListsNothingAndAsksNothing)
{
    const std::string folder = tree("no-such-folder");
    EXPECT_EQ(scan(folder), 0);
    EXPECT_TRUE(m_view.rows.empty());
    EXPECT_TRUE(questions().empty());
    EXPECT_EQ(m_view.titles(), std::vector<std::string>{searching(folder)});
}

// The rows whose paths the view remembers are selected as they are listed,
// each right after its row.
TEST_F(Scan, SelectsRememberedRowsAsTheyAreListed)
{
    const std::string root = tree("basic");
    const std::vector<Row> want = expectedRows(root, basicTitles());
    m_view.remembered = {root + "\\same2.dat", root + "\\" + kThreadFolder + "\\sub\\deep.dat",
                         root + "\\gone.dat"};
    scan(root);
    expectRows(want);

    std::vector<int> selected;
    for (size_t i = 0; i < m_view.log.size(); ++i) {
        const Call& c = m_view.log[i];
        if (c.kind != Call::select) {
            continue;
        }
        selected.push_back(c.index);
        ASSERT_GT(i, 0u);
        EXPECT_EQ(m_view.log[i - 1].kind, Call::row);
        EXPECT_EQ(m_view.log[i - 1].index, c.index);
        EXPECT_EQ(m_view.remembered.count(m_view.log[i - 1].path), 1u);
    }
    std::vector<int> wantSel;
    for (size_t i = 0; i < want.size(); ++i) {
        if (m_view.remembered.count(want[i].path) != 0) {
            wantSel.push_back(static_cast<int>(i));
        }
    }
    EXPECT_EQ(wantSel.size(), 2u);
    EXPECT_EQ(selected, wantSel);
}

struct ThousandCase {
    const char* tree;
    int answer;
    size_t rows;
    size_t questions;
};

void PrintTo(const ThousandCase& c, std::ostream* os)
{
    *os << c.tree << (c.answer == IDYES ? ", Yes" : ", No");
}

class ThousandQuestion : public Scan, public ::testing::WithParamInterface<ThousandCase> {};

TEST_P(ThousandQuestion, AskedOnceAtTheThousandthRow)
{
    const ThousandCase c = GetParam();
    size_t rowsAtQuestion = 0;
    m_view.answer = [&](const std::string&, UINT) {
        rowsAtQuestion = m_view.rows.size();
        return c.answer;
    };
    EXPECT_EQ(scan(tree(c.tree)), c.answer == IDNO ? -1 : 0);

    EXPECT_EQ(m_view.rows.size(), c.rows);
    EXPECT_EQ(m_view.paths.size(), c.rows);
    const std::vector<Call> asked = questions();
    ASSERT_EQ(asked.size(), c.questions);
    if (c.questions == 1) {
        EXPECT_EQ(asked[0].text, kThousand);
        EXPECT_EQ(asked[0].type, kThousandType);
        EXPECT_EQ(rowsAtQuestion, 1000u);
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, ThousandQuestion,
                         ::testing::Values(ThousandCase{"many999", IDYES, 999, 0},
                                           ThousandCase{"many1000", IDNO, 1000, 1},
                                           ThousandCase{"many1000", IDYES, 1000, 1}),
                         [](const ::testing::TestParamInfo<ThousandCase>& p) {
                             return std::string(p.param.tree) + (p.param.answer == IDYES ? "_Yes" : "_No");
                         });

TEST_F(Scan, RefusedRowStopsTheSearchAndKeepsTheRowsSoFar)
{
    const std::string root = tree("basic");
    const std::vector<Row> want = expectedRows(root, basicTitles());
    m_view.refuseFrom = 3;
    EXPECT_EQ(scan(root), -1);

    expectRows(std::vector<Row>(want.begin(), want.begin() + 3));
    const std::vector<Call> asked = questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, kTooMany);
    EXPECT_EQ(asked[0].type, kWarningType);
    // The fourth log was offered and refused.
    const std::vector<Call> added = m_view.calls(Call::row);
    ASSERT_EQ(added.size(), 4u);
    EXPECT_LT(added.back().index, 0);
    EXPECT_EQ(added.back().path, want[3].path);
}

// Esc pressed after the first row and again at every question, each answered
// No: every entry after that row is polled once, "." and "..", dot folders
// and files of any kind alike, and the search goes on to the end.
TEST_F(Scan, EscIsPolledBeforeEveryEntry)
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

    pressEscAfterTheFirstRow();
    std::vector<size_t> rowsAtQuestion;
    m_view.answer = [&](const std::string&, UINT) {
        rowsAtQuestion.push_back(m_view.rows.size());
        pressEsc();
        return IDNO;
    };
    EXPECT_EQ(scan(root), 0);

    expectRows(want);
    const std::vector<Call> asked = questions();
    const std::vector<std::string> titles = titlesAtQuestions();
    ASSERT_EQ(asked.size(), polled);
    for (size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].text, kEscQuestion);
        EXPECT_EQ(asked[i].type, kEscType);
        // Asked before entry first + 1 + i: the title names the folder
        // entered last, also when its clock had not come round yet.
        EXPECT_EQ(titles[i], titleAfter(root, entries, first + 1 + i)) << "question " << i;
    }
    // The question after the first row comes before anything else is listed.
    ASSERT_FALSE(rowsAtQuestion.empty());
    EXPECT_EQ(rowsAtQuestion[0], 1u);
}

// A real message box would take the press's queued key as its answer before
// the user saw it; the poll takes it out of the queue first.
TEST_F(Scan, QuestionFindsNoQueuedEscape)
{
    bool queued = false;
    m_view.onAdded = [&](int index) {
        if (index == 0) {
            queued = EscapeWindow::press();
        }
    };
    std::vector<bool> queuedAtQuestion;
    m_view.answer = [&](const std::string&, UINT) {
        queuedAtQuestion.push_back(EscapeWindow::escapeQueued());
        return IDYES;
    };
    scan(tree("basic"));

    ASSERT_TRUE(queued) << "the key press did not reach the test's thread";
    EXPECT_EQ(queuedAtQuestion, std::vector<bool>{false});
    EXPECT_EQ(m_view.rows.size(), 1u);
}

TEST_F(Scan, YesBeforeTheFirstLogListsNothing)
{
    bool pressed = false;
    m_view.onTitle = [&](const std::string& t) {
        if (!pressed && t.compare(0, sizeof kTitlePrefix - 1, kTitlePrefix) == 0) {
            pressed = true;
            pressEsc();
        }
    };
    m_view.answer = [](const std::string&, UINT) { return IDYES; };
    EXPECT_EQ(scan(tree("basic")), -1);

    EXPECT_TRUE(m_view.rows.empty());
    const std::vector<Call> asked = questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, kEscQuestion);
    EXPECT_EQ(asked[0].type, kEscType);
}

// The thousandth row lies inside "sub", which holds more logs after it: Esc
// pressed at that question stops the search there, and nothing after "sub"
// in the top folder is examined.
TEST_F(Scan, StopInsideASubfolderEndsTheWholeScan)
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

    m_view.answer = [&](const std::string& text, UINT) {
        if (text == kThousand) {
            pressEsc();
        }
        return IDYES;
    };
    EXPECT_EQ(scan(root), -1);

    const std::vector<Call> asked = questions();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, kThousand);
    EXPECT_EQ(asked[1].text, kEscQuestion);
    expectRows(std::vector<Row>(all.begin(), all.begin() + 1000));
    EXPECT_EQ(m_view.paths.back().compare(0, root.size() + 5, root + "\\sub\\"), 0);
}

struct LinkCase {
    const char* tree;
    std::vector<std::string> logs; // below the tree, sorted
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.tree;
}

class FolderLinks : public Scan, public ::testing::WithParamInterface<LinkCase> {};

// A link back to the folder itself or to a folder above is not followed
// (each log is listed once); links to folders that are not above them are
// followed like folders, even when they lead to a folder listed already.
TEST_P(FolderLinks, ListEachLogOnceUnlessTheyLeadElsewhere)
{
    const LinkCase c = GetParam();
    const std::string root = tree(c.tree);
    EXPECT_EQ(scan(root), 0);

    std::vector<std::string> got = m_view.paths;
    EXPECT_EQ(got.size(), m_view.rows.size());
    for (std::string& p : got) {
        p.erase(0, root.size() + 1);
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.logs);
    EXPECT_TRUE(questions().empty());
}

INSTANTIATE_TEST_SUITE_P(Trees, FolderLinks,
                         ::testing::Values(
                             // sub\back -> ..
                             LinkCase{"loop", {"a.dat", "sub\\b.dat"}},
                             // l1 -> ., l2 -> .
                             LinkCase{"twodots", {"a.dat", "sub\\b.dat"}},
                             // again -> real, far -> ..\links-outside
                             LinkCase{"links", {"a.dat", "again\\r.dat", "far\\o.dat", "real\\r.dat"}}),
                         [](const ::testing::TestParamInfo<LinkCase>& p) {
                             return std::string(p.param.tree);
                         });

// Wine opens these names as devices, and a read of aux or com1 waits for
// ever: they are passed over like files that cannot be opened.
TEST_F(Scan, FilesNamedLikeDevicesArePassedOver)
{
    const std::string root = tree("devices");
    const std::map<std::string, const char*> titles = {
        {"a.dat", "devices a"},    {"aux.dat", nullptr},        {"com1.dat", nullptr},
        {"sub\\AUX.DAT", nullptr}, {"sub\\b.dat", "devices b"},
    };
    EXPECT_EQ(scan(root), 0);
    expectRows(expectedRows(root, titles));
    EXPECT_TRUE(questions().empty());
}

TEST_F(Scan, EntriesWhosePathWouldNotFitArePassedOver)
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
    EXPECT_EQ(scan(root), 0);

    std::vector<std::string> got = m_view.paths;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_TRUE(questions().empty());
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

class EscAnswer : public Scan, public ::testing::WithParamInterface<EscAnswerCase> {};

// No lets the search go on, Yes stops it with the first row listed (the
// other answers, which stop as Yes does, are the Esc poll's own table in
// tests/input).
TEST_P(EscAnswer, OnlyNoGoesOn)
{
    const EscAnswerCase c = GetParam();
    const std::string root = tree("basic");
    const std::vector<Row> want = expectedRows(root, basicTitles());
    pressEscAfterTheFirstRow();
    m_view.answer = [&](const std::string&, UINT) { return c.answer; };
    EXPECT_EQ(scan(root), c.goesOn ? 0 : -1);

    const std::vector<Call> asked = questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, kEscQuestion);
    EXPECT_EQ(asked[0].type, kEscType);
    expectRows(c.goesOn ? want : std::vector<Row>(want.begin(), want.begin() + 1));
}

INSTANTIATE_TEST_SUITE_P(Answers, EscAnswer,
                         ::testing::Values(EscAnswerCase{"Yes", IDYES, false},
                                           EscAnswerCase{"No", IDNO, true}),
                         [](const ::testing::TestParamInfo<EscAnswerCase>& p) {
                             return std::string(p.param.name);
                         });

struct EnteredCase {
    const char* name;
    const char* text;
    int refusedRow; // the row the list refuses; -1: none
};

void PrintTo(const EnteredCase& c, std::ostream* os)
{
    *os << c.name;
}

class BoxInAFolderJustEntered : public Scan, public ::testing::WithParamInterface<EnteredCase> {};

// Every folder of this tree holds one log and is searched in a fraction of
// the title's interval, so the title of the folder just entered is still
// waiting when its log's row is refused, or is the 1000th: it is set before
// the box all the same.
TEST_P(BoxInAFolderJustEntered, FindsItsTitle)
{
    const EnteredCase c = GetParam();
    const std::string root = tree("folders");
    m_view.refuseFrom = c.refusedRow;
    m_view.answer = [](const std::string&, UINT) { return IDNO; };
    EXPECT_EQ(scan(root), -1);

    const std::vector<Call> asked = questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, c.text);
    // The log whose row was refused, or the 1000th.
    std::vector<Entry> entries;
    walkEntries(root, &entries);
    int logs = 0;
    size_t through = 0;
    while (through < entries.size() && logs <= (c.refusedRow >= 0 ? c.refusedRow : 999)) {
        logs += entries[through++].directory ? 0 : 1;
    }
    EXPECT_EQ(titlesAtQuestions()[0], titleAfter(root, entries, through));
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxInAFolderJustEntered,
                         ::testing::Values(EnteredCase{"ThousandQuestion", kThousand, -1},
                                           EnteredCase{"TooMany", kTooMany, 150}),
                         [](const ::testing::TestParamInfo<EnteredCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
