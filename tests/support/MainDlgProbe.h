// Reaches the main dialog's protected members from the in-process tests and
// the benchmarks (the class is declared a friend of CMainDlg).
#pragma once

#include "app/MainDlg.h"

class MainDlgProbe {
public:
    static CStringList& allPaths(CMainDlg& d) { return d.m_allPaths; }
    static CStringList& selPaths(CMainDlg& d) { return d.m_selPaths; }
    static CListBox& threadList(CMainDlg& d) { return d.m_threadList; }
    static HICON icon(CMainDlg& d) { return d.m_hIcon; }
    static void collectSelection(CMainDlg& d) { d.CollectSelection(); }
    static void updateButtons(CMainDlg& d) { d.UpdateButtons(); }
    static void saveSettings(CMainDlg& d) { d.SaveSettings(); }

    // A row as the scan makes it: the title into the list, the path behind.
    static void addRow(CMainDlg& d, const char* title, const char* path)
    {
        d.m_threadList.AddString(title);
        d.m_allPaths.AddTail(path);
    }
};
