// The compressed copy's steps, each timed on its own over the same logs.
//
//   copy_steps FOLDER BLANK WORK [--reps R]
//
// Takes every *.dat file of FOLDER in name order, as copy_bench does, and
// times, each over all the logs and R times (default 5, the fastest
// counts), under the same Wine and with the real dialog shown:
//
//   esc       the Esc poll before a log (escapePressed)
//   title     the title read for the progress text (logReadTitle)
//   caption   one caption set on the shown dialog per log (SetWindowText)
//   open      opening and closing each log as the packing does
//             (openDiskFile: CreateFileA, GetFileType; CloseHandle)
//   read      the same with every byte read through the 16384-byte buffer
//             (ReadFile)
//   fresh     zlib alone: a new raw deflate stream per log at level 9 from
//             the bytes in memory, in 16384-byte pieces, as the zip library
//             sets one up and frees it for every entry of its own
//   deflate   the same with one stream, reset for every log, as the
//             packing has it
//   zip       minizip with the bytes in memory, as the packing feeds it:
//             zipOpen, per log the one stream reset, a raw entry
//             (zipOpenNewFileInZip2), zipWriteInFileInZip per piece of
//             deflate's output, zipCloseFileInZipRaw; zipClose
//   pack      zipOpen, packLog per log, zipClose: the command's packing
//   loop      the command's loop over the logs: the step before each log
//             (the Esc poll, the title on its clock, each title read when
//             it is set), packLog, around it zipOpen and zipClose
//   device    copying BLANK over WORK, then ismInit, ismPFFSWrite of the
//             packed archive into WORK, ismExit
//
// Prints "step ms" lines, the differences the steps stand for (fresh -
// deflate: what a stream per entry cost; zip - deflate: the zip library's
// own work; read - open: the reads; loop - pack: the Esc poll and the title
// on its clock), and the sum of the steps the command takes (loop, device);
// the command adds its frame (the busy state, the selection, the working
// file, the name box) to them.
#include "app/App.h"
#include "app/MainDlg.h"

#include "operation/EscapeKey.h"
#include "logreader/LogFile.h"
#include "logreader/LogMessage.h"
#include "transfer/ArchiveFile.h"
#include "transfer/CopyProgress.h"
#include "transfer/DeviceName.h"
#include "transfer/LogPacking.h"
#include "common/DiskFile.h"
#include <pieceif.h>

#include <mbctype.h>

#include "tests/support/Messages.h"

#include "bench/Args.h"
#include "bench/Clock.h"
#include "bench/LogFolder.h"
#include "bench/SettingsFile.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::logsIn;
using bench::nowMs;

const size_t kPiece = 16384;

bool readWhole(const std::string& path, std::string* bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    char buf[kPiece];
    size_t n;
    bytes->clear();
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes->append(buf, n);
    }
    std::fclose(f);
    return true;
}

// A raw deflate stream at level 9, with the zip library's settings.
bool beginStream(z_stream* z)
{
    return deflateInit2(z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

// Deflates `b` in 16384-byte pieces with the stream `z` (new or reset),
// writing what comes out into the open raw entry of `zf`, if any.
bool deflateLog(z_stream* z, const std::string& b, zipFile zf)
{
    static unsigned char out[kPiece];
    size_t at = 0;
    int rc = Z_OK;
    do {
        const size_t n = std::min(kPiece, b.size() - at);
        z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(b.data() + at));
        z->avail_in = static_cast<uInt>(n);
        at += n;
        const int flush = at == b.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            z->next_out = out;
            z->avail_out = sizeof out;
            rc = deflate(z, flush);
            const unsigned count = static_cast<unsigned>(sizeof out - z->avail_out);
            if (zf != nullptr && count > 0 && zipWriteInFileInZip(zf, out, count) != ZIP_OK) {
                return false;
            }
        } while (z->avail_out == 0);
    } while (at < b.size());
    return rc == Z_STREAM_END;
}

// The shown dialog's caption; a question or a failure's message ends the
// program.
class CaptionView : public OperationView {
public:
    explicit CaptionView(HWND dialog) : m_dialog(dialog) {}
    void setTitle(const char* text) override { ::SetWindowTextA(m_dialog, text); }
    int ask(const char* text, UINT) override
    {
        std::fprintf(stderr, "copy_steps: the program says: %s\n", text);
        std::exit(1);
    }

private:
    HWND m_dialog;
};

// The fastest of `reps` runs of `step`, in milliseconds; false from the
// step ends the program.
double fastest(const char* name, int reps, const std::function<bool()>& step)
{
    double best = 0;
    for (int r = 0; r < reps; ++r) {
        const double start = nowMs();
        if (!step()) {
            std::fprintf(stderr, "copy_steps: step %s failed\n", name);
            std::exit(1);
        }
        const double ms = nowMs() - start;
        best = (r == 0 || ms < best) ? ms : best;
    }
    std::printf("%-8s %10.1f\n", name, best);
    std::fflush(stdout);
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    _setmbcp(_MB_CP_ANSI);
    if (argc < 4) {
        std::fprintf(stderr, "usage: copy_steps FOLDER BLANK WORK [--reps R]\n");
        return 2;
    }
    const char* blank = argv[2];
    const char* work = argv[3];
    const int reps = bench::repsOption(argc, argv, 4, 5);
    const std::vector<std::string> logs = logsIn(argv[1]);
    std::vector<std::string> bytes(logs.size());
    for (size_t i = 0; i < logs.size(); ++i) {
        if (!readWhole(logs[i], &bytes[i])) {
            std::fprintf(stderr, "copy_steps: cannot read %s\n", logs[i].c_str());
            return 1;
        }
    }
    if (logs.empty()) {
        std::fprintf(stderr, "copy_steps: no .dat files in %s\n", argv[1]);
        return 1;
    }
    const std::string temp = bench::useOwnSettingsFile("copy-steps");
    const std::string archivePath = temp + "copy-steps.zip";
    CMainDlg dlg;
    if (!dlg.Create(IDD_MAIN)) {
        std::fprintf(stderr, "copy_steps: the dialog could not be created\n");
        return 1;
    }
    ::ShowWindow(dlg.m_hWnd, SW_SHOW);
    ::UpdateWindow(dlg.m_hWnd);
    dialogtest::pumpMessages();
    CaptionView view(dlg.m_hWnd);
    std::printf("logs %u\n", static_cast<unsigned>(logs.size()));

    fastest("esc", reps, [&] {
        for (size_t i = 0; i < logs.size(); ++i) {
            escapePressed();
        }
        return true;
    });
    fastest("title", reps, [&] {
        for (const std::string& path : logs) {
            logReadTitle(&g_message, &g_logFile, path.c_str());
        }
        logClose(&g_logFile);
        return true;
    });
    std::vector<std::string> captions;
    for (const std::string& path : logs) {
        logReadTitle(&g_message, &g_logFile, path.c_str());
        captions.push_back(std::string("[Esc]で中断：『") + g_message.title + "』を圧縮中...");
    }
    logClose(&g_logFile);
    fastest("caption", reps, [&] {
        for (const std::string& text : captions) {
            ::SetWindowTextA(dlg.m_hWnd, text.c_str());
        }
        return true;
    });
    const double open = fastest("open", reps, [&] {
        for (const std::string& path : logs) {
            const HANDLE log = openDiskFile(path.c_str());
            if (log == INVALID_HANDLE_VALUE) {
                return false;
            }
            ::CloseHandle(log);
        }
        return true;
    });
    const double read = fastest("read", reps, [&] {
        static char buf[kPiece];
        for (const std::string& path : logs) {
            const HANDLE log = openDiskFile(path.c_str());
            if (log == INVALID_HANDLE_VALUE) {
                return false;
            }
            DWORD n = 0;
            while (::ReadFile(log, buf, sizeof buf, &n, nullptr) && n > 0) {
            }
            ::CloseHandle(log);
        }
        return true;
    });
    const double fresh = fastest("fresh", reps, [&] {
        for (const std::string& b : bytes) {
            z_stream z = {};
            if (!beginStream(&z)) {
                return false;
            }
            const bool ok = deflateLog(&z, b, nullptr);
            deflateEnd(&z);
            if (!ok) {
                return false;
            }
        }
        return true;
    });
    z_stream stream = {};
    if (!beginStream(&stream)) {
        std::fprintf(stderr, "copy_steps: no deflate stream\n");
        return 1;
    }
    const double deflateMs = fastest("deflate", reps, [&] {
        for (const std::string& b : bytes) {
            if (deflateReset(&stream) != Z_OK || !deflateLog(&stream, b, nullptr)) {
                return false;
            }
        }
        return true;
    });
    const double zipMs = fastest("zip", reps, [&] {
        zipFile zf = openArchiveFile(archivePath.c_str());
        if (zf == nullptr) {
            return false;
        }
        for (size_t i = 0; i < logs.size(); ++i) {
            // The date 0 of an entry without file information (see
            // transfer/LogPacking.cpp).
            zip_fileinfo info = {};
            info.tmz_date.tm_mon = -1;
            if (deflateReset(&stream) != Z_OK ||
                zipOpenNewFileInZip2(zf, lastComponent(logs[i].c_str()), &info, nullptr, 0, nullptr, 0,
                                     nullptr, Z_DEFLATED, 9, 1) != ZIP_OK ||
                !deflateLog(&stream, bytes[i], zf) ||
                zipCloseFileInZipRaw(zf, stream.total_in,
                                     crc32(0, reinterpret_cast<const Bytef*>(bytes[i].data()),
                                           static_cast<uInt>(bytes[i].size()))) != ZIP_OK) {
                zipClose(zf, nullptr);
                return false;
            }
        }
        return zipClose(zf, nullptr) == ZIP_OK;
    });
    deflateEnd(&stream);
    const double pack = fastest("pack", reps, [&] {
        zipFile zf = openArchiveFile(archivePath.c_str());
        if (zf == nullptr) {
            return false;
        }
        for (const std::string& path : logs) {
            if (packLog(zf, lastComponent(path.c_str()), path.c_str(), view) != 0) {
                zipClose(zf, nullptr);
                return false;
            }
        }
        endLogPacking();
        return zipClose(zf, nullptr) == ZIP_OK;
    });
    const double loop = fastest("loop", reps, [&] {
        zipFile zf = openArchiveFile(archivePath.c_str());
        if (zf == nullptr) {
            return false;
        }
        {
            CopyProgress progress(view, "?", "圧縮");
            for (const std::string& path : logs) {
                const char* log = path.c_str();
                if (progress.stopOrShowProgress(log) ||
                    packLog(zf, lastComponent(log), log, progress, &progress.title()) != 0) {
                    zipClose(zf, nullptr);
                    return false;
                }
            }
        }
        endLogPacking();
        return zipClose(zf, nullptr) == ZIP_OK;
    });
    SetEnvironmentVariableA("PIECEIF_IMAGE", work);
    const double device = fastest("device", reps, [&] {
        if (!CopyFileA(blank, work, FALSE) || ismInit() != 0) {
            return false;
        }
        const int rc = ismPFFSWrite("2chlog.zip", archivePath.c_str());
        ismExit();
        return rc == 0;
    });

    std::printf("fresh-deflate %4.1f\n", fresh - deflateMs);
    std::printf("zip-deflate %6.1f\n", zipMs - deflateMs);
    std::printf("read-open %8.1f\n", read - open);
    std::printf("loop-pack %8.1f\n", loop - pack);
    std::printf("sum      %10.1f\n", loop + device);

    ::DestroyWindow(dlg.m_hWnd);
    dialogtest::pumpMessages();
    DeleteFileA(archivePath.c_str());
    DeleteFileA(g_iniPath);
    return 0;
}
