// In-process harness for the main dialog: the real dialog from the real
// template, created modeless on the test thread with its settings file in a
// scratch folder, message boxes answered by the test.
#pragma once

#include "app/App.h"
#include "app/MainDlg.h"

#include <afxtest.h>

#include "tests/support/MainDlgProbe.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace apptest {

using testfiles::fileExists;
using testfiles::readFile;
using testfiles::removeTree;
using testfiles::toVector;
using testfiles::writeFile;

// A folder of its own under the temporary folder, removed with everything in
// it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "\\" + name; }

private:
    std::string m_path;
};


// A message box that the program asked for.
struct Box {
    std::string text;
    UINT type;
};

// Each test gets a scratch folder whose settings file is g_iniPath, and a
// hook that records every message box and answers it with `boxAnswer`.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the settings file before the dialog opens.
    void writeSettings(const std::string& bytes);
    std::string readSettings() const;

    // Creates the dialog modeless and leaves the command it posted for the
    // first listing in the queue (see takePostedRefresh).
    void openDialog();
    // Destroys the dialog's window (which saves the settings).
    void closeDialog();
    bool isOpen() const;

    // Removes the Refresh command that initialisation posts; true when one
    // was there (WM_COMMAND 1003, code 0, no control).
    bool takePostedRefresh();
    // Runs whatever else is queued for the thread.
    static void pumpMessages();

    HWND hwnd() const { return m_dlg ? m_dlg->m_hWnd : nullptr; }
    HWND item(int id) const { return ::GetDlgItem(hwnd(), id); }
    CMainDlg& dlg() { return *m_dlg; }
    std::string text(int id) const;
    std::string windowText(HWND w) const;
    bool enabled(int id) const { return ::IsWindowEnabled(item(id)) != FALSE; }
    void click(int id);

    ScratchDir m_scratch;
    std::string m_iniPath;
    std::vector<Box> m_boxes;
    int m_boxAnswer = IDOK;
    std::unique_ptr<CMainDlg> m_dlg;
};

} // namespace apptest
