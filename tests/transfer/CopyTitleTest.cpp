// The progress title of both copies: set on a clock while logs go by,
// current at every question, and current soon after a long log has begun.
// The questions are answered by the recording view, and Esc is pressed for
// real.
#include "tests/transfer/CopyTest.h"
#include "tests/transfer/CopyTexts.h"

#include "tests/support/InOrder.h"

#include <algorithm>

using dialogtest::inOrderWithin;
using transfertest::kConnecting;
using transfertest::kSending;
using transfertest::logText;
using Words = std::vector<std::string>;

namespace {

class CopyTitleTest : public transfertest::CopyTest {
protected:
    // Selected logs 1.dat, 2.dat, ... titled "Log 1", "Log 2", ...
    void addLogs(int count)
    {
        for (int i = 1; i <= count; ++i) {
            const std::string n = std::to_string(i);
            addSelected(n + ".dat", logText("Log " + n));
        }
    }

    const std::vector<std::string>& titles() const { return m_view.screen.titles; }
};

// Both copies: the plain copy (false) and the compressed one (true).
class EitherCopy : public CopyTitleTest, public ::testing::WithParamInterface<bool> {
protected:
    bool zip() const { return GetParam(); }
    int run() { return zip() ? zipCopy() : copy(); }
    std::string progress(const std::string& display) const
    {
        return "[Esc]で中断：『" + display + "』を" + (zip() ? "圧縮" : "コピー") + "中...";
    }
    // Every title a copy of `count` logs asks for, in order.
    Words askedFor(int count) const
    {
        Words out;
        if (!zip()) {
            out.push_back(kConnecting);
        }
        for (int i = 1; i <= count; ++i) {
            out.push_back(progress("Log " + std::to_string(i)));
        }
        if (zip()) {
            out.push_back(kConnecting);
            out.push_back(kSending);
        }
        return out;
    }
};

// Logs that go by faster than the title's clock: the title is set at most
// once per interval, besides the fixed texts, the first log's and the last
// one's (the plain copy's end); each title set is one the copy asked for,
// in its order.
TEST_P(EitherCopy, TitleIsSetOnAClockWhileLogsGoBy)
{
    const int kLogs = 40;
    addLogs(kLogs);
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(run(), 0);
    const DWORD elapsed = ::GetTickCount() - start;

    EXPECT_TRUE(m_view.screen.questions.empty());
    EXPECT_LE(titles().size(), elapsed / 40 + 4) << "in " << elapsed << " ms";
    ASSERT_GE(titles().size(), 3u);
    EXPECT_TRUE(inOrderWithin(titles(), askedFor(kLogs))) << ::testing::PrintToString(titles());
    EXPECT_EQ(titles()[zip() ? 0 : 1], progress("Log 1"));
    if (!zip()) {
        EXPECT_EQ(titles().back(), progress("Log 40"));
    }
    EXPECT_EQ(m_files.loadImage().list().size(), zip() ? 1u : static_cast<size_t>(kLogs));
}

// Esc pressed once the first log is under way and again at every question,
// each answered No: the question before each log finds the title naming
// the log before it, although the clock has let most of those titles wait.
TEST_P(EitherCopy, EveryEscQuestionFindsTheTitleOfTheLogBefore)
{
    const int kLogs = 6;
    addLogs(kLogs);
    pressEscWhenTitle(progress("Log 1"));
    m_view.screen.answers.assign(kLogs, IDNO);
    m_view.onAsk = [](const std::string&) { pressEsc(); };

    EXPECT_EQ(run(), 0);

    ASSERT_EQ(m_view.screen.questions.size(), static_cast<size_t>(kLogs - 1));
    for (int i = 0; i < kLogs - 1; ++i) {
        EXPECT_EQ(m_view.captions[i], progress("Log " + std::to_string(i + 1))) << "question " << i + 1;
    }
    EXPECT_EQ(m_files.loadImage().list().size(), zip() ? 1u : static_cast<size_t>(kLogs));
}

INSTANTIATE_TEST_SUITE_P(Copies, EitherCopy, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "ZipCopy" : "Copy");
                         });

// Text that deflate packs slowly and small: `bytes` of message lines that
// differ by a counter.
std::string longLog(const std::string& title, size_t bytes)
{
    std::string log = logText(title);
    for (int i = 0; log.size() < bytes; ++i) {
        log += "name<>sage<>2002/12/17 " + std::to_string(i) + "<> body \x82\xa0\x82\xa2 text <>\n";
    }
    return log;
}

// A log that takes long to pack does not keep the title of the log before
// it: its own title is set while it is packed, as soon as the clock allows,
// and not only when the next log begins (by then its title would be passed
// over).
TEST_F(CopyTitleTest, LongLogsTitleIsSetWhileItIsPacked)
{
    addSelected("1.dat", logText("Small 1"));
    addSelected("2.dat", longLog("Long", 8 << 20));
    addSelected("3.dat", logText("Small 2"));

    EXPECT_EQ(zipCopy(), 0);

    EXPECT_TRUE(m_view.screen.questions.empty());
    const auto at = [&](const std::string& t) { return std::find(titles().begin(), titles().end(), t); };
    const std::string packing = "[Esc]で中断：『Long』を圧縮中...";
    ASSERT_NE(at(packing), titles().end()) << ::testing::PrintToString(titles());
    EXPECT_LT(at("[Esc]で中断：『Small 1』を圧縮中..."), at(packing));
    EXPECT_LT(at(packing), at(kConnecting));
}

// A log whose write is expected to take long, from the time per byte of the
// writes before it, gets its title before the write begins: the write is
// one call of the library and cannot be interrupted.
TEST_F(CopyTitleTest, LongLogsTitleIsSetBeforeItsWrite)
{
    addSelected("1.dat", logText("Log 1"));
    addSelected("2.dat", logText("Log 2"));
    addSelected("3.dat", longLog("Long", 1 << 20));
    addSelected("4.dat", logText("Log 4"));
    const std::string copying = "[Esc]で中断：『Long』をコピー中...";
    int callsAtTitle = -1;
    m_onTitle = [&](const std::string& t) {
        if (t == copying) {
            callsAtTitle = static_cast<int>(m_files.calls().size());
        }
    };

    EXPECT_EQ(copy(), 0);

    EXPECT_TRUE(m_view.screen.questions.empty());
    // ismInit and the writes of the first two logs.
    EXPECT_EQ(callsAtTitle, 3) << ::testing::PrintToString(titles());
    EXPECT_EQ(m_files.loadImage().list().size(), 4u);
}

} // namespace
