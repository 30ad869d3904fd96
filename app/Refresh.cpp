// Refresh: the thread list emptied and filled again by the folder scan
// (threadlist/Scan.h) from the folder that the folder box shows.
#include "app/MainDlg.h"

#include "app/ThreadListView.h"
#include "operation/EscapeKey.h"
#include "threadlist/Scan.h"

#include <cstdio>
#include <cstdlib>

namespace {

const char* const kNoLogs = "ログファイルが見つかりませんでした。";

} // namespace

void CMainDlg::OnRefresh()
{
    m_threadList.ResetContent();
    m_threadList.UpdateWindow();
    m_allPaths.RemoveAll();

    CString folder;
    m_folderEdit.GetWindowText(folder);

    // An Esc pressed before the refresh must not count.
    escapePressed();

    SetBusy(TRUE);
    {
        ThreadListView view(*this, m_threadList, m_allPaths, m_selPaths);
        WholeScan scan(view);
        ScanFolder(scan, folder);
        scan.end();
    }
    SetBusy(FALSE);

    const int rows = m_threadList.GetCount();
    if (rows != m_allPaths.GetCount()) {
        // Rows and paths are appended together and nowhere else.
        std::fprintf(stderr, "thread list: %d rows but %d paths\n", rows,
                     static_cast<int>(m_allPaths.GetCount()));
        std::fflush(stderr);
        std::abort();
    }

    UpdateButtons();

    if (rows > 0) {
        m_threadList.SetFocus();
    } else {
        AfxMessageBox(kNoLogs, MB_OK | MB_ICONWARNING);
        GetDlgItem(IDC_BROWSE)->SetFocus();
    }
}
