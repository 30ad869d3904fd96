// Tokens, fields and the acceptance of message lines.
#include "logreader/LogMessage.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Shift-JIS bytes used below.
const std::string kKo = "\x82\xb1";       // hiragana ko
// Checks the log reader layer by layer: single tokens, then one field, then whole message lines,
// and last the title read straight from a path. The token and field tests place text in a
// LogFile's line buffer through setLine and need no file. The fixture tests write real logs and
// work on the shared g_logFile and g_message, where a log is opened and its lines indexed before
// one is parsed. Expected texts are written as raw Shift-JIS bytes, since the limits count bytes
// and not characters.
const std::string kNi = "\x82\xc9";       // hiragana ni
const std::string kHyo = "\x95\x5c";      // a kanji whose trail byte is a backslash
const std::string kSo = "\x83\x5c";       // katakana so, trail byte a backslash too
const std::string kA = "\x83\x41";        // katakana a, trail byte 'A'
const std::string kKana = "\xb1\xb2\xdf"; // half-width katakana: single bytes
// A double-byte character, so neither skipping nor trimming may take it for white space.
const std::string kWideSpace = "\x81\x40";

// Four fields and their empty tags, ready for a title.
const std::string kHead = "Name<>sage<>2004/01/02 03:04<> body <br> text <>";

// The result is n * s.size() bytes long, not n characters: repeat(kKo, 60) gives 120 bytes. With n
// at 0 it is empty.
std::string repeat(const std::string& s, size_t n)
{
    std::string out;
    for (size_t k = 0; k < n; ++k) {
        out += s;
    }
    return out;
}

// Puts `text` into the reader's line buffer as a loaded line would be.
void setLine(LogFile* f, const std::string& text)
{
    // One byte of the buffer is kept for the terminator. A failed ASSERT leaves only this
    // function, so the calling test would go on with the buffer as it was.
    ASSERT_LT(text.size(), static_cast<size_t>(LOG_LINE_SIZE));
    // Junk behind the terminator makes a read past the end of the text show up as extra
    // characters; zeros would hide it.
    std::memset(f->lineBuf, 'X', sizeof f->lineBuf);
    std::memcpy(f->lineBuf, text.data(), text.size());
    f->lineBuf[text.size()] = '\0';
    f->cursor = f->lineBuf;
}

// The log and the message are globals that outlive each test, so a log left open would reach the
// next one. Some tests have closed theirs before TearDown runs, so logClose is also called on a
// closed log.
class LogMessageTest : public testing::Test {
protected:
    void TearDown() override { logClose(&g_logFile); }

    // Writes `bytes` as a log and parses its first line into g_message.
    int parseFirstLine(const std::string& bytes)
    {
        // Loops over cases come here repeatedly with the same file name, so the log of the case
        // before is closed before its file is written anew.
        logClose(&g_logFile);
        const std::string path = m_dir.write("thread.dat", bytes);
        // EXPECT and not ASSERT, because ASSERT works only in functions that return void. After a
        // failure here the parse is still tried.
        EXPECT_EQ(logOpen(&g_logFile, path.c_str()), 0);
        EXPECT_EQ(logIndexNext(&g_logFile), 0);
        // A refused line must leave the message all zero, and an accepted one must end its strings
        // itself. Starting from 'Z' bytes keeps zeros that were already there from faking either.
        std::memset(&g_message, 'Z', sizeof g_message);
        return logParseMessage(&g_message, &g_logFile, 0);
    }

    testfiles::ScratchDir m_dir{"logreader"};
};

// An empty optional differs from one holding "": a line that stops right after its fourth empty
// tag is accepted, with an empty title.
const std::optional<std::string> kRefused;

// A title that is present also means a result of 0; an absent one means -1 and a zeroed message.
struct LineCase {
    const char* what;
    std::string line;
    std::optional<std::string> title; // kRefused, or the title's bytes
};

} // namespace

// An entity counts only when its ';' follows the name directly. "&ampx;" holds none, so '&' comes
// out alone and "ampx;" follows as plain characters. A double-byte character comes out as lead *
// 256 + trail: 0x95 0x5c gives 0x955c, and its backslash byte is not seen as a character of its
// own.
TEST(LogGetToken, TakesCharactersEntitiesAndTags)
{
    LogFile f{};
    setLine(&f, "a" + kKo + kHyo + "&lt;&gt;&amp;&quot;&nbsp;&ampx;<b>" + kKana + "<>" + kA + "&");
    // clang-format off
    const std::vector<int> expected = {
        'a', 0x82b1, 0x955c, '<', '>', '&', '"', ' ', '&', 'a', 'm', 'p', 'x', ';',
        LOG_TOKEN_TAG, 0xb1, 0xb2, 0xdf, LOG_TOKEN_TAG, 0x8341, '&', LOG_TOKEN_END,
    };
    // clang-format on
    for (size_t k = 0; k < expected.size(); ++k) {
        const int token = logGetToken(&f, 0);
        EXPECT_EQ(token, expected[k]) << "token " << k;
        // Token 14 is <b>: one letter, two double-byte characters, five entities and the six
        // characters of "&ampx;" come before it. The text is checked at once because token 18, the
        // "<>", is a tag too.
        if (k == 14) {
            EXPECT_STREQ(f.tagText, "b");
        }
    }
    // The end stays the end.
    EXPECT_EQ(logGetToken(&f, 0), LOG_TOKEN_END);
    EXPECT_EQ(logGetToken(&f, 1), LOG_TOKEN_END);
}

// The second argument of logGetToken chooses whether white space before the token is skipped. The
// literal is split before the "a" because "\x0ca" would be read as one longer hex escape.
TEST(LogGetToken, SkipsOnlyRealWhiteSpace)
{
    LogFile f{};
    // clang-format off
    setLine(&f, " \t\r\n\x0b\x0c" "a &nbsp;" + kWideSpace + "\xa0 < x >  ");
    // clang-format on
    EXPECT_EQ(logGetToken(&f, 1), 'a');
    EXPECT_EQ(logGetToken(&f, 1), ' '); // from the entity: not skipped
    // The full-width space is a double-byte character and 0xa0 a byte of its own; neither counts
    // as white space.
    EXPECT_EQ(logGetToken(&f, 1), 0x8140);
    EXPECT_EQ(logGetToken(&f, 1), 0xa0);
    EXPECT_EQ(logGetToken(&f, 1), LOG_TOKEN_TAG);
    // Spaces inside a tag are kept, so "< >" is not the same as an empty tag.
    EXPECT_STREQ(f.tagText, " x ");
    EXPECT_EQ(logGetToken(&f, 1), LOG_TOKEN_END);

    setLine(&f, " a");
    EXPECT_EQ(logGetToken(&f, 0), ' ');
}

TEST(LogGetToken, ReportsBrokenText)
{
    LogFile f{};
    setLine(&f, "<abc");
    EXPECT_EQ(logGetToken(&f, 0), LOG_TOKEN_BROKEN);
    // An unclosed tag is read up to the terminator, four bytes on, and no further.
    EXPECT_EQ(f.cursor, f.lineBuf + 4);

    // A tag is plain bytes: a lead byte inside it needs no trail byte.
    setLine(&f, "<\x82>\x82");
    EXPECT_EQ(logGetToken(&f, 0), LOG_TOKEN_TAG);
    EXPECT_STREQ(f.tagText, "\x82");
    // The second 0x82 stands outside the tag, where it needs a trail byte and finds only the
    // terminator.
    EXPECT_EQ(logGetToken(&f, 0), LOG_TOKEN_BROKEN);

    setLine(&f, "\x82 x");
    EXPECT_EQ(logGetToken(&f, 0), LOG_TOKEN_BROKEN);
    // Only the lead byte is consumed; the cursor rests on the space that failed as its trail byte.
    EXPECT_EQ(f.cursor, f.lineBuf + 1);

    // '<' is 0x3c, below the trail bytes, which start at 0x40, so the lead byte cannot swallow the
    // start of a tag.
    setLine(&f, "\x82<>");
    EXPECT_EQ(logGetToken(&f, 0), LOG_TOKEN_BROKEN);
}

// The limit counts stored bytes without the terminator. In "abc" + kKo + "d" the two bytes of ko
// would make 5, so storing ends at "abc", and 'd' is dropped too although it would fit. Leading
// spaces use up room before they are trimmed: "  abcdef" fills the limit with "  ab" and leaves
// "ab". Reading goes on past a full field, so a lone lead byte after "abcd" still gives
// LOG_TOKEN_BROKEN.
TEST(LogGetField, KeepsWholeCharactersWithinTheLimit)
{
    struct Case {
        std::string text;
        int result;
        std::string stored;
    } const cases[] = {
        {"abcd<>", LOG_TOKEN_TAG, "abcd"},
        {"abcde<>", LOG_TOKEN_TAG, "abcd"},
        {"ab" + kKo + "<>", LOG_TOKEN_TAG, "ab" + kKo},
        {"abc" + kKo + "d", LOG_TOKEN_END, "abc"},
        {kKo + "a" + kNi + "b", LOG_TOKEN_END, kKo + "a"},
        {"a<i>b</i>c<>d", LOG_TOKEN_TAG, "abc"},
        {"  a  ", LOG_TOKEN_END, "a"},
        {"  abcdef", LOG_TOKEN_END, "ab"},
        {"&lt;&gt;&amp;&nbsp;", LOG_TOKEN_END, "<>&"},
        {"", LOG_TOKEN_END, ""},
        {"ab<c", LOG_TOKEN_BROKEN, "ab"},
        {"abcd" + kKo.substr(0, 1), LOG_TOKEN_BROKEN, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogFile f{};
        setLine(&f, c.text);
        // Four bytes of text and the terminator fill buf[0] to buf[4]; one byte too many would hit
        // the first guard.
        char buf[5 + 3] = {};
        std::memset(buf + 5, 'G', 3); // guard bytes past the field
        EXPECT_EQ(logGetField(buf, 4, &f), c.result);
        EXPECT_EQ(std::string(buf), c.stored);
        EXPECT_EQ(std::string(buf + 5, 3), "GGG");
    }
}

// A line needs exactly four empty tags; a fifth refuses it even with nothing behind it, unless a
// zero byte ended the text before. The title is cut at 128 bytes before it is trimmed: three
// spaces and 125 letters fill it, and 125 letters remain.
TEST_F(LogMessageTest, AcceptsOrRefusesLines)
{
    const std::string ascii128 = repeat("t", 128);
    // kHead is 48 bytes, so 3022 letters bring the line to 3070. Adding ko puts its lead byte at
    // byte 3071 and loses the trail byte, which refuses the line; with one byte less in front, ko
    // fits whole.
    const std::string body3070 = kHead + repeat("a", 3070 - kHead.size());
    const LineCase cases[] = {
        {"a Japanese title", kHead + kKo + kNi + kHyo + kSo + kA + "\n",
         "\x82\xb1\x82\xc9\x95\x5c\x83\x5c\x83\x41"},
        {"entities in the title", kHead + "A &amp; B &lt;C&gt; &quot;D&quot;", "A & B <C> \"D\""},
        {"a closing nbsp is trimmed", kHead + "title&nbsp;", "title"},
        {"bold tags are dropped", kHead + "<b>bold</b> title", "bold title"},
        {"a '<' without '>'", kHead + "a < b", kRefused},
        {"a '>' alone is a character", kHead + "a > b", "a > b"},
        {"unknown entities and missing ';'", kHead + "&copy; &AMP; &#38; &amp &ltx; &",
         "&copy; &AMP; &#38; &amp &ltx; &"},
        {"exactly 128 bytes", kHead + ascii128, ascii128},
        {"longer: cut at 128", kHead + ascii128 + "uvw", ascii128},
        {"a double-byte character on bytes 128 and 129", kHead + repeat("t", 127) + kKo + "x",
         repeat("t", 127)},
        {"a double-byte character ending at byte 128", kHead + repeat("t", 126) + kKo + "x",
         (repeat("t", 126) + kKo)},
        {"half-width katakana at the limit", kHead + repeat("t", 126) + kKana,
         (repeat("t", 126) + "\xb1\xb2")},
        {"ends after the fourth empty tag", kHead, ""},
        {"ends after the fourth empty tag and spaces", kHead + "  \r\n", ""},
        {"a fifth empty tag", kHead + "title<>", kRefused},
        {"a fifth empty tag and more", kHead + "title<>more", kRefused},
        {"three empty tags only", "name<>mail<>date<>body only", kRefused},
        {"an empty line", "\nname<>mail<>date<>body<>title\n", kRefused},
        {"a blank line", " \t \r\n", kRefused},
        {"carriage return and line feed", kHead + "title\r\n", "title"},
        {"three spaces before a long title", kHead + "   " + ascii128, repeat("t", 125)},
        {"a body full of tags",
         "Name<>sage<>date<> one <br> two <a href=\"../test/read.cgi/x/1/1\" target=\"_blank\">&gt;&gt;1</a>"
         " <br> <hr> <>title",
         "title"},
        {"a lone lead byte at the end", kHead + "title\x82", kRefused},
        {"a lead byte before a non-trail byte", kHead + "ti\x82 tle", kRefused},
        {"a lead byte ending the name", "Name\x82<>sage<>date<>body<>title", kRefused},
        {"half-width katakana", kHead + kKana, "\xb1\xb2\xdf"},
        {"full-width spaces stay", kHead + kWideSpace + "t" + kWideSpace, "\x81\x40t\x81\x40"},
        {"all white space kinds are trimmed", kHead + " \t\x0b\x0c title \x0b\x0c\t", "title"},
        {"a tag of one space is no separator", "Name<>sage<>date<>body< >title", kRefused},
        {"escaped tags are no separators", "Name<>sage<>date&lt;&gt;body<>title", kRefused},
        {"an escaped tag is no tag", kHead + "&lt;b", "<b"},
        {"empty fields", "<><><><>title", "title"},
        {"a lead byte inside a tag", kHead + "<\x82>ok", "ok"},
        {"a zero byte ends the text", kHead + std::string("ab\0cd<>", 7), "ab"},
        {"a line cut at 3071 bytes inside a character", body3070 + kKo + "\n", kRefused},
        {"a line of 3071 bytes ending in a whole character", body3070.substr(1) + kKo + "\n",
         repeat("a", 128)},
        {"the fourth empty tag beyond 3071 bytes", "n<>m<>d<>" + repeat("b", 3070) + "<>title", kRefused},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int result = parseFirstLine(c.line);
        if (!c.title) {
            EXPECT_EQ(result, -1);
            // A refusal clears the whole message and not just the title, so nothing of a
            // half-parsed line remains.
            const LogMessage zero{};
            EXPECT_EQ(std::memcmp(&g_message, &zero, sizeof zero), 0);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(std::string(g_message.title), *c.title);
        }
    }
}

// The name is cut at 128 bytes: two for ko, one for the space and 125 of the 200 letters.
TEST_F(LogMessageTest, StoresNameMailAndDate)
{
    ASSERT_EQ(parseFirstLine("  <b>" + kKo + " </b>" + repeat("n", 200) + " <>sage<> 2004/01/02 " + kHyo +
                             " <>body<>title\n"),
              0);
    // The line's leading spaces go when it is loaded; the tags take no room.
    EXPECT_EQ(std::string(g_message.name), kKo + " " + repeat("n", 125));
    EXPECT_STREQ(g_message.mail, "sage");
    EXPECT_EQ(std::string(g_message.date), "2004/01/02 " + kHyo);
    EXPECT_STREQ(g_message.title, "title");
}

TEST_F(LogMessageTest, ParsesOtherIndexedLines)
{
    const std::string log = kHead + "first\n" + "n<>m<>d<>b<>second\r\n" + "broken<\n";
    const std::string path = m_dir.write("three.dat", log);
    ASSERT_EQ(logOpen(&g_logFile, path.c_str()), 0);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(logIndexNext(&g_logFile), 0);
    }
    EXPECT_EQ(logParseMessage(&g_message, &g_logFile, 1), 0);
    EXPECT_STREQ(g_message.title, "second");
    EXPECT_EQ(logParseMessage(&g_message, &g_logFile, 2), -1);
    EXPECT_EQ(logParseMessage(&g_message, &g_logFile, 0), 0);
    EXPECT_STREQ(g_message.title, "first");
}

// Logs whose first line ends in every way the reader knows: logReadTitle
// must give what opening, indexing and parsing line 0 give.
TEST_F(LogMessageTest, ReadTitleIsWhatParsingTheFirstIndexedLineGives)
{
    // 120 bytes; with kA behind it the title has 122 and stays under the limit of 128.
    const std::string longTitle = repeat(kKo, 60);
    const std::string cases[][2] = {
        {"crlf", kHead + "title\r\n" + kHead + "second\r\n"},
        {"lf then more", kHead + "title\n" + kHead + "second"},
        {"no line feed", kHead + " title \t"},
        {"white space around", " \t" + kHead + "title \r\n" + kHead + "x\n"},
        {"zero byte in the title", kHead + std::string("ti\0tle\n", 7) + kHead + "x\n"},
        {"line of exactly 3071 bytes", kHead + repeat("t", LOG_LINE_SIZE - 1 - kHead.size())},
        {"line longer than 3071 bytes", kHead + repeat("t", LOG_LINE_SIZE) + "\n" + kHead + "x\n"},
        {"line of 3071 bytes with a line feed",
         kHead + repeat("t", LOG_LINE_SIZE - 2 - kHead.size()) + "\n" + kHead + "second\n"},
        {"double-byte title", kHead + longTitle + kA + "\r\n" + kHead + "x\n"},
        {"lead byte at the end of the line", kHead + "t" + kKo.substr(0, 1) + "\n" + kHead + "x\n"},
        {"refused first line", "no separators\n" + kHead + "second\n"},
        {"only a line feed", "\n" + kHead + "second\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        const std::string path = m_dir.write("first.dat", c[1]);

        ASSERT_EQ(logOpen(&g_logFile, path.c_str()), 0);
        ASSERT_EQ(logIndexNext(&g_logFile), 0);
        const int expected = logParseMessage(&g_message, &g_logFile, 0);
        // A copy is needed because logReadTitle fills the same g_message.
        const LogMessage parsed = g_message;
        logClose(&g_logFile);

        // Without the junk, the bytes left from the parse above would satisfy the comparison by
        // themselves.
        std::memset(&g_message, 'X', sizeof g_message);
        EXPECT_EQ(logReadTitle(&g_message, &g_logFile, path.c_str()), expected);
        EXPECT_EQ(std::memcmp(&g_message, &parsed, sizeof parsed), 0) << "title " << g_message.title;
        // logReadTitle indexes the first line and stops there, even in the logs that hold a second
        // one.
        EXPECT_EQ(g_logFile.lineCount, 1);
        logClose(&g_logFile);
    }
}

TEST_F(LogMessageTest, ReadTitleTakesTheFirstMessageOfALog)
{
    const std::string good =
        m_dir.write("good.dat", "n<>m<>d<>body<>\x83\x58\x83\x8c title\r\nsecond<>line\n");
    const std::string empty = m_dir.write("empty.dat", "");
    const std::string refused = m_dir.write("refused.dat", "no separators here\n");

    ASSERT_EQ(logReadTitle(&g_message, &g_logFile, good.c_str()), 0);
    EXPECT_STREQ(g_message.title, "\x83\x58\x83\x8c title");

    // No logClose comes between these calls, so each logReadTitle has to cope with g_logFile as
    // the one before left it.
    EXPECT_EQ(logReadTitle(&g_message, &g_logFile, empty.c_str()), -1);
    EXPECT_EQ(logReadTitle(&g_message, &g_logFile, refused.c_str()), -1);
    // The title taken from good.dat must not survive a refusal.
    EXPECT_STREQ(g_message.title, "");
    EXPECT_EQ(logReadTitle(&g_message, &g_logFile, m_dir.file("missing.dat").c_str()), -1);
    EXPECT_EQ(g_logFile.file, nullptr);
}
