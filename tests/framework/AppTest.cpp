// The application object, message boxes and the wait cursor.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <afxtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace {

// This test program's file name without its extension.
const char kModuleName[] = "test_framework";

// Waits for a message box of the calling thread, remembers its caption and
// text and presses OK. Gives up after a few seconds.
class BoxAnswerer {
public:
    BoxAnswerer() : m_threadId(::GetCurrentThreadId()), m_thread([this] { Run(); }) {}
    ~BoxAnswerer() { Join(); }

    void Join()
    {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    bool found() const { return m_found; }
    const std::string& caption() const { return m_caption; }
    const std::string& text() const { return m_text; }

private:
    static BOOL CALLBACK FindBox(HWND hWnd, LPARAM lParam)
    {
        char className[16] = "";
        ::GetClassNameA(hWnd, className, sizeof className);
        if (std::string(className) == "#32770" && ::IsWindowVisible(hWnd)) {
            *reinterpret_cast<HWND*>(lParam) = hWnd;
            return FALSE;
        }
        return TRUE;
    }

    void Run()
    {
        for (int i = 0; i < 500; ++i) {
            HWND box = NULL;
            ::EnumThreadWindows(m_threadId, FindBox, reinterpret_cast<LPARAM>(&box));
            if (box != NULL) {
                char text[256] = "";
                ::GetWindowTextA(box, text, sizeof text);
                m_caption = text;
                ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text); // the box's text static
                m_text = text;
                m_found = true;
                ::PostMessageA(box, WM_COMMAND, IDOK, 0);
                return;
            }
            ::Sleep(20);
        }
    }

    DWORD m_threadId;
    std::atomic<bool> m_found{false};
    std::string m_caption;
    std::string m_text;
    std::thread m_thread;
};

} // namespace

TEST(App, NameDefaultsToTheExecutablesBaseName)
{
    {
        CWinApp app;
        EXPECT_STREQ(app.m_pszAppName, kModuleName);
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(app.m_pMainWnd, nullptr);
    }
    EXPECT_EQ(AfxGetApp(), nullptr); // the object registers itself for its lifetime
    CWinApp named("\x83\x7e\x83\x8c\x83\x8d");
    EXPECT_STREQ(named.m_pszAppName, "\x83\x7e\x83\x8c\x83\x8d");
}

TEST(App, ExitCommandWithoutMainWindowDoesNothing)
{
    CWinApp app;
    EXPECT_TRUE(app.OnCmdMsg(BN_CLICKED, ID_APP_EXIT)); // handled: the app's own entry
    EXPECT_FALSE(app.OnCmdMsg(BN_CLICKED, ID_APP_EXIT + 1));
}

TEST(App, MessageBoxHookAnswersInsteadOfABox)
{
    std::string seenText;
    UINT seenType = 0;
    int calls = 0;
    AfxSetMessageBoxHook([&](const char* text, UINT type) {
        seenText = text;
        seenType = type;
        ++calls;
        return IDNO;
    });
    const int answer =
        AfxMessageBox("\x91\xb1\x82\xaf\x82\xdc\x82\xb7\x82\xa9\x81\x48", MB_YESNO | MB_ICONINFORMATION);
    AfxSetMessageBoxHook({});

    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenText, "\x91\xb1\x82\xaf\x82\xdc\x82\xb7\x82\xa9\x81\x48");
    EXPECT_EQ(seenType, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION));
}

// Without a hook the box is real; its caption is the application's name,
// or the executable's name when there is no application object.
TEST(App, MessageBoxCaptionIsTheApplicationName)
{
    AfxSetMessageBoxHook({});
    struct Case {
        const char* appName; // NULL: no application object
        const char* caption;
    };
    for (const Case& c : {Case{nullptr, kModuleName}, Case{"Named app", "Named app"}}) {
        SCOPED_TRACE(c.caption);
        std::unique_ptr<CWinApp> app;
        if (c.appName != nullptr) {
            app.reset(new CWinApp(c.appName));
        }
        BoxAnswerer answerer;
        const int answer = AfxMessageBox("box text", MB_OK | MB_ICONWARNING);
        answerer.Join();
        EXPECT_EQ(answer, IDOK);
        ASSERT_TRUE(answerer.found());
        EXPECT_EQ(answerer.caption(), c.caption);
        EXPECT_EQ(answerer.text(), "box text");
    }
}

TEST(App, WaitCursorIsCountedAndRestored)
{
    CWnd wnd;
    HCURSOR arrow = ::LoadCursor(NULL, IDC_ARROW);
    HCURSOR wait = ::LoadCursor(NULL, IDC_WAIT);
    ::SetCursor(arrow);

    wnd.BeginWaitCursor();
    EXPECT_EQ(::GetCursor(), wait);
    wnd.BeginWaitCursor();
    wnd.EndWaitCursor();
    EXPECT_EQ(::GetCursor(), wait); // one Begin still open
    wnd.EndWaitCursor();
    EXPECT_EQ(::GetCursor(), arrow);
    wnd.EndWaitCursor(); // unmatched: no change
    EXPECT_EQ(::GetCursor(), arrow);
}
