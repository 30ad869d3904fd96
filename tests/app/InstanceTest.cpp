// The single-instance guard of start-up, in process: the application's own
// InitInstance meets the named mutex that the test holds, as a running copy
// of the program would hold it.
#include "app/App.h"

#include <afxtest.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Box {
    std::string text;
    UINT type;
};

// Holds a named mutex on a thread of its own: a mutex that the calling
// thread owned would let that thread take it again.
class HeldElsewhere {
public:
    explicit HeldElsewhere(const char* name) : m_name(name)
    {
        m_taken = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = ::CreateThread(nullptr, 0, hold, this, 0, nullptr);
        ::WaitForSingleObject(m_taken, 10000);
    }
    ~HeldElsewhere()
    {
        ::SetEvent(m_release);
        ::WaitForSingleObject(m_thread, 10000);
        ::CloseHandle(m_thread);
        ::CloseHandle(m_taken);
        ::CloseHandle(m_release);
    }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;

    bool held() const { return m_held; }

private:
    static DWORD WINAPI hold(void* p)
    {
        HeldElsewhere* self = static_cast<HeldElsewhere*>(p);
        HANDLE mutex = ::CreateMutexA(nullptr, TRUE, self->m_name);
        self->m_held = mutex != nullptr && ::GetLastError() != ERROR_ALREADY_EXISTS;
        ::SetEvent(self->m_taken);
        ::WaitForSingleObject(self->m_release, INFINITE);
        if (mutex != nullptr) {
            ::ReleaseMutex(mutex);
            ::CloseHandle(mutex);
        }
        return 0;
    }

    const char* m_name;
    HANDLE m_taken;
    HANDLE m_release;
    HANDLE m_thread;
    bool m_held = false;
};

BOOL CALLBACK countWindow(HWND w, LPARAM data)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    if (pid == ::GetCurrentProcessId() && ::IsWindowVisible(w)) {
        ++*reinterpret_cast<int*>(data);
    }
    return TRUE;
}

// Ends a dialog that start-up should not have shown, so that a start that
// went on fails the test instead of holding it up.
DWORD WINAPI cancelStrayDialog(void* done)
{
    while (::WaitForSingleObject(done, 10000) == WAIT_TIMEOUT) {
        HWND w = ::GetActiveWindow();
        for (HWND h = ::GetTopWindow(nullptr); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
            DWORD pid = 0;
            ::GetWindowThreadProcessId(h, &pid);
            if (pid == ::GetCurrentProcessId() && ::IsWindowVisible(h)) {
                w = h;
            }
        }
        if (w != nullptr) {
            ::PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
        }
    }
    return 0;
}

TEST(SingleInstance, TheNamedMutexHeldElsewhereMakesItWarnAndEnd)
{
    HeldElsewhere running("KELDA_PRANDIX");
    ASSERT_TRUE(running.held());
    std::vector<Box> boxes;
    AfxSetMessageBoxHook([&](const char* text, UINT type) {
        boxes.push_back({text, type});
        return IDOK;
    });
    g_iniPath[0] = '\0';

    HANDLE done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE watchdog = ::CreateThread(nullptr, 0, cancelStrayDialog, done, 0, nullptr);
    const BOOL result = theApp.InitInstance();
    ::SetEvent(done);
    ::WaitForSingleObject(watchdog, INFINITE);
    ::CloseHandle(watchdog);
    ::CloseHandle(done);
    AfxSetMessageBoxHook(nullptr);

    EXPECT_FALSE(result);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "『ミレロ』は既に起動しています。");
    // The warning icon and the single OK button.
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    // It ended before it looked for its settings or showed a window.
    EXPECT_STREQ(g_iniPath, "");
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    int windows = 0;
    ::EnumWindows(countWindow, reinterpret_cast<LPARAM>(&windows));
    EXPECT_EQ(windows, 0);
}

} // namespace
