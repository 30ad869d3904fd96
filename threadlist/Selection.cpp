// The selection model: the paths behind the selected rows, the select-all
// and deselect-all buttons, and the buttons that depend on the list.
#include "app/MainDlg.h"

// Walks the rows and m_allPaths in step, pairing them by position alone; sorting or removing on
// one side only would collect the wrong paths.
void CMainDlg::CollectSelection()
{
    m_selPaths.RemoveAll();
    const int rows = m_threadList.GetCount();   // negative counts as empty
    POSITION pos = m_allPaths.GetHeadPosition();
    for (int i = 0; i < rows && pos != nullptr; ++i) {
        const CString& path = m_allPaths.GetNext(pos);
        // GetSel gives -1 on error, which a plain nonzero test would take for selected.
        if (m_threadList.GetSel(i) > 0) {
            m_selPaths.AddTail(path);
        }
    }
}

void CMainDlg::UpdateButtons()
{
    const int rows = m_threadList.GetCount();
    if (rows <= 0) {
        GetDlgItem(IDC_SELECTALL)->EnableWindow(FALSE);
        GetDlgItem(IDC_DESELECTALL)->EnableWindow(FALSE);
        GetDlgItem(IDC_COPY)->EnableWindow(FALSE);
        GetDlgItem(IDC_ZIPCOPY)->EnableWindow(FALSE);
        return;
    }
    const int selected = m_threadList.GetSelCount();
    // With 5 rows and 2 selected all four buttons are enabled; with all 5 selected only this one
    // goes grey.
    GetDlgItem(IDC_SELECTALL)->EnableWindow(selected < rows);
    GetDlgItem(IDC_DESELECTALL)->EnableWindow(selected > 0);
    GetDlgItem(IDC_COPY)->EnableWindow(selected > 0);
    GetDlgItem(IDC_ZIPCOPY)->EnableWindow(selected > 0);
}

void CMainDlg::OnListSelChange()
{
    UpdateButtons();
}

void CMainDlg::OnSelectAll()
{
    const int rows = m_threadList.GetCount();
    for (int i = 0; i < rows; ++i) {
        m_threadList.SetSel(i, TRUE);
    }
    // SetSel sends the dialog no selection-change notification, so OnListSelChange does not run
    // for these rows.
    UpdateButtons();
    GetDlgItem(IDC_THREADLIST)->SetFocus();
}

void CMainDlg::OnDeselectAll()
{
    const int rows = m_threadList.GetCount();
    for (int i = 0; i < rows; ++i) {
        m_threadList.SetSel(i, FALSE);
    }
    UpdateButtons();
    // UpdateButtons has just disabled the deselect button, which would otherwise keep the keyboard
    // focus while disabled.
    GetDlgItem(IDC_THREADLIST)->SetFocus();
}
