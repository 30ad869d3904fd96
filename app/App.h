// The application object and the settings path that start-up derives.
#pragma once

#include <afxwin.h>

// Full path of the settings file: the executable's path with the extension
// "ini". Written once by CMainApp::InitInstance before the dialog exists.
extern char g_iniPath[MAX_PATH];

class CMainApp : public CWinApp {
public:
    BOOL InitInstance() override;
};

extern CMainApp theApp;
