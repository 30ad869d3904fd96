// The busy state of the long operations (Refresh, Copy, Compressed copy):
// the wait cursor, the controls that must not be pressed meanwhile, and the
// caption that the operations overwrite with their progress.
#include "app/MainDlg.h"

void CMainDlg::SetBusy(BOOL busy)
{
    // The controls that a long operation must not let the user press, with
    // the state each had when busy mode began.
    static struct {
        int id;
        BOOL wasEnabled;
    } s_busyControls[] = {
        {IDC_BROWSE, FALSE},    {IDC_REFRESH, FALSE}, {IDC_SELECTALL, FALSE},
        {IDC_DESELECTALL, FALSE}, {IDC_COPY, FALSE},  {IDC_ZIPCOPY, FALSE},
        {ID_APP_EXIT, FALSE},
    };
    // The caption, which the operations overwrite with their progress.
    static CString s_savedTitle;

    if (busy) {
        BeginWaitCursor();
        GetWindowText(s_savedTitle);
        for (auto& row : s_busyControls) {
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
        SetWindowText(s_savedTitle);
        for (const auto& row : s_busyControls) {
            CWnd* control = GetDlgItem(row.id);
            if (control != nullptr) {
                control->EnableWindow(row.wasEnabled);
            }
        }
        UpdateWindow();
    }
}
