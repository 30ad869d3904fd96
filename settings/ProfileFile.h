// A settings file in the system's profile (INI) format, as the system's
// profile functions take it apart, answer a read per key from it, and write
// it back after a write per key: pure functions of its text, so that the
// program reads the file once and writes it whole in one step, with what the
// profile functions would give and leave.
//
// The profile functions keep a file as a list of sections, each a list of
// entries in the file's order, and write the whole list back whenever a
// write changes something (and nothing when it changes nothing):
//   - a line ends at CR or LF; blank lines are dropped;
//   - white space, wherever it is trimmed, is 0x09, 0x0B, 0x0C, 0x1A (the end
//     of a DOS text file) and 0x20; no byte of 0x80 or above;
//   - a line that begins with "[" and holds a "]" is a section line: the name
//     lies between the "[" and the last "]" (what follows is dropped). It is
//     written back as "[name]", and not at all when the name is empty: the
//     entries of such a section then join the section above;
//   - any other line is an entry: the name before its first "=", the value
//     after it, each trimmed; a line without "=" is a name alone. A comment
//     (";" first) is such an entry and is written back as it is;
//   - a name or a value ends at its first NUL byte (after the trimming);
//   - a line that begins with "=" (no name at all) right after an entry whose
//     name is empty is dropped;
//   - the lines before the first section line belong to a section without a
//     name;
//   - names compare without regard to the case of ASCII letters; the first
//     section of a name and the first entry of a name in it are the ones
//     read and written.
// Each entry is written back as "name=value" (a name alone without "="),
// each line ended by CR LF.
//
// The text is in one of two forms (Chars): bytes of the system's ANSI code
// page, where a lead byte and the byte after it are one character whatever
// that byte is (unless it is NUL), as the system decodes them; or UTF-8, to
// which the caller turns a file in UTF-16 or UTF-8 (with its byte-order
// mark), where every character that matters here is a byte of its own.
// The caller also turns text between the forms and the code page: these
// functions never convert a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace profile {

enum class Chars {
    DOUBLE_BYTE, // the system's ANSI code page (common/Mbcs.h tells lead bytes)
    UTF8,
};

// One line of a section: "name=value", or a name alone.
struct Entry {
    std::string_view name;
    std::string_view value; // empty without "="
    bool hasValue;          // the line holds "="
};

struct Section {
    std::string_view name; // empty for the lines before the first section line
    std::vector<Entry> entries;
};

// The sections of `text` as the profile functions take them apart, the
// lines before the first section line in the first one (whose name is
// empty). The views point into `text`.
std::vector<Section> parseFile(std::string_view text, Chars chars);

// The first section named `name`, or nullptr.
const Section* findSection(const std::vector<Section>& sections, std::string_view name);

// The first entry named `key` of `section`, or nullptr.
const Entry* findEntry(const Section& section, std::string_view key);

// The key of the n-th remembered path: "select%d" of n.
std::string selectKey(int n);

// A value as a read per key into a buffer of `bufferSize` characters takes
// it (`bufferSize` at least 2): a value enclosed in a pair of the same
// quotes (' or ") loses them, and then at most bufferSize - 1 characters
// are kept. (The closing quote is dropped when the buffer is at least as
// long as the characters after the opening one, whether or not they all
// fit; so a value that just overfills the buffer loses its last character
// kept, as the system's read does.) The result is a part of `value`.
std::string_view valueAsRead(std::string_view value, std::size_t bufferSize, Chars chars);

// `text`, bytes of the ANSI code page, cut to at most `limit` bytes of
// whole characters: what a read into a buffer of limit + 1 bytes hands out.
// (Wine's own read leaves the byte after the last whole character as the
// buffer held it; the result here ends at that character.)
std::string_view wholeCharacters(std::string_view text, std::size_t limit);

// The number a read of an integer takes from an entry's value, as the
// system's GetPrivateProfileInt does: the value as read into 30 characters
// (quotes dropped), white space skipped, a sign, then decimal digits or,
// after "0x", hexadecimal ones, as far as they go, in 32 bits that wrap.
// `fallback` when the entry has no value or its value is empty.
int intAsRead(const Entry* entry, int fallback, Chars chars);

// The remembered selection of `section` as reads per key take it: for
// n = 0, 1, ... while n < count, the value of "select<n>" as read into a
// buffer of `bufferSize` characters (valueAsRead), up to the first key that
// is missing, has no "=" or yields no text. The views point into the file's
// text.
std::vector<std::string_view> rememberedValues(const Section& section, int count, std::size_t bufferSize,
                                               Chars chars);

// One key and the value a write gives it.
struct Setting {
    std::string key;
    std::string value;
};

// The same as views of texts that the caller keeps (a save of tens of
// thousands of keys makes no copy of each).
struct Write {
    std::string_view key;
    std::string_view value;
};

// Views of `settings`, in their order.
std::vector<Write> writesOf(const std::vector<Setting>& settings);

// A value as it is saved: up to its first line break (CR or LF), as a
// single-line box keeps the first line of what is pasted into it, so that
// no value can add a line of its own to the file.
std::string_view firstLine(std::string_view value);

// The text that one profile write per key of `writes`, in their order, into
// the section `section` leaves of the file whose text is `text`: each value
// taken up to its first line break (firstLine) and without the white space
// at its start; an entry of the key that holds that value already changes
// nothing, one that holds another value (or none) takes the new value and
// keeps its place and the letter case of its name, and a key that is not
// there is added at the end of the section; a section that is not there is
// added at the end of the file. False, with `out` left alone, when no write
// changes anything: the file then stays as it is, byte for byte. The keys'
// texts are in the file's form (Chars).
bool applyWrites(std::string_view text, Chars chars, std::string_view section,
                 const std::vector<Write>& writes, std::string* out);

// The text of `sections` as the profile functions write it.
std::string writeFile(const std::vector<Section>& sections);

} // namespace profile
