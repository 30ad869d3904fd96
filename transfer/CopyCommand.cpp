// The frame that both copy commands share: the selection, the Esc key, the
// busy state, the progress title and the focus around the copy itself, and
// the step before each log that both copies take.
#include "app/MainDlg.h"

#include "transfer/CopyProgress.h"
#include "input/EscapeKey.h"
#include "logreader/LogFile.h"
#include "logreader/LogMessage.h"

ProgressTitle g_copyTitle;

void CMainDlg::RunCopyCommand(int (CMainDlg::*copy)())
{
    CollectSelection();
    if (m_selPaths.IsEmpty()) {
        AfxMessageBox("スレッドが選択されていません。", MB_ICONWARNING);
        GetDlgItem(IDC_THREADLIST)->SetFocus();
        return;
    }

    // An Esc pressed before the command must not count.
    escapePressed();

    // The copy has shown its own message where it failed; its result is
    // not shown again.
    SetBusy(TRUE);
    g_copyTitle.begin(m_view);
    (this->*copy)();
    g_copyTitle.end();
    SetBusy(FALSE);

    GetDlgItem(IDC_THREADLIST)->SetFocus();
}

bool CMainDlg::StopOrShowProgress(const char* path, const char* question, const char* action)
{
    if (stopOnEscape(question, m_view, [] { g_copyTitle.flush(); })) {
        return true;
    }

    // The log's title serves the progress text alone, so it is read when the
    // text is set: the log of a text replaced while it waits is not read.
    g_copyTitle.show([logPath = CString(path), action](CString* text) {
        // A log whose title cannot be read is shown by its path.
        const char* display = logPath;
        if (logReadTitle(&g_message, &g_logFile, logPath) == 0) {
            display = g_message.title;
        }
        text->Format("[Esc]で中断：『%s』を%s中...", display, action);
    });
    return false;
}
