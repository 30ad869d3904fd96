#include "input/ProgressTitle.h"

#include <utility>

void ProgressTitle::begin(HWND window)
{
    m_window = window;
    m_waiting = nullptr;
    m_setOnce = false;
}

void ProgressTitle::end()
{
    flush();
    m_window = nullptr;
}

void ProgressTitle::set(const char* text)
{
    m_waiting = nullptr;
    if (m_window != nullptr) {
        ::SetWindowTextA(m_window, text);
    }
    m_lastSet = ::GetTickCount();
    m_setOnce = true;
}

void ProgressTitle::show(const char* text)
{
    // Copied, as the text may be shown after the caller's buffer is gone.
    show([copy = CString(text)](CString* out) { *out = copy; });
}

void ProgressTitle::show(Text make)
{
    m_waiting = std::move(make);
    tick();
}

void ProgressTitle::tick()
{
    if (m_waiting && due()) {
        flush();
    }
}

void ProgressTitle::flush()
{
    if (!m_waiting) {
        return;
    }
    CString text;
    m_waiting(&text);
    set(text);
}
