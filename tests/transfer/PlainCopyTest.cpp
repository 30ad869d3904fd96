// Copy, without the dialog: the selected logs go to the real device library,
// which writes them into a flash image of the test's own; the titles and
// questions go to a recording view.
#include "tests/transfer/CopyTest.h"
#include "tests/transfer/CopyTexts.h"

#include "pieceif/image/PfiFile.h"

using transfertest::askLine;
using transfertest::Call;
using transfertest::kConnecting;
using transfertest::logText;
using transfertest::titleLine;
using Words = std::vector<std::string>;

namespace {

const char kEscQuestion[] = "[Esc]キーが押されました。\nコピーを中断しますか？";
const UINT kQuestion = MB_YESNO | MB_ICONINFORMATION;
// The name-clash question: No is the default.
const UINT kClashQuestion = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;

std::string progress(const std::string& display)
{
    return "[Esc]で中断：『" + display + "』をコピー中...";
}

std::string clashQuestion(int shared, const std::string& first)
{
    return "重複するコピー先のファイル名が" + std::to_string(shared) + "件あります（最初は「" + first +
           "」）。\n後のファイルで上書きされますが、コピーを続けますか？";
}

class PlainCopyTest : public transfertest::CopyTest {
protected:
    // Five selected logs, 1.dat to 5.dat (in `folder` below the logs when
    // given), titled "Log 1" to "Log 5".
    std::vector<std::string> addFive(const std::string& third = "", const std::string& folder = "")
    {
        std::vector<std::string> paths;
        for (int i = 1; i <= 5; ++i) {
            const std::string n = std::to_string(i);
            const std::string bytes =
                (i == 3 && !third.empty()) ? third : logText("Log " + n, "body " + n + "\n");
            paths.push_back(addSelected((folder.empty() ? "" : folder + "\\") + n + ".dat", bytes));
        }
        return paths;
    }

    void expectOnDevice(const std::string& name, const std::string& path)
    {
        std::string want, got;
        ASSERT_TRUE(transfertest::readFile(path, &want));
        ASSERT_TRUE(m_files.deviceFile(name, &got)) << name << " is not on the handheld";
        EXPECT_EQ(got, want) << name;
    }
};

TEST_F(PlainCopyTest, OneLogGoesOverUnderItsNormalisedName)
{
    const std::string bytes = logText("Thread one", "second<>line<>x<>y<>\n");
    const std::string path = addSelected("1234567890.dat", bytes);

    EXPECT_EQ(copy(), 0);

    const std::vector<Call> c = m_files.calls();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].op, "ismInit");
    EXPECT_EQ(c[0].result, 0);
    EXPECT_EQ(c[1].op, "ismPFFSWrite");
    EXPECT_EQ(c[1].name, "12345678.dat");
    EXPECT_EQ(c[1].path, path);
    EXPECT_EQ(c[1].result, 0);
    EXPECT_EQ(c[2].op, "ismExit");
    expectOnDevice("12345678.dat", path);
    EXPECT_EQ(m_view.log, (Words{titleLine(kConnecting), titleLine(progress("Thread one"))}));
}

TEST_F(PlainCopyTest, LogWithoutReadableTitleIsCopiedShowingItsPath)
{
    const std::string refused = addSelected("Other-Format.DAT", "no separators here\n");
    const std::string untitled = addSelected("untitled.dat", "a<>b<>c<>d<>\n");

    EXPECT_EQ(copy(), 0);

    EXPECT_EQ(m_view.log,
              (Words{titleLine(kConnecting), titleLine(progress(refused)), titleLine(progress(""))}));
    expectOnDevice("other_fo.dat", refused);
    expectOnDevice("untitled.dat", untitled);
}

TEST_F(PlainCopyTest, NoConnectionWritesNothingAndStillClosesOnce)
{
    addFive();
    ::SetEnvironmentVariableA("PIECEIF_IMAGE", m_files.file("missing.pfi").c_str());

    EXPECT_EQ(copy(), -1);

    EXPECT_EQ(m_view.log, (Words{titleLine(kConnecting), askLine("P/ECEに接続できません。", IDOK)}));
    EXPECT_EQ(m_view.screen.questions[0].type, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(m_files.callWords(), (Words{"ismInit 1000", "ismExit 0"}));
}

TEST_F(PlainCopyTest, FullHandheldAtTheThirdOfFiveKeepsTheFirstTwo)
{
    m_files.blankImage(pfi::FLASH_512K);
    // More than the small flash's whole file area.
    const std::string big = logText("Log 3", std::string(400 * 1024, 'x'));
    const std::vector<std::string> paths = addFive(big);

    EXPECT_EQ(copy(), -1);

    ASSERT_EQ(m_view.screen.questions.size(), 1u);
    EXPECT_EQ(m_view.log.back(), askLine("容量が一杯でファイルを書き込めません。", IDOK));
    EXPECT_EQ(m_view.screen.questions[0].type, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(m_files.callWords(), (Words{"ismInit 0", "ismPFFSWrite 1.dat 0", "ismPFFSWrite 2.dat 0",
                                          "ismPFFSWrite 3.dat 1005", "ismExit 0"}));
    expectOnDevice("1.dat", paths[0]);
    expectOnDevice("2.dat", paths[1]);
    EXPECT_EQ(m_files.loadImage().list().size(), 2u);
}

// A write that the handheld refuses at the third of five logs, for a reason
// of the handheld's (its directory is full) or of the log's (it is gone
// since the listing): the copy stops there with that write's message and
// keeps the first two, and the title names the third log as the message
// shows.
struct RefusedCase {
    const char* name;
    bool fullDirectory;
    const char* message;
    int result;
};

class RefusedWrite : public PlainCopyTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedWrite, AtTheThirdOfFiveStopsThere)
{
    const RefusedCase& c = GetParam();
    const std::vector<std::string> paths = addFive();
    pfi::Image img = pfi::Image::blank(pfi::FLASH_2M);
    const int others = c.fullDirectory ? pfi::DIR_ENTRIES - 2 : 0;
    const std::uint8_t byte = 0;
    for (int i = 0; i < others; ++i) {
        ASSERT_EQ(img.writeFile(("o" + std::to_string(i)).c_str(), &byte, 1), pfi::OK);
    }
    ASSERT_TRUE(pfi::saveImage(m_files.imagePath().c_str(), img));
    if (!c.fullDirectory) {
        ASSERT_TRUE(::DeleteFileA(paths[2].c_str()));
    }

    EXPECT_EQ(copy(), -1);

    ASSERT_EQ(m_view.screen.questions.size(), 1u);
    EXPECT_EQ(m_view.log.back(), askLine(c.message, IDOK));
    EXPECT_EQ(m_view.screen.questions[0].type, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(m_view.captions[0], progress(c.fullDirectory ? "Log 3" : paths[2]));
    EXPECT_EQ(m_files.callWords(), (Words{"ismInit 0", "ismPFFSWrite 1.dat 0", "ismPFFSWrite 2.dat 0",
                                          "ismPFFSWrite 3.dat " + std::to_string(c.result), "ismExit 0"}));
    expectOnDevice("1.dat", paths[0]);
    expectOnDevice("2.dat", paths[1]);
    EXPECT_EQ(m_files.loadImage().list().size(), static_cast<size_t>(others + 2));
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, RefusedWrite,
    ::testing::Values(RefusedCase{"DirectoryFull", true, "ディレクトリが一杯でファイルを書き込めません。",
                                  1006},
                      RefusedCase{"LogGone", false, "ファイルの書き込みに失敗しました。", 1000}),
    [](const ::testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.name); });

TEST_F(PlainCopyTest, EscAnsweredNoCopiesTheCurrentLogAndGoesOn)
{
    const std::vector<std::string> paths = addFive();
    pressEscWhenTitle(progress("Log 1"));
    m_view.screen.answers = {IDNO};

    EXPECT_EQ(copy(), 0);

    // Asked once, before the second log; not again without a new press.
    ASSERT_EQ(m_view.screen.questions.size(), 1u);
    EXPECT_EQ(m_view.screen.questions[0].text, kEscQuestion);
    EXPECT_EQ(m_view.screen.questions[0].type, kQuestion);
    EXPECT_EQ(m_view.captions[0], progress("Log 1"));
    EXPECT_EQ(m_files.callWords().size(), 7u);
    for (int i = 0; i < 5; ++i) {
        expectOnDevice(std::to_string(i + 1) + ".dat", paths[i]);
    }
}

TEST_F(PlainCopyTest, EscAnsweredYesStopsAndKeepsWhatWasCopied)
{
    addFive();
    // Esc once the first log is under way, and again at the question, which
    // is answered No; the second question, before the third log, Yes.
    pressEscWhenTitle(progress("Log 1"));
    m_view.screen.answers = {IDNO, IDYES};
    m_view.onAsk = [this](const std::string&) {
        if (m_view.screen.questions.size() == 1) {
            pressEsc();
        }
    };

    EXPECT_EQ(copy(), -1);

    ASSERT_EQ(m_view.screen.questions.size(), 2u);
    EXPECT_EQ(m_view.log.back(), askLine(kEscQuestion, IDYES));
    EXPECT_EQ(m_view.captions[1], progress("Log 2"));
    EXPECT_EQ(m_files.callWords(),
              (Words{"ismInit 0", "ismPFFSWrite 1.dat 0", "ismPFFSWrite 2.dat 0", "ismExit 0"}));
    EXPECT_EQ(m_files.loadImage().list().size(), 2u);
}

TEST_F(PlainCopyTest, EscWhileConnectingAsksBeforeTheFirstLog)
{
    addFive();
    pressEscWhenTitle(kConnecting);
    m_view.screen.answers = {IDYES};

    EXPECT_EQ(copy(), -1);

    EXPECT_EQ(m_view.log, (Words{titleLine(kConnecting), askLine(kEscQuestion, IDYES)}));
    EXPECT_EQ(m_files.callWords(), (Words{"ismInit 0", "ismExit 0"}));
}

// Ten-digit thread logs that share their first eight digits meet on one
// device name, where the later would silently replace the earlier: the copy
// asks before it connects, before any title.
class NameClashTest : public PlainCopyTest {
protected:
    void SetUp() override
    {
        PlainCopyTest::SetUp();
        first = addSelected("1040000001.dat", logText("first"));
        other = addSelected("2222.dat", logText("other"));
        second = addSelected("sub\\1040000002.dat", logText("second"));
    }

    void expectAsked(int answer)
    {
        ASSERT_FALSE(m_view.log.empty());
        EXPECT_EQ(m_view.log[0], askLine(clashQuestion(1, "10400000.dat"), answer));
        // a question about overwriting: the question icon, as the scan's
        // "carry on?" has
        EXPECT_EQ(m_view.screen.questions[0].type, kClashQuestion);
        EXPECT_EQ(m_view.screen.questions.size(), 1u);
    }

    std::string first, other, second;
};

TEST_F(NameClashTest, YesCopiesAllTheLaterOneLast)
{
    m_view.screen.answers = {IDYES};

    EXPECT_EQ(copy(), 0);

    expectAsked(IDYES);
    EXPECT_EQ(m_files.callWords(),
              (Words{"ismInit 0", "ismPFFSWrite 10400000.dat 0", "ismPFFSWrite 2222.dat 0",
                     "ismPFFSWrite 10400000.dat 0", "ismExit 0"}));
    expectOnDevice("10400000.dat", second);
    expectOnDevice("2222.dat", other);
}

TEST_F(NameClashTest, NoEndsWithoutConnecting)
{
    m_view.screen.answers = {IDNO};

    EXPECT_EQ(copy(), -1);

    expectAsked(IDNO);
    EXPECT_EQ(m_view.log.size(), 1u) << "no title after the question";
    EXPECT_EQ(m_files.callWords(), Words{"ismExit 0"});
    EXPECT_TRUE(m_files.loadImage().list().empty());
}

// However many names are shared, the copy asks once: with the number of
// shared names and the first of them in the list's order.
TEST_F(PlainCopyTest, SharedNamesAreAskedAboutOnceForTheWholeCopy)
{
    for (const char* name :
         {"b.dat", "a.dat", "1040000001.dat", "1040000002.dat", "1040000003.dat", "A.DAT"}) {
        addSelected(name[0] == 'A' ? "sub\\A.DAT" : name, logText(name));
    }
    m_view.screen.answers = {IDYES};

    EXPECT_EQ(copy(), 0);

    ASSERT_EQ(m_view.screen.questions.size(), 1u);
    EXPECT_EQ(m_view.screen.questions[0].text, clashQuestion(2, "a.dat"));
    EXPECT_EQ(m_view.screen.questions[0].type, kClashQuestion);
    EXPECT_EQ(m_files.loadImage().list().size(), 3u);
}

// Many clashing names, as ten-digit thread logs give: still one question.
TEST_F(PlainCopyTest, ManySharedNamesStillAskOnce)
{
    for (int i = 0; i < 300; ++i) {
        addSelected(std::to_string(1000000000 + i * 5) + ".dat", logText("log"));
    }
    m_view.screen.answers = {IDNO};

    EXPECT_EQ(copy(), -1);

    // Twenty logs on each of the names 10000000 to 10000014.
    EXPECT_EQ(m_view.log, Words{askLine(clashQuestion(15, "10000000.dat"), IDNO)});
    EXPECT_EQ(m_files.callWords(), Words{"ismExit 0"});
}

} // namespace
