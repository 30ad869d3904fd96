// The scratch folder: everything in it goes with it, and no two are one.
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <filesystem>
#include <system_error>
#endif

#include <string>

namespace {

using testfiles::ScratchDir;

// True when anything (a link too, even one that names nothing) is at `path`.
bool present(const std::string& path)
{
#ifdef _WIN32
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
#endif
}

TEST(ScratchDir, EverythingInsideGoesWithIt)
{
    const ScratchDir outside("scratchtest");
    const std::string kept = outside.write("kept.txt", "kept");
    const std::string keptFolder = outside.folder("kept");
    ASSERT_FALSE(outside.write("kept/inside.txt", "inside").empty());
    std::string path;
    {
        const ScratchDir dir("scratchtest");
        ASSERT_TRUE(dir.made());
        path = dir.path();
        ASSERT_FALSE(dir.write("a.bin", std::string("\0\xff", 2)).empty());
        const std::string sub = dir.folder("sub");
        ASSERT_FALSE(sub.empty());
        EXPECT_EQ(sub, dir.file("sub"));
        ASSERT_FALSE(dir.folder("sub/deeper").empty());
        ASSERT_FALSE(dir.write("sub/deeper/b.txt", "b").empty());
        EXPECT_EQ(dir.folder("sub"), "") << "a folder that is there is not made again";
#ifndef _WIN32
        // Links to what lies outside, and to nothing.
        ASSERT_EQ(symlink(kept.c_str(), dir.file("to-file").c_str()), 0);
        ASSERT_EQ(symlink(keptFolder.c_str(), dir.file("to-folder").c_str()), 0);
        ASSERT_EQ(symlink("gone", dir.file("dangling").c_str()), 0);
#endif
        ASSERT_TRUE(present(dir.file("sub/deeper/b.txt")));
    }
    EXPECT_FALSE(present(path));
    EXPECT_TRUE(present(kept));
    EXPECT_TRUE(present(outside.file("kept/inside.txt")));
}

#ifdef _WIN32
// A file named like a device can only be made (and removed) through the
// literal form of its path, as the device tests make them.
TEST(ScratchDir, FilesNamedLikeDevicesGoWithIt)
{
    std::string path;
    {
        const ScratchDir dir("scratchtest");
        path = dir.path();
        for (const char* name : {"aux.dat", "COM1.PFI", "nul"}) {
            const std::string literal = "\\\\?\\" + dir.file(name);
            HANDLE h = ::CreateFileA(literal.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
            ::CloseHandle(h);
        }
    }
    EXPECT_FALSE(present(path));
}
#endif

// Each object has a folder of its own, however long the name it is given:
// a second one never takes (or clears) the first one's.
TEST(ScratchDir, EachHasAFolderOfItsOwn)
{
    const std::string longKind(80, 'k');
    const ScratchDir first(longKind);
    ASSERT_TRUE(first.made());
    const std::string file = first.write("first.txt", "first");
    ASSERT_FALSE(file.empty());
    const ScratchDir second(longKind);
    ASSERT_TRUE(second.made());
    EXPECT_NE(second.path(), first.path());
    EXPECT_TRUE(present(file)) << "the second folder cleared the first";
    EXPECT_NE(first.path().find("mirero-" + longKind + "-"), std::string::npos) << first.path();
}

} // namespace
