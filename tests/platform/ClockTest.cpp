#include "platform/Clock.h"
#include "platform/ManualClock.h"

#include <gtest/gtest.h>

using platform::Clock;
using platform::ManualClock;

TEST(ClockTest, AManualClockReplacesTheWallClockWhileItLives)
{
    {
        ManualClock outer(500);
        EXPECT_EQ(Clock::TickCount(), 500u);
        Clock::Sleep(40); // no wait: the virtual time advances
        EXPECT_EQ(Clock::TickCount(), 540u);
        {
            ManualClock inner(0xFFFFFFF0u);
            inner.Advance(0x20); // the tick wraps like the real one
            EXPECT_EQ(Clock::TickCount(), 0x10u);
        }
        EXPECT_EQ(Clock::GetSource(), &outer); // the inner clock put the outer one back
        EXPECT_EQ(Clock::TickCount(), 540u);
    }
    EXPECT_EQ(Clock::GetSource(), nullptr);
}
