// The listing, started for real and used from outside: the program in a
// scratch folder of its own with a settings file naming a folder of thread
// logs, so that the listing runs as soon as the dialog shows; the scenarios
// watch the dialog and press keys on it as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Flash.h"
#include "tests/e2e/Program.h"
#include "tests/e2e/Scratch.h"

using namespace e2e;

namespace {

const char kEscQuestion[] = "[Esc]キーが押されました。\n検索を中断しますか？";
const char kSearching[] = "を検索中...";

std::string logLine(const std::string& title)
{
    return fromWide(L"名無しさん") + "<>sage<>2003/01/02 03:04<> " + fromWide(L"本文です") + " <>" + title +
           "\n";
}

// A file of this name whatever the name says: the "\\?\" form of a path is
// taken as it is, so that "aux.dat" there is a file and not the device.
std::string literalPath(const std::string& path)
{
    return "\\\\?\\" + path;
}

class ScanE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string error;
        ASSERT_TRUE(installScratch(std::string("scan-") + info->name(), E2E_PROGRAM, E2E_DEVICE_LIBRARY,
                                   &m_scratch, &error))
            << error;
        m_logs = pathIn(m_scratch.root, "logs");
        ASSERT_TRUE(makeFolders(m_logs)) << "cannot make " << m_logs;
        const std::string ini = "[default]\r\nfolder=" + m_logs + "\r\nzfname=2chlog\r\ncount=0\r\n";
        ASSERT_TRUE(writeFile(m_scratch.ini, ini));
    }

    void TearDown() override
    {
        m_process.kill();
        for (const std::string& path : m_literal) {
            DeleteFileA(literalPath(path).c_str());
        }
    }

    void writeLog(const std::string& rel, const std::string& title)
    {
        const std::string path = pathIn(m_logs, rel);
        ASSERT_TRUE(makeFolders(folderOf(path)));
        ASSERT_TRUE(writeFile(path, logLine(title))) << utf8(path);
    }

    // A log under a name that Windows and Wine take for a device.
    void writeDeviceNamed(const std::string& rel)
    {
        const std::string path = pathIn(m_logs, rel);
        ASSERT_TRUE(makeFolders(folderOf(path)));
        ASSERT_TRUE(writeFile(literalPath(path), logLine(rel))) << path;
        m_literal.push_back(path);
    }

    MainWindow start()
    {
        std::string error;
        const bool started =
            m_process.start(m_scratch.exe, m_scratch.app,
                            {{"TMP", m_scratch.tmp}, {"TEMP", m_scratch.tmp}, {"PIECEIF_IMAGE", ""}}, &error);
        EXPECT_TRUE(started) << error;
        if (!started) {
            return MainWindow();
        }
        HWND dlg = waitMainDialog(m_process.pid(), kStartMs);
        EXPECT_TRUE(dlg) << "no main dialog within " << kStartMs / 1000 << " s";
        return MainWindow(dlg);
    }

    void close(const MainWindow& w)
    {
        if (!w.exists()) {
            return;
        }
        Click click(w.item(57665));
        EXPECT_TRUE(click.wait(20000)) << w.describe();
        EXPECT_TRUE(m_process.waitExit(20000)) << "the program did not end after Close; " << w.describe();
    }

    ScratchInstall m_scratch;
    std::string m_logs;
    std::vector<std::string> m_literal;
    Process m_process;
};

} // namespace

// Files named like devices beside real logs, in the folder and in a
// subfolder: the listing ends by itself, lists the real logs and shows
// no message.
TEST_F(ScanE2E, LogFolderWithFilesNamedLikeDevices)
{
    ASSERT_NO_FATAL_FAILURE(writeLog("1000000001.dat", fromWide(L"本物のスレ")));
    ASSERT_NO_FATAL_FAILURE(writeLog("sub\\1000000002.dat", fromWide(L"下のスレ")));
    for (const char* name : {"aux.dat", "com1.dat", "sub\\AUX.DAT"}) {
        ASSERT_NO_FATAL_FAILURE(writeDeviceNamed(name));
    }

    MainWindow w = start();
    ASSERT_TRUE(w.exists());
    // Idle with the two rows: the listing has run (the dialog is idle for a
    // moment before it begins, too).
    ASSERT_TRUE(waitFor(kCommandMs, [&] { return w.idle() && w.rowCount() == 2; }))
        << "the listing did not end with two rows within " << kCommandMs / 1000 << " s; " << w.describe();
    std::vector<std::string> rows = w.rows();
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> want = {fromWide(L"下のスレ"), fromWide(L"本物のスレ")};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(rows, want) << w.describe();
    MessageBoxView box;
    EXPECT_FALSE(waitMessageBox(m_process.pid(), nullptr, 300, &box)) << box.describe();
    EXPECT_EQ(w.focusSettlingOn(kList), kList) << w.describe();
    close(w);
}

// Esc pressed on the busy window during a long listing brings the question;
// Esc pressed on the question (Wine's box then ends with Cancel) stops the
// listing there: the rows so far stay, nothing more is listed and nothing
// more is asked.
TEST_F(ScanE2E, EscDuringLongListingThenEscOnTheQuestion)
{
    // 30 folders, each with 30 logs among 300 files that the reader opens
    // and refuses, so that the listing lasts long enough to be watched: about
    // 2 s here, of which the first folder takes a thirtieth, and Esc comes
    // right after it.
    const int kFolders = 30, kLogsEach = 30, kRefusedEach = 300;
    for (int f = 0; f < kFolders; ++f) {
        for (int i = 0; i < kLogsEach + kRefusedEach; ++i) {
            char rel[64];
            std::snprintf(rel, sizeof rel, "b%02d\\%010d.dat", f, 1000000000 + f * 1000 + i);
            const std::string path = pathIn(m_logs, rel);
            if (i == 0) {
                ASSERT_TRUE(makeFolders(folderOf(path)));
            }
            ASSERT_TRUE(writeFile(path, i < kLogsEach ? logLine("thread " + std::to_string(f * 1000 + i))
                                                      : std::string("no message here\n")))
                << utf8(path);
        }
    }

    // The dialog is found as soon as it shows, whatever its caption: the
    // listing begins within milliseconds and names its folders there.
    MainWindow w = start();
    ASSERT_TRUE(w.exists());
    // Wait until a folder was searched to its end: the title named it, and
    // then another one (the title is set on a clock, so a folder may go by
    // unnamed). The caption is read without a message to the busy program.
    auto folderNamed = [](const std::string& t) {
        const size_t end = t.find(kSearching);
        const size_t slash = t.rfind('\\', end);
        return end == std::string::npos || slash == std::string::npos ? std::string()
                                                                      : t.substr(slash + 1, end - slash - 1);
    };
    std::string first;
    bool searching = false, after = false;
    const DWORD begin = GetTickCount();
    while (!after && GetTickCount() - begin < kCommandMs) {
        const std::string t = w.title();
        if (t.find(kSearching) != std::string::npos) {
            searching = true;
            const std::string name = folderNamed(t);
            if (name.size() == 3 && name[0] == 'b') {
                if (first.empty()) {
                    first = name;
                } else if (name != first) {
                    after = true;
                }
            }
        } else if (searching) {
            break; // the listing is over
        }
        Sleep(1);
    }
    ASSERT_TRUE(after) << "the listing ended before Esc could be pressed; " << w.describe();
    ASSERT_TRUE(waitFor(1000, [&] { return GetForegroundWindow() == w.hwnd(); }))
        << "the dialog is not in front; " << w.describe();
    pressKey(VK_ESCAPE);

    MessageBoxView box;
    ASSERT_TRUE(waitMessageBox(m_process.pid(), w.hwnd(), kCommandMs, &box))
        << "expected the question " << quoted(kEscQuestion) << "; " << w.describe();
    EXPECT_EQ(box.text, kEscQuestion) << box.describe();
    EXPECT_EQ(box.defaultButton, IDYES) << box.describe();
    // The program answers while its box is up: the rows so far.
    const int rowsAtQuestion = w.rowCount();
    ASSERT_TRUE(waitFor(5000, [&] { return GetForegroundWindow() == box.hwnd; }))
        << "the question is not in front; " << box.describe();
    pressKey(VK_ESCAPE);
    ASSERT_TRUE(waitFor(5000, [&] { return !IsWindow(box.hwnd); })) << "Esc did not end the question";

    ASSERT_TRUE(w.waitIdle(kCommandMs)) << w.describe();
    MessageBoxView other;
    EXPECT_FALSE(waitMessageBox(m_process.pid(), nullptr, 1000, &other)) << other.describe();
    EXPECT_GE(rowsAtQuestion, kLogsEach);
    EXPECT_LT(rowsAtQuestion, kFolders * kLogsEach);
    EXPECT_EQ(w.rowCount(), rowsAtQuestion) << "the listing went on after the question; " << w.describe();
    EXPECT_EQ(w.focusSettlingOn(kList), kList) << w.describe();
    close(w);
}
