// The Esc poll of the long operations, with the key pressed for real while a
// window of the test's own is in front, and the rule for its question asked
// through a stand-in for the screen.
#include "operation/EscapeKey.h"

#include "tests/operation/EscapeWindow.h"
#include "tests/operation/RecordingView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using inputtest::EscapeWindow;
using inputtest::RecordingView;

const char kQuestion[] = "[Esc]キーが押されました。\n検索を中断しますか？";

// The key is pressed for real while a window of the test's own is in front.
class EscapeKeyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_window.made()); }

    // Presses Esc and waits until the press has arrived.
    void press() { ASSERT_TRUE(EscapeWindow::press()) << "the key press did not reach the test's thread"; }

    EscapeWindow m_window;
};

TEST_F(EscapeKeyTest, PressIsSeenOnceAndLeavesNoKeyForTheQuestion)
{
    EXPECT_FALSE(escapePressed());

    press();
    EXPECT_TRUE(escapePressed());
    EXPECT_FALSE(EscapeWindow::escapeQueued())
        << "a queued Esc would answer the Yes/No question before the user sees it";
    EXPECT_FALSE(escapePressed()) << "one press counts once";
}

TEST_F(EscapeKeyTest, NoQuestionWithoutAPress)
{
    RecordingView view;
    bool broughtUpToDate = false;
    EXPECT_FALSE(stopOnEscape(kQuestion, view, [&] { broughtUpToDate = true; }));
    EXPECT_TRUE(view.questions.empty());
    EXPECT_FALSE(broughtUpToDate);
}

// The answers to the question after a press: only No lets the operation go
// on. Wine's Yes/No box ends with Cancel when Esc is pressed on it, and a
// box that cannot be shown answers 0.
struct AnswerCase {
    const char* name;
    int answer;
    bool stops;
};

void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class EscAnswer : public EscapeKeyTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(EscAnswer, OnlyNoGoesOn)
{
    const AnswerCase c = GetParam();
    RecordingView view;
    view.answers = {c.answer};
    std::vector<std::string> order;

    press();
    const bool stops = stopOnEscape(kQuestion, view, [&] {
        order.push_back("brought up to date");
        EXPECT_TRUE(view.questions.empty()) << "the screen is brought up to date before the question";
    });

    EXPECT_EQ(stops, c.stops);
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0].text, kQuestion);
    EXPECT_EQ(view.questions[0].type, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION))
        << "Yes/No with the information icon, Yes the default";
    EXPECT_EQ(order.size(), 1u);

    // The press counted once: the next poll asks nothing.
    EXPECT_FALSE(stopOnEscape(kQuestion, view));
    EXPECT_EQ(view.questions.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Answers, EscAnswer,
                         ::testing::Values(AnswerCase{"Yes", IDYES, true}, AnswerCase{"No", IDNO, false},
                                           AnswerCase{"Cancel", IDCANCEL, true},
                                           AnswerCase{"FailedBox", 0, true}),
                         [](const ::testing::TestParamInfo<AnswerCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
