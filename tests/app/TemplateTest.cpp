// The dialog template as stored in the module and as the dialog shows it.
#include "tests/support/DialogHarness.h"

#include <cstring>

namespace dialogtest {
namespace {

// WS_GROUP is part of the base style, so every control in the table starts a group of its own.
const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_GROUP;
const DWORD kTab = kChild | WS_TABSTOP;

// One expected control, used against both the stored template and the live window. The coordinates
// are dialog units, so a test on the window must convert them with MapDialogRect first. The text
// is compared byte for byte with code page 932 strings.
struct ControlSpec {
    // The labels all share -1, so they cannot be looked up by id; tests reach them by their place
    // in the order instead.
    int id;
    const char* className;
    const char* text;
    int x, y, cx, cy;
    DWORD style;
};

// Template order, which is the tab order.
const ControlSpec kControls[] = {
    {-1, "Static", "２ちゃんねるブラウザのフォルダ(&F)：", 5, 5, 240, 8, kChild | SS_LEFT},
    {IDC_FOLDER, "Edit", "", 5, 15, 240, 12, kTab | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY},
    {IDC_BROWSE, "Button", "参照(&B)", 250, 15, 60, 12, kTab | BS_PUSHBUTTON},
    {-1, "Static", "スレッド一覧(&T)：", 5, 30, 240, 8, kChild | SS_LEFT},
    {IDC_THREADLIST, "ListBox", "", 5, 40, 240, 240,
     kTab | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT},
    {IDC_REFRESH, "Button", "一覧更新(&R)", 250, 40, 60, 12, kTab | BS_PUSHBUTTON},
    {IDC_SELECTALL, "Button", "全て選択(&A)", 250, 70, 60, 12, kTab | BS_PUSHBUTTON},
    {IDC_DESELECTALL, "Button", "全て解除(&D)", 250, 86, 60, 12, kTab | BS_PUSHBUTTON},
    {IDC_COPY, "Button", "コピー(&C)", 250, 115, 60, 12, kTab | BS_PUSHBUTTON},
    {IDC_ZIPCOPY, "Button", "圧縮コピー(&Z)", 250, 131, 60, 12, kTab | BS_PUSHBUTTON},
    {-1, "Static", "圧縮ﾌｧｲﾙ名(&N):", 250, 150, 60, 8, kChild | SS_LEFT},
    {IDC_ZIPNAME, "Edit", "", 250, 160, 40, 12, kTab | WS_BORDER | ES_AUTOHSCROLL},
    {-1, "Static", " .zip", 290, 164, 25, 8, kChild | SS_LEFT},
    {ID_APP_EXIT, "Button", "閉じる(&X)", 250, 268, 60, 12, kTab | BS_PUSHBUTTON},
};
// Fourteen at present; the stored count is compared with it before the controls are read.
const int kControlCount = sizeof kControls / sizeof kControls[0];

// Compared exactly with the stored style, but only as a required subset on the live window, where
// the system adds bits of its own.
const DWORD kDialogStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// A reader of the extended dialog template.
class TemplateReader {
public:
    // Borrows the pointer and knows no length: the caller must ask for the fields in their stored
    // order and stop by the template's own count.
    explicit TemplateReader(const BYTE* p) : m_p(p) {}
    WORD word()
    {
        // Copying the bytes keeps the read independent of how m_p is aligned.
        WORD v;
        std::memcpy(&v, m_p, 2);
        m_p += 2;
        return v;
    }
    DWORD dword()
    {
        DWORD v;
        std::memcpy(&v, m_p, 4);
        m_p += 4;
        return v;
    }
    // Coordinates are signed 16-bit values: a stored 0xFFFF reads as -1, not 65535.
    short shortValue() { return static_cast<short>(word()); }
    BYTE byte() { return *m_p++; }
    // A text, or an ordinal given as "#n"; converted to code page 932.
    std::string sz()
    {
        // A leading 0xFFFF marks an ordinal held in the next word, so 0xFFFF 0x0080 gives "#128".
        // A window class stored that way would not match a name such as "Button".
        if (word() == 0xFFFF) {
            return "#" + std::to_string(word());
        }
        // The word just read was already the first character, or the terminator of an empty text,
        // so step back and let the loop read it again.
        m_p -= 2;
        std::wstring w;
        // The terminating zero is consumed too, which leaves m_p on the next field.
        for (WORD c; (c = word()) != 0;) {
            w += static_cast<wchar_t>(c);
        }
        return toCp932(w);
    }
    void alignDword(const BYTE* base)
    {
        // Alignment counts from the start of the template, not from address zero: offset 30 moves
        // on to 32, and offset 32 stays.
        while ((m_p - base) % 4 != 0) {
            ++m_p;
        }
    }
    void skip(size_t n) { m_p += n; }

    static std::string toCp932(const std::wstring& w)
    {
        // WideCharToMultiByte treats a length of zero as an error, so an empty text is answered
        // here.
        if (w.empty()) {
            return std::string();
        }
        char buf[1024];
        // With an explicit length no terminator is written, and n is the exact byte count. On
        // failure, such as a result over 1024 bytes, n is 0 and the text comes back empty.
        const int n = ::WideCharToMultiByte(932, 0, w.data(), static_cast<int>(w.size()), buf, sizeof buf,
                                            nullptr, nullptr);
        return std::string(buf, n > 0 ? n : 0);
    }

private:
    const BYTE* m_p;
};

// For class names, which Windows compares without regard to case. It works on single bytes, so it
// does not suit Japanese text, where the second byte of a character may fall in a-z.
std::string upper(std::string s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return s;
}

TEST(DialogTemplate, HeaderFontAndEveryControlAsStored)
{
    // The language is given explicitly: (1 << 10) | 0x11 is 1041.
    HRSRC res = ::FindResourceExA(nullptr, MAKEINTRESOURCEA(5) /* RT_DIALOG */, MAKEINTRESOURCEA(IDD_MAIN),
                                  MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
    ASSERT_NE(res, nullptr) << "template 102 in Japanese (1041)";
    const BYTE* base = static_cast<const BYTE*>(::LockResource(::LoadResource(nullptr, res)));
    ASSERT_NE(base, nullptr);
    TemplateReader r(base);

    // Each check also consumes its field, so leaving one out or reordering them would shift
    // everything read after it.
    EXPECT_EQ(r.word(), 1); // extended form
    EXPECT_EQ(r.word(), 0xFFFF);
    EXPECT_EQ(r.dword(), 0u); // help id
    EXPECT_EQ(r.dword(), static_cast<DWORD>(WS_EX_APPWINDOW));
    EXPECT_EQ(r.dword(), kDialogStyle);
    const int count = r.word();
    EXPECT_EQ(r.shortValue(), 0);
    EXPECT_EQ(r.shortValue(), 0);
    EXPECT_EQ(r.shortValue(), 315);
    EXPECT_EQ(r.shortValue(), 285);
    EXPECT_EQ(r.sz(), ""); // no menu
    EXPECT_EQ(r.sz(), ""); // no class of its own
    EXPECT_EQ(r.sz(), "ミレロ");
    // The font fields are present only because the style has DS_SETFONT.
    EXPECT_EQ(r.word(), 9); // points
    EXPECT_EQ(r.word(), 0); // normal weight
    EXPECT_EQ(r.byte(), 0); // not italic
    EXPECT_EQ(r.byte(), DEFAULT_CHARSET);
    EXPECT_EQ(r.sz(), "ＭＳ ゴシック");

    // Must stop the test on a mismatch, or the loop would read past the last stored control.
    ASSERT_EQ(count, kControlCount);
    for (const ControlSpec& c : kControls) {
        SCOPED_TRACE(c.id);
        // Each control record starts on a DWORD boundary, while the texts before it may end on any
        // even offset.
        r.alignDword(base);
        EXPECT_EQ(r.dword(), 0u); // help id
        EXPECT_EQ(r.dword(), 0u); // extended style
        EXPECT_EQ(r.dword(), c.style);
        EXPECT_EQ(r.shortValue(), c.x);
        EXPECT_EQ(r.shortValue(), c.y);
        EXPECT_EQ(r.shortValue(), c.cx);
        EXPECT_EQ(r.shortValue(), c.cy);
        // The id is 32 bits wide in the extended form, so a label's 0xFFFFFFFF becomes -1 here.
        EXPECT_EQ(static_cast<int>(r.dword()), c.id);
        EXPECT_EQ(upper(r.sz()), upper(c.className));
        EXPECT_EQ(r.sz(), c.text);
        // The inner call runs first: it reads the byte count and moves past it, then skip passes
        // over that many bytes.
        r.skip(r.word()); // creation data
    }
}

TEST(DialogTemplate, IconIsOne32x32ImageIn16Colours)
{
    HRSRC res =
        ::FindResourceA(nullptr, MAKEINTRESOURCEA(IDR_MAINFRAME), MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
    ASSERT_NE(res, nullptr);
    const BYTE* p = static_cast<const BYTE*>(::LockResource(::LoadResource(nullptr, res)));
    // The icon directory is also a run of packed words and bytes, so the same reader serves.
    TemplateReader r(p);
    EXPECT_EQ(r.word(), 0);
    EXPECT_EQ(r.word(), 1); // icon
    ASSERT_EQ(r.word(), 1); // one image
    EXPECT_EQ(r.byte(), 32);
    EXPECT_EQ(r.byte(), 32);
    EXPECT_EQ(r.byte(), 16); // colours
    // The reserved byte has to be consumed for the next word to be the planes.
    r.byte();
    EXPECT_EQ(r.word(), 1); // planes
    EXPECT_EQ(r.word(), 4); // bits per pixel
}

// Adds nothing to DialogTest but a suite name; each test opens the dialog itself.
class DialogWindow : public DialogTest {};

TEST_F(DialogWindow, CaptionStylesAndSize)
{
    openDialog();
    EXPECT_EQ(windowText(hwnd()), "ミレロ");
    const DWORD style = static_cast<DWORD>(::GetWindowLongA(hwnd(), GWL_STYLE));
    // Only the template's bits are required, as the system may add others; the next check names
    // the ones that must be absent.
    EXPECT_EQ(style & kDialogStyle, kDialogStyle);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CHILD), 0u);
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongA(hwnd(), GWL_EXSTYLE));
    EXPECT_NE(exStyle & WS_EX_APPWINDOW, 0u);
    EXPECT_EQ(::GetMenu(hwnd()), nullptr);

    // The template size is that of the client area. MapDialogRect converts it using the dialog's
    // own font, so the pixel size is not fixed here.
    RECT expected = {0, 0, 315, 285};
    ASSERT_TRUE(::MapDialogRect(hwnd(), &expected));
    RECT client;
    ::GetClientRect(hwnd(), &client);
    EXPECT_EQ(client.right, expected.right);
    EXPECT_EQ(client.bottom, expected.bottom);

    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(hwnd(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTA lf;
    ASSERT_GT(::GetObjectA(font, sizeof lf, &lf), 0);
    // GetObject reports the face that was asked for, even where the system draws with a
    // substitute.
    EXPECT_STREQ(lf.lfFaceName, "ＭＳ ゴシック");
    EXPECT_EQ(lf.lfItalic, 0);
}

TEST_F(DialogWindow, ControlsInOrderWithIdsClassesTextsAndPositions)
{
    openDialog();
    // The dialog manager creates the controls in template order, and walking the siblings from the
    // first child gives that same order.
    HWND child = ::GetWindow(hwnd(), GW_CHILD);
    for (const ControlSpec& c : kControls) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(::GetDlgCtrlID(child), c.id);
        char cls[64];
        ::GetClassNameA(child, cls, sizeof cls);
        EXPECT_EQ(upper(cls), upper(c.className));
        if (std::strcmp(c.className, "Edit") != 0) { // the edits show settings
            EXPECT_EQ(windowText(child), c.text);
        }

        // Position and size are converted each on its own, as the dialog
        // manager does.
        RECT expected = {c.x, c.y, c.cx, c.cy};
        ::MapDialogRect(hwnd(), &expected);
        // Arrives in screen coordinates and is mapped as two points into the dialog's client area.
        RECT actual;
        ::GetWindowRect(child, &actual);
        ::MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        // expected.right holds the converted width, not a right edge, so it is compared with a
        // difference.
        EXPECT_EQ(actual.right - actual.left, expected.right);
        EXPECT_EQ(actual.bottom - actual.top, expected.bottom);

        // The bits that the system manages at run time are left out: the
        // edits and the list draw their border as a client edge, the list's
        // scroll bar shows only when the rows overflow, and the list buttons
        // start disabled. Every other bit is as stored.
        const DWORD managed = WS_BORDER | WS_VSCROLL | WS_DISABLED;
        const DWORD style = static_cast<DWORD>(::GetWindowLongA(child, GWL_STYLE)) & ~managed;
        // Both sides lose the same bits; otherwise the list's stored WS_VSCROLL would fail
        // whenever its rows fit.
        const DWORD want = c.style & ~managed;
        EXPECT_EQ(style, want) << std::hex << style << " " << want;
        child = ::GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr) << "no control beyond the fourteen";
}

TEST_F(DialogWindow, TabOrderFollowsTheTemplate)
{
    openDialog();
    for (const ControlSpec& c : kControls) {
        if (c.id != -1) {
            ::EnableWindow(item(c.id), TRUE); // disabled ones are skipped
        }
    }
    std::vector<int> tabStops;
    for (const ControlSpec& c : kControls) {
        if (c.style & WS_TABSTOP) {
            tabStops.push_back(c.id);
        }
    }
    for (size_t i = 0; i < tabStops.size(); ++i) {
        // The order wraps round: with ten tab stops, index 9 gives (9 + 1) % 10 = 0, so the Close
        // button leads back to the folder field.
        const int next = tabStops[(i + 1) % tabStops.size()];
        HWND got = ::GetNextDlgTabItem(hwnd(), item(tabStops[i]), FALSE);
        EXPECT_EQ(::GetDlgCtrlID(got), next) << "after " << tabStops[i];
    }
}

TEST_F(DialogWindow, IconIsSetBigAndSmallAndServesDragging)
{
    openDialog();
    HICON icon = MainDlgProbe::icon(dlg());
    ASSERT_NE(icon, nullptr);
    // Comparing handles shows that one and the same icon serves all three requests.
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageA(hwnd(), WM_GETICON, ICON_BIG, 0)), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageA(hwnd(), WM_GETICON, ICON_SMALL, 0)), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageA(hwnd(), WM_QUERYDRAGICON, 0, 0)), icon);

    ICONINFO info;
    // GetIconInfo creates new bitmaps that the caller owns, hence the deletes below.
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP bm;
    ::GetObjectA(info.hbmMask, sizeof bm, &bm);
    // Only the width is checked, because a monochrome icon's mask is twice as high as the icon.
    EXPECT_EQ(bm.bmWidth, 32);
    // A monochrome icon has no colour bitmap.
    if (info.hbmColor != nullptr) {
        ::DeleteObject(info.hbmColor);
    }
    ::DeleteObject(info.hbmMask);
}

} // namespace
} // namespace dialogtest
