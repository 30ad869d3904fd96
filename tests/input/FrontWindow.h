// A plain top-level window of the test's own in front, so that a key
// pressed for real reaches the test thread's queue as it reaches the
// dialog's during a long operation.
#pragma once

#include "input/EscapeKey.h"

#include "tests/support/Messages.h"

#include <windows.h>

namespace inputtest {

class FrontWindow {
public:
    // Shows the window in front with the focus, and forgets an earlier Esc.
    FrontWindow()
    {
        m_window = ::CreateWindowExA(0, "STATIC", "esc", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                     nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
        ::SetForegroundWindow(m_window);
        ::SetFocus(m_window);
        dialogtest::pumpMessages();
        escapePressed();
    }
    // Drops the key messages left in the queue, and the window.
    ~FrontWindow()
    {
        dialogtest::dropKeyMessages();
        ::DestroyWindow(m_window);
    }
    FrontWindow(const FrontWindow&) = delete;
    FrontWindow& operator=(const FrontWindow&) = delete;

    HWND hwnd() const { return m_window; }

private:
    HWND m_window;
};

} // namespace inputtest
