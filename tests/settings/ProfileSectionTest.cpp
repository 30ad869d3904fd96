// The profile section's pure functions as tables: what a section read hands
// out, the remembered selection taken from it, the one write of a save, and
// the files that such a write would damage. (The same functions against the
// system's own profile functions: tests/app/SettingsTest.cpp.)
#include "settings/ProfileSection.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace {

using profile::Merge;
using profile::Setting;
using Strings = std::vector<std::string>;

// The views point into the strings of entries and copy no bytes, so those strings must outlive
// them. The tests pass a table row or a local vector, which both live through the call that uses
// the views.
std::vector<std::string_view> views(const Strings& entries)
{
    return std::vector<std::string_view>(entries.begin(), entries.end());
}

// Builds values of a known byte length: 129 times the two-byte kKanji is 258 bytes. With times at
// 0 or below the result is empty.
std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

const std::string kKanji = "\x88\xea"; // one double-byte character

TEST(ProfileSection, SectionEntries)
{
    struct Case {
        const char* name;
        // NUL bytes are data here, so rows with a NUL inside give the constructor a length; from
        // the bare literal it would stop at the first NUL.
        std::string buffer;
        Strings expected;
    };
    // One NUL ends an entry and an empty string ends the list: in a=1 NUL NUL b=2 the second NUL
    // stands for the empty string, so b=2 is not handed out. Where the NULs are missing, the size
    // ends the last entry, and a cut "b=" is returned as it stands.
    const Case cases[] = {
        {"nothing", std::string(), {}},
        {"an empty section", std::string(2, '\0'), {}},
        {"two entries", std::string("a=1\0b=2\0\0", 9), {"a=1", "b=2"}},
        {"a bare line and an empty value", std::string("just text\0k=\0\0", 15), {"just text", "k="}},
        {"the end without its NULs", "a=1", {"a=1"}},
        {"an entry cut by the end", std::string("a=1\0b=", 6), {"a=1", "b="}},
        {"after the empty string, nothing counts", std::string("a=1\0\0b=2\0\0", 10), {"a=1"}},
    };
    for (const Case& c : cases) {
        // Puts the row's name into the message of a failure. EXPECT_EQ does not stop the test, so
        // the rows after a failed one still run.
        SCOPED_TRACE(c.name);
        const std::vector<std::string_view> got = profile::sectionEntries(c.buffer.data(), c.buffer.size());
        // Copied into strings because a vector of views and a vector of strings cannot be compared
        // with each other.
        EXPECT_EQ(Strings(got.begin(), got.end()), c.expected);
    }
}

TEST(ProfileSection, RememberedPathsAsTheReadsPerKeyTakeThem)
{
    const std::string a = "C:\\a.dat";
    const std::string b = "C:\\b.dat";
    const std::string c3 = "C:\\c.dat";
    const Strings abc = {"select0=" + a, "select1=" + b, "select2=" + c3};
    struct Case {
        const char* name;
        Strings entries;
        // An upper limit, not a promise: the list also ends at the first number that is missing or
        // has an empty value, which is why INT_MAX with three keys still gives three paths.
        int count;
        // Counts bytes and includes one for the terminator, so 260 leaves 259 for an unquoted
        // value.
        std::size_t bufferSize;
        Strings expected;
    };
    // The cut keeps whole characters: of 400 bytes of kKanji, 258 remain, since a 130th character
    // would need byte 260; with one "a" in front, all 259 are used. A value in quotes yields at
    // most 258 bytes at this size. With a size of 2 a single byte fits, so the double-byte select0
    // comes out empty and ends the list before select1 is looked at.
    const Case cases[] = {
        {"all of count", abc, 3, 260, {a, b, c3}},
        {"fewer than there are", abc, 2, 260, {a, b}},
        {"count larger than the keys", abc, 7, 260, {a, b, c3}},
        {"count far too large", abc, INT_MAX, 260, {a, b, c3}},
        {"count 0", abc, 0, 260, {}},
        {"count negative", abc, -1, 260, {}},
        {"in any order among other keys",
         {"select1=" + b, "folder=C:\\", "count=2", "select0=" + a},
         2,
         260,
         {a, b}},
        {"names in any letter case", {"SELECT0=" + a, "Select1=" + b}, 2, 260, {a, b}},
        {"the first of a name wins", {"select0=" + a, "SELECT0=" + b, "select1=" + c3}, 2, 260, {a, c3}},
        {"a missing key ends them", {"select0=" + a, "select2=" + c3}, 3, 260, {a}},
        {"an empty value ends them", {"select0=" + a, "select1=", "select2=" + c3}, 3, 260, {a}},
        {"a bare name reads as empty", {"select0=" + a, "select1", "select2=" + c3}, 3, 260, {a}},
        {"a bare name before its key", {"select0", "select0=" + a}, 1, 260, {}},
        {"\"=\" inside the value", {"select0=C:\\a=b.dat"}, 1, 260, {"C:\\a=b.dat"}},
        {"names that only look like the key",
         {"select0=" + a, "select01=" + b, "select 1=" + b, "select+1=" + b, "select-1=" + b, "selec1=" + b},
         3,
         260,
         {a}},
        {"more digits than an int has", {"select0=" + a, "select99999999999999999999=" + b}, 2, 260, {a}},
        {"double quotes come off", {"select0=\"C:\\a b.dat\""}, 1, 260, {"C:\\a b.dat"}},
        {"single quotes come off", {"select0='C:\\a.dat'"}, 1, 260, {"C:\\a.dat"}},
        {"quotes of two kinds stay", {"select0=\"C:\\a.dat'"}, 1, 260, {"\"C:\\a.dat'"}},
        {"an opening quote alone stays", {"select0=\"C:\\a.dat"}, 1, 260, {"\"C:\\a.dat"}},
        {"a lone quote stays", {"select0=\"", "select1=" + b}, 2, 260, {"\"", b}},
        {"empty quotes end them", {"select0=\"\"", "select1=" + b}, 2, 260, {}},
        {"a long value: bufferSize - 1 bytes",
         {"select0=" + std::string(300, 'x')},
         1,
         260,
         {std::string(259, 'x')}},
        {"double-byte characters: whole ones only",
         {"select0=" + repeated(kKanji, 200)},
         1,
         260,
         {repeated(kKanji, 129)}},
        {"double-byte characters after one byte: 259 bytes",
         {"select0=a" + repeated(kKanji, 200)},
         1,
         260,
         {"a" + repeated(kKanji, 129)}},
        {"quoted, 258 bytes inside",
         {"select0=\"" + std::string(258, 'b') + "\""},
         1,
         260,
         {std::string(258, 'b')}},
        {"quoted, 259 bytes inside: the last one goes with the quote",
         {"select0=\"" + std::string(259, 'b') + "\""},
         1,
         260,
         {std::string(258, 'b')}},
        {"a small buffer", {"select0=abcdef", "select1=" + kKanji + "x"}, 2, 4, {"abc", kKanji + "x"}},
        {"the smallest buffer holds no double-byte character", {"select0=" + kKanji, "select1=ab"}, 2, 2, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(profile::rememberedPaths(views(k.entries), k.count, k.bufferSize), k.expected);
    }
}

TEST(ProfileSection, UnicodeMark)
{
    struct Case {
        std::string bytes;
        bool marked;
    };
    // The marks are the UTF-8 one of three bytes and the two UTF-16 ones of two bytes. A mark
    // counts when it is complete and at the very start, so EF BB alone or a space before the mark
    // gives false.
    const Case cases[] = {
        {"", false},
        {"[default]\r\n", false},
        {"\xEF\xBB\xBF[default]", true},
        {"\xEF\xBB\xBF", true},
        {"\xEF\xBB", false},
        {"\xFF\xFE[\0", true},
        {"\xFE\xFF\0[", true},
        {"\xFF", false},
        {" \xEF\xBB\xBF", false},
    };
    for (const Case& c : cases) {
        // The bytes are the row's only label, and PrintToString escapes those that cannot be
        // printed.
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(profile::hasUnicodeMark(c.bytes), c.marked);
    }
}

TEST(ProfileSection, SectionWriteLosesCommentsInTheSectionAndASecondSection)
{
    struct Case {
        const char* name;
        std::string file;
        bool loses;
    };
    // Which section a line belongs to decides the result. "[default" without its "]" opens no
    // section, so the comment below it still belongs to [first] and is not lost. In "[other\x83]"
    // the last byte is the second half of a double-byte character, so no section opens there
    // either, and this time the comment falls inside [default] and is lost.
    const Case cases[] = {
        {"no file", "", false},
        {"plain keys", "[default]\r\nfolder=C:\\x\r\ncount=0\r\n", false},
        {"a comment inside", "[default]\r\n;mine\r\nfolder=C:\\x\r\n", true},
        {"a comment as the last line", "[default]\r\nfolder=C:\\x\r\n;last", true},
        {"a comment after white space", "[default]\r\n \t;indented\r\n", true},
        {"a comment after Ctrl-Z", "[default]\r\n\x1a;mine\r\n", true},
        {"a comment of one \";\"", "[default]\r\n;\r\n", true},
        {"the section named in capitals", "[DEFAULT]\r\n;mine\r\n", true},
        {"the section named with spaces and a note after it", "[ default ] ; note\r\n;mine\r\n", true},
        {"comments in other sections only", "[first]\r\n;one\r\n[default]\r\nk=1\r\n[defaults]\r\n;two\r\n",
         false},
        {"a comment before any section", ";top\r\n[default]\r\nk=1\r\n", false},
        {"\"#\" begins an entry", "[default]\r\n#mine=1\r\n", false},
        {"a full-width space before \";\" makes an entry", "[default]\r\n\x81\x40;mine=1\r\n", false},
        {"a section line without its \"]\" belongs to the section above",
         "[first]\r\n[default\r\n;one\r\n[default]\r\nk=1\r\n", false},
        {"a \"]\" that is the second byte of a character closes nothing",
         "[default]\r\n[other\x83]\r\n;one\r\n", true},
        {"the last \"]\" that is a character of its own closes the name", "[default]x\x83]\r\n;one\r\n",
         true},
        {"a second section of the name", "[default]\r\nk=1\r\n[next]\r\nc=3\r\n[Default]\r\nm=1\r\n", true},
        {"lines ended by CR alone", "[default]\r;mine\r", true},
        {"lines ended by LF alone", "[default]\n;mine\n", true},
        {"blank lines", "\r\n\r\n[default]\r\n\r\nk=1\r\n\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(profile::sectionWriteLosesLines(c.file, "default"), c.loses);
    }
}

TEST(ProfileSection, MergeOfAOneWriteSave)
{
    // These entries hold just what ownKeys asks for, which makes them the row where nothing
    // changes.
    const Strings own = {"folder=C:\\logs", "zfname=2chlog", "count=0"};
    const std::vector<Setting> ownKeys = {{"folder", "C:\\logs"}, {"zfname", "2chlog"}, {"count", "0"}};
    struct Case {
        const char* name;
        Strings entries;
        std::vector<Setting> keys;
        Merge result;
        Strings section; // when merged
    };
    // A line without "=" or without a name before it gives keyByKey, and this comes ahead of
    // unchanged, as the last row shows. Values are compared after their leading white space is
    // dropped, so " \t" equals an empty value; trailing spaces stay. Keys not asked for are kept:
    // select1 remains beside count=1, and rememberedPaths with a count of 1 does not reach it. The
    // literal after \x1a is split because the C of "C:" would be read as another hex digit.
    const Case cases[] = {
        {"a new section gets the keys in their order",
         {},
         {{"folder", "C:\\logs"}, {"zfname", ""}, {"select0", "C:\\1.dat"}, {"count", "1"}},
         Merge::merged,
         {"folder=C:\\logs", "zfname=", "select0=C:\\1.dat", "count=1"}},
        {"nothing changes", own, ownKeys, Merge::unchanged, {}},
        {"a key keeps its place and the case of its name",
         {"FOLDER=C:\\old", "mine=1", "ZFName=abc"},
         ownKeys,
         Merge::merged,
         {"FOLDER=C:\\logs", "mine=1", "ZFName=2chlog", "count=0"}},
        {"a name given twice: its first place takes the value",
         {"folder=C:\\a", "Folder=C:\\b"},
         {{"folder", "C:\\logs"}},
         Merge::merged,
         {"folder=C:\\logs", "Folder=C:\\b"}},
        {"stale select keys stay",
         {"select0=C:\\a.dat", "select1=C:\\b.dat", "count=2"},
         {{"select0", "C:\\x.dat"}, {"count", "1"}},
         Merge::merged,
         {"select0=C:\\x.dat", "select1=C:\\b.dat", "count=1"}},
        {"a value is stored without its leading white space",
         {"folder=C:\\logs"},
         {{"folder", " \t\x1a"
                     "C:\\logs"},
          {"zfname", "  abc "}},
         Merge::merged,
         {"folder=C:\\logs", "zfname=abc "}},
        {"white space alone is an empty value", {"zfname="}, {{"zfname", " \t"}}, Merge::unchanged, {}},
        {"\"=\" inside a value", {"folder=a=b"}, {{"folder", "a=b"}}, Merge::unchanged, {}},
        {"an empty value replaces one", {"zfname=abc"}, {{"zfname", ""}}, Merge::merged, {"zfname="}},
        {"a line without \"=\"", {"folder=C:\\x", "not a key"}, ownKeys, Merge::keyByKey, {}},
        {"a line that begins with \"=\"", {"=value"}, ownKeys, Merge::keyByKey, {}},
        {"a line without \"=\" even when nothing changes",
         {"folder=C:\\logs", "note"},
         {{"folder", "C:\\logs"}},
         Merge::keyByKey,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker that shows whether mergeSection wrote to its output: for unchanged and keyByKey
        // the string must be left as it was.
        std::string section = "untouched";
        EXPECT_EQ(profile::mergeSection(views(c.entries), c.keys, &section), c.result);
        if (c.result != Merge::merged) {
            EXPECT_EQ(section, "untouched");
            continue;
        }
        // The expected bytes have the same form that sectionEntries reads: a NUL after each entry.
        std::string want;
        for (const std::string& entry : c.section) {
            want += entry;
            want += '\0';
        }
        // One more NUL closes the list, so folder=a=b alone would end in two.
        want += '\0';
        EXPECT_EQ(section, want);
    }
}

TEST(ProfileSection, SelectKey)
{
    EXPECT_EQ(profile::selectKey(0), "select0");
    EXPECT_EQ(profile::selectKey(12), "select12");
    // The largest number an int holds, with int at 32 bits: all ten digits must appear.
    EXPECT_EQ(profile::selectKey(INT_MAX), "select2147483647");
    // The key that rememberedPaths takes for n is the one written for n.
    const Strings entries = {profile::selectKey(0) + "=a", profile::selectKey(1) + "=b",
                             profile::selectKey(10) + "=k"};
    // The count of 11 would allow select10, but the list ends at the missing select2, so "k" is
    // not handed out. The extra parentheses keep the macro from splitting the braces at their
    // comma.
    EXPECT_EQ(profile::rememberedPaths(views(entries), 11, 260), (Strings{"a", "b"}));
}

} // namespace
