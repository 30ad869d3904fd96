#include "settings/ProfileFile.h"

#include "common/Mbcs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace profile {
namespace {

// The name of every select key before its number.
const char kSelectPrefix[] = "select";

// Characters of a number that a read of an integer looks at, with its
// terminator.
const std::size_t kIntBuffer = 30;

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

bool isProfileSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == 0x1A;
}

// The lead bytes of the ANSI code page, for a whole text at a time: the
// question per byte would cost a call each.
class LeadBytes {
public:
    LeadBytes()
    {
        for (int c = 0; c < 256; ++c) {
            m_lead[c] = mbcs::isLeadByte(static_cast<unsigned char>(c));
        }
    }
    bool operator[](unsigned char c) const { return m_lead[c]; }

private:
    bool m_lead[256];
};

const LeadBytes& leadBytes()
{
    static const LeadBytes lead;
    return lead;
}

// Tells the characters of a text apart. In the code page a lead byte takes
// the byte after it along, whatever that is, unless it is NUL or the end;
// in UTF-8 a lead byte takes its continuation bytes.
class Characters {
public:
    explicit Characters(Chars chars) : m_lead(leadBytes()), m_utf8(chars == Chars::UTF8) {}

    // Length of the character at `at` of `text`.
    std::size_t length(std::string_view text, std::size_t at) const
    {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            return 1;
        }
        if (!m_utf8) {
            return (m_lead[c] && at + 1 < text.size() && text[at + 1] != '\0') ? 2 : 1;
        }
        std::size_t n = 1;
        while (c >= 0xC0 && n < 4 && at + n < text.size() &&
               (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) {
            ++n;
        }
        return n;
    }

private:
    const LeadBytes& m_lead;
    bool m_utf8;
};

// What a byte is to the search of a line's end, its first "=" and its last
// "]": one look-up a byte.
enum class ByteKind : unsigned char {
    PLAIN,
    LINE_END, // CR or LF
    NUL,
    EQUALS,
    BRACKET, // "]"
    HIGH,    // 0x80 or above: maybe the first byte of a longer character
};

struct ByteKinds {
    ByteKind of[256];

    constexpr ByteKinds() : of()
    {
        for (int c = 0; c < 256; ++c) {
            of[c] = c == '\r' || c == '\n' ? ByteKind::LINE_END
                    : c == '\0'            ? ByteKind::NUL
                    : c == '='             ? ByteKind::EQUALS
                    : c == ']'             ? ByteKind::BRACKET
                    : c >= 0x80            ? ByteKind::HIGH
                                           : ByteKind::PLAIN;
        }
    }
};

constexpr ByteKinds kByteKinds;

// True when one of the four bytes at `p` is below 0x0E (a line end, a NUL)
// or is 0x80 or above: the bytes below 0x0E borrow into their top bit when
// 0x0E is taken from each.
inline bool holdsControlOrHigh(const char* p)
{
    std::uint32_t x;
    std::memcpy(&x, p, sizeof x);
    return ((((x - 0x0E0E0E0Eu) & ~x) | x) & 0x80808080u) != 0;
}

// `text` trimmed of white space at both ends, then cut at its first NUL.
std::string_view trimmedAndCut(std::string_view text, bool mayHoldNul)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isProfileSpace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && isProfileSpace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    text = text.substr(begin, end - begin);
    return mayHoldNul ? text.substr(0, std::min(text.find('\0'), text.size())) : text;
}

// Takes apart one line (without its line end), which begins with no white
// space and is not empty, into `sections`; `eq` and `close` are where its
// first "=" and its last "]" stand, each a character of its own (npos where
// there is none); `nul` tells whether it may hold a NUL.
void takeLine(std::string_view line, std::size_t eq, std::size_t close, bool nul,
              std::vector<Section>* sections)
{
    if (line[0] == '[' && close != std::string_view::npos) {
        sections->push_back({trimmedAndCut(line.substr(1, close - 1), nul), {}});
        return;
    }
    // A line that begins with "=" after an entry without a name is dropped.
    std::vector<Entry>& entries = sections->back().entries;
    if (eq == 0 && !entries.empty() && entries.back().name.empty()) {
        return;
    }
    Entry e;
    e.hasValue = eq != std::string_view::npos;
    e.name = trimmedAndCut(line.substr(0, e.hasValue ? eq : line.size()), nul);
    e.value = e.hasValue ? trimmedAndCut(line.substr(eq + 1), nul) : std::string_view();
    entries.push_back(e);
}

// n when `name` is the key format "select%d" of n (ASCII letters in any
// case), else -1.
long long selectNumber(std::string_view name)
{
    const std::size_t prefix = sizeof kSelectPrefix - 1;
    const std::size_t end = name.size();
    if (end <= prefix || end - prefix > 10 || (end - prefix > 1 && name[prefix] == '0')) {
        return -1; // "%d" writes no leading zero, and an int has at most 10 digits
    }
    if (!sameName(name.substr(0, prefix), kSelectPrefix)) {
        return -1;
    }
    long long n = 0;
    for (std::size_t i = prefix; i < end; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return -1;
        }
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// `value` without the white space at its start: how a write stores it.
std::string_view storedValue(std::string_view value)
{
    std::size_t begin = 0;
    while (begin < value.size() && isProfileSpace(static_cast<unsigned char>(value[begin]))) {
        ++begin;
    }
    return value.substr(begin);
}

// The sections of `text` (see parseFile); `steady` tells whether writing
// them and taking that apart again gives the same sections: whether the
// text holds no NUL and no section line without a name.
std::vector<Section> parseText(std::string_view text, Chars chars, bool* steady)
{
    *steady = true;
    const Characters characters(chars);
    const std::size_t npos = std::string_view::npos;
    std::vector<Section> sections(1);
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isProfileSpace(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        // A line runs to the next CR or LF that is a character of its own.
        const std::size_t begin = at;
        std::size_t eq = npos;
        std::size_t close = npos;
        bool nul = false;
        // Once an entry's "=" is found, only a line end, a NUL or a byte of
        // a longer character matters: runs of four bytes without them are
        // passed over at once.
        bool value = false;
        for (; at < text.size(); ++at) {
            while (value && at + 4 <= text.size() && !holdsControlOrHigh(text.data() + at)) {
                at += 4;
            }
            if (at == text.size()) {
                break;
            }
            const unsigned char c = static_cast<unsigned char>(text[at]);
            const ByteKind kind = kByteKinds.of[c];
            if (kind == ByteKind::PLAIN) {
                continue;
            }
            if (kind == ByteKind::LINE_END) {
                break;
            }
            if (kind == ByteKind::EQUALS) {
                eq = eq == npos ? at - begin : eq;
                value = text[begin] != '[';
            } else if (kind == ByteKind::BRACKET) {
                close = at - begin;
            } else if (kind == ByteKind::NUL) {
                nul = true;
            } else {
                at += characters.length(text, at) - 1;
            }
        }
        if (begin < at) {
            takeLine(text.substr(begin, at - begin), eq, close, nul, &sections);
            *steady = *steady && !nul && (sections.size() == 1 || !sections.back().name.empty());
        }
        while (at < text.size() && (text[at] == '\r' || text[at] == '\n')) {
            ++at;
        }
    }
    return sections;
}

} // namespace

std::vector<Section> parseFile(std::string_view text, Chars chars)
{
    bool steady;
    return parseText(text, chars, &steady);
}

const Section* findSection(const std::vector<Section>& sections, std::string_view name)
{
    // The lines before the first section line are no section of any name.
    for (std::size_t i = 1; i < sections.size(); ++i) {
        if (sameName(sections[i].name, name)) {
            return &sections[i];
        }
    }
    return nullptr;
}

const Entry* findEntry(const Section& section, std::string_view key)
{
    for (const Entry& e : section.entries) {
        if (sameName(e.name, key)) {
            return &e;
        }
    }
    return nullptr;
}

std::string selectKey(int n)
{
    // "%d" of n, without the runtime's formatting, which a save of tens of
    // thousands of keys would feel.
    char digits[12];
    char* p = digits + sizeof digits;
    unsigned int u = n < 0 ? 0u - static_cast<unsigned int>(n) : static_cast<unsigned int>(n);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (n < 0) {
        *--p = '-';
    }
    std::string key = kSelectPrefix;
    key.append(p, static_cast<std::size_t>(digits + sizeof digits - p));
    return key;
}

std::string_view valueAsRead(std::string_view value, std::size_t bufferSize, Chars chars)
{
    const char q = value.empty() ? '\0' : value[0];
    const bool quotes = (q == '"' || q == '\'') && value.size() >= 2 && value.back() == q;
    if (!quotes && value.size() <= bufferSize - 1) {
        return value; // no more characters than bytes
    }
    const Characters characters(chars);
    const std::size_t first = quotes ? 1 : 0;
    std::size_t count = 0;
    for (std::size_t at = first; at < value.size(); at += characters.length(value, at)) {
        ++count;
    }
    // The characters after the opening quote, the closing one included.
    std::size_t kept = std::min(count, bufferSize - 1);
    if (quotes && bufferSize >= count) {
        --kept;
    }
    std::size_t end = first;
    for (std::size_t c = 0; c < kept; ++c) {
        end += characters.length(value, end);
    }
    return value.substr(first, end - first);
}

std::string_view wholeCharacters(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit) {
        return text;
    }
    const Characters characters(Chars::DOUBLE_BYTE);
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + characters.length(text, end);
        if (next > limit) {
            break;
        }
        end = next;
    }
    return text.substr(0, end);
}

int intAsRead(const Entry* entry, int fallback, Chars chars)
{
    if (entry == nullptr || !entry->hasValue) {
        return fallback;
    }
    const std::string_view text = valueAsRead(entry->value, kIntBuffer, chars);
    if (text.empty()) {
        return fallback;
    }
    std::size_t at = 0;
    while (at < text.size() &&
           (isProfileSpace(static_cast<unsigned char>(text[at])) || text[at] == '\r' || text[at] == '\n')) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    unsigned int n = 0;
    if (text.compare(at, 2, "0x") == 0) {
        for (at += 2; at < text.size(); ++at) {
            const char c = text[at];
            const int digit = (c >= '0' && c <= '9')   ? c - '0'
                              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : -1;
            if (digit < 0) {
                break;
            }
            n = n * 16u + static_cast<unsigned int>(digit);
        }
    } else {
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            n = n * 10u + static_cast<unsigned int>(text[at] - '0');
        }
    }
    return static_cast<int>(negative ? 0u - n : n);
}

std::vector<std::string_view> rememberedValues(const Section& section, int count, std::size_t bufferSize,
                                               Chars chars)
{
    // The keys read are select0, select1, ... up to the first missing one,
    // so no more of them than there are entries.
    const std::size_t wanted =
        count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), section.entries.size());
    const std::size_t none = section.entries.size();
    // Each key's first entry; `none` where there is none.
    std::vector<std::size_t> first(wanted, none);
    for (std::size_t i = 0; i < section.entries.size(); ++i) {
        const long long n = selectNumber(section.entries[i].name);
        if (n >= 0 && static_cast<unsigned long long>(n) < wanted && first[n] == none) {
            first[n] = i;
        }
    }
    std::vector<std::string_view> values;
    values.reserve(wanted);
    for (std::size_t n = 0; n < wanted && first[n] != none; ++n) {
        const Entry& e = section.entries[first[n]];
        const std::string_view value =
            e.hasValue ? valueAsRead(e.value, bufferSize, chars) : std::string_view();
        if (value.empty()) {
            break; // a name alone reads as the default, empty
        }
        values.push_back(value);
    }
    return values;
}

std::string_view firstLine(std::string_view value)
{
    std::size_t end = 0;
    while (end < value.size() && value[end] != '\r' && value[end] != '\n') {
        ++end;
    }
    return value.substr(0, end);
}

std::vector<Write> writesOf(const std::vector<Setting>& settings)
{
    std::vector<Write> writes;
    writes.reserve(settings.size());
    for (const Setting& k : settings) {
        writes.push_back({k.key, k.value});
    }
    return writes;
}

namespace {

// Writes keys into one section of a file's sections, as the profile
// functions do one write (see applyWrites).
class SectionWriter {
public:
    SectionWriter(std::vector<Section>* sections, std::string_view name, const std::vector<Write>& keys)
    {
        const Section* found = findSection(*sections, name);
        if (found == nullptr) {
            sections->push_back({name, {}});
            found = &sections->back();
        }
        m_entries = &(*sections)[static_cast<std::size_t>(found - sections->data())].entries;
        // Where each select key of those written stands first (of numbers
        // below the count of keys, as a save writes them); the other keys
        // are looked up one by one (there are a few of them).
        std::size_t selects = 0;
        for (const Write& k : keys) {
            const long long n = selectNumber(k.key);
            if (n >= 0 && static_cast<unsigned long long>(n) >= selects &&
                static_cast<unsigned long long>(n) < keys.size()) {
                selects = static_cast<std::size_t>(n) + 1;
            }
        }
        m_selectAt.assign(selects, kNone);
        for (std::size_t i = 0; i < m_entries->size(); ++i) {
            const long long n = selectNumber((*m_entries)[i].name);
            if (n >= 0 && static_cast<unsigned long long>(n) < selects && m_selectAt[n] == kNone) {
                m_selectAt[n] = i;
            }
        }
    }

    // Writes `k`; the entry written, or kNone when it held the value already.
    std::size_t write(const Write& k)
    {
        std::vector<Entry>& entries = *m_entries;
        const std::string_view value = storedValue(firstLine(k.value));
        const long long n = selectNumber(k.key);
        const bool indexed = n >= 0 && static_cast<unsigned long long>(n) < m_selectAt.size();
        std::size_t at = kNone;
        if (indexed) {
            at = m_selectAt[n];
        } else {
            for (std::size_t i = 0; i < entries.size() && at == kNone; ++i) {
                if (sameName(entries[i].name, k.key)) {
                    at = i;
                }
            }
        }
        if (at == kNone) {
            entries.push_back({k.key, value, true});
            at = entries.size() - 1;
            if (indexed) {
                m_selectAt[n] = at;
            }
            return at;
        }
        if (entries[at].hasValue && entries[at].value == value) {
            return kNone;
        }
        entries[at].value = value;
        entries[at].hasValue = true;
        return at;
    }

    Entry& entry(std::size_t at) { return (*m_entries)[at]; }

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

private:
    std::vector<Entry>* m_entries;
    std::vector<std::size_t> m_selectAt;
};

std::string_view withoutTrailingSpace(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0 && isProfileSpace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(0, end);
}

} // namespace

bool applyWrites(std::string_view text, Chars chars, std::string_view section, const std::vector<Write>& keys,
                 std::string* out)
{
    // The profile functions take the file apart for the first write; each
    // write that changes something writes the file, and the next write takes
    // that file apart again (it is newer than they can trust their copy of
    // it to be). Taking apart what they wrote drops what a first reading
    // left over (names and values that end in white space once a NUL cut
    // them, blank lines, sections without a name, whose entries join the
    // section above); after that, only a value written with white space at
    // its end changes: it loses that space once a later write changes the
    // file. A text without NULs and without sections lacking a name leaves
    // nothing over, and is taken apart once.
    bool steady;
    std::vector<Section> sections = parseText(text, chars, &steady);
    std::size_t next = 0;
    std::size_t at = SectionWriter::kNone;
    SectionWriter writer(&sections, section, keys);
    while (next < keys.size() && at == SectionWriter::kNone) {
        at = writer.write(keys[next++]);
    }
    if (at == SectionWriter::kNone) {
        return false;
    }
    std::string first;
    // The entries written that changed the file, the last one's included.
    std::vector<std::size_t> written;
    if (steady) {
        written.push_back(at);
    } else if (next < keys.size()) {
        first = writeFile(sections);
        sections = parseFile(first, chars);
        writer = SectionWriter(&sections, section, keys);
    }
    for (; next < keys.size(); ++next) {
        at = writer.write(keys[next]);
        if (at != SectionWriter::kNone) {
            written.push_back(at);
        }
    }
    if (!steady && written.empty() && !first.empty()) {
        *out = std::move(first); // the file as the first write left it
        return true;
    }
    for (std::size_t i = 0; i + 1 < written.size(); ++i) {
        Entry& e = writer.entry(written[i]);
        e.value = withoutTrailingSpace(e.value);
    }
    *out = writeFile(sections);
    return true;
}

std::string writeFile(const std::vector<Section>& sections)
{
    std::size_t size = 0;
    for (const Section& s : sections) {
        size += s.name.size() + 4;
        for (const Entry& e : s.entries) {
            size += e.name.size() + e.value.size() + 3;
        }
    }
    std::string text;
    text.reserve(size);
    for (const Section& s : sections) {
        if (!s.name.empty()) {
            text += '[';
            text += s.name;
            text += "]\r\n";
        }
        for (const Entry& e : s.entries) {
            text += e.name;
            if (e.hasValue) {
                text += '=';
                text += e.value;
            }
            text += "\r\n";
        }
    }
    return text;
}

} // namespace profile
