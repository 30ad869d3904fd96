// The copies' naming and the remembered folder, with the whole program
// started for real and used from outside: archive names typed with a dot or
// a colon reach the handheld as short ".zip" names, and a log folder whose
// name ends in a kanji with a backslash as its second byte is remembered.
#include <gtest/gtest.h>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Flash.h"
#include "tests/e2e/Program.h"
#include "tests/e2e/Scratch.h"

using namespace e2e;

namespace {

std::string logLine(const std::string& title)
{
    return fromWide(L"名無しさん") + "<>sage<>2002/12/17 12:34<>body <>" + title + "\n";
}

class CopyE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string error;
        ASSERT_TRUE(installScratch(std::string("copy-") + info->name(), E2E_PROGRAM, E2E_DEVICE_LIBRARY,
                                   &m_scratch, &error))
            << error;
    }

    void TearDown() override { m_program.kill(); }

    void writeSettings(const std::string& folder)
    {
        ASSERT_TRUE(
            writeFile(m_scratch.ini, "[default]\r\nfolder=" + folder + "\r\nzfname=2chlog\r\ncount=0\r\n"));
    }

    std::string setting(const char* key) const
    {
        char buf[1024] = {0};
        GetPrivateProfileStringA("default", key, "<missing>", buf, sizeof buf, m_scratch.ini.c_str());
        return buf;
    }

    // Starts the program and waits until its first listing has ended with
    // `rows` rows.
    MainWindow startListing(int rows)
    {
        std::string error;
        EXPECT_TRUE(m_program.start(m_scratch.exe, m_scratch.app,
                                    {{"TMP", m_scratch.tmp}, {"TEMP", m_scratch.tmp}, {"PIECEIF_IMAGE", ""}},
                                    &error))
            << error;
        HWND dlg = waitMainDialog(m_program.pid(), kStartMs);
        EXPECT_TRUE(dlg) << "no main dialog appeared";
        MainWindow w(dlg);
        if (dlg) {
            EXPECT_TRUE(waitFor(kCommandMs, [&] { return w.idle() && w.rowCount() == rows; }))
                << "expected an idle dialog listing " << rows
                << " threads; the window showed: " << w.describe();
        }
        return w;
    }

    // Presses a button and waits for its command to end; every message box
    // shown meanwhile is recorded and answered with its default button.
    std::vector<MessageBoxView> press(const MainWindow& w, int id)
    {
        std::vector<MessageBoxView> boxes;
        Click click(w.item(id));
        DWORD start = GetTickCount();
        while (!click.wait(50)) {
            MessageBoxView box;
            if (waitMessageBox(m_program.pid(), w.hwnd(), 0, &box)) {
                boxes.push_back(box);
                answer(box, box.defaultButton ? box.defaultButton : IDOK);
            }
            if (GetTickCount() - start > kCommandMs) {
                ADD_FAILURE() << "button " << id << " did not end; " << w.describe();
                break;
            }
        }
        return boxes;
    }

    void typeZipName(const MainWindow& w, const std::string& text)
    {
        HWND edit = w.item(kZipName);
        PostMessageA(edit, EM_SETSEL, 0, -1);
        PostMessageA(edit, WM_CHAR, VK_BACK, 1);
        for (char c : text) {
            PostMessageA(edit, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
        }
        EXPECT_TRUE(waitFor(5000, [&] { return w.text(kZipName) == text; })) << w.describe();
    }

    void close(const MainWindow& w)
    {
        PostMessageA(w.hwnd(), WM_COMMAND, MAKEWPARAM(kClose, BN_CLICKED),
                     reinterpret_cast<LPARAM>(w.item(kClose)));
        EXPECT_TRUE(m_program.waitExit(20000)) << "the program did not end after Close";
    }

    ScratchInstall m_scratch;
    Process m_program;
};

// Typed names with a dot left in the base name, or a digit before a colon:
// each click sends one 8.3 ".zip" name, the same again on a second click.
TEST_F(CopyE2E, ArchiveNamesWithADotOrAColonReachTheHandheld)
{
    const std::string logs = pathIn(m_scratch.root, "logs");
    ASSERT_TRUE(makeFolders(logs));
    ASSERT_TRUE(writeFile(pathIn(logs, "1000000001.dat"), logLine(fromWide(L"名前の試験"))));
    ASSERT_NO_FATAL_FAILURE(writeSettings(logs));

    MainWindow w = startListing(1);
    ASSERT_TRUE(w.exists());
    press(w, kSelectAll);
    struct Case {
        const char* typed;
        const char* shown;
    };
    for (const Case& c : {Case{"v1.2.txt", "v1_2"}, Case{"1:abc", "1_abc"}}) {
        SCOPED_TRACE(c.typed);
        typeZipName(w, c.typed);
        for (int round = 0; round < 2; ++round) {
            std::vector<MessageBoxView> boxes = press(w, kZipCopy);
            for (const MessageBoxView& b : boxes) {
                ADD_FAILURE() << "unexpected box: " << b.describe();
            }
            EXPECT_TRUE(w.waitIdle(5000)) << w.describe();
            EXPECT_EQ(w.text(kZipName), c.shown) << w.describe();
        }
        FlashImage img;
        std::string error;
        ASSERT_TRUE(readFlashImage(m_scratch.image, &img, &error)) << error;
        const std::string name = std::string(c.shown) + ".zip";
        EXPECT_TRUE(img.find(name) != nullptr)
            << "expected " << name << " on the handheld, found " << img.names();
    }
    FlashImage img;
    std::string error;
    ASSERT_TRUE(readFlashImage(m_scratch.image, &img, &error)) << error;
    EXPECT_EQ(img.files.size(), 2u) << img.names();
    EXPECT_TRUE(listFolder(m_scratch.tmp).empty());
    close(w);
    EXPECT_EQ(setting("zfname"), "1_abc");
}

// A remembered folder whose name ends in 表 (second byte "\"): shown,
// listed at once, and saved again when the program closes.
TEST_F(CopyE2E, RememberedFolderEndingInHyouIsShownListedAndSaved)
{
    // Joined by hand: a path helper that looks at the last byte would take
    // the folder's name for one that ends in a separator.
    // and removed by hand for the same reason.
    const std::string logs = m_scratch.root + "\\" + fromWide(L"ログ表");
    const std::vector<std::string> files = {logs + "\\1000000001.dat", logs + "\\1000000002.dat"};
    struct Remove {
        const std::string& folder;
        const std::vector<std::string>& files;
        ~Remove()
        {
            for (const std::string& f : files) {
                DeleteFileA(f.c_str());
            }
            RemoveDirectoryA(folder.c_str());
        }
    } remove{logs, files};
    ASSERT_TRUE(CreateDirectoryA(logs.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        << "cannot make the folder";
    ASSERT_TRUE(writeFile(files[0], logLine(fromWide(L"表の試験一"))));
    ASSERT_TRUE(writeFile(files[1], logLine(fromWide(L"表の試験二"))));
    ASSERT_NO_FATAL_FAILURE(writeSettings(logs));

    MainWindow w = startListing(2);
    ASSERT_TRUE(w.exists());
    EXPECT_EQ(w.text(kFolder), logs) << w.describe();
    close(w);
    EXPECT_EQ(setting("folder"), logs);
}

} // namespace
