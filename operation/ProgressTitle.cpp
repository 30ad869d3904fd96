/*
 * Holds back progress texts: show stores a maker, tick runs it when due, and every title goes out
 * through set, which restarts the interval.
 */
#include "operation/ProgressTitle.h"

#include <utility>

void ProgressTitle::begin(OperationView& view)
{
    m_view = &view;
    m_waiting = nullptr;
    m_setOnce = false;
}

void ProgressTitle::end()
{
    flush();
    m_view = nullptr;
}

void ProgressTitle::set(const char* text)
{
    m_waiting = nullptr;
    if (m_view != nullptr) {
        m_view->setTitle(text);
    }
    m_lastSet = m_now();
    m_setOnce = true;
}

void ProgressTitle::show(const char* text)
{
    // Copied, because the caller's buffer may have changed by the time a waiting text is made.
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
    // Must run before set, which empties m_waiting.
    m_waiting(&text);
    set(text);
}
