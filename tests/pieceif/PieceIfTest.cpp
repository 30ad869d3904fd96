// The device library (through its import library, as the program binds it)
// and the handheld link's messages over it.
//
// Each test keeps its image and files in a scratch folder of its own, so the
// cases can run side by side.
#include "transfer/DeviceLink.h"
#include <pieceif.h>

#include "pieceif/image/PfiFile.h"
#include "pieceif/image/PfiImage.h"

#include "tests/support/ScratchDir.h"
#include "tests/support/TestFiles.h"

#include <afxtest.h>
#include <afxwin.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const char kNoConnection[] = "P/ECEに接続できません。";
const char kNoSpace[] = "容量が一杯でファイルを書き込めません。";
const char kDirFull[] = "ディレクトリが一杯でファイルを書き込めません。";
const char kBadName[] = "ファイル名が不正です。";
const char kWriteFailed[] = "ファイルの書き込みに失敗しました。";

// The folder of the test program (and of its copy of the library).
std::string here()
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s(path, n);
    return s.substr(0, s.find_last_of('\\'));
}

Bytes pattern(std::size_t size, unsigned seed)
{
    Bytes b(size);
    unsigned x = seed * 2654435761u + 1;
    for (auto& c : b) {
        x = x * 1103515245u + 12345u;
        c = static_cast<std::uint8_t>(x >> 16);
    }
    return b;
}

Bytes readFile(const std::string& path)
{
    Bytes b;
    EXPECT_TRUE(wholefile::readWholeFile(path.c_str(), &b, 1u << 24)) << path;
    return b;
}

void writeFile(const std::string& path, const Bytes& b)
{
    ASSERT_TRUE(wholefile::writeNewFile(path.c_str(), b, true)) << path;
}

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A blank image at `path`; the path.
std::string makeImage(const std::string& path, pfi::FlashSize size = pfi::FLASH_512K)
{
    writeFile(path, pfi::Image::blank(size).bytes());
    return path;
}

// A text of the ANSI code page in UTF-8, as the test log shows it.
std::string utf8(const char* text)
{
    std::wstring wide(std::strlen(text) + 1, L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], static_cast<int>(wide.size()));
    std::string out(4 * wide.size(), '\0');
    const int m = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), n, &out[0], static_cast<int>(out.size()),
                                      nullptr, nullptr);
    out.resize(m > 0 ? static_cast<std::size_t>(m - 1) : 0);
    return out;
}

// Outside a BoxRecorder, no test expects a message box: one that comes is a
// failure at once, with its text, and is answered, so that no test waits
// on a box that nobody answers.
void failOnMessageBoxes()
{
    AfxSetMessageBoxHook([](const char* text, UINT) {
        ADD_FAILURE() << "a message box came unexpected: " << utf8(text);
        return IDOK;
    });
}

// Records the message boxes shown while it lives; each is answered OK.
class BoxRecorder {
public:
    BoxRecorder()
    {
        AfxSetMessageBoxHook([this](const char* text, UINT type) {
            m_shown.emplace_back(text, type);
            return IDOK;
        });
    }
    ~BoxRecorder() { failOnMessageBoxes(); }

    std::vector<std::pair<std::string, UINT>> take() { return std::exchange(m_shown, {}); }

private:
    std::vector<std::pair<std::string, UINT>> m_shown;
};

std::vector<std::pair<std::string, UINT>> shown(const char* text)
{
    return {{text, MB_ICONWARNING}};
}

// The link's messages as the program shows them, in message boxes, which
// the hooks above answer.
class BoxView : public OperationView {
public:
    void setTitle(const char*) override {}
    int ask(const char* text, UINT type) override { return AfxMessageBox(text, type); }
} g_boxes;

// Starts a program in `dir` and leaves it running; its output goes to
// `output` when given. The process's handle, or null when it did not start.
HANDLE start(const std::string& commandLine, const std::string& dir, const std::string& output = "")
{
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE out = INVALID_HANDLE_VALUE;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!output.empty()) {
        out = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = out;
        si.hStdError = out;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    PROCESS_INFORMATION pi = {};
    std::string cmd = commandLine;
    const BOOL started =
        CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(), &si, &pi);
    if (out != INVALID_HANDLE_VALUE) {
        CloseHandle(out);
    }
    if (!started) {
        return nullptr;
    }
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Runs a program in `dir` and returns its exit code; its output goes to
// `output` when given.
DWORD run(const std::string& commandLine, const std::string& dir, const std::string& output = "")
{
    HANDLE process = start(commandLine, dir, output);
    if (process == nullptr) {
        return static_cast<DWORD>(-1);
    }
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

std::vector<std::string> lines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        result.push_back(line);
    }
    return result;
}

bool removeFolder(const std::string& dir);

// Every case starts without a connection and without the library's
// settings, and with a scratch folder of its own; what a case sets is
// cleared again after it, and its folder removed, links as links.
class PieceIf : public testing::Test {
protected:
    void SetUp() override
    {
        clearSettings();
        ismExit();
        failOnMessageBoxes();
        ASSERT_TRUE(m_scratch.made());
    }
    void TearDown() override
    {
        AfxSetMessageBoxHook(nullptr);
        clearSettings(); // first: the closing call is no case's to trace
        ismExit();
        EXPECT_TRUE(removeFolder(m_scratch.path()));
    }
    static void clearSettings()
    {
        for (const char* name : {"PIECEIF_IMAGE", "PIECEIF_TRACE", "PIECEIF_FORCE_WRITE"}) {
            SetEnvironmentVariableA(name, nullptr);
        }
    }
    static void set(const char* name, const std::string& value)
    {
        SetEnvironmentVariableA(name, value.c_str());
    }

    const testfiles::ScratchDir m_scratch{"pieceif"};
};

TEST_F(PieceIf, ImageBesideTheLibraryIsTheHandheld)
{
    const std::string image = here() + "\\piece.pfi";
    DeleteFileA(image.c_str());

    // No image: no handheld.
    BoxRecorder boxes;
    EXPECT_NE(ismInit(), 0);
    EXPECT_EQ(deviceConnect(g_boxes), -1);
    EXPECT_EQ(boxes.take(), shown(kNoConnection));
    const std::string local = m_scratch.file("local.dat");
    writeFile(local, pattern(100, 1));
    EXPECT_NE(ismPFFSWrite("a.dat", local.c_str()), 0);
    EXPECT_EQ(ismExit(), 0);
    EXPECT_EQ(ismExit(), 0);

    writeFile(image, pfi::Image::blank(pfi::FLASH_512K).bytes());
    EXPECT_EQ(deviceConnect(g_boxes), 0);
    EXPECT_EQ(deviceWriteFile(g_boxes, "a.dat", local.c_str()), 0);
    EXPECT_TRUE(boxes.take().empty());
    ismExit();

    pfi::Image img;
    ASSERT_TRUE(pfi::loadImage(image.c_str(), &img));
    EXPECT_TRUE(img.find("a.dat"));
    DeleteFileA(image.c_str());
}

TEST_F(PieceIf, UnusableImageGivesNoConnection)
{
    Bytes truncated = pfi::Image::blank(pfi::FLASH_512K).bytes();
    truncated.resize(truncated.size() - 1);
    Bytes badMark = pfi::Image::blank(pfi::FLASH_512K).bytes();
    badMark[pfi::AREA_OFFSET + pfi::MARK_SIGNATURE] = 'X';
    Bytes badSignature = pfi::Image::blank(pfi::FLASH_512K).bytes();
    badSignature[3] = 'Q';
    // A file "R1.BIN", an empty file that keeps a sector, bytes after the
    // flash: none of them is an image the handheld could have written.
    pfi::Image one = pfi::Image::blank(pfi::FLASH_512K);
    const Bytes data = pattern(10, 9);
    EXPECT_EQ(one.writeFile("r1.bin", data.data(), data.size()), 0);
    const std::size_t entry = pfi::AREA_OFFSET + pfi::DIR_OFFSET;
    Bytes badName = one.bytes();
    std::memcpy(&badName[entry + pfi::ENTRY_NAME], "R1.BIN", 6);
    Bytes emptyWithChain = one.bytes();
    emptyWithChain[entry + pfi::ENTRY_FILE_SIZE] = 0;
    Bytes trailing = one.bytes();
    trailing.push_back(0);
    const std::pair<const char*, Bytes> cases[] = {
        {"truncated", truncated},
        {"master block mark", badMark},
        {"signature", badSignature},
        {"empty file", Bytes()},
        {"name the handheld refuses", badName},
        {"empty file with a chain", emptyWithChain},
        {"bytes after the flash", trailing},
    };
    BoxRecorder boxes;
    for (const auto& c : cases) {
        const std::string image = m_scratch.file("image.pfi");
        writeFile(image, c.second);
        set("PIECEIF_IMAGE", image);
        EXPECT_NE(ismInit(), 0) << c.first;
        EXPECT_EQ(deviceConnect(g_boxes), -1) << c.first;
        EXPECT_EQ(boxes.take(), shown(kNoConnection)) << c.first;
        EXPECT_EQ(readFile(image), c.second) << c.first;
        DeleteFileA(image.c_str());
    }
    set("PIECEIF_IMAGE", m_scratch.file("missing.pfi"));
    EXPECT_NE(ismInit(), 0);
    set("PIECEIF_IMAGE", here()); // a folder
    EXPECT_NE(ismInit(), 0);
}

TEST_F(PieceIf, WritesAndTheirFailuresReachTheUser)
{
    const std::string image = makeImage(m_scratch.file("image.pfi"));
    set("PIECEIF_IMAGE", image);
    const std::string ok = m_scratch.file("ok.dat");
    const std::string other = m_scratch.file("other.dat");
    const std::string empty = m_scratch.file("empty.dat");
    const std::string big = m_scratch.file("big.dat");
    const std::string missing = m_scratch.file("missing.dat");
    writeFile(ok, pattern(5000, 2));
    writeFile(other, pattern(70000, 3));
    writeFile(empty, Bytes());
    writeFile(big, pattern(87 * 4096 + 1, 4));

    BoxRecorder boxes;
    ASSERT_EQ(deviceConnect(g_boxes), 0);
    ASSERT_EQ(deviceWriteFile(g_boxes, "log.dat", ok.c_str()), 0);
    EXPECT_TRUE(boxes.take().empty());

    struct Case {
        const char* name;
        const std::string* local;
        int result; // 0 for any other failure
        const char* message;
    } cases[] = {
        {"LOG.DAT", &ok, 1007, kBadName},     {"123456789.dat", &ok, 1007, kBadName},
        {"a.b.c", &ok, 1007, kBadName},       {"", &ok, 1007, kBadName},
        {"big", &big, 1005, kNoSpace},        {"log.dat", &missing, 0, kWriteFailed},
        {"log.dat", &empty, 0, kWriteFailed}, {"new", &empty, 0, kWriteFailed},
    };
    const Bytes before = readFile(image);
    for (const Case& c : cases) {
        const int rc = ismPFFSWrite(c.name, c.local->c_str());
        if (c.result != 0) {
            EXPECT_EQ(rc, c.result) << c.name;
        } else {
            EXPECT_TRUE(rc != 0 && rc != 1005 && rc != 1006 && rc != 1007) << c.name << " gave " << rc;
        }
        EXPECT_EQ(deviceWriteFile(g_boxes, c.name, c.local->c_str()), -1) << c.name;
        EXPECT_EQ(boxes.take(), shown(c.message)) << c.name;
        EXPECT_EQ(readFile(image), before) << c.name << ": a refused write changed the image";
    }

    // The same name again replaces the file.
    ASSERT_EQ(deviceWriteFile(g_boxes, "log.dat", other.c_str()), 0);
    EXPECT_FALSE(exists(image + ".tmp"));
    pfi::Image img;
    ASSERT_TRUE(pfi::loadImage(image.c_str(), &img));
    ASSERT_EQ(img.list().size(), 1u);
    Bytes back;
    ASSERT_TRUE(img.readFile("log.dat", &back));
    EXPECT_EQ(back, readFile(other));

    // An image that cannot be saved (its working file cannot be made) stays
    // as it was.
    const Bytes saved = readFile(image);
    ASSERT_TRUE(CreateDirectoryA((image + ".tmp").c_str(), nullptr));
    EXPECT_EQ(deviceWriteFile(g_boxes, "x", ok.c_str()), -1);
    EXPECT_EQ(boxes.take(), shown(kWriteFailed));
    EXPECT_EQ(readFile(image), saved);
    RemoveDirectoryA((image + ".tmp").c_str());

    // An image damaged behind the connection's back is not written.
    Bytes damaged = readFile(image);
    damaged[pfi::AREA_OFFSET + pfi::FAT_OFFSET] = 0; // the system sector's mark
    writeFile(image, damaged);
    EXPECT_EQ(deviceWriteFile(g_boxes, "x", ok.c_str()), -1);
    EXPECT_EQ(boxes.take(), shown(kWriteFailed));
    EXPECT_EQ(readFile(image), damaged);
}

TEST_F(PieceIf, FullDirectoryReachesTheUser)
{
    const std::string image = makeImage(m_scratch.file("image.pfi"), pfi::FLASH_2M);
    set("PIECEIF_IMAGE", image);
    const std::string local = m_scratch.file("local.dat");
    writeFile(local, pattern(10, 5));
    ASSERT_EQ(ismInit(), 0);
    for (int i = 0; i < 96; ++i) {
        ASSERT_EQ(ismPFFSWrite(("f" + std::to_string(i)).c_str(), local.c_str()), 0) << i;
    }
    const Bytes full = readFile(image);
    EXPECT_EQ(ismPFFSWrite("more", local.c_str()), 1006);
    BoxRecorder boxes;
    EXPECT_EQ(deviceWriteFile(g_boxes, "more", local.c_str()), -1);
    EXPECT_EQ(boxes.take(), shown(kDirFull));
    EXPECT_EQ(readFile(image), full);
}

// On a full handheld a file is replaced by one as large as its own room
// (as pfitool's add replaces it), and by no larger one.
TEST_F(PieceIf, ReplacementTakesTheRoomOfTheFileItReplaces)
{
    pfi::Image full = pfi::Image::blank(pfi::FLASH_512K);
    const Bytes big = pattern(86 * 4096, 10);
    const Bytes last = pattern(10, 11);
    ASSERT_EQ(full.writeFile("big", big.data(), big.size()), pfi::OK);
    ASSERT_EQ(full.writeFile("log.dat", last.data(), last.size()), pfi::OK);
    ASSERT_EQ(full.freeSectors(), 0);
    const std::string image = m_scratch.file("image.pfi");
    writeFile(image, full.bytes());
    set("PIECEIF_IMAGE", image);
    const std::string same = m_scratch.file("same.dat");
    const std::string larger = m_scratch.file("larger.dat");
    writeFile(same, pattern(4096, 12));
    writeFile(larger, pattern(4097, 13));

    BoxRecorder boxes;
    ASSERT_EQ(deviceConnect(g_boxes), 0);
    EXPECT_EQ(deviceWriteFile(g_boxes, "log.dat", same.c_str()), 0);
    EXPECT_TRUE(boxes.take().empty());
    const Bytes after = readFile(image);
    EXPECT_EQ(deviceWriteFile(g_boxes, "log.dat", larger.c_str()), -1);
    EXPECT_EQ(boxes.take(), shown(kNoSpace));
    EXPECT_EQ(readFile(image), after);
    ismExit();
    pfi::Image img;
    ASSERT_TRUE(pfi::loadImage(image.c_str(), &img));
    Bytes back;
    ASSERT_TRUE(img.readFile("log.dat", &back));
    EXPECT_EQ(back, pattern(4096, 12));
    ASSERT_TRUE(img.readFile("big", &back));
    EXPECT_EQ(back, big);
}

// Any result at all, forced through the library's test aid: 0 says
// nothing, three have their own message, every other one the general one.
TEST_F(PieceIf, EveryResultHasItsMessage)
{
    const std::string image = makeImage(m_scratch.file("image.pfi"));
    set("PIECEIF_IMAGE", image);
    const std::string local = m_scratch.file("local.dat");
    writeFile(local, pattern(10, 6));
    const struct {
        const char* forced;
        const char* message; // nullptr: none
    } cases[] = {
        {"0", nullptr},
        {"1005", kNoSpace},
        {"1006", kDirFull},
        {"1007", kBadName},
        {"1000", kWriteFailed},
        {"1001", kWriteFailed},
        {"1002", kWriteFailed},
        {"1004", kWriteFailed},
        {"1008", kWriteFailed},
        {"1", kWriteFailed},
        {"-1", kWriteFailed},
        {"-1007", kWriteFailed},
        {"2147483647", kWriteFailed},
        {"-2147483648", kWriteFailed},
    };
    BoxRecorder boxes;
    ASSERT_EQ(deviceConnect(g_boxes), 0);
    const Bytes before = readFile(image);
    for (const auto& c : cases) {
        set("PIECEIF_FORCE_WRITE", c.forced);
        EXPECT_EQ(ismPFFSWrite("a", local.c_str()), std::stoi(c.forced));
        EXPECT_EQ(deviceWriteFile(g_boxes, "a", local.c_str()), c.message ? -1 : 0) << c.forced;
        if (c.message) {
            EXPECT_EQ(boxes.take(), shown(c.message)) << c.forced;
        } else {
            EXPECT_TRUE(boxes.take().empty()) << c.forced;
        }
    }
    EXPECT_EQ(readFile(image), before);
}

TEST_F(PieceIf, CallTraceShowsTheOrderOfCalls)
{
    const std::string trace = m_scratch.file("calls.trace");
    const std::string image = makeImage(m_scratch.file("image.pfi"));
    const std::string local = m_scratch.file("local.dat");
    writeFile(local, pattern(10, 7));
    set("PIECEIF_TRACE", trace);

    // A failed connection, then the copy's closing call.
    set("PIECEIF_IMAGE", m_scratch.file("missing.pfi"));
    {
        BoxRecorder boxes;
        EXPECT_EQ(deviceConnect(g_boxes), -1);
        EXPECT_EQ(boxes.take(), shown(kNoConnection));
    }
    ismExit();

    set("PIECEIF_IMAGE", image);
    ASSERT_EQ(deviceConnect(g_boxes), 0);
    EXPECT_EQ(deviceWriteFile(g_boxes, "first.dat", local.c_str()), 0);
    EXPECT_EQ(deviceWriteFile(g_boxes, "second", local.c_str()), 0);
    ismExit();

    const std::vector<std::string> expected = {
        "ismInit 1000",
        "ismExit 0",
        "ismInit 0",
        "ismPFFSWrite first.dat " + local + " 0",
        "ismPFFSWrite second " + local + " 0",
        "ismExit 0",
    };
    EXPECT_EQ(lines(trace), expected);
}

TEST_F(PieceIf, PfitoolReadsWhatTheLibraryWrote)
{
    const std::string image = makeImage(m_scratch.file("image.pfi"));
    const std::string local = m_scratch.file("local.dat");
    const std::string out = m_scratch.file("out.dat");
    const std::string listing = m_scratch.file("listing.txt");
    const Bytes data = pattern(12345, 8);
    writeFile(local, data);
    set("PIECEIF_IMAGE", image);
    ASSERT_EQ(ismInit(), 0);
    ASSERT_EQ(ismPFFSWrite("thread.dat", local.c_str()), 0);
    ismExit();

    const std::string tool = "\"" + here() + "\\pfitool.exe\" ";
    ASSERT_EQ(run(tool + "list \"" + image + "\"", here(), listing), 0u);
    const std::vector<std::string> listed = lines(listing);
    ASSERT_EQ(listed.size(), 2u);
    std::istringstream row(listed[0]);
    std::string name;
    unsigned long size = 0;
    row >> name >> size;
    EXPECT_EQ(name, "thread.dat");
    EXPECT_EQ(size, data.size());

    ASSERT_EQ(run(tool + "extract \"" + image + "\" thread.dat \"" + out + "\"", here()), 0u);
    EXPECT_EQ(readFile(out), data);
    // To standard output, byte for byte (no CR added before a LF).
    DeleteFileA(out.c_str());
    ASSERT_EQ(run(tool + "extract \"" + image + "\" thread.dat -", here(), out), 0u);
    EXPECT_EQ(readFile(out), data);

    // The program's own device name, from a Windows path.
    const std::string named = m_scratch.folder("dir");
    const std::string threadLog = named + "\\Thread-Log.DAT";
    writeFile(threadLog, data);
    ASSERT_EQ(run(tool + "add --device-name \"" + image + "\" \"" + threadLog + "\"", here()), 0u);
    pfi::Image img;
    ASSERT_TRUE(pfi::loadImage(image.c_str(), &img));
    EXPECT_TRUE(img.find("thread_l.dat"));
    EXPECT_EQ(run(tool + "check \"" + image + "\"", here(), listing), 0u);
}

// pfitool.exe says why a file cannot be read or written: in the system's
// own words (here Japanese) where the system refused, in its own where what
// is there is no plain file to replace.
TEST_F(PieceIf, PfitoolSaysWhyAFileCannotBeUsed)
{
    pfi::Image made = pfi::Image::blank(pfi::FLASH_512K);
    const Bytes data = pattern(100, 9);
    ASSERT_EQ(made.writeFile("log.dat", data.data(), data.size()), pfi::OK);
    const std::string image = m_scratch.file("image.pfi");
    writeFile(image, made.bytes());
    const std::string missing = m_scratch.file("missing.pfi");
    const std::string folder = m_scratch.folder("folder");
    const std::string device = m_scratch.path() + "\\aux.dat";
    const std::string said = m_scratch.file("said.txt");
    const std::string tool = "\"" + here() + "\\pfitool.exe\" ";
    const struct {
        std::string args;
        std::string line;
    } cases[] = {
        {"list \"" + missing + "\"",
         "pfitool: " + missing + ": cannot be read: " + wholefile::systemText(ERROR_FILE_NOT_FOUND)},
        {"list \"" + folder + "\"", "pfitool: " + folder + ": cannot be read: Is a directory"},
        {"extract \"" + image + "\" log.dat \"" + folder + "\"",
         "pfitool: " + folder + ": cannot be written: Is a directory"},
        {"extract --force \"" + image + "\" log.dat \"" + device + "\"",
         "pfitool: " + device + ": cannot be written: Not a plain file"},
        {"create --force \"" + device + "\"", "pfitool: " + device + ": cannot be written: Not a plain file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(tool + c.args, here(), said), 1u) << c.args;
        EXPECT_EQ(lines(said), std::vector<std::string>{c.line}) << utf8(c.args.c_str());
    }
    EXPECT_EQ(readFile(image), made.bytes());
}

// Whether the file `path` appears within a minute.
bool appears(const std::string& path)
{
    for (int step = 0; step < 600 && !exists(path); ++step) {
        Sleep(100);
    }
    return exists(path);
}

std::string joined(const std::vector<std::string>& said)
{
    std::string text;
    for (const std::string& line : said) {
        text += line + "\n";
    }
    return text;
}

// The library holds the image for one program from ismInit to ismExit: a
// second program's ismInit waits a few seconds and answers 1010 (the
// library already in use), and the user is told that the handheld cannot be
// reached; nothing is written. A program killed while it holds the image
// holds it no more.
TEST_F(PieceIf, SecondProgramFindsTheLibraryInUse)
{
    const std::string image = makeImage(m_scratch.file("image.pfi"));
    const std::string local = m_scratch.file("local.dat");
    const std::string held = m_scratch.file("held");
    const std::string said = m_scratch.file("holder.txt");
    writeFile(local, pattern(100, 40));
    set("PIECEIF_IMAGE", image);
    HANDLE holder = start("\"" + here() + "\\pieceif_writer.exe\" --held \"" + held +
                              "\" --hold 120000 first.dat \"" + local + "\"",
                          here(), said);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(appears(held)) << joined(lines(said));
    const Bytes before = readFile(image);

    BoxRecorder boxes;
    EXPECT_EQ(deviceConnect(g_boxes), -1);
    EXPECT_EQ(boxes.take(), shown(kNoConnection));
    EXPECT_EQ(ismInit(), ISM_ERR_INUSE);
    EXPECT_NE(ismPFFSWrite("second.dat", local.c_str()), 0);
    EXPECT_EQ(readFile(image), before);

    ASSERT_TRUE(TerminateProcess(holder, 1));
    WaitForSingleObject(holder, 10000);
    CloseHandle(holder);
    ASSERT_EQ(deviceConnect(g_boxes), 0);
    EXPECT_EQ(deviceWriteFile(g_boxes, "second.dat", local.c_str()), 0);
    EXPECT_TRUE(boxes.take().empty());
    ismExit();
    pfi::Image img;
    ASSERT_TRUE(pfi::loadImage(image.c_str(), &img));
    EXPECT_TRUE(img.find("first.dat"));
    EXPECT_TRUE(img.find("second.dat"));
}

// pfitool changes no image that a program holds through the library: it
// waits a few seconds, says that the image is in use and exits 1, the image
// as it was; once the program has closed its connection, pfitool changes
// it. Connecting again without closing first is no second program.
TEST_F(PieceIf, PfitoolWaitsWhileAProgramHoldsTheImage)
{
    const std::string image = makeImage(m_scratch.file("image.pfi"));
    const std::string local = m_scratch.file("local.dat");
    const std::string said = m_scratch.file("said.txt");
    writeFile(local, pattern(200, 41));
    set("PIECEIF_IMAGE", image);
    ASSERT_EQ(ismInit(), 0);
    ASSERT_EQ(ismInit(), 0) << "the program's own hold stopped it";
    ASSERT_EQ(ismPFFSWrite("mine.dat", local.c_str()), 0);
    const Bytes held = readFile(image);

    const std::string add = "\"" + here() + "\\pfitool.exe\" add \"" + image + "\" \"" + local + "\"";
    EXPECT_EQ(run(add, here(), said), 1u);
    const std::string text = joined(lines(said));
    EXPECT_NE(text.find("in use by another program"), std::string::npos) << text;
    EXPECT_EQ(readFile(image), held);

    ismExit();
    EXPECT_EQ(run(add, here(), said), 0u) << joined(lines(said));
    pfi::Image img;
    ASSERT_TRUE(pfi::loadImage(image.c_str(), &img));
    EXPECT_TRUE(img.find("mine.dat"));
    EXPECT_TRUE(img.find("local.dat"));
}

// Creates a file whose name Windows and Wine would take for a device, by
// its literal path (the "\\?\" form judges no device names).
void writeLiteral(const std::string& path, const Bytes& b)
{
    const std::string literal = "\\\\?\\" + path;
    HANDLE h = CreateFileA(literal.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD wrote = 0;
    EXPECT_TRUE(WriteFile(h, b.data(), static_cast<DWORD>(b.size()), &wrote, nullptr));
    CloseHandle(h);
}

struct WriteCall {
    std::string name;
    std::string local;
    int result = -1;
};

DWORD WINAPI writeThread(void* arg)
{
    auto* call = static_cast<WriteCall*>(arg);
    call->result = ismPFFSWrite(call->name.c_str(), call->local.c_str());
    return 0;
}

// ismPFFSWrite on another thread; false when it has not returned within
// `seconds` (the thread is then left behind, blocked).
bool writeWithin(WriteCall* call, DWORD seconds)
{
    HANDLE t = CreateThread(nullptr, 0, writeThread, call, 0, nullptr);
    if (t == nullptr) {
        return false;
    }
    const bool done = WaitForSingleObject(t, seconds * 1000) == WAIT_OBJECT_0;
    CloseHandle(t);
    return done;
}

// A local file named like a device (aux, com1, in any case, with or without
// an extension, in any folder) is opened by the system as that device, and a
// serial port's read never returns: only a disk file is read.
TEST_F(PieceIf, FileNamedLikeADeviceIsNotRead)
{
    const std::string image = makeImage(m_scratch.file("image.pfi"));
    set("PIECEIF_IMAGE", image);
    const std::string dir = m_scratch.path();
    const std::string sub = m_scratch.folder("sub");
    const std::string locals[] = {
        dir + "\\aux.dat", dir + "\\com1.dat", sub + "\\AUX.DAT", dir + "\\Com1.Txt", dir + "\\aux",
    };
    for (const std::string& local : locals) {
        writeLiteral(local, pattern(100, 20));
    }
    const std::string ordinary = dir + "\\log.dat";
    writeFile(ordinary, pattern(100, 21));

    ASSERT_EQ(ismInit(), 0);
    const Bytes before = readFile(image);
    for (const std::string& local : locals) {
        auto* call = new WriteCall{"a.dat", local}; // leaked if it blocks
        ASSERT_TRUE(writeWithin(call, 20)) << local << ": the write blocked";
        EXPECT_TRUE(call->result != 0 && call->result != 1005 && call->result != 1006 && call->result != 1007)
            << local << " gave " << call->result;
        delete call;
        EXPECT_EQ(readFile(image), before) << local;
    }
    {
        BoxRecorder boxes;
        EXPECT_EQ(deviceWriteFile(g_boxes, "a.dat", locals[0].c_str()), -1);
        EXPECT_EQ(boxes.take(), shown(kWriteFailed));
    }
    // The files themselves are ordinary disk files and stay as they were.
    for (const std::string& local : locals) {
        Bytes back;
        EXPECT_TRUE(wholefile::readWholeFile(("\\\\?\\" + local).c_str(), &back, 1000)) << local;
        EXPECT_EQ(back, pattern(100, 20)) << local;
    }
    EXPECT_EQ(ismPFFSWrite("log.dat", ordinary.c_str()), 0);
    ismExit();
}

// A log that another program (the browser) holds open for writing is read
// all the same, byte for byte.
TEST_F(PieceIf, FileHeldOpenForWritingIsCopied)
{
    const std::string image = makeImage(m_scratch.file("image.pfi"));
    set("PIECEIF_IMAGE", image);
    const std::string local = m_scratch.file("local.dat");
    const Bytes data = pattern(6000, 22);
    writeFile(local, data);
    const struct {
        const char* what;
        DWORD access;
        DWORD share;
    } holders[] = {
        {"writer sharing read", GENERIC_WRITE, FILE_SHARE_READ},
        {"writer sharing read and write", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE},
        {"writer that may delete", GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE},
    };
    BoxRecorder boxes;
    ASSERT_EQ(deviceConnect(g_boxes), 0);
    for (const auto& h : holders) {
        HANDLE held = CreateFileA(local.c_str(), h.access, h.share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << h.what;
        EXPECT_EQ(deviceWriteFile(g_boxes, "held.dat", local.c_str()), 0) << h.what;
        CloseHandle(held);
        EXPECT_TRUE(boxes.take().empty()) << h.what;
        pfi::Image img;
        ASSERT_TRUE(pfi::loadImage(image.c_str(), &img)) << h.what;
        Bytes back;
        ASSERT_TRUE(img.readFile("held.dat", &back)) << h.what;
        EXPECT_EQ(back, data) << h.what;
    }
    ismExit();
}

// A read-only image is a handheld that cannot be written: the write fails
// as a write fails, and the image keeps its bytes and its attribute.
TEST_F(PieceIf, ReadOnlyImageIsNotWritten)
{
    const std::string image = makeImage(m_scratch.file("image.pfi"));
    set("PIECEIF_IMAGE", image);
    const std::string local = m_scratch.file("local.dat");
    writeFile(local, pattern(3000, 23));
    ASSERT_EQ(ismInit(), 0);
    ASSERT_EQ(ismPFFSWrite("first.dat", local.c_str()), 0);
    const Bytes before = readFile(image);
    ASSERT_TRUE(SetFileAttributesA(image.c_str(), FILE_ATTRIBUTE_READONLY));

    BoxRecorder boxes;
    EXPECT_EQ(deviceConnect(g_boxes), 0) << "a read-only image can still be looked at";
    for (const char* name : {"second.dat", "first.dat"}) {
        EXPECT_EQ(deviceWriteFile(g_boxes, name, local.c_str()), -1) << name;
        EXPECT_EQ(boxes.take(), shown(kWriteFailed)) << name;
        EXPECT_EQ(readFile(image), before) << name;
        EXPECT_NE(GetFileAttributesA(image.c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << name;
        EXPECT_FALSE(exists(image + ".tmp")) << name;
    }

    // Writable again, it is written again.
    ASSERT_TRUE(SetFileAttributesA(image.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(deviceWriteFile(g_boxes, "second.dat", local.c_str()), 0);
    ismExit();
}

// A save that was cut short (the program killed) leaves its working file
// beside the image. It is never taken for the image, and the next save
// clears it first.
TEST_F(PieceIf, StaleWorkingFileIsClearedAndNeverRead)
{
    const std::string local = m_scratch.file("local.dat");
    const Bytes data = pattern(5000, 24);
    writeFile(local, data);

    // What a kill can leave: part of a newer image, a whole newer image, or
    // nothing written yet; and a leftover that lost its write permission.
    pfi::Image newer = pfi::Image::blank(pfi::FLASH_512K);
    const Bytes other = pattern(100, 25);
    ASSERT_EQ(newer.writeFile("other.dat", other.data(), other.size()), pfi::OK);
    const Bytes whole = newer.bytes();
    const Bytes part(whole.begin(), whole.begin() + 70000);
    // An image whose name begins with a dot has a hidden working file under
    // Wine, which marks such files hidden.
    const struct {
        const char* what;
        const Bytes* leftover;
        const char* image;
    } cases[] = {
        {"part of an image", &part, "piece.pfi"},
        {"a whole image", &whole, "piece.pfi"},
        {"an empty file", nullptr, "piece.pfi"},
        {"a hidden leftover", &part, ".piece.pfi"},
    };
    const std::string dir = m_scratch.path();
    for (const auto& c : cases) {
        const std::string image = dir + "\\" + c.image;
        writeFile(image, pfi::Image::blank(pfi::FLASH_512K).bytes());
        const std::string tmp = image + ".tmp";
        writeFile(tmp, c.leftover != nullptr ? *c.leftover : Bytes());
        set("PIECEIF_IMAGE", image);
        ASSERT_EQ(ismInit(), 0) << c.what;
        EXPECT_EQ(ismPFFSWrite("log.dat", local.c_str()), 0) << c.what;
        ismExit();
        EXPECT_FALSE(exists(tmp)) << c.what;

        pfi::Image img;
        ASSERT_TRUE(pfi::loadImage(image.c_str(), &img)) << c.what;
        ASSERT_EQ(img.list().size(), 1u) << c.what;
        Bytes back;
        ASSERT_TRUE(img.readFile("log.dat", &back)) << c.what;
        EXPECT_EQ(back, data) << c.what;
        DeleteFileA(tmp.c_str());
        DeleteFileA(image.c_str());
    }
}

// How long a Linux command may take, in steps of kLinuxStepMs.
const int kLinuxSteps = 500;
const DWORD kLinuxStepMs = 20;

// Runs a Linux command line (sh, no double quotes in it) in the folder
// `dir`: the tests make real symbolic links as a user's `ln -s` does, and
// remove them with `rm` (Wine's own deletion of a link deletes the file it
// names). Wine starts a Linux program without a process to wait for, so the
// command leaves its exit status in a file beside it, awaited for at most
// kLinuxSteps steps (in a file named after the test, which may run beside
// others). The exit status; -1 when it did not come in time.
int runLinux(const std::string& command, const std::string& dir)
{
    const std::string name =
        std::string("pieceif_") + testing::UnitTest::GetInstance()->current_test_info()->name() + ".status";
    const std::string status = dir + "\\" + name;
    DeleteFileA(status.c_str());
    std::string line =
        "/bin/sh -c \"" + command + "; echo $? >" + name + ".part; mv " + name + ".part " + name + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) {
        return -1;
    }
    for (HANDLE h : {pi.hProcess, pi.hThread}) {
        if (h != nullptr && h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
        }
    }
    for (int step = 0; step < kLinuxSteps; ++step) {
        const std::vector<std::string> said = lines(status);
        if (!said.empty()) {
            DeleteFileA(status.c_str());
            return std::atoi(said[0].c_str());
        }
        Sleep(kLinuxStepMs);
    }
    return -1;
}

// What the link `name` in `dir` names, as readlink(1) says; empty for no
// link.
std::string linkTarget(const std::string& dir, const std::string& name)
{
    const std::string out = dir + "\\readlink.txt";
    runLinux("/bin/readlink " + name + " >readlink.txt", dir);
    const std::vector<std::string> said = lines(out);
    DeleteFileA(out.c_str());
    return said.empty() ? std::string() : said[0];
}

// The last component of a path.
std::string nameOf(const std::string& path)
{
    return path.substr(path.find_last_of('\\') + 1);
}

// Removes the folder `dir` with whatever is in it, links as links; true when
// it is gone.
bool removeFolder(const std::string& dir)
{
    return runLinux("/bin/rm -rf " + nameOf(dir), testfiles::folderOf(dir)) == 0 && !exists(dir);
}

// A new empty folder `dir`.
bool freshFolder(const std::string& dir)
{
    return removeFolder(dir) && CreateDirectoryA(dir.c_str(), nullptr);
}

// A working file beside the image that the library could not have made
// (a link to another file, to the image itself, to nothing; a folder; a
// second name of a file) is neither removed nor written through: every
// write fails as a write fails, and the image, the leftover and what it
// names stay as they are. Once it is gone, writes go through again.
TEST_F(PieceIf, LeftoverItCouldNotHaveMadeStopsEveryWrite)
{
    const std::string dir = m_scratch.file("dir");
    const std::string image = dir + "\\piece.pfi";
    const std::string tmp = image + ".tmp";
    const std::string victim = dir + "\\victim.txt";
    const std::string local = m_scratch.file("local.dat");
    writeFile(local, pattern(3000, 30));
    const struct {
        const char* what;
        const char* make; // a Linux command run in the folder, or null: a folder
        const char* link; // what the leftover names as a link
    } cases[] = {
        {"a link to another file", "/bin/ln -s victim.txt piece.pfi.tmp", "victim.txt"},
        {"a link to the image", "/bin/ln -s piece.pfi piece.pfi.tmp", "piece.pfi"},
        {"a link that names nothing", "/bin/ln -s gone.pfi piece.pfi.tmp", "gone.pfi"},
        {"a link to a folder", "/bin/ln -s sub piece.pfi.tmp", "sub"},
        {"a folder", nullptr, ""},
        {"a second name of another file", "/bin/ln victim.txt piece.pfi.tmp", ""},
    };
    BoxRecorder boxes;
    for (const auto& c : cases) {
        ASSERT_TRUE(freshFolder(dir)) << c.what;
        ASSERT_TRUE(CreateDirectoryA((dir + "\\sub").c_str(), nullptr)) << c.what;
        writeFile(dir + "\\sub\\inside.txt", pattern(10, 31));
        pfi::Image one = pfi::Image::blank(pfi::FLASH_512K);
        const Bytes first = pattern(100, 32);
        ASSERT_EQ(one.writeFile("first.dat", first.data(), first.size()), pfi::OK);
        writeFile(image, one.bytes());
        const Bytes victimBytes = pattern(500, 33);
        writeFile(victim, victimBytes);
        if (c.make != nullptr) {
            ASSERT_EQ(runLinux(c.make, dir), 0) << c.what;
        } else {
            ASSERT_TRUE(CreateDirectoryA(tmp.c_str(), nullptr)) << c.what;
        }
        set("PIECEIF_IMAGE", image);

        ASSERT_EQ(deviceConnect(g_boxes), 0) << c.what;
        for (const char* name : {"log.dat", "first.dat", "log.dat"}) {
            EXPECT_EQ(deviceWriteFile(g_boxes, name, local.c_str()), -1) << c.what << ": " << name;
            EXPECT_EQ(boxes.take(), shown(kWriteFailed)) << c.what << ": " << name;
            EXPECT_EQ(readFile(image), one.bytes()) << c.what << ": " << name;
            EXPECT_EQ(readFile(victim), victimBytes) << c.what << ": " << name;
            EXPECT_EQ(linkTarget(dir, "piece.pfi.tmp"), c.link) << c.what << ": " << name;
            EXPECT_EQ(runLinux("/usr/bin/test -e piece.pfi.tmp -o -L piece.pfi.tmp", dir), 0)
                << c.what << ": the leftover was removed";
            EXPECT_FALSE(exists(dir + "\\gone.pfi")) << c.what;
            EXPECT_EQ(readFile(dir + "\\sub\\inside.txt"), pattern(10, 31)) << c.what;
        }

        // Removed by hand (a link as a link: rm), it stops nothing.
        ASSERT_EQ(runLinux("/bin/rm -d piece.pfi.tmp", dir), 0) << c.what;
        EXPECT_EQ(deviceWriteFile(g_boxes, "log.dat", local.c_str()), 0) << c.what;
        EXPECT_TRUE(boxes.take().empty()) << c.what;
        ismExit();
        pfi::Image img;
        ASSERT_TRUE(pfi::loadImage(image.c_str(), &img)) << c.what;
        EXPECT_TRUE(img.find("log.dat")) << c.what;
        EXPECT_TRUE(img.find("first.dat")) << c.what;
        EXPECT_EQ(readFile(victim), victimBytes) << c.what;
        EXPECT_FALSE(exists(tmp)) << c.what;
    }
    EXPECT_TRUE(removeFolder(dir));
}

// An image that is a symbolic link is written where the link points (the
// emulator's own image, linked into place): its working file lies beside
// that image and replaces it there, and the link stays a link. A link that
// names nothing is no handheld, as a missing image is none.
TEST_F(PieceIf, ImageThatIsALinkIsWrittenWhereItPoints)
{
    const std::string dir = m_scratch.file("dir");
    const std::string emulator = dir + "\\emulator";
    ASSERT_TRUE(freshFolder(dir));
    ASSERT_TRUE(CreateDirectoryA(emulator.c_str(), nullptr));
    const std::string real = emulator + "\\hand.pfi";
    writeFile(real, pfi::Image::blank(pfi::FLASH_512K).bytes());
    ASSERT_EQ(runLinux("/bin/ln -s emulator/hand.pfi piece.pfi", dir), 0);
    ASSERT_EQ(runLinux("/bin/ln -s emulator/none.pfi dangling.pfi", dir), 0);
    const std::string local = m_scratch.file("local.dat");
    const Bytes data = pattern(6000, 34);
    writeFile(local, data);

    BoxRecorder boxes;
    set("PIECEIF_IMAGE", dir + "\\piece.pfi");
    ASSERT_EQ(deviceConnect(g_boxes), 0);
    ASSERT_EQ(deviceWriteFile(g_boxes, "log.dat", local.c_str()), 0);
    ASSERT_EQ(deviceWriteFile(g_boxes, "more.dat", local.c_str()), 0);
    EXPECT_TRUE(boxes.take().empty());
    ismExit();
    pfi::Image img;
    ASSERT_TRUE(pfi::loadImage(real.c_str(), &img));
    Bytes back;
    ASSERT_TRUE(img.readFile("log.dat", &back));
    EXPECT_EQ(back, data);
    EXPECT_TRUE(img.find("more.dat"));
    EXPECT_EQ(linkTarget(dir, "piece.pfi"), "emulator/hand.pfi");
    EXPECT_FALSE(exists(real + ".tmp"));
    EXPECT_FALSE(exists(dir + "\\piece.pfi.tmp"));

    set("PIECEIF_IMAGE", dir + "\\dangling.pfi");
    EXPECT_EQ(deviceConnect(g_boxes), -1);
    EXPECT_EQ(boxes.take(), shown(kNoConnection));
    EXPECT_NE(ismPFFSWrite("log.dat", local.c_str()), 0);
    EXPECT_FALSE(exists(emulator + "\\none.pfi"));
    EXPECT_EQ(linkTarget(dir, "dangling.pfi"), "emulator/none.pfi");

    ismExit();
    EXPECT_TRUE(removeFolder(dir));
}

// The settings arrive whole with Japanese characters in them (the image's
// path and the trace's); a value that the ANSI code page cannot express
// names no file at all, rather than the look-alike its nearest characters
// would name.
TEST_F(PieceIf, SettingsWithJapaneseCharactersArriveWhole)
{
    const std::string dir = m_scratch.folder("画像");
    const std::string traces = m_scratch.folder("画像\\記録");
    ASSERT_FALSE(traces.empty());
    const std::string image = dir + "\\hand.pfi";
    const std::string trace = traces + "\\calls.txt";
    writeFile(image, pfi::Image::blank(pfi::FLASH_512K).bytes());
    const std::string local = dir + "\\スレ.dat";
    writeFile(local, pattern(100, 35));

    BoxRecorder boxes;
    set("PIECEIF_IMAGE", image);
    set("PIECEIF_TRACE", trace);
    ASSERT_EQ(deviceConnect(g_boxes), 0);
    EXPECT_EQ(deviceWriteFile(g_boxes, "log.dat", local.c_str()), 0);
    ismExit();
    EXPECT_TRUE(boxes.take().empty());
    pfi::Image img;
    ASSERT_TRUE(pfi::loadImage(image.c_str(), &img));
    EXPECT_TRUE(img.find("log.dat"));
    const std::vector<std::string> expected = {"ismInit 0", "ismPFFSWrite log.dat " + local + " 0",
                                               "ismExit 0"};
    EXPECT_EQ(lines(trace), expected);

    // "café": no é in code page 932; "cafe" is a real image and trace folder.
    const std::string cafe = m_scratch.folder("cafe");
    ASSERT_FALSE(cafe.empty());
    writeFile(cafe + "\\hand.pfi", pfi::Image::blank(pfi::FLASH_512K).bytes());
    std::wstring accented(cafe.size(), L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, cafe.data(), static_cast<int>(cafe.size()), &accented[0],
                                      static_cast<int>(accented.size()));
    accented.resize(static_cast<std::size_t>(n));
    accented.back() = L'\u00e9';
    SetEnvironmentVariableW(L"PIECEIF_IMAGE", (accented + L"\\hand.pfi").c_str());
    SetEnvironmentVariableW(L"PIECEIF_TRACE", (accented + L"\\calls.txt").c_str());
    EXPECT_EQ(deviceConnect(g_boxes), -1);
    EXPECT_EQ(boxes.take(), shown(kNoConnection));
    EXPECT_FALSE(exists(cafe + "\\calls.txt"));
    ismExit();
}

// The library is an ordinary import: a program that uses it does not start
// where it is missing.
TEST_F(PieceIf, ProgramStartsOnlyBesideTheLibrary)
{
    const std::string dir = m_scratch.path();
    const std::string probe = dir + "\\pieceif_probe.exe";
    const std::string dll = dir + "\\pieceif.dll";
    ASSERT_TRUE(CopyFileA((here() + "\\pieceif_probe.exe").c_str(), probe.c_str(), FALSE));

    const DWORD without = run("\"" + probe + "\"", dir);
    EXPECT_NE(without, 0u);
    EXPECT_EQ(without, 0xC0000135u) << "expected: the library was not found";

    ASSERT_TRUE(CopyFileA((here() + "\\pieceif.dll").c_str(), dll.c_str(), FALSE));
    EXPECT_EQ(run("\"" + probe + "\"", dir), 0u);
}

} // namespace
