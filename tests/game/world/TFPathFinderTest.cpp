/*
 * Checks the queue of path requests between the main thread and the path finder's worker, using a
 * search that the tests hold open and release at will. A request goes in by priority, the front
 * entry is handed to the worker, and Update collects the finished one and hands over the next. The
 * tests wait on the finder's state before they cancel, change or collect. A delivered request
 * belongs to the caller, who deletes it.
 */
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFPositionInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{

// A search that blocks until released or aborted, and then finds the goal alone.
class BlockingPathFinder : public TFPathFinder
{
public:
    using TFPathFinder::TFPathFinder;
    // The worker runs this class's RunSearch and reads its members, so it has to end before they
    // are destroyed; the base destructor would come too late.
    ~BlockingPathFinder() override { StopThread(); }

    std::atomic<bool> release{false};
    std::atomic<int> searches{0};

protected:
    void RunSearch(const TFPathRequest&) override
    {
        ++searches;
        while (!release.load() && !GetAbort())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// The caller gives the request away with Request and gets it back for deletion only if Update
// delivers it. The default start lies inside the 640 x 480 view.
TFPathRequest* Make(u8 priority, TFElement* actor = nullptr, VXGeoPoint2D start = VXGeoPoint2D(10, 10))
{
    auto* r = new TFPathRequest();
    r->priority = priority;
    r->actor = actor;
    r->start = start;
    return r;
}

std::vector<u8> Priorities(TFPathFinder& paths)
{
    std::vector<u8> out;
    for (TFPathRequest* r : paths.GetQueue())
        out.push_back(r->priority);
    return out;
}

// Polls about once a millisecond and gives up after 5000 tries. The condition is evaluated once
// more at the end, so it should be one that lasts: kComputing holds while the search blocks, kDone
// until Update or a stop.
template <typename F> bool WaitFor(F done)
{
    for (int i = 0; i < 5000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

TEST(PathFinderQueue, InsertionKeepsArrivalOrderWithinPriority)
{
    const struct
    {
        std::vector<u8> queue;
        u8 priority;
        // Zero-based index after the insertion: priority 2 into {1, 2, 3} goes behind the equal 2
        // and before the 3, at 2.
        size_t position;
    } cases[] = {
        {{}, 0, 0}, {{1}, 0, 1}, {{1, 1}, 1, 2}, {{1, 2}, 0, 0}, {{1, 2, 3}, 2, 2}, {{0, 1, 1, 3}, 1, 3},
    };
    TFFastFindGrid grid;
    for (const auto& c : cases)
    {
        // The worker is not started, so no entry is handed over and the front is open to a more
        // urgent one.
        TFPathFinder paths(grid);
        for (u8 p : c.queue)
            paths.Request(Make(p));
        TFPathRequest* r = Make(c.priority);
        paths.Request(r);
        EXPECT_EQ(paths.GetQueue().Find(r, 1), static_cast<i32>(c.position)) << c.queue.size();
    }
}

TEST(PathFinderQueue, HandedOverEntryIsNeverDisplaced)
{
    TFFastFindGrid grid;
    BlockingPathFinder paths(grid);
    paths.Request(Make(1));
    paths.Request(Make(2));
    ASSERT_TRUE(paths.StartThread());
    ASSERT_TRUE(WaitFor([&] { return paths.GetState() == TFPathFinder::kComputing; }));
    TFPathRequest* urgent = Make(0);
    paths.Request(urgent);
    // Priority 0 would sort to index 0, but the entry there is being searched, so the newcomer
    // goes right behind it and still ahead of the 2.
    EXPECT_EQ(paths.GetQueue().Find(urgent, 1), 1);
    EXPECT_EQ(paths.GetPriorityLevel(), 0);
    paths.StopThread();
}

TEST(PathFinderQueue, CancelAbortsTheSearchOrDestroysTheRecord)
{
    TFFastFindGrid grid;
    BlockingPathFinder paths(grid);
    // Made-up addresses that serve only to tell the actors apart; nothing may dereference them.
    TFElement* a = reinterpret_cast<TFElement*>(0x10);
    TFElement* b = reinterpret_cast<TFElement*>(0x20);
    TFElement* c = reinterpret_cast<TFElement*>(0x30);
    paths.Request(Make(1, a));
    paths.Request(Make(1, b));
    paths.Request(Make(1, c));
    paths.CancelRequest(c);
    EXPECT_EQ(paths.GetQueue().GetCount(), 2);

    ASSERT_TRUE(paths.StartThread());
    ASSERT_TRUE(WaitFor([&] { return paths.GetState() == TFPathFinder::kComputing; }));
    paths.CancelRequest(a); // the running search gives up
    ASSERT_TRUE(WaitFor([&] { return paths.GetState() == TFPathFinder::kDone; }));
    TFPathRequest* finished = nullptr;
    VXGeoPointList2D points;
    const VXGeoBoundingBox2D view(0, 0, 640, 480);
    EXPECT_FALSE(paths.Update(finished, points, view)); // aborted: destroyed, nothing handed back
    EXPECT_EQ(finished, nullptr);
    // Update clears the flag, or the search for b would give up as soon as it started.
    EXPECT_EQ(paths.GetAbort(), 0);
    EXPECT_EQ(paths.GetQueue().GetCount(), 1);
    EXPECT_EQ((*paths.GetQueue().GetAt(0))->actor, b);

    // The same Update that dropped a also handed over b, without a new request.
    ASSERT_TRUE(WaitFor([&] { return paths.GetState() == TFPathFinder::kComputing; }));
    paths.release = true;
    ASSERT_TRUE(WaitFor([&] { return paths.GetState() == TFPathFinder::kDone; }));
    EXPECT_TRUE(paths.Update(finished, points, view));
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->actor, b);
    delete finished;
    EXPECT_EQ(paths.GetState(), TFPathFinder::kIdle);
    paths.StopThread();
}

// Pumps until the queue is empty and the worker idle; the actors of the delivered requests.
std::vector<TFElement*> DeliverAll(TFPathFinder& paths)
{
    std::vector<TFElement*> delivered;
    const VXGeoBoundingBox2D view(0, 0, 640, 480);
    // Each Update collects a finished result and hands over the next entry, so the loop itself
    // keeps the queue moving. The search must be released beforehand, or a waiting request uses up
    // all 5000 rounds.
    for (int i = 0; i < 5000 && !(paths.GetQueue().IsEmpty() && paths.GetState() == TFPathFinder::kIdle); ++i)
    {
        TFPathRequest* finished = nullptr;
        VXGeoPointList2D points;
        if (paths.Update(finished, points, view))
        {
            delivered.push_back(finished->actor);
            delete finished;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return delivered;
}

TEST(PathFinderQueue, ACancelledRequestIsNeverDeliveredAndHitsNoOther)
{
    TFFastFindGrid grid;
    TFElement* a = reinterpret_cast<TFElement*>(0x10);
    TFElement* b = reinterpret_cast<TFElement*>(0x20);
    TFElement* urgent = reinterpret_cast<TFElement*>(0x30);

    // Idle, nothing handed over yet: the first request is cancelled, then a more urgent one
    // comes. The urgent one is searched and delivered, the cancelled one never.
    {
        BlockingPathFinder paths(grid);
        paths.release = true;
        ASSERT_TRUE(paths.StartThread());
        paths.Request(Make(1, a));
        paths.Request(Make(1, b));
        paths.CancelRequest(a);
        paths.Request(Make(0, urgent));
        std::vector<TFElement*> delivered = DeliverAll(paths);
        std::sort(delivered.begin(), delivered.end());
        EXPECT_EQ(delivered, (std::vector<TFElement*>{b, urgent}));
    }
    // Cancelled while stopped, or while searched and then stopped: a start searches it no more.
    {
        BlockingPathFinder paths(grid);
        paths.Request(Make(1, a));
        paths.CancelRequest(a);
        EXPECT_TRUE(paths.GetQueue().IsEmpty());

        paths.Request(Make(1, b));
        ASSERT_TRUE(paths.StartThread());
        ASSERT_TRUE(WaitFor([&] { return paths.GetState() == TFPathFinder::kComputing; }));
        paths.CancelRequest(b);
        paths.StopThread();
        // Released so that a search started again for b would end and show up in the delivery and
        // the count instead of blocking.
        paths.release = true;
        ASSERT_TRUE(paths.StartThread());
        EXPECT_TRUE(DeliverAll(paths).empty());
        EXPECT_EQ(paths.searches.load(), 1);
    }
}

// The worker reads the request it searches while the main thread changes the gait of the
// same request (a thread sanitizer build sees any unguarded access).
TEST(PathFinderQueue, AGaitChangeDuringTheSearchReachesTheDelivery)
{
    class ReadingPathFinder : public BlockingPathFinder
    {
    public:
        using BlockingPathFinder::BlockingPathFinder;
        std::atomic<u32> seen{0};

    protected:
        void RunSearch(const TFPathRequest& r) override
        {
            ++searches;
            // Unlike the base class this loop ignores the abort flag, so release has to be set
            // before the thread is stopped.
            while (!release.load())
            {
                seen = r.motionCode + r.movementClass;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
    };
    TFFastFindGrid grid;
    ReadingPathFinder paths(grid);
    TFPositionInterface placement(12);
    TFElement* walker = reinterpret_cast<TFElement*>(0x10);
    TFPathRequest* r = Make(0, walker);
    r->motionCode = 6;
    r->position = &placement;
    paths.Request(r);
    ASSERT_TRUE(paths.StartThread());
    ASSERT_TRUE(WaitFor([&] { return paths.GetState() == TFPathFinder::kComputing; }));
    for (int i = 0; i < 50; ++i)
    {
        paths.CrouchRequest(walker);
        paths.InterruptRequest(walker);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    // The loop ends on an interrupt, so one more crouch settles the gait that the delivery must
    // show: 16 instead of the 6 set above.
    paths.CrouchRequest(walker);
    paths.release = true;
    ASSERT_TRUE(WaitFor([&] { return paths.GetState() == TFPathFinder::kDone; }));
    TFPathRequest* finished = nullptr;
    VXGeoPointList2D points;
    ASSERT_TRUE(paths.Update(finished, points, VXGeoBoundingBox2D(0, 0, 640, 480)));
    ASSERT_EQ(finished, r);
    EXPECT_EQ(finished->motionCode, 16u);
    delete finished;
    paths.StopThread();
}

TEST(PathFinderQueue, ReRatingSortsTheLowPriorityTailByTheView)
{
    TFFastFindGrid grid;
    BlockingPathFinder paths(grid);
    ASSERT_TRUE(paths.StartThread()); // idle: the next Update re-rates and hands over
    paths.Request(Make(1));
    paths.Request(Make(2, nullptr, VXGeoPoint2D(900, 900))); // off screen: becomes 3
    paths.Request(Make(3, nullptr, VXGeoPoint2D(100, 100))); // on screen: becomes 2
    paths.Request(Make(3, nullptr, VXGeoPoint2D(640, 480))); // on the border: 2
    TFPathRequest* finished = nullptr;
    VXGeoPointList2D points;
    paths.Update(finished, points, VXGeoBoundingBox2D(0, 0, 640, 480));
    // By arrival the priorities were 1, 2, 3, 3. The 1 is left alone; (900, 900) drops to 3 and
    // the other two rise to 2, which moves them ahead of it in their arrival order.
    EXPECT_EQ(Priorities(paths), (std::vector<u8>{1, 2, 2, 3}));
    EXPECT_EQ((*paths.GetQueue().GetAt(1))->start, VXGeoPoint2D(100, 100));
    paths.StopThread();
}

// Stopping in each state ends the worker and keeps the queue; round after round.
TEST(PathFinderQueue, StopThreadInEveryState)
{
    TFFastFindGrid grid;
    // How far the worker gets before a stop varies with thread timing, so repeated rounds can hit
    // different moments.
    for (int round = 0; round < 20; ++round)
    {
        BlockingPathFinder paths(grid);
        ASSERT_TRUE(paths.StartThread()); // idle
        paths.StopThread();
        EXPECT_EQ(paths.GetState(), TFPathFinder::kStop);

        paths.Request(Make(1));
        ASSERT_TRUE(paths.StartThread()); // handed over, maybe already computing
        paths.StopThread();
        ASSERT_TRUE(paths.StartThread());
        ASSERT_TRUE(WaitFor([&] { return paths.GetState() == TFPathFinder::kComputing; }));
        paths.StopThread(); // computing
        // The aborted request was not cancelled, so it stays queued and the next start searches it
        // again.
        EXPECT_EQ(paths.GetQueue().GetCount(), 1);

        paths.release = true;
        ASSERT_TRUE(paths.StartThread());
        ASSERT_TRUE(WaitFor([&] { return paths.GetState() == TFPathFinder::kDone; }));
        paths.StopThread(); // done
        // No Update collected the result, so the finished request still counts as queued.
        EXPECT_EQ(paths.GetQueue().GetCount(), 1);
    }
}

} // namespace
