// Compressed copy: the selected logs packed into one zip archive.
#include "MainDlg.h"

void CMainDlg::OnZipCopy()
{
}

int CMainDlg::ZipCopyToDevice()
{
    return 0;
}
