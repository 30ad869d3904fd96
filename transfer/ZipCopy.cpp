// Compressed copy: the selected logs packed into one zip archive in a
// working file, which then goes to the handheld as one file.
//
// Everything is packed before the handheld is connected, so a stop or a
// failure while packing leaves the handheld untouched. The working file is
// deleted on every way out of the command.
#include "MainDlg.h"

#include "DeviceLink.h"
#include "EscapeKey.h"
#include "DeviceName.h"
#include "LogPacking.h"
#include "common/Mbcs.h"
#include "common/PathParts.h"
#include "logreader/LogFile.h"
#include "logreader/LogMessage.h"
#include "pieceif.h"

#include <cstdio>
#include <io.h>

namespace {

const char* const kEscQuestion = "[Esc]キーが押されました。\n圧縮を中断しますか？";
const char* const kNoWorkFile = "作業用ファイルの作成に失敗しました。";
const char* const kNoArchive = "圧縮ファイルの作成に失敗しました。";
const char* const kNoEntry = "圧縮ファイルエントリの作成に失敗しました。";
const char* const kNoLog = "ログファイルが開けません。";
const char* const kPackFailed = "ログファイルの圧縮に失敗しました。";
const char* const kEntryNotEnded = "圧縮ファイルエントリの確定に失敗しました。";
const char* const kArchiveNotEnded = "圧縮ファイルの確定に失敗しました。";
const char* const kDefaultArchiveName = "2chlog";

const int kPackBufferSize = 16384;

// Every read of every log goes through this one buffer.
char g_packBuffer[kPackBufferSize];

int fail(const char* text)
{
    AfxMessageBox(text, MB_ICONWARNING);
    return -1;
}

} // namespace

int packLog(zipFile archive, const char* entryName, const char* path)
{
    if (zipOpenNewFileInZip(archive, entryName, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9) !=
        ZIP_OK) {
        return fail(kNoEntry);
    }

    FILE* log = std::fopen(path, "rb");
    if (log == nullptr) {
        return fail(kNoLog);
    }
    // A name such as aux.dat or com1.dat opens the device of that name
    // rather than the file, and a read of a serial port can wait forever:
    // only a file on a disk is a log.
    if (::GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(log)))) != FILE_TYPE_DISK) {
        std::fclose(log);
        return fail(kNoLog);
    }
    for (;;) {
        const size_t count = std::fread(g_packBuffer, 1, sizeof g_packBuffer, log);
        if (count == 0) {
            // A read error is not the end of the log: an entry cut short
            // there would reach the handheld as if it were the whole log.
            if (std::ferror(log)) {
                std::fclose(log);
                return fail(kPackFailed);
            }
            break;
        }
        if (zipWriteInFileInZip(archive, g_packBuffer, static_cast<unsigned>(count)) != ZIP_OK) {
            std::fclose(log);
            return fail(kPackFailed);
        }
    }
    std::fclose(log);

    if (zipCloseFileInZip(archive) != ZIP_OK) {
        return fail(kEntryNotEnded);
    }
    return 0;
}

void CMainDlg::OnZipCopy()
{
    RunCopyCommand(&CMainDlg::ZipCopyToDevice);
}

int CMainDlg::ZipCopyToDevice()
{
    int result = 0;
    char tempDir[pathparts::MAX_PATH_LEN];
    // The working file; empty while there is none to delete.
    char workPath[pathparts::MAX_PATH_LEN] = "";
    zipFile archive = nullptr;
    CString text;
    pathparts::SplitPath parts;
    CString archiveName;

    {
        // GetTempFileNameA can hand out a name without having created the
        // file (Wine does so in a folder it cannot write): the file must be
        // there before it counts as made.
        const DWORD n = GetTempPathA(sizeof tempDir, tempDir);
        if (n == 0 || n >= sizeof tempDir || GetTempFileNameA(tempDir, "tmp", 0, workPath) == 0 ||
            GetFileAttributesA(workPath) == INVALID_FILE_ATTRIBUTES) {
            workPath[0] = '\0';
            result = fail(kNoWorkFile);
            goto cleanup;
        }
    }

    archive = zipOpen(workPath, 0 /* create, not append */);
    if (archive == nullptr) {
        result = fail(kNoArchive);
        goto cleanup;
    }

    for (POSITION pos = m_selPaths.GetHeadPosition(); pos != nullptr;) {
        const CString& path = m_selPaths.GetNext(pos);

        if (stopOnEscape(kEscQuestion)) {
            result = -1;
            goto cleanup;
        }

        const CString entryName = makeDeviceName(path, FALSE);

        const char* display = path;
        if (logReadTitle(&g_message, &g_logFile, path) == 0) {
            display = g_message.title;
        }
        text.Format("[Esc]で中断：『%s』を圧縮中...", display);
        SetWindowText(text);

        if (packLog(archive, entryName, path) != 0) {
            result = -1;
            goto cleanup;
        }
    }

    {
        // zipClose frees the handle whatever it reports. An archive that
        // could not be finished would reach the handheld truncated.
        const int closed = zipClose(archive, nullptr);
        archive = nullptr;
        if (closed != ZIP_OK) {
            result = fail(kArchiveNotEnded);
            goto cleanup;
        }
    }

    SetWindowText("P/ECEに接続中...");
    if (deviceConnect() != 0) {
        result = -1;
        goto cleanup;
    }

    SetWindowText("圧縮ファイルをコピー中...");

    m_zipNameEdit.GetWindowText(text);
    pathparts::splitPath(text, &parts);
    // A dot left in the base name ("v1.2" of "v1.2.txt") would be taken for
    // an extension again by the naming rule; it is a replaced character
    // like any other, so that the name comes out the same on every click.
    for (char* p = parts.fname; *p != '\0'; p += mbcs::charLength(p)) {
        if (*p == '.') {
            *p = '_';
        }
    }
    archiveName = makeDeviceName(parts.fname[0] != '\0' ? parts.fname : kDefaultArchiveName, TRUE);
    m_zipNameEdit.SetWindowText(archiveName);
    m_zipNameEdit.UpdateWindow();
    archiveName += ".zip";

    if (deviceWriteFile(archiveName, workPath) != 0) {
        result = -1;
    }

cleanup:
    ismExit();
    if (archive != nullptr) {
        zipClose(archive, nullptr);
    }
    if (workPath[0] != '\0') {
        std::remove(workPath);
    }
    return result;
}
