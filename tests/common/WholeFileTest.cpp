// Whole files: the one-step save and what it leaves alone, the identity of a
// file through its names.
#include "common/WholeFile.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

using testfiles::ScratchDir;

Bytes pattern(std::size_t size, unsigned seed)
{
    Bytes b(size);
    std::mt19937 rng(seed);
    for (auto& c : b) {
        c = static_cast<std::uint8_t>(rng());
    }
    return b;
}

TEST(WholeFile, SaveReplacesTheFileAndLeavesNoWorkingFile)
{
    const ScratchDir scratch("whole-file");
    const std::string path = scratch.file("settings.ini");
    ASSERT_TRUE(wholefile::saveFileAtomically(path.c_str(), pattern(3000, 1)));
    ASSERT_TRUE(wholefile::saveFileAtomically(path.c_str(), pattern(10, 2)));
    Bytes back;
    ASSERT_TRUE(wholefile::readWholeFile(path.c_str(), &back, 1u << 20));
    EXPECT_EQ(back, pattern(10, 2));
    EXPECT_LT(wholefile::fileSize((path + ".tmp").c_str()), 0) << "working file left behind";
    EXPECT_FALSE(wholefile::readWholeFile(path.c_str(), &back, 9)) << "longer than the limit";
    EXPECT_FALSE(wholefile::saveFileAtomically(scratch.file("no-such-folder/x.ini").c_str(), back));
}

#ifndef _WIN32

Bytes fileBytes(const std::string& path)
{
    Bytes b;
    EXPECT_TRUE(wholefile::readWholeFile(path.c_str(), &b, 1u << 24)) << path;
    return b;
}

// What a link names; empty for no link.
std::string linkTarget(const std::string& path)
{
    char buf[512];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// A working file that a save could not have made (a link to a file, to the
// image itself, to nothing; a folder; a second name of a file) stops the
// save, and it and whatever it names stay as they are; once it is gone,
// the next save succeeds. A plain leftover is cleared.
TEST(WholeFile, SaveTouchesNoLeftoverItCouldNotHaveMade)
{
    const ScratchDir scratch("whole-file");
    const std::string dir = scratch.file("dir");
    const std::string image = dir + "/piece.pfi";
    const std::string tmp = image + ".tmp";
    const std::string victim = dir + "/victim.txt";
    const struct {
        const char* what;
        const char* link; // what a symbolic link names, or
        const char* hard; // a file that gets a second name, or
        bool folder;      // a folder; none of them: a plain leftover
    } cases[] = {
        {"a link to another file", "victim.txt", nullptr, false},
        {"a link to the saved file", "piece.pfi", nullptr, false},
        {"a link that names nothing", "gone.pfi", nullptr, false},
        {"a folder", nullptr, nullptr, true},
        {"a second name of another file", nullptr, "victim.txt", false},
        {"a plain leftover", nullptr, nullptr, false},
    };
    const Bytes next = pattern(5000, 40);
    for (const auto& c : cases) {
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0) << c.what;
        ASSERT_TRUE(wholefile::writeNewFile(image.c_str(), pattern(4000, 39), false));
        const Bytes victimBytes = pattern(300, 41);
        ASSERT_TRUE(wholefile::writeNewFile(victim.c_str(), victimBytes, false));
        const bool ours = c.link == nullptr && c.hard == nullptr && !c.folder;
        if (c.link != nullptr) {
            ASSERT_EQ(symlink(c.link, tmp.c_str()), 0) << c.what;
        } else if (c.hard != nullptr) {
            ASSERT_EQ(link((dir + "/" + c.hard).c_str(), tmp.c_str()), 0) << c.what;
        } else if (c.folder) {
            ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0) << c.what;
        } else {
            ASSERT_TRUE(wholefile::writeNewFile(tmp.c_str(), pattern(70000, 42), false));
        }
        const Bytes imageBytes = fileBytes(image);

        EXPECT_EQ(wholefile::saveFileAtomically(image.c_str(), next), ours) << c.what;
        EXPECT_EQ(fileBytes(victim), victimBytes) << c.what;
        struct stat st;
        if (ours) {
            EXPECT_EQ(fileBytes(image), next) << c.what;
            EXPECT_NE(lstat(tmp.c_str(), &st), 0) << c.what << ": left behind";
        } else {
            EXPECT_EQ(fileBytes(image), imageBytes) << c.what;
            EXPECT_EQ(linkTarget(tmp), c.link != nullptr ? c.link : "") << c.what;
            EXPECT_EQ(lstat(tmp.c_str(), &st), 0) << c.what << ": removed";
            EXPECT_EQ(lstat((dir + "/gone.pfi").c_str(), &st), -1) << c.what;
            // Gone, it no longer stops a save.
            ASSERT_EQ(c.folder ? rmdir(tmp.c_str()) : unlink(tmp.c_str()), 0) << c.what;
            EXPECT_TRUE(wholefile::saveFileAtomically(image.c_str(), next)) << c.what;
            EXPECT_EQ(fileBytes(image), next) << c.what;
            EXPECT_EQ(fileBytes(victim), victimBytes) << c.what;
        }
        unlink(image.c_str());
        unlink(victim.c_str());
        ASSERT_EQ(rmdir(dir.c_str()), 0) << c.what << ": something was left";
    }
}

// A file that is a link is saved where the link points (its working file
// beside it), and the link stays; a link that names nothing is no image to
// save to.
TEST(WholeFile, SaveThroughALinkReplacesTheFileItNames)
{
    const ScratchDir scratch("whole-file");
    const std::string dir = scratch.folder("dir");
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(mkdir((dir + "/emulator").c_str(), 0755), 0);
    const std::string real = dir + "/emulator/hand.pfi";
    const std::string image = dir + "/piece.pfi";
    ASSERT_TRUE(wholefile::writeNewFile(real.c_str(), pattern(4000, 39), false));
    ASSERT_EQ(symlink("emulator/hand.pfi", image.c_str()), 0);
    const Bytes next = pattern(5000, 43);

    ASSERT_TRUE(wholefile::saveFileAtomically(image.c_str(), next));
    EXPECT_EQ(fileBytes(real), next);
    EXPECT_EQ(linkTarget(image), "emulator/hand.pfi");
    struct stat st;
    EXPECT_NE(lstat((real + ".tmp").c_str(), &st), 0);
    EXPECT_NE(lstat((image + ".tmp").c_str(), &st), 0);
    // A working file beside the saved file the link names is judged there.
    ASSERT_EQ(symlink("../victim", (real + ".tmp").c_str()), 0);
    EXPECT_FALSE(wholefile::saveFileAtomically(image.c_str(), pattern(4000, 39)));
    EXPECT_EQ(fileBytes(real), next);
    unlink((real + ".tmp").c_str());

    ASSERT_EQ(unlink(real.c_str()), 0);
    EXPECT_FALSE(wholefile::saveFileAtomically(image.c_str(), next));
    EXPECT_NE(lstat(real.c_str(), &st), 0) << "a link that names nothing got a file";
    EXPECT_EQ(linkTarget(image), "emulator/hand.pfi");

    unlink(image.c_str());
    rmdir((dir + "/emulator").c_str());
    ASSERT_EQ(rmdir(dir.c_str()), 0) << "something was left";
}

// One file, whatever names lead to it.
TEST(WholeFile, SameFileSeesThroughLinks)
{
    const ScratchDir scratch("whole-file");
    const std::string a = scratch.file("a");
    const std::string b = scratch.file("b");
    const std::string soft = scratch.file("soft");
    const std::string hard = scratch.file("hard");
    ASSERT_TRUE(wholefile::writeNewFile(a.c_str(), Bytes(10, 1), true));
    ASSERT_TRUE(wholefile::writeNewFile(b.c_str(), Bytes(10, 1), true));
    ASSERT_EQ(symlink(a.c_str(), soft.c_str()), 0);
    ASSERT_EQ(link(a.c_str(), hard.c_str()), 0);
    EXPECT_TRUE(wholefile::sameFile(a.c_str(), a.c_str()));
    EXPECT_TRUE(wholefile::sameFile(a.c_str(), soft.c_str()));
    EXPECT_TRUE(wholefile::sameFile(hard.c_str(), soft.c_str()));
    EXPECT_TRUE(wholefile::sameFile(a.c_str(), (scratch.path() + "/./a").c_str()));
    EXPECT_FALSE(wholefile::sameFile(a.c_str(), b.c_str())) << "equal bytes, two files";
    EXPECT_FALSE(wholefile::sameFile(a.c_str(), "no-such-file"));
    EXPECT_FALSE(wholefile::sameFile("no-such-file", "no-such-file"));
}

#endif

} // namespace
