// The fixture of the copies' tests, without the dialog: the copies run on
// the logs of a scratch folder against the real device library and a flash
// image of the test's own (CopyScratch), and show and ask everything through
// a recording view. No message box may come: one fails the test. Esc is
// pressed for real while a window of the test's own is in front.
#pragma once

#include "transfer/Copies.h"

#include "tests/operation/EscapeWindow.h"
#include "tests/transfer/CopyScratch.h"
#include "tests/transfer/RecordingCopyView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace transfertest {

class CopyTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a log (see CopyScratch::addLog) and selects it, after those
    // selected before it; its path.
    std::string addSelected(const std::string& relPath, const std::string& bytes);
    void select(const std::string& path) { m_paths.AddTail(path.c_str()); }

    // The copies on the selected logs, with `m_view` as their screen.
    int copy() { return CopyToDevice(m_view, m_paths); }
    int zipCopy() { return ZipCopyToDevice(m_view, m_paths); }

    // Presses Esc as soon as the title is set to `title`, and waits until the
    // press has arrived.
    void pressEscWhenTitle(const std::string& title) { m_escTitle = title; }
    // Presses Esc now and waits until the press has arrived.
    static void pressEsc();
    // Called with each title after it is recorded, when set.
    std::function<void(const std::string&)> m_onTitle;

    CopyScratch m_files;
    RecordingCopyView m_view;
    CStringList m_paths;

private:
    inputtest::EscapeWindow m_window;
    std::string m_escTitle;
};

} // namespace transfertest
