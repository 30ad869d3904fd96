// Copy: each selected log to the handheld as a file of its own, under its
// normalised device file name. The library reads each log itself by its
// path; the copy reads a log only for the title shown in the progress text.
#include "transfer/Copies.h"

#include "transfer/CopyProgress.h"
#include "transfer/DeviceLink.h"
#include "transfer/DeviceName.h"
#include <pieceif.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace {

const char* const kEscQuestion = "[Esc]キーが押されました。\nコピーを中断しますか？";
// What the progress caption says is being done to each log.
const char* const kAction = "コピー";
const char* const kNameClash =
    "重複するコピー先のファイル名が%d件あります（最初は「%s」）。\n後のファイルで上書きされますが、コピーを続けますか？";

// Asks once, before anything is written, whether to go on when two or more
// of `paths` would share a device name, since the later log replaces the
// earlier one on the handheld. The question gives the number of shared names
// and the first of them in the list's order, with the question icon of a
// question about overwriting, and No as the default. 0 when the user lets the copy
// go on (or there is no clash), -1 when the user stops it.
int confirmNameClashes(OperationView& view, const CStringList& paths)
{
    std::vector<std::string> names;
    std::map<std::string, int> uses;
    for (POSITION pos = paths.GetHeadPosition(); pos != nullptr;) {
        names.emplace_back(makeDeviceName(paths.GetNext(pos)));
        ++uses[names.back()];
    }
    int shared = 0;
    for (const auto& use : uses) {
        if (use.second > 1) {
            ++shared;
        }
    }
    if (shared == 0) {
        return 0;
    }
    const std::string* first = nullptr;
    for (const std::string& name : names) {
        if (uses[name] > 1) {
            first = &name;
            break;
        }
    }
    CString question;
    question.Format(kNameClash, shared, first->c_str());
    if (view.ask(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        return -1;
    }
    return 0;
}

// The size of a file; 0 when it cannot be had (its write then fails, or
// tells little).
long long fileSize(const char* path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        return 0;
    }
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

double nowMs()
{
    LARGE_INTEGER frequency, count;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&count);
    return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// How long the device writes of one copy take, for the progress title.
//
// A write is one call that cannot be interrupted, and on the handheld it
// takes the longer the bigger the log. The title waiting for a log is set
// before its write when the write is expected to take PROGRESS_INTERVAL_MS or
// more, judged from the writes before it (their time per byte); before the
// first write nothing is known, and it counts as long.
class WritePace {
public:
    bool isLong(long long size) const
    {
        return m_bytes == 0 ||
               static_cast<double>(size) * m_ms / static_cast<double>(m_bytes) >= PROGRESS_INTERVAL_MS;
    }

    void add(long long size, double ms)
    {
        m_bytes += size;
        m_ms += ms;
    }

private:
    long long m_bytes = 0;
    double m_ms = 0;
};

} // namespace

int CopyToDevice(CopyView& view, const CStringList& paths)
{
    CopyProgress progress(view, kEscQuestion, kAction);
    // The link is ended once, on every way out, whether or not it was made.
    struct LinkEnd {
        ~LinkEnd() { ismExit(); }
    } linkEnd;

    // Logs that would land on one device name are asked about before the
    // handheld is touched: stopping here writes nothing.
    if (confirmNameClashes(progress, paths) != 0) {
        return -1;
    }
    progress.setTitle("P/ECEに接続中...");
    if (deviceConnect(progress) != 0) {
        return -1;
    }

    WritePace pace;
    for (POSITION pos = paths.GetHeadPosition(); pos != nullptr;) {
        const CString& path = paths.GetNext(pos);
        if (progress.stopOrShowProgress(path)) {
            return -1;
        }
        const long long size = fileSize(path);
        if (pace.isLong(size)) {
            progress.flush();
        }
        const double start = nowMs();
        const int written = deviceWriteFile(progress, makeDeviceName(path), path);
        pace.add(size, nowMs() - start);
        if (written != 0) {
            return -1;
        }
    }
    progress.flush();
    return 0;
}
