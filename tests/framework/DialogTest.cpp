// Dialogs: message-map routing, the default handling, control binding and
// the ways a dialog ends.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/framework/TestIds.h"

namespace {

// Drives real dialogs made from the IDD_FWTEST template and compares what they recorded with what
// is expected. Handlers append a line to log, so the vector shows which handler ran and in what
// order. The modeless tests call Create and mostly send messages, so the effect is there to check
// when the call returns. The ModalEnd cases instead set onInit, which posts an action during
// OnInitDialog for DoModal's own loop to pick up. DerivedDialog writes to the same log, which
// shows whose message map answered.
class TestDialog : public CDialog {
public:
    TestDialog() : CDialog(IDD_FWTEST) {}

    CListBox m_list;
    CEdit m_edit;

    std::function<void(TestDialog&)> onInit; // runs at the end of OnInitDialog
    std::vector<std::string> log;
    HICON dragIcon = NULL;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // Binding ties the member to the control's window, so a test can reach the control through
        // m_list as well as by its id.
        DDX_Control(pDX, IDC_FW_LIST, m_list);
        DDX_Control(pDX, IDC_FW_EDIT, m_edit);
    }

    BOOL OnInitDialog() override
    {
        // The base call comes first because it is what leads to DoDataExchange: m_list and m_edit
        // have their windows by the time onInit runs.
        CDialog::OnInitDialog();
        // Calling an empty std::function throws, and the modeless tests leave onInit unset.
        if (onInit) {
            onInit(*this);
        }
        // TRUE leaves it to the dialog manager to set the first focus.
        return TRUE;
    }

    void OnOK() override
    {
        log.push_back("OnOK");
        CDialog::OnOK();
    }

    void OnCancel() override
    {
        // Logged before the base call, which destroys a modeless dialog on the spot. The other way
        // round, "OnDestroy with list" would come ahead of "OnCancel".
        log.push_back("OnCancel");
        CDialog::OnCancel();
    }

    afx_msg void OnRun() { log.push_back("OnRun"); }
    afx_msg void OnListSelChange() { log.push_back("OnListSelChange"); }
    // HCURSOR and HICON are the same type in Win32, so the icon needs no cast. With dragIcon left
    // at NULL the answer is 0.
    afx_msg HCURSOR OnQueryDragIcon() { return dragIcon; }

    // Windows sends WM_DESTROY to a parent before it destroys the children, so m_list still names
    // a live window here. The two log texts make a change of that order show up as a mismatch.
    afx_msg void OnDestroy()
    {
        // The controls are still there while the dialog is being destroyed.
        log.push_back(::IsWindow(m_list.m_hWnd) ? "OnDestroy with list" : "OnDestroy without list");
        CDialog::OnDestroy();
    }

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam)
    {
        // Room enough for every command: 13 characters of text, at most 8 hex digits of a UINT and
        // the terminator make 22 bytes. SC_CLOSE gives "OnSysCommand F060".
        char text[32];
        std::snprintf(text, sizeof text, "OnSysCommand %04X", nID);
        log.push_back(text);
        CDialog::OnSysCommand(nID, lParam);
    }

    DECLARE_MESSAGE_MAP()
};

// OnOK and OnCancel have no entry because they are virtual functions which CDialog calls for IDOK
// and IDCANCEL.
BEGIN_MESSAGE_MAP(TestDialog, CDialog)
    ON_WM_DESTROY()
    ON_WM_QUERYDRAGICON()
    ON_WM_SYSCOMMAND()
    ON_BN_CLICKED(IDC_FW_RUN, OnRun)
    ON_LBN_SELCHANGE(IDC_FW_LIST, OnListSelChange)
END_MESSAGE_MAP()

// A derived dialog's map comes before its base's.
class DerivedDialog : public TestDialog {
protected:
    afx_msg void OnRunHere() { log.push_back("OnRunHere"); }
    afx_msg void OnOther() { log.push_back("OnOther"); }

    DECLARE_MESSAGE_MAP()
};

// IDC_FW_RUN is mapped here and in TestDialog; the search stops at this entry, so OnRun is not
// logged as well. ON_COMMAND matches code 0, which is also BN_CLICKED, so one entry serves a
// button and a menu.
BEGIN_MESSAGE_MAP(DerivedDialog, TestDialog)
    ON_BN_CLICKED(IDC_FW_RUN, OnRunHere)
    ON_COMMAND(IDC_FW_OTHER, OnOther)
END_MESSAGE_MAP()

HWND item(const CWnd& dlg, int id)
{
    return ::GetDlgItem(dlg.m_hWnd, id);
}

// Sends what a control sends its parent: id in the low word, notification code in the high word,
// its handle in lParam. For the list's LBN_SELCHANGE, 1102 and 1 give a wParam of 0x1044E. The
// message is sent, not posted, so the handler has finished on return.
LRESULT command(CWnd& dlg, int id, int code)
{
    return dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(item(dlg, id)));
}

using Log = std::vector<std::string>;

} // namespace

TEST(Dialog, DdxControlBindsMembersAndGetDlgItemFindsThem)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_FWTEST));
    ASSERT_NE(dlg.m_hWnd, static_cast<HWND>(NULL));

    EXPECT_EQ(dlg.m_list.m_hWnd, item(dlg, IDC_FW_LIST));
    EXPECT_EQ(dlg.m_edit.m_hWnd, item(dlg, IDC_FW_EDIT));
    EXPECT_EQ(dlg.GetDlgItem(IDC_FW_LIST), &dlg.m_list);
    EXPECT_EQ(CWnd::FromHandle(dlg.m_hWnd), &dlg);

    // A control without a member gets a wrapper, the same one each time.
    CWnd* run = dlg.GetDlgItem(IDC_FW_RUN);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->m_hWnd, item(dlg, IDC_FW_RUN));
    EXPECT_EQ(dlg.GetDlgItem(IDC_FW_RUN), run);
    EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);

    // The wrappers talk to their windows.
    run->EnableWindow(FALSE);
    EXPECT_FALSE(::IsWindowEnabled(item(dlg, IDC_FW_RUN)));
    EXPECT_FALSE(run->IsWindowEnabled());
}

TEST(Dialog, CommandsReachTheirHandlersByIdAndNotificationCode)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_FWTEST));

    ::SendMessage(item(dlg, IDC_FW_RUN), BM_CLICK, 0, 0); // a click of the button itself
    command(dlg, IDC_FW_LIST, LBN_SELCHANGE);
    command(dlg, IDC_FW_LIST, LBN_DBLCLK);      // same control, no entry
    command(dlg, IDC_FW_PLAIN, BN_CLICKED);     // no entry anywhere
    command(dlg, IDC_FW_RUN, BN_DOUBLECLICKED); // another code of a mapped id
    // Five commands went in and two matched: an entry needs both its id and its code. The others
    // leave no trace and do not end the dialog.
    EXPECT_EQ(dlg.log, (Log{"OnRun", "OnListSelChange"}));
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
}

TEST(Dialog, DerivedMapComesFirstAndBaseEntriesStillServe)
{
    DerivedDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_FWTEST));

    command(dlg, IDC_FW_RUN, BN_CLICKED);
    command(dlg, IDC_FW_OTHER, BN_CLICKED);
    command(dlg, IDC_FW_LIST, LBN_SELCHANGE);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FW_OTHER, 0), 0); // as from a menu
    EXPECT_EQ(dlg.log, (Log{"OnRunHere", "OnOther", "OnListSelChange", "OnOther"}));
}

TEST(Dialog, QueryDragIconReturnsTheHandlersCursor)
{
    TestDialog dlg;
    // A stock icon is shared by the system, so the test does not destroy it.
    dlg.dragIcon = ::LoadIcon(NULL, IDI_APPLICATION);
    ASSERT_NE(dlg.dragIcon, static_cast<HICON>(NULL));
    ASSERT_TRUE(dlg.Create(IDD_FWTEST));
    EXPECT_EQ(dlg.SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(dlg.dragIcon));
}

TEST(Dialog, ModelessDialogIsDestroyedWhenItEnds)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_FWTEST));
    // Kept aside because m_hWnd is NULL once the window is gone, and the checks below still need
    // the old handle.
    HWND hWnd = dlg.m_hWnd;

    dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(dlg.m_hWnd, static_cast<HWND>(NULL));
    EXPECT_EQ(dlg.m_list.m_hWnd, static_cast<HWND>(NULL));
    // Whatever FromHandle gives for a dead handle, it must not be this dialog any more.
    EXPECT_EQ(CWnd::FromHandle(hWnd) == &dlg, false);
    EXPECT_EQ(dlg.log, (Log{"OnCancel", "OnDestroy with list"}));
}

TEST(Dialog, ControlWrappersKeepDoubleByteText)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_FWTEST));
    const char* kText = "\x95\x5c\x8e\xa6 \x83\x58\x83\x8c"; // 表示 スレ

    dlg.m_edit.SetWindowText(kText);
    CString got;
    dlg.m_edit.GetWindowText(got);
    EXPECT_STREQ(got, kText);
    char buffer[64];
    // Lengths count bytes, not characters: four double-byte characters and a space make 9.
    EXPECT_EQ(dlg.GetDlgItemText(IDC_FW_EDIT, buffer, sizeof buffer), 9);
    EXPECT_STREQ(buffer, kText);

    EXPECT_EQ(dlg.m_list.AddString("first"), 0);
    EXPECT_EQ(dlg.m_list.AddString(kText), 1);
    EXPECT_EQ(dlg.m_list.GetCount(), 2);
    EXPECT_EQ(dlg.m_list.GetText(1, got), 9);
    EXPECT_STREQ(got, kText);
    // The list holds two items, so index 7 fails. The failed call must also empty got, which still
    // held the text of item 1.
    EXPECT_EQ(dlg.m_list.GetText(7, got), LB_ERR);
    EXPECT_TRUE(got.IsEmpty());

    // SetSel and GetSelCount work only on a list box with multiple selection, so the template's
    // list has to keep such a style.
    dlg.m_list.SetSel(1);
    EXPECT_EQ(dlg.m_list.GetSelCount(), 1);
    EXPECT_GT(dlg.m_list.GetSel(1), 0);
    EXPECT_EQ(dlg.m_list.GetSel(0), 0);
    dlg.m_list.SetSel(1, FALSE);
    EXPECT_EQ(dlg.m_list.GetSelCount(), 0);
    dlg.m_list.ResetContent();
    EXPECT_EQ(dlg.m_list.GetCount(), 0);
}

// The ways a modal dialog ends. Each action is posted from OnInitDialog and
// runs once the modal loop is up.
struct EndCase {
    // Used as the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    std::function<void(TestDialog&)> action;
    INT_PTR result;
    Log log;
};

// GoogleTest finds this by its parameter type and prints the name; otherwise it would dump the
// bytes of the struct.
void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModalEnd : public testing::TestWithParam<EndCase> {};

// Ends a dialog that the action failed to end, so that a fault shows as a
// wrong result instead of a hung test.
const INT_PTR kWatchdogResult = 9999;
// The timer message is dispatched by the dialog's own modal loop, so no second thread is needed,
// and the timer goes away with its window. EndDialog bypasses OnOK and OnCancel, so neither
// appears in the log of a stuck dialog.
void CALLBACK endStuckDialog(HWND hWnd, UINT, UINT_PTR, DWORD)
{
    ::EndDialog(hWnd, kWatchdogResult);
}

TEST_P(ModalEnd, EndsWithTheExpectedResult)
{
    const EndCase& c = GetParam();
    // AppExitButton depends on this object: the dialog has no entry for ID_APP_EXIT, and the
    // application closes whatever m_pMainWnd points to.
    CWinApp app;
    TestDialog dlg;
    app.m_pMainWnd = &dlg;
    dlg.onInit = [&c](TestDialog& d) {
        ::SetTimer(d.m_hWnd, 1, 5000, endStuckDialog);
        c.action(d);
    };

    // DoModal returns only after the window is destroyed, so the log is complete and the handles
    // are cleared for the checks below.
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(dlg.log, c.log);
    EXPECT_EQ(dlg.m_hWnd, static_cast<HWND>(NULL));
    EXPECT_EQ(dlg.m_list.m_hWnd, static_cast<HWND>(NULL));
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, ModalEnd,
    testing::Values(EndCase{"Ok",
                            [](TestDialog& d) { d.PostMessage(WM_COMMAND, IDOK, 0); },
                            IDOK,
                            {"OnOK", "OnDestroy with list"}},
                    EndCase{"Cancel",
                            [](TestDialog& d) { d.PostMessage(WM_COMMAND, IDCANCEL, 0); },
                            IDCANCEL,
                            {"OnCancel", "OnDestroy with list"}},
                    EndCase{"ClickThenOk",
                            [](TestDialog& d) {
                                ::PostMessage(item(d, IDC_FW_RUN), BM_CLICK, 0, 0);
                                // Posted messages of one thread are taken in order, so the click
                                // is handled first and OnRun is logged ahead of OnOK.
                                d.PostMessage(WM_COMMAND, IDOK, 0);
                            },
                            IDOK,
                            {"OnRun", "OnOK", "OnDestroy with list"}},
                    // No entry in the dialog: the application object closes its main
                    // window, which the dialog takes as Cancel.
                    EndCase{"AppExitButton",
                            [](TestDialog& d) {
                                // Carries the id, code and handle that a press of the real button
                                // would send.
                                d.PostMessage(WM_COMMAND, MAKEWPARAM(ID_APP_EXIT, BN_CLICKED),
                                              reinterpret_cast<LPARAM>(item(d, ID_APP_EXIT)));
                            },
                            IDCANCEL,
                            {"OnCancel", "OnDestroy with list"}},
                    EndCase{"CloseMessage",
                            [](TestDialog& d) { d.PostMessage(WM_CLOSE); },
                            IDCANCEL,
                            {"OnCancel", "OnDestroy with list"}},
                    // The handler passes the command on with Default(); the standard
                    // Close command then does its usual work.
                    EndCase{"SystemClose",
                            [](TestDialog& d) { d.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); },
                            IDCANCEL,
                            {"OnSysCommand F060", "OnCancel", "OnDestroy with list"}}),
    [](const testing::TestParamInfo<EndCase>& p) { return std::string(p.param.name); });

TEST(Dialog, ModalRunFailsWithoutTheTemplate)
{
    // No dialog template has this id, so there is no window to run. -1 keeps the failure apart
    // from results such as IDCANCEL.
    CDialog dlg(4711);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(dlg.m_hWnd, static_cast<HWND>(NULL));
}
