#include "transfer/LogPacking.h"

#include "transfer/Warning.h"
#include "common/DiskFile.h"

#include <cstdio>
#include <memory>

namespace {

const char* const kNoEntry = "圧縮ファイルエントリの作成に失敗しました。";
const char* const kNoLog = "ログファイルが開けません。";
const char* const kPackFailed = "ログファイルの圧縮に失敗しました。";
const char* const kEntryNotEnded = "圧縮ファイルエントリの確定に失敗しました。";

const int kPackBufferSize = 16384;

// Every read of every log goes through this one buffer.
char g_packBuffer[kPackBufferSize];

// The open log, closed on every way out.
struct CloseLog {
    void operator()(FILE* log) const { std::fclose(log); }
};
using OpenLog = std::unique_ptr<FILE, CloseLog>;

// Streams `log` into the open entry of `archive`: 0 once the log has been
// read to its end, -1 when a read or a write failed.
int streamLog(zipFile archive, FILE* log, ProgressTitle* progress)
{
    for (;;) {
        const size_t count = std::fread(g_packBuffer, 1, sizeof g_packBuffer, log);
        if (count == 0) {
            // A read error is not the end of the log: an entry cut short
            // there would reach the handheld as if it were the whole log.
            return std::ferror(log) ? -1 : 0;
        }
        if (zipWriteInFileInZip(archive, g_packBuffer, static_cast<unsigned>(count)) != ZIP_OK) {
            return -1;
        }
        if (progress != nullptr) {
            progress->tick();
        }
    }
}

} // namespace

int packLog(zipFile archive, const char* entryName, const char* path, OperationView& view,
            ProgressTitle* progress)
{
    if (zipOpenNewFileInZip(archive, entryName, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_BEST_COMPRESSION) != ZIP_OK) {
        return warnAndFail(view, kNoEntry);
    }
    {
        const OpenLog log(std::fopen(path, "rb"));
        if (!log || !isDiskFile(log.get())) {
            return warnAndFail(view, kNoLog);
        }
        if (streamLog(archive, log.get(), progress) != 0) {
            return warnAndFail(view, kPackFailed);
        }
    }
    if (zipCloseFileInZip(archive) != ZIP_OK) {
        return warnAndFail(view, kEntryNotEnded);
    }
    return 0;
}
