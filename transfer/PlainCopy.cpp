// Copy: each selected log to the handheld as a file of its own, under its
// normalised device file name. The library reads each log itself by its
// path; the copy reads a log only for the title shown in the progress text.
#include "app/MainDlg.h"

#include "transfer/DeviceLink.h"
#include "transfer/DeviceName.h"
#include <pieceif.h>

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
// and the first of them in the list's order. 0 when the user lets the copy
// go on (or there is no clash), -1 when the user stops it.
int confirmNameClashes(const CStringList& paths)
{
    std::vector<std::string> names;
    std::map<std::string, int> uses;
    for (POSITION pos = paths.GetHeadPosition(); pos != nullptr;) {
        names.emplace_back(makeDeviceName(paths.GetNext(pos), TRUE));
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
    if (AfxMessageBox(question, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) != IDYES) {
        return -1;
    }
    return 0;
}

} // namespace

void CMainDlg::OnCopy()
{
    RunCopyCommand(&CMainDlg::CopyToDevice);
}

int CMainDlg::CopyToDevice()
{
    // The link is ended once, on every way out, whether or not it was made.
    struct LinkEnd {
        ~LinkEnd() { ismExit(); }
    } linkEnd;

    // Logs that would land on one device name are asked about before the
    // handheld is touched: stopping here writes nothing.
    if (confirmNameClashes(m_selPaths) != 0) {
        return -1;
    }
    SetWindowText("P/ECEに接続中...");
    if (deviceConnect() != 0) {
        return -1;
    }

    for (POSITION pos = m_selPaths.GetHeadPosition(); pos != nullptr;) {
        const CString& path = m_selPaths.GetNext(pos);
        if (StopOrShowProgress(path, kEscQuestion, kAction)) {
            return -1;
        }
        if (deviceWriteFile(makeDeviceName(path, TRUE), path) != 0) {
            return -1;
        }
    }
    return 0;
}
