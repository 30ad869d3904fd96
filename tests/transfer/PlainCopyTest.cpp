// Copy under Wine: the real dialog sends the selected logs to the device
// library, which writes them into a flash image of the test's own.
#include "tests/transfer/TransferHarness.h"

#include "pieceif/image/PfiFile.h"

using transfertest::Box;
using transfertest::Call;
using transfertest::logText;
using Words = std::vector<std::string>;

namespace {

const char kConnecting[] = "P/ECEに接続中...";
const char kEscQuestion[] = "[Esc]キーが押されました。\nコピーを中断しますか？";
const UINT kQuestion = MB_YESNO | MB_ICONINFORMATION;

std::string progress(const std::string& display)
{
    return "[Esc]で中断：『" + display + "』をコピー中...";
}

std::string clashQuestion(int shared, const std::string& first)
{
    return "重複するコピー先のファイル名が" + std::to_string(shared) + "件あります（最初は「" + first +
           "」）。\n後のファイルで上書きされますが、コピーを続けますか？";
}

class PlainCopyTest : public transfertest::TransferTest {
protected:
    // Five selected logs, 1.dat to 5.dat (in `folder` below the logs when
    // given), titled "Log 1" to "Log 5".
    std::vector<std::string> addFive(const std::string& third = "", const std::string& folder = "")
    {
        std::vector<std::string> paths;
        for (int i = 1; i <= 5; ++i) {
            const std::string n = std::to_string(i);
            const std::string bytes = (i == 3 && !third.empty()) ? third : logText("Log " + n, "body " + n + "\n");
            paths.push_back(addLog((folder.empty() ? "" : folder + "\\") + n + ".dat", bytes));
            addSelectedRow(("Log " + n).c_str(), paths.back());
        }
        return paths;
    }

    void expectOnDevice(const std::string& name, const std::string& path)
    {
        std::string want, got;
        ASSERT_TRUE(transfertest::readFile(path, &want));
        ASSERT_TRUE(deviceFile(name, &got)) << name << " is not on the handheld";
        EXPECT_EQ(got, want) << name;
    }
};

TEST_F(PlainCopyTest, OneLogGoesOverUnderItsNormalisedName)
{
    const std::string bytes = logText("Thread one", "second<>line<>x<>y<>\n");
    const std::string path = addLog("1234567890.dat", bytes);
    addSelectedRow("Thread one", path);
    SetWindowTextA(hwnd(), "before");

    click(IDC_COPY);

    const std::vector<Call> c = calls();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].op, "ismInit");
    EXPECT_EQ(c[0].result, 0);
    EXPECT_EQ(c[1].op, "ismPFFSWrite");
    EXPECT_EQ(c[1].name, "12345678.dat");
    EXPECT_EQ(c[1].path, path);
    EXPECT_EQ(c[1].result, 0);
    EXPECT_EQ(c[2].op, "ismExit");
    expectOnDevice("12345678.dat", path);

    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_titles, (Words{"before", kConnecting, progress("Thread one"), "before"}));
    // The wait cursor from the first progress text to the last; the arrow
    // again once the busy state has put the title back.
    const HCURSOR wait = ::LoadCursor(nullptr, IDC_WAIT);
    ASSERT_EQ(m_titleCursors.size(), 4u);
    EXPECT_EQ(m_titleCursors[1], wait);
    EXPECT_EQ(m_titleCursors[2], wait);
    EXPECT_NE(::GetCursor(), wait);
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(hwnd(), IDC_THREADLIST));
    EXPECT_EQ(transfertest::toVector(MainDlgProbe::selPaths(*m_dlg)), Words{path});
}

TEST_F(PlainCopyTest, LogWithoutReadableTitleIsCopiedShowingItsPath)
{
    const std::string refused = addLog("Other-Format.DAT", "no separators here\n");
    const std::string untitled = addLog("untitled.dat", "a<>b<>c<>d<>\n");
    addSelectedRow("x", refused);
    addSelectedRow("y", untitled);

    click(IDC_COPY);

    EXPECT_TRUE(m_boxes.empty());
    ASSERT_GE(m_titles.size(), 3u);
    EXPECT_EQ(m_titles[1], progress(refused));
    EXPECT_EQ(m_titles[2], progress(""));
    expectOnDevice("other_fo.dat", refused);
    expectOnDevice("untitled.dat", untitled);
}

// Both copy commands, with nothing selected.
class NothingSelected : public transfertest::TransferTest,
                        public ::testing::WithParamInterface<int> {};

TEST_P(NothingSelected, WarnsAndNeverTouchesTheLibrary)
{
    MainDlgProbe::addRow(*m_dlg, "not selected", addLog("1.dat", logText("t")).c_str());

    click(GetParam());

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "スレッドが選択されていません。");
    EXPECT_EQ(m_boxes[0].type, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(m_titles.empty());
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(hwnd(), IDC_THREADLIST));
}

INSTANTIATE_TEST_SUITE_P(CopyCommands, NothingSelected, ::testing::Values(IDC_COPY, IDC_ZIPCOPY),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(param.param == IDC_COPY ? "Copy" : "ZipCopy");
                         });

TEST_F(PlainCopyTest, NoConnectionWritesNothingAndStillClosesOnce)
{
    addFive();
    ::SetEnvironmentVariableA("PIECEIF_IMAGE", scratch("missing.pfi").c_str());

    click(IDC_COPY);

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "P/ECEに接続できません。");
    EXPECT_EQ(m_boxes[0].type, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(callWords(), (Words{"ismInit 1000", "ismExit 0"}));
}

TEST_F(PlainCopyTest, FullHandheldAtTheThirdOfFiveKeepsTheFirstTwo)
{
    blankImage(pfi::FLASH_512K);
    // More than the small flash's whole file area.
    const std::string big = logText("Log 3", std::string(400 * 1024, 'x'));
    const std::vector<std::string> paths = addFive(big);

    click(IDC_COPY);

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "容量が一杯でファイルを書き込めません。");
    EXPECT_EQ(m_boxes[0].type, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(callWords(), (Words{"ismInit 0", "ismPFFSWrite 1.dat 0", "ismPFFSWrite 2.dat 0",
                                  "ismPFFSWrite 3.dat 1005", "ismExit 0"}));
    expectOnDevice("1.dat", paths[0]);
    expectOnDevice("2.dat", paths[1]);
    EXPECT_EQ(loadImage().list().size(), 2u);
}

// A write that the handheld refuses at the third of five logs, for a reason
// of the handheld's (its directory is full) or of the log's (it is gone
// since the listing): the copy stops there with that write's message and
// keeps the first two, and the title names the third log as the message
// shows.
TEST_F(PlainCopyTest, RefusedWriteAtTheThirdOfFiveStopsThere)
{
    struct Case {
        const char* why;
        bool fullDirectory;
        const char* message;
        int result;
    };
    const Case cases[] = {
        {"directory full", true, "ディレクトリが一杯でファイルを書き込めません。", 1006},
        {"log gone", false, "ファイルの書き込みに失敗しました。", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MainDlgProbe::threadList(*m_dlg).ResetContent();
        MainDlgProbe::allPaths(*m_dlg).RemoveAll();
        const std::vector<std::string> paths = addFive("", c.fullDirectory ? "full" : "gone");
        pfi::Image img = pfi::Image::blank(pfi::FLASH_2M);
        const int others = c.fullDirectory ? pfi::DIR_ENTRIES - 2 : 0;
        const std::uint8_t byte = 0;
        for (int i = 0; i < others; ++i) {
            ASSERT_EQ(img.writeFile(("o" + std::to_string(i)).c_str(), &byte, 1), pfi::OK);
        }
        ASSERT_TRUE(pfi::saveImage(imagePath().c_str(), img));
        if (!c.fullDirectory) {
            ASSERT_TRUE(::DeleteFileA(paths[2].c_str()));
        }
        ::DeleteFileA(scratch("trace.txt").c_str());
        m_boxes.clear();

        click(IDC_COPY);

        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, c.message);
        EXPECT_EQ(m_boxes[0].type, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(m_boxes[0].caption, progress(c.fullDirectory ? "Log 3" : paths[2]));
        EXPECT_EQ(callWords(), (Words{"ismInit 0", "ismPFFSWrite 1.dat 0", "ismPFFSWrite 2.dat 0",
                                      "ismPFFSWrite 3.dat " + std::to_string(c.result), "ismExit 0"}));
        expectOnDevice("1.dat", paths[0]);
        expectOnDevice("2.dat", paths[1]);
        EXPECT_EQ(loadImage().list().size(), static_cast<size_t>(others + 2));
    }
}

TEST_F(PlainCopyTest, EscAnsweredNoCopiesTheCurrentLogAndGoesOn)
{
    const std::vector<std::string> paths = addFive();
    pressEscWhenTitle(progress("Log 1"));
    answerInTurn({IDNO});

    click(IDC_COPY);

    // Asked once, before the second log; not again without a new press.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, kEscQuestion);
    EXPECT_EQ(m_boxes[0].type, kQuestion);
    EXPECT_EQ(callWords().size(), 7u);
    for (int i = 0; i < 5; ++i) {
        expectOnDevice(std::to_string(i + 1) + ".dat", paths[i]);
    }
}

TEST_F(PlainCopyTest, EscAnsweredYesStopsAndKeepsWhatWasCopied)
{
    const std::vector<std::string> paths = addFive();
    // Esc once the first log is under way, and again at the question, which
    // is answered No; the second question, before the third log, Yes.
    pressEscWhenTitle(progress("Log 1"));
    m_answer = [this](const Box&) {
        if (m_boxes.size() == 1) {
            transfertest::pressEsc();
            return IDNO;
        }
        return IDYES;
    };

    click(IDC_COPY);

    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, kEscQuestion);
    EXPECT_EQ(m_boxes[1].caption, progress("Log 2"));
    EXPECT_EQ(callWords(), (Words{"ismInit 0", "ismPFFSWrite 1.dat 0", "ismPFFSWrite 2.dat 0", "ismExit 0"}));
    EXPECT_EQ(loadImage().list().size(), 2u);
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(hwnd(), IDC_THREADLIST));
}

// Every answer to the Esc question: only No lets the copy go on. Cancel is
// what Wine's Yes/No box gives when Esc is pressed on it, 0 a box that could
// not be shown.
TEST_F(PlainCopyTest, OnlyNoToTheEscQuestionGoesOn)
{
    addFive();
    struct Case {
        int answer;
        size_t copied;
    };
    const Case cases[] = {{IDYES, 1}, {IDNO, 5}, {IDCANCEL, 1}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        blankImage(pfi::FLASH_2M);
        ::DeleteFileA(scratch("trace.txt").c_str());
        m_boxes.clear();
        pressEscWhenTitle(progress("Log 1"));
        answerInTurn({c.answer});

        click(IDC_COPY);

        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, kEscQuestion);
        EXPECT_EQ(m_boxes[0].type, kQuestion);
        EXPECT_EQ(loadImage().list().size(), c.copied);
        const Words words = callWords();
        EXPECT_EQ(words.size(), c.copied + 2);
        EXPECT_EQ(words.back(), "ismExit 0");
    }
}

TEST_F(PlainCopyTest, EscWhileConnectingAsksBeforeTheFirstLog)
{
    addFive();
    pressEscWhenTitle(kConnecting);
    answerInTurn({IDYES});

    click(IDC_COPY);

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, kEscQuestion);
    EXPECT_EQ(callWords(), (Words{"ismInit 0", "ismExit 0"}));
}

TEST_F(PlainCopyTest, EscBeforeTheClickDoesNotCount)
{
    addFive();
    dialogtest::pressEsc();

    click(IDC_COPY);

    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(loadImage().list().size(), 5u);
}

// Ten-digit thread logs that share their first eight digits meet on one
// device name, where the later would silently replace the earlier: the copy
// asks before it connects.
class NameClashTest : public PlainCopyTest {
protected:
    void run(int answer)
    {
        first = addLog("1040000001.dat", logText("first"));
        other = addLog("2222.dat", logText("other"));
        second = addLog("sub\\1040000002.dat", logText("second"));
        addSelectedRow("first", first);
        addSelectedRow("other", other);
        addSelectedRow("second", second);
        answerInTurn({answer});
        const std::string before = windowText(hwnd());

        click(IDC_COPY);

        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, clashQuestion(1, "10400000.dat"));
        EXPECT_EQ(m_boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2));
        // Asked before anything is under way: the title is still the one
        // from before the command.
        EXPECT_EQ(m_boxes[0].caption, before);
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(hwnd(), IDC_THREADLIST));
    }

    std::string first, other, second;
};

TEST_F(NameClashTest, YesCopiesAllTheLaterOneLast)
{
    run(IDYES);
    EXPECT_EQ(callWords(), (Words{"ismInit 0", "ismPFFSWrite 10400000.dat 0", "ismPFFSWrite 2222.dat 0",
                                  "ismPFFSWrite 10400000.dat 0", "ismExit 0"}));
    expectOnDevice("10400000.dat", second);
    expectOnDevice("2222.dat", other);
}

TEST_F(NameClashTest, NoEndsWithoutConnecting)
{
    run(IDNO);
    EXPECT_EQ(callWords(), Words{"ismExit 0"});
    EXPECT_TRUE(loadImage().list().empty());
}

// However many names are shared, the copy asks once: with the number of
// shared names and the first of them in the list's order.
TEST_F(PlainCopyTest, SharedNamesAreAskedAboutOnceForTheWholeCopy)
{
    for (const char* name : {"b.dat", "a.dat", "1040000001.dat", "1040000002.dat", "1040000003.dat", "A.DAT"}) {
        addSelectedRow(name, addLog(name[0] == 'A' ? "sub\\A.DAT" : name, logText(name)));
    }
    answerInTurn({IDYES});

    click(IDC_COPY);

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, clashQuestion(2, "a.dat"));
    EXPECT_EQ(m_boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2));
    EXPECT_EQ(loadImage().list().size(), 3u);
}

// Many clashing names, as ten-digit thread logs give: still one question.
TEST_F(PlainCopyTest, ManySharedNamesStillAskOnce)
{
    for (int i = 0; i < 300; ++i) {
        const std::string name = std::to_string(1000000000 + i * 5) + ".dat";
        addSelectedRow(name.c_str(), addLog(name, logText(name)));
    }
    answerInTurn({IDNO});

    click(IDC_COPY);

    ASSERT_EQ(m_boxes.size(), 1u);
    // Twenty logs on each of the names 10000000 to 10000014.
    EXPECT_EQ(m_boxes[0].text, clashQuestion(15, "10000000.dat"));
    EXPECT_EQ(callWords(), Words{"ismExit 0"});
}

} // namespace
