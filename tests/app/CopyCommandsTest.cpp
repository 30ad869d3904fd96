// The dialog's two copy commands, one round trip each, on the real dialog
// from the real template: what the dialog does around a copy (the
// selection, the nothing-selected box, an Esc pressed before the click, the
// busy state, the focus) and its side of the copies' view (the title, the
// message boxes, the archive-name box written back and repainted). What the
// copies themselves do is tested without the dialog (CopyTest).
#include "tests/transfer/CopyScratch.h"
#include "tests/transfer/CopyTexts.h"

#include "logreader/LogFile.h"

#include "tests/support/DialogHarness.h"

using transfertest::Call;
using transfertest::kConnecting;
using transfertest::kSending;
using transfertest::logText;
using Words = std::vector<std::string>;

namespace {

// The dialog is open and shown once SetUp is done, with settings that name
// no folder, so that it starts no listing; every title it is given is
// recorded with the cursor shown and whether the Copy button was enabled.
class CopyCommandsTest : public dialogtest::DialogTest {
protected:
    CopyCommandsTest() : DialogTest("copy-commands") {}

    void SetUp() override
    {
        DialogTest::SetUp();
        m_files.setUp();
        writeSettings("[default]\r\nzfname=\r\n");
        openDialog();
        ::ShowWindow(hwnd(), SW_SHOW);
        // Runs what showing it queued, but no command (the posted Refresh).
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_COMMAND) {
                ::DispatchMessageA(&msg);
            }
        }
        s_current = this;
        m_hook = ::SetWindowsHookExA(WH_CALLWNDPROC, titleHook, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(m_hook, nullptr);
        // Clears the key's pressed-since bit.
        ::GetAsyncKeyState(VK_ESCAPE);
    }

    void TearDown() override
    {
        if (m_hook != nullptr) {
            ::UnhookWindowsHookEx(m_hook);
        }
        s_current = nullptr;
        // Key presses also went to the focused window: take them out before
        // the dialog goes, so that none reaches a later test's dialog.
        dialogtest::dropKeyMessages();
        DialogTest::TearDown();
        // The shared reader keeps the last log it read open.
        logClose(&g_logFile);
        EXPECT_EQ(transfertest::listFolder(m_files.tempDir()), Words{}) << "left in the temporary folder";
    }

    // A row in the list for a new log, selected or not; the log's path.
    std::string addRow(const std::string& name, const std::string& title, bool selected)
    {
        const std::string path = m_files.addLog(name, logText(title));
        MainDlgProbe::addRow(*m_dlg, title.c_str(), path.c_str());
        CListBox& list = MainDlgProbe::threadList(*m_dlg);
        list.SetSel(list.GetCount() - 1, selected);
        MainDlgProbe::updateButtons(*m_dlg);
        return path;
    }

    HWND focus() const { return ::GetFocus(); }

    transfertest::CopyScratch m_files;
    // Every title that the dialog was given, in order, with the cursor shown
    // and the Copy button's state at that moment.
    Words m_titles;
    std::vector<HCURSOR> m_cursors;
    std::vector<bool> m_copyEnabled;
    // What the archive-name box was sent, in order ("text NAME", "paint"),
    // each with the number of the library's calls made by then.
    Words m_nameBox;
    std::vector<size_t> m_callsAtNameBox;

private:
    static LRESULT CALLBACK titleHook(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
        CopyCommandsTest* t = s_current;
        if (code == HC_ACTION && t != nullptr && t->m_dlg && cwp->hwnd == t->m_dlg->m_hWnd &&
            cwp->message == WM_SETTEXT && cwp->lParam != 0) {
            t->m_titles.push_back(reinterpret_cast<const char*>(cwp->lParam));
            t->m_cursors.push_back(::GetCursor());
            t->m_copyEnabled.push_back(t->enabled(IDC_COPY));
        }
        if (code == HC_ACTION && t != nullptr && t->m_dlg && cwp->hwnd == t->item(IDC_ZIPNAME) &&
            (cwp->message == WM_PAINT || (cwp->message == WM_SETTEXT && cwp->lParam != 0))) {
            t->m_nameBox.push_back(cwp->message == WM_PAINT
                                       ? std::string("paint")
                                       : "text " + std::string(reinterpret_cast<const char*>(cwp->lParam)));
            t->m_callsAtNameBox.push_back(t->m_files.calls().size());
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static CopyCommandsTest* s_current;
    HHOOK m_hook = nullptr;
};

CopyCommandsTest* CopyCommandsTest::s_current = nullptr;

// Both commands, by their button.
class NothingSelected : public CopyCommandsTest, public ::testing::WithParamInterface<int> {};

TEST_P(NothingSelected, WarnsAndNeverTouchesTheLibrary)
{
    addRow("1.dat", "not selected", false);

    click(GetParam());

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "スレッドが選択されていません。");
    EXPECT_EQ(m_boxes[0].type, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_TRUE(m_files.calls().empty());
    EXPECT_TRUE(m_titles.empty());
    EXPECT_EQ(focus(), item(IDC_THREADLIST));
}

INSTANTIATE_TEST_SUITE_P(CopyCommands, NothingSelected, ::testing::Values(IDC_COPY, IDC_ZIPCOPY),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(param.param == IDC_COPY ? "Copy" : "ZipCopy");
                         });

// The selected rows' logs go to the handheld with the dialog busy (the wait
// cursor, the buttons off) from the first title to the last; then the title
// from before, the buttons and the arrow are back and the list has the
// focus.
TEST_F(CopyCommandsTest, CopySendsTheSelectedLogsWithTheDialogBusy)
{
    addRow("1.dat", "other", false);
    const std::string path = addRow("1234567890.dat", "Thread one", true);
    ::SetWindowTextA(hwnd(), "before");

    click(IDC_COPY);

    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_files.callWords(), (Words{"ismInit 0", "ismPFFSWrite 12345678.dat 0", "ismExit 0"}));
    EXPECT_EQ(m_files.calls()[1].path, path);
    EXPECT_EQ(m_titles, (Words{"before", kConnecting, "[Esc]で中断：『Thread one』をコピー中...", "before"}));
    const HCURSOR wait = ::LoadCursor(nullptr, IDC_WAIT);
    ASSERT_EQ(m_cursors.size(), 4u);
    EXPECT_EQ(m_cursors[1], wait);
    EXPECT_EQ(m_cursors[2], wait);
    EXPECT_FALSE(m_copyEnabled[1]);
    EXPECT_FALSE(m_copyEnabled[2]);
    EXPECT_NE(::GetCursor(), wait);
    EXPECT_TRUE(enabled(IDC_COPY));
    EXPECT_EQ(focus(), item(IDC_THREADLIST));
    EXPECT_EQ(transfertest::toVector(MainDlgProbe::selPaths(*m_dlg)), Words{path});
}

// The copy's boxes are the dialog's message boxes, shown over the title
// that names what failed.
TEST_F(CopyCommandsTest, CopysFailureIsShownInABoxOverItsTitle)
{
    addRow("1.dat", "one", true);
    ::SetEnvironmentVariableA("PIECEIF_IMAGE", m_files.file("missing.pfi").c_str());

    click(IDC_COPY);

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "P/ECEに接続できません。");
    EXPECT_EQ(m_boxes[0].type, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(m_boxes[0].caption, kConnecting);
    EXPECT_EQ(focus(), item(IDC_THREADLIST));
}

// An Esc pressed before the click is forgotten by the command: the copy
// asks nothing and copies every log.
TEST_F(CopyCommandsTest, EscBeforeTheClickDoesNotCount)
{
    for (int i = 1; i <= 3; ++i) {
        addRow(std::to_string(i) + ".dat", "Log " + std::to_string(i), true);
    }
    dialogtest::pressEsc();

    click(IDC_COPY);

    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_files.loadImage().list().size(), 3u);
}

// The archive is named from the box, and the box shows the normalised name
// at once: it is painted before the archive is written, since no window
// message is processed until the command ends. The rest as for Copy.
TEST_F(CopyCommandsTest, ZipCopyWritesTheNormalisedNameBackIntoTheBox)
{
    addRow("1.dat", "Thread one", true);
    ::SetDlgItemTextA(hwnd(), IDC_ZIPNAME, "My Log");
    ::UpdateWindow(item(IDC_ZIPNAME));
    ::SetWindowTextA(hwnd(), "before");
    m_nameBox.clear();
    m_callsAtNameBox.clear();

    click(IDC_ZIPCOPY);

    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_files.callWords(), (Words{"ismInit 0", "ismPFFSWrite my_log.zip 0", "ismExit 0"}));
    EXPECT_EQ(text(IDC_ZIPNAME), "my_log");
    // Written back and painted after ismInit, before the write.
    EXPECT_EQ(m_nameBox, (Words{"text my_log", "paint"}));
    EXPECT_EQ(m_callsAtNameBox, (std::vector<size_t>{1, 1}));
    EXPECT_EQ(m_titles,
              (Words{"before", "[Esc]で中断：『Thread one』を圧縮中...", kConnecting, kSending, "before"}));
    const HCURSOR wait = ::LoadCursor(nullptr, IDC_WAIT);
    ASSERT_EQ(m_cursors.size(), 5u);
    EXPECT_EQ(m_cursors[3], wait);
    EXPECT_FALSE(m_copyEnabled[3]);
    EXPECT_NE(::GetCursor(), wait);
    EXPECT_TRUE(enabled(IDC_ZIPCOPY));
    EXPECT_EQ(focus(), item(IDC_THREADLIST));
}

} // namespace
