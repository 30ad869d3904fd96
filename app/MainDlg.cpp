// The main dialog: construction, initialisation, painting, the About box,
// the busy state of the long operations, and the folder browser.
#include "app/MainDlg.h"

namespace {

// The path buffer of the running OnBrowse, for the browser's callback.
char* g_browsePath = nullptr;

// BFFM_SETSELECTION in its ANSI form (the headers map the plain name to the
// wide form when UNICODE is set; this program never is).
const UINT BFFM_SETSELECTION_ANSI = WM_USER + 102;

int CALLBACK BrowseCallbackProc(HWND hwnd, UINT message, LPARAM /*lParam*/, LPARAM /*data*/)
{
    if (message == BFFM_INITIALIZED) {
        // Open the browser on the folder that the edit shows.
        ::SendMessageA(hwnd, BFFM_SETSELECTION_ANSI, TRUE, reinterpret_cast<LPARAM>(g_browsePath));
    }
    return 0;
}

} // namespace

CMainDlg::CMainDlg(CWnd* pParent)
    : CDialog(IDD_MAIN, pParent), m_allPaths(10), m_selPaths(10)
{
    // The icon lives in the module that holds the dialog template.
    m_hIcon = ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
}

void CMainDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FOLDER, m_folderEdit);
    DDX_Control(pDX, IDC_THREADLIST, m_threadList);
    DDX_Control(pDX, IDC_ZIPNAME, m_zipNameEdit);
}

BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_SYSCOMMAND()
    ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_REFRESH, OnRefresh)
    ON_LBN_SELCHANGE(IDC_THREADLIST, OnListSelChange)
    ON_BN_CLICKED(IDC_SELECTALL, OnSelectAll)
    ON_BN_CLICKED(IDC_DESELECTALL, OnDeselectAll)
    ON_BN_CLICKED(IDC_COPY, OnCopy)
    ON_BN_CLICKED(IDC_ZIPCOPY, OnZipCopy)
END_MESSAGE_MAP()

BOOL CMainDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    CMenu* sysMenu = GetSystemMenu(FALSE);
    if (sysMenu != nullptr) {
        sysMenu->AppendMenu(MF_SEPARATOR);
        sysMenu->AppendMenu(MF_STRING, IDM_ABOUT, "バージョン情報(&A)...");
    }

    // Fills the edits and the remembered selection, sets the focus and
    // starts the first listing when a folder is known.
    LoadSettings();
    return FALSE;
}

void CMainDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    if (nID == IDM_ABOUT) {
        CString text("ミレロ");
        text += " ";
        text += "VERSION 1.00 (20021217)";
        text += "\n";
        text += "Copyright (C) 2002 The Mirero Project";
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}

void CMainDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = ::GetSystemMetrics(SM_CXICON);
    const int cyIcon = ::GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(&rect);
    const int x = (rect.right - rect.left - cxIcon + 1) / 2;
    const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CMainDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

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

void CMainDlg::OnBrowse()
{
    char path[MAX_PATH];
    GetDlgItemText(IDC_FOLDER, path, MAX_PATH);
    g_browsePath = path;

    BROWSEINFOA info;
    info.hwndOwner = m_hWnd;
    info.pidlRoot = nullptr;
    info.pszDisplayName = path;
    info.lpszTitle = nullptr;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = BrowseCallbackProc;
    info.lParam = 0;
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
    g_browsePath = nullptr;

    GetDlgItem(IDC_REFRESH)->SetFocus();
}
