#include "settings/ProfileSection.h"

#include "common/Mbcs.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace profile {
namespace {

// The name of every select key before its number.
const char kSelectPrefix[] = "select";

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Characters of `text` from byte `at` on; `text` is followed by a NUL.
std::size_t charactersFrom(const std::string& text, std::size_t at)
{
    std::size_t chars = 0;
    for (; at < text.size(); at += static_cast<std::size_t>(mbcs::charLength(text.c_str() + at))) {
        ++chars;
    }
    return chars;
}

// The value as a per-key read into a buffer of `size` bytes gives it; see
// rememberedPaths().
std::string valueAsRead(std::string_view value, std::size_t size)
{
    const char q = value.empty() ? '\0' : value[0];
    const bool quotes = (q == '"' || q == '\'') && value.size() >= 2 && value.back() == q;
    if (!quotes && value.size() <= size - 1) {
        return std::string(value); // no more characters than bytes
    }
    const std::string text(value);

    // The quotes come off a value of two characters or more that begins and
    // ends with the same one. The rest is copied as far as the buffer holds
    // it, and the closing quote dropped when the buffer is at least as long
    // as the characters after the opening one, whether or not they all fit
    // (that is how the read is made, and so a value that just overfills the
    // buffer loses its last character kept).
    const std::size_t first = quotes ? 1 : 0;
    const std::size_t chars = charactersFrom(text, first);
    std::size_t kept = chars < size - 1 ? chars : size - 1;
    if (quotes && size >= chars) {
        --kept;
    }

    // Then the characters go back into bytes, whole characters only.
    std::size_t end = first;
    for (std::size_t c = 0; c < kept; ++c) {
        const std::size_t next = end + static_cast<std::size_t>(mbcs::charLength(text.c_str() + end));
        if (next - first > size - 1) {
            break;
        }
        end = next;
    }
    return text.substr(first, end - first);
}

// n when the name before the first "=" of `entry` is the key format
// "select%d" of n (ASCII letters in any case), else -1.
long long selectNumber(std::string_view entry)
{
    const std::size_t prefix = sizeof kSelectPrefix - 1;
    const std::size_t end = std::min(entry.find('='), entry.size());
    if (end <= prefix || end - prefix > 10 || (end - prefix > 1 && entry[prefix] == '0')) {
        return -1; // "%d" writes no leading zero, and an int has at most 10 digits
    }
    for (std::size_t i = 0; i < prefix; ++i) {
        if (lowerAscii(entry[i]) != kSelectPrefix[i]) {
            return -1;
        }
    }
    long long n = 0;
    for (std::size_t i = prefix; i < end; ++i) {
        if (entry[i] < '0' || entry[i] > '9') {
            return -1;
        }
        n = n * 10 + (entry[i] - '0');
    }
    return n;
}

// Lowers ASCII letters only. A name holding a double-byte character may
// lose its identity here, but it keeps a byte of 0x80 or above and so never
// equals the ASCII names looked up.
std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        c = lowerAscii(c);
    }
    return out;
}

// White space as the profile functions skip it, Ctrl-Z (the end of a DOS
// text file) included.
bool isProfileSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A;
}

// `text` without the white space at its start, and with `atEnd` at its end
// too. No trail byte is white space, so text trims by bytes.
std::string_view trimmed(std::string_view text, bool atEnd)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isProfileSpace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (atEnd && end > begin && isProfileSpace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// The line of `bytes` that begins at `*at`, trimmed; `*at` moves to the next
// one. A line ends at CR or LF.
std::string nextLine(const std::string& bytes, std::size_t* at)
{
    std::size_t end = *at;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') {
        ++end;
    }
    const std::string_view line = std::string_view(bytes).substr(*at, end - *at);
    while (end < bytes.size() && (bytes[end] == '\r' || bytes[end] == '\n')) {
        ++end;
    }
    *at = end;
    return std::string(trimmed(line, true));
}

// True when the trimmed `line` is a section line: it begins with "[" and
// holds a "]" that is a character of its own (not the second byte of a
// double-byte one); the name between "[" and the last such "]" goes into
// `name`, trimmed and lowered. Without its "]" the line is an entry of the
// section above.
bool sectionLineName(const std::string& line, std::string* name)
{
    if (line.empty() || line[0] != '[') {
        return false;
    }
    std::size_t close = std::string::npos;
    for (std::size_t i = 0; i < line.size();
         i += static_cast<std::size_t>(mbcs::charLength(line.c_str() + i))) {
        if (line[i] == ']') {
            close = i;
        }
    }
    if (close == std::string::npos) {
        return false;
    }
    *name = lowered(trimmed(std::string_view(line).substr(1, close - 1), true));
    return true;
}

} // namespace

std::string selectKey(int n)
{
    char key[sizeof kSelectPrefix + 11];
    std::snprintf(key, sizeof key, "%s%d", kSelectPrefix, n);
    return key;
}

std::vector<std::string_view> sectionEntries(const char* buffer, std::size_t length)
{
    std::vector<std::string_view> entries;
    for (std::size_t at = 0; at < length && buffer[at] != '\0';) {
        std::size_t end = at;
        while (end < length && buffer[end] != '\0') {
            ++end;
        }
        entries.emplace_back(buffer + at, end - at);
        at = end + 1;
    }
    return entries;
}

std::vector<std::string> rememberedPaths(const std::vector<std::string_view>& entries, int count,
                                         std::size_t bufferSize)
{
    // The keys read are select0, select1, ... up to the first missing one,
    // so no more of them than there are entries.
    const std::size_t wanted = count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), entries.size());
    std::vector<std::string> paths;
    paths.reserve(wanted);
    // Each key's first entry; entries.size() where there is none.
    std::vector<std::size_t> first(wanted, entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const long long n = selectNumber(entries[i]);
        if (n >= 0 && static_cast<unsigned long long>(n) < wanted && first[n] == entries.size()) {
            first[n] = i;
        }
    }
    for (std::size_t n = 0; n < wanted && first[n] < entries.size(); ++n) {
        const std::string_view entry = entries[first[n]];
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos) {
            break; // a bare name reads as the default, empty
        }
        std::string value = valueAsRead(entry.substr(eq + 1), bufferSize);
        if (value.empty()) {
            break;
        }
        paths.push_back(std::move(value));
    }
    return paths;
}

bool hasUnicodeMark(const std::string& fileBytes)
{
    return fileBytes.compare(0, 3, "\xEF\xBB\xBF") == 0 || fileBytes.compare(0, 2, "\xFF\xFE") == 0 ||
           fileBytes.compare(0, 2, "\xFE\xFF") == 0;
}

Merge mergeSection(const std::vector<std::string_view>& entries, const std::vector<Setting>& keys,
                   std::string* section)
{
    std::vector<std::string> merged(entries.begin(), entries.end());
    std::map<std::string, std::size_t> where;
    for (std::size_t i = 0; i < merged.size(); ++i) {
        const std::size_t eq = merged[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            return Merge::keyByKey;
        }
        where.emplace(lowered(std::string_view(merged[i]).substr(0, eq)), i);
    }

    bool changed = false;
    for (const Setting& k : keys) {
        const std::string_view value = trimmed(k.value, false);
        const auto found = where.find(lowered(k.key));
        if (found == where.end()) {
            where.emplace(lowered(k.key), merged.size());
            merged.push_back(k.key + "=" + std::string(value));
            changed = true;
            continue;
        }
        std::string& entry = merged[found->second];
        const std::size_t eq = entry.find('=');
        if (std::string_view(entry).substr(eq + 1) != value) {
            entry.replace(eq + 1, std::string::npos, value);
            changed = true;
        }
    }
    if (!changed) {
        return Merge::unchanged;
    }

    section->clear();
    for (const std::string& entry : merged) {
        *section += entry;
        *section += '\0';
    }
    *section += '\0';
    return Merge::merged;
}

bool sectionWriteLosesLines(const std::string& fileBytes, const char* section)
{
    const std::string wanted = lowered(section);
    int sections = 0;
    bool inside = false;
    std::string line;
    std::string name;
    for (std::size_t at = 0; at < fileBytes.size();) {
        line = nextLine(fileBytes, &at);
        if (line.empty()) {
            continue;
        }
        if (sectionLineName(line, &name)) {
            inside = name == wanted;
            if (inside && ++sections > 1) {
                return true;
            }
            continue;
        }
        if (inside && line[0] == ';') {
            return true;
        }
    }
    return false;
}

} // namespace profile
