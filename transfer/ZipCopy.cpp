// Compressed copy: the selected logs packed into one zip archive in a
// working file, which then goes to the handheld as one file.
//
// Everything is packed before the handheld is connected, so a stop or a
// failure while packing leaves the handheld untouched. The working file is
// deleted on every way out of the command.
#include "app/MainDlg.h"

#include "transfer/CopyProgress.h"
#include "transfer/DeviceLink.h"
#include "transfer/DeviceName.h"
#include "transfer/LogPacking.h"
#include "common/Mbcs.h"
#include "common/PathParts.h"
#include <pieceif.h>

#include <cstdio>

namespace {

const char* const kEscQuestion = "[Esc]キーが押されました。\n圧縮を中断しますか？";
// What the progress caption says is being done to each log.
const char* const kAction = "圧縮";
const char* const kNoWorkFile = "作業用ファイルの作成に失敗しました。";
const char* const kNoArchive = "圧縮ファイルの作成に失敗しました。";
const char* const kArchiveNotEnded = "圧縮ファイルの確定に失敗しました。";
const char* const kDefaultArchiveName = "2chlog";

int warnAndFail(const char* text)
{
    g_copyTitle.flush();
    AfxMessageBox(text, MB_ICONWARNING);
    return -1;
}

// What the command leaves behind, ended on every way out in this order:
// the link to the handheld (whether or not it was made), an archive still
// open, and the working file.
struct ZipCopyLeftovers {
    // The working file; empty while there is none to delete.
    char workPath[pathparts::MAX_PATH_LEN] = "";
    zipFile archive = nullptr;

    ZipCopyLeftovers() = default;
    ZipCopyLeftovers(const ZipCopyLeftovers&) = delete;
    ZipCopyLeftovers& operator=(const ZipCopyLeftovers&) = delete;

    ~ZipCopyLeftovers()
    {
        ismExit();
        if (archive != nullptr) {
            zipClose(archive, nullptr);
        }
        if (workPath[0] != '\0') {
            std::remove(workPath);
        }
    }
};

} // namespace

void CMainDlg::OnZipCopy()
{
    RunCopyCommand(&CMainDlg::ZipCopyToDevice);
}

int CMainDlg::ZipCopyToDevice()
{
    ZipCopyLeftovers left;

    // GetTempFileNameA can hand out a name without having created the file
    // (Wine does so in a folder it cannot write): the file must be there
    // before it counts as made.
    char tempDir[pathparts::MAX_PATH_LEN];
    const DWORD n = GetTempPathA(sizeof tempDir, tempDir);
    if (n == 0 || n >= sizeof tempDir || GetTempFileNameA(tempDir, "tmp", 0, left.workPath) == 0 ||
        GetFileAttributesA(left.workPath) == INVALID_FILE_ATTRIBUTES) {
        left.workPath[0] = '\0';
        return warnAndFail(kNoWorkFile);
    }

    left.archive = zipOpen(left.workPath, 0 /* create, not append */);
    if (left.archive == nullptr) {
        return warnAndFail(kNoArchive);
    }

    for (POSITION pos = m_selPaths.GetHeadPosition(); pos != nullptr;) {
        const CString& path = m_selPaths.GetNext(pos);
        if (StopOrShowProgress(path, kEscQuestion, kAction)) {
            return -1;
        }
        if (packLog(left.archive, makeDeviceName(path, FALSE), path, &g_copyTitle) != 0) {
            return -1;
        }
    }

    // zipClose frees the handle whatever it reports. An archive that could
    // not be finished would reach the handheld truncated.
    const int closed = zipClose(left.archive, nullptr);
    left.archive = nullptr;
    if (closed != ZIP_OK) {
        return warnAndFail(kArchiveNotEnded);
    }

    g_copyTitle.set("P/ECEに接続中...");
    if (deviceConnect() != 0) {
        return -1;
    }

    g_copyTitle.set("圧縮ファイルをコピー中...");

    CString text;
    m_zipNameEdit.GetWindowText(text);
    pathparts::SplitPath parts;
    pathparts::splitPath(text, &parts);
    // A dot left in the base name ("v1.2" of "v1.2.txt") would be taken for
    // an extension again by the naming rule; it is a replaced character
    // like any other, so that the name comes out the same on every click.
    for (char* p = parts.fname; *p != '\0'; p += mbcs::charLength(p)) {
        if (*p == '.') {
            *p = '_';
        }
    }
    CString archiveName = makeDeviceName(parts.fname[0] != '\0' ? parts.fname : kDefaultArchiveName, TRUE);
    m_zipNameEdit.SetWindowText(archiveName);
    m_zipNameEdit.UpdateWindow();
    archiveName += ".zip";

    if (deviceWriteFile(archiveName, left.workPath) != 0) {
        return -1;
    }
    return 0;
}
