// In-process harness for the two copy commands: the real dialog from the
// real template, the real device library working on a blank flash image of
// the test's own, and message boxes answered by the test.
//
// Each test gets a scratch folder holding its logs, its flash image, the
// library's call trace, the settings file and the folder that TMP and TEMP
// point at while the test runs, so that the working file of the compressed
// copy can be watched.
#pragma once

#include "pieceif/image/PfiImage.h"

#include "tests/support/DialogHarness.h"

#include <functional>
#include <string>
#include <vector>

namespace transfertest {

using dialogtest::Box;
using dialogtest::fileExists;
using dialogtest::listFolder;
using dialogtest::makeFolder;
using dialogtest::pressEsc;
using dialogtest::readFile;
using dialogtest::removeTree;
using dialogtest::toVector;
using dialogtest::writeFile;

// A file made by the build beside the test program. Wine here can read a
// file whose name has Japanese characters but not create one, so such logs
// are made by the build.
std::string besideTest(const std::string& name);
// A log whose first line the reader accepts, titled `title`, then `body`.
std::string logText(const std::string& title, const std::string& body = "");

// One call that the device library saw, from its trace.
struct Call {
    std::string op;   // ismInit, ismPFFSWrite, ismExit
    std::string name; // ismPFFSWrite: the device file name
    std::string path; // ismPFFSWrite: the local path
    int result = 0;
};

// The dialog is open and shown once SetUp is done, with settings that name
// no folder, so that it starts no listing.
class TransferTest : public dialogtest::DialogTest {
protected:
    TransferTest() : DialogTest("copy") {}

    void SetUp() override;
    void TearDown() override;

    // The scratch folder's paths.
    std::string scratch(const std::string& name) const { return m_scratch.file(name); }
    const std::string& tempDir() const { return m_tempDir; }
    const std::string& imagePath() const { return m_imagePath; }

    // Replaces the flash image with a blank one of the given size.
    void blankImage(pfi::FlashSize size);
    pfi::Image loadImage() const;
    // A file's bytes on the handheld; false when there is none.
    bool deviceFile(const std::string& name, std::string* bytes) const;

    // Writes a log into the scratch folder's "logs" (or a folder below it)
    // and returns its full path.
    std::string addLog(const std::string& relPath, const std::string& bytes);
    // A row in the list for `path`, selected.
    void addSelectedRow(const char* title, const std::string& path);

    // Presses Esc as soon as the dialog's title is set to `title`.
    void pressEscWhenTitle(const std::string& title) { m_escTitle = title; }
    // Called with each title as the dialog is given it, when set.
    std::function<void(const std::string&)> m_onTitle;

    std::vector<Call> calls() const;
    // The calls as short words ("ismInit 0", "ismPFFSWrite NAME 0"), for
    // comparing whole sequences; paths are left out.
    std::vector<std::string> callWords() const;

    std::string zipNameText() const;
    void setZipNameText(const char* text);

    // Every title that the dialog was given, in order, and the cursor
    // shown as it was given.
    std::vector<std::string> m_titles;
    std::vector<HCURSOR> m_titleCursors;
    std::string m_escTitle;

private:
    static LRESULT CALLBACK titleHook(int code, WPARAM wParam, LPARAM lParam);
    static TransferTest* s_current;

    std::string m_tempDir;
    std::string m_imagePath;
    std::string m_tracePath;
    std::string m_savedTmp;
    std::string m_savedTemp;
    HHOOK m_hook = nullptr;
};

} // namespace transfertest
