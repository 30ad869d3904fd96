// The settings file: section "default" of the profile file beside the
// executable, read while the dialog initialises and written when its window
// is destroyed. The profile functions read and write it; the program reads
// its bytes itself only to learn what a read or write of the whole section
// would not carry (settings/ProfileSection.h).
#include "app/MainDlg.h"

#include "app/App.h"
#include "common/ArchiveName.h"
#include "common/Mbcs.h"
#include "settings/ProfileSection.h"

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

using profile::Setting;

// The settings file's bytes; false when it cannot be read (or is not there).
bool readFileBytes(const char* path, std::string* bytes)
{
    const HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const DWORD size = ::GetFileSize(file, nullptr);
    bool ok = size != INVALID_FILE_SIZE;
    if (ok) {
        bytes->resize(size);
        DWORD got = 0;
        ok = size == 0 || (::ReadFile(file, &(*bytes)[0], size, &got, nullptr) && got == size);
    }
    ::CloseHandle(file);
    return ok;
}

// Reads `key` into a buffer of MAX_PATH bytes; its length. The buffer is
// cleared first: Wine's read of a value whose bytes do not fit leaves the
// byte after the last whole character as it was.
DWORD readString(const char* key, char (&value)[MAX_PATH])
{
    std::memset(value, 0, sizeof value);
    return ::GetPrivateProfileStringA(kSection, key, "", value, sizeof value, g_iniPath);
}

// The section as the profile functions give it, "key=value" entries each
// ended by a NUL, in `buf`, cut to the length they take. False when the
// section cannot be read whole. `fileSize`, the size of the file, is a first
// guess of the room the entries take.
bool readSectionBuffer(std::vector<char>* buf, std::size_t fileSize)
{
    buf->resize(fileSize + 1024 > 64 * 1024 ? fileSize + 1024 : 64 * 1024);
    for (;;) {
        const DWORD n =
            ::GetPrivateProfileSectionA(kSection, buf->data(), static_cast<DWORD>(buf->size()), g_iniPath);
        if (n + 2 < buf->size()) {
            buf->resize(n);
            return true;
        }
        if (buf->size() >= 256u * 1024 * 1024) {
            return false;
        }
        buf->resize(buf->size() * 2);
    }
}

// Writes `keys` into the section with one write of the whole section, with
// the same result as one profile write per key in their order
// (profile::mergeSection); nothing when no key changes. -1 when the section
// cannot be read whole or one write cannot carry it: the caller then writes
// key by key.
int writeMerged(const std::vector<Setting>& keys, std::size_t fileSize)
{
    std::vector<char> buf;
    if (!readSectionBuffer(&buf, fileSize)) {
        return -1;
    }
    std::string section;
    switch (profile::mergeSection(profile::sectionEntries(buf.data(), buf.size()), keys, &section)) {
    case profile::Merge::unchanged:
        return 0;
    case profile::Merge::merged:
        ::WritePrivateProfileSectionA(kSection, section.data(), g_iniPath);
        return 0;
    case profile::Merge::keyByKey:
        break;
    }
    return -1;
}

// The log folder: the stored one, else the browser's usual install folders,
// else none (an empty `value`).
void loadFolder(char (&value)[MAX_PATH])
{
    readString("folder", value);
    if (!folderExists(value)) {
        std::strcpy(value, "C:\\Program Files\\gikoNavi");
        if (!folderExists(value)) {
            std::strcpy(value, "D:\\Program Files\\gikoNavi");
            if (!folderExists(value)) {
                value[0] = '\0';
            }
        }
    }
}

// Appends the remembered selection to `paths`, up to the first missing or
// empty key: from one read of the section, which costs what one key's read
// costs, with the result of one read per key; per key where the section read
// could give another result.
void loadRemembered(CStringList& paths)
{
    char value[MAX_PATH];
    const int count = static_cast<int>(::GetPrivateProfileIntA(kSection, "count", 0, g_iniPath));
    std::string bytes;
    std::vector<char> section;
    if (count > 0 && readFileBytes(g_iniPath, &bytes) && !profile::hasUnicodeMark(bytes) &&
        readSectionBuffer(&section, bytes.size())) {
        const std::vector<std::string_view> entries = profile::sectionEntries(section.data(), section.size());
        for (const std::string& path : profile::rememberedPaths(entries, count, sizeof value)) {
            paths.AddTail(path.c_str());
        }
        return;
    }
    for (int n = 0; n < count; ++n) {
        if (readString(profile::selectKey(n).c_str(), value) == 0) {
            break;
        }
        paths.AddTail(value);
    }
}

} // namespace

void CMainDlg::LoadSettings()
{
    char value[MAX_PATH];

    loadFolder(value);
    if (value[0] != '\0') {
        m_folderEdit.SetWindowText(value);
        GetDlgItem(IDC_REFRESH)->SetFocus();
    } else {
        GetDlgItem(IDC_BROWSE)->SetFocus();
    }

    // The archive's base name.
    readString("zfname", value);
    if (value[0] == '\0') {
        std::strcpy(value, kDefaultArchiveName);
    }
    cutToBytes(value, kZipNameLimit);
    m_zipNameEdit.LimitText(kZipNameLimit);
    m_zipNameEdit.SetWindowText(value);

    loadRemembered(m_selPaths);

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
    CString folder;
    CString zipName;
    m_folderEdit.GetWindowText(folder);
    m_zipNameEdit.GetWindowText(zipName);
    CollectSelection();

    // The keys in the order in which they are written.
    std::vector<Setting> keys;
    keys.push_back({"folder", std::string(folder)});
    keys.push_back({"zfname", std::string(zipName)});
    int n = 0;
    for (POSITION pos = m_selPaths.GetHeadPosition(); pos != nullptr; ++n) {
        keys.push_back({profile::selectKey(n), std::string(m_selPaths.GetNext(pos))});
    }
    CString count;
    count.Format("%d", n);
    keys.push_back({"count", std::string(count)});

    // One write of the whole section, unless the file holds lines that it
    // would lose (a comment among the keys, the profile functions' way of
    // reading it).
    std::string bytes;
    const bool exists = readFileBytes(g_iniPath, &bytes);
    const bool keyByKey =
        exists && (profile::hasUnicodeMark(bytes) || profile::sectionWriteLosesLines(bytes, kSection));
    if (keyByKey || writeMerged(keys, bytes.size()) != 0) {
        for (const Setting& k : keys) {
            ::WritePrivateProfileStringA(kSection, k.key.c_str(), k.value.c_str(), g_iniPath);
        }
    }
}

void CMainDlg::OnDestroy()
{
    SaveSettings();
    CDialog::OnDestroy();
}
