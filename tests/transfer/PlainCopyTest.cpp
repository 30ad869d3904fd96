// Copy under Wine: the real dialog sends the selected logs to the device
// library, which writes them into a flash image of the test's own.
#include "tests/transfer/TransferHarness.h"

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
    // Five selected logs, 1.dat to 5.dat, titled "Log 1" to "Log 5".
    std::vector<std::string> addFive(const std::string& third = "")
    {
        std::vector<std::string> paths;
        for (int i = 1; i <= 5; ++i) {
            const std::string n = std::to_string(i);
            const std::string bytes = (i == 3 && !third.empty()) ? third : logText("Log " + n, "body " + n + "\n");
            paths.push_back(addLog(n + ".dat", bytes));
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

// The library's answer to the writes from the third log's on, set when the
// third log's progress text appears.
const char* g_forcedResult = nullptr;

LRESULT CALLBACK forceAtThird(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && cwp->message == WM_SETTEXT && cwp->lParam != 0 &&
        std::string(reinterpret_cast<const char*>(cwp->lParam)) == progress("Log 3")) {
        ::SetEnvironmentVariableA("PIECEIF_FORCE_WRITE", g_forcedResult);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(PlainCopyTest, RefusedWriteAtTheThirdOfFiveStopsThere)
{
    const std::vector<std::string> paths = addFive();
    struct Case {
        const char* result;
        const char* message;
    };
    const Case cases[] = {
        {"1006", "ディレクトリが一杯でファイルを書き込めません。"},
        {"1007", "ファイル名が不正です。"},
        {"-5", "ファイルの書き込みに失敗しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        blankImage(pfi::FLASH_2M);
        ::DeleteFileA(scratch("trace.txt").c_str());
        m_boxes.clear();
        g_forcedResult = c.result;
        HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, forceAtThird, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(hook, nullptr);

        click(IDC_COPY);
        ::UnhookWindowsHookEx(hook);
        ::SetEnvironmentVariableA("PIECEIF_FORCE_WRITE", nullptr);

        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, c.message);
        EXPECT_EQ(m_boxes[0].type, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(callWords(), (Words{"ismInit 0", "ismPFFSWrite 1.dat 0", "ismPFFSWrite 2.dat 0",
                                      "ismPFFSWrite 3.dat " + std::string(c.result), "ismExit 0"}));
        expectOnDevice("1.dat", paths[0]);
        expectOnDevice("2.dat", paths[1]);
        EXPECT_EQ(loadImage().list().size(), 2u);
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
    pressEscWhenTitle(progress("Log 2"));
    answerInTurn({IDYES});

    click(IDC_COPY);

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, kEscQuestion);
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

        click(IDC_COPY);

        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, clashQuestion(1, "10400000.dat"));
        EXPECT_EQ(m_boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2));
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
