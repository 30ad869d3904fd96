// Whole files: the one-step save and what it leaves alone, the identity of a
// file through its names.
#include "common/WholeFile.h"

#include "tests/support/ScratchDir.h"
#include "tests/support/TestBytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

using testfiles::ScratchDir;

using testfiles::pattern;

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

Bytes fileBytes(const std::string& path)
{
    Bytes b;
    EXPECT_TRUE(wholefile::readWholeFile(path.c_str(), &b, 1u << 24)) << path;
    return b;
}

#ifdef _WIN32
const unsigned long kNoFile = ERROR_FILE_NOT_FOUND;
const unsigned long kNoFolder = ERROR_PATH_NOT_FOUND;
#else
const unsigned long kNoFile = ENOENT;
const unsigned long kNoFolder = ENOENT;
#endif

// Each failure says why: the system's error where the system refused, this
// code's own reason where it refused itself; what was there stays.
TEST(WholeFile, FailuresSayWhy)
{
    using wholefile::Failure;
    const ScratchDir scratch("whole-file");
    const std::string plain = scratch.file("plain.bin");
    const std::string folder = scratch.folder("folder");
    const std::string missing = scratch.file("missing.bin");
    const std::string inMissing = scratch.file("no-such-folder/x.bin");
    const std::string blocked = scratch.file("blocked.bin");
    const Bytes old = pattern(100, 1);
    ASSERT_TRUE(wholefile::writeNewFile(plain.c_str(), old, false));
    ASSERT_TRUE(wholefile::writeNewFile(blocked.c_str(), old, false));
    ASSERT_FALSE(scratch.folder("blocked.bin.tmp").empty()); // no working file a save leaves
    const Bytes next = pattern(10, 3);
    const struct {
        const char* what;
        std::function<bool(Failure*)> call;
        Failure::Kind kind;
        unsigned long code; // for SYSTEM
    } cases[] = {
        {"read a missing file",
         [&](Failure* why) {
             Bytes b;
             return wholefile::readWholeFile(missing.c_str(), &b, 1000, why);
         },
         Failure::SYSTEM, kNoFile},
        {"read a folder",
         [&](Failure* why) {
             Bytes b;
             return wholefile::readWholeFile(folder.c_str(), &b, 1000, why);
         },
         Failure::FOLDER, 0},
        {"read past the limit",
         [&](Failure* why) {
             Bytes b;
             return wholefile::readWholeFile(plain.c_str(), &b, 99, why);
         },
         Failure::TOO_LARGE, 0},
        {"new over a file",
         [&](Failure* why) { return wholefile::writeNewFile(plain.c_str(), next, false, why); },
         Failure::EXISTS, 0},
        {"new over a folder",
         [&](Failure* why) { return wholefile::writeNewFile(folder.c_str(), next, false, why); },
         Failure::FOLDER, 0},
        {"replace a folder",
         [&](Failure* why) { return wholefile::writeNewFile(folder.c_str(), next, true, why); },
         Failure::FOLDER, 0},
        {"new in a missing folder",
         [&](Failure* why) { return wholefile::writeNewFile(inMissing.c_str(), next, false, why); },
         Failure::SYSTEM, kNoFolder},
        {"save in a missing folder",
         [&](Failure* why) { return wholefile::saveFileAtomically(inMissing.c_str(), next, why); },
         Failure::SYSTEM, kNoFolder},
        {"save past a folder .tmp",
         [&](Failure* why) { return wholefile::saveFileAtomically(blocked.c_str(), next, why); },
         Failure::IN_THE_WAY, 0},
    };
    for (const auto& c : cases) {
        Failure why;
        EXPECT_FALSE(c.call(&why)) << c.what;
        EXPECT_EQ(why.kind, c.kind) << c.what;
        EXPECT_EQ(why.code, c.code) << c.what;
        EXPECT_FALSE(c.call(nullptr)) << c.what << ", not asked why";
    }
    EXPECT_EQ(fileBytes(plain), old);
    EXPECT_EQ(fileBytes(blocked), old);
    Failure none;
    Bytes b;
    EXPECT_TRUE(wholefile::readWholeFile(plain.c_str(), &b, 100, &none));
    EXPECT_EQ(none.kind, Failure::NONE) << "set only on a failure";
}

// The reasons in words: the system's own for its errors, whole lines
// without the line break that the system's texts on Windows end in.
TEST(WholeFile, ReasonsInWords)
{
    using wholefile::Failure;
    Failure system;
    system.kind = Failure::SYSTEM;
    system.code = kNoFile;
    const std::string text = wholefile::describe(system);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
#ifdef _WIN32
    EXPECT_EQ(wholefile::systemText(0xDEAD), "Error 57005");
#else
    EXPECT_EQ(text, "No such file or directory");
#endif
    const struct {
        Failure::Kind kind;
        const char* text;
    } own[] = {
        {Failure::EXISTS, "File exists"},
        {Failure::FOLDER, "Is a directory"},
        {Failure::NOT_PLAIN, "Not a plain file"},
        {Failure::TOO_LARGE, "File too large"},
    };
    for (const auto& o : own) {
        Failure why;
        why.kind = o.kind;
        EXPECT_EQ(wholefile::describe(why), o.text);
    }
}

#ifdef _WIN32

// A name that the system takes for a device (aux.dat, in any folder) is no
// plain file to read, to make or to replace; nothing of that name appears.
TEST(WholeFile, DeviceNameIsNoPlainFile)
{
    using wholefile::Failure;
    const ScratchDir scratch("whole-file");
    const std::string aux = scratch.path() + "\\aux.dat";
    Bytes b;
    Failure read;
    EXPECT_FALSE(wholefile::readWholeFile(aux.c_str(), &b, 1000, &read));
    EXPECT_EQ(read.kind, Failure::NOT_PLAIN);
    for (const bool replace : {false, true}) {
        Failure why;
        EXPECT_FALSE(wholefile::writeNewFile(aux.c_str(), pattern(10, 1), replace, &why)) << replace;
        EXPECT_EQ(why.kind, Failure::NOT_PLAIN) << replace;
    }
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((scratch.path() + "\\*").c_str(), &found);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    int entries = 0;
    do {
        ++entries; // "." and ".." only
    } while (FindNextFileA(h, &found));
    FindClose(h);
    EXPECT_EQ(entries, 2);
}

#else

// Reads `path` on a thread of its own. False when the read had not
// returned after a few seconds: it is then let go (the FIFO gets a writer
// of the test's own, whose open lets the read's open return).
bool readsAtOnce(const std::string& path, wholefile::Failure* why)
{
    std::promise<void> returned;
    std::future<void> done = returned.get_future();
    std::thread reader([&] {
        Bytes b;
        wholefile::readWholeFile(path.c_str(), &b, 1000, why);
        returned.set_value();
    });
    const bool atOnce = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    const int writer = atOnce ? -1 : open(path.c_str(), O_RDWR | O_NONBLOCK);
    reader.join();
    if (writer >= 0) {
        close(writer);
    }
    return atOnce;
}

// A FIFO (or a link to one) is never opened to be read, so no read waits
// for a writer, and is neither made into nor replaced by a plain file.
TEST(WholeFile, FifoIsNoPlainFile)
{
    using wholefile::Failure;
    const ScratchDir scratch("whole-file");
    const std::string fifo = scratch.file("fifo");
    const std::string link = scratch.file("link");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(symlink("fifo", link.c_str()), 0);
    for (const std::string& path : {fifo, link}) {
        Failure read;
        EXPECT_TRUE(readsAtOnce(path, &read)) << path << ": the read waited";
        EXPECT_EQ(read.kind, Failure::NOT_PLAIN) << path;
        for (const bool replace : {false, true}) {
            Failure why;
            EXPECT_FALSE(wholefile::writeNewFile(path.c_str(), pattern(10, 1), replace, &why)) << path;
            EXPECT_EQ(why.kind, Failure::NOT_PLAIN) << path << " " << replace;
            struct stat st;
            EXPECT_TRUE(stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << path << " " << replace;
            EXPECT_TRUE(lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << path << " " << replace;
        }
    }
    struct stat st;
    EXPECT_NE(lstat((fifo + ".tmp").c_str(), &st), 0) << "working file left behind";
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
