// Cases of the settings file's text as Wine's profile functions were seen to
// read and write it, shared by the tests of the pure functions
// (tests/settings/ProfileFileTest.cpp, natively) and of the file's read and
// save against the profile functions themselves
// (tests/app/SettingsFileTest.cpp, under Wine), which checks every case
// here with them.
#pragma once

#include "settings/ProfileFile.h"

#include <climits>
#include <string>
#include <vector>

namespace profilecases {

using namespace std::string_literals;
using Strings = std::vector<std::string>;

// Gives `times` copies of `text` end to end, and an empty string when `times` is zero or less. The
// count is of copies, not of bytes: repeated(KANJI, 300) is 300 characters in 600 bytes.
inline std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// A limit counted in characters takes these two bytes as one, a limit counted in bytes as two, so
// the cases built from it show which of the two a function keeps to.
const std::string KANJI = "\x88\xea"; // one double-byte character

// A value as a read per key into a buffer of `bufferSize` bytes gives it.
struct ValueCase {
    const char* name;
    // Quotes, where a case has them, are part of the value: taking them off is the work of the
    // read.
    std::string value;
    // Counts the terminating NUL, so at most one character fewer comes back: 4 gives "abc" of
    // "abcdef". The limit holds for characters, however many bytes they have: 300 double-byte
    // characters read at 260 give 259 of them, which are 518 bytes.
    std::size_t bufferSize;
    std::string read;
};

inline const std::vector<ValueCase>& valueCases()
{
    // The three long quoted cases differ in where the end of the buffer falls. 258 b's and the
    // closing quote are 259 characters, which fit, and the quote comes off. 259 b's and the quote
    // are 260: the first 259 fit, and the last of them comes off in the quote's stead, leaving
    // 258. With 300 inside nothing more comes off, and 259 remain. A row fills the fields by
    // position, so a field added to the struct goes last.
    static const std::vector<ValueCase> cases = {
        {"plain", "C:\\a.dat", 260, "C:\\a.dat"},
        {"double quotes come off", "\"C:\\a b.dat\"", 260, "C:\\a b.dat"},
        {"single quotes come off", "'C:\\a.dat'", 260, "C:\\a.dat"},
        {"quotes of two kinds stay", "\"C:\\a.dat'", 260, "\"C:\\a.dat'"},
        {"an opening quote alone stays", "\"C:\\a.dat", 260, "\"C:\\a.dat"},
        {"a lone quote stays", "\"", 260, "\""},
        {"empty quotes leave nothing", "\"\"", 260, ""},
        {"a long value: bufferSize - 1 characters", std::string(300, 'x'), 260, std::string(259, 'x')},
        {"double-byte characters count as one", repeated(KANJI, 300), 260, repeated(KANJI, 259)},
        {"quoted, 258 inside", "\"" + std::string(258, 'b') + "\"", 260, std::string(258, 'b')},
        {"quoted, 259 inside: the last one goes with the quote", "\"" + std::string(259, 'b') + "\"", 260,
         std::string(258, 'b')},
        {"quoted, 300 inside", "\"" + std::string(300, 'b') + "\"", 260, std::string(259, 'b')},
        {"a small buffer", "abcdef", 4, "abc"},
    };
    return cases;
}

// "count" as a read of an integer with the default -7 takes it.
struct IntCase {
    // nullptr and "" both read as the default, but they reach intAsRead as different entries: one
    // with hasValue false, one with an empty value.
    const char* value; // nullptr: a line without "="
    // The number wraps at 32 bits and does not stop at the limits: 99999999999 less 23 times
    // 4294967296 is 1215752191, 0xffffffff is -1, and -2147483649 comes round to INT_MAX.
    int read;
};

// The default is for a value that is missing, or empty once its quotes are off. Text without a
// number is 0 instead, as "abc" and the quoted space show.
inline const std::vector<IntCase>& intCases()
{
    // One sign may lead, and digits are taken up to the first character that is none: "2 3" is 2,
    // "0x1g" is 1, "+-2" is 0. Only a small "0x" makes the number hexadecimal, so "0xAbC" is 10 *
    // 256 + 11 * 16 + 12 = 2748, while "0X10" stops at the X with 0. A leading 0 does not mean
    // octal: "010" is 10. The text is cut to 29 characters before it is converted, which costs the
    // last two rows their 7.
    static const std::vector<IntCase> cases = {
        {"2", 2},
        {"", -7},
        {nullptr, -7},
        {"\"\"", -7},
        {"''", -7},
        {"010", 10},
        {"09", 9},
        {"0x", 0},
        {"0x1g", 1},
        {"0xAbC", 2748},
        {"0X10", 0},
        {"0x7fffffff", INT_MAX},
        {"0xffffffff", -1},
        {"0x100000002", 2},
        {"-0x2", -2},
        {"+0x3", 3},
        {"0x-1", 0},
        {"0x0x5", 0},
        {"+5", 5},
        {"-5", -5},
        {"+-2", 0},
        {"--5", 0},
        {"- 2", 0},
        {"+", 0},
        {"-", 0},
        {"-0", 0},
        {"1e3", 1},
        {"2 3", 2},
        {"1\t2", 1},
        {"abc", 0},
        {"\x82\x4f", 0}, // a full-width digit
        {"99999999999", 1215752191},
        {"-2147483649", INT_MAX},
        {"\"0x10\"", 16},
        {"'5'", 5},
        {"\"5", 0},
        {"\" 5\"", 5},
        {"\"-5\"", -5},
        {"\" \"", 0},
        {"00000000000000000000000000007", 7},  // 29 characters
        {"000000000000000000000000000007", 0}, // 30: the 7 does not fit
        {"\"000000000000000000000000000007\"", 0},
    };
    return cases;
}

// The remembered selection of "[default]" followed by `section`, with
// `count` in the file as "count".
struct RememberedCase {
    const char* name;
    std::string section; // the lines of the section, without "count"
    // An upper limit: 7 or INT_MAX with three keys in the section gives three values, and 0 or
    // less gives none.
    int count;
    // In the order of the keys' numbers, not of their lines, and ending before the first number
    // whose key is missing or empty. With select0 and select2 in the section and a count of 3,
    // only the value of select0 is expected.
    Strings expected;
};

inline const std::vector<RememberedCase>& rememberedCases()
{
    const std::string a = "C:\\a.dat";
    const std::string b = "C:\\b.dat";
    const std::string c3 = "C:\\c.dat";
    // The first six cases share this text and differ in count alone.
    const std::string abc = "select0=" + a + "\r\nselect1=" + b + "\r\nselect2=" + c3 + "\r\n";
    // Filled from the strings above at the first call only; later calls return the same table. The
    // case with a NUL needs its `s` suffix: without it the literal would end at the NUL and lose
    // select1. The first line of a name decides even when it has no value: a bare select0 before a
    // full one reads as empty and ends the list at once.
    static const std::vector<RememberedCase> cases = {
        {"all of count", abc, 3, {a, b, c3}},
        {"fewer than there are", abc, 2, {a, b}},
        {"count larger than the keys", abc, 7, {a, b, c3}},
        {"count far too large", abc, INT_MAX, {a, b, c3}},
        {"count 0", abc, 0, {}},
        {"count negative", abc, -1, {}},
        {"in any order among other keys",
         "select1=" + b + "\r\nfolder=C:\\\r\ncount=2\r\nselect0=" + a,
         2,
         {a, b}},
        {"names in any letter case and with spaces", "SELECT0 =" + a + "\r\n Select1\t= " + b, 2, {a, b}},
        {"the first of a name wins", "select0=" + a + "\r\nSELECT0=" + b + "\r\nselect1=" + c3, 2, {a, c3}},
        {"a missing key ends them", "select0=" + a + "\r\nselect2=" + c3, 3, {a}},
        {"an empty value ends them", "select0=" + a + "\r\nselect1=\r\nselect2=" + c3, 3, {a}},
        {"a value of spaces is empty", "select0=" + a + "\r\nselect1=   \r\nselect2=" + c3, 3, {a}},
        {"a bare name reads as empty", "select0=" + a + "\r\nselect1\r\nselect2=" + c3, 3, {a}},
        {"a bare name before its key", "select0\r\nselect0=" + a, 1, {}},
        {"empty quotes end them", "select0=\"\"\r\nselect1=" + b, 2, {}},
        {"quotes come off", "select0=\"" + a + "\"\r\nselect1='" + b + "'", 2, {a, b}},
        {"names that only look like the key",
         "select0=" + a + "\r\nselect01=" + b + "\r\nselect 1=" + b + "\r\nselect+1=" + b +
             "\r\nselect-1=" + b + "\r\nselec1=" + b + "\r\nselect99999999999999999999=" + b,
         3,
         {a}},
        {"a comment is no key", ";select0=" + a + "\r\nselect0=" + b, 1, {b}},
        {"a NUL ends a value", "select0=C:\\a\0b\r\nselect1="s + b, 2, {"C:\\a", b}},
        {"a long value: 259 characters", "select0=" + std::string(300, 'x'), 1, {std::string(259, 'x')}},
    };
    return cases;
}

// The keys of a save: folder, zfname, the selected paths, count.
inline std::vector<profile::Setting> saveKeys(const std::string& folder, const std::string& zipName,
                                              const Strings& selected)
{
    // The order counts, since a key that the section lacks is added at its end when its turn
    // comes. A new file thus lists folder, zfname, the select keys and count in this order.
    std::vector<profile::Setting> keys = {{"folder", folder}, {"zfname", zipName}};
    // The numbers start at 0 and leave no gap, because a read ends at the first one missing.
    for (std::size_t n = 0; n < selected.size(); ++n) {
        keys.push_back({profile::selectKey(static_cast<int>(n)), selected[n]});
    }
    // An empty selection gives count=0. Select keys of an earlier, longer save are not among these
    // keys and stay in the file, so the new count is what keeps a read from them: after one path
    // is saved over three, count=1 stops it before select1.
    keys.push_back({"count", std::to_string(selected.size())});
    return keys;
}

// What one profile write per key of `keys`, in their order, into section
// "default" leaves of a file that holds `text`.
struct WriteCase {
    const char* name;
    std::string text;
    // Applied one after another, each to the text that the writes before it left, so the same keys
    // in another order can give another file. A name may come twice.
    std::vector<profile::Setting> keys;
    bool changes; // false: nothing changes, and nothing is written
    std::string written;
    // A value holds a line break: the profile functions write it as it is,
    // the save its first line only (`written`).
    bool lineBreak = false;
};

// Whether a write changes anything is decided between the new value and the one parsed from the
// file, which is trimmed but keeps its quotes and letter case. So "ab " is a change even where the
// file holds it with its space, since that parses as "ab", while a quoted 2chlog equals the same
// quoted text.
inline const std::vector<WriteCase>& writeCases()
{
    const std::vector<profile::Setting> three =
        saveKeys("C:\\logs", "2chlog", {"C:\\1.dat", "C:\\2.dat", "C:\\3.dat"});
    // The expected text of "a new file" and the starting text of "nothing changes", so the two
    // cases together say that a save repeated with the same keys writes nothing.
    const std::string own3 = "[default]\r\nfolder=C:\\logs\r\nzfname=2chlog\r\nselect0=C:\\1.dat\r\n"
                             "select1=C:\\2.dat\r\nselect2=C:\\3.dat\r\ncount=3\r\n";
    // In the cases named "twice" the second key makes the file be parsed again. "k \0 =1" is
    // trimmed and then cut at the NUL, so the first write leaves "k =1"; the second trims that to
    // "k=1". "[default \0x]" is at first the name "default " with a space, so zfname opens a new
    // section; parsed again it is "default", comes first and gets count. The literal before
    // C:\logs is in two pieces because \x0c would take the C as one more hex digit.
    static const std::vector<WriteCase> cases = {
        {"a new file", "", three, true, own3},
        {"nothing changes", own3, three, false, ""},
        {"nothing changes, and the file keeps its own layout",
         "\r\n[ Default ]\r\n\r\nfolder = C:\\logs  \r\nzfname=\"2chlog\"\r\ncount=0",
         saveKeys("C:\\logs", "\"2chlog\"", {}), false, ""},
        {"a key keeps its place and the letter case of its name",
         "[DEFAULT]\r\nFOLDER=C:\\old\r\nmine=1\r\nZFName=abc\r\n", saveKeys("C:\\logs", "2chlog", {}), true,
         "[DEFAULT]\r\nFOLDER=C:\\logs\r\nmine=1\r\nZFName=2chlog\r\ncount=0\r\n"},
        {"new keys go to the end of the section, after its comments",
         "[default]\r\n;mine\r\nfolder=C:\\x\r\n;end\r\n[next]\r\nc=3\r\n", saveKeys("C:\\logs", "z", {}),
         true, "[default]\r\n;mine\r\nfolder=C:\\logs\r\n;end\r\nzfname=z\r\ncount=0\r\n[next]\r\nc=3\r\n"},
        {"a new section goes to the end of the file", "top=1\r\n[a]\r\nx=1", saveKeys("C:\\logs", "z", {}),
         true, "top=1\r\n[a]\r\nx=1\r\n[default]\r\nfolder=C:\\logs\r\nzfname=z\r\ncount=0\r\n"},
        {"stale select keys stay, in any letter case",
         "[default]\r\nSELECT0=C:\\a.dat\r\nselect1=C:\\b.dat\r\nselect2=C:\\c.dat\r\ncount=3\r\n",
         saveKeys("", "", {"C:\\x.dat"}), true,
         "[default]\r\nSELECT0=C:\\x.dat\r\nselect1=C:\\b.dat\r\nselect2=C:\\c.dat\r\ncount=1\r\nfolder=\r\nzfname=\r\n"},
        {"names that only look like a select key are others", "[default]\r\nselect01=C:\\a.dat\r\n",
         saveKeys("", "", {"C:\\x.dat"}), true,
         "[default]\r\nselect01=C:\\a.dat\r\nfolder=\r\nzfname=\r\nselect0=C:\\x.dat\r\ncount=1\r\n"},
        {"the file's own layout goes once something changes",
         "\r\n[ default ] ; n\r\n\r\n  folder = C:\\x \r\n\t;c\r\nnoeq  \r\n[b]\r\n\r\ny = 2\r\n",
         saveKeys("C:\\logs", "z", {}), true,
         "[default]\r\nfolder=C:\\logs\r\n;c\r\nnoeq\r\nzfname=z\r\ncount=0\r\n[b]\r\ny=2\r\n"},
        {"a second section of the name stays as it is",
         "[default]\r\nfolder=C:\\x\r\n[default]\r\nzfname=abc\r\n", saveKeys("C:\\logs", "z", {}), true,
         "[default]\r\nfolder=C:\\logs\r\nzfname=z\r\ncount=0\r\n[default]\r\nzfname=abc\r\n"},
        {"a section without a name loses its line", "[a]\r\n[]\r\nk=1\r\n", saveKeys("C:\\logs", "z", {}),
         true, "[a]\r\nk=1\r\n[default]\r\nfolder=C:\\logs\r\nzfname=z\r\ncount=0\r\n"},
        {"a value without the white space at its start",
         "[default]\r\n",
         {{"folder", " \t\x1a\x0b\x0c"
                     "C:\\logs"}},
         true,
         "[default]\r\nfolder=C:\\logs\r\n"},
        {"a value without its space at the end as it is the last write",
         "[default]\r\n",
         {{"zfname", "ab "}},
         true,
         "[default]\r\nzfname=ab \r\n"},
        {"a value loses its space at the end when a later write changes the file",
         "[default]\r\n",
         {{"zfname", "ab "}, {"count", "0"}},
         true,
         "[default]\r\nzfname=ab\r\ncount=0\r\n"},
        {"but not when the later writes change nothing",
         "[default]\r\ncount=0\r\n",
         {{"zfname", "ab "}, {"count", "0"}},
         true,
         "[default]\r\ncount=0\r\nzfname=ab \r\n"},
        {"a value that only differs in its space at the end is another one",
         "[default]\r\nzfname=ab \r\n",
         {{"zfname", "ab "}},
         true,
         "[default]\r\nzfname=ab \r\n"},
        {"an empty value and a name alone differ",
         "[default]\r\nfolder\r\nzfname=\r\n",
         {{"zfname", ""}, {"folder", ""}},
         true,
         "[default]\r\nfolder=\r\nzfname=\r\n"},
        {"a value is its first line",
         "[default]\r\n",
         {{"zfname", "a\r\ncount=0\r\n[other]\r\nkeep=2"}},
         true,
         "[default]\r\nzfname=a\r\n",
         true},
        {"the values compare in letter case",
         "[default]\r\nzfname=abc\r\n",
         {{"zfname", "ABC"}},
         true,
         "[default]\r\nzfname=ABC\r\n"},
        // The first write that changes something writes the file, the next
        // takes apart what it wrote.
        {"a NUL's leftovers once",
         "[default]\r\nk \0 =1\r\nv=a \0b\r\n"s,
         {{"zfname", "z"}},
         true,
         "[default]\r\nk =1\r\nv=a \r\nzfname=z\r\n"},
        {"a NUL's leftovers twice",
         "[default]\r\nk \0 =1\r\nv=a \0b\r\n"s,
         {{"zfname", "z"}, {"count", "0"}},
         true,
         "[default]\r\nk=1\r\nv=a\r\nzfname=z\r\ncount=0\r\n"},
        {"names that a NUL emptied, twice",
         "[default]\r\n\0a=1\r\n\0b=2\r\n\0c\r\n"s,
         {{"zfname", "z"}, {"count", "0"}},
         true,
         "[default]\r\n=1\r\nzfname=z\r\ncount=0\r\n"},
        {"a section name that a NUL left with a space, twice",
         "[default \0x]\r\nfolder=C:\\x\r\n"s,
         {{"zfname", "z"}, {"count", "0"}},
         true,
         "[default]\r\nfolder=C:\\x\r\ncount=0\r\n[default]\r\nzfname=z\r\n"},
        {"a write that changes nothing first", "[default]\r\nfolder=C:\\logs\r\n",
         saveKeys("C:\\logs", "z", {}), true, "[default]\r\nfolder=C:\\logs\r\nzfname=z\r\ncount=0\r\n"},
        {"a select key of a number above the keys' is found as any other key",
         "[default]\r\nSELECT2147483647=a\r\n",
         {{"select2147483647", "b"}},
         true,
         "[default]\r\nSELECT2147483647=b\r\n"},
        {"a select key given twice is found where it was added",
         "",
         {{"select0", "a"}, {"select0", "b"}},
         true,
         "[default]\r\nselect0=b\r\n"},
    };
    return cases;
}

} // namespace profilecases
