// CString and CStringList.
#include <gtest/gtest.h>

#include <afxstr.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks CString as a growing byte string with deep copies, and CStringList as a list walked by
// POSITION. Lengths are in bytes, so a double-byte character counts as two. The list tests use
// contents to copy a list from head to tail and compare it whole. GetNext hands out the current
// element and moves pos on, to NULL after the tail; an empty list starts at NULL and gives an
// empty vector.
std::vector<std::string> contents(const CStringList& list)
{
    std::vector<std::string> out;
    for (POSITION pos = list.GetHeadPosition(); pos != NULL;) {
        out.push_back(static_cast<const char*>(list.GetNext(pos)));
    }
    return out;
}

} // namespace

TEST(CString, ConstructionCopyAndComparison)
{
    CString empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_STREQ(empty, "");
    // The cast selects the const char* constructor, for which a null pointer means an empty text.
    EXPECT_STREQ(CString(static_cast<const char*>(NULL)), "");

    CString a("abc");
    CString b(a);
    b.SetAt(0, 'x');
    EXPECT_STREQ(a, "abc"); // copies are deep
    EXPECT_STREQ(b, "xbc");
    a = b;
    b += "d";
    EXPECT_STREQ(a, "xbc");
    EXPECT_TRUE(a == "xbc");
    EXPECT_TRUE("xbc" == a);
    EXPECT_TRUE(a != b);
    // "xb" is only the start of "xbc": equality has to look at the whole text.
    EXPECT_FALSE(a == CString("xb"));
    a = a; // self-assignment keeps the text
    EXPECT_STREQ(a, "xbc");
    a.Empty();
    EXPECT_EQ(a.GetLength(), 0);
}

TEST(CString, AppendingKeepsDoubleByteTextAndSelfAppend)
{
    // "表" is 95 5C in Shift-JIS: its second byte is a backslash.
    CString s("\x95\x5c");
    s += '\\';
    s += CString("x");
    EXPECT_EQ(s.GetLength(), 4);
    // Five bytes are compared: 95 5C 5C 78 and the terminator. The appended backslash must stay
    // beside the equal trail byte.
    EXPECT_EQ(std::memcmp(static_cast<const char*>(s), "\x95\x5c\\x", 5), 0);

    CString grow("ab");
    for (int i = 0; i < 5; ++i) {
        // The length doubles from 2 to 64 in five rounds. An append that released the old buffer
        // before copying from it would read freed memory here.
        grow += grow; // appending the string's own buffer while it grows
    }
    EXPECT_EQ(grow.GetLength(), 64);
    std::string expected;
    for (int i = 0; i < 32; ++i) {
        expected += "ab";
    }
    EXPECT_EQ(std::string(grow), expected);

    EXPECT_STREQ(CString("a") + "b" + 'c' + CString("d"), "abcd");
    EXPECT_STREQ("x" + CString("y"), "xy");
}

TEST(CString, LeftGetAtSetAt)
{
    CString s("hello");
    EXPECT_STREQ(s.Left(2), "he");
    EXPECT_STREQ(s.Left(0), "");
    // Counts are clamped to the text: 99 becomes 5, and -1 becomes 0.
    EXPECT_STREQ(s.Left(99), "hello");
    EXPECT_STREQ(s.Left(-1), "");
    EXPECT_EQ(s.GetAt(4), 'o');
    s.SetAt(4, '!');
    EXPECT_STREQ(s, "hell!");
}

TEST(CString, Format)
{
    CString s("old text that is longer than the result");
    s.Format("%s %d/%d %c%%", "\x83\x58\x83\x8c", 3, 10, 'z');
    EXPECT_STREQ(s, "\x83\x58\x83\x8c 3/10 z%");
    EXPECT_EQ(s.GetLength(), static_cast<int>(std::strlen(s)));

    // 5000 characters and two brackets make 5002, so the result must not be cut to a small fixed
    // buffer.
    std::string longText(5000, 'q');
    s.Format("[%s]", longText.c_str());
    EXPECT_EQ(s.GetLength(), 5002);
    EXPECT_EQ(std::string(s), "[" + longText + "]");

    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CString, GetBufferAndReleaseBuffer)
{
    CString s("ab");
    char* buf = s.GetBuffer(259);
    EXPECT_STREQ(buf, "ab"); // the contents stay
    std::strcpy(buf, "C:\\logs\\\x95\x5c.dat");
    // Without an argument the length is found again from the terminator. Until then the string
    // does not know that its text grew from 2 bytes to 14.
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "C:\\logs\\\x95\x5c.dat");
    EXPECT_EQ(s.GetLength(), 14);

    // Asking for less than the current 14 bytes must still keep the text, since the first three
    // bytes are reused below.
    buf = s.GetBuffer(10);
    buf[3] = 'X';
    s.ReleaseBuffer(4); // an explicit length cuts the text
    EXPECT_STREQ(s, "C:\\X");

    CString e;
    // Even a request for 0 characters has to give one writable byte for the terminator.
    buf = e.GetBuffer(0);
    buf[0] = '\0';
    e.ReleaseBuffer();
    EXPECT_TRUE(e.IsEmpty());
}

TEST(CStringList, AddTailWalkAndHead)
{
    CStringList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), static_cast<POSITION>(NULL));
    list.AddTail("one");
    list.AddTail("two");
    list.AddTail("three");
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_STREQ(list.GetHead(), "one");
    EXPECT_EQ(contents(list), (std::vector<std::string>{"one", "two", "three"}));

    POSITION pos = list.GetHeadPosition();
    list.GetNext(pos) = "ONE"; // the non-const walk hands out the element itself
    EXPECT_STREQ(list.GetHead(), "ONE");
}

TEST(CStringList, FindIsExactAndStartsAfterThePosition)
{
    CStringList list;
    POSITION first = list.AddTail("C:\\a\\x.dat");
    list.AddTail("C:\\A\\X.DAT");
    POSITION third = list.AddTail("C:\\a\\x.dat");
    list.AddTail("C:\\a\\x.da");

    EXPECT_EQ(list.Find("C:\\a\\x.dat"), first);
    // Passing the last hit back in steps through equal entries one by one.
    EXPECT_EQ(list.Find("C:\\a\\x.dat", first), third); // the start itself is skipped
    EXPECT_EQ(list.Find("C:\\a\\x.dat", third), static_cast<POSITION>(NULL));
    EXPECT_EQ(list.Find("c:\\a\\x.dat"), static_cast<POSITION>(NULL)); // case counts
    EXPECT_EQ(list.Find("C:\\a\\x.d"), static_cast<POSITION>(NULL));   // no prefix match
    EXPECT_EQ(list.Find(""), static_cast<POSITION>(NULL));

    CStringList empty;
    EXPECT_EQ(empty.Find("x"), static_cast<POSITION>(NULL));
}

// Nodes come in blocks: positions stay valid while later blocks are added,
// and the list can be emptied and filled again.
TEST(CStringList, PositionsSurviveGrowthAcrossBlocks)
{
    // With 25 entries, sizes 1, 3 and 10 need 25, 9 and 3 blocks. A size of 0 has to work as well.
    for (int blockSize : {1, 3, 10, 0}) {
        SCOPED_TRACE(blockSize);
        CStringList list(blockSize);
        std::vector<POSITION> positions;
        std::vector<std::string> expected;
        // The second round refills the emptied list. Positions from the first round died with
        // RemoveAll, so both vectors start afresh.
        for (int round = 0; round < 2; ++round) {
            positions.clear();
            expected.clear();
            for (int i = 0; i < 25; ++i) {
                expected.push_back("path" + std::to_string(i));
                positions.push_back(list.AddTail(expected.back().c_str()));
            }
            EXPECT_EQ(list.GetCount(), 25);
            EXPECT_EQ(contents(list), expected);
            for (int i = 0; i < 25; ++i) {
                POSITION pos = positions[static_cast<std::size_t>(i)];
                // The texts differ, so a search by text can hit just one node. "path1" is also the
                // start of "path10", which must not match.
                EXPECT_EQ(list.Find(expected[static_cast<std::size_t>(i)].c_str()), pos);
                EXPECT_EQ(std::string(list.GetNext(pos)), expected[static_cast<std::size_t>(i)]);
            }
            list.RemoveAll();
            EXPECT_TRUE(list.IsEmpty());
            EXPECT_EQ(list.GetHeadPosition(), static_cast<POSITION>(NULL));
        }
    }
}
