// What the system's profile functions answer about a section of a settings
// file, worked out from what one read of the whole section hands out; the
// one write of the whole section that does what a write per key does; and
// what such a write would lose.
//
// A profile read per key walks the section's keys from the start, so reading
// thousands of keys one by one costs time in the square of their number, and
// so does writing them, since each profile write rewrites the whole file.
// One section read hands out every entry at once, with the section's own
// bytes: nothing of the per-key reads' treatment of a value (quotes dropped,
// the caller's buffer length) is applied. rememberedPaths() applies it, so
// that its result is the one the per-key reads give.
//
// Pure functions of bytes: the caller reads and writes the file.
//
// Texts are bytes in the system's ANSI code page; the character judgement is
// that of common/Mbcs.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace profile {

// The key of the n-th remembered path: "select%d" of n.
std::string selectKey(int n);

// The entries of what a section read handed out: `length` bytes of strings,
// each ended by a NUL, the whole by an empty one (or by the end). The
// entries point into `buffer`.
std::vector<std::string_view> sectionEntries(const char* buffer, std::size_t length);

// The select keys of a remembered selection, as the per-key reads take
// them: for n = 0, 1, ... while n < count, the value of the key "select<n>"
// read into a buffer of `bufferSize` bytes, up to the first key that is
// missing, has no "=" or yields no text.
//
// `entries` are the strings a section read handed out, in their order
// (sectionEntries): "name=value", or the bare line for a line without "=". Names compare
// without regard to the case of ASCII letters and the first entry of a name
// is the one taken, as in the per-key reads. A value enclosed in a pair of
// the same quotes (' or ") loses them; then at most bufferSize - 1
// characters are kept, and at most bufferSize - 1 bytes of whole
// characters. (Wine's own read of a value whose bytes do not fit leaves the
// byte after the last whole character as the buffer held it; the result
// here ends at that character.) `bufferSize` is at least 2.
std::vector<std::string> rememberedPaths(const std::vector<std::string_view>& entries, int count,
                                         std::size_t bufferSize);

// True when the file's bytes begin with a Unicode byte-order mark (UTF-8 or
// UTF-16). The profile functions then read the file as Unicode, and a
// section read in the ANSI code page may turn a name into another one (é
// into e): per-key reads are the only exact ones then.
bool hasUnicodeMark(const std::string& fileBytes);

// One key of the section and its value.
struct Setting {
    std::string key;
    std::string value;
};

enum class Merge {
    unchanged, // every key holds its value already: nothing is written
    merged,    // the section to write is ready
    keyByKey,  // one write cannot carry the section: the caller writes per key
};

// The one write of a whole section that has the result of one profile write
// per key of `keys`, in their order, on a section whose read handed out
// `entries` (sectionEntries): a key that is there keeps its place and the
// letter case of its name and takes the new value; a key that is not there
// is added at the end; every other entry stays as it was. Names compare
// without regard to the case of ASCII letters, a name given twice is found
// at its first place, and a value is stored without its leading white space.
//
// merged: `section` holds the entries, each ended by a NUL, and one more
// NUL, as the section write takes them. unchanged: no key changes, and
// `section` is left alone (per-key writes would leave the file untouched).
// keyByKey: an entry has no "=" or begins with it, which a section write
// cannot carry.
Merge mergeSection(const std::vector<std::string_view>& entries, const std::vector<Setting>& keys,
                   std::string* section);

// True when a write of the whole section `section` would lose lines of the
// file that one profile write per key keeps, as the profile functions read
// the file's bytes: a comment line (its first character, after white space,
// is ";") inside a section of that name, or a second section of that name
// (a section write empties every section of the name; the per-key writes
// and the section read see only the first). Lines end at CR or LF; white
// space is the bytes 0x09 to 0x0D, 0x20 and 0x1A; a section line begins
// with "[" and ends with its last "]", the name between them trimmed and
// compared without regard to the case of ASCII letters.
bool sectionWriteLosesLines(const std::string& fileBytes, const char* section);

} // namespace profile
