// The window classes the program is written against, in the manner of the
// Windows application framework: thin wrappers over the ANSI Win32 calls, a
// dialog with message maps, and the application object.
//
// Windows are used from the one user-interface thread only.
#pragma once

#ifndef STRICT
#define STRICT
#endif
#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "afxstr.h"

// Marks message handlers in class declarations.
#define afx_msg

#ifndef ID_APP_EXIT
#define ID_APP_EXIT 57665
#endif

class CCmdTarget;
class CWnd;
class CMenu;
class CDataExchange;
class CWinApp;

// ---------------------------------------------------------------------------
// Message maps
//
// A class's map is a table of entries (message, notification code, control
// id, signature tag, member function) ending in an entry with the tag
// AfxSig_end, plus a link to the base class's map. Dispatch looks through
// the class's own table first and then through its bases' tables.

typedef void (CCmdTarget::*AFX_PMSG)();

enum AfxSig {
    AfxSig_end = 0,
    AfxSig_vv,  // void f()
    AfxSig_hv,  // HCURSOR f() -- its value is the message's result
    AfxSig_vwl, // void f(UINT wParam, LPARAM lParam)
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // window message, or WM_COMMAND
    UINT nCode;    // notification code of a WM_COMMAND entry
    UINT nID;      // control or command id of a WM_COMMAND entry
    AfxSig nSig;
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The map's macros open and close a function around the entries between
// them: their layout is kept by hand.
// clang-format off
#define DECLARE_MESSAGE_MAP()                          \
protected:                                             \
    static const AFX_MSGMAP* GetThisMessageMap();      \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                          \
    const AFX_MSGMAP* theClass::GetMessageMap() const                   \
    {                                                                   \
        return GetThisMessageMap();                                     \
    }                                                                   \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                     \
    {                                                                   \
        typedef theClass ThisClass;                                     \
        typedef baseClass TheBaseClass;                                 \
        static const AFX_MSGMAP_ENTRY s_entries[] = {

#define END_MESSAGE_MAP()                                               \
            {0, 0, 0, AfxSig_end, static_cast<AFX_PMSG>(nullptr)}       \
        };                                                              \
        static const AFX_MSGMAP s_map = {&TheBaseClass::GetThisMessageMap, &s_entries[0]}; \
        return &s_map;                                                  \
    }
// clang-format on

// The member function's type is checked against the signature first (the
// conversion to a CCmdTarget member compiles only for that signature); only
// then is it stored as the table's common type. Dispatch converts it back to
// the same type before calling it.
typedef HCURSOR (CCmdTarget::*AFX_PMSG_HV)();
typedef void (CCmdTarget::*AFX_PMSG_VWL)(UINT, LPARAM);

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
#endif
inline AFX_PMSG AfxStoredHandler(AFX_PMSG pfn)
{
    return pfn;
}
inline AFX_PMSG AfxStoredHandler(AFX_PMSG_HV pfn)
{
    return reinterpret_cast<AFX_PMSG>(pfn);
}
inline AFX_PMSG AfxStoredHandler(AFX_PMSG_VWL pfn)
{
    return reinterpret_cast<AFX_PMSG>(pfn);
}
template <class Pfn>
inline Pfn AfxCalledHandler(AFX_PMSG pfn)
{
    return reinterpret_cast<Pfn>(pfn);
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#define AFX_MSG_ENTRY(msg, code, id, sig, type, fn) \
    {msg, code, id, sig, AfxStoredHandler(static_cast<type>(&ThisClass::fn))},

#define ON_COMMAND(id, fn)       AFX_MSG_ENTRY(WM_COMMAND, 0, id, AfxSig_vv, AFX_PMSG, fn)
#define ON_BN_CLICKED(id, fn)    AFX_MSG_ENTRY(WM_COMMAND, BN_CLICKED, id, AfxSig_vv, AFX_PMSG, fn)
#define ON_LBN_SELCHANGE(id, fn) AFX_MSG_ENTRY(WM_COMMAND, LBN_SELCHANGE, id, AfxSig_vv, AFX_PMSG, fn)
#define ON_WM_DESTROY()          AFX_MSG_ENTRY(WM_DESTROY, 0, 0, AfxSig_vv, AFX_PMSG, OnDestroy)
#define ON_WM_PAINT()            AFX_MSG_ENTRY(WM_PAINT, 0, 0, AfxSig_vv, AFX_PMSG, OnPaint)
#define ON_WM_QUERYDRAGICON()    AFX_MSG_ENTRY(WM_QUERYDRAGICON, 0, 0, AfxSig_hv, AFX_PMSG_HV, OnQueryDragIcon)
#define ON_WM_SYSCOMMAND()       AFX_MSG_ENTRY(WM_SYSCOMMAND, 0, 0, AfxSig_vwl, AFX_PMSG_VWL, OnSysCommand)

// The base of everything that has a message map.
class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Runs the handler of WM_COMMAND (code, id) from this object's map;
    // FALSE when the map has none.
    BOOL OnCmdMsg(UINT nCode, UINT nID);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT nMessage, UINT nCode,
                                                    UINT nID);
    // Calls the entry's function with the message's parameters; returns the
    // message's result.
    LRESULT CallEntry(const AFX_MSGMAP_ENTRY* entry, WPARAM wParam, LPARAM lParam);
};

// ---------------------------------------------------------------------------
// Windows

class CWnd : public CCmdTarget {
public:
    HWND m_hWnd;

    CWnd();
    ~CWnd() override;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object bound to the window, or a temporary wrapper that stays
    // valid at least until the message being handled returns. NULL for a
    // NULL handle.
    static CWnd* FromHandle(HWND hWnd);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    void SetWindowText(const char* text);
    void GetWindowText(CString& text) const;
    int GetWindowText(char* buffer, int maxCount) const;
    int GetWindowTextLength() const;

    CWnd* GetDlgItem(int nID) const;
    int GetDlgItemText(int nID, char* buffer, int maxCount) const;
    void SetDlgItemText(int nID, const char* text);

    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    CWnd* SetFocus();
    void UpdateWindow();
    BOOL IsIconic() const;
    void GetClientRect(LPRECT rect) const;
    CMenu* GetSystemMenu(BOOL bRevert) const;
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);

    // The wait cursor, counted: it shows from the first Begin until the
    // matching last End, which puts the cursor back.
    void BeginWaitCursor();
    void EndWaitCursor();

    // The default window handling of the message being handled, with its
    // original parameters.
    LRESULT Default();

    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);

protected:
    // The window procedure's default for this kind of window.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Binding to a window (the permanent map behind FromHandle).
    void Attach(HWND hWnd);
    void Detach();
    static CWnd* FromHandlePermanent(HWND hWnd);

    friend void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
    friend class CDialog;
};

class CEdit : public CWnd {
public:
    void LimitText(int nChars = 0);
};

class CListBox : public CWnd {
public:
    int GetCount() const;
    int GetSelCount() const;
    int GetSel(int index) const;
    int SetSel(int index, BOOL bSelect = TRUE);
    int AddString(const char* text);
    void ResetContent();
    int GetText(int index, CString& text) const;
};

class CMenu {
public:
    HMENU m_hMenu;

    CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // A temporary wrapper, valid at least until the message being handled
    // returns. NULL for a NULL handle.
    static CMenu* FromHandle(HMENU hMenu);

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, const char* lpszNewItem = NULL);
};

// BeginPaint in the constructor, EndPaint in the destructor.
class CPaintDC {
public:
    HDC m_hDC;

    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    BOOL DrawIcon(int x, int y, HICON hIcon);

private:
    HWND m_hWnd;
    PAINTSTRUCT m_ps;
};

// ---------------------------------------------------------------------------
// Dialogs

class CDataExchange {
public:
    BOOL m_bSaveAndValidate; // FALSE: from the members to the controls
    CWnd* m_pDlgWnd;

    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);
};

// Binds `rControl` to the dialog's control `nIDC`.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = NULL);
    ~CDialog() override;

    // Runs the dialog from the executable's template; returns the value
    // given to EndDialog, or -1 when the dialog could not be created.
    virtual INT_PTR DoModal();

    // Creates the dialog modeless; it is destroyed when it ends.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = NULL);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int nResult);

    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

protected:
    virtual void DoDataExchange(CDataExchange* pDX);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    BOOL m_bModal;
    std::vector<HWND> m_boundControls; // bound by DDX_Control; let go with the window

    void BindControl(CWnd& control, HWND hWndControl);
    void ReleaseWindow();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    friend void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
};

// ---------------------------------------------------------------------------
// The application

class CWinApp : public CCmdTarget {
public:
    // Registers the program's one application object. Without a name, the
    // application's name is the executable's file name without extension.
    explicit CWinApp(const char* lpszAppName = NULL);
    ~CWinApp() override;

    virtual BOOL InitInstance();

    CWnd* m_pMainWnd;
    const char* m_pszAppName;

    afx_msg void OnAppExit();

    DECLARE_MESSAGE_MAP()

private:
    char m_szAppName[MAX_PATH];
};

CWinApp* AfxGetApp();

// A modal message box owned by the thread's active window, with the
// application's name as caption.
int AfxMessageBox(const char* lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
