// The folder scan. Rows reach the list only through ScanView::addRow, which
// keeps the row and its path together, so that row i always belongs to
// path i.
#include "threadlist/Scan.h"

#include "operation/EscapeKey.h"

#include "common/PathParts.h"
#include "logreader/LogFile.h"
#include "logreader/LogMessage.h"

#include <cstring>

namespace {

const char* const kEscQuestion = "[Esc]キーが押されました。\n検索を中断しますか？";
const char* const kTooMany = "スレッド数が多すぎます。\n検索を中断します。";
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

// One folder on the list of folders being searched, for the life of its
// ScanFolder call.
class SearchedFolder {
public:
    SearchedFolder(std::vector<FolderId>& searched, const char* dir) : m_searched(searched)
    {
        FolderId id;
        if (!folderIdentity(dir, &id)) {
            return; // searched as before; the path length still bounds it
        }
        for (const FolderId& s : m_searched) {
            if (s == id) {
                m_again = true;
                return;
            }
        }
        m_searched.push_back(id);
        m_pushed = true;
    }
    ~SearchedFolder()
    {
        if (m_pushed) {
            m_searched.pop_back();
        }
    }
    SearchedFolder(const SearchedFolder&) = delete;
    SearchedFolder& operator=(const SearchedFolder&) = delete;

    // True when the folder is already being searched further up.
    bool again() const { return m_again; }

private:
    std::vector<FolderId>& m_searched;
    bool m_pushed = false;
    bool m_again = false;
};

} // namespace

WholeScan::WholeScan(ScanView& view) : WholeScan(view, [] { return ::GetTickCount(); }) {}

WholeScan::WholeScan(ScanView& view, Clock now) : m_view(view), m_now(now), m_title(now)
{
    m_title.begin(m_view);
    m_lastPaint = m_now();
}

void WholeScan::end()
{
    m_view.endRows();
    paint();
    m_title.end();
}

void WholeScan::paintWhenDue()
{
    if (m_waiting && m_now() - m_lastPaint >= PAINT_INTERVAL_MS) {
        paint();
    }
}

void WholeScan::showNow()
{
    m_title.flush();
    paint();
}

void WholeScan::paint()
{
    m_view.paint();
    m_waiting = false;
    m_lastPaint = m_now();
}

bool WholeScan::stopBeforeEntry()
{
    m_title.tick();
    paintWhenDue();
    return stopOnEscape(kEscQuestion, m_view, [this] { showNow(); });
}

int WholeScan::listLog(const char* path)
{
    if (!hasLogExtension(path) || logReadTitle(&g_message, &g_logFile, path) != 0) {
        return 0;
    }
    if (g_message.title[0] == '\0') {
        std::strcpy(g_message.title, kNoTitle);
    }

    const int index = m_view.addRow(g_message.title, path);
    if (index < 0) {
        showNow();
        m_view.ask(kTooMany, MB_OK | MB_ICONWARNING);
        return -1;
    }
    if (m_view.isRemembered(path)) {
        m_view.selectRow(index);
    }
    changed();
    paintWhenDue();

    if ((index + 1) % kQuestionInterval == 0) {
        CString question;
        question.Format("スレッド数が%dに達しました。\n検索を継続しますか？", index + 1);
        showNow();
        if (m_view.ask(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
            return -1;
        }
    }
    return 0;
}

int ScanFolder(WholeScan& scan, const char* dir)
{
    const SearchedFolder searched(scan.m_searched, dir);
    if (searched.again()) {
        return 0;
    }
    int result = 0;

    CString title;
    title.Format("[Esc]で中断：%sを検索中...", dir);
    scan.m_title.show(title);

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
        if (scan.stopBeforeEntry()) {
            result = -1;
            break;
        }

        char path[pathparts::MAX_PATH_LEN];
        if (pathparts::joinPath(path, sizeof path, nullptr, dir, entry.cFileName, nullptr) != 0) {
            continue;
        }

        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (entry.cFileName[0] == '.') {
                continue;
            }
            if (ScanFolder(scan, path) != 0) {
                result = -1;
                break;
            }
            continue;
        }

        if (scan.listLog(path) != 0) {
            result = -1;
            break;
        }
    } while (FindNextFileA(find, &entry));

    FindClose(find);
    return result;
}
