#include "transfer/LogPacking.h"

#include "transfer/Warning.h"
#include "common/DiskFile.h"

#include <windows.h>
#include <zlib.h>

namespace {

const char* const kNoEntry = "圧縮ファイルエントリの作成に失敗しました。";
const char* const kNoLog = "ログファイルが開けません。";
const char* const kPackFailed = "ログファイルの圧縮に失敗しました。";
const char* const kEntryNotEnded = "圧縮ファイルエントリの確定に失敗しました。";

const int kPackBufferSize = 16384;
// The deflate stream's memory level, the zip library's own for its entries.
const int kMemLevel = 8;

// Every read of every log goes through this one buffer.
char g_packBuffer[kPackBufferSize];
// What deflate makes of it, on its way into the archive.
unsigned char g_deflated[kPackBufferSize];

// The deflate stream of every entry, with the settings the zip library
// gives the stream of an entry of its own: set up once, and reset before
// each log, which leaves it as a new stream would be (whatever the log
// before it left behind).
z_stream g_stream;
bool g_streamReady = false;

int readyStream()
{
    if (g_streamReady) {
        return deflateReset(&g_stream) == Z_OK ? 0 : -1;
    }
    g_stream = z_stream();
    if (deflateInit2(&g_stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        return -1;
    }
    g_streamReady = true;
    return 0;
}

// The open log, closed on every way out.
class OpenLog {
public:
    explicit OpenLog(const char* path) : m_handle(openDiskFile(path)) {}
    ~OpenLog()
    {
        if (isOpen()) {
            CloseHandle(m_handle);
        }
    }
    OpenLog(const OpenLog&) = delete;
    OpenLog& operator=(const OpenLog&) = delete;

    bool isOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return m_handle; }

private:
    HANDLE m_handle;
};

// The entry one log goes into.
struct Entry {
    zipFile archive;
    const char* name;
    bool begun;
};

// Begins the entry as the zip library begins one for zipOpenNewFileInZip
// with no file information, method 8 and level 9, but raw: the data comes
// deflated. Its mark of a text entry is what deflate told of the log, as
// the zip library sets it from its own stream.
int beginEntry(const Entry& entry, bool text)
{
    // The zip library takes a DOS date of 0 for "made from tmz_date", where
    // month -1 of year 0 gives the date 0 of an entry without file
    // information.
    zip_fileinfo info = {};
    info.tmz_date.tm_mon = -1;
    info.internal_fa = text ? 1 : 0;
    return zipOpenNewFileInZip2(entry.archive, entry.name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_BEST_COMPRESSION, 1 /* raw */);
}

// Runs deflate over the stream's input with `flush` and writes what comes
// out into the entry. The entry is begun as soon as deflate has told text
// from binary, which it does with its first block, before anything comes
// out. nullptr, or the message of what failed: `failed` when deflate or a
// write fails.
const char* deflateInto(Entry* entry, int flush, const char* failed)
{
    int rc;
    do {
        g_stream.next_out = g_deflated;
        g_stream.avail_out = sizeof g_deflated;
        rc = deflate(&g_stream, flush);
        if (rc == Z_STREAM_ERROR) {
            return failed;
        }
        if (!entry->begun && g_stream.data_type != Z_UNKNOWN) {
            if (beginEntry(*entry, g_stream.data_type == Z_TEXT) != ZIP_OK) {
                return kNoEntry;
            }
            entry->begun = true;
        }
        const unsigned count = static_cast<unsigned>(sizeof g_deflated - g_stream.avail_out);
        if (count > 0 &&
            (!entry->begun || zipWriteInFileInZip(entry->archive, g_deflated, count) != ZIP_OK)) {
            return failed;
        }
    } while (g_stream.avail_out == 0);
    return flush == Z_FINISH && rc != Z_STREAM_END ? failed : nullptr;
}

// Streams the log at `path` through deflate into the entry, to the log's
// end: nullptr, or the message of what failed. The log is closed on return.
const char* streamLog(Entry* entry, const char* path, uLong* crc, ProgressTitle* progress)
{
    const OpenLog log(path);
    if (!log.isOpen()) {
        return kNoLog;
    }
    for (;;) {
        DWORD count = 0;
        // A read error is not the end of the log: an entry cut short there
        // would reach the handheld as if it were the whole log.
        if (!ReadFile(log.handle(), g_packBuffer, sizeof g_packBuffer, &count, nullptr)) {
            return kPackFailed;
        }
        if (count == 0) {
            return nullptr;
        }
        *crc = crc32(*crc, reinterpret_cast<const Bytef*>(g_packBuffer), count);
        g_stream.next_in = reinterpret_cast<Bytef*>(g_packBuffer);
        g_stream.avail_in = count;
        if (const char* failed = deflateInto(entry, Z_NO_FLUSH, kPackFailed)) {
            return failed;
        }
        if (progress != nullptr) {
            progress->tick();
        }
    }
}

// Ends the entry: what deflate still holds, then the sizes and the CRC.
const char* endEntry(Entry* entry, uLong crc)
{
    if (const char* failed = deflateInto(entry, Z_FINISH, kEntryNotEnded)) {
        return failed;
    }
    return zipCloseFileInZipRaw(entry->archive, g_stream.total_in, crc) == ZIP_OK ? nullptr : kEntryNotEnded;
}

} // namespace

int packLog(zipFile archive, const char* entryName, const char* path, OperationView& view,
            ProgressTitle* progress)
{
    // A stream that cannot be set up is an entry that cannot be begun, as
    // when the zip library set up one of its own.
    if (readyStream() != 0) {
        return warnAndFail(view, kNoEntry);
    }
    Entry entry = {archive, entryName, false};
    uLong crc = crc32(0, nullptr, 0);
    const char* failed = streamLog(&entry, path, &crc, progress);
    if (failed == nullptr) {
        failed = endEntry(&entry, crc);
    }
    return failed == nullptr ? 0 : warnAndFail(view, failed);
}

void endLogPacking()
{
    if (g_streamReady) {
        deflateEnd(&g_stream);
        g_streamReady = false;
    }
}
