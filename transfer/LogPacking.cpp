#include "transfer/LogPacking.h"

#include <afxwin.h>

#include <cstdio>
#include <io.h>

namespace {

const char* const kNoEntry = "圧縮ファイルエントリの作成に失敗しました。";
const char* const kNoLog = "ログファイルが開けません。";
const char* const kPackFailed = "ログファイルの圧縮に失敗しました。";
const char* const kEntryNotEnded = "圧縮ファイルエントリの確定に失敗しました。";

const int kPackBufferSize = 16384;

// Every read of every log goes through this one buffer.
char g_packBuffer[kPackBufferSize];

int warnAndFail(const char* text, ProgressTitle* progress)
{
    if (progress != nullptr) {
        progress->flush();
    }
    AfxMessageBox(text, MB_ICONWARNING);
    return -1;
}

} // namespace

int packLog(zipFile archive, const char* entryName, const char* path, ProgressTitle* progress)
{
    if (zipOpenNewFileInZip(archive, entryName, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9) !=
        ZIP_OK) {
        return warnAndFail(kNoEntry, progress);
    }

    FILE* log = std::fopen(path, "rb");
    if (log == nullptr) {
        return warnAndFail(kNoLog, progress);
    }
    // A name such as aux.dat or com1.dat opens the device of that name
    // rather than the file, and a read of a serial port can wait forever:
    // only a file on a disk is a log.
    if (::GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(log)))) != FILE_TYPE_DISK) {
        std::fclose(log);
        return warnAndFail(kNoLog, progress);
    }
    for (;;) {
        const size_t count = std::fread(g_packBuffer, 1, sizeof g_packBuffer, log);
        if (count == 0) {
            // A read error is not the end of the log: an entry cut short
            // there would reach the handheld as if it were the whole log.
            if (std::ferror(log)) {
                std::fclose(log);
                return warnAndFail(kPackFailed, progress);
            }
            break;
        }
        if (zipWriteInFileInZip(archive, g_packBuffer, static_cast<unsigned>(count)) != ZIP_OK) {
            std::fclose(log);
            return warnAndFail(kPackFailed, progress);
        }
        if (progress != nullptr) {
            progress->tick();
        }
    }
    std::fclose(log);

    if (zipCloseFileInZip(archive) != ZIP_OK) {
        return warnAndFail(kEntryNotEnded, progress);
    }
    return 0;
}
