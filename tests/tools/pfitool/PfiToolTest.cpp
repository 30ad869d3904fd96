// pfitool's commands, their messages and exit codes.
#include "pieceif/image/PfiFile.h"
#include "pieceif/image/PfiImage.h"

#include "tests/support/ScratchDir.h"
#include "tests/support/TestBytes.h"
#include "tests/tools/pfitool/ToolSpawn.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using testfiles::ScratchDir;

struct ToolRun {
    // Stays -1 when the tool could not be started or waited for, or did not exit by itself, for
    // example when a signal ended it.
    int code;
    // Filled only when the streams are kept apart; after an interleaved run this and `err` are
    // empty and the text is in `output` alone.
    std::string out;    // standard output
    std::string err;    // standard error
    std::string output; // both: in the order written when `interleaved`
};

// The exit code of a run that had not ended after kRunSeconds, and was
// stopped: far longer than any command takes, far shorter than a test may.
const int kHung = -2;
const int kRunSeconds = 10;

// The exit code of the child `pid`, waited for at most kRunSeconds.
int exitCode(pid_t pid)
{
    int status = 0;
    for (int tick = 0; tick < kRunSeconds * 100; ++tick) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done != 0) {
            return done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return kHung;
}

// For tool(): standard output closed.
const char kClosed[] = "";

// Runs pfitool with the arguments `args`, without a shell (the build may
// lie in a folder whose path holds spaces or anything else), and collects
// what it wrote, each stream apart, or both into one when `interleaved`.
// With `stdoutTo`, standard output goes to that file instead ("/dev/full"),
// or nowhere for kClosed. A run that does not end soon is stopped (kHung).
ToolRun tool(const std::vector<std::string>& args, bool interleaved = false, const char* stdoutTo = nullptr)
{
    const ScratchDir written("pfitool-run");
    const std::string base = written.file("stream");
    ToolRun r{-1, "", "", ""};
    posix_spawn_file_actions_t streams;
    posix_spawn_file_actions_init(&streams);
    if (stdoutTo == nullptr) {
        posix_spawn_file_actions_addopen(&streams, 1, (base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    } else if (*stdoutTo == '\0') {
        posix_spawn_file_actions_addclose(&streams, 1);
    } else {
        posix_spawn_file_actions_addopen(&streams, 1, stdoutTo, O_WRONLY, 0);
    }
    if (interleaved) {
        posix_spawn_file_actions_adddup2(&streams, 1, 2);
    } else {
        posix_spawn_file_actions_addopen(&streams, 2, (base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    const pid_t pid = pfitooltest::spawnTool(args, &streams);
    if (pid >= 0) {
        r.code = exitCode(pid);
    }
    posix_spawn_file_actions_destroy(&streams);
    if (interleaved) {
        r.output = testfiles::fileText(base + ".out");
    } else {
        r.out = testfiles::fileText(base + ".out");
        r.err = testfiles::fileText(base + ".err");
        r.output = r.out + r.err;
    }
    return r;
}

Bytes readAll(const std::string& path)
{
    Bytes b;
    EXPECT_TRUE(wholefile::readWholeFile(path.c_str(), &b, 1u << 24)) << path;
    return b;
}

void writeAll(const std::string& path, const Bytes& b)
{
    ASSERT_TRUE(wholefile::writeNewFile(path.c_str(), b, true));
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(PfiTool, CreateAddListExtractDelete)
{
    const ScratchDir scratch("pfitool");
    const std::string img = scratch.file("image.pfi");
    const std::string local = scratch.file("Local-Data.bin");
    const std::string out = scratch.file("out.bin");
    Bytes data(9000);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    writeAll(local, data);

    EXPECT_EQ(tool({"create", img}).code, 0);
    // The new image must match the library's blank one byte for byte, not merely be readable.
    EXPECT_EQ(readAll(img), pfi::Image::blank(pfi::FLASH_512K).bytes());
    ToolRun r = tool({"create", img});
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(contains(r.output, "already exists")) << r.output;
    // Changing the size along with --force shows that the old image was really replaced: the 512K
    // one left in place would fail the next comparison.
    EXPECT_EQ(tool({"create", "--2mb", "--force", img}).code, 0);
    EXPECT_EQ(readAll(img), pfi::Image::blank(pfi::FLASH_2M).bytes());

    EXPECT_EQ(tool({"add", img, local, "log.dat"}).code, 0);
    r = tool({"list", img});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(contains(r.output, "log.dat")) << r.output;
    EXPECT_TRUE(contains(r.output, " 9000\n")) << r.output;
    // 9000 bytes need three sectors of 4096, as two hold only 8192. That leaves 471 - 3 = 468
    // sectors, or 468 * 4096 = 1916928 bytes, and one of the 96 directory entries is taken.
    EXPECT_TRUE(contains(r.output, "free: 1916928 bytes in 468 of 471 sectors, 95 of 96")) << r.output;

    EXPECT_EQ(tool({"extract", img, "log.dat", out}).code, 0);
    EXPECT_EQ(readAll(out), data);
    EXPECT_NE(tool({"extract", img, "none", out}).code, 0);

    r = tool({"add", img, local}); // its own name the handheld refuses
    EXPECT_NE(r.code, 0);

    EXPECT_EQ(tool({"delete", img, "log.dat"}).code, 0);
    // Deleting the only file must bring back every byte of a blank image, so the sectors it used
    // count here as well as its directory entry.
    EXPECT_EQ(readAll(img), pfi::Image::blank(pfi::FLASH_2M).bytes());
    EXPECT_NE(tool({"delete", img, "log.dat"}).code, 0);
    EXPECT_EQ(tool({"check", img}).code, 0);
}

TEST(PfiTool, DamagedImageIsReportedAndLeftAlone)
{
    const ScratchDir scratch("pfitool");
    const std::string img = scratch.file("image.pfi");
    const std::string local = scratch.file("data.bin");
    Bytes bad = pfi::Image::blank(pfi::FLASH_512K).bytes();
    // Cuts the last 100 bytes off an otherwise blank image, so the length is the only thing wrong
    // with it.
    bad.resize(bad.size() - 100);
    writeAll(img, bad);
    writeAll(local, Bytes(10, 1));
    for (const char* cmd : {"check", "list"}) {
        const ToolRun r = tool({cmd, img});
        EXPECT_NE(r.code, 0) << cmd;
        EXPECT_TRUE(contains(r.output, "truncated")) << r.output;
    }
    EXPECT_NE(tool({"add", img, local, "a"}).code, 0);
    EXPECT_NE(tool({"delete", img, "a"}).code, 0);
    // One comparison at the end covers all four commands: had any of them written to the image,
    // the bytes would differ.
    EXPECT_EQ(readAll(img), bad);
}

// Every wrong use says in one line what was wrong, and where the usage is,
// on standard error, and exits 2 without touching anything.
TEST(PfiTool, WrongUsageSaysWhatInOneLine)
{
    // Exit code 2 is kept for wrong usage, while a well-formed command that fails gives 1. The
    // names in these arguments are placeholders that the test never creates, so the usage has to
    // be judged before a file is looked for.
    const struct {
        std::vector<std::string> args;
        const char* what;
    } cases[] = {
        {{}, "no command given"},
        {{"frobnicate", "x"}, "unknown command frobnicate"},
        {{"list"}, "list takes one image"},
        {{"list", "a", "b"}, "list takes one image"},
        {{"check"}, "check takes one image"},
        {{"extract", "a", "b"}, "extract takes an image, a name and an output file (- for standard output)"},
        {{"extract", "a", "b", "c", "d"},
         "extract takes an image, a name and an output file (- for standard output)"},
        {{"create", "--3mb", "x"}, "create: unknown option --3mb"},
        {{"create"}, "create takes one image"},
        {{"add", "img"}, "add takes an image, a local file and optionally a name"},
        {{"add", "--device-name", "img", "local", "name"},
         "add: give either a name or --device-name, not both"},
        {{"add", "--force", "img", "local"}, "add: unknown option --force"},
        {{"delete", "img"}, "delete takes an image and one or more names"},
        {{"list", "--all", "img"}, "list: unknown option --all"},
    };
    for (const auto& c : cases) {
        // The empty argument list is a case of its own, and args[0] must not be read for it.
        const std::string shown = c.args.empty() ? "(none)" : c.args[0] + " ...";
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.code, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(r.err, std::string("pfitool: ") + c.what + "\nTry 'pfitool --help'.\n") << shown;
    }
}

TEST(PfiTool, HelpAndVersion)
{
    // A request for help wins over the rest of the command line: "list --help" names no image and
    // still exits 0.
    const std::vector<std::string> asks[] = {{"--help"}, {"-h"}, {"list", "--help"}, {"add", "-h", "a", "b"}};
    for (const auto& args : asks) {
        const ToolRun r = tool(args);
        EXPECT_EQ(r.code, 0) << args[0];
        // 21 is the length of "usage: pfitool create", so only the start of the output is
        // compared. The two numbers have to change together with their texts, here and in the
        // version check below.
        EXPECT_EQ(r.out.compare(0, 21, "usage: pfitool create"), 0) << args[0] << ":\n" << r.out;
        for (const char* command : {"list", "check", "extract", "add", "delete", "--version"}) {
            EXPECT_TRUE(contains(r.out, command)) << args[0] << ": " << command;
        }
        EXPECT_TRUE(contains(r.out, "replacing a file of that name")) << r.out;
        EXPECT_EQ(r.err, "") << args[0];
    }
    const ToolRun r = tool({"--version"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.compare(0, 8, "pfitool "), 0) << r.out;
    // "pfitool " and the final newline make 9 characters, so a longer output has at least one
    // character of version text between them.
    EXPECT_GT(r.out.size(), 9u);
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.err, "");
}

// An image holding `files` (name, contents), saved under `path`.
void makeImage(const std::string& path, const std::vector<std::pair<const char*, Bytes>>& files,
               pfi::FlashSize size = pfi::FLASH_512K)
{
    // Files go into a blank image in the order given, which is also the order in which tests later
    // count the directory entries. If one cannot be written, the helper returns before saving, and
    // whatever was at `path` stays there.
    pfi::Image img = pfi::Image::blank(size);
    for (const auto& f : files) {
        ASSERT_EQ(img.writeFile(f.first, f.second.data(), f.second.size()), pfi::OK) << f.first;
    }
    writeAll(path, img.bytes());
}

Bytes allBytes()
{
    Bytes b;
    // 20 rounds of 256 values make 5120 bytes, more than one sector of 4096, so a file with these
    // contents also exercises a chain of two sectors.
    for (int round = 0; round < 20; ++round) {
        // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the
        // loop.
        for (int c = 0; c < 256; ++c) {
            b.push_back(static_cast<std::uint8_t>(c));
        }
    }
    return b;
}

TEST(PfiTool, ExtractToStandardOutputAndNeverOverAFile)
{
    const ScratchDir scratch("pfitool");
    const std::string img = scratch.file("image.pfi");
    const std::string out = scratch.file("out.bin");
    const Bytes data = allBytes(); // every byte value, CR, LF and ^Z included
    makeImage(img, {{"log.dat", data}});

    ToolRun r = tool({"extract", img, "log.dat", "-"});
    EXPECT_EQ(r.code, 0);
    // The string is built from a range, not from a C string, so the zero bytes in the data are
    // compared too.
    EXPECT_EQ(r.out, std::string(data.begin(), data.end()));
    EXPECT_EQ(r.err, "");
    r = tool({"extract", img, "none", "-"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(contains(r.err, "no file named none")) << r.err;

    const Bytes old = {'o', 'l', 'd'};
    writeAll(out, old);
    r = tool({"extract", img, "log.dat", out});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, out + ": already exists (use --force to replace it)")) << r.err;
    EXPECT_EQ(readAll(out), old);
    // The option must work before the operands as well as after them.
    const std::vector<std::string> forced[] = {{"extract", "--force", img, "log.dat", out},
                                               {"extract", img, "log.dat", out, "--force"}};
    for (const auto& args : forced) {
        // The old contents are put back before each run; otherwise the second run could write
        // nothing and still pass on the result of the first.
        writeAll(out, old);
        EXPECT_EQ(tool(args).code, 0) << args[1];
        EXPECT_EQ(readAll(out), data) << args[1];
    }
    // After "--" nothing is an option.
    EXPECT_EQ(tool({"extract", "--", img, "log.dat", "-"}).out, std::string(data.begin(), data.end()));
}

// The output is never the image itself, whatever name leads to it (the
// image's own, another spelling, a symbolic link, a second name), with
// --force or without: nothing is written, and the image stays whole.
TEST(PfiTool, ExtractNeverWritesOverTheImage)
{
    const ScratchDir scratch("pfitool");
    const std::string img = scratch.file("image.pfi");
    makeImage(img, {{"log.dat", allBytes()}});
    const Bytes before = readAll(img);
    const std::string soft = scratch.file("soft.pfi");
    const std::string hard = scratch.file("hard.pfi");
    ASSERT_EQ(symlink(img.c_str(), soft.c_str()), 0);
    // A symbolic link can be recognised by resolving its path, but a hard link is an equal second
    // name for the same file. Comparing resolved paths would miss it; the identity of the file
    // itself has to be compared.
    ASSERT_EQ(link(img.c_str(), hard.c_str()), 0);
    for (const std::string& out : {img, scratch.path() + "/./image.pfi", soft, hard}) {
        for (const bool force : {false, true}) {
            std::vector<std::string> args = {"extract", img, "log.dat", out};
            if (force) {
                args.push_back("--force");
            }
            const ToolRun r = tool(args);
            EXPECT_EQ(r.code, 1) << out << " " << force;
            EXPECT_EQ(r.err, "pfitool: " + out + ": is the image itself; nothing written\n")
                << out << " " << force;
            EXPECT_EQ(readAll(img), before) << out << " " << force;
        }
    }
    // Through the link, the image can still be read.
    EXPECT_EQ(tool({"extract", soft, "log.dat", "-"}).code, 0);
}

TEST(PfiTool, DeleteTakesSeveralNamesAllOrNone)
{
    const ScratchDir scratch("pfitool");
    const std::string img = scratch.file("image.pfi");
    makeImage(img,
              {{"a", Bytes(10, 1)}, {"b.dat", Bytes(5000, 2)}, {"c", Bytes(10, 3)}, {"d", Bytes(10, 4)}});
    const Bytes before = readAll(img);

    // Names that exist stand before and between the missing ones, so the command must look up all
    // of them before it deletes the first. Both missing names have to be reported, not just the
    // one met first.
    ToolRun r = tool({"delete", img, "a", "missing", "c", "other"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "no file named missing")) << r.err;
    EXPECT_TRUE(contains(r.err, "no file named other")) << r.err;
    EXPECT_TRUE(contains(r.err, "nothing deleted")) << r.err;
    EXPECT_EQ(readAll(img), before);

    // "a" is given twice, and the second mention must not count as a missing file once the first
    // has been dealt with.
    EXPECT_EQ(tool({"delete", img, "a", "b.dat", "a", "c"}).code, 0);
    pfi::Image left;
    ASSERT_TRUE(pfi::loadImage(img.c_str(), &left));
    ASSERT_EQ(left.list().size(), 1u);
    EXPECT_EQ(left.list()[0].name, "d");
    // A 512K image has 87 sectors for files, and the 10 bytes of "d" take one. The two sectors of
    // "b.dat" and those of the other deleted files must therefore be free again.
    EXPECT_EQ(left.freeSectors(), 86);
}

// --device-name gives the local file the name the program's plain copy
// gives it.
TEST(PfiTool, AddTakesTheProgramsDeviceName)
{
    const ScratchDir scratch("pfitool");
    // In the first case the letters become small, the hyphen becomes an underscore and
    // "thread_log" is cut to 8 characters. In the third only the last dot separates the extension:
    // "a.b" becomes "a_b", and "html" is cut to 3. The last case shows that folders in the path
    // play no part.
    const struct {
        const char* local;
        const char* device;
    } cases[] = {
        {"Thread-Log.DAT", "thread_l.dat"},
        {"1234567890.dat", "12345678.dat"},
        {"a.b.html", "a_b.htm"},
        {"sub/2chlog", "2chlog"},
    };
    const std::string dir = scratch.folder("dir");
    ASSERT_FALSE(scratch.folder("dir/sub").empty());
    const std::string img = scratch.file("image.pfi");
    for (const auto& c : cases) {
        // Each case starts from an empty image, so the one entry found afterwards can only come
        // from this add.
        makeImage(img, {});
        const std::string local = dir + "/" + c.local;
        writeAll(local, Bytes(100, 7));
        ToolRun r = tool({"add", "--device-name", img, local});
        EXPECT_EQ(r.code, 0) << c.local << ": " << r.err;
        pfi::Image back;
        ASSERT_TRUE(pfi::loadImage(img.c_str(), &back)) << c.local;
        ASSERT_EQ(back.list().size(), 1u) << c.local;
        EXPECT_EQ(back.list()[0].name, c.device) << c.local;
    }

    // Without it the file's own name is used, and refused here.
    makeImage(img, {});
    const std::string local = dir + "/Thread-Log.DAT";
    writeAll(local, Bytes(100, 7));
    const Bytes before = readAll(img);
    const ToolRun r = tool({"add", img, local});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "Thread-Log.DAT: the handheld refuses this name")) << r.err;
    EXPECT_TRUE(contains(r.err, "--device-name")) << r.err;
    EXPECT_EQ(readAll(img), before);
}

// On a nearly full image a file is replaced by one as large as the room it
// leaves and the free sectors together, as the device library replaces it;
// a refused add says why in words and leaves the image as it was.
TEST(PfiTool, AddReplacesInTheRoomOfTheReplacedFile)
{
    const ScratchDir scratch("pfitool");
    const std::string img = scratch.file("image.pfi");
    const std::string local = scratch.file("data.bin");
    // 87 sectors: "big" 80, "log.dat" 6, one free.
    makeImage(img, {{"big", Bytes(80 * 4096, 1)}, {"log.dat", Bytes(6 * 4096, 2)}});
    // The cases build on each other, so their order matters. The first fills the image (80 + 7
    // sectors), and one byte more would need an eighth sector. Shrinking "log.dat" to 100 bytes
    // leaves it one sector and frees 6, too few for the 7 of "new.dat" but enough for "big" to
    // grow to 80 + 6 = 86.
    const struct {
        const char* name;
        std::size_t size;
        int code;
        const char* said; // on standard error, after "pfitool: "
    } cases[] = {
        {"log.dat", 7 * 4096, 0, ""},
        {"log.dat", 7 * 4096 + 1, 1, "log.dat: the file does not fit into the free sectors\n"},
        {"big", 80 * 4096, 0, ""},
        {"log.dat", 100, 0, ""},
        {"new.dat", 7 * 4096, 1, "new.dat: the file does not fit into the free sectors\n"},
        {"big", 86 * 4096, 0, ""},
        {"Big", 10, 1,
         "Big: the handheld refuses this name (1 to 8 of 0-9 a-z _, optionally '.' and 1 to 3 more; "
         "--device-name makes one)\n"},
        {"log.dat", 0, 1, "log.dat: the file cannot be written (the handheld stores no empty file)\n"},
    };
    for (const auto& c : cases) {
        // The fill is the low byte of the size: 0 for whole sectors and 100 for the small file.
        // Either differs from the 1 and 2 the image began with, so old contents left in place
        // would be noticed.
        const Bytes data(c.size, static_cast<std::uint8_t>(c.size));
        writeAll(local, data);
        const Bytes before = readAll(img);
        const ToolRun r = tool({"add", img, local, c.name});
        EXPECT_EQ(r.code, c.code) << c.name << " " << c.size;
        EXPECT_EQ(r.err, c.code == 0 ? std::string() : std::string("pfitool: ") + c.said)
            << c.name << " " << c.size;
        pfi::Image back;
        ASSERT_TRUE(pfi::loadImage(img.c_str(), &back)) << c.name << " " << c.size;
        if (c.code != 0) {
            EXPECT_EQ(back.bytes(), before) << c.name << " " << c.size;
            // After a refusal there is nothing to read back, and "new.dat" or "Big" would not be
            // found in the image at all.
            continue;
        }
        Bytes read;
        ASSERT_TRUE(back.readFile(c.name, &read));
        EXPECT_EQ(read, data) << c.name << " " << c.size;
        // Still two files: an add under an existing name must take over its entry, not make a
        // second one.
        EXPECT_EQ(back.list().size(), 2u);
    }
    // A full directory, in words too.
    std::vector<std::pair<const char*, Bytes>> files;
    std::vector<std::string> names;
    for (int i = 0; i < 96; ++i) {
        names.push_back("f" + std::to_string(i));
    }
    // The pairs keep pointers into the strings of `names`, so that vector is filled completely
    // first. Growing it later could move the strings and leave the pointers dangling.
    for (const std::string& n : names) {
        files.emplace_back(n.c_str(), Bytes(1, 1));
    }
    // The larger image is needed for the directory to fill first: 96 files of one sector each fit
    // into its 471 sectors, but a 512K image would run out at 87.
    makeImage(img, files, pfi::FLASH_2M);
    writeAll(local, Bytes(10, 3));
    const ToolRun r = tool({"add", img, local, "more"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "pfitool: more: the directory is full\n");
}

// A damaged image: list shows the files that can still be read, then the
// damage, and fails; check names every fault and fails; both report the
// damage on standard error, in the same lines.
TEST(PfiTool, DamagedImageListsWhatCanBeRead)
{
    const ScratchDir scratch("pfitool");
    const std::string img = scratch.file("image.pfi");
    pfi::Image made = pfi::Image::blank(pfi::FLASH_512K);
    // Each file of 5000 bytes takes two sectors, so the first two files use sectors 1 to 4 and the
    // chain of "zero" starts at sector 5, the number in the message expected below.
    for (const char* name : {"keep.dat", "r1.bin", "zero"}) {
        const Bytes data(5000, 9);
        ASSERT_EQ(made.writeFile(name, data.data(), data.size()), pfi::OK);
    }
    Bytes b = made.bytes();
    // Entry 1 "r1.bin" renamed; entry 2 "zero": size 0, its chain kept.
    const std::size_t entry1 = pfi::AREA_OFFSET + pfi::DIR_OFFSET + pfi::DIR_ENTRY_SIZE;
    // The new name is as long as the old one, so six bytes replace it exactly and the rest of the
    // entry stays as it was.
    std::memcpy(&b[entry1 + pfi::ENTRY_NAME], "R1.BIN", 6);
    // One entry further on is entry 2. Only its size is cleared; its first sector and its chain
    // remain, and that contradiction is the fault.
    pfi::put32(&b[entry1 + pfi::DIR_ENTRY_SIZE + pfi::ENTRY_FILE_SIZE], 0);
    b.push_back(0);
    writeAll(img, b);

    // The order is part of the check: first the fault of the image as a whole, then the entries in
    // directory order, then the count.
    const std::string damage =
        "pfitool: " + img + ": damaged: 1 bytes after the end of the flash\n" + "pfitool: " + img +
        ": damaged: entry 1 \"R1.BIN\": the handheld refuses this name\n" + "pfitool: " + img +
        ": damaged: entry 2 \"zero\": the size is 0 but the entry has a chain from sector 5\n" +
        "pfitool: " + img + ": damaged, 3 faults\n";
    ToolRun r = tool({"list", img});
    EXPECT_EQ(r.code, 1);
    // Only the undamaged entry is listed, and the line about free space that a sound image gets is
    // left out.
    EXPECT_EQ(r.out, "keep.dat         5000\n");
    EXPECT_EQ(r.err, damage);
    // Separate files cannot show which stream was written first, so the tool runs again with both
    // in one. Output to a file is normally buffered while standard error is not, so the listing
    // has to be flushed before the damage is reported.
    r = tool({"list", img}, true);
    EXPECT_EQ(r.output, "keep.dat         5000\n" + damage) << "the files come first";

    r = tool({"check", img});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, damage);
    EXPECT_EQ(readAll(img), b);
}

// From a damaged image, extract writes a file whose own chain is sound,
// byte for byte, says that the image is damaged, and exits 1; a file that
// is damaged itself is not written at all.
TEST(PfiTool, ExtractRescuesASoundFileFromADamagedImage)
{
    const ScratchDir scratch("pfitool");
    const std::string img = scratch.file("image.pfi");
    const std::string out = scratch.file("out.bin");
    pfi::Image made = pfi::Image::blank(pfi::FLASH_512K);
    const Bytes keep = allBytes();
    const Bytes lost(9000, 7);
    ASSERT_EQ(made.writeFile("keep.dat", keep.data(), keep.size()), pfi::OK);
    ASSERT_EQ(made.writeFile("lost.dat", lost.data(), lost.size()), pfi::OK);
    Bytes b = made.bytes();
    const std::size_t fat = pfi::AREA_OFFSET + pfi::FAT_OFFSET;
    const pfi::FileInfo second = made.list()[1];
    // The link of a sector lies at its number times the link size. Here the first sector of
    // "lost.dat" names itself as the next one, so following the chain never reaches an end; the
    // links of "keep.dat" are not touched.
    pfi::put16(&b[fat + pfi::LINK_SIZE * second.firstSector], second.firstSector); // a loop
    writeAll(img, b);
    const std::string damage = "pfitool: " + img +
                               ": damaged: entry 1 \"lost.dat\": the chain runs in a loop\n" +
                               "pfitool: " + img + ": damaged, 1 fault\n";

    std::remove(out.c_str());
    ToolRun r = tool({"extract", img, "keep.dat", out});
    // The exit code is 1 although the file was written in full, so a caller still learns that the
    // image is damaged.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, damage + "pfitool: keep.dat: its own chain is sound, and it was written whole\n");
    EXPECT_EQ(readAll(out), keep);
    r = tool({"extract", img, "keep.dat", "-"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, std::string(keep.begin(), keep.end()));

    // The rescue above left a file under this name. It has to go, or the command could stop
    // because the output exists, and the check for a missing file below would fail.
    std::remove(out.c_str());
    r = tool({"extract", img, "lost.dat", out});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, damage + "pfitool: lost.dat: damaged itself; nothing written\n");
    EXPECT_NE(access(out.c_str(), F_OK), 0);
    // Extracting reports damage but must not repair it, so the loop is still in the image.
    EXPECT_EQ(readAll(img), b);
}

// What the tests below put at a path that a command reads or writes.
enum class Thing {
    NOTHING,
    FOLDER,
    FIFO,
    SOCKET,
    DEVICE, // a character device (null's numbers); only root can make one
    LINK_TO_FIFO,
    IN_MISSING_FOLDER,
    HUGE, // a plain file larger than any image or local file read (sparse)
};

// Puts `thing` at `path` (IN_MISSING_FOLDER: a path below it); the path,
// or an empty text when it cannot be made here (a device but by root, a
// socket whose path is longer than a socket's address holds).
std::string make(Thing thing, const std::string& path)
{
    switch (thing) {
    case Thing::NOTHING:
        return path;
    case Thing::FOLDER:
        return mkdir(path.c_str(), 0755) == 0 ? path : "";
    case Thing::FIFO:
        return mkfifo(path.c_str(), 0644) == 0 ? path : "";
    case Thing::SOCKET: {
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        if (path.size() >= sizeof addr.sun_path) {
            return "";
        }
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(s);
        return bound ? path : "";
    }
    case Thing::DEVICE:
        return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? path : "";
    case Thing::LINK_TO_FIFO:
        return mkfifo((path + ".fifo").c_str(), 0644) == 0 &&
                       symlink((path + ".fifo").c_str(), path.c_str()) == 0
                   ? path
                   : "";
    case Thing::IN_MISSING_FOLDER:
        return path + "-missing/file";
    case Thing::HUGE: {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        const bool sized = fd >= 0 && ftruncate(fd, 65 << 20) == 0;
        close(fd);
        return sized ? path : "";
    }
    }
    return "";
}

// What is at `path`, and what it names through links, to see that nothing
// changed either.
std::string shape(const std::string& path)
{
    struct stat own;
    struct stat named;
    const bool is = lstat(path.c_str(), &own) == 0;
    const bool names = stat(path.c_str(), &named) == 0;
    return (is ? std::to_string(own.st_mode) + " " + std::to_string(own.st_ino) : "none") + " / " +
           (names ? std::to_string(named.st_mode) + " " + std::to_string(named.st_ino) : "none");
}

// A path that is no plain file, as the image or the local file, is refused
// at once with the reason, as coreutils say it, and left as it is: no open
// of a FIFO or a device ever waits.
TEST(PfiTool, WhatIsReadMustBeAPlainFile)
{
    const struct {
        Thing thing;
        const char* what;
        const char* reason;
    } things[] = {
        {Thing::NOTHING, "nothing", "No such file or directory"},
        {Thing::FOLDER, "a folder", "Is a directory"},
        {Thing::FIFO, "a FIFO", "Not a plain file"},
        {Thing::SOCKET, "a socket", "Not a plain file"},
        {Thing::DEVICE, "a device", "Not a plain file"},
        {Thing::LINK_TO_FIFO, "a link to a FIFO", "Not a plain file"},
        {Thing::IN_MISSING_FOLDER, "a missing folder", "No such file or directory"},
        {Thing::HUGE, "a huge file", "File too large"},
    };
    const ScratchDir scratch("pfitool");
    const std::string img = scratch.file("image.pfi");
    const std::string local = scratch.file("local.dat");
    const std::string out = scratch.file("out.bin");
    makeImage(img, {{"log.dat", Bytes(100, 1)}});
    writeAll(local, Bytes(100, 2));
    const Bytes before = readAll(img);
    const struct {
        std::vector<std::string> args; // "P" stands for the path
        const char* most;              // after "File too large"
    } uses[] = {
        {{"list", "P"}, " (more than 17 MiB)"},
        {{"check", "P"}, " (more than 17 MiB)"},
        {{"extract", "P", "log.dat", out}, " (more than 17 MiB)"},
        {{"add", "P", local}, " (more than 17 MiB)"},
        {{"delete", "P", "log.dat"}, " (more than 17 MiB)"},
        {{"add", img, "P", "new.dat"}, " (more than 64 MiB)"},
    };
    int made = 0;
    for (const auto& t : things) {
        for (const auto& use : uses) {
            const ScratchDir place("pfitool-thing");
            const std::string path = make(t.thing, place.file("thing"));
            if (path.empty()) {
                ASSERT_TRUE(t.thing == Thing::DEVICE || t.thing == Thing::SOCKET)
                    << t.what << " cannot be made";
                continue; // not root, or a temporary folder too deep for a socket's path
            }
            ++made;
            std::vector<std::string> args = use.args;
            for (std::string& a : args) {
                a = a == "P" ? path : a;
            }
            const std::string shown =
                std::string(t.what) + ", " + args[0] + (args[1] == path ? "" : " LOCAL");
            const std::string was = shape(path);
            const ToolRun r = tool(args);
            EXPECT_EQ(r.code, 1) << shown;
            EXPECT_EQ(r.out, "") << shown;
            EXPECT_EQ(r.err, "pfitool: " + path + ": cannot be read: " + t.reason +
                                 (t.thing == Thing::HUGE ? use.most : "") + "\n")
                << shown;
            EXPECT_EQ(shape(path), was) << shown;
            EXPECT_NE(access(out.c_str(), F_OK), 0) << shown;
        }
    }
    EXPECT_GE(made, 6 * 6);
    EXPECT_EQ(readAll(img), before);
}

// An output that exists and is no plain file (a folder, a FIFO, a socket, a
// device, a link to one) is refused with the reason, with --force or
// without, and stays what it was; so is one in a folder that is not there.
// A folder gets no advice to use --force.
TEST(PfiTool, WhatIsWrittenReplacesOnlyAPlainFile)
{
    const struct {
        Thing thing;
        const char* what;
        const char* reason;
    } things[] = {
        {Thing::FOLDER, "a folder", "Is a directory"},
        {Thing::FIFO, "a FIFO", "Not a plain file"},
        {Thing::SOCKET, "a socket", "Not a plain file"},
        {Thing::DEVICE, "a device", "Not a plain file"},
        {Thing::LINK_TO_FIFO, "a link to a FIFO", "Not a plain file"},
        {Thing::IN_MISSING_FOLDER, "a missing folder", "No such file or directory"},
    };
    const ScratchDir scratch("pfitool");
    const std::string img = scratch.file("image.pfi");
    makeImage(img, {{"log.dat", Bytes(100, 1)}});
    const std::vector<std::string> uses[] = {
        {"extract", img, "log.dat", "P"},
        {"extract", "--force", img, "log.dat", "P"},
        {"create", "P"},
        {"create", "--force", "P"},
    };
    for (const auto& t : things) {
        for (const auto& use : uses) {
            const ScratchDir place("pfitool-thing");
            const std::string path = make(t.thing, place.file("thing"));
            if (path.empty()) {
                ASSERT_TRUE(t.thing == Thing::DEVICE || t.thing == Thing::SOCKET)
                    << t.what << " cannot be made";
                continue; // not root, or a temporary folder too deep for a socket's path
            }
            std::vector<std::string> args = use;
            for (std::string& a : args) {
                a = a == "P" ? path : a;
            }
            const std::string shown = std::string(t.what) + ", " + args[0] + " " + args[1];
            const std::string was = shape(path);
            const ToolRun r = tool(args);
            EXPECT_EQ(r.code, 1) << shown;
            EXPECT_EQ(r.err, "pfitool: " + path + ": cannot be written: " + t.reason + "\n") << shown;
            EXPECT_EQ(shape(path), was) << shown;
        }
    }
}

// A link to a plain file is an existing file: replaced only with --force,
// and then where it points, the link staying.
TEST(PfiTool, OutputThroughALinkIsWrittenWhereItPoints)
{
    const ScratchDir scratch("pfitool");
    const std::string img = scratch.file("image.pfi");
    const std::string real = scratch.file("real.bin");
    const std::string link = scratch.file("link.bin");
    const Bytes data = allBytes();
    makeImage(img, {{"log.dat", data}});
    const Bytes old = {'o', 'l', 'd'};
    writeAll(real, old);
    ASSERT_EQ(symlink("real.bin", link.c_str()), 0);

    ToolRun r = tool({"extract", img, "log.dat", link});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "pfitool: " + link + ": already exists (use --force to replace it)\n");
    EXPECT_EQ(readAll(real), old);
    r = tool({"create", link});
    EXPECT_EQ(r.err, "pfitool: " + link + ": already exists (use --force to replace it)\n");
    EXPECT_EQ(readAll(real), old);

    EXPECT_EQ(tool({"extract", "--force", img, "log.dat", link}).code, 0);
    EXPECT_EQ(readAll(real), data);
    EXPECT_EQ(tool({"create", "--force", link}).code, 0);
    EXPECT_EQ(readAll(real), pfi::Image::blank(pfi::FLASH_512K).bytes());
    char named[64] = {};
    EXPECT_EQ(readlink(link.c_str(), named, sizeof named - 1), 8);
    EXPECT_STREQ(named, "real.bin");
}

// "-" names standard input nowhere: it is refused, not read, and not taken
// for a file of that name.
TEST(PfiTool, StandardInputIsNotRead)
{
    const ScratchDir scratch("pfitool");
    const std::string img = scratch.file("image.pfi");
    const std::string local = scratch.file("local.dat");
    makeImage(img, {{"log.dat", Bytes(100, 1)}});
    writeAll(local, Bytes(100, 2));
    const Bytes before = readAll(img);
    const std::vector<std::string> uses[] = {
        {"list", "-"},
        {"check", "-"},
        {"extract", "-", "log.dat", "-"},
        {"add", "-", local},
        {"delete", "-", "log.dat"},
        {"add", img, "-", "new.dat"},
    };
    for (const auto& args : uses) {
        const ToolRun r = tool(args);
        EXPECT_EQ(r.code, 1) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_EQ(r.err, "pfitool: -: standard input is not read; name a file (./- for a file named -)\n")
            << args[0];
    }
    EXPECT_EQ(readAll(img), before);
}

// Every command that writes to standard output fails, with the reason, when
// what it wrote did not arrive (a full device, a closed output); one that
// writes nothing there is not troubled by it.
TEST(PfiTool, OutputThatDoesNotArriveFails)
{
    const ScratchDir scratch("pfitool");
    const std::string img = scratch.file("image.pfi");
    const std::string local = scratch.file("local.dat");
    makeImage(img, {{"log.dat", allBytes()}}); // more than one buffer of standard output
    writeAll(local, Bytes(100, 2));
    const struct {
        const char* to;
        const char* reason;
    } outputs[] = {
        {"/dev/full", "No space left on device"},
        {kClosed, "Bad file descriptor"},
    };
    const std::vector<std::string> writers[] = {
        {"list", img}, {"check", img}, {"--help"}, {"-h"}, {"--version"}, {"extract", img, "log.dat", "-"},
    };
    for (const auto& o : outputs) {
        for (const auto& args : writers) {
            const ToolRun r = tool(args, false, o.to);
            EXPECT_EQ(r.code, 1) << args[0] << " > " << o.to;
            EXPECT_EQ(r.err, std::string("pfitool: standard output cannot be written: ") + o.reason + "\n")
                << args[0] << " > " << o.to;
        }
        const std::string out = scratch.file("out.bin");
        const std::vector<std::string> silent[] = {
            {"create", scratch.file("new.pfi")},
            {"add", img, local, "new.dat"},
            {"delete", img, "new.dat"},
            {"extract", img, "log.dat", out},
        };
        for (const auto& args : silent) {
            const ToolRun r = tool(args, false, o.to);
            EXPECT_EQ(r.code, 0) << args[0] << " > " << o.to;
            EXPECT_EQ(r.err, "") << args[0] << " > " << o.to;
        }
        std::remove(scratch.file("new.pfi").c_str());
        std::remove(out.c_str());
    }
}

} // namespace
