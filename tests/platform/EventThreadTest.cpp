/*
 * Checks the signalling rules of Event, the start and stop protocol of Thread and the ownership of
 * CriticalSection. Waits with a timeout of 0 serve as polls that show whether a signal is pending,
 * and they consume it if so. Helper threads sleep briefly so that the main thread is normally
 * blocked before they signal. Ending the program with blocked threads needs a process of its own,
 * so that case runs in a child.
 */
#include "platform/CriticalSection.h"
#include "platform/Event.h"
#include "platform/Thread.h"

#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using platform::Event;

TEST(EventTest, AutoResetAndCountsSetsAsOne)
{
    Event event("Wake up");
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0)); // the signal was consumed; two Sets count as one
}

TEST(EventTest, TimedWaitRunsOutAndInfiniteWaitIsReleasedByAnotherThread)
{
    Event event;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.Wait(30));
    // The bound is 5 ms below the timeout, which leaves room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));

    std::thread setter(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            event.Set();
        });
    EXPECT_TRUE(event.Wait(Event::kInfinite));
    // The setter holds a reference to the event, so it must finish before the event goes out of
    // scope.
    setter.join();
}

TEST(EventTest, WaitAnyReportsWhichEventAndConsumesOnlyThatOne)
{
    Event mouse("Mouse Event"), keyboard("Keyboard Event");
    EXPECT_EQ(Event::WaitAny(mouse, keyboard, 0), -1);
    keyboard.Set();
    EXPECT_EQ(Event::WaitAny(mouse, keyboard, 0), 1);
    mouse.Set();
    keyboard.Set();
    EXPECT_EQ(Event::WaitAny(mouse, keyboard, 0), 0); // the first wins...
    EXPECT_EQ(Event::WaitAny(mouse, keyboard, 0), 1); // ...and the second stays signalled
    EXPECT_EQ(Event::WaitAny(mouse, keyboard, 0), -1);
}

TEST(EventTest, WaitAnyIsReleasedBySetOfEitherEventOnAnotherThreadOrRunsOut)
{
    for (int which : {0, 1})
    {
        SCOPED_TRACE(which);
        Event mouse("Mouse Event"), keyboard("Keyboard Event");
        std::thread setter(
            [&]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                (which == 0 ? mouse : keyboard).Set();
            });
        EXPECT_EQ(Event::WaitAny(mouse, keyboard, Event::kInfinite), which);
        setter.join();
        // The released wait has already consumed the signal, so neither event has one left.
        EXPECT_EQ(Event::WaitAny(mouse, keyboard, 0), -1);
    }
    Event mouse, keyboard;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Event::WaitAny(mouse, keyboard, 30), -1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
}

// Threads wait for ever on events that nobody destroys (the input thread's, the pathfinder's);
// the program must still end.
TEST(EventChild, DISABLED_EndsWhileThreadsWait)
{
    // Static pointers can be used by lambdas without captures, and since the events are never
    // deleted, no destructor runs on them while threads still wait.
    static Event* mouse = new Event("Mouse Event");
    static Event* keyboard = new Event("Keyboard Event");
    static Event* wake = new Event("Wake up");
    std::thread([] { Event::WaitAny(*mouse, *keyboard, Event::kInfinite); }).detach();
    std::thread([] { wake->Wait(Event::kInfinite); }).detach();
    // Gives both threads time to block, as the case is about waits in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::exit(0);
}

TEST(EventTest, ThreadsWaitingForEverDoNotHoldUpTheEndOfTheProgram)
{
    TempDir dir;
    // The child is named in full because its DISABLED_ prefix keeps it out of ordinary runs; 0 is
    // the code it passes to std::exit.
    EXPECT_EQ(RunTestInFolder(dir.Path(), "EventChild.DISABLED_EndsWhileThreadsWait", nullptr, 30), 0);
}

TEST(ThreadTest, StopsCooperativelyAndJoins)
{
    platform::Thread thread;
    Event wake;
    std::atomic<int> rounds{0};
    ASSERT_TRUE(thread.Start(
        [&]
        {
            do
            {
                wake.Wait(Event::kInfinite);
                ++rounds;
            } while (!thread.StopRequested());
        }));
    // The first body is still blocked on its event here, so the thread counts as started.
    EXPECT_FALSE(thread.Start([] {})); // one body at a time
    // The stop request must come before Set. The other way round, the worker could consume the
    // signal, see no request and wait again for ever, and Join would never return.
    thread.RequestStop();
    wake.Set();
    thread.Join();
    EXPECT_FALSE(thread.IsStarted());
    EXPECT_GE(rounds.load(), 1);
}

TEST(CriticalSectionTest, IsReentrantAndExcludesOtherThreads)
{
    platform::CriticalSection lock;
    lock.Enter();
    EXPECT_TRUE(lock.TryEnter()); // same thread enters again
    bool otherGotIt = true;
    // The attempt needs a second thread, since the owner would simply enter again. The flag starts
    // as true, so a false can only come from the refused attempt.
    std::thread other([&] { otherGotIt = lock.TryEnter(); });
    other.join();
    EXPECT_FALSE(otherGotIt);
    // Two successful entries need two leaves before another thread can get in.
    lock.Leave();
    lock.Leave();
    std::thread again(
        [&]
        {
            otherGotIt = lock.TryEnter();
            if (otherGotIt)
                lock.Leave();
        });
    again.join();
    EXPECT_TRUE(otherGotIt);
}
