#include "app/ProfileSection.h"

#include "common/Mbcs.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace profile {
namespace {

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Lowers ASCII letters only. A name holding a double-byte character may
// lose its identity here, but it keeps a byte of 0x80 or above and so never
// equals the ASCII names looked up.
std::string lowered(const std::string& text)
{
    std::string out(text);
    for (char& c : out) {
        c = lowerAscii(c);
    }
    return out;
}

// The byte offsets at which the characters of `text` begin.
std::vector<std::size_t> characterStarts(const std::string& text)
{
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size();
         at += static_cast<std::size_t>(mbcs::charLength(text.c_str() + at))) {
        starts.push_back(at);
    }
    return starts;
}

// The value as a per-key read into a buffer of `size` bytes gives it; see
// rememberedPaths().
std::string valueAsRead(const std::string& value, std::size_t size)
{
    const std::vector<std::size_t> starts = characterStarts(value);
    const std::size_t chars = starts.size();
    if (chars == 0) {
        return std::string();
    }

    // The quotes come off a value of two characters or more that begins and
    // ends with the same one. The rest is copied as far as the buffer holds
    // it, and the closing quote dropped when the buffer is at least as long
    // as the characters after the opening one, whether or not they all fit
    // (that is how the read is made, and so a value that just overfills the
    // buffer loses its last character kept).
    std::size_t first = 0;
    std::size_t kept = 0;
    const char q = value[0];
    const bool quoted = (q == '"' || q == '\'') && chars >= 2 && value[value.size() - 1] == q;
    if (quoted) {
        first = 1;
        const std::size_t rest = chars - 1;
        kept = rest < size - 1 ? rest : size - 1;
        if (size >= rest) {
            --kept;
        }
    } else {
        kept = chars < size - 1 ? chars : size - 1;
    }

    // Then the characters go back into bytes, whole characters only.
    std::size_t bytes = 0;
    for (std::size_t c = first; c < first + kept; ++c) {
        const std::size_t end = c + 1 < chars ? starts[c + 1] : value.size();
        if (end - starts[first] > size - 1) {
            break;
        }
        bytes = end - starts[first];
    }
    return value.substr(starts[first], bytes);
}

bool isProfileSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A;
}

} // namespace

std::vector<std::string> rememberedPaths(const std::vector<std::string>& entries, int count,
                                         std::size_t bufferSize)
{
    std::vector<std::string> paths;
    if (count <= 0) {
        return paths;
    }
    // Each name's first entry.
    std::unordered_map<std::string, std::size_t> first;
    first.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        first.emplace(lowered(entries[i].substr(0, entries[i].find('='))), i);
    }
    for (int n = 0; n < count; ++n) {
        const auto found = first.find("select" + std::to_string(n));
        if (found == first.end()) {
            break;
        }
        const std::string& entry = entries[found->second];
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos) {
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

bool sectionWriteLosesLines(const std::string& fileBytes, const char* section)
{
    const std::string wanted = lowered(section);
    int sections = 0;
    bool inside = false;
    std::size_t at = 0;
    while (at < fileBytes.size()) {
        std::size_t end = at;
        while (end < fileBytes.size() && fileBytes[end] != '\r' && fileBytes[end] != '\n') {
            ++end;
        }
        std::size_t next = end;
        while (next < fileBytes.size() && (fileBytes[next] == '\r' || fileBytes[next] == '\n')) {
            ++next;
        }
        // No trail byte is white space, so the line trims by bytes.
        std::size_t begin = at;
        while (begin < end && isProfileSpace(static_cast<unsigned char>(fileBytes[begin]))) {
            ++begin;
        }
        while (end > begin && isProfileSpace(static_cast<unsigned char>(fileBytes[end - 1]))) {
            --end;
        }
        at = next;
        if (begin == end) {
            continue;
        }
        const std::string line = fileBytes.substr(begin, end - begin);

        if (line[0] == '[') {
            // The last "]" that is a character of its own, not the second
            // byte of a double-byte one.
            std::size_t close = std::string::npos;
            for (std::size_t i = 0; i < line.size();
                 i += static_cast<std::size_t>(mbcs::charLength(line.c_str() + i))) {
                if (line[i] == ']') {
                    close = i;
                }
            }
            if (close != std::string::npos && close > 0) {
                std::size_t nameBegin = 1;
                std::size_t nameEnd = close;
                while (nameBegin < nameEnd && isProfileSpace(static_cast<unsigned char>(line[nameBegin]))) {
                    ++nameBegin;
                }
                while (nameEnd > nameBegin && isProfileSpace(static_cast<unsigned char>(line[nameEnd - 1]))) {
                    --nameEnd;
                }
                inside = lowered(line.substr(nameBegin, nameEnd - nameBegin)) == wanted;
                if (inside && ++sections > 1) {
                    return true;
                }
                continue;
            }
            // Without its "]" the line is an entry of the section above.
        }
        if (inside && line[0] == ';') {
            return true;
        }
    }
    return false;
}

} // namespace profile
