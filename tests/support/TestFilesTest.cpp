// The tests' path helpers judge separators as characters of code page 932:
// the second byte of 表 or ソ is 0x5C, the byte of "\", and is no separator.
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Kept apart from the texts they are joined to: a hex escape takes in every hex digit after it, so
// "\x5c" followed directly by "a.dat" would be read differently.
const std::string kHyou = "\x95\x5c"; // 表
const std::string kSo = "\x83\x5c";   // ソ

struct PathInCase {
    const char* name;
    std::string dir;
    std::string file;
    std::string joined;
};

// GoogleTest finds this through the type's namespace and prints the case's name instead of its raw
// bytes.
void PrintTo(const PathInCase& c, std::ostream* os)
{
    *os << c.name;
}

class PathIn : public testing::TestWithParam<PathInCase> {};

TEST_P(PathIn, PutsOneSeparatorBetween)
{
    const PathInCase& c = GetParam();
    EXPECT_EQ(testfiles::pathIn(c.dir, c.file), c.joined);
}

// "C:\" and 表 make 5 bytes with the last separator at index 2, so a backslash is added. With a
// real backslash behind 表 it is at index 5 of 6, and none is added. The name of each case becomes
// the end of the test's name, so it has to be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathIn,
    testing::Values(PathInCase{"Plain", "C:\\logs", "a.dat", "C:\\logs\\a.dat"},
                    PathInCase{"EndsInBackslash", "C:\\logs\\", "a.dat", "C:\\logs\\a.dat"},
                    PathInCase{"EndsInSlash", "C:/logs/", "a.dat", "C:/logs/a.dat"},
                    PathInCase{"EmptyFolder", "", "a.dat", "a.dat"},
                    PathInCase{"EndsInHyou", "C:\\" + kHyou, "a.dat", "C:\\" + kHyou + "\\a.dat"},
                    PathInCase{"EndsInSo", "C:\\logs\\" + kSo, "a.dat", "C:\\logs\\" + kSo + "\\a.dat"},
                    PathInCase{"EndsInHyouAndBackslash", "C:\\" + kHyou + "\\", "a.dat",
                               "C:\\" + kHyou + "\\a.dat"}),
    [](const testing::TestParamInfo<PathInCase>& p) { return std::string(p.param.name); });

struct FolderCase {
    const char* name;
    std::string path;
    std::string folder;
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class FolderOf : public testing::TestWithParam<FolderCase> {};

TEST_P(FolderOf, IsEverythingBeforeTheLastSeparator)
{
    const FolderCase& c = GetParam();
    EXPECT_EQ(testfiles::folderOf(c.path), c.folder);
}

// In "C:\logs\" followed by 表 the last separator is at index 7, which leaves "C:\logs". A plain
// byte search would stop at index 9 and cut the character in half.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderOf,
    testing::Values(FolderCase{"Plain", "C:\\logs\\a.dat", "C:\\logs"},
                    FolderCase{"Slash", "C:/logs/a.dat", "C:/logs"}, FolderCase{"NoSeparator", "a.dat", ""},
                    FolderCase{"NameEndsInHyou", "C:\\logs\\" + kHyou, "C:\\logs"},
                    FolderCase{"NameEndsInSo", "C:\\logs\\" + kSo, "C:\\logs"},
                    FolderCase{"FolderEndsInHyou", "C:\\" + kHyou + "\\a.dat", "C:\\" + kHyou}),
    [](const testing::TestParamInfo<FolderCase>& p) { return std::string(p.param.name); });

} // namespace
