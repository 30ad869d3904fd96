// A plain top-level window of the test's own in front, so that a pressed
// Esc reaches the test thread's queue as it reaches the dialog's during an
// operation, and the press itself, for the tests of the long operations
// that run without the dialog.
#pragma once

#include "operation/EscapeKey.h"

#include "tests/support/Messages.h"

#include <windows.h>

namespace inputtest {

class EscapeWindow {
public:
    // Brings the window to the front and forgets any earlier press.
    EscapeWindow()
    {
        m_window = ::CreateWindowExA(0, "STATIC", "esc", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                     nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
        if (m_window != nullptr) {
            ::SetForegroundWindow(m_window);
            ::SetFocus(m_window);
            dialogtest::pumpMessages();
            escapePressed();
        }
    }
    ~EscapeWindow()
    {
        dialogtest::dropKeyMessages();
        if (m_window != nullptr) {
            ::DestroyWindow(m_window);
        }
    }
    EscapeWindow(const EscapeWindow&) = delete;
    EscapeWindow& operator=(const EscapeWindow&) = delete;

    bool made() const { return m_window != nullptr; }

    // Whether a key message for Esc waits in the thread's queue.
    static bool escapeQueued()
    {
        MSG msg;
        return ::PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) && msg.wParam == VK_ESCAPE;
    }

    // Presses Esc for real and waits (without dispatching anything) until
    // the press has reached the queue, as it does while an operation works
    // through its items: the next poll then sees it. False when it did not
    // arrive within two seconds.
    static bool press()
    {
        dialogtest::pressEsc();
        for (int i = 0; i < kArrivalPolls; ++i) {
            if (escapeQueued()) {
                return true;
            }
            ::Sleep(10);
        }
        return false;
    }

private:
    static const int kArrivalPolls = 200;

    HWND m_window = nullptr;
};

} // namespace inputtest
