// Splitting and joining by character in code page 932.
#include "common/PathParts.h"

#include <gtest/gtest.h>

#include <string>

using pathparts::joinPath;
using pathparts::splitPath;
using pathparts::SplitPath;

namespace {

struct SplitCase {
    const char* path;
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
};

// "\x95\x5c" is a kanji whose second byte is a backslash, "\x83\x41" one
// whose second byte is the letter A, "\x83\x2e" is no character at all (0x2e
// is no trail byte), so its dot counts.
const SplitCase kSplitCases[] = {
    {"C:\\logs\\board\\1234567890.dat", "C:", "\\logs\\board\\", "1234567890", ".dat"},
    {"C:/a/b.c.dat", "C:", "/a/", "b.c", ".dat"},
    {"name", "", "", "name", ""},
    {"name.", "", "", "name", "."},
    {".dat", "", "", "", ".dat"},
    {"C:\\dir\\", "C:", "\\dir\\", "", ""},
    {"C:\\a.b\\file", "C:", "\\a.b\\", "file", ""},
    {"C:\\a\\\x95\x5c.dat", "C:", "\\a\\", "\x95\x5c", ".dat"},
    {"C:\\\x95\x5c\\x", "C:", "\\\x95\x5c\\", "x", ""},
    {"\x95\x5c\x95\x5c", "", "", "\x95\x5c\x95\x5c", ""},
    // clang-format off
    {"\x83\x2e" "dat", "", "", "\x83", ".dat"},
    // clang-format on
    {"a\\\x83", "", "a\\", "\x83", ""},
    {"", "", "", "", ""},
    // A drive is an ASCII letter and a colon at the start, nothing else.
    {"z:x.dat", "z:", "", "x", ".dat"},
    {"1:abc", "", "", "1:abc", ""},
    {"::x", "", "", "::x", ""},
    {"\x95\x5c:a", "", "", "\x95\x5c:a", ""},
    {"a\\C:b", "", "a\\", "C:b", ""},
};

} // namespace

TEST(PathParts, SplitsByCharacter)
{
    for (const SplitCase& c : kSplitCases) {
        SplitPath parts;
        splitPath(c.path, &parts);
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(parts.drive, c.drive);
        EXPECT_STREQ(parts.dir, c.dir);
        EXPECT_STREQ(parts.fname, c.fname);
        EXPECT_STREQ(parts.ext, c.ext);
    }
}

TEST(PathParts, JoinsLikeMakepath)
{
    struct JoinCase {
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
        const char* joined;
    };
    const JoinCase cases[] = {
        {nullptr, "C:\\logs", "*", "*", "C:\\logs\\*.*"},
        {nullptr, "C:\\", "*", "*", "C:\\*.*"},
        {nullptr, "C:/logs/", "a.dat", nullptr, "C:/logs/a.dat"},
        {nullptr, "", "*", "*", "*.*"},
        {nullptr, "C:\\\x95\x5c", "a.dat", nullptr, "C:\\\x95\x5c\\a.dat"},
        {"C:", "\\dir\\", "mirero", "ini", "C:\\dir\\mirero.ini"},
        {"C", "\\dir\\", "a.b", "ini", "C:\\dir\\a.b.ini"},
        {nullptr, nullptr, "x", ".zip", "x.zip"},
    };
    for (const JoinCase& c : cases) {
        char out[260];
        SCOPED_TRACE(c.joined);
        ASSERT_EQ(joinPath(out, sizeof out, c.drive, c.dir, c.fname, c.ext), 0);
        EXPECT_STREQ(out, c.joined);
    }
}

TEST(PathParts, JoinRefusesWhatDoesNotFit)
{
    const std::string dir(250, 'd');
    char out[260];
    EXPECT_EQ(joinPath(out, sizeof out, nullptr, dir.c_str(), "12345678", nullptr), 0);
    EXPECT_EQ(std::string(out).size(), 259u);
    EXPECT_EQ(joinPath(out, sizeof out, nullptr, dir.c_str(), "123456789", nullptr), -1);
    EXPECT_STREQ(out, "");
}
