// Two writers of one image at once: pfitool against pfitool, against a
// program that holds the image, and against one that was killed holding it.
// Each writer reads the image, changes it and saves it whole; without one
// writer at a time, the later save drops what the other one wrote.
#include "common/WholeFile.h"
#include "pieceif/image/PfiFile.h"
#include "pieceif/image/PfiImage.h"

#include "tests/support/ScratchDir.h"
#include "tests/support/TestBytes.h"
#include "tests/tools/pfitool/ToolSpawn.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using testfiles::ScratchDir;

// A pfitool started with `args`, its standard output and error going to
// `output`; -1 when it could not be started.
pid_t start(const std::vector<std::string>& args, const std::string& output)
{
    posix_spawn_file_actions_t streams;
    posix_spawn_file_actions_init(&streams);
    posix_spawn_file_actions_addopen(&streams, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&streams, 1, 2);
    const pid_t pid = pfitooltest::spawnTool(args, &streams);
    posix_spawn_file_actions_destroy(&streams);
    return pid;
}

// The exit status of a started pfitool; -1 when it did not exit by itself.
int finish(pid_t pid)
{
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

Bytes contents(const std::string& name)
{
    return Bytes(name.begin(), name.end());
}

// Whether the image at `path` holds `name` with the contents it was given.
bool holds(const std::string& path, const std::string& name)
{
    pfi::Image img;
    Bytes back;
    return pfi::loadImage(path.c_str(), &img) && img.readFile(name.c_str(), &back) && back == contents(name);
}

// Two `pfitool add` of two files to one image, started together, round
// after round on a fresh image: every file that one reports written is on
// the image afterwards, and in no round do both fail.
TEST(Writers, TwoAddsAtOnceLoseNothing)
{
    const ScratchDir scratch("pfitool-writers");
    const std::string img = scratch.file("image.pfi");
    const int rounds = 40;
    int written = 0;
    int missing = 0;
    int bothFailed = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::string names[2] = {"a" + std::to_string(round) + ".dat",
                                      "b" + std::to_string(round) + ".dat"};
        ASSERT_TRUE(wholefile::writeNewFile(img.c_str(), pfi::Image::blank(pfi::FLASH_512K).bytes(), true));
        pid_t pids[2];
        for (int k = 0; k < 2; ++k) {
            const std::string local = scratch.file(names[k]);
            ASSERT_TRUE(wholefile::writeNewFile(local.c_str(), contents(names[k]), true));
            pids[k] = start({"add", img, local}, scratch.file(names[k] + ".out"));
            ASSERT_GE(pids[k], 0);
        }
        int failed = 0;
        for (int k = 0; k < 2; ++k) {
            const int code = finish(pids[k]);
            if (code != 0) {
                ++failed;
                ADD_FAILURE() << "round " << round << ": add " << names[k] << " exited " << code << ": "
                              << testfiles::fileText(scratch.file(names[k] + ".out"));
                continue;
            }
            ++written;
            if (!holds(img, names[k])) {
                ++missing;
            }
        }
        bothFailed += failed == 2 ? 1 : 0;
    }
    std::printf("%d rounds: %d files reported written, %d of them missing; %d rounds failed both\n", rounds,
                written, missing, bothFailed);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(bothFailed, 0);
}

// pfitool changes no image that another program holds (here the test
// itself), by the image's own path or through a link to it: add, delete and
// create --force each wait a few seconds, say that the image is in use,
// exit 1 and leave the image as it was. Once it is let go, they change it.
TEST(Writers, HeldImageIsLeftAlone)
{
    const ScratchDir scratch("pfitool-writers");
    const std::string real = scratch.file("hand.pfi");
    const std::string linked = scratch.file("piece.pfi");
    const std::string local = scratch.file("new.dat");
    ASSERT_TRUE(wholefile::writeNewFile(local.c_str(), contents("new.dat"), false));
    ASSERT_EQ(symlink("hand.pfi", linked.c_str()), 0);
    for (const std::string& img : {real, linked}) {
        pfi::Image first = pfi::Image::blank(pfi::FLASH_512K);
        ASSERT_EQ(first.writeFile("keep.dat", contents("keep.dat").data(), 8), pfi::OK);
        ASSERT_TRUE(pfi::saveImage(real.c_str(), first));
        const std::vector<std::vector<std::string>> commands = {
            {"add", img, local}, {"delete", img, "keep.dat"}, {"create", "--force", img}};
        wholefile::WriterLock lock;
        ASSERT_EQ(lock.take(real.c_str(), 0), wholefile::WriterLock::HELD);
        // All at once: each waits its few seconds.
        std::vector<pid_t> waiting;
        for (const auto& args : commands) {
            waiting.push_back(start(args, scratch.file(args[0] + ".txt")));
        }
        for (std::size_t k = 0; k < commands.size(); ++k) {
            const std::string& command = commands[k][0];
            EXPECT_EQ(finish(waiting[k]), 1) << command << " " << img;
            EXPECT_EQ(testfiles::fileText(scratch.file(command + ".txt")),
                      "pfitool: " + img + ": in use by another program; nothing changed\n");
        }
        Bytes now;
        ASSERT_TRUE(wholefile::readWholeFile(real.c_str(), &now, 1u << 24));
        EXPECT_EQ(now, first.bytes()) << img;
        lock.release();
        for (const auto& args : commands) {
            EXPECT_EQ(finish(start(args, scratch.file("said.txt"))), 0)
                << args[0] << ": " << testfiles::fileText(scratch.file("said.txt"));
        }
        struct stat st;
        EXPECT_NE(lstat((linked + ".lock").c_str(), &st), 0) << "a lock file beside the link";
    }
}

// A program killed while it holds the image blocks nobody: the system lets
// its lock go with it, and the lock file it leaves is no lock.
TEST(Writers, KilledHolderBlocksNobody)
{
    const ScratchDir scratch("pfitool-writers");
    const std::string img = scratch.file("image.pfi");
    const std::string local = scratch.file("new.dat");
    ASSERT_TRUE(wholefile::writeNewFile(img.c_str(), pfi::Image::blank(pfi::FLASH_512K).bytes(), false));
    ASSERT_TRUE(wholefile::writeNewFile(local.c_str(), contents("new.dat"), false));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        wholefile::WriterLock lock;
        const char held = lock.take(img.c_str(), 0) == wholefile::WriterLock::HELD ? 'y' : 'n';
        if (write(ready[1], &held, 1) == 1) {
            pause();
        }
        _exit(1);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(held, 'y');
    wholefile::WriterLock mine;
    EXPECT_EQ(mine.take(img.c_str(), 0), wholefile::WriterLock::BUSY) << "the holder holds nothing";
    ASSERT_EQ(kill(holder, SIGKILL), 0);
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);

    const std::string out = scratch.file("said.txt");
    EXPECT_EQ(finish(start({"add", img, local}, out)), 0) << testfiles::fileText(out);
    EXPECT_TRUE(holds(img, "new.dat"));
    EXPECT_EQ(wholefile::fileSize((img + ".lock").c_str()), 0);
}

} // namespace
