// The folder browser behind the Browse button, opened on the folder that
// the folder edit shows.
#include "app/MainDlg.h"

namespace {

// BFFM_SETSELECTION in its ANSI form (the headers map the plain name to the
// wide form when UNICODE is set; this program never is).
const UINT BFFM_SETSELECTION_ANSI = WM_USER + 102;

// `data` is the browser's user data: the path buffer of the running OnBrowse.
int CALLBACK BrowseCallbackProc(HWND hwnd, UINT message, LPARAM /*lParam*/, LPARAM data)
{
    if (message == BFFM_INITIALIZED) {
        // Open the browser on the folder that the edit shows.
        ::SendMessageA(hwnd, BFFM_SETSELECTION_ANSI, TRUE, data);
    }
    return 0;
}

} // namespace

void CMainDlg::OnBrowse()
{
    char path[MAX_PATH];
    GetDlgItemText(IDC_FOLDER, path, MAX_PATH);

    BROWSEINFOA info;
    info.hwndOwner = m_hWnd;
    info.pidlRoot = nullptr;
    info.pszDisplayName = path;
    info.lpszTitle = nullptr;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = BrowseCallbackProc;
    info.lParam = reinterpret_cast<LPARAM>(path);
    info.iImage = 0;

    LPITEMIDLIST item = ::SHBrowseForFolderA(&info);
    if (item != nullptr) {
        ::SHGetPathFromIDListA(item, path);
        IMalloc* shellMalloc = nullptr;
        if (SUCCEEDED(::SHGetMalloc(&shellMalloc)) && shellMalloc != nullptr) {
            shellMalloc->Free(item);
            shellMalloc->Release();
        }
        SetDlgItemText(IDC_FOLDER, path);
    }

    GetDlgItem(IDC_REFRESH)->SetFocus();
}
