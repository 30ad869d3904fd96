// The frame that both copy commands share: the selection, the Esc key, the
// busy state and the focus around the copy itself, and the step before each
// log that both copies take.
#include "app/MainDlg.h"

#include "input/EscapeKey.h"
#include "logreader/LogFile.h"
#include "logreader/LogMessage.h"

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
    (this->*copy)();
    SetBusy(FALSE);

    GetDlgItem(IDC_THREADLIST)->SetFocus();
}

bool CMainDlg::StopOrShowProgress(const char* path, const char* question, const char* action)
{
    if (stopOnEscape(question)) {
        return true;
    }

    // A log whose title cannot be read is shown by its path.
    const char* display = path;
    if (logReadTitle(&g_message, &g_logFile, path) == 0) {
        display = g_message.title;
    }
    CString progress;
    progress.Format("[Esc]で中断：『%s』を%s中...", display, action);
    SetWindowText(progress);
    return false;
}
