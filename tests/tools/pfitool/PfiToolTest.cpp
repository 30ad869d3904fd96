// pfitool's commands, their messages and exit codes.
#include "pieceif/image/PfiFile.h"
#include "pieceif/image/PfiImage.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

using Bytes = std::vector<std::uint8_t>;
using testfiles::ScratchDir;

struct ToolRun {
    int code;
    std::string out;    // standard output
    std::string err;    // standard error
    std::string output; // both: in the order written when `interleaved`
};

std::string slurp(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            text.append(buf, n);
        }
        std::fclose(f);
    }
    return text;
}

// The tool's path as the system names it, in UTF-8: an ordinary literal
// would be turned into code page 932, the execution character set.
const char kToolPath[] = u8"" PFITOOL_PATH;

// Runs pfitool with the arguments `args`, without a shell (the build may
// lie in a folder whose path holds spaces or anything else), and collects
// what it wrote, each stream apart, or both into one when `interleaved`.
ToolRun tool(const std::vector<std::string>& args, bool interleaved = false)
{
    const ScratchDir written("pfitool-run");
    const std::string base = written.file("stream");
    ToolRun r{-1, "", "", ""};
    posix_spawn_file_actions_t streams;
    posix_spawn_file_actions_init(&streams);
    posix_spawn_file_actions_addopen(&streams, 1, (base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (interleaved) {
        posix_spawn_file_actions_adddup2(&streams, 1, 2);
    } else {
        posix_spawn_file_actions_addopen(&streams, 2, (base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    std::vector<std::string> words = {kToolPath};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(&w[0]);
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, kToolPath, &streams, nullptr, argv.data(), environ) == 0 &&
        waitpid(pid, &status, 0) == pid) {
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&streams);
    if (interleaved) {
        r.output = slurp(base + ".out");
    } else {
        r.out = slurp(base + ".out");
        r.err = slurp(base + ".err");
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
    EXPECT_EQ(readAll(img), pfi::Image::blank(pfi::FLASH_512K).bytes());
    ToolRun r = tool({"create", img});
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(contains(r.output, "already exists")) << r.output;
    EXPECT_EQ(tool({"create", "--2mb", "--force", img}).code, 0);
    EXPECT_EQ(readAll(img), pfi::Image::blank(pfi::FLASH_2M).bytes());

    EXPECT_EQ(tool({"add", img, local, "log.dat"}).code, 0);
    r = tool({"list", img});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(contains(r.output, "log.dat")) << r.output;
    EXPECT_TRUE(contains(r.output, " 9000\n")) << r.output;
    EXPECT_TRUE(contains(r.output, "free: 1916928 bytes in 468 of 471 sectors, 95 of 96")) << r.output;

    EXPECT_EQ(tool({"extract", img, "log.dat", out}).code, 0);
    EXPECT_EQ(readAll(out), data);
    EXPECT_NE(tool({"extract", img, "none", out}).code, 0);

    r = tool({"add", img, local}); // its own name the handheld refuses
    EXPECT_NE(r.code, 0);

    EXPECT_EQ(tool({"delete", img, "log.dat"}).code, 0);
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
    EXPECT_EQ(readAll(img), bad);
}

// Every wrong use says in one line what was wrong, and where the usage is,
// on standard error, and exits 2 without touching anything.
TEST(PfiTool, WrongUsageSaysWhatInOneLine)
{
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
        const std::string shown = c.args.empty() ? "(none)" : c.args[0] + " ...";
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.code, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(r.err, std::string("pfitool: ") + c.what + "\nTry 'pfitool --help'.\n") << shown;
    }
}

TEST(PfiTool, HelpAndVersion)
{
    const std::vector<std::string> asks[] = {{"--help"}, {"-h"}, {"list", "--help"}, {"add", "-h", "a", "b"}};
    for (const auto& args : asks) {
        const ToolRun r = tool(args);
        EXPECT_EQ(r.code, 0) << args[0];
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
    EXPECT_GT(r.out.size(), 9u);
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.err, "");
}

// An image holding `files` (name, contents), saved under `path`.
void makeImage(const std::string& path, const std::vector<std::pair<const char*, Bytes>>& files,
               pfi::FlashSize size = pfi::FLASH_512K)
{
    pfi::Image img = pfi::Image::blank(size);
    for (const auto& f : files) {
        ASSERT_EQ(img.writeFile(f.first, f.second.data(), f.second.size()), pfi::OK) << f.first;
    }
    writeAll(path, img.bytes());
}

Bytes allBytes()
{
    Bytes b;
    for (int round = 0; round < 20; ++round) {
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
    const std::vector<std::string> forced[] = {{"extract", "--force", img, "log.dat", out},
                                               {"extract", img, "log.dat", out, "--force"}};
    for (const auto& args : forced) {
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

    ToolRun r = tool({"delete", img, "a", "missing", "c", "other"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "no file named missing")) << r.err;
    EXPECT_TRUE(contains(r.err, "no file named other")) << r.err;
    EXPECT_TRUE(contains(r.err, "nothing deleted")) << r.err;
    EXPECT_EQ(readAll(img), before);

    EXPECT_EQ(tool({"delete", img, "a", "b.dat", "a", "c"}).code, 0);
    pfi::Image left;
    ASSERT_TRUE(pfi::loadImage(img.c_str(), &left));
    ASSERT_EQ(left.list().size(), 1u);
    EXPECT_EQ(left.list()[0].name, "d");
    EXPECT_EQ(left.freeSectors(), 86);
}

// --device-name gives the local file the name the program's plain copy
// gives it.
TEST(PfiTool, AddTakesTheProgramsDeviceName)
{
    const ScratchDir scratch("pfitool");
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
            continue;
        }
        Bytes read;
        ASSERT_TRUE(back.readFile(c.name, &read));
        EXPECT_EQ(read, data) << c.name << " " << c.size;
        EXPECT_EQ(back.list().size(), 2u);
    }
    // A full directory, in words too.
    std::vector<std::pair<const char*, Bytes>> files;
    std::vector<std::string> names;
    for (int i = 0; i < 96; ++i) {
        names.push_back("f" + std::to_string(i));
    }
    for (const std::string& n : names) {
        files.emplace_back(n.c_str(), Bytes(1, 1));
    }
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
    for (const char* name : {"keep.dat", "r1.bin", "zero"}) {
        const Bytes data(5000, 9);
        ASSERT_EQ(made.writeFile(name, data.data(), data.size()), pfi::OK);
    }
    Bytes b = made.bytes();
    // Entry 1 "r1.bin" renamed; entry 2 "zero": size 0, its chain kept.
    const std::size_t entry1 = pfi::AREA_OFFSET + pfi::DIR_OFFSET + pfi::DIR_ENTRY_SIZE;
    std::memcpy(&b[entry1 + pfi::ENTRY_NAME], "R1.BIN", 6);
    pfi::put32(&b[entry1 + pfi::DIR_ENTRY_SIZE + pfi::ENTRY_FILE_SIZE], 0);
    b.push_back(0);
    writeAll(img, b);

    const std::string damage =
        "pfitool: " + img + ": damaged: 1 bytes after the end of the flash\n" + "pfitool: " + img +
        ": damaged: entry 1 \"R1.BIN\": the handheld refuses this name\n" + "pfitool: " + img +
        ": damaged: entry 2 \"zero\": the size is 0 but the entry has a chain from sector 5\n" +
        "pfitool: " + img + ": damaged, 3 faults\n";
    ToolRun r = tool({"list", img});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "keep.dat         5000\n");
    EXPECT_EQ(r.err, damage);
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
    pfi::put16(&b[fat + pfi::LINK_SIZE * second.firstSector], second.firstSector); // a loop
    writeAll(img, b);
    const std::string damage = "pfitool: " + img +
                               ": damaged: entry 1 \"lost.dat\": the chain runs in a loop\n" +
                               "pfitool: " + img + ": damaged, 1 fault\n";

    std::remove(out.c_str());
    ToolRun r = tool({"extract", img, "keep.dat", out});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, damage + "pfitool: keep.dat: its own chain is sound, and it was written whole\n");
    EXPECT_EQ(readAll(out), keep);
    r = tool({"extract", img, "keep.dat", "-"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, std::string(keep.begin(), keep.end()));

    std::remove(out.c_str());
    r = tool({"extract", img, "lost.dat", out});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, damage + "pfitool: lost.dat: damaged itself; nothing written\n");
    EXPECT_NE(access(out.c_str(), F_OK), 0);
    EXPECT_EQ(readAll(img), b);
}

} // namespace
