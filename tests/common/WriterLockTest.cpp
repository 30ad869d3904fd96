// One writer at a time: the lock of a file, held across its saves, through
// links, and the lock file it is held on.
#include "common/WholeFile.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;
using testfiles::ScratchDir;
using wholefile::WriterLock;

// A second writer (a second lock object, as a second program would hold
// one) is refused while the first holds the file, also after the first has
// saved it, which replaces the file: the lock is not held on the file
// itself. Released, the file is the second writer's.
TEST(WriterLock, OneWriterAtATimeAcrossSaves)
{
    const ScratchDir scratch("writer-lock");
    const std::string path = scratch.file("piece.pfi");
    ASSERT_TRUE(wholefile::writeNewFile(path.c_str(), Bytes(100, 1), false));
    WriterLock first;
    WriterLock second;
    ASSERT_EQ(first.take(path.c_str(), 0), WriterLock::HELD);
    EXPECT_TRUE(first.held());
    EXPECT_EQ(second.take(path.c_str(), 0), WriterLock::BUSY);
    EXPECT_FALSE(second.held());
    ASSERT_TRUE(wholefile::saveFileAtomically(path.c_str(), Bytes(200, 2)));
    ASSERT_TRUE(wholefile::saveFileAtomically(path.c_str(), Bytes(300, 3)));
    EXPECT_EQ(second.take(path.c_str(), 100), WriterLock::BUSY) << "the save let the lock go";
    // Taken again by its holder, it stays its holder's.
    ASSERT_EQ(first.take(path.c_str(), 0), WriterLock::HELD);
    EXPECT_EQ(second.take(path.c_str(), 0), WriterLock::BUSY);

    first.release();
    EXPECT_FALSE(first.held());
    EXPECT_EQ(second.take(path.c_str(), 0), WriterLock::HELD);
    EXPECT_EQ(first.take(path.c_str(), 0), WriterLock::BUSY);
    second.release();
    {
        WriterLock scoped;
        ASSERT_EQ(scoped.take(path.c_str(), 0), WriterLock::HELD);
    }
    EXPECT_EQ(first.take(path.c_str(), 0), WriterLock::HELD) << "a lock outlived its object";
    first.release();

    // The lock file stays, empty, beside the file; nothing else is left.
    Bytes lockBytes = {1};
    EXPECT_TRUE(wholefile::readWholeFile((path + ".lock").c_str(), &lockBytes, 0));
    EXPECT_TRUE(lockBytes.empty());
    EXPECT_LT(wholefile::fileSize((path + ".tmp").c_str()), 0);
}

// A file may be locked before it exists (pfitool create); the lock file
// cannot be made in a folder that is not there.
TEST(WriterLock, LockFileIsMadeBesideTheFile)
{
    const ScratchDir scratch("writer-lock");
    const std::string path = scratch.file("new.pfi");
    WriterLock lock;
    EXPECT_EQ(lock.take(path.c_str(), 0), WriterLock::HELD);
    EXPECT_EQ(wholefile::fileSize((path + ".lock").c_str()), 0);
    EXPECT_LT(wholefile::fileSize(path.c_str()), 0) << "the file itself was made";
    EXPECT_EQ(lock.take(scratch.file("no-such-folder/x.pfi").c_str(), 0), WriterLock::FAILED);
    EXPECT_FALSE(lock.held()) << "the lock held before was not let go";
}

#ifndef _WIN32

// Through a link, the lock is the one of the file the link names (the file
// a save replaces), whichever name each writer uses; its lock file lies
// beside that file. A lock file that is no plain file (a link, a folder) is
// not used.
TEST(WriterLock, LinkedFileHasTheLockOfTheFileItNames)
{
    const ScratchDir scratch("writer-lock");
    const std::string dir = scratch.folder("dir");
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(mkdir((dir + "/emulator").c_str(), 0755), 0);
    const std::string real = dir + "/emulator/hand.pfi";
    const std::string image = dir + "/piece.pfi";
    ASSERT_TRUE(wholefile::writeNewFile(real.c_str(), Bytes(100, 1), false));
    ASSERT_EQ(symlink("emulator/hand.pfi", image.c_str()), 0);

    WriterLock viaLink;
    WriterLock direct;
    ASSERT_EQ(viaLink.take(image.c_str(), 0), WriterLock::HELD);
    EXPECT_EQ(direct.take(real.c_str(), 0), WriterLock::BUSY);
    struct stat st;
    EXPECT_EQ(lstat((real + ".lock").c_str(), &st), 0);
    EXPECT_NE(lstat((image + ".lock").c_str(), &st), 0);
    viaLink.release();
    EXPECT_EQ(direct.take(real.c_str(), 0), WriterLock::HELD);
    direct.release();

    const std::string other = dir + "/other.pfi";
    ASSERT_EQ(symlink("hand.pfi.lock", (dir + "/emulator/linked.pfi.lock").c_str()), 0);
    ASSERT_EQ(mkdir((other + ".lock").c_str(), 0755), 0);
    WriterLock lock;
    EXPECT_EQ(lock.take((dir + "/emulator/linked.pfi").c_str(), 0), WriterLock::FAILED);
    EXPECT_EQ(lock.take(other.c_str(), 0), WriterLock::FAILED);
}

#endif

} // namespace
