// The test thread's message queue and the keyboard, as the in-process tests
// and the benchmarks drive them.
#pragma once

#include <windows.h>

namespace dialogtest {

// Runs whatever is queued for the thread.
inline void pumpMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// Presses Esc once (down and up) through the system's input queue, as the
// user does.
inline void pressEsc()
{
    ::keybd_event(VK_ESCAPE, 0, 0, 0);
    ::keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
}

// Takes the key messages out of the thread's queue: a pressed key also
// lands there, and an Esc dispatched while the dialog is idle would close it.
inline void dropKeyMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
}

} // namespace dialogtest
