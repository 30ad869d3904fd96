// How the handheld link and the copies report a failure.
#pragma once

#include "operation/OperationView.h"

// Shows `text` through `view` in a warning box with an OK button and
// returns -1, the result of the function that failed: its callers return
// -1 without a further message.
inline int warnAndFail(OperationView& view, const char* text)
{
    view.ask(text, MB_ICONWARNING);
    return -1;
}
