// The two copies to the handheld: Copy sends each log as a file of its
// own, Compressed copy packs them into one zip archive and sends that.
//
// They run below the dialog and reach the screen only through a CopyView:
// the title shows their progress, questions and warnings are asked through
// it, and the compressed copy reads and writes back the archive's name. They
// poll the Esc key before each log (operation/EscapeKey.h); the caller forgets
// an earlier press before it calls them. Both end the link to the handheld
// (ismExit) once, on every way out.
#pragma once

#include "common/ArchiveName.h"
#include "operation/OperationView.h"

#include <afxstr.h>

class CopyView : public OperationView {
public:
    // The archive-name box's text, as the user typed it.
    virtual CString archiveNameText() = 0;
    // Writes `name` into the archive-name box and repaints the box now: no
    // window messages are processed until the copy has ended.
    virtual void showArchiveName(const char* name) = 0;
};

// Writes each log in `paths`, in order, to the handheld under its device
// name (transfer/DeviceName.h). Asks first, before connecting, when two or
// more logs would share a name. 0 when every log was written; -1 when the
// copy ended early (no connection, a failed write, a stop after Esc or at
// the question about shared names), its message, if any, already shown.
// The logs written before that stay on the handheld.
int CopyToDevice(CopyView& view, const CStringList& paths);

// Packs the logs in `paths`, in order, into one zip archive in a working
// file of the temporary folder, one entry per log named by its file name,
// and writes that to the handheld as the archive-name box's base name
// (DEFAULT_ARCHIVE_NAME when empty), normalised, with ".zip"; once the
// handheld is connected, the box shows the normalised name. Nothing is
// connected unless every log was packed. 0 when the archive was written;
// -1 otherwise, its message, if any, already shown. The working file is
// deleted on every way out.
int ZipCopyToDevice(CopyView& view, const CStringList& paths);
