// Copy: each selected log to the handheld as a file of its own, under its
// normalised device file name. The library reads each log itself by its
// path; the copy reads a log only for the title shown in the progress text.
#include "MainDlg.h"

#include "DeviceLink.h"
#include "EscapeKey.h"
#include "DeviceName.h"
#include "logreader/LogFile.h"
#include "logreader/LogMessage.h"
#include "pieceif.h"

#include <set>
#include <string>

namespace {

const char* const kEscQuestion = "[Esc]キーが押されました。\nコピーを中断しますか？";
const char* const kNameClash =
    "コピー先のファイル名「%s」が重複しています。\n後のファイルで上書きされますが、コピーを続けますか？";

// Asks once for each device name that two or more of `paths` would share,
// since the later log replaces the earlier one on the handheld. 0 when the
// user lets the copy go on (or there is no clash), -1 when the user stops it.
int confirmNameClashes(const CStringList& paths)
{
    std::set<std::string> seen;
    std::set<std::string> asked;
    for (POSITION pos = paths.GetHeadPosition(); pos != nullptr;) {
        const CString name = makeDeviceName(paths.GetNext(pos), TRUE);
        const std::string key(name);
        if (seen.insert(key).second || !asked.insert(key).second) {
            continue;
        }
        CString question;
        question.Format(kNameClash, static_cast<const char*>(name));
        if (AfxMessageBox(question, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) != IDYES) {
            return -1;
        }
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
    int result = 0;

    // Logs that would land on one device name are asked about before the
    // handheld is touched. Stopping here ends like any other stop: through
    // the one ismExit below, with nothing written.
    if (confirmNameClashes(m_selPaths) != 0) {
        result = -1;
    } else {
        SetWindowText("P/ECEに接続中...");
        if (deviceConnect() != 0) {
            result = -1;
        }
    }

    if (result == 0) {
        for (POSITION pos = m_selPaths.GetHeadPosition(); pos != nullptr;) {
            const CString& path = m_selPaths.GetNext(pos);

            if (stopOnEscape(kEscQuestion)) {
                result = -1;
                break;
            }

            const CString deviceName = makeDeviceName(path, TRUE);

            const char* display = path;
            if (logReadTitle(&g_message, &g_logFile, path) == 0) {
                display = g_message.title;
            }
            CString progress;
            progress.Format("[Esc]で中断：『%s』をコピー中...", display);
            SetWindowText(progress);

            if (deviceWriteFile(deviceName, path) != 0) {
                result = -1;
                break;
            }
        }
    }

    ismExit();
    return result;
}
