// In-process harness for the main dialog: the real dialog from the real
// template, created modeless on the test thread with its settings file in a
// scratch folder, and every message box recorded and answered by the test.
#pragma once

#include "app/App.h"
#include "app/MainDlg.h"

#include <afxtest.h>

#include "tests/support/MainDlgProbe.h"
#include "tests/support/Messages.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dialogtest {

using testfiles::fileExists;
using testfiles::listFolder;
using testfiles::makeFolder;
using testfiles::readFile;
using testfiles::removeTree;
using testfiles::ScratchDir;
using testfiles::toVector;
using testfiles::writeFile;

// A message box that the program asked for.
struct Box {
    std::string text;
    UINT type;
    // The dialog's title when the box was asked for (on the dialog's own
    // thread; empty on another).
    std::string caption = std::string();
};

// Each test gets a scratch folder (named after `kind`) whose settings file
// is g_iniPath, and a hook that records every message box in `m_boxes` and
// answers it with `m_answer` (IDOK while that is empty).
class DialogTest : public ::testing::Test {
protected:
    explicit DialogTest(const std::string& kind = "app") : m_scratch(kind) {}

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
    static void pumpMessages() { dialogtest::pumpMessages(); }

    HWND hwnd() const { return m_dlg ? m_dlg->m_hWnd : nullptr; }
    HWND item(int id) const { return ::GetDlgItem(hwnd(), id); }
    CMainDlg& dlg() { return *m_dlg; }
    std::string text(int id) const;
    std::string windowText(HWND w) const;
    bool enabled(int id) const { return ::IsWindowEnabled(item(id)) != FALSE; }
    // Clicks a button the way the dialog's message map receives it.
    void click(int id);

    // The next boxes get `answers` in order, the boxes after them IDOK.
    void answerInTurn(std::vector<int> answers);

    ScratchDir m_scratch;
    std::string m_iniPath;
    std::vector<Box> m_boxes;
    std::function<int(const Box&)> m_answer;
    std::unique_ptr<CMainDlg> m_dlg;
};

} // namespace dialogtest
