// The Esc key of the long operations (Refresh, Copy, Compressed copy).
//
// The operations run without a message loop of their own and look at the
// key between items: once before they start, to forget an earlier press,
// and then before each item.
#pragma once

#include "operation/OperationView.h"

#include <functional>

// True when Esc was pressed since the previous call.
//
// The press also left its key messages in the thread's queue. They are taken
// out here, before the caller asks whether to stop: otherwise the question's
// message box would take the queued Esc as its own answer (Wine's Yes/No box
// does, as Cancel) before the user has seen it.
bool escapePressed();

// The poll before each item: true when the operation must stop there.
//
// When Esc was pressed since the previous poll, asks `question` through
// `view` (Yes/No, information icon, Yes the default). Only No lets the
// operation go on:
// Yes, any other answer (Wine's box ends with Cancel when Esc is pressed on
// it) and a box that could not be shown all stop it. False when Esc was not
// pressed. With `beforeAsking`, that is called just before the question is
// shown, so that the caller can first bring what the user sees up to date
// (the list, the progress title).
bool stopOnEscape(const char* question, OperationView& view,
                  const std::function<void()>& beforeAsking = nullptr);
