// The settings file: section "default" of the profile file beside the
// executable, read while the dialog initialises and written when its window
// is destroyed. The profile functions read and write it; the program reads
// its bytes itself only to learn what a read or write of the whole section
// would not carry (app/ProfileSection.h).
#include "app/MainDlg.h"

#include "app/App.h"
#include "app/ProfileSection.h"
#include "common/Mbcs.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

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

// One key of the section and its value.
struct Setting {
    std::string key;
    std::string value;
};

bool isProfileSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string lowered(const std::string& text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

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

// The section's entries as the profile functions give them, "key=value"
// each. False when the section cannot be read whole.
bool readSection(std::vector<std::string>* entries, std::size_t fileSize)
{
    std::vector<char> buf;
    if (!readSectionBuffer(&buf, fileSize)) {
        return false;
    }
    for (const std::string_view entry : profile::sectionEntries(buf.data(), buf.size())) {
        entries->emplace_back(entry);
    }
    return true;
}

// Writes `keys` into the section with one write of the whole section, with
// the same result as one profile write per key in their order: a key that
// is there keeps its place and the letter case of its name and takes the
// new value; a key that is not there is added at the end; every other entry
// stays as it was. Each profile write rewrites the whole file, so per-key
// writes cost time in the square of the number of keys.
//
// 0 when that is done, or when no key changes (per-key writes would leave
// the file untouched, so nothing is written). -1 when the section holds what
// a section write cannot carry (a line without "=", or one that starts with
// it) or cannot be read whole: the caller then writes key by key.
int writeMerged(const std::vector<Setting>& keys, std::size_t fileSize)
{
    std::vector<std::string> entries;
    if (!readSection(&entries, fileSize)) {
        return -1;
    }
    // Names are compared without regard to case, as the profile functions
    // do; a name that appears twice is found at its first place.
    std::map<std::string, std::size_t> where;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t eq = entries[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            return -1;
        }
        where.emplace(lowered(entries[i].substr(0, eq)), i);
    }

    bool changed = false;
    for (const Setting& k : keys) {
        // A value is stored without its leading white space.
        std::size_t skip = 0;
        while (skip < k.value.size() && isProfileSpace(k.value[skip])) {
            ++skip;
        }
        const std::string value = k.value.substr(skip);
        const auto found = where.find(lowered(k.key));
        if (found == where.end()) {
            where.emplace(lowered(k.key), entries.size());
            entries.push_back(k.key + "=" + value);
            changed = true;
            continue;
        }
        std::string& entry = entries[found->second];
        const std::size_t eq = entry.find('=');
        if (entry.compare(eq + 1, std::string::npos, value) != 0) {
            entry.replace(eq + 1, std::string::npos, value);
            changed = true;
        }
    }
    if (!changed) {
        return 0;
    }

    std::string section;
    for (const std::string& entry : entries) {
        section += entry;
        section += '\0';
    }
    section += '\0';
    ::WritePrivateProfileSectionA(kSection, section.data(), g_iniPath);
    return 0;
}

} // namespace

void CMainDlg::LoadSettings()
{
    char value[MAX_PATH];

    // The log folder, else the browser's usual install folders, else none.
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
    if (value[0] != '\0') {
        m_folderEdit.SetWindowText(value);
        GetDlgItem(IDC_REFRESH)->SetFocus();
    } else {
        GetDlgItem(IDC_BROWSE)->SetFocus();
    }

    // The archive's base name.
    readString("zfname", value);
    if (value[0] == '\0') {
        std::strcpy(value, kDefaultZipName);
    }
    cutToBytes(value, kZipNameLimit);
    m_zipNameEdit.LimitText(kZipNameLimit);
    m_zipNameEdit.SetWindowText(value);

    // The remembered selection, up to the first missing or empty key: from
    // one read of the section, which costs what one key's read costs, with
    // the result of one read per key; per key where the section read could
    // give another result.
    const int count = static_cast<int>(::GetPrivateProfileIntA(kSection, "count", 0, g_iniPath));
    std::string bytes;
    std::vector<char> section;
    if (count > 0 && readFileBytes(g_iniPath, &bytes) && !profile::hasUnicodeMark(bytes) &&
        readSectionBuffer(&section, bytes.size())) {
        const std::vector<std::string_view> entries = profile::sectionEntries(section.data(), section.size());
        for (const std::string& path : profile::rememberedPaths(entries, count, sizeof value)) {
            m_selPaths.AddTail(path.c_str());
        }
    } else {
        for (int n = 0; n < count; ++n) {
            CString key;
            key.Format("select%d", n);
            if (readString(key, value) == 0) {
                break;
            }
            m_selPaths.AddTail(value);
        }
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
        CString key;
        key.Format("select%d", n);
        keys.push_back({std::string(key), std::string(m_selPaths.GetNext(pos))});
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
