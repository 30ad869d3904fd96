// The packing of logs against the zip library's own entries. packLog keeps
// one deflate stream from log to log and gives the zip library raw entries,
// and the archive's file is written through a buffer of its own: the archive
// must still be, byte for byte, the one that zipOpen, zipOpenNewFileInZip,
// zipWriteInFileInZip (the same 16384-byte pieces), zipCloseFileInZip and
// zipClose make of the same logs, each entry with a deflate stream of its
// own.
#include "transfer/ArchiveFile.h"
#include "transfer/LogPacking.h"

#include "tests/operation/RecordingView.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testfiles::readFile;

struct Log {
    std::string name;
    std::string bytes;
};

// Text like a log's: message lines of Shift-JIS words, from a fixed seed.
std::string text(size_t size, unsigned seed)
{
    static const char* const words[] = {"name", "<>",   "sage", "\x82\xa0", "\x83\x58\x83\x8c",
                                        " ",    "2002", "\n"};
    std::string s;
    while (s.size() < size) {
        seed = seed * 1103515245u + 12345u;
        s += words[(seed >> 16) % 8];
        if ((seed >> 8) % 7 == 0) {
            s += std::to_string((seed >> 4) % 1000);
        }
    }
    s.resize(size);
    return s;
}

// Bytes that deflate cannot shrink.
std::string noise(size_t size, unsigned seed)
{
    std::string s(size, '\0');
    for (char& c : s) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    return s;
}

// The logs of the table: the sizes around the read buffer's, a log whose
// deflated entry runs out of deflate before its end and one whose first
// deflate block alone is larger than a piece, text and binary (the entry's
// text mark), and short logs after long ones, which leave the stream's
// window full of other bytes and of the same ones.
std::vector<Log> tableOfLogs()
{
    const std::string large = text(700000, 1);
    return {
        {"empty.dat", ""},
        {"one.dat", "x"},
        {"piece-1.dat", text(16383, 2)},
        {"piece.dat", text(16384, 3)},
        {"piece+1.dat", text(16385, 4)},
        {"large.dat", large},
        {"again.dat", large.substr(0, 3000)},
        {"noise.dat", noise(300000, 5)},
        {"binary.dat", std::string("\x01\x02\x03\x00\x1b", 5) + text(2000, 6)},
        {"after-noise.dat", text(500, 7)},
        {"same-bytes.dat", std::string(100000, 'a')},
        {"fewer-same.dat", std::string(1000, 'a')},
    };
}

// The archive of `logs`, made with the zip library's own entries through
// the archive `zf` opened by the caller.
bool libraryEntries(zipFile zf, const std::vector<Log>& logs)
{
    for (const Log& log : logs) {
        if (zipOpenNewFileInZip(zf, log.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_BEST_COMPRESSION) != ZIP_OK) {
            return false;
        }
        for (size_t at = 0; at < log.bytes.size(); at += 16384) {
            const size_t n = std::min<size_t>(16384, log.bytes.size() - at);
            if (zipWriteInFileInZip(zf, log.bytes.data() + at, static_cast<unsigned>(n)) != ZIP_OK) {
                return false;
            }
        }
        if (zipCloseFileInZip(zf) != ZIP_OK) {
            return false;
        }
    }
    return true;
}

// The internal attributes of each entry of the zip file at `path`.
std::vector<unsigned long> textMarks(const std::string& path)
{
    std::vector<unsigned long> marks;
    unzFile zf = unzOpen(path.c_str());
    if (zf == nullptr) {
        return marks;
    }
    for (int rc = unzGoToFirstFile(zf); rc == UNZ_OK; rc = unzGoToNextFile(zf)) {
        unz_file_info info;
        if (unzGetCurrentFileInfo(zf, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK) {
            marks.push_back(info.internal_fa);
        }
    }
    unzClose(zf);
    return marks;
}

class LogPackingTest : public ::testing::Test {
protected:
    void TearDown() override { endLogPacking(); }

    // The zip library's own archive of `logs`, written as zipOpen writes it.
    std::string expected(const std::vector<Log>& logs)
    {
        const std::string path = m_dir.file("expected.zip");
        zipFile zf = zipOpen(path.c_str(), 0);
        EXPECT_NE(zf, nullptr);
        if (zf == nullptr) {
            return "";
        }
        EXPECT_TRUE(libraryEntries(zf, logs));
        EXPECT_EQ(zipClose(zf, nullptr), ZIP_OK);
        std::string bytes;
        EXPECT_TRUE(readFile(path, &bytes));
        return bytes;
    }

    // Writes `logs` as files and packs them with packLog, in order, into a
    // new archive `name` opened as the command opens it; the archive's bytes.
    std::string packed(const std::vector<Log>& logs, const std::string& name = "packed.zip")
    {
        const std::string path = m_dir.file(name);
        zipFile zf = openArchiveFile(path.c_str());
        EXPECT_NE(zf, nullptr);
        if (zf == nullptr) {
            return "";
        }
        for (const Log& log : logs) {
            const std::string file = m_dir.write(log.name, log.bytes);
            EXPECT_FALSE(file.empty()) << log.name;
            EXPECT_EQ(packLog(zf, log.name.c_str(), file.c_str(), m_view), 0) << log.name;
        }
        EXPECT_EQ(zipClose(zf, nullptr), ZIP_OK);
        EXPECT_TRUE(m_view.questions.empty()) << m_view.questions[0].text;
        std::string bytes;
        EXPECT_TRUE(readFile(path, &bytes));
        return bytes;
    }

    testfiles::ScratchDir m_dir{"packing"};
    inputtest::RecordingView m_view;
};

TEST_F(LogPackingTest, OneStreamGivesEveryEntryWhatAStreamOfItsOwnGives)
{
    std::vector<Log> logs = tableOfLogs();
    // Both marks occur, or the table could not tell a text mark lost.
    const std::string library = expected(logs);
    const std::vector<unsigned long> marks = textMarks(m_dir.file("expected.zip"));
    ASSERT_EQ(marks.size(), logs.size());
    EXPECT_NE(std::count(marks.begin(), marks.end(), 1ul), 0);
    EXPECT_NE(std::count(marks.begin(), marks.end(), 0ul), 0);

    // Every entry is compared on its own first, so that a difference names
    // its log.
    for (const Log& log : logs) {
        SCOPED_TRACE(log.name);
        EXPECT_TRUE(packed({log}, "alone.zip") == expected({log}));
    }
    EXPECT_TRUE(packed(logs) == library);

    // The other way round, through a stream that the end of the packing
    // freed and the first log set up again.
    endLogPacking();
    std::reverse(logs.begin(), logs.end());
    EXPECT_TRUE(packed(logs) == expected(logs));
}

// The buffer in front of the archive's file: an entry's header is given its
// sizes while it is still in the buffer, or in place in the file once it
// has left it (an entry longer than the buffer, an entry across the
// buffer's end); the file gets the bytes zipOpen's file would get.
TEST_F(LogPackingTest, ArchiveFileWritesTheBytesZipOpenWrites)
{
    const std::vector<Log> logs = tableOfLogs();
    const std::string path = m_dir.file("buffered.zip");
    zipFile zf = openArchiveFile(path.c_str());
    ASSERT_NE(zf, nullptr);
    EXPECT_TRUE(libraryEntries(zf, logs));
    EXPECT_EQ(zipClose(zf, nullptr), ZIP_OK);
    std::string bytes;
    ASSERT_TRUE(readFile(path, &bytes));
    EXPECT_GT(bytes.size(), 4u * 65536) << "the archive does not run through the buffer";
    EXPECT_TRUE(bytes == expected(logs));
}

// A file that takes no byte: the buffer holds the small archive until
// zipClose writes it out, and zipClose must then say that the archive was
// not written.
TEST_F(LogPackingTest, ArchiveFileThatCannotBeWrittenFailsAtTheLatestInZipClose)
{
    zipFile zf = openArchiveFile("Z:\\dev\\full");
    if (zf == nullptr) {
        GTEST_SKIP() << "Wine does not open the full device here";
    }
    const std::vector<Log> logs = {{"one.dat", text(1000, 8)}};
    const bool entries = libraryEntries(zf, logs);
    const int closed = zipClose(zf, nullptr);
    EXPECT_FALSE(entries && closed == ZIP_OK) << "nothing was written, and nothing failed";
}

// A log whose packing fails half-way, its stream full of it: the next log
// (without endLogPacking, as in one archive) gets a stream as new.
TEST_F(LogPackingTest, FailureInTheMiddleOfALogLeavesNothingToTheNext)
{
    zipFile full = zipOpen("Z:\\dev\\full", 0);
    if (full == nullptr) {
        GTEST_SKIP() << "Wine does not open the full device here";
    }
    // More than the zip library keeps back (64 KiB) before it writes.
    const std::string file = m_dir.write("noise.dat", noise(300000, 9));
    EXPECT_EQ(packLog(full, "noise.dat", file.c_str(), m_view), -1);
    zipClose(full, nullptr);
    ASSERT_EQ(m_view.questions.size(), 1u);
    EXPECT_EQ(m_view.questions[0].text, "ログファイルの圧縮に失敗しました。");
    EXPECT_EQ(m_view.questions[0].type, static_cast<UINT>(MB_ICONWARNING));
    m_view.questions.clear();

    const std::vector<Log> logs = tableOfLogs();
    EXPECT_TRUE(packed(logs) == expected(logs));
}

} // namespace
