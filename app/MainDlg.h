// The main dialog: the program's only window.
//
// The methods are defined beside the features they serve:
//   app/MainDlg.cpp          construction, initialisation, painting, About box
//   app/BusyState.cpp        SetBusy, around the long operations
//   app/FolderBrowser.cpp    OnBrowse
//   app/Settings.cpp         loading (from OnInitDialog) and saving (OnDestroy)
//   app/Refresh.cpp          OnRefresh, around the folder scan (threadlist/Scan.h)
//                            that fills the list through app/ThreadListView.h
//   app/Selection.cpp        CollectSelection, UpdateButtons and the list buttons
//   app/CopyCommands.cpp     OnCopy, OnZipCopy and RunCopyCommand around both
//                            copies (transfer/Copies.h)
#pragma once

#include <afxwin.h>

#include "app/res/resource.h"

class CopyView;

class CMainDlg : public CDialog {
public:
    explicit CMainDlg(CWnd* pParent = nullptr);

    enum {
        IDD = IDD_MAIN
    };

    void SetBusy(BOOL busy);

protected:
    CEdit m_folderEdit;
    CListBox m_threadList;
    CEdit m_zipNameEdit;
    HICON m_hIcon;
    CStringList m_allPaths;
    CStringList m_selPaths;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // Settings file
    void LoadSettings();
    void SaveSettings();

    // Selection model
    void CollectSelection();
    void UpdateButtons();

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

private:
    // The busy state (SetBusy): the controls that a long operation must not
    // let the user press, each with the state it had when busy mode began,
    // and the caption, which the operations overwrite with their progress.
    struct BusyControl {
        int id;
        BOOL wasEnabled;
    };
    BusyControl m_busyControls[7] = {
        {IDC_BROWSE, FALSE}, {IDC_REFRESH, FALSE}, {IDC_SELECTALL, FALSE}, {IDC_DESELECTALL, FALSE},
        {IDC_COPY, FALSE},   {IDC_ZIPCOPY, FALSE}, {ID_APP_EXIT, FALSE},
    };
    CString m_savedTitle;

    // In-process tests look at the path lists through this class.
    friend class MainDlgProbe;
};
