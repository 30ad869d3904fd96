// The dialog's title as the progress of a long operation (Refresh, Copy,
// Compressed copy).
//
// Under Wine a caption costs about 0.7 ms, more than an item of the
// operation often takes, so the title goes on a clock: a new progress text
// is set at once when PROGRESS_INTERVAL_MS have passed since the title was
// last set, and otherwise waits. A waiting text is set by the first tick
// after the interval (the operations tick between items, and between the
// pieces of a long item), and at once by flush, which the operations call
// wherever the user can look or act: before every message box, before a
// step that blocks for long, and at the end. A text replaced while it waits
// is never set, and the text of a waiting title is made only when it is set.
#pragma once

#include "operation/OperationView.h"

#include <afxstr.h>
#include <windows.h>

#include <functional>
#include <utility>

// Longest time a new progress text waits while items go by.
const DWORD PROGRESS_INTERVAL_MS = 40;

class ProgressTitle {
public:
    // Makes the text of a progress title, when it is set.
    using Text = std::function<void(CString* text)>;
    // Milliseconds from some fixed moment (the system's tick count).
    using Clock = std::function<DWORD()>;

    explicit ProgressTitle(Clock now = [] { return ::GetTickCount(); }) : m_now(std::move(now)) {}

    // Begins an operation whose title `view` shows; its first text is set
    // at once.
    void begin(OperationView& view);
    // Sets a waiting text and ends the operation.
    void end();

    // Sets `text` now (a fixed text before a blocking step); nothing waits
    // any longer.
    void set(const char* text);
    // The progress is now `text` (or what `make` makes): set at once when
    // the interval has passed, else it waits in place of any text before it.
    void show(const char* text);
    void show(Text make);
    // Sets a waiting text once the interval has passed.
    void tick();
    // Sets a waiting text now.
    void flush();

    bool waiting() const { return static_cast<bool>(m_waiting); }
    // Milliseconds since the title was last set by the operation.
    DWORD sinceSet() const { return m_now() - m_lastSet; }

private:
    bool due() const { return !m_setOnce || sinceSet() >= PROGRESS_INTERVAL_MS; }

    Clock m_now;
    OperationView* m_view = nullptr;
    Text m_waiting;
    DWORD m_lastSet = 0;
    bool m_setOnce = false;
};
