// Refresh: the folder scan that fills the thread list.
#include "MainDlg.h"

void CMainDlg::OnRefresh()
{
}

int CMainDlg::ScanFolder(const char* /*dir*/)
{
    return 0;
}
