// Compressed copy, without the dialog: the selected logs are packed into a
// working file, which goes to the real device library, which writes it into
// a flash image of the test's own; the titles, questions and the archive
// name go to a recording view. The archive is taken back out of the image
// and read with minizip's reader; the cross-check test of the native tree
// reads the same archive with a reader of its own.
#include "tests/transfer/CopyTest.h"
#include "tests/transfer/CopyTexts.h"

#include "transfer/LogPacking.h"

#include <unzip.h>
#include <zlib.h>

#include <cstdlib>

using transfertest::askLine;
using transfertest::Call;
using transfertest::kConnecting;
using transfertest::kSending;
using transfertest::logText;
using transfertest::nameLine;
using transfertest::titleLine;
using Words = std::vector<std::string>;

namespace {

const char kEscQuestion[] = "[Esc]キーが押されました。\n圧縮を中断しますか？";

std::string progress(const std::string& display)
{
    return "[Esc]で中断：『" + display + "』を圧縮中...";
}

struct Entry {
    std::string name;
    std::string data;
    unsigned long method = 0;
    unsigned long dosDate = 0;
    unsigned long internalAttr = 0;
    unsigned long externalAttr = 0;
    unsigned long extraSize = 0;
    unsigned long commentSize = 0;
};

// Reads every entry of the zip file at `path`, checking each one's CRC.
bool readArchive(const std::string& path, std::vector<Entry>* entries, unsigned long* commentSize)
{
    entries->clear();
    unzFile zf = unzOpen(path.c_str());
    if (zf == nullptr) {
        ADD_FAILURE() << "not a zip archive";
        return false;
    }
    unz_global_info global;
    EXPECT_EQ(unzGetGlobalInfo(zf, &global), UNZ_OK);
    *commentSize = global.size_comment;
    bool ok = true;
    for (int rc = unzGoToFirstFile(zf); rc == UNZ_OK && ok; rc = unzGoToNextFile(zf)) {
        unz_file_info info;
        char name[MAX_PATH];
        if (unzGetCurrentFileInfo(zf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(zf) != UNZ_OK) {
            ok = false;
            break;
        }
        Entry e;
        e.name = name;
        e.method = info.compression_method;
        e.dosDate = info.dosDate;
        e.internalAttr = info.internal_fa;
        e.externalAttr = info.external_fa;
        e.extraSize = info.size_file_extra;
        e.commentSize = info.size_file_comment;
        char buf[16384];
        int n;
        while ((n = unzReadCurrentFile(zf, buf, sizeof buf)) > 0) {
            e.data.append(buf, static_cast<size_t>(n));
        }
        // A wrong CRC shows when the entry is closed.
        if (n < 0 || unzCloseCurrentFile(zf) != UNZ_OK) {
            ADD_FAILURE() << "entry " << e.name << " cannot be read back";
            ok = false;
        }
        entries->push_back(e);
    }
    unzClose(zf);
    return ok;
}

class ZipCopyTest : public transfertest::CopyTest {
protected:
    // Selected logs 1.dat, 2.dat and 3.dat, titled "Log 1" to "Log 3".
    void addThree()
    {
        for (int i = 1; i <= 3; ++i) {
            const std::string n = std::to_string(i);
            addSelected(n + ".dat", logText("Log " + n));
        }
    }

    // The working file's path that the library was given, checked to lie in
    // the temporary folder under a GetTempFileName name.
    std::string workPathOf(const Call& write)
    {
        const std::string dir = m_files.tempDir() + "\\";
        EXPECT_EQ(write.path.substr(0, dir.size() + 3), dir + "tmp") << write.path;
        EXPECT_GE(write.path.size(), 4u);
        EXPECT_EQ(write.path.substr(write.path.size() - 4), ".tmp") << write.path;
        return write.path;
    }

    // The archive that reached the handheld as `deviceName`, read back.
    std::vector<Entry> archiveOnDevice(const std::string& deviceName, std::string* bytes = nullptr)
    {
        std::string data;
        std::vector<Entry> entries;
        if (!m_files.deviceFile(deviceName, &data)) {
            ADD_FAILURE() << deviceName << " is not on the handheld";
            return entries;
        }
        const std::string copy = m_files.file("back.zip");
        EXPECT_TRUE(transfertest::writeFile(copy, data));
        unsigned long comment = 1;
        EXPECT_TRUE(readArchive(copy, &entries, &comment));
        EXPECT_EQ(comment, 0u) << "archive comment";
        ::DeleteFileA(copy.c_str());
        if (bytes != nullptr) {
            *bytes = data;
        }
        return entries;
    }

    void expectUntouchedHandheld() { EXPECT_TRUE(m_files.loadImage().list().empty()); }
};

TEST_F(ZipCopyTest, OneLogReachesTheHandheldAsOneArchive)
{
    const std::string bytes = logText("Thread one", "second<>line<>x<>y<>\n");
    addSelected("1234567890.dat", bytes);

    EXPECT_EQ(zipCopy(), 0);

    const std::vector<Call> c = m_files.calls();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].op, "ismInit");
    EXPECT_EQ(c[0].result, 0);
    EXPECT_EQ(c[1].op, "ismPFFSWrite");
    EXPECT_EQ(c[1].name, "2chlog.zip");
    EXPECT_EQ(c[1].result, 0);
    EXPECT_EQ(c[2].op, "ismExit");
    EXPECT_FALSE(transfertest::fileExists(workPathOf(c[1]))) << "working file left behind";

    const std::vector<Entry> entries = archiveOnDevice("2chlog.zip");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "1234567890.dat");
    EXPECT_EQ(entries[0].data, bytes);
    EXPECT_EQ(entries[0].method, static_cast<unsigned long>(Z_DEFLATED));
    EXPECT_EQ(entries[0].dosDate, 0u);
    // Only minizip's own mark of a text entry, from what deflate saw.
    EXPECT_EQ(entries[0].internalAttr & ~1ul, 0u);
    EXPECT_EQ(entries[0].externalAttr, 0u);
    EXPECT_EQ(entries[0].extraSize, 0u);
    EXPECT_EQ(entries[0].commentSize, 0u);

    EXPECT_EQ(m_view.log, (Words{titleLine(progress("Thread one")), titleLine(kConnecting),
                                 titleLine(kSending), nameLine("2chlog")}));
    EXPECT_EQ(m_view.nameBox, "2chlog");
}

TEST_F(ZipCopyTest, ArchiveIsNamedFromTheBoxNormalised)
{
    addSelected("a.dat", logText("t"));
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"", "2chlog"},
        {"My Log", "my_log"},
        {"abc.txt", "abc"},
        {"\x83\x58\x83\x8c", "____"},
        {"ABCDEFGH", "abcdefgh"},
        // Dots left in the base name are replaced, not taken for a second
        // extension; a digit before a colon is no drive.
        {"v1.2.txt", "v1_2"},
        {"a.b.c", "a_b"},
        {"1:abc", "1_abc"},
        {"C:abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_view.nameBox = c.typed;
        // The second copy starts from the name that the first one left in
        // the box, and must send the same name again.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            m_files.blankImage(pfi::FLASH_2M);
            m_files.clearCalls();
            m_view.clearLog();

            EXPECT_EQ(zipCopy(), 0);

            EXPECT_EQ(m_view.log.back(), nameLine(c.shown));
            EXPECT_EQ(m_view.nameBox, c.shown);
            const std::string deviceName = std::string(c.shown) + ".zip";
            EXPECT_EQ(m_files.callWords(),
                      (Words{"ismInit 0", "ismPFFSWrite " + deviceName + " 0", "ismExit 0"}));
            EXPECT_EQ(archiveOnDevice(deviceName).size(), 1u);
        }
    }
}

TEST_F(ZipCopyTest, EntriesKeepTheLogsNamesBytesAndOrder)
{
    // Several reads' worth, so that the stream runs through many blocks.
    std::string big = logText("Big");
    for (int i = 0; big.size() < 100000; ++i) {
        big += "name<>sage<>date " + std::to_string(i * 7919 % 10007) + "<> body \x82\xa0\x82\xa2 <>\n";
    }
    struct Log {
        const char* relPath;
        std::string bytes;
        const char* entryName;
    };
    const std::vector<Log> logs = {
        {"one\\Same.dat", logText("first of two"), "Same.dat"},
        {"big.dat", big, "big.dat"},
        {"empty.dat", "", "empty.dat"},
        {"two\\Same.dat", logText("second of two", "more\n"), "Same.dat"},
    };
    for (const Log& l : logs) {
        addSelected(l.relPath, l.bytes);
    }
    m_view.nameBox = "Pack";

    EXPECT_EQ(zipCopy(), 0);

    std::string archive;
    const std::vector<Entry> entries = archiveOnDevice("pack.zip", &archive);
    ASSERT_EQ(entries.size(), logs.size());
    for (size_t i = 0; i < logs.size(); ++i) {
        SCOPED_TRACE(logs[i].relPath);
        EXPECT_EQ(entries[i].name, logs[i].entryName);
        EXPECT_EQ(entries[i].data, logs[i].bytes);
        EXPECT_EQ(entries[i].method, static_cast<unsigned long>(Z_DEFLATED));
        EXPECT_EQ(entries[i].dosDate, 0u);
    }
    EXPECT_LT(archive.size(), big.size() / 2) << "the logs are not compressed";

    // The native tree's cross-check reads this archive with another reader.
    const char* out = std::getenv("MIRERO_ZIP_CROSSCHECK_DIR");
    if (out != nullptr && out[0] != '\0') {
        const std::string dir = out;
        ASSERT_TRUE(transfertest::writeFile(dir + "\\archive.zip", archive));
        std::string manifest;
        for (size_t i = 0; i < logs.size(); ++i) {
            const std::string file = "log" + std::to_string(i) + ".bin";
            ASSERT_TRUE(transfertest::writeFile(dir + "\\" + file, logs[i].bytes));
            std::string hex;
            for (unsigned char ch : std::string(logs[i].entryName)) {
                char b[3];
                std::snprintf(b, sizeof b, "%02x", ch);
                hex += b;
            }
            manifest += hex + " " + file + "\n";
        }
        ASSERT_TRUE(transfertest::writeFile(dir + "\\manifest.txt", manifest));
    }
}

// The archive of a fixed set of logs is byte for byte the one the command
// made before its packing was made faster: its length and CRC-32 were
// recorded from that program. Any change to the entries, their headers or
// their deflate streams shows here.
TEST_F(ZipCopyTest, ArchiveOfAFixedSetOfLogsKeepsItsBytes)
{
    std::string big = logText("Big");
    unsigned state = 2002;
    static const char* const words[] = {"name", "<>",   "sage", "\x82\xa0", "\x83\x58\x83\x8c",
                                        " ",    "2002", "\n",   "<br>"};
    while (big.size() < 150000) {
        state = state * 1103515245u + 12345u;
        big += words[(state >> 16) % 9];
    }
    const std::vector<std::pair<const char*, std::string>> logs = {
        {"one\\Same.dat", logText("first of two")},
        {"big.dat", big},
        {"empty.dat", ""},
        {"two\\Same.dat", logText("second of two", "more\n")},
        {"1234567890.dat", logText("Thread one", "second<>line<>x<>y<>\n")},
    };
    for (const auto& l : logs) {
        addSelected(l.first, l.second);
    }

    EXPECT_EQ(zipCopy(), 0);

    std::string archive;
    ASSERT_TRUE(m_files.deviceFile("2chlog.zip", &archive));
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(archive.data()), static_cast<uInt>(archive.size()));
    EXPECT_EQ(archive.size(), 31142u);
    EXPECT_EQ(crc, 0xecec2ac2ul);
}

// The raw deflate stream of `data` at `level`, as zip entries hold it.
std::string rawDeflate(const std::string& data, int level)
{
    z_stream z = {};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The entry's bytes as stored, not inflated.
std::string storedBytes(const std::string& zipPath)
{
    std::string raw;
    unzFile zf = unzOpen(zipPath.c_str());
    EXPECT_NE(zf, nullptr);
    if (zf == nullptr) {
        return raw;
    }
    int method = 0;
    int level = 0;
    if (unzGoToFirstFile(zf) == UNZ_OK && unzOpenCurrentFile2(zf, &method, &level, 1) == UNZ_OK) {
        char buf[16384];
        int n;
        while ((n = unzReadCurrentFile(zf, buf, sizeof buf)) > 0) {
            raw.append(buf, static_cast<size_t>(n));
        }
        unzCloseCurrentFile(zf);
    }
    unzClose(zf);
    return raw;
}

// The strongest level: the entry is the very stream that deflate gives at
// level 9, which at this size differs from that of the default level.
TEST_F(ZipCopyTest, EntriesAreDeflatedAtLevelNine)
{
    std::string log = logText("levels");
    unsigned state = 7;
    static const char* const words[] = {"name", "<>",   "sage", "\x82\xa0", "\x83\x58\x83\x8c",
                                        " ",    "2002", "\n",   "w"};
    while (log.size() < 300000) {
        state = state * 1103515245u + 12345u;
        log += words[(state >> 16) % 9];
        if ((state >> 8) % 5 == 0) {
            log += std::to_string((state >> 4) % 10000);
        }
    }
    addSelected("levels.dat", log);
    ASSERT_NE(rawDeflate(log, 9), rawDeflate(log, Z_DEFAULT_COMPRESSION))
        << "the log cannot tell the levels apart";

    EXPECT_EQ(zipCopy(), 0);

    std::string archive;
    ASSERT_EQ(archiveOnDevice("2chlog.zip", &archive).size(), 1u);
    const std::string copy = m_files.file("levels.zip");
    ASSERT_TRUE(transfertest::writeFile(copy, archive));
    EXPECT_TRUE(storedBytes(copy) == rawDeflate(log, 9)) << "not the level 9 stream";
    ::DeleteFileA(copy.c_str());
}

TEST_F(ZipCopyTest, EntryNameKeepsCapitalsAndDoubleByteCharacters)
{
    const char name[] = "\x83\x58\x83\x8c.DAT"; // スレ.DAT
    const std::string path = transfertest::besideTest(std::string("fixtures\\") + name);
    std::string bytes;
    if (!transfertest::readFile(path, &bytes)) {
        // Wine maps Japanese file names only when the Linux side has the
        // Japanese locale.
        GTEST_SKIP() << "Wine cannot open a file with a Japanese name here";
    }
    select(path);
    m_view.nameBox = "\x83\x58\x83\x8c";

    EXPECT_EQ(zipCopy(), 0);

    EXPECT_EQ(m_view.nameBox, "____");
    const std::vector<Entry> entries = archiveOnDevice("____.zip");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, name);
    EXPECT_EQ(entries[0].data, bytes);
}

TEST_F(ZipCopyTest, EscAnsweredYesWhilePackingLeavesTheHandheldAlone)
{
    addThree();
    m_view.nameBox = "My Log";
    pressEscWhenTitle(progress("Log 1"));
    m_view.screen.answers = {IDYES};

    EXPECT_EQ(zipCopy(), -1);

    EXPECT_EQ(m_view.log, (Words{titleLine(progress("Log 1")), askLine(kEscQuestion, IDYES)}));
    EXPECT_EQ(m_view.screen.questions[0].type, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION));
    EXPECT_EQ(m_files.callWords(), Words{"ismExit 0"});
    EXPECT_EQ(transfertest::listFolder(m_files.tempDir()), Words{});
    EXPECT_EQ(m_view.nameBox, "My Log");
    expectUntouchedHandheld();
}

TEST_F(ZipCopyTest, EscAnsweredNoPacksTheCurrentLogAndGoesOn)
{
    addThree();
    pressEscWhenTitle(progress("Log 1"));
    m_view.screen.answers = {IDNO};

    EXPECT_EQ(zipCopy(), 0);

    ASSERT_EQ(m_view.screen.questions.size(), 1u);
    EXPECT_EQ(m_view.log[1], askLine(kEscQuestion, IDNO));
    EXPECT_EQ(m_files.callWords(), (Words{"ismInit 0", "ismPFFSWrite 2chlog.zip 0", "ismExit 0"}));
    EXPECT_EQ(archiveOnDevice("2chlog.zip").size(), 3u);
}

TEST_F(ZipCopyTest, FailedConnectionDeletesTheWorkingFileAndKeepsTheBox)
{
    addSelected("a.dat", logText("t"));
    m_view.nameBox = "My Log";
    ::SetEnvironmentVariableA("PIECEIF_IMAGE", m_files.file("missing.pfi").c_str());

    EXPECT_EQ(zipCopy(), -1);

    EXPECT_EQ(m_view.log, (Words{titleLine(progress("t")), titleLine(kConnecting),
                                 askLine("P/ECEに接続できません。", IDOK)}));
    EXPECT_EQ(m_view.screen.questions[0].type, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(m_files.callWords(), (Words{"ismInit 1000", "ismExit 0"}));
    EXPECT_EQ(transfertest::listFolder(m_files.tempDir()), Words{});
    EXPECT_EQ(m_view.nameBox, "My Log");
}

TEST_F(ZipCopyTest, FullHandheldDeletesTheWorkingFile)
{
    m_files.blankImage(pfi::FLASH_512K);
    // Bytes that deflate cannot shrink, more than the small flash holds.
    std::string noise = logText("noise");
    unsigned state = 12345;
    while (noise.size() < 400 * 1024) {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    addSelected("noise.dat", noise);

    EXPECT_EQ(zipCopy(), -1);

    EXPECT_EQ(m_view.log,
              (Words{titleLine(progress("noise")), titleLine(kConnecting), titleLine(kSending),
                     nameLine("2chlog"), askLine("容量が一杯でファイルを書き込めません。", IDOK)}));
    EXPECT_EQ(m_files.callWords(), (Words{"ismInit 0", "ismPFFSWrite 2chlog.zip 1005", "ismExit 0"}));
    EXPECT_EQ(transfertest::listFolder(m_files.tempDir()), Words{});
    expectUntouchedHandheld();
}

// Failures while packing: each shows its message, with the title naming the
// log under way (or no title, when none is), the copy ends with -1, nothing
// is connected, the library sees only the closing call, the archive-name
// box stays as it is, and no working file stays behind.
class PackingFailureTest : public ZipCopyTest {
protected:
    void SetUp() override
    {
        ZipCopyTest::SetUp();
        m_view.nameBox = "My Log";
    }

    void expectFailure(int result, const char* message, const std::string& caption)
    {
        EXPECT_EQ(result, -1);
        ASSERT_EQ(m_view.screen.questions.size(), 1u);
        EXPECT_EQ(m_view.log.back(), askLine(message, IDOK));
        EXPECT_EQ(m_view.screen.questions[0].type, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(m_view.captions[0], caption);
        EXPECT_EQ(m_files.callWords(), Words{"ismExit 0"});
        EXPECT_EQ(transfertest::listFolder(m_files.tempDir()), Words{});
        EXPECT_EQ(m_view.nameBox, "My Log");
        expectUntouchedHandheld();
    }
};

TEST_F(PackingFailureTest, LogRemovedAfterListing)
{
    addSelected("1.dat", logText("one"));
    const std::string gone = addSelected("2.dat", logText("two"));
    ASSERT_TRUE(::DeleteFileA(gone.c_str()));

    expectFailure(zipCopy(), "ログファイルが開けません。", progress(gone));
    EXPECT_EQ(m_view.log, (Words{titleLine(progress("one")), titleLine(progress(gone)),
                                 askLine("ログファイルが開けません。", IDOK)}));
}

TEST_F(PackingFailureTest, TemporaryFolderThatIsMissing)
{
    addSelected("1.dat", logText("one"));
    const std::string missing = m_files.file("no-such-folder");
    ::SetEnvironmentVariableA("TMP", missing.c_str());
    ::SetEnvironmentVariableA("TEMP", missing.c_str());

    expectFailure(zipCopy(), "作業用ファイルの作成に失敗しました。", "");
    EXPECT_FALSE(transfertest::fileExists(missing));
}

// A temporary folder that exists but takes no new file. The tests run as
// root, whom a read-only folder does not stop, so the folder is the process
// file system's root, where nobody can create a file. Wine's GetTempFileNameA
// hands out a name there without having made the file.
TEST_F(PackingFailureTest, TemporaryFolderThatCannotBeWritten)
{
    const char unwritable[] = "Z:\\proc";
    const DWORD attr = ::GetFileAttributesA(unwritable);
    ASSERT_NE(attr, INVALID_FILE_ATTRIBUTES) << "no process file system at " << unwritable;
    ASSERT_NE(attr & FILE_ATTRIBUTE_DIRECTORY, 0u);
    addSelected("1.dat", logText("one"));
    ::SetEnvironmentVariableA("TMP", unwritable);
    ::SetEnvironmentVariableA("TEMP", unwritable);

    expectFailure(zipCopy(), "作業用ファイルの作成に失敗しました。", "");
}

// Files named like devices (aux.dat, com1.dat, in any letter case) open the
// device under Wine as under Windows. The build makes them beside the test.
// The null device reads as empty: without the check it would be packed as
// an empty log.
TEST_F(PackingFailureTest, FileNamedLikeTheNullDeviceIsALogThatCannotBeOpened)
{
    const std::string device = transfertest::besideTest("fixtures\\devices\\nul.dat");
    ASSERT_TRUE(transfertest::fileExists(device)) << device;
    addSelected("1.dat", logText("one"));
    select(device);

    expectFailure(zipCopy(), "ログファイルが開けません。", progress(device));
}

struct PackJob {
    zipFile archive;
    std::string path;
    inputtest::RecordingView* view;
    int result;
};

DWORD WINAPI packOnThread(void* p)
{
    PackJob* job = static_cast<PackJob*>(p);
    job->result = packLog(job->archive, "x.dat", job->path.c_str(), *job->view);
    return 0;
}

// A serial port never answers a read: the packing must not reach the read.
// It runs on a thread of its own, so that a read that waits fails the test
// instead of holding it up.
TEST_F(ZipCopyTest, FileNamedLikeASerialPortIsRefusedWithoutReading)
{
    const std::string archivePath = m_files.file("devices.zip");
    for (const char* name : {"aux.dat", "com1.dat", "sub\\AUX.DAT"}) {
        SCOPED_TRACE(name);
        const std::string device = transfertest::besideTest(std::string("fixtures\\devices\\") + name);
        ASSERT_TRUE(transfertest::fileExists(device)) << device;
        zipFile archive = zipOpen(archivePath.c_str(), 0);
        ASSERT_NE(archive, nullptr);
        inputtest::RecordingView view;
        PackJob job = {archive, device, &view, 1};
        HANDLE thread = ::CreateThread(nullptr, 0, packOnThread, &job, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        const bool ended = ::WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
        ::CloseHandle(thread);
        // A thread still waiting in the read cannot be taken back.
        ASSERT_TRUE(ended) << "packing " << name << " waits for the device";
        EXPECT_EQ(job.result, -1);
        ASSERT_EQ(view.questions.size(), 1u);
        EXPECT_EQ(view.questions[0].text, "ログファイルが開けません。");
        EXPECT_EQ(view.questions[0].type, static_cast<UINT>(MB_ICONWARNING));
        zipClose(archive, nullptr);
        ::DeleteFileA(archivePath.c_str());
    }
}

// A log that opens but cannot be read: the kernel refuses reads of the first
// page of a process's memory file. Its entry must not pass for a whole log.
TEST_F(PackingFailureTest, ReadErrorIsNotTheEndOfTheLog)
{
    const char unreadable[] = "Z:\\proc\\self\\mem";
    FILE* probe = std::fopen(unreadable, "rb");
    if (probe == nullptr) {
        GTEST_SKIP() << "no process memory file to read";
    }
    char byte;
    const bool readFails = std::fread(&byte, 1, 1, probe) == 0 && std::ferror(probe);
    std::fclose(probe);
    if (!readFails) {
        GTEST_SKIP() << "the memory file reads without an error here";
    }
    addSelected("1.dat", logText("one"));
    select(unreadable);

    expectFailure(zipCopy(), "ログファイルの圧縮に失敗しました。", progress(unreadable));
}

} // namespace
