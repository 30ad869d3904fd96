// The settings file: section "default" of the profile file beside the
// executable, read once while the dialog initialises and written in one
// step when its window is destroyed, with what the system's profile
// functions would read and write (app/SettingsFile.h).
#include "app/MainDlg.h"

#include "app/App.h"
#include "common/ArchiveName.h"
#include "common/Mbcs.h"
#include "app/SettingsFile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

char g_iniPath[MAX_PATH];

namespace {

const char kSection[] = "default";
const int kZipNameLimit = 8;

// The runtime's _stat under Wine fails for a path that ends in a
// double-byte character whose second byte is 0x5C (表, ソ, 能), as if it
// ended in a backslash; the system's own query judges such paths right.
bool folderExists(const char* path)
{
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Cuts `text` to at most `limit` bytes without splitting a double-byte
// character: one cut in the middle would leave a lone lead byte behind.
void cutToBytes(char* text, int limit)
{
    int len = 0;
    while (text[len] != '\0') {
        const int step = mbcs::charLength(text + len);
        if (len + step > limit) {
            break;
        }
        len += step;
    }
    text[len] = '\0';
}

// The log folder: the stored one, else the browser's usual install folders,
// else none (an empty text).
std::string chosenFolder(const std::string& stored)
{
    for (const char* folder :
         {stored.c_str(), "C:\\Program Files\\gikoNavi", "D:\\Program Files\\gikoNavi"}) {
        if (folderExists(folder)) {
            return folder;
        }
    }
    return std::string();
}

} // namespace

void CMainDlg::LoadSettings()
{
    const settingsfile::Stored stored = settingsfile::readStored(g_iniPath, kSection);

    const std::string folder = chosenFolder(stored.folder);
    if (!folder.empty()) {
        m_folderEdit.SetWindowText(folder.c_str());
        GetDlgItem(IDC_REFRESH)->SetFocus();
    } else {
        GetDlgItem(IDC_BROWSE)->SetFocus();
    }

    // The archive's base name.
    char value[MAX_PATH];
    std::snprintf(value, sizeof value, "%s",
                  stored.zipName.empty() ? DEFAULT_ARCHIVE_NAME : stored.zipName.c_str());
    cutToBytes(value, kZipNameLimit);
    m_zipNameEdit.LimitText(kZipNameLimit);
    m_zipNameEdit.SetWindowText(value);

    for (const char* path : stored.remembered) {
        m_selPaths.AddTail(path);
    }

    UpdateButtons();

    // List the folder as soon as the dialog shows.
    CString shown;
    m_folderEdit.GetWindowText(shown);
    if (!shown.IsEmpty()) {
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_REFRESH, 0), 0);
    }
}

void CMainDlg::SaveSettings()
{
    CString folder;
    CString zipName;
    m_folderEdit.GetWindowText(folder);
    m_zipNameEdit.GetWindowText(zipName);
    CollectSelection();

    // The keys in the order in which the profile functions would write them;
    // the file gets what those writes would leave, in one step. A value is
    // its first line: a line break that another program put into a box
    // adds no key and no section. The values are views of the texts above
    // and of the selection's own.
    const int selected = m_selPaths.GetCount();
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(selected));
    for (int n = 0; n < selected; ++n) {
        names.push_back(profile::selectKey(n));
    }
    const std::string count = std::to_string(selected);
    std::vector<profile::Write> keys;
    keys.reserve(names.size() + 3);
    keys.push_back({"folder", profile::firstLine(static_cast<const char*>(folder))});
    keys.push_back({"zfname", profile::firstLine(static_cast<const char*>(zipName))});
    POSITION pos = m_selPaths.GetHeadPosition();
    for (const std::string& name : names) {
        keys.push_back({name, profile::firstLine(static_cast<const char*>(m_selPaths.GetNext(pos)))});
    }
    keys.push_back({"count", count});

    // A file that cannot be written stays as it was; as with the profile
    // functions, nothing is said about it.
    settingsfile::writeKeys(g_iniPath, kSection, keys);
}

void CMainDlg::OnDestroy()
{
    SaveSettings();
    CDialog::OnDestroy();
}
