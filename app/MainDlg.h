// The main dialog: the program's only window.
//
// The methods are defined beside the features they serve:
//   app/MainDlg.cpp          construction, initialisation, painting, About box
//   app/BusyState.cpp        SetBusy, around the long operations
//   app/FolderBrowser.cpp    OnBrowse
//   app/Settings.cpp         loading (from OnInitDialog) and saving (OnDestroy)
//   threadlist/Scan.cpp      OnRefresh, ScanFolder
//   threadlist/Selection.cpp CollectSelection, UpdateButtons and the list buttons
//   app/CopyCommands.cpp     OnCopy, OnZipCopy and RunCopyCommand around both
//                            copies (transfer/Copies.h)
#pragma once

#include <afxwin.h>

#include "app/res/resource.h"
#include "input/OperationView.h"

class CopyView;

// The dialog's title and its message boxes, as the long operations use them.
class DialogView : public OperationView {
public:
    explicit DialogView(CWnd& dialog) : m_dialog(dialog) {}
    void setTitle(const char* text) override { m_dialog.SetWindowText(text); }
    int ask(const char* text, UINT type) override { return AfxMessageBox(text, type); }

private:
    CWnd& m_dialog;
};

class CMainDlg : public CDialog {
public:
    explicit CMainDlg(CWnd* pParent = nullptr);

    enum { IDD = IDD_MAIN };

    void SetBusy(BOOL busy);

protected:
    CEdit m_folderEdit;
    CListBox m_threadList;
    CEdit m_zipNameEdit;
    HICON m_hIcon;
    CStringList m_allPaths;
    CStringList m_selPaths;
    DialogView m_view{*this};

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // Settings file
    void LoadSettings();
    void SaveSettings();

    // Selection model
    void CollectSelection();
    void UpdateButtons();

    // Folder scan
    int ScanFolder(const char* dir);

    // Copies to the handheld: `copy` (CopyToDevice or ZipCopyToDevice) on
    // the selected logs, with the dialog busy.
    void RunCopyCommand(int (*copy)(CopyView& view, const CStringList& paths));

    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnBrowse();
    afx_msg void OnRefresh();
    afx_msg void OnListSelChange();
    afx_msg void OnSelectAll();
    afx_msg void OnDeselectAll();
    afx_msg void OnCopy();
    afx_msg void OnZipCopy();

    DECLARE_MESSAGE_MAP()

    // In-process tests look at the path lists through this class.
    friend class MainDlgProbe;
};
