// What the dialog and its About box look like on the screen: the pixels
// that the edits draw with the dialog's font, and the About box's lines.
#include "tests/support/DialogHarness.h"

#include <cstring>
#include <vector>

namespace dialogtest {
namespace {

// The pixels of a window's client area as drawn now.
std::vector<DWORD> clientPixels(HWND w)
{
    ::UpdateWindow(w);
    RECT r;
    ::GetClientRect(w, &r);
    const int cx = r.right - r.left;
    const int cy = r.bottom - r.top;
    std::vector<DWORD> bits(static_cast<size_t>(cx) * static_cast<size_t>(cy));
    if (bits.empty()) {
        return bits;
    }
    HDC screen = ::GetDC(w);
    HDC mem = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = cx;
    info.bmiHeader.biHeight = -cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* dib = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(mem, &info, DIB_RGB_COLORS, &dib, nullptr, 0);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    ::BitBlt(mem, 0, 0, cx, cy, screen, 0, 0, SRCCOPY);
    ::GdiFlush();
    std::memcpy(bits.data(), dib, bits.size() * sizeof(DWORD));
    ::SelectObject(mem, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(mem);
    ::ReleaseDC(w, screen);
    return bits;
}

// The height of one line of the window's font, in pixels.
int lineHeight(HWND w)
{
    HDC dc = ::GetDC(w);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(w, WM_GETFONT, 0, 0)));
    TEXTMETRICA tm{};
    ::GetTextMetricsA(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(w, dc);
    return tm.tmHeight;
}

class Render : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        openDialog();
        takePostedRefresh();
        ::SetFocus(item(IDC_THREADLIST)); // no caret in the edits
    }

    std::vector<DWORD> showing(int id, const char* text)
    {
        ::SetWindowTextA(item(id), text);
        return clientPixels(item(id));
    }
};

TEST_F(Render, TheArchiveNameBoxDrawsAnUnderscore)
{
    const std::vector<DWORD> blank = showing(IDC_ZIPNAME, "");
    const std::vector<DWORD> space = showing(IDC_ZIPNAME, "my log");
    const std::vector<DWORD> underscore = showing(IDC_ZIPNAME, "my_log");
    ASSERT_FALSE(blank.empty());
    ASSERT_TRUE(space != blank) << "the box draws no text at all";
    EXPECT_TRUE(underscore != space) << "\"my_log\" looks like \"my log\"";
}

TEST_F(Render, TheOneLineEditsShowAWholeLine)
{
    for (int id : {IDC_FOLDER, IDC_ZIPNAME}) {
        RECT r;
        ::GetClientRect(item(id), &r);
        EXPECT_GE(r.bottom - r.top, lineHeight(item(id))) << "edit " << id;
    }
}

// The real About box, shown by the test's message-box hook; once it is up,
// a timer reads the number of lines its text takes and closes it.
struct AboutBox {
    HWND owner;
    int lines;
    int lineHeight;
    int textHeight;
};

AboutBox g_about;

void CALLBACK readAboutBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = ::GetLastActivePopup(g_about.owner);
    if (box == nullptr || box == g_about.owner || !::IsWindowVisible(box)) {
        return; // not shown yet
    }
    ::KillTimer(nullptr, timer);
    // The message text: control 65535 in Wine's box and in Windows' (0xFFFF).
    HWND text = ::GetDlgItem(box, 0xFFFF);
    if (text != nullptr) {
        RECT r;
        ::GetClientRect(text, &r);
        g_about.textHeight = r.bottom - r.top;
        g_about.lineHeight = lineHeight(text);
        if (g_about.lineHeight > 0) {
            g_about.lines = (g_about.textHeight + g_about.lineHeight / 2) / g_about.lineHeight;
        }
    }
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
}

TEST_F(Render, TheAboutBoxTakesTwoLines)
{
    g_about = AboutBox{hwnd(), 0, 0, 0};
    AfxSetMessageBoxHook([this](const char* t, UINT type) {
        m_boxes.push_back(Box{t, type});
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, readAboutBox);
        const int answer = ::MessageBoxA(hwnd(), t, "mirero", type);
        ::KillTimer(nullptr, timer);
        return answer;
    });
    ::SendMessageA(hwnd(), WM_SYSCOMMAND, IDM_ABOUT, 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(g_about.lines, 2) << "text " << g_about.textHeight << " px, line " << g_about.lineHeight
                                << " px";
}

} // namespace
} // namespace dialogtest
