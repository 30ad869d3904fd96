// The Esc key of the long operations (Refresh, Copy, Compressed copy).
//
// The operations run without a message loop of their own and look at the
// key between items: once before they start, to forget an earlier press,
// and then before each item.
#pragma once

// True when Esc was pressed since the previous call.
//
// The press also left its key messages in the thread's queue. They are taken
// out here, before the caller asks whether to stop: otherwise the question's
// message box would take the queued Esc as its own answer (Wine's Yes/No box
// does, as Cancel) before the user has seen it.
bool escapePressed();
