// pfitool's commands, their messages and exit codes.
#include "image/PfiFile.h"
#include "image/PfiImage.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the pfitool program through the shell and checks its exit codes, its messages and the image
// files it leaves behind. Each run comes back as a ToolRun, while readAll and writeAll go round
// the tool to inspect or plant files directly. The steps inside a test build on each other: a file
// is added before it is listed, extracted and deleted.
struct ToolRun {
    int code;
    std::string output;  // stdout and stderr
};

// The arguments reach the shell unquoted, so file names in them must not contain spaces. A code of
// -1 means that there was no exit code to report.
ToolRun tool(const std::string& args)
{
    const std::string cmd = std::string(PFITOOL_PATH) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ToolRun r{-1, ""};
    if (p == nullptr) {
        return r;
    }
    char buf[512];
    size_t n;
    // Reading to the end of the output before pclose matters, because a tool facing a full pipe
    // would block and never exit.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) {
        r.output.append(buf, n);
    }
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The running test's name becomes part of the file name, so tests run side by side do not share
// files. The path is relative to the current folder.
std::string scratch(const char* suffix)
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return std::string("pfitool_") + info->name() + suffix;
}

Bytes readAll(const std::string& path)
{
    Bytes b;
    EXPECT_TRUE(pfi::readWholeFile(path.c_str(), &b, 1u << 24)) << path;
    return b;
}

void writeAll(const std::string& path, const Bytes& b)
{
    ASSERT_TRUE(pfi::writeNewFile(path.c_str(), b, true));
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(PfiTool, CreateAddListExtractDelete)
{
    const std::string img = scratch(".pfi");
    const std::string local = scratch("-data.bin");
    const std::string out = scratch("-out.bin");
    // A plain create refuses an existing file, so an image left by an aborted run would fail the
    // first step.
    std::remove(img.c_str());
    Bytes data(9000);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    writeAll(local, data);

    EXPECT_EQ(tool("create " + img).code, 0);
    EXPECT_EQ(readAll(img), pfi::Image::blank(pfi::FLASH_512K).bytes());
    ToolRun r = tool("create " + img);
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(contains(r.output, "already exists")) << r.output;
    EXPECT_EQ(tool("create --2mb --force " + img).code, 0);
    EXPECT_EQ(readAll(img), pfi::Image::blank(pfi::FLASH_2M).bytes());

    EXPECT_EQ(tool("add " + img + " " + local + " log.dat").code, 0);
    r = tool("list " + img);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(contains(r.output, "log.dat")) << r.output;
    EXPECT_TRUE(contains(r.output, " 9000\n")) << r.output;
    // The 9000 bytes take three sectors of 4096, which leaves 468 of 471, and 468 * 4096 is
    // 1916928. The one file uses one of the 96 directory entries.
    EXPECT_TRUE(contains(r.output, "free: 1916928 bytes in 468 of 471 sectors, 95 of 96")) << r.output;

    EXPECT_EQ(tool("extract " + img + " log.dat " + out).code, 0);
    EXPECT_EQ(readAll(out), data);
    EXPECT_NE(tool("extract " + img + " none " + out).code, 0);

    r = tool("add " + img + " " + local + " Bad-Name");
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(contains(r.output, "1007")) << r.output;
    r = tool("add " + img + " " + local);  // its own name is far too long
    EXPECT_NE(r.code, 0);

    EXPECT_EQ(tool("delete " + img + " log.dat").code, 0);
    // Byte equality with a blank image shows that deleting leaves no trace of the file, and that
    // the two refused adds left none either.
    EXPECT_EQ(readAll(img), pfi::Image::blank(pfi::FLASH_2M).bytes());
    EXPECT_NE(tool("delete " + img + " log.dat").code, 0);
    EXPECT_EQ(tool("check " + img).code, 0);

    for (const std::string* p : {&img, &local, &out}) {
        std::remove(p->c_str());
    }
}

TEST(PfiTool, DamagedImageIsReportedAndLeftAlone)
{
    const std::string img = scratch(".pfi");
    const std::string local = scratch("-data.bin");
    Bytes bad = pfi::Image::blank(pfi::FLASH_512K).bytes();
    bad.resize(bad.size() - 100);
    writeAll(img, bad);
    // The local file is a valid one, so the failure of add below comes from the image.
    writeAll(local, Bytes(10, 1));
    for (const char* cmd : {"check", "list"}) {
        const ToolRun r = tool(std::string(cmd) + " " + img);
        EXPECT_NE(r.code, 0) << cmd;
        EXPECT_TRUE(contains(r.output, "truncated")) << r.output;
    }
    EXPECT_NE(tool("add " + img + " " + local + " a").code, 0);
    EXPECT_NE(tool("delete " + img + " a").code, 0);
    // Compared after all four commands, so neither the reading nor the writing ones may have
    // touched the image.
    EXPECT_EQ(readAll(img), bad);
    std::remove(img.c_str());
    std::remove(local.c_str());
}

TEST(PfiTool, WrongUsageFails)
{
    // Wrong usage has its own exit code, 2: no command, a missing argument, an unknown command and
    // an unknown option all give it.
    for (const char* args : {"", "list", "frobnicate x", "extract a b", "create --3mb x"}) {
        EXPECT_EQ(tool(args).code, 2) << args;
    }
}

} // namespace
