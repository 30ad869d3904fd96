// The main dialog: construction, initialisation, painting, the About box.
#include "app/MainDlg.h"

#include "version.h"

// The 10 is each path list's block size, the nodes allocated at a time, not a limit on its length.
CMainDlg::CMainDlg(CWnd* pParent) : CDialog(IDD_MAIN, pParent), m_allPaths(10), m_selPaths(10)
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
    // Must come first: it runs DoDataExchange, which attaches the three control members that
    // LoadSettings reads and fills.
    CDialog::OnInitDialog();

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // FALSE asks for this window's own copy of the system menu, so the appended item shows in no
    // other window.
    CMenu* sysMenu = GetSystemMenu(FALSE);
    if (sysMenu != nullptr) {
        sysMenu->AppendMenu(MF_SEPARATOR);
        sysMenu->AppendMenu(MF_STRING, IDM_ABOUT, "バージョン情報(&A)...");
    }

    // Fills the edits and the remembered selection, sets the focus and
    // starts the first listing when a folder is known.
    LoadSettings();
    // FALSE keeps the focus that LoadSettings set; TRUE would let the dialog manager move it to
    // the first control.
    return FALSE;
}

void CMainDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    if (nID == IDM_ABOUT) {
        CString text("ミレロ");
        text += " ";
        text += "VERSION " MIRERO_VERSION_TEXT " (" MIRERO_DATE_TEXT ")";
        text += "\n";
        text += MIRERO_RIGHTS_TEXT;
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
    // Constructing it validates the update region; without that, Windows would keep sending
    // WM_PAINT.
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = ::GetSystemMetrics(SM_CXICON);
    const int cyIcon = ::GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(&rect);
    // The 1 rounds an odd gap up: a client width of 37 and an icon of 32 give (37 - 32 + 1) / 2 =
    // 3.
    const int x = (rect.right - rect.left - cxIcon + 1) / 2;
    const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CMainDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}
