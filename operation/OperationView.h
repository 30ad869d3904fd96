// What a long operation (Refresh, Copy, Compressed copy) needs from the
// screen beside its own items: a title to show its progress in, and the
// user to ask.
//
// The operations run below the dialog and know it only through this
// interface (and the richer ones of the scan and the copies built on it),
// so that they can be run and tested without a window: a test stands in
// for the screen and records what the operation showed and asked, in order.
#pragma once

#include <windows.h>

class OperationView {
public:
    virtual ~OperationView() = default;

    // Shows `text` as the dialog's title now.
    virtual void setTitle(const char* text) = 0;

    // Shows `text` in a modal message box of `type` (MB_OK, MB_YESNO, with
    // MB_ICON* and MB_DEFBUTTON*, as AfxMessageBox takes them) and returns
    // the button the user chose (IDOK, IDYES, IDNO, ...), or 0 when no box
    // could be shown.
    virtual int ask(const char* text, UINT type) = 0;
};
