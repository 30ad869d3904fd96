// The application object and message boxes.
#include "afxwin.h"
#include "afxtest.h"

#include <cstring>
#include <utility>

namespace {

// Set by the CWinApp constructor to the newest object and cleared when that object is destroyed.
CWinApp* g_app = nullptr;

std::function<int(const char*, UINT)>& messageBoxHook()
{
    // Allocated once and not freed, so the hook can still be used while static objects are being
    // destroyed.
    static auto* hook = new std::function<int(const char*, UINT)>;
    return *hook;
}

// The executable's file name without folder and extension, judged by
// character in the ANSI code page. Empty when the name is not available.
void moduleBaseName(char* out, std::size_t outSize)
{
    out[0] = '\0';
    char path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(NULL, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut, and a cut path could give a wrong name.
    if (length == 0 || length >= MAX_PATH) {
        return;
    }
    const char* name = path;
    const char* dot = nullptr;
    for (const char* p = path; *p != '\0'; p = ::CharNextA(p)) {
        if (*p == '\\' || *p == '/' || *p == ':') {
            name = p + 1;
            dot = nullptr;
        } else if (*p == '.') {
            dot = p;
        }
    }
    // For "C:\x\tool.exe" name points at "tool.exe" and dot at ".exe", so n is 4.
    std::size_t n = dot != nullptr ? static_cast<std::size_t>(dot - name) : std::strlen(name);
    if (n >= outSize) {
        n = outSize - 1;
    }
    std::memcpy(out, name, n);
    out[n] = '\0';
}

} // namespace

// CDialog::OnCommand offers a command to this map when the dialog has not handled it.
BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* lpszAppName) : m_pMainWnd(nullptr), m_pszAppName(m_szAppName)
{
    if (lpszAppName != nullptr) {
        const std::size_t n = std::strlen(lpszAppName);
        // A longer name is cut to leave room for the terminator.
        const std::size_t kept = n < sizeof m_szAppName ? n : sizeof m_szAppName - 1;
        std::memcpy(m_szAppName, lpszAppName, kept);
        m_szAppName[kept] = '\0';
    } else {
        moduleBaseName(m_szAppName, sizeof m_szAppName);
    }
    g_app = this;
}

CWinApp::~CWinApp()
{
    // An older object that is destroyed must not clear the pointer to a newer one.
    if (g_app == this) {
        g_app = nullptr;
    }
}

BOOL CWinApp::InitInstance()
{
    return FALSE;
}

// The Exit command closes the main window; a dialog takes that as Cancel.
void CWinApp::OnAppExit()
{
    if (m_pMainWnd != nullptr && m_pMainWnd->m_hWnd != NULL) {
        m_pMainWnd->SendMessage(WM_CLOSE);
    }
}

CWinApp* AfxGetApp()
{
    return g_app;
}

void AfxSetMessageBoxHook(std::function<int(const char* text, UINT type)> hook)
{
    messageBoxHook() = std::move(hook);
}

int AfxMessageBox(const char* lpszText, UINT nType, UINT /*nIDHelp*/)
{
    if (messageBoxHook()) {
        return messageBoxHook()(lpszText, nType);
    }
    char caption[MAX_PATH];
    if (g_app != nullptr) {
        const std::size_t n = std::strlen(g_app->m_pszAppName);
        const std::size_t kept = n < sizeof caption ? n : sizeof caption - 1;
        std::memcpy(caption, g_app->m_pszAppName, kept);
        caption[kept] = '\0';
    } else {
        moduleBaseName(caption, sizeof caption);
    }
    // The active window of the calling thread becomes the owner and is disabled while the box is
    // open.
    return ::MessageBoxA(::GetActiveWindow(), lpszText, caption, nType);
}
