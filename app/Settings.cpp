// The settings file: section "default" of the profile file beside the
// executable, read while the dialog initialises and written when its window
// is destroyed. Only the profile functions touch the file.
#include "MainDlg.h"

#include "App.h"
#include "common/Mbcs.h"

#include <cstring>

char g_iniPath[MAX_PATH];

namespace {

const char kSection[] = "default";
const char kDefaultZipName[] = "2chlog";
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

} // namespace

void CMainDlg::LoadSettings()
{
    char value[MAX_PATH];

    // The log folder, else the browser's usual install folders, else none.
    ::GetPrivateProfileStringA(kSection, "folder", "", value, sizeof value, g_iniPath);
    if (!folderExists(value)) {
        std::strcpy(value, "C:\\Program Files\\gikoNavi");
        if (!folderExists(value)) {
            std::strcpy(value, "D:\\Program Files\\gikoNavi");
            if (!folderExists(value)) {
                value[0] = '\0';
            }
        }
    }
    if (value[0] != '\0') {
        m_folderEdit.SetWindowText(value);
        GetDlgItem(IDC_REFRESH)->SetFocus();
    } else {
        GetDlgItem(IDC_BROWSE)->SetFocus();
    }

    // The archive's base name.
    ::GetPrivateProfileStringA(kSection, "zfname", "", value, sizeof value, g_iniPath);
    if (value[0] == '\0') {
        std::strcpy(value, kDefaultZipName);
    }
    cutToBytes(value, kZipNameLimit);
    m_zipNameEdit.LimitText(kZipNameLimit);
    m_zipNameEdit.SetWindowText(value);

    // The remembered selection, up to the first missing or empty key.
    const int count = static_cast<int>(::GetPrivateProfileIntA(kSection, "count", 0, g_iniPath));
    for (int n = 0; n < count; ++n) {
        CString key;
        key.Format("select%d", n);
        if (::GetPrivateProfileStringA(kSection, key, "", value, sizeof value, g_iniPath) == 0) {
            break;
        }
        m_selPaths.AddTail(value);
    }

    UpdateButtons();

    // List the folder as soon as the dialog shows.
    CString folder;
    m_folderEdit.GetWindowText(folder);
    if (!folder.IsEmpty()) {
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_REFRESH, 0), 0);
    }
}

void CMainDlg::SaveSettings()
{
    CString text;
    m_folderEdit.GetWindowText(text);
    ::WritePrivateProfileStringA(kSection, "folder", text, g_iniPath);
    m_zipNameEdit.GetWindowText(text);
    ::WritePrivateProfileStringA(kSection, "zfname", text, g_iniPath);

    CollectSelection();
    int n = 0;
    for (POSITION pos = m_selPaths.GetHeadPosition(); pos != nullptr; ++n) {
        CString key;
        key.Format("select%d", n);
        ::WritePrivateProfileStringA(kSection, key, m_selPaths.GetNext(pos), g_iniPath);
    }
    text.Format("%d", n);
    ::WritePrivateProfileStringA(kSection, "count", text, g_iniPath);
}

void CMainDlg::OnDestroy()
{
    SaveSettings();
    CDialog::OnDestroy();
}
