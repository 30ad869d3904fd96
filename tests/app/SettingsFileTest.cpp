// The settings file read once and written whole, against the system's own
// profile functions on real files: what the start-up takes from a file is
// what reads per key give, and what a save leaves is what one profile write
// per key leaves, for files of every kind the profile functions meet
// (tables of cases, and files made at random from the same pieces).
#include "app/SettingsFile.h"

#include "tests/app/ReadsPerKey.h"
#include "tests/settings/ProfileCases.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using profile::Setting;
using settingstest::paths;
using settingstest::readPerKey;
using settingstest::repeated;
using testfiles::readFile;
using testfiles::ScratchDir;
using testfiles::writeFile;

const char kSection[] = "default";

// Files made at random for each of the two comparisons (with fixed seeds:
// every run meets the same files).
const int kCases = 800;

// What the save did before: one profile write per key, in their order.
void writePerKey(const std::string& ini, const std::vector<Setting>& keys)
{
    for (const Setting& k : keys) {
        ::WritePrivateProfileStringA(kSection, k.key.c_str(), k.value.c_str(), ini.c_str());
    }
}

std::string printable(const std::string& bytes)
{
    std::string out;
    char hex[8];
    for (const char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && u != '\\') {
            out += c;
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        }
    }
    return out;
}

// The keys of a save: folder, zfname, the selected paths, count.
std::vector<Setting> saveKeys(const std::string& folder, const std::string& zipName,
                              const std::vector<std::string>& selected)
{
    std::vector<Setting> keys = {{"folder", folder}, {"zfname", zipName}};
    for (std::size_t n = 0; n < selected.size(); ++n) {
        keys.push_back({profile::selectKey(static_cast<int>(n)), selected[n]});
    }
    keys.push_back({"count", std::to_string(selected.size())});
    return keys;
}

std::string utf16le(const std::wstring& text)
{
    std::string out = "\xFF\xFE";
    for (const wchar_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// UTF-8 with its mark.
std::string utf8(const std::wstring& text)
{
    std::string out = "\xEF\xBB\xBF";
    for (const wchar_t c : text) {
        const unsigned u = static_cast<unsigned>(c);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | u >> 6);
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | u >> 12);
            out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string utf16be(const std::wstring& text)
{
    std::string out = "\xFE\xFF";
    for (const wchar_t c : text) {
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

// The pieces that files are made of at random: lines of every kind that the
// profile functions treat in a way of their own.
const std::vector<std::string>& pieces()
{
    static const std::vector<std::string> all = {
        "[default]",
        "[DEFAULT]",
        "[ default ] ; note",
        "  [Default]  ",
        "[other]",
        "[]",
        "[ ]",
        "[default",
        std::string("[de\0fault]", 10),
        "[a]b]",
        "[other\x83]",
        "[\x88\xea\x97\x97]",
        "folder=C:\\x",
        "FOLDER = C:\\y ",
        "zfname=abc",
        "ZFName=\"2chlog\"",
        "count=2",
        "count = 0x3",
        "count=\"1\"",
        "count=-1",
        "count",
        "select0=C:\\a.dat",
        "SELECT1=C:\\b.dat",
        "select2",
        "select1=",
        "select0 = \"C:\\q.dat\" ",
        "select01=C:\\z.dat",
        "select3=C:\\\x95\x5c\\d.dat",
        "select2='C:\\c.dat'",
        ";comment",
        "  ;indented",
        ";select0=C:\\x.dat",
        "#mine=1",
        "=v",
        "not a key",
        std::string("k=a\0b", 5),
        std::string("\0k=1", 4),
        std::string("k \0 =1", 6),
        "v=\xed\x40",
        "w=a\x81",
        "\x81\x40k=1",
        "x\x1a=1\x1a",
        "\t t = v \t",
        "\x0b\x0c",
        "",
        "   ",
        "k\x81=v",
        "[a\x81]",
        "[a\x81\x81]",
        "select1=\x81",
        std::string("select0=C:\\\x81\0x", 12),
        "select0=" + std::string(300, 'p'),
        "select1=\"" + std::string(259, 'q') + "\"",
        "select0=" + repeated("\x88\xea", 140),
        "zfname=\x88\xea\x97\x97\x95\x5c\x83\x5c\x83\x58\x83\x8c",
        "count=+3 ",
        "count=0x7fffffff",
        "folder=\"C:\\logs\"",
        "folder=C:\\logs\x81\x40",
    };
    return all;
}

const char* const kLineEnds[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\n"};

// A file of up to `lines` random pieces with random line ends.
std::string randomFile(std::mt19937& rng, int lines)
{
    std::string text;
    const int n = static_cast<int>(rng() % static_cast<unsigned>(lines + 1));
    for (int i = 0; i < n; ++i) {
        text += pieces()[rng() % pieces().size()];
        if (i + 1 < n || rng() % 4 != 0) {
            text += kLineEnds[rng() % (sizeof kLineEnds / sizeof kLineEnds[0])];
        }
    }
    return text;
}

// The same text in UTF-16: its bytes below 0x80 as they are, the others as
// characters of their own (Latin-1 and a few kanji).
std::wstring widened(const std::string& text)
{
    std::wstring out;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        out += u < 0x80 ? static_cast<wchar_t>(u) : static_cast<wchar_t>(u < 0xC0 ? u : 0x4E00 + u);
    }
    return out;
}

class SettingsFile : public ::testing::Test {
protected:
    SettingsFile() : m_scratch("settings-file") {}

    // A file of its own for each case, so that the profile functions' cache
    // of an earlier file plays no part.
    std::string freshName(const char* kind)
    {
        return m_scratch.file(kind + std::to_string(++m_serial) + ".ini");
    }

    ScratchDir m_scratch;
    int m_serial = 0;
};

void expectSameStored(const settingsfile::Stored& got, const settingsfile::Stored& want)
{
    EXPECT_EQ(printable(got.folder), printable(want.folder));
    EXPECT_EQ(printable(got.zipName), printable(want.zipName));
    EXPECT_EQ(paths(got), paths(want));
}

// The save of `keys` into a file that holds `start` (none when `exists` is
// false) leaves what one profile write per key leaves, byte for byte.
void expectSaveAsPerKey(SettingsFile& t, const std::string& start, bool exists,
                        const std::vector<Setting>& keys, const std::string& reference,
                        const std::string& saved)
{
    if (exists) {
        ASSERT_TRUE(writeFile(reference, start));
        ASSERT_TRUE(writeFile(saved, start));
    }
    writePerKey(reference, keys);
    const settingsfile::Saved result =
        settingsfile::writeKeys(saved.c_str(), kSection, profile::writesOf(keys));
    std::string want;
    std::string got;
    ASSERT_TRUE(readFile(reference, &want));
    ASSERT_TRUE(readFile(saved, &got));
    EXPECT_EQ(printable(got), printable(want)) << "from " << printable(start);
    EXPECT_EQ(result == settingsfile::Saved::UNCHANGED, exists && want == start);
    EXPECT_NE(result, settingsfile::Saved::FAILED);
    (void)t;
}

// Every write case of the shared table: the profile functions leave what the
// table says, and so does the save.
TEST_F(SettingsFile, WriteCasesAreWhatWritesPerKeyLeave)
{
    for (const profilecases::WriteCase& c : profilecases::writeCases()) {
        SCOPED_TRACE(c.name);
        const std::string reference = freshName("reference");
        const std::string saved = freshName("saved");
        ASSERT_TRUE(writeFile(reference, c.text));
        ASSERT_TRUE(writeFile(saved, c.text));
        writePerKey(reference, c.keys);
        const settingsfile::Saved result =
            settingsfile::writeKeys(saved.c_str(), kSection, profile::writesOf(c.keys));
        const std::string want = c.changes ? c.written : c.text;
        std::string perKey;
        std::string got;
        ASSERT_TRUE(readFile(reference, &perKey));
        ASSERT_TRUE(readFile(saved, &got));
        EXPECT_EQ(printable(got), printable(want)) << "saved";
        if (c.lineBreak) {
            // Written per key, the line break goes into the file as it is.
            EXPECT_NE(perKey, want);
            EXPECT_NE(perKey.find("\r\n[other]\r\nkeep=2\r\n"), std::string::npos) << printable(perKey);
        } else {
            EXPECT_EQ(printable(perKey), printable(want)) << "written per key";
        }
        EXPECT_EQ(result, c.changes ? settingsfile::Saved::WRITTEN : settingsfile::Saved::UNCHANGED);
    }
}

TEST_F(SettingsFile, ValueCasesAreWhatReadsGive)
{
    for (const profilecases::ValueCase& c : profilecases::valueCases()) {
        SCOPED_TRACE(c.name);
        const std::string ini = freshName("value");
        ASSERT_TRUE(writeFile(ini, "[default]\r\nk=" + c.value + "\r\n"));
        std::vector<char> buffer(c.bufferSize, '\0');
        ::GetPrivateProfileStringA(kSection, "k", "", buffer.data(), static_cast<DWORD>(buffer.size()),
                                   ini.c_str());
        // The bytes a read hands out: whole characters that fit.
        EXPECT_EQ(std::string(buffer.data()), profile::wholeCharacters(c.read, c.bufferSize - 1));
    }
}

TEST_F(SettingsFile, IntCasesAreWhatReadsGive)
{
    for (const profilecases::IntCase& c : profilecases::intCases()) {
        SCOPED_TRACE(c.value ? c.value : "(no value)");
        const std::string ini = freshName("int");
        ASSERT_TRUE(writeFile(ini, std::string("[default]\r\ncount") + (c.value ? "=" : "") +
                                       (c.value ? c.value : "") + "\r\n"));
        EXPECT_EQ(static_cast<int>(::GetPrivateProfileIntA(kSection, "count", -7, ini.c_str())), c.read);
    }
}

TEST_F(SettingsFile, RememberedCasesAreWhatReadsPerKeyGive)
{
    for (const profilecases::RememberedCase& c : profilecases::rememberedCases()) {
        SCOPED_TRACE(c.name);
        const std::string ini = freshName("remembered");
        ASSERT_TRUE(writeFile(ini, "[default]\r\ncount=" + std::to_string(c.count) + "\r\n" + c.section));
        EXPECT_EQ(paths(readPerKey(ini)), c.expected) << "read per key";
        EXPECT_EQ(paths(settingsfile::readStored(ini.c_str(), kSection)), c.expected) << "read once";
    }
}

// A file that cannot be written stays as it was, and so does whatever
// stands in the way of the save; a working file left by a save that was cut
// short is cleared.
TEST_F(SettingsFile, WhatCannotBeWrittenStaysAsItWas)
{
    const std::vector<Setting> keys = profilecases::saveKeys("C:\\logs", "2chlog", {"C:\\a.dat"});
    const std::vector<profile::Write> writes = profile::writesOf(keys);
    const std::string old = "[default]\r\n; mine\r\nfolder=C:\\old\r\n[other]\r\nend=1\r\n";
    std::string bytes;

    const std::string readOnly = freshName("read-only");
    ASSERT_TRUE(writeFile(readOnly, old));
    ASSERT_TRUE(::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(settingsfile::writeKeys(readOnly.c_str(), kSection, writes), settingsfile::Saved::FAILED);
    ::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(readFile(readOnly, &bytes));
    EXPECT_EQ(bytes, old) << "read-only";
    EXPECT_FALSE(testfiles::fileExists(readOnly + ".tmp"));

    const std::string folder = freshName("folder");
    ASSERT_TRUE(testfiles::makeFolder(folder));
    EXPECT_EQ(settingsfile::writeKeys(folder.c_str(), kSection, writes), settingsfile::Saved::FAILED);
    EXPECT_NE(::GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u) << "a folder";

    const std::string blocked = freshName("blocked");
    ASSERT_TRUE(writeFile(blocked, old));
    ASSERT_TRUE(testfiles::makeFolder(blocked + ".tmp"));
    EXPECT_EQ(settingsfile::writeKeys(blocked.c_str(), kSection, writes), settingsfile::Saved::FAILED);
    ASSERT_TRUE(readFile(blocked, &bytes));
    EXPECT_EQ(bytes, old) << "a folder in the working file's place";
    EXPECT_NE(::GetFileAttributesA((blocked + ".tmp").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    EXPECT_EQ(settingsfile::writeKeys(m_scratch.file("no-such-folder\\mirero.ini").c_str(), kSection, writes),
              settingsfile::Saved::FAILED);

    const std::string leftover = freshName("leftover");
    ASSERT_TRUE(writeFile(leftover, old));
    ASSERT_TRUE(writeFile(leftover + ".tmp", "[default]\r\nfolder=C:\\half"));
    EXPECT_EQ(settingsfile::writeKeys(leftover.c_str(), kSection, writes), settingsfile::Saved::WRITTEN);
    ASSERT_TRUE(readFile(leftover, &bytes));
    EXPECT_EQ(bytes,
              "[default]\r\n; mine\r\nfolder=C:\\logs\r\nzfname=2chlog\r\nselect0=C:\\a.dat\r\ncount=1\r\n"
              "[other]\r\nend=1\r\n");
    EXPECT_FALSE(testfiles::fileExists(leftover + ".tmp")) << "the leftover working file";
}

// The i-th random file's text in the form that i gives it: six in ten in
// the code page as they are; the others as UTF-8 with its mark, as UTF-16
// in both byte orders, and as the code page's bytes behind a UTF-8 mark.
std::string inSomeForm(int i, const std::string& text)
{
    switch (i % 10) {
    case 6:
        return utf8(widened(text));
    case 7:
        return utf16be(widened(text));
    case 8:
        return "\xEF\xBB\xBF" + text;
    case 9:
        return utf16le(widened(text));
    default:
        return text;
    }
}

TEST_F(SettingsFile, RandomFilesReadAsReadsPerKeyGive)
{
    std::mt19937 rng(777);
    for (int i = 0; i < kCases; ++i) {
        const std::string text = inSomeForm(i, randomFile(rng, 16));
        SCOPED_TRACE(printable(text));
        const std::string ini = freshName("read");
        ASSERT_TRUE(writeFile(ini, text));
        expectSameStored(settingsfile::readStored(ini.c_str(), kSection), readPerKey(ini));
        if (HasFailure()) {
            break;
        }
    }
}

TEST_F(SettingsFile, RandomFilesSaveAsWritesPerKeyLeaveThem)
{
    std::mt19937 rng(778);
    const std::vector<std::string> folders = {"C:\\logs",     " \tC:\\logs",  "C:\\logs ", "",
                                              "C:\\\x95\x5c", "C:\\\xed\x40", "C:\\x"};
    const std::vector<std::string> zipNames = {"2chlog", "abc", "ab ", "", "\x88\xea\x97\x97"};
    const std::vector<std::string> paths = {"C:\\a.dat",           "C:\\b.dat", "C:\\q.dat",
                                            "C:\\\x95\x5c\\d.dat", "C:\\c.dat", "\"C:\\e.dat\""};
    for (int i = 0; i < kCases; ++i) {
        const std::string text = inSomeForm(i, randomFile(rng, 16));
        std::vector<std::string> selected;
        for (unsigned n = rng() % 5; n > 0; --n) {
            selected.push_back(paths[rng() % paths.size()]);
        }
        const std::vector<Setting> keys =
            saveKeys(folders[rng() % folders.size()], zipNames[rng() % zipNames.size()], selected);
        SCOPED_TRACE(printable(text));
        expectSaveAsPerKey(*this, text, i % 7 != 6, keys, freshName("reference"), freshName("saved"));
        if (HasFailure()) {
            break;
        }
    }
}

} // namespace
