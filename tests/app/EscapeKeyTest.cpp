// The Esc poll of the long operations, with the key pressed for real while
// the dialog is in front.
#include "input/EscapeKey.h"
#include "tests/support/DialogHarness.h"

namespace {

using dialogtest::DialogTest;
using dialogtest::pressEsc;

// Whether a key message for Esc waits in the thread's queue.
bool escapeQueued()
{
    MSG msg;
    return ::PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) &&
           msg.wParam == VK_ESCAPE;
}

// Waits (without dispatching anything) until the press has reached the
// queue, as it does while an operation works through its items.
bool waitForQueuedEscape()
{
    for (int i = 0; i < 200; ++i) {
        if (escapeQueued()) {
            return true;
        }
        ::Sleep(10);
    }
    return false;
}

class EscapeKeyTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        openDialog();
        takePostedRefresh();
        ::SetForegroundWindow(hwnd());
        ::SetFocus(item(IDC_THREADLIST));
        pumpMessages();
        escapePressed();
    }
};

TEST_F(EscapeKeyTest, PressIsSeenOnceAndLeavesNoKeyForTheQuestion)
{
    EXPECT_FALSE(escapePressed());

    pressEsc();
    ASSERT_TRUE(waitForQueuedEscape()) << "the key press did not reach the dialog's thread";

    EXPECT_TRUE(escapePressed());
    EXPECT_FALSE(escapeQueued())
        << "a queued Esc would answer the Yes/No question before the user sees it";
    EXPECT_FALSE(escapePressed()) << "one press counts once";

    // The dialog is still there: no Esc reached it afterwards.
    pumpMessages();
    EXPECT_TRUE(isOpen());
}

} // namespace
