// Copy: each selected log to the handheld as a file of its own.
#include "MainDlg.h"

void CMainDlg::OnCopy()
{
}

int CMainDlg::CopyToDevice()
{
    return 0;
}
