// The busy state of the long operations (Refresh, Copy, Compressed copy):
// the wait cursor, the controls that must not be pressed meanwhile, and the
// caption that the operations overwrite with their progress.
#include "app/MainDlg.h"

void CMainDlg::SetBusy(BOOL busy)
{
    if (busy) {
        BeginWaitCursor();
        GetWindowText(m_savedTitle);
        for (BusyControl& row : m_busyControls) {
            CWnd* control = GetDlgItem(row.id);
            if (control == nullptr) {
                continue;
            }
            row.wasEnabled = control->IsWindowEnabled();
            control->EnableWindow(FALSE);
        }
        UpdateWindow();
    } else {
        EndWaitCursor();
        SetWindowText(m_savedTitle);
        for (const BusyControl& row : m_busyControls) {
            CWnd* control = GetDlgItem(row.id);
            if (control != nullptr) {
                control->EnableWindow(row.wasEnabled);
            }
        }
        UpdateWindow();
    }
}
