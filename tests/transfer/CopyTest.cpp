/*
 * Lets a test act in the middle of a copy: a title set by the copy calls back into the fixture,
 * which can press Esc and run the test's own hook before the copy goes on.
 */
#include "tests/transfer/CopyTest.h"

#include "logreader/LogFile.h"

#include <afxtest.h>

namespace transfertest {

void CopyTest::SetUp()
{
    ASSERT_TRUE(m_window.made());
    m_files.setUp();
    AfxSetMessageBoxHook([](const char* text, UINT) {
        // Fails the test without ending it: the copy gets IDOK and runs on.
        ADD_FAILURE() << "the copy showed a message box of its own: " << ::testing::PrintToString(text);
        return IDOK;
    });
    m_view.onTitle = [this](const std::string& title) {
        if (!m_escTitle.empty() && title == m_escTitle) {
            // Cleared before the press, so the same title set again presses nothing.
            m_escTitle.clear();
            pressEsc();
        }
        if (m_onTitle) {
            m_onTitle(title);
        }
    };
}

void CopyTest::TearDown()
{
    AfxSetMessageBoxHook(nullptr);
    // The shared reader keeps the last log it read open.
    logClose(&g_logFile);
    // The compressed copy's working file never outlives the copy.
    if (!m_files.tempDir().empty()) {
        // The path is still empty when SetUp stopped at its window check, as TearDown runs even
        // then.
        EXPECT_EQ(listFolder(m_files.tempDir()), std::vector<std::string>())
            << "left in the temporary folder";
    }
}

std::string CopyTest::addSelected(const std::string& relPath, const std::string& bytes)
{
    const std::string path = m_files.addLog(relPath, bytes);
    select(path);
    return path;
}

void CopyTest::pressEsc()
{
    EXPECT_TRUE(inputtest::EscapeWindow::press()) << "the key press did not reach the test's thread";
}

} // namespace transfertest
