// Device file names: the last component of a path, as it is and normalised
// for the handheld. Shift-JIS bytes are written as escapes.
#include "transfer/DeviceName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* path;
    const char* last;       // lastComponent
    const char* normalised; // makeDeviceName
};

// "\x83\x58\x83\x8c" is スレ, "\x95\x5c" is 表 (second byte "\"),
// "\x83\x41\x83\x42" is アイ (second bytes "A" and "B").
const Case kCases[] = {
    {"C:\\logs\\1234567890.dat", "1234567890.dat", "12345678.dat"},
    {"C:\\logs\\1234567899.dat", "1234567899.dat", "12345678.dat"}, // collides with the one above
    {"Thread-Log.DAT", "Thread-Log.DAT", "thread_l.dat"},
    {"a.b.html", "a.b.html", "a_b.htm"},
    {".dat", ".dat", "________.dat"},
    {"2chlog", "2chlog", "2chlog"},
    {"name.", "name.", "name"},
    {"C:\\logs\\", "", "________"},
    {"logs/", "", "________"},
    {"", "", "________"},
    {"C:", "", "________"},
    {"C:Name.TXT", "Name.TXT", "name.txt"},
    // Only an ASCII letter before the colon is a drive.
    {"1:abc", "1:abc", "1_abc"},
    {"1:abc.zip", "1:abc.zip", "1_abc.zip"},
    {"::x.dat", "::x.dat", "__x.dat"},
    {"\x83\x41:b", "\x83\x41:b", "___b"},
    {"D:/x/y/Log.File.Name.TXT", "Log.File.Name.TXT", "log_file.txt"},
    {"C:\\a\\b/c\\d.e", "d.e", "d.e"},
    {"\\\\server\\share\\x.dat", "x.dat", "x.dat"},
    {"a~b-c.dat", "a~b-c.dat", "a_b_c.dat"},
    {"---.txt", "---.txt", "___.txt"},
    {"_a_1.d_t", "_a_1.d_t", "_a_1.d_t"},
    {"ABCDEFGHIJ.ZIPX", "ABCDEFGHIJ.ZIPX", "abcdefgh.zip"},
    {"a b.c d", "a b.c d", "a_b.c_d"},
    {"..", "..", "_"},
    {"a..", "a..", "a_"},
    // Double-byte characters: two underscores each, the second byte never
    // judged alone.
    {"C:\\2ch\\\x83\x58\x83\x8c.dat", "\x83\x58\x83\x8c.dat", "____.dat"},
    {"C:\\2ch\\\x95\x5c.dat", "\x95\x5c.dat", "__.dat"},
    // clang-format off
    {"C:\\\x95\x5c" "name.dat", "\x95\x5c" "name.dat", "__name.dat"},
    // clang-format on
    {"C:\\\x95\x5c\\a.dat", "a.dat", "a.dat"},
    {"\x83\x41\x83\x42.DAT", "\x83\x41\x83\x42.DAT", "____.dat"},
    {"x\x83\x41y.txt", "x\x83\x41y.txt", "x__y.txt"},
    {"\x95\x5c\x95\x5c\x95\x5c\x95\x5c\x95\x5c.dat", "\x95\x5c\x95\x5c\x95\x5c\x95\x5c\x95\x5c.dat",
     "________.dat"},
    {"a.\x95\x5c\x95\x5c", "a.\x95\x5c\x95\x5c", "a.___"},
    {"abc\x83\x41", "abc\x83\x41", "abc__"},
    // A lead byte without its trail byte is one replaced byte.
    {"abc\x83", "abc\x83", "abc_"},
    {"abc\x83.dat", "abc\x83.dat", "abc_.dat"},
    {"a.d\x83", "a.d\x83", "a.d_"},
    {"\x83\x20x.dat", "\x83\x20x.dat", "__x.dat"},
    // Single-byte katakana and other high bytes are no letters.
    {"\xb1\xb2.dat", "\xb1\xb2.dat", "__.dat"},
    // clang-format off
    {"\x80" "a.\xe9", "\x80" "a.\xe9", "_a._"},
    // clang-format on
};

// The path shown in a failure, with its Shift-JIS bytes escaped.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << testing::PrintToString(std::string(c.path));
}

// A case's name in the test list: its path with letters and digits kept,
// other ASCII bytes as "_" and higher bytes in hex ("x83"); "empty" for no
// path. Two cases of one name would stop the test program at its start.
std::string pathName(const char* path)
{
    static const char kHex[] = "0123456789abcdef";
    std::string name;
    for (const char* p = path; *p != '\0'; ++p) {
        const unsigned char b = static_cast<unsigned char>(*p);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            name += static_cast<char>(b);
        } else if (b < 0x80) {
            name += '_';
        } else {
            name += 'x';
            name += kHex[b >> 4];
            name += kHex[b & 0x0F];
        }
    }
    return name.empty() ? "empty" : name;
}

std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return pathName(info.param.path);
}

class DeviceName : public testing::TestWithParam<Case> {};

TEST_P(DeviceName, LastComponentAndNormalisedName)
{
    const Case& c = GetParam();
    EXPECT_EQ(std::string(lastComponent(c.path)), c.last);
    EXPECT_EQ(std::string(makeDeviceName(c.path)), c.normalised);
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceName, testing::ValuesIn(kCases), caseName);

} // namespace
