// Refresh: the folder scan that fills the thread list.
//
// The scan walks the folder shown in the folder box and every folder below
// it, depth first in the file system's order, and lists each thread log the
// reader accepts under its title. The row and its path in m_allPaths are
// appended together, so that row i always belongs to entry i.
//
// Paths are built in 260-byte buffers. An entry whose path would not fit is
// passed over, and a folder whose search pattern would not fit is not
// searched. A folder that is the same folder as one being searched (a link
// back to it or to one of its parents) is not searched again; a link to a
// folder elsewhere is followed like any folder.
//
// The list is not painted for every row: its redraw is held off during the
// scan and it is painted on a clock, before every message box of the scan
// and at the end (ListPainter below). The title that names the folder being
// searched is on a clock of its own (ProgressTitle), brought up to date at
// the same moments.
#include "app/MainDlg.h"

#include "input/EscapeKey.h"
#include "input/ProgressTitle.h"

#include "common/PathParts.h"
#include "logreader/LogFile.h"
#include "logreader/LogMessage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

const char* const kEscQuestion = "[Esc]キーが押されました。\n検索を中断しますか？";
const char* const kTooMany = "スレッド数が多すぎます。\n検索を中断します。";
const char* const kNoLogs = "ログファイルが見つかりませんでした。";
const char* const kNoTitle = "（タイトル不明）";

// Rows between two "carry on?" questions.
const int kQuestionInterval = 1000;

// True when the extension of `path` is ".dat", ignoring the case of ASCII
// letters. Kept out of ScanFolder so the split buffers are not part of every
// level of the recursion.
bool hasLogExtension(const char* path)
{
    pathparts::SplitPath parts;
    pathparts::splitPath(path, &parts);
    return _strcmpi(parts.ext, ".dat") == 0;
}

// The remembered selection (m_selPaths) while one whole scan lists its rows.
// Every listed path is looked up in a hashed set: with thousands of logs and
// thousands of remembered paths, walking the list for each row makes a
// refresh take minutes. Equality is exact byte equality, as for the list
// itself. The set is filled when the outermost ScanFolder begins (m_selPaths
// does not change during a scan) and emptied when it ends.
//
// A row found again is selected with the range message (LB_SELITEMRANGE,
// the row alone), which selects and does nothing else. LB_SETSEL would also
// make the row the caret and scroll it into view, a quarter of a millisecond
// a row under Wine even with the list's redraw held off (a third of a second
// for 999 rows). At the end of the scan the last row found again gets
// LB_SETSEL, which leaves the caret, the anchor and the top row as selecting
// each row with it would have. The range message takes 16-bit row numbers:
// rows above them get LB_SETSEL.
class RememberedRows {
public:
    void begin(const CStringList& selPaths, HWND list)
    {
        m_paths.clear();
        m_paths.reserve(static_cast<std::size_t>(selPaths.GetCount()));
        for (POSITION pos = selPaths.GetHeadPosition(); pos != nullptr;) {
            m_paths.insert(static_cast<const char*>(selPaths.GetNext(pos)));
        }
        m_list = list;
        m_last = -1;
    }

    // Row `index`, just listed for `path`, is selected when it is remembered.
    void listed(int index, const char* path)
    {
        if (m_paths.count(path) == 0) {
            return;
        }
        if (index <= 0xFFFF) {
            ::SendMessageA(m_list, LB_SELITEMRANGE, TRUE, MAKELPARAM(index, index));
        } else {
            ::SendMessageA(m_list, LB_SETSEL, TRUE, index);
        }
        m_last = index;
    }

    void end()
    {
        if (m_last >= 0) {
            ::SendMessageA(m_list, LB_SETSEL, TRUE, m_last);
        }
        m_paths.clear();
        m_list = nullptr;
    }

private:
    std::unordered_set<std::string> m_paths;
    HWND m_list = nullptr;
    int m_last = -1;
};

RememberedRows g_remembered;
int g_scanDepth = 0;

// Longest time the list goes unpainted while rows arrive.
const DWORD kPaintIntervalMs = 40;

// The thread list while the scan fills it.
//
// A list box painted for every appended row costs Wine a redraw of its
// scroll bar each time, milliseconds a row once the list scrolls. So the
// list's redraw is held off for the whole scan, and the list is painted
// (redraw on, the whole window with its scroll bar redrawn now) when rows
// or selections are waiting and kPaintIntervalMs have passed since the last
// paint; before each message box of the scan, with redraw left on while
// the box is up so that the list repaints itself behind it; and at the end
// of the scan, which leaves redraw on.
class ListPainter {
public:
    void begin(HWND list)
    {
        m_list = list;
        m_redrawOn = true;
        m_waiting = false;
        m_lastPaint = ::GetTickCount();
        hold();
    }

    // Rows or selections changed since the last paint.
    void changed() { m_waiting = true; }

    // Paints when something waits and the interval has passed.
    void tick()
    {
        if (m_waiting && ::GetTickCount() - m_lastPaint >= kPaintIntervalMs) {
            paint();
            hold();
        }
    }

    // Paints now and leaves the list's redraw on.
    void paint()
    {
        if (m_list == nullptr) {
            return;
        }
        if (!m_redrawOn) {
            ::SendMessageA(m_list, WM_SETREDRAW, TRUE, 0);
            m_redrawOn = true;
        }
        ::RedrawWindow(m_list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
        m_waiting = false;
        m_lastPaint = ::GetTickCount();
    }

    // Holds the list's redraw off again.
    void hold()
    {
        if (m_list != nullptr && m_redrawOn) {
            ::SendMessageA(m_list, WM_SETREDRAW, FALSE, 0);
            m_redrawOn = false;
        }
    }

    void end()
    {
        paint();
        m_list = nullptr;
    }

private:
    HWND m_list = nullptr;
    bool m_redrawOn = true;
    bool m_waiting = false;
    DWORD m_lastPaint = 0;
};

ListPainter g_painter;

// The dialog's title during the scan: "searching" and the folder entered
// last.
ProgressTitle g_title;

// Brings what the user sees up to date before a message box: the title,
// then the list.
void showScanNow()
{
    g_title.flush();
    g_painter.paint();
}

// A folder as the file system knows it, whatever path leads to it.
struct FolderId {
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;

    bool operator==(const FolderId& o) const
    {
        return volume == o.volume && indexHigh == o.indexHigh && indexLow == o.indexLow;
    }
};

// The identity of folder `dir` (the current folder when empty); false when
// it cannot be had.
bool folderIdentity(const char* dir, FolderId* out)
{
    HANDLE h = ::CreateFileA(dir[0] != '\0' ? dir : ".", FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL ok = ::GetFileInformationByHandle(h, &info);
    ::CloseHandle(h);
    if (!ok) {
        return false;
    }
    *out = FolderId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

// The folders being searched, outermost first: the one a ScanFolder call
// searches and every one above it.
std::vector<FolderId> g_searchedFolders;

// One folder on g_searchedFolders for the life of its ScanFolder call.
class SearchedFolder {
public:
    explicit SearchedFolder(const char* dir)
    {
        FolderId id;
        if (!folderIdentity(dir, &id)) {
            return; // searched as before; the path length still bounds it
        }
        for (const FolderId& searched : g_searchedFolders) {
            if (searched == id) {
                m_again = true;
                return;
            }
        }
        g_searchedFolders.push_back(id);
        m_pushed = true;
    }
    ~SearchedFolder()
    {
        if (m_pushed) {
            g_searchedFolders.pop_back();
        }
    }
    SearchedFolder(const SearchedFolder&) = delete;
    SearchedFolder& operator=(const SearchedFolder&) = delete;

    // True when the folder is already being searched further up.
    bool again() const { return m_again; }

private:
    bool m_pushed = false;
    bool m_again = false;
};

// The state one whole scan shares across the levels of the recursion: the
// remembered selection as a set, the folders being searched, and the list's
// painter. Every ScanFolder call holds one; the outermost sets the state up
// and ends it, however the scan ends.
class WholeScanState {
public:
    WholeScanState(const CStringList& selPaths, HWND list)
    {
        if (g_scanDepth++ == 0) {
            g_remembered.begin(selPaths, list);
            g_searchedFolders.clear();
            g_painter.begin(list);
        }
    }
    ~WholeScanState()
    {
        if (--g_scanDepth == 0) {
            g_remembered.end();
            g_painter.end();
        }
    }
    WholeScanState(const WholeScanState&) = delete;
    WholeScanState& operator=(const WholeScanState&) = delete;
};

} // namespace

void CMainDlg::OnRefresh()
{
    m_threadList.ResetContent();
    m_threadList.UpdateWindow();
    m_allPaths.RemoveAll();

    CString folder;
    m_folderEdit.GetWindowText(folder);

    // An Esc pressed before the refresh must not count.
    escapePressed();

    SetBusy(TRUE);
    g_title.begin(m_view);
    ScanFolder(folder);
    g_title.end();
    SetBusy(FALSE);

    const int rows = m_threadList.GetCount();
    if (rows != m_allPaths.GetCount()) {
        // Rows and paths are appended together and nowhere else.
        std::fprintf(stderr, "thread list: %d rows but %d paths\n", rows,
                     static_cast<int>(m_allPaths.GetCount()));
        std::fflush(stderr);
        std::abort();
    }

    UpdateButtons();

    if (rows > 0) {
        m_threadList.SetFocus();
    } else {
        AfxMessageBox(kNoLogs, MB_OK | MB_ICONWARNING);
        GetDlgItem(IDC_BROWSE)->SetFocus();
    }
}

int CMainDlg::ScanFolder(const char* dir)
{
    const WholeScanState scan(m_selPaths, m_threadList.m_hWnd);
    const SearchedFolder searched(dir);
    if (searched.again()) {
        return 0;
    }
    int result = 0;

    CString title;
    title.Format("[Esc]で中断：%sを検索中...", dir);
    g_title.show(title);

    char pattern[pathparts::MAX_PATH_LEN];
    if (pathparts::joinPath(pattern, sizeof pattern, nullptr, dir, "*", "*") != 0) {
        return 0;
    }
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(pattern, &entry);
    if (find == INVALID_HANDLE_VALUE) {
        return 0;
    }

    do {
        g_title.tick();
        g_painter.tick();
        if (stopOnEscape(kEscQuestion, m_view, showScanNow)) {
            result = -1;
            break;
        }
        g_painter.hold();

        char path[pathparts::MAX_PATH_LEN];
        if (pathparts::joinPath(path, sizeof path, nullptr, dir, entry.cFileName, nullptr) != 0) {
            continue;
        }

        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (entry.cFileName[0] == '.') {
                continue;
            }
            if (ScanFolder(path) != 0) {
                result = -1;
                break;
            }
            continue;
        }

        if (!hasLogExtension(path) || logReadTitle(&g_message, &g_logFile, path) != 0) {
            continue;
        }
        if (g_message.title[0] == '\0') {
            std::strcpy(g_message.title, kNoTitle);
        }

        const int index = m_threadList.AddString(g_message.title);
        if (index < 0) {
            showScanNow();
            AfxMessageBox(kTooMany, MB_OK | MB_ICONWARNING);
            result = -1;
            break;
        }
        m_allPaths.AddTail(path);
        g_remembered.listed(index, path);
        g_painter.changed();
        g_painter.tick();

        if ((index + 1) % kQuestionInterval == 0) {
            CString question;
            question.Format("スレッド数が%dに達しました。\n検索を継続しますか？", index + 1);
            showScanNow();
            if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
                result = -1;
                break;
            }
            g_painter.hold();
        }
    } while (FindNextFileA(find, &entry));

    FindClose(find);
    return result;
}
