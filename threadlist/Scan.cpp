// Refresh: the folder scan that fills the thread list.
//
// The scan walks the folder shown in the folder box and every folder below
// it, depth first in the file system's order, and lists each thread log the
// reader accepts under its title. The row and its path in m_allPaths are
// appended together, so that row i always belongs to entry i.
//
// Paths are built in 260-byte buffers. An entry whose path would not fit is
// passed over, and a folder whose search pattern would not fit is not
// searched; since every level makes the path longer, this also ends a folder
// link that leads back to one of its parents.
#include "MainDlg.h"

#include "EscapeKey.h"

#include "common/PathParts.h"
#include "logreader/LogFile.h"
#include "logreader/LogMessage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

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

// The remembered selection (m_selPaths) as a hashed set, for the search of
// every listed path in it: with thousands of logs and thousands of
// remembered paths, walking the list for each row makes a refresh take
// minutes. Equality is exact byte equality, as for the list itself. The set
// is filled when the outermost ScanFolder begins (m_selPaths does not change
// during a scan) and emptied when it ends.
std::unordered_set<std::string> g_rememberedPaths;
int g_scanDepth = 0;

class ScanLevel {
public:
    explicit ScanLevel(const CStringList& selPaths)
    {
        if (g_scanDepth++ == 0) {
            g_rememberedPaths.clear();
            for (POSITION pos = selPaths.GetHeadPosition(); pos != nullptr;) {
                g_rememberedPaths.insert(static_cast<const char*>(selPaths.GetNext(pos)));
            }
        }
    }
    ~ScanLevel()
    {
        if (--g_scanDepth == 0) {
            g_rememberedPaths.clear();
        }
    }
    ScanLevel(const ScanLevel&) = delete;
    ScanLevel& operator=(const ScanLevel&) = delete;

    static bool isRemembered(const char* path) { return g_rememberedPaths.count(path) != 0; }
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
    ScanFolder(folder);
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
    const ScanLevel level(m_selPaths);
    int result = 0;

    CString title;
    title.Format("[Esc]で中断：%sを検索中...", dir);
    SetWindowText(title);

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
        if (stopOnEscape(kEscQuestion)) {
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
            AfxMessageBox(kTooMany, MB_OK | MB_ICONWARNING);
            result = -1;
            break;
        }
        m_allPaths.AddTail(path);
        if (ScanLevel::isRemembered(path)) {
            m_threadList.SetSel(index, TRUE);
        }
        // Show the new row now. A hidden list has nothing to paint, and some
        // platforms (Wine) still spend a round trip to their window server
        // on every call, which across thousands of rows adds up.
        if (::IsWindowVisible(m_threadList.m_hWnd)) {
            m_threadList.UpdateWindow();
        }

        if ((index + 1) % kQuestionInterval == 0) {
            CString question;
            question.Format("スレッド数が%dに達しました。\n検索を継続しますか？", index + 1);
            if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
                result = -1;
                break;
            }
        }
    } while (FindNextFileA(find, &entry));

    FindClose(find);
    return result;
}
