// Message maps, window wrappers and dialogs.
#include "afxwin.h"

#include <map>
#include <memory>

namespace {

// The window objects bound to windows (FromHandle finds them) and the
// temporary wrappers made for other windows and menus. The maps live as
// long as the process, so that objects destroyed at exit can still leave
// them.
std::map<HWND, CWnd*>& permanentWindows()
{
    static auto* map = new std::map<HWND, CWnd*>;
    return *map;
}

std::map<HWND, std::unique_ptr<CWnd>>& temporaryWindows()
{
    static auto* map = new std::map<HWND, std::unique_ptr<CWnd>>;
    return *map;
}

std::map<HMENU, std::unique_ptr<CMenu>>& temporaryMenus()
{
    static auto* map = new std::map<HMENU, std::unique_ptr<CMenu>>;
    return *map;
}

// Wrappers whose window or menu is gone are dropped when the outermost
// message being handled returns.
void purgeTemporaries()
{
    auto& windows = temporaryWindows();
    for (auto it = windows.begin(); it != windows.end();) {
        it = ::IsWindow(it->first) ? std::next(it) : windows.erase(it);
    }
    auto& menus = temporaryMenus();
    for (auto it = menus.begin(); it != menus.end();) {
        it = ::IsMenu(it->first) ? std::next(it) : menus.erase(it);
    }
}

// The message being handled, for Default().
struct CurrentMessage {
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
CurrentMessage g_current = {NULL, 0, 0, 0};
// Counts nested messages, since a handler may send others. Wrappers are purged when it returns to
// 0, so one whose window goes away lives on until the outermost handler is done.
int g_dispatchDepth = 0;

// Set by Default() in a dialog: the dialog manager calls the dialog
// procedure first with the same message, which must then let it have the
// message.
struct DefaultRequest {
    // True from the call of DefDlgProc until the dialog procedure sees the same message again.
    bool pending;
    HWND hWnd;
    UINT message;
};
DefaultRequest g_default = {false, NULL, 0};

// Keeps the current message while it is being handled.
class MessageFrame {
public:
    MessageFrame(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) : m_saved(g_current)
    {
        g_current = CurrentMessage{hWnd, message, wParam, lParam};
        ++g_dispatchDepth;
    }
    ~MessageFrame()
    {
        // Restored so that an outer handler's Default() still passes on its own message after a
        // nested one was handled.
        g_current = m_saved;
        if (--g_dispatchDepth == 0) {
            purgeTemporaries();
        }
    }
    MessageFrame(const MessageFrame&) = delete;
    MessageFrame& operator=(const MessageFrame&) = delete;

private:
    CurrentMessage m_saved;
};

// Messages whose result a dialog procedure returns itself instead of
// leaving it in DWLP_MSGRESULT.
bool returnsResultDirectly(UINT message)
{
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
        return true;
    default:
        return false;
    }
}

int g_waitCursorCount = 0;
HCURSOR g_cursorBeforeWait = NULL;

} // namespace

// ---------------------------------------------------------------------------
// CCmdTarget

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root of the maps: an end marker alone, and no base map, so a search stops here.
    static const AFX_MSGMAP_ENTRY s_entries[] = {{0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP s_map = {nullptr, &s_entries[0]};
    return &s_map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* map, UINT nMessage, UINT nCode,
                                                     UINT nID)
{
    // The walk goes from the most derived class to the root, so a class's own entry hides one of
    // its base class. The end entry stops the inner loop and must be there.
    for (; map != nullptr; map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (e->nMessage == nMessage && e->nCode == nCode && e->nID == nID) {
                return e;
            }
        }
    }
    return nullptr;
}

LRESULT CCmdTarget::CallEntry(const AFX_MSGMAP_ENTRY* entry, WPARAM wParam, LPARAM lParam)
{
    // The entry holds a pointer of a common type; nSig says which type it is called through. A tag
    // that does not fit the handler would make the call undefined.
    switch (entry->nSig) {
    case AfxSig_vv:
        (this->*entry->pfn)();
        return 0;
    case AfxSig_hv: {
        auto fn = AfxCalledHandler<AFX_PMSG_HV>(entry->pfn);
        return reinterpret_cast<LRESULT>((this->*fn)());
    }
    case AfxSig_vwl: {
        auto fn = AfxCalledHandler<AFX_PMSG_VWL>(entry->pfn);
        (this->*fn)(static_cast<UINT>(wParam), lParam);
        return 0;
    }
    case AfxSig_end:
        break;
    }
    return 0;
}

BOOL CCmdTarget::OnCmdMsg(UINT nCode, UINT nID)
{
    // Command entries are told apart by code and ID under WM_COMMAND; HandleMessage looks up other
    // messages with 0 for both.
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), WM_COMMAND, nCode, nID);
    if (entry == nullptr) {
        return FALSE;
    }
    CallEntry(entry, 0, 0);
    return TRUE;
}

// ---------------------------------------------------------------------------
// CWnd

CWnd::CWnd() : m_hWnd(NULL) {}

CWnd::~CWnd()
{
    Detach();
}

void CWnd::Attach(HWND hWnd)
{
    if (m_hWnd == hWnd) {
        return;
    }
    // An object is bound to one window at a time, so the old entry goes first.
    Detach();
    m_hWnd = hWnd;
    if (hWnd != NULL) {
        permanentWindows()[hWnd] = this;
    }
}

void CWnd::Detach()
{
    if (m_hWnd == NULL) {
        return;
    }
    auto& map = permanentWindows();
    auto it = map.find(m_hWnd);
    // A temporary wrapper has a handle but no entry here; the comparison keeps its end from
    // removing the object really bound to that window.
    if (it != map.end() && it->second == this) {
        map.erase(it);
    }
    m_hWnd = NULL;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    auto& map = permanentWindows();
    auto it = map.find(hWnd);
    return it != map.end() ? it->second : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (hWnd == NULL) {
        return nullptr;
    }
    // A bound object comes first, so callers get the program's own object, with its derived type,
    // rather than a wrapper.
    if (CWnd* bound = FromHandlePermanent(hWnd)) {
        return bound;
    }
    // The lookup makes an empty slot for a new handle, so repeated calls share one wrapper. The
    // map owns it and drops it once the window is gone, so callers must not delete it or hold on
    // to it.
    std::unique_ptr<CWnd>& slot = temporaryWindows()[hWnd];
    if (!slot) {
        slot.reset(new CWnd);
        slot->m_hWnd = hWnd; // a wrapper only: not in the permanent map
    }
    return slot.get();
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SetWindowText(const char* text)
{
    ::SetWindowText(m_hWnd, text);
}

void CWnd::GetWindowText(CString& text) const
{
    // The length is asked of a window that keeps its text in UTF-16: room
    // for two bytes per character covers any answer in a double-byte code
    // page.
    const int length = ::GetWindowTextLength(m_hWnd);
    // For a length of 5 this asks for 11 bytes, and GetBuffer adds one for the terminator: the 12
    // passed as the size below.
    const int room = length * 2 + 1;
    char* buffer = text.GetBuffer(room);
    // GetBuffer keeps the old text; without this, a failed call would leave it as the answer.
    buffer[0] = '\0';
    ::GetWindowText(m_hWnd, buffer, room + 1);
    text.ReleaseBuffer();
}

int CWnd::GetWindowText(char* buffer, int maxCount) const
{
    return ::GetWindowText(m_hWnd, buffer, maxCount);
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLength(m_hWnd);
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

int CWnd::GetDlgItemText(int nID, char* buffer, int maxCount) const
{
    return static_cast<int>(::GetDlgItemText(m_hWnd, nID, buffer, maxCount));
}

void CWnd::SetDlgItemText(int nID, const char* text)
{
    ::SetDlgItemText(m_hWnd, nID, text);
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    return ::EnableWindow(m_hWnd, bEnable);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

void CWnd::GetClientRect(LPRECT rect) const
{
    ::GetClientRect(m_hWnd, rect);
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return reinterpret_cast<HICON>(
        ::SendMessage(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

void CWnd::BeginWaitCursor()
{
    HCURSOR wait = ::LoadCursor(NULL, IDC_WAIT);
    HCURSOR previous = ::SetCursor(wait);
    // Nested calls must not save: the previous cursor would then be the wait cursor itself.
    if (g_waitCursorCount++ == 0) {
        g_cursorBeforeWait = previous;
    }
}

void CWnd::EndWaitCursor()
{
    // An unmatched call is ignored, which keeps the count from going below 0.
    if (g_waitCursorCount == 0) {
        return;
    }
    if (--g_waitCursorCount == 0) {
        ::SetCursor(g_cursorBeforeWait != NULL ? g_cursorBeforeWait : ::LoadCursor(NULL, IDC_ARROW));
        g_cursorBeforeWait = NULL;
    }
}

LRESULT CWnd::Default()
{
    // Passes on the message as it arrived; in a dialog this leads to CDialog::DefWindowProc.
    return DefWindowProc(g_current.message, g_current.wParam, g_current.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

void CWnd::OnDestroy()
{
    Default();
}

void CWnd::OnPaint()
{
    Default();
}

void CWnd::OnSysCommand(UINT /*nID*/, LPARAM /*lParam*/)
{
    // The parameters are ignored because Default() uses the saved ones; changing them in a call
    // from a derived class has no effect.
    Default();
}

// ---------------------------------------------------------------------------
// Controls, menus, painting

void CEdit::LimitText(int nChars)
{
    ::SendMessage(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
}

int CListBox::GetCount() const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETCOUNT, 0, 0));
}

int CListBox::GetSelCount() const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETSELCOUNT, 0, 0));
}

int CListBox::GetSel(int index) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETSEL, static_cast<WPARAM>(index), 0));
}

int CListBox::SetSel(int index, BOOL bSelect)
{
    // This message takes the index in lParam and the flag in wParam, where LB_GETSEL has the
    // index.
    return static_cast<int>(
        ::SendMessage(m_hWnd, LB_SETSEL, static_cast<WPARAM>(bSelect), static_cast<LPARAM>(index)));
}

int CListBox::AddString(const char* text)
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

void CListBox::ResetContent()
{
    ::SendMessage(m_hWnd, LB_RESETCONTENT, 0, 0);
}

int CListBox::GetText(int index, CString& text) const
{
    const int length = static_cast<int>(::SendMessage(m_hWnd, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
    if (length == LB_ERR) {
        text.Empty();
        return LB_ERR;
    }
    // As for window texts: the row is UTF-16 inside, so leave room for two
    // bytes per character whatever unit the length was counted in.
    char* buffer = text.GetBuffer(length * 2 + 1);
    buffer[0] = '\0';
    const int result = static_cast<int>(
        ::SendMessage(m_hWnd, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
    // LB_GETTEXT answers with the length copied; an error is negative and gives an empty text.
    text.ReleaseBuffer(result >= 0 ? result : 0);
    return result;
}

CMenu::CMenu() : m_hMenu(NULL) {}

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (hMenu == NULL) {
        return nullptr;
    }
    std::unique_ptr<CMenu>& slot = temporaryMenus()[hMenu];
    if (!slot) {
        slot.reset(new CMenu);
        slot->m_hMenu = hMenu;
    }
    return slot.get();
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const char* lpszNewItem)
{
    return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hDC(NULL), m_hWnd(pWnd->m_hWnd), m_ps()
{
    // Validates the window's update region. The destructor makes the matching EndPaint call, so
    // the object belongs in a WM_PAINT handler and must be destroyed before that returns.
    m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
}

BOOL CPaintDC::DrawIcon(int x, int y, HICON hIcon)
{
    return ::DrawIcon(m_hDC, x, y, hIcon);
}

// ---------------------------------------------------------------------------
// Dialogs

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    HWND hWndControl = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC);
    if (hWndControl == NULL) {
        // A template without the control: the member stays unbound.
        ::OutputDebugStringA("DDX_Control: the dialog has no such control\n");
        return;
    }
    // A dialog notes the control, so that ReleaseWindow can detach it later; any other window just
    // attaches it.
    if (CDialog* dialog = dynamic_cast<CDialog*>(pDX->m_pDlgWnd)) {
        dialog->BindControl(rControl, hWndControl);
    } else {
        rControl.Attach(hWndControl);
    }
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd), m_bModal(FALSE)
{
}

CDialog::~CDialog()
{
    // Derived parts are already gone here, so the messages of the destruction reach the handlers
    // of CDialog, not those of a derived class.
    if (m_hWnd != NULL && ::IsWindow(m_hWnd)) {
        ::DestroyWindow(m_hWnd);
    }
    ReleaseWindow();
}

INT_PTR CDialog::DoModal()
{
    m_bModal = TRUE;
    HWND hWndParent = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : NULL;
    // Returns after EndDialog. The object's address travels as the parameter to WM_INITDIALOG,
    // where DialogProc attaches the window.
    const INT_PTR result = ::DialogBoxParam(::GetModuleHandle(NULL), MAKEINTRESOURCE(m_nIDTemplate),
                                            hWndParent, &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    // Harmless when WM_NCDESTROY has already done it: the list is then empty and the handle NULL.
    ReleaseWindow();
    m_bModal = FALSE;
    return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    m_bModal = FALSE;
    HWND hWndParent = pParentWnd != nullptr ? pParentWnd->m_hWnd : NULL;
    HWND hWnd = ::CreateDialogParam(::GetModuleHandle(NULL), MAKEINTRESOURCE(nIDTemplate), hWndParent,
                                    &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    // By now DialogProc has attached the window and OnInitDialog has run, both inside the call
    // above.
    return hWnd != NULL;
}

BOOL CDialog::OnInitDialog()
{
    // This first exchange is what binds the members named in DDX_Control calls, so a derived class
    // must call this method before it uses them.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int nResult)
{
    // A second close, or one before the window exists, does nothing.
    if (m_hWnd == NULL) {
        return;
    }
    // A modal dialog must end through ::EndDialog for DoModal to return nResult; a modeless one is
    // destroyed and nResult is dropped.
    if (m_bModal) {
        ::EndDialog(m_hWnd, nResult);
    } else {
        ::DestroyWindow(m_hWnd);
    }
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    // One DoDataExchange serves both directions; the flag in dx tells it which.
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/) {}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // DefDlgProc first calls the dialog procedure with the same message, which would run the
    // handler again without end. The request makes DialogProc answer FALSE once, and the dialog
    // manager then does its own handling.
    const DefaultRequest saved = g_default;
    g_default = DefaultRequest{true, m_hWnd, message};
    const LRESULT result = ::DefDlgProc(m_hWnd, message, wParam, lParam);
    g_default = saved;
    // Cleared even if DefDlgProc did not ask the procedure, since a leftover request would swallow
    // a later message.
    g_default.pending = false;
    return result;
}

void CDialog::BindControl(CWnd& control, HWND hWndControl)
{
    control.Attach(hWndControl);
    // Each UpdateData runs the exchange again, so the handle may be listed already.
    for (HWND bound : m_boundControls) {
        if (bound == hWndControl) {
            return;
        }
    }
    m_boundControls.push_back(hWndControl);
}

// The window is gone (or going): the dialog and the controls bound to it
// let go of their handles.
void CDialog::ReleaseWindow()
{
    for (HWND bound : m_boundControls) {
        // Handles are kept instead of object pointers: a control object destroyed earlier has left
        // the map, is not found, and is not touched.
        if (CWnd* control = FromHandlePermanent(bound)) {
            control->Detach();
        }
    }
    m_boundControls.clear();
    Detach();
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    // Menus and accelerators send no control handle; their commands count
    // as clicks.
    const UINT nCode = lParam != 0 ? HIWORD(wParam) : BN_CLICKED;
    // The order matters: first the message map, so that a class can replace OK and Cancel with its
    // own entries, then the built-in two, then the application.
    if (OnCmdMsg(nCode, nID)) {
        return TRUE;
    }
    if (nCode == BN_CLICKED) {
        if (nID == IDOK) {
            OnOK();
            return TRUE;
        }
        if (nID == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
    }
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(nCode, nID);
}

INT_PTR CDialog::HandleMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    switch (message) {
    case WM_INITDIALOG:
        // The dialog manager reads this return value itself: TRUE lets it set the focus.
        return OnInitDialog();
    case WM_COMMAND:
        if (!OnCommand(wParam, lParam)) {
            return FALSE;
        }
        break;
    case WM_NCDESTROY:
        // The last message a window gets, so the handle is let go here; FALSE leaves the rest to
        // the dialog manager.
        ReleaseWindow();
        return FALSE;
    default: {
        const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), message, 0, 0);
        if (entry == nullptr) {
            return FALSE;
        }
        result = CallEntry(entry, wParam, lParam);
        break;
    }
    }
    if (returnsResultDirectly(message)) {
        return static_cast<INT_PTR>(result);
    }
    // The handler may have destroyed the window, as EndDialog does for a modeless dialog.
    if (::IsWindow(hWnd)) {
        ::SetWindowLongPtr(hWnd, DWLP_MSGRESULT, result);
    }
    return TRUE;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Window and message must both match, so messages sent to other windows meanwhile are handled
    // as usual.
    if (g_default.pending && g_default.hWnd == hWnd && g_default.message == message) {
        g_default.pending = false;
        return FALSE; // Default() of a handler: the dialog manager's own handling
    }
    CDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        // The address given by DoModal or Create; attaching here lets later messages find the
        // object.
        dialog = reinterpret_cast<CDialog*>(lParam);
        if (dialog != nullptr) {
            dialog->Attach(hWnd);
        }
    } else {
        dialog = dynamic_cast<CDialog*>(FromHandlePermanent(hWnd));
    }
    if (dialog == nullptr) {
        return FALSE; // before WM_INITDIALOG, or after the object let go
    }
    // Must live until HandleMessage returns: its destructor restores the outer message and, at the
    // outermost level, purges wrappers.
    MessageFrame frame(hWnd, message, wParam, lParam);
    return dialog->HandleMessage(hWnd, message, wParam, lParam);
}
