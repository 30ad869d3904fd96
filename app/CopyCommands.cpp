// The two copy commands: what the dialog does around each copy (the
// selection, the Esc key, the busy state and the focus), and the dialog as
// the copies see it.
#include "app/MainDlg.h"

#include "app/DialogScreen.h"

#include "operation/EscapeKey.h"
#include "transfer/Copies.h"

namespace {

// The dialog's title, its message boxes and its archive-name box.
class DialogCopyView : public DialogScreen<CopyView> {
public:
    DialogCopyView(CWnd& dialog, CEdit& zipName) : DialogScreen(dialog), m_zipName(zipName) {}

    CString archiveNameText() override
    {
        CString text;
        m_zipName.GetWindowText(text);
        return text;
    }

    void showArchiveName(const char* name) override
    {
        m_zipName.SetWindowText(name);
        m_zipName.UpdateWindow();
    }

private:
    CEdit& m_zipName;
};

} // namespace

void CMainDlg::RunCopyCommand(int (*copy)(CopyView& view, const CStringList& paths))
{
    CollectSelection();
    if (m_selPaths.IsEmpty()) {
        AfxMessageBox("スレッドが選択されていません。", MB_ICONWARNING);
        GetDlgItem(IDC_THREADLIST)->SetFocus();
        return;
    }

    // An Esc pressed before the command must not count.
    escapePressed();

    // The copy has shown its own message where it failed, and a stop after
    // Esc shows none: its result is not shown again.
    SetBusy(TRUE);
    DialogCopyView view(*this, m_zipNameEdit);
    copy(view, m_selPaths);
    SetBusy(FALSE);

    GetDlgItem(IDC_THREADLIST)->SetFocus();
}

void CMainDlg::OnCopy()
{
    RunCopyCommand(CopyToDevice);
}

void CMainDlg::OnZipCopy()
{
    RunCopyCommand(ZipCopyToDevice);
}
