// The selection model: the paths behind the selected rows, the select-all
// and deselect-all buttons, and the buttons that depend on the list.
#include "app/MainDlg.h"

void CMainDlg::CollectSelection()
{
    m_selPaths.RemoveAll();
    const int rows = m_threadList.GetCount(); // negative counts as empty
    POSITION pos = m_allPaths.GetHeadPosition();
    for (int i = 0; i < rows && pos != nullptr; ++i) {
        const CString& path = m_allPaths.GetNext(pos);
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
    GetDlgItem(IDC_SELECTALL)->EnableWindow(selected < rows);
    GetDlgItem(IDC_DESELECTALL)->EnableWindow(selected > 0);
    GetDlgItem(IDC_COPY)->EnableWindow(selected > 0);
    GetDlgItem(IDC_ZIPCOPY)->EnableWindow(selected > 0);
}

void CMainDlg::OnListSelChange()
{
    UpdateButtons();
}

// Both buttons change every row with one message (index -1). Selecting the
// rows one by one makes each row in turn the caret and scrolls it into view,
// which under Wine costs milliseconds a row and took minutes on long lists.
// What that loop leaves is what its last step leaves: the last row the caret
// and the anchor, scrolled into view; so select all ends with that step.
// Clearing a row moves nothing, row by row or all at once.
void CMainDlg::OnSelectAll()
{
    const int rows = m_threadList.GetCount();
    if (rows > 0) {
        m_threadList.SetSel(-1, TRUE);
        m_threadList.SetSel(rows - 1, TRUE);
    }
    UpdateButtons();
    GetDlgItem(IDC_THREADLIST)->SetFocus();
}

void CMainDlg::OnDeselectAll()
{
    if (m_threadList.GetCount() > 0) {
        m_threadList.SetSel(-1, FALSE);
    }
    UpdateButtons();
    GetDlgItem(IDC_THREADLIST)->SetFocus();
}
