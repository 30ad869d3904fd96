// Compressed copy: the selected logs packed into one zip archive in a
// working file, which then goes to the handheld as one file.
//
// Everything is packed before the handheld is connected, so a stop or a
// failure while packing leaves the handheld untouched. The working file is
// deleted on every way out of the copy.
#include "transfer/Copies.h"

#include "transfer/ArchiveFile.h"
#include "transfer/CopyProgress.h"
#include "transfer/DeviceLink.h"
#include "transfer/DeviceName.h"
#include "transfer/LogPacking.h"
#include "transfer/Warning.h"
#include "common/Mbcs.h"
#include "common/PathParts.h"
#include <pieceif.h>

#include <windows.h>

#include <cstdio>

namespace {

const char* const kEscQuestion = "[Esc]キーが押されました。\n圧縮を中断しますか？";
// What the progress caption says is being done to each log.
const char* const kAction = "圧縮";
const char* const kNoWorkFile = "作業用ファイルの作成に失敗しました。";
const char* const kNoArchive = "圧縮ファイルの作成に失敗しました。";
const char* const kArchiveNotEnded = "圧縮ファイルの確定に失敗しました。";

// What the copy leaves behind, ended on every way out in this order: the
// link to the handheld (whether or not it was made), an archive still open,
// the packing's deflate stream, and the working file.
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
        endLogPacking();
        if (workPath[0] != '\0') {
            std::remove(workPath);
        }
    }
};

// Creates the working file in the temporary folder and opens the archive
// in it: 0, or -1 after its message.
int openArchive(CopyProgress& progress, ZipCopyLeftovers& left)
{
    // GetTempFileNameA can hand out a name without having created the file
    // (Wine does so in a folder it cannot write): the file must be there
    // before it counts as made.
    char tempDir[pathparts::MAX_PATH_LEN];
    const DWORD n = GetTempPathA(sizeof tempDir, tempDir);
    if (n == 0 || n >= sizeof tempDir || GetTempFileNameA(tempDir, "tmp", 0, left.workPath) == 0 ||
        GetFileAttributesA(left.workPath) == INVALID_FILE_ATTRIBUTES) {
        left.workPath[0] = '\0';
        return warnAndFail(progress, kNoWorkFile);
    }

    left.archive = openArchiveFile(left.workPath);
    if (left.archive == nullptr) {
        return warnAndFail(progress, kNoArchive);
    }
    return 0;
}

// Packs every log of `paths` into the open archive and finishes it: 0, or
// -1 after a stop or a failure's message.
int packAll(CopyProgress& progress, ZipCopyLeftovers& left, const CStringList& paths)
{
    for (POSITION pos = paths.GetHeadPosition(); pos != nullptr;) {
        const CString& path = paths.GetNext(pos);
        if (progress.stopOrShowProgress(path)) {
            return -1;
        }
        if (packLog(left.archive, lastComponent(path), path, progress, &progress.title()) != 0) {
            return -1;
        }
    }

    // zipClose frees the handle whatever it reports. An archive that could
    // not be finished would reach the handheld truncated.
    const int closed = zipClose(left.archive, nullptr);
    left.archive = nullptr;
    if (closed != ZIP_OK) {
        return warnAndFail(progress, kArchiveNotEnded);
    }
    return 0;
}

// The archive's name from the archive-name box's text `typed`: its base
// name (DEFAULT_ARCHIVE_NAME when that is empty), normalised.
CString archiveName(const char* typed)
{
    pathparts::SplitPath parts;
    pathparts::splitPath(typed, &parts);
    // A dot left in the base name ("v1.2" of "v1.2.txt") would be taken for
    // an extension again by the naming rule; it is a replaced character
    // like any other, so that the name comes out the same on every click.
    for (char* p = parts.fname; *p != '\0'; p += mbcs::charLength(p)) {
        if (*p == '.') {
            *p = '_';
        }
    }
    return makeDeviceName(parts.fname[0] != '\0' ? parts.fname : DEFAULT_ARCHIVE_NAME);
}

} // namespace

int ZipCopyToDevice(CopyView& view, const CStringList& paths)
{
    CopyProgress progress(view, kEscQuestion, kAction);
    ZipCopyLeftovers left;

    if (openArchive(progress, left) != 0 || packAll(progress, left, paths) != 0) {
        return -1;
    }

    progress.setTitle("P/ECEに接続中...");
    if (deviceConnect(progress) != 0) {
        return -1;
    }

    progress.setTitle("圧縮ファイルをコピー中...");
    const CString name = archiveName(view.archiveNameText());
    view.showArchiveName(name);

    return deviceWriteFile(progress, name + ".zip", left.workPath);
}
