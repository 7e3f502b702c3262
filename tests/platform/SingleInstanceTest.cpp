/*
 * Checks that one name has one holder at a time, that a refused attempt reaches the holder's
 * callback, and that the lock can be taken once released.
 */
#include "platform/SingleInstance.h"

#include "ScopedEnvironment.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

using platform::SingleInstance;

TEST(SingleInstance, SecondHolderKnocksAtTheFirst)
{
    TempDir dir;
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", dir.Path().c_str());
    std::mutex lock;
    std::condition_variable knocked;
    int knocks = 0;

    SingleInstance first("Game Title");
    EXPECT_EQ(first.LockPath(), dir / "Game_Title.lock");
    ASSERT_TRUE(first.Acquire());
    ASSERT_TRUE(first.Listen(
        [&]
        {
            std::lock_guard<std::mutex> guard(lock);
            ++knocks;
            knocked.notify_all();
        }));

    SingleInstance second("Game Title");
    bool failed = true;
    EXPECT_FALSE(second.Acquire(&failed));
    // Tells a lock held by someone else apart from an attempt that went wrong.
    EXPECT_FALSE(failed);
    {
        std::unique_lock<std::mutex> guard(lock);
        // The predicate also covers a knock that came before the wait began.
        EXPECT_TRUE(knocked.wait_for(guard, std::chrono::seconds(5), [&] { return knocks == 1; }));
    }

    first.Release();
    EXPECT_TRUE(second.Acquire());
}
