#include "EscapeKey.h"

#include <windows.h>

bool escapePressed()
{
    if ((GetAsyncKeyState(VK_ESCAPE) & 1) == 0) {
        return false;
    }
    // Only the Esc messages at the front of the queue go; a key typed after
    // them keeps its place.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) &&
           msg.wParam == VK_ESCAPE) {
        PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE);
    }
    return true;
}
