// The named mutex: a second holder cannot take it while the first holds it.
#include <gtest/gtest.h>

#include <afxmt.h>

#include <string>
#include <thread>

namespace {

std::string uniqueName(const char* what)
{
    return std::string("mirero-test-") + what + "-" + std::to_string(::GetCurrentProcessId());
}

// Lock(0) on a handle of its own, from another thread.
BOOL lockElsewhere(const std::string& name, bool unlockAfter)
{
    BOOL locked = FALSE;
    std::thread other([&] {
        CMutex mutex(FALSE, name.c_str());
        locked = mutex.Lock(0);
        if (locked && unlockAfter) {
            mutex.Unlock();
        }
    });
    other.join();
    return locked;
}

} // namespace

TEST(Mutex, SecondHolderFailsUntilTheFirstLetsGo)
{
    const std::string name = uniqueName("hold");
    CMutex first(FALSE, name.c_str());
    ASSERT_NE(first.m_hObject, static_cast<HANDLE>(NULL));
    EXPECT_TRUE(first.Lock(0));
    EXPECT_FALSE(lockElsewhere(name, true));
    EXPECT_TRUE(first.Unlock());
    EXPECT_TRUE(lockElsewhere(name, true));
}

TEST(Mutex, InitiallyOwnedMutexIsHeld)
{
    const std::string name = uniqueName("owned");
    CMutex first(TRUE, name.c_str());
    EXPECT_FALSE(lockElsewhere(name, true));
    EXPECT_TRUE(first.Lock(0)); // the owner may lock again
}

TEST(Mutex, AbandonedMutexCountsAsLocked)
{
    const std::string name = uniqueName("abandoned");
    CMutex mine(FALSE, name.c_str());
    ASSERT_TRUE(lockElsewhere(name, false)); // that thread ends holding it
    EXPECT_TRUE(mine.Lock(0));
}

TEST(Mutex, DestructorClosesTheHandle)
{
    const std::string name = uniqueName("closed");
    {
        CMutex held(FALSE, name.c_str());
        ASSERT_TRUE(held.Lock(0));
    }
    // The last handle is gone, so the name is free again.
    HANDLE h = ::OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    EXPECT_EQ(h, static_cast<HANDLE>(NULL));
    if (h != NULL) {
        ::CloseHandle(h);
    }
}
