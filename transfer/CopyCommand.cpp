// The frame that both copy commands share: the selection, the Esc key, the
// busy state and the focus around the copy itself.
#include "app/MainDlg.h"

#include "input/EscapeKey.h"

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
