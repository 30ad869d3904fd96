// The settings file's text as the profile functions take it apart, read it
// and write it back, as tables: each case as Wine's profile functions were
// seen to treat it (the cases of tests/settings/ProfileCases.h are checked
// against them on real files, with files made at random from the same
// pieces, in tests/app/SettingsFileTest.cpp).
#include "settings/ProfileFile.h"

#include "tests/settings/ProfileCases.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;
using profile::Chars;
using profilecases::KANJI;
using profilecases::repeated;
using Strings = std::vector<std::string>;

// The sections in one line: each after the first as "[name]", each entry
// as "{name=value}" or "{name}".
std::string described(const std::vector<profile::Section>& sections)
{
    std::string out;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (i > 0) {
            // Section 0 holds the lines before any header and gets no brackets, which sets it
            // apart from a section with an empty header, shown as "[]".
            out += "[" + std::string(sections[i].name) + "]";
        }
        for (const profile::Entry& e : sections[i].entries) {
            // "{k}" is a bare name and "{k=}" an empty value. The text does not show which "="
            // parted name and value: a bare name "a=b" looks the same as "a" with the value "b".
            out += "{" + std::string(e.name) + (e.hasValue ? "=" + std::string(e.value) : "") + "}";
        }
    }
    return out;
}

TEST(ProfileFile, TakenApartAsTheProfileFunctionsDo)
{
    struct Case {
        const char* name;
        std::string text;
        std::string sections;
        // Last and with a default, so that only a UTF-8 case has to give it.
        Chars chars = Chars::DOUBLE_BYTE;
    };
    // A lead byte takes the next byte along before that one can count as a line end, "=" or "]".
    // In "a\x81\r\nb=1" it takes the CR, the LF ends the line, and the entry keeps the CR. A line
    // starting with "=" is dropped when the entry kept before it has no name: of =1, =2, q=1 and
    // =4 in a row only =2 would go, as =4 follows q.
    const Case cases[] = {
        {"nothing", "", ""},
        {"keys before any section", "a=1\r\n;c\r\n[s]\r\nb=2", "{a=1}{;c}[s]{b=2}"},
        {"blank lines and lines of white space are dropped", "\r\n[s]\r\n\r\n \t\r\na=1\r\n\x0b\x0c\x1a\r\n",
         "[s]{a=1}"},
        {"lines end at CR, LF or both", "[s]\ra=1\nb=2\r\r\nc=3\n\rd=4", "[s]{a=1}{b=2}{c=3}{d=4}"},
        {"white space around names and values", "[s]\r\n\t k \x1a=\x0b v \x0c\r\n", "[s]{k=v}"},
        {"a full-width space is no white space", "[s]\r\n\x81\x40k\x81\x40=\x81\x40v\x81\x40\r\n",
         "[s]{\x81\x40k\x81\x40=\x81\x40v\x81\x40}"},
        {"the first \"=\" parts name and value", "[s]\r\na=b=c\r\n", "[s]{a=b=c}"},
        {"a line without \"=\"", "[s]\r\nnot a key  \r\n", "[s]{not a key}"},
        {"a line without a name", "[s]\r\n  =  v\r\n", "[s]{=v}"},
        {"a comment is an entry", "[s]\r\n  ;c=1\r\n", "[s]{;c=1}"},
        {"\"#\" is no comment either", "[s]\r\n#k=1\r\n", "[s]{#k=1}"},
        {"a section name is trimmed, what follows its \"]\" dropped", "[ default ] ; note\r\n", "[default]"},
        {"the last \"]\" ends the name", "[a]b]c\r\n", "[a]b]"},
        {"a section line without its \"]\" is an entry", "[s]\r\n[b\r\nr=1\r\n", "[s]{[b}{r=1}"},
        {"a \"]\" that is the second byte of a character closes nothing", "[other\x83]\r\n", "{[other\x83]}"},
        {"a section without a name", "[a]\r\n[]\r\nk=1\r\n[ ]\r\n", "[a][]{k=1}[]"},
        {"a NUL ends a value, after the trimming", "[s]\r\nv=a \0b \r\n"s, "[s]{v=a }"},
        {"a NUL ends a name, after the trimming", "[s]\r\nk \0 =1\r\n\0k=2\r\n"s, "[s]{k =1}{=2}"},
        {"a NUL before \"=\" is part of no name", "[s]\r\n\0k\r\n"s, "[s]{}"},
        {"a NUL ends a section name", "[de\0fault]\r\n[a \0]\r\n[b]\0]\r\n"s, "[de][a ][b]]"},
        {"a line of \"=\" after an entry without a name is dropped",
         "[s]\r\n=1\r\n=2\r\n\0k\r\n=3\r\nq=1\r\n=4\r\n\0a=5\r\n\0 =6\r\n=7"s, "[s]{=1}{}{q=1}{=4}{=5}{=6}"},
        {"the same line after an entry with a name stays", "[s]\r\n=1\r\n;c\r\n=2\r\n", "[s]{=1}{;c}{=2}"},
        {"a lead byte takes the byte after it along", "[s]\r\nk\x81=v\r\na\x81\r\nb=1\r\n",
         "[s]{k\x81=v}{a\x81\r}{b=1}"},
        {"a lead byte before a NUL stands alone", "[s]\r\nv=C:\\\x81\0x\r\n"s, "[s]{v=C:\\\x81}"},
        {"a lead byte takes a \"]\" along", "[a\x81]\r\n[b\x81]]\r\n", "{[a\x81]}[b\x81]]"},
        {"UTF-8: a character's last byte is no lead byte", "[s]\r\n\xe3\x81\x81=1\r\n", "[s]{\xe3\x81\x81=1}",
         Chars::UTF8},
        {"the code page: the same bytes take \"=\" along", "[s]\r\n\xe3\x81\x81=1\r\n",
         "[s]{\xe3\x81\x81=1}"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure's message. The EXPECT below does not end the test, so one
        // run reports each case that fails.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(described(profile::parseFile(c.text, c.chars)), c.sections);
    }
    // In the code page the UTF-8 character's last byte is a lead byte that
    // takes the "=" along: the line has no value.
    const std::vector<profile::Section> s =
        profile::parseFile("[s]\r\n\xe3\x81\x81=1\r\n", Chars::DOUBLE_BYTE);
    // The sizes are asserted because s[1] and entries[0] would otherwise be read out of range.
    // hasValue needs its own check, as described() gives the same text for this line in both
    // encodings.
    ASSERT_EQ(s.size(), 2u);
    ASSERT_EQ(s[1].entries.size(), 1u);
    EXPECT_FALSE(s[1].entries[0].hasValue);
    EXPECT_TRUE(profile::parseFile("[s]\r\n\xe3\x81\x81=1\r\n", Chars::UTF8)[1].entries[0].hasValue);
}

TEST(ProfileFile, TheFirstSectionAndEntryOfANameAreFound)
{
    const std::vector<profile::Section> s = profile::parseFile(
        "default=x\r\n[Other]\r\nk=1\r\n[DEFAULT]\r\nFolder=C:\\a\r\nfolder=C:\\b\r\ncount\r\n[default]\r\nzfname=z\r\n",
        Chars::DOUBLE_BYTE);
    // Points into `s`, as the comparison with &s[1] below shows for such a lookup, so `s` has to
    // outlive it.
    const profile::Section* d = profile::findSection(s, "default");
    ASSERT_NE(d, nullptr);
    // The lookup ignores letter case, but the name stays as the file has it.
    EXPECT_EQ(d->name, "DEFAULT");
    EXPECT_EQ(profile::findSection(s, "OTHER"), &s[1]);
    EXPECT_EQ(profile::findSection(s, ""), nullptr) << "the lines before any section are in none";
    // A name has to match whole; a common beginning is not enough.
    EXPECT_EQ(profile::findSection(s, "defaults"), nullptr);
    ASSERT_NE(profile::findEntry(*d, "FOLDER"), nullptr);
    EXPECT_EQ(profile::findEntry(*d, "FOLDER")->value, "C:\\a");
    // A bare name is found like any other entry, so a caller has to look at hasValue to tell it
    // from an empty value.
    EXPECT_FALSE(profile::findEntry(*d, "count")->hasValue);
    EXPECT_EQ(profile::findEntry(*d, "zfname"), nullptr) << "the second section of the name is not read";
}

TEST(ProfileFile, ValueAsReadIntoABuffer)
{
    for (const profilecases::ValueCase& c : profilecases::valueCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(profile::valueAsRead(c.value, c.bufferSize, Chars::DOUBLE_BYTE), c.read);
    }
    // In UTF-8 a character of three bytes counts as one.
    EXPECT_EQ(profile::valueAsRead(repeated("\xe4\xb8\x80", 5), 4, Chars::UTF8), repeated("\xe4\xb8\x80", 3));
}

TEST(ProfileFile, WholeCharactersOfABuffer)
{
    // This limit counts bytes, unlike that of valueAsRead. 129 characters are 258 bytes, and byte
    // 259 would be half a character, so it is left out.
    EXPECT_EQ(profile::wholeCharacters(repeated(KANJI, 200), 259), repeated(KANJI, 129));
    // The single byte in front shifts the pairs: 1 + 2 * 129 is exactly 259, and nothing is lost.
    EXPECT_EQ(profile::wholeCharacters("a" + repeated(KANJI, 200), 259), "a" + repeated(KANJI, 129));
    EXPECT_EQ(profile::wholeCharacters("abc", 259), "abc");
    // Not even the first character fits into one byte, and the "x" after it is not taken in its
    // place.
    EXPECT_EQ(profile::wholeCharacters(KANJI + "x", 1), "");
}

TEST(ProfileFile, IntegerAsRead)
{
    for (const profilecases::IntCase& c : profilecases::intCases()) {
        SCOPED_TRACE(c.value ? c.value : "(no value)");
        // The value falls back to "" because no string may be made from nullptr; the last field
        // alone then says that the line had no "=".
        const profile::Entry e = {"count", c.value ? c.value : "", c.value != nullptr};
        EXPECT_EQ(profile::intAsRead(&e, -7, Chars::DOUBLE_BYTE), c.read);
    }
    // A null entry stands for a key that is not in the section, and gives the default as well.
    EXPECT_EQ(profile::intAsRead(nullptr, -7, Chars::DOUBLE_BYTE), -7);
}

TEST(ProfileFile, RememberedValuesAsTheReadsPerKeyTakeThem)
{
    for (const profilecases::RememberedCase& k : profilecases::rememberedCases()) {
        SCOPED_TRACE(k.name);
        const std::string text = "[default]\r\n" + k.section;
        // The section is s[1] below, since s[0] holds the lines before the first header, here
        // none.
        const std::vector<profile::Section> s = profile::parseFile(text, Chars::DOUBLE_BYTE);
        // Views own no characters, so `text` and `s` are kept as variables until the comparison is
        // done. The 260 counts the NUL, which is why a value of 300 characters is expected as 259.
        const std::vector<std::string_view> got =
            profile::rememberedValues(s[1], k.count, 260, Chars::DOUBLE_BYTE);
        // Copied into strings so that both sides have the same type.
        EXPECT_EQ(Strings(got.begin(), got.end()), k.expected);
    }
}

TEST(ProfileFile, SelectKey)
{
    EXPECT_EQ(profile::selectKey(0), "select0");
    EXPECT_EQ(profile::selectKey(12), "select12");
    EXPECT_EQ(profile::selectKey(INT_MAX), "select2147483647");
    // The key that rememberedValues takes for n is the one written for n.
    const std::string text = "[s]\r\n" + profile::selectKey(0) + "=a\r\n" + profile::selectKey(1) + "=b\r\n" +
                             profile::selectKey(10) + "=k\r\n";
    const std::vector<profile::Section> s = profile::parseFile(text, Chars::DOUBLE_BYTE);
    // With a count of 11 the number 10 is within reach, but select2 is missing and the read ends
    // there. Nor may select10 pass for select1.
    const std::vector<std::string_view> got = profile::rememberedValues(s[1], 11, 260, Chars::DOUBLE_BYTE);
    EXPECT_EQ(Strings(got.begin(), got.end()), (Strings{"a", "b"}));
}

TEST(ProfileFile, FirstLine)
{
    EXPECT_EQ(profile::firstLine("C:\\logs"), "C:\\logs");
    EXPECT_EQ(profile::firstLine("a\r\ncount=0\r\n[other]\r\nkeep=2"), "a");
    EXPECT_EQ(profile::firstLine("a\rb"), "a");
    EXPECT_EQ(profile::firstLine("a\nb"), "a");
    // A line break at the very start leaves an empty value; the text after it is not taken
    // instead.
    EXPECT_EQ(profile::firstLine("\r\nb"), "");
    EXPECT_EQ(profile::firstLine(""), "");
}

TEST(ProfileFile, WritesPerKeyAsTheProfileFunctionsLeaveTheFile)
{
    for (const profilecases::WriteCase& c : profilecases::writeCases()) {
        SCOPED_TRACE(c.name);
        // A marker that no case expects as written text, so it shows whether applyWrites set the
        // output.
        std::string out = "untouched";
        EXPECT_EQ(
            profile::applyWrites(c.text, Chars::DOUBLE_BYTE, "default", profile::writesOf(c.keys), &out),
            c.changes);
        // Where nothing changes, the output has to keep the marker, not merely be empty. The value
        // with a line break needs no case of its own here: the keys go through writesOf, and
        // `written` already holds the first line only.
        EXPECT_EQ(out, c.changes ? c.written : "untouched");
    }
}

TEST(ProfileFile, WrittenFileTakenApartAgainIsTheSame)
{
    // Already in the layout that writeFile gives: CR LF after each line, no blank lines, no white
    // space around "=". Only such a text can come back byte for byte. The "=v" follows an entry
    // with a name, or parseFile would drop it.
    const std::string text = "a=1\r\n[default]\r\n;c\r\nFolder=C:\\x\r\nnoeq\r\n=v\r\n[b]\r\nk=a=b\r\n";
    const std::vector<profile::Section> once = profile::parseFile(text, Chars::DOUBLE_BYTE);
    // Covers the two entries that are easily written wrong: "a=1" must get no header line above
    // it, and "noeq" no "=" after it.
    EXPECT_EQ(profile::writeFile(once), text);
    EXPECT_EQ(described(profile::parseFile(profile::writeFile(once), Chars::DOUBLE_BYTE)), described(once));
}

} // namespace
