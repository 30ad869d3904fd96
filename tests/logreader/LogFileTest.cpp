// Opening a log, the line index and the loading of lines.
#include "logreader/LogFile.h"
#include "logreader/LogMessage.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstring>
#include <string>
#include <vector>

namespace {

// Compares the whole struct byte by byte, padding included, so a closed log has to be cleared as a
// block. The reference object is static because static storage starts out zeroed.
bool isAllZero(const LogFile& f)
{
    static const LogFile s_zero{};
    return std::memcmp(&f, &s_zero, sizeof f) == 0;
}

// Indexes lines until the reader is exhausted and returns their lengths.
std::vector<int> indexAll(LogFile* f)
{
    // Needs a freshly opened log. On an exhausted one logIndexNext() returns 0 without indexing,
    // so the last length would be counted again, or k - 1 would be -1 if there are no lines.
    std::vector<int> lengths;
    while (logIndexNext(f) == 0) {
        const int k = f->lineCount;
        // The offset after a line is the start of the next, so a length includes the line's end:
        // "ab\ncd\n" has the offsets 0, 3, 6 and gives 3, 3.
        lengths.push_back(f->lineOffsets[k] - f->lineOffsets[k - 1]);
        // Stops a reader that never reports its end; it trips on the first line beyond the limit.
        if (lengths.size() > LOG_MAX_LINES) {
            ADD_FAILURE() << "more lines indexed than the reader holds";
            break;
        }
    }
    return lengths;
}

class LogFileTest : public testing::Test {
protected:
    // The tests share the global g_logFile. Closing it here, even after a failed ASSERT, releases
    // the file before m_dir is destroyed and keeps state from reaching the next test.
    void TearDown() override { logClose(&g_logFile); }

    testfiles::ScratchDir m_dir{"logreader"};
};

// The lengths add up to bytes.size(), and texts needs one entry for each length because it is
// looked up by line number.
struct IndexCase {
    const char* what;
    std::string bytes;
    std::vector<int> lengths;       // every line indexed before the first -1
    std::vector<std::string> texts; // what each line loads as
};

std::string repeat(char c, size_t n)
{
    return std::string(n, c);
}

} // namespace

TEST_F(LogFileTest, IndexesAndLoadsLines)
{
    // A piece ends after a line feed or after 3071 bytes, whichever comes first. So 3071 letters
    // and a line feed give a second piece of 1 byte that loads empty, and the 6145 bytes of the
    // last case split at 3071 and 6142, which leaves "bc\n". A zero byte counts in the length but
    // ends the loaded text.
    const IndexCase cases[] = {
        {"one line without a final line feed", "abc", {3}, {"abc"}},
        {"two lines", "ab\ncd\n", {3, 3}, {"ab", "cd"}},
        {"carriage return and line feed", "abc\r\ndef", {5, 3}, {"abc", "def"}},
        {"a line feed alone", "\n", {1}, {""}},
        {"an empty first line", "\nabc\n", {1, 4}, {"", "abc"}},
        {"spaces and tabs only", " \t \t\n", {5}, {""}},
        {"leading spaces and tabs", " \t abc \t\r\n", {10}, {"abc"}},
        {"a zero byte in the line", std::string("ab\0cd\n", 6), {6}, {"ab"}},
        {"a zero byte first", std::string("\0abc\n", 5), {5}, {""}},
        // clang-format off
        {"vertical tab and form feed are white space", "\x0b\x0c" "a\x0b\x0c\n", {6}, {"a"}},
        {"full-width spaces are not white space", "\x81\x40" "a\x81\x40\n", {6}, {"\x81\x40" "a\x81\x40"}},
        {"bytes above 0x7f are not white space", "\xa0" "a\x85\n", {4}, {"\xa0" "a\x85"}},
        // clang-format on
        {"exactly 3071 bytes and a line feed", repeat('a', 3071) + "\n", {3071, 1}, {repeat('a', 3071), ""}},
        {"3070 bytes and a line feed fit one piece",
         repeat('a', 3070) + "\nb",
         {3071, 1},
         {repeat('a', 3070), "b"}},
        {"a longer line is indexed in pieces",
         repeat('a', 3071) + repeat('b', 3072) + "c\n",
         {3071, 3071, 3},
         {repeat('a', 3071), repeat('b', 3071), "bc"}},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_dir.write("case.dat", c.bytes);
        ASSERT_EQ(logOpen(&g_logFile, path.c_str()), 0);
        EXPECT_EQ(indexAll(&g_logFile), c.lengths);
        EXPECT_EQ(g_logFile.nextOffset, -1);
        EXPECT_EQ(g_logFile.lineOffsets[0], 0);
        // Starting at 0 and ending at the file's size, the pieces cover the file with no byte left
        // over.
        EXPECT_EQ(g_logFile.lineOffsets[g_logFile.lineCount], static_cast<int32_t>(c.bytes.size()));
        // Loaded from the last line back, so that no line relies on the
        // position the previous load left behind.
        for (int k = g_logFile.lineCount - 1; k >= 0; --k) {
            logLoadLine(&g_logFile, k);
            EXPECT_EQ(std::string(g_logFile.lineBuf), c.texts[static_cast<size_t>(k)]) << "line " << k;
            // Compares pointers, not text: each load sets the cursor back to the start of the
            // buffer.
            EXPECT_EQ(g_logFile.cursor, g_logFile.lineBuf);
        }
        logClose(&g_logFile);
    }
}

TEST_F(LogFileTest, EmptyFileIsExhaustedAtOnce)
{
    const std::string path = m_dir.write("empty.dat", "");
    ASSERT_EQ(logOpen(&g_logFile, path.c_str()), 0);
    EXPECT_EQ(logIndexNext(&g_logFile), -1);
    EXPECT_EQ(g_logFile.nextOffset, -1);
    EXPECT_EQ(g_logFile.lineCount, 0);
    // Exhausted: nothing more is indexed, and the call reports no failure.
    EXPECT_EQ(logIndexNext(&g_logFile), 0);
    EXPECT_EQ(g_logFile.lineCount, 0);
    EXPECT_EQ(g_logFile.nextOffset, -1);
}

TEST_F(LogFileTest, IndexesAtMostAThousandLines)
{
    std::string bytes;
    for (int k = 0; k < 1005; ++k) {
        bytes += "x" + std::to_string(k % 10) + "\n";
    }
    const std::string path = m_dir.write("long.dat", bytes);
    ASSERT_EQ(logOpen(&g_logFile, path.c_str()), 0);
    for (int k = 0; k < LOG_MAX_LINES; ++k) {
        ASSERT_EQ(logIndexNext(&g_logFile), 0) << "line " << k;
    }
    EXPECT_EQ(g_logFile.lineCount, 1000);
    EXPECT_EQ(g_logFile.lineOffsets[1000], 3000);
    // The file goes on at offset 3000, but a full index is reported just like the end of the file:
    // -1 once, then 0 with nothing added.
    EXPECT_EQ(logIndexNext(&g_logFile), -1);
    EXPECT_EQ(g_logFile.nextOffset, -1);
    EXPECT_EQ(g_logFile.lineCount, 1000);
    EXPECT_EQ(logIndexNext(&g_logFile), 0);
    EXPECT_EQ(g_logFile.lineCount, 1000);

    logLoadLine(&g_logFile, 999);
    EXPECT_STREQ(g_logFile.lineBuf, "x9");
    logLoadLine(&g_logFile, 0);
    EXPECT_STREQ(g_logFile.lineBuf, "x0");
}

TEST_F(LogFileTest, OpenStartsAfreshAndMissingFileLeavesItClosed)
{
    const std::string first = m_dir.write("first.dat", "a<>b<>c<>d<>e\nsecond\n");
    const std::string other = m_dir.write("other.dat", "x\n");
    ASSERT_EQ(logOpen(&g_logFile, first.c_str()), 0);
    ASSERT_EQ(logIndexNext(&g_logFile), 0);
    // Parsing fills the line and message state, so that the next open has something to clear.
    ASSERT_EQ(logParseMessage(&g_message, &g_logFile, 0), 0);

    ASSERT_EQ(logOpen(&g_logFile, other.c_str()), 0);
    EXPECT_NE(g_logFile.file, nullptr);
    EXPECT_EQ(g_logFile.nextOffset, 0);
    EXPECT_EQ(g_logFile.lineCount, 0);
    EXPECT_EQ(g_logFile.lineOffsets[0], 0);
    // This was 14 after the first log's line, "a<>b<>c<>d<>e" and its line feed; an offset left
    // from the old log would show here.
    EXPECT_EQ(g_logFile.lineOffsets[1], 0);
    EXPECT_EQ(g_logFile.cursor, nullptr);
    EXPECT_EQ(g_logFile.tagText, nullptr);
    ASSERT_EQ(logIndexNext(&g_logFile), 0);
    logLoadLine(&g_logFile, 0);
    EXPECT_STREQ(g_logFile.lineBuf, "x");

    // The failed open also gives up the log that was open before it, rather than leaving that one
    // readable.
    EXPECT_EQ(logOpen(&g_logFile, m_dir.file("missing.dat").c_str()), -1);
    EXPECT_TRUE(isAllZero(g_logFile));

    // Closing a closed log must change nothing, since TearDown() closes once more after every
    // test.
    logClose(&g_logFile);
    EXPECT_TRUE(isAllZero(g_logFile));
}

#ifdef _WIN32
// Writes a real file whatever its name: the "\\?\" form of a path is taken
// as it is, so that "aux.dat" there names a file and not the device.
bool writeRealFile(const std::string& path, const std::string& bytes)
{
    // The prefix switches off the usual clean-up of a path, so path has to be absolute and use
    // backslashes. The handle shares nothing and must be closed before the log reader can open the
    // file.
    const HANDLE h = ::CreateFileA(("\\\\?\\" + path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const BOOL ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
    return ok && written == bytes.size();
}
#endif

// Only a file on a disk is read. Windows and Wine open a name such as
// "aux.dat" or "com1.dat" as the device (in any folder, in any letter case,
// with any extension), and a read of a serial port waits for ever.
TEST_F(LogFileTest, OpenRefusesWhatIsNoDiskFile)
{
    const std::string log = "a<>b<>c<>d<>title\n";
    const std::string good = m_dir.write("good.dat", log);
    std::vector<std::string> paths;
#ifdef _WIN32
    ASSERT_TRUE(::CreateDirectoryA(m_dir.file("sub").c_str(), nullptr));
    // Each name gets a real file with a valid log in it, so a refusal cannot come from a missing
    // or empty file.
    for (const char* name : {"aux.dat", "com1.dat", "nul", "sub\\AUX.DAT"}) {
        paths.push_back(m_dir.file(name));
        ASSERT_TRUE(writeRealFile(paths.back(), log)) << name;
    }
#else
    paths = {"/dev/null", m_dir.file("")};
#endif
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // A good log is open first, so the refusal is also seen to clear what was there before.
        ASSERT_EQ(logOpen(&g_logFile, good.c_str()), 0);
        if (logOpen(&g_logFile, path.c_str()) != -1) {
            // Reading it would wait for ever.
            ADD_FAILURE() << "opened";
            logClose(&g_logFile);
            continue;
        }
        EXPECT_TRUE(isAllZero(g_logFile));
        // This call takes the path itself, so it has to refuse the file on its own account.
        EXPECT_EQ(logReadTitle(&g_message, &g_logFile, path.c_str()), -1);
    }
#ifdef _WIN32
    // The folder's own removal would take these names for the devices.
    for (const std::string& path : paths) {
        EXPECT_TRUE(::DeleteFileA(("\\\\?\\" + path).c_str())) << path;
    }
#endif
}

TEST_F(LogFileTest, LineShortenedAfterIndexingLoadsEmpty)
{
    // The line is indexed as 30 bytes. Without its line feed it still has its whole text, but 29
    // bytes are not the 30 indexed, so it loads empty like the other cuts.
    const std::string line = "name<>sage<>date<>body<>title\n";
    struct Case {
        const char* what;
        std::string after;
    } const cases[] = {
        {"emptied", ""},
        {"cut inside the line", "name<>sage<>date<>body<>ti"},
        {"cut by one byte", line.substr(0, line.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_dir.write("shrinking.dat", line);
        ASSERT_EQ(logOpen(&g_logFile, path.c_str()), 0);
        ASSERT_EQ(logIndexNext(&g_logFile), 0);
        // Another program rewrites the log while the reader has it open.
        m_dir.write("shrinking.dat", c.after);

        logLoadLine(&g_logFile, 0);
        EXPECT_STREQ(g_logFile.lineBuf, "");

        // The old title shows that a failed parse empties the message instead of leaving the
        // previous one in it.
        std::strcpy(g_message.title, "stale");
        EXPECT_EQ(logParseMessage(&g_message, &g_logFile, 0), -1);
        EXPECT_STREQ(g_message.title, "");
        logClose(&g_logFile);
    }
}

TEST(LogTrim, RemovesWhiteSpaceAtBothEnds)
{
    // Only the space and the bytes 0x09 to 0x0d are trimmed; 0x08 and 0x0e lie just outside that
    // range. Bytes such as 0x85 and 0xa0 count as white space in some character sets, but trimming
    // them could cut a double-byte character in half.
    struct Case {
        const char* text;
        const char* trimmed;
    } const cases[] = {
        {"", ""},
        {" ", ""},
        {"\t\n\x0b\x0c\r ", ""},
        {"  a b  ", "a b"},
        {"\r\nab\r\n", "ab"},
        {"\x81\x40", "\x81\x40"},
        {" \x82\xa0 ", "\x82\xa0"},
        // clang-format off
        {"\xa0" "a\x85", "\xa0" "a\x85"},
        {"\x08" "a\x0e", "\x08" "a\x0e"},
        // clang-format on
    };
    for (const Case& c : cases) {
        // logTrim() works in place, so the literal is copied first; a new case must fit into 32
        // bytes with its final zero.
        char buf[32];
        std::strcpy(buf, c.text);
        logTrim(buf);
        EXPECT_STREQ(buf, c.trimmed) << '"' << c.text << '"';
    }
}

TEST(LogFileDeathTest, BreachOfTheCallingOrderEndsTheProgram)
{
    // In this style the child process runs the test again from its start up to the death
    // statement, instead of going on from a bare fork, which is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testfiles::ScratchDir dir{"logreader"};
    const std::string path = dir.write("one.dat", "a\nb\n");
    EXPECT_DEATH(
        {
            LogFile f{};
            logLoadLine(&f, 0);
        },
        "not indexed");
    EXPECT_DEATH(
        {
            LogFile f{};
            if (logOpen(&f, path.c_str()) == 0 && logIndexNext(&f) == 0) {
                logLoadLine(&f, 1);
            }
        },
        "not indexed");
    // The lower bound: a negative number must be caught too, not only one that reaches lineCount.
    EXPECT_DEATH(
        {
            LogFile f{};
            if (logOpen(&f, path.c_str()) == 0 && logIndexNext(&f) == 0) {
                logLoadLine(&f, -1);
            }
        },
        "not indexed");
    // A zeroed LogFile has no file, so indexing it ends the program rather than returning the -1
    // that means exhausted.
    EXPECT_DEATH(
        {
            LogFile f{};
            logIndexNext(&f);
        },
        "no log open");
}
