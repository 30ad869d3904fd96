// The application object: one copy at a time, the settings path, and the
// modal run of the main dialog, which is the program's whole life.
#include "app/App.h"

#include "app/MainDlg.h"
#include "common/PathParts.h"

#include <afxmt.h>

CMainApp theApp;

BOOL CMainApp::InitInstance()
{
    // Held until this function returns; a second copy cannot take it.
    CMutex mutex(FALSE, "KELDA_PRANDIX", nullptr);
    if (!mutex.Lock(0)) {
        AfxMessageBox("『ミレロ』は既に起動しています。", MB_OK | MB_ICONWARNING);
        return FALSE;
    }

    char exePath[MAX_PATH];
    if (::GetModuleFileNameA(nullptr, exePath, MAX_PATH) == 0) {
        AfxMessageBox("実行ファイル名が取得できません。", MB_OK | MB_ICONERROR);
        return FALSE;
    }

    // X:\dir\name.exe keeps its settings in X:\dir\name.ini. The join fails
    // only when the new name would not fit; then there is no settings path
    // to use, which is the same failure as having no executable name.
    pathparts::SplitPath parts;
    pathparts::splitPath(exePath, &parts);
    if (pathparts::joinPath(g_iniPath, sizeof g_iniPath, parts.drive, parts.dir, parts.fname, "ini") != 0) {
        AfxMessageBox("実行ファイル名が取得できません。", MB_OK | MB_ICONERROR);
        return FALSE;
    }

    CMainDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
