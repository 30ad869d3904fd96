#include "operation/EscapeKey.h"

#include <windows.h>

namespace {

// More key messages than a user types while an item is handled; the bound
// only keeps a misbehaving queue from holding the operation up.
const int kMaxKeyMessages = 256;

} // namespace

bool escapePressed()
{
    if ((GetAsyncKeyState(VK_ESCAPE) & 1) == 0) {
        return false;
    }
    // Take every key message out of the queue, and put back those of other
    // keys in their order, so that only the Esc messages are gone.
    MSG kept[kMaxKeyMessages];
    int count = 0;
    MSG msg;
    while (count < kMaxKeyMessages && PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        if (msg.wParam != VK_ESCAPE) {
            kept[count++] = msg;
        }
    }
    for (int i = 0; i < count; ++i) {
        PostMessageA(kept[i].hwnd, kept[i].message, kept[i].wParam, kept[i].lParam);
    }
    return true;
}

bool stopOnEscape(const char* question, OperationView& view, const std::function<void()>& beforeAsking)
{
    if (!escapePressed()) {
        return false;
    }
    if (beforeAsking) {
        beforeAsking();
    }
    return view.ask(question, MB_YESNO | MB_ICONINFORMATION) != IDNO;
}
