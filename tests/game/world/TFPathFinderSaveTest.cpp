// The pathfinder's savegame record: the queue with its references, the door states, an aborted
// first request left out, and broken counts or cut files refused without reading past the file.

#include "support/BakedLevel.h"

#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceManager.h"

#include <cstring>
#include <vector>

namespace
{

constexpr u32 kSignature = 16; // the class signature's bytes before the record

class PathFinderSaveTest : public testing::Test
{
protected:
    PathFinderSaveTest() : level({{GatedFence()}}, 20, 15) {}
    ~PathFinderSaveTest() override { level.paths->StopThread(); }

    TFPathRequest* Queue(u32 motionCode, u8 priority, u16 cls, TFSequenceElement* requester = nullptr)
    {
        auto* r = new TFPathRequest;
        r->motionCode = motionCode;
        r->priority = priority;
        r->movementClass = cls;
        r->startSectorId = level.area;
        r->start = VXGeoPoint2D(560, 435);
        r->goal = VXGeoPoint2D(700, static_cast<float>(435 + motionCode));
        r->elementFlag = 1;
        r->approachDistance = 12.5f;
        r->spare = static_cast<u16>(0xBE00 + motionCode);
        r->requester = requester;
        level.paths->Request(r);
        return r;
    }

    std::string Save()
    {
        const std::string path = m_dir / "paths.sav";
        VXFile out;
        EXPECT_EQ(out.Open(path, VXFILE_WRITE), VXFILE_OK);
        EXPECT_TRUE(level.paths->Serialize(out));
        EXPECT_EQ(out.Close(), VXFILE_OK);
        return TempDir::Read(path);
    }

    // Loads the bytes; the worker the load starts is stopped again (and the abort that sets
    // cleared), so that the test may search and save on its own thread.
    bool Load(const std::string& bytes)
    {
        VXFile in;
        EXPECT_EQ(in.Open(m_dir.Write("load.sav", bytes), VXFILE_READ), VXFILE_OK);
        const bool ok = level.paths->Serialize(in);
        level.paths->StopThread();
        level.paths->SetAbort(0);
        return ok;
    }

    u32 GateWord() const { return level.paths->GetDoorState(0, 0); }

    // The saved bytes with the first area's door-state word replaced.
    std::string DoorWord(const std::string& bytes, u32 word) const
    {
        std::string changed = bytes;
        std::memcpy(changed.data() + bytes.size() - 4 * level.paths->GetAreaCount(0), &word, 4);
        return changed;
    }

    BakedLevel level;
    TempDir m_dir;
};

TEST_F(PathFinderSaveTest, QueueAndDoorStatesComeBackByteForByte)
{
    TFSequenceManager manager;
    auto* sequence = new TFSequence();
    auto* walk = new TFSequenceElementMovement(1, 22, nullptr);
    walk->AddToSequence(sequence);
    manager.Launch(sequence);

    TFIndexedList<TFSector*> activated;
    ASSERT_TRUE(level.paths->SetPortalState(0, level.area, 0, activated)); // the gate opens
    const u32 openWord = GateWord();
    Queue(6, 1, 1, walk);
    Queue(16, 0, 0);
    Queue(10, 3, 1);
    std::vector<TFPathRequest> saved;
    for (TFPathRequest* r : level.paths->GetQueue())
        saved.push_back(*r);
    const std::string bytes = Save();
    EXPECT_EQ(bytes.size(), kSignature + 3 + 3 * 47 + 4 * level.paths->GetAreaCount(0));

    // Another world in the meantime: the gate shut, another request.
    ASSERT_TRUE(level.paths->SetPortalState(0, level.area, 0, activated));
    Queue(20, 2, 0);
    ASSERT_TRUE(Load(bytes));
    manager.ResolvePointers();

    ASSERT_EQ(level.paths->GetQueue().GetCount(), 3);
    for (size_t i = 0; i < saved.size(); ++i)
    {
        const TFPathRequest& was = saved[i];
        const TFPathRequest& is = **level.paths->GetQueue().GetAt(static_cast<i32>(i));
        EXPECT_EQ(is.motionCode, was.motionCode);
        EXPECT_EQ(is.priority, was.priority);
        EXPECT_EQ(is.movementClass, was.movementClass);
        EXPECT_EQ(is.startSectorId, was.startSectorId);
        EXPECT_EQ(is.spare, was.spare);
        EXPECT_EQ(is.goal, was.goal);
        EXPECT_EQ(is.start, was.start);
        EXPECT_EQ(is.approachDistance, was.approachDistance);
        EXPECT_EQ(is.requester, was.requester) << i;
    }
    EXPECT_EQ(GateWord(), openWord);
    // The restored word is applied: the way through the gap is open again.
    EXPECT_TRUE(level.Find(0, VXGeoPoint2D(560, 435), VXGeoPoint2D(700, 435)));
    EXPECT_EQ(Save(), bytes);
}

TEST_F(PathFinderSaveTest, AnAbortedFirstRequestIsLeftOut)
{
    Queue(6, 0, 0);
    Queue(16, 1, 0);
    level.paths->SetAbort(1);
    const std::string bytes = Save();
    ASSERT_GT(bytes.size(), kSignature + 3);
    EXPECT_EQ(bytes[kSignature], 0) << "the abort byte is written as 0";
    u16 count = 0;
    std::memcpy(&count, bytes.data() + kSignature + 1, 2);
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(Load(bytes));
    ASSERT_EQ(level.paths->GetQueue().GetCount(), 1);
    EXPECT_EQ((*level.paths->GetQueue().GetAt(0))->motionCode, 16u);
}

TEST_F(PathFinderSaveTest, BrokenCountsAndCutFilesAreRefused)
{
    Queue(6, 0, 0);
    Queue(16, 1, 0);
    const std::string bytes = Save();
    std::string huge = bytes;
    huge[kSignature + 1] = huge[kSignature + 2] = static_cast<char>(0xFF);
    const struct
    {
        const char* what;
        std::string bytes;
        i32 queued; // requests read before the refusal
    } cases[] = {
        {"a count beyond the file", huge, 0},
        {"cut inside a request", bytes.substr(0, kSignature + 3 + 47 + 20), 0}, // the count already tells
        {"cut inside the door states", bytes.substr(0, bytes.size() - 2), 2},
        {"a door in state 0", DoorWord(bytes, 0x55555554u), 2},
        {"a door in state 3", DoorWord(bytes, 0x57555555u), 2},
    };
    const u32 word = GateWord();
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Load(c.bytes)) << c.what;
        EXPECT_EQ(level.paths->GetQueue().GetCount(), c.queued) << c.what;
        EXPECT_EQ(GateWord(), word) << c.what;
    }
}

// A load refused part-way leaves the worker searching as a whole load would: handed the queue's
// first request whether it ran before the load or not.
TEST_F(PathFinderSaveTest, ARefusedLoadLeavesTheWorkerSearching)
{
    Queue(6, 0, 0);
    Queue(16, 1, 0);
    const std::string bytes = Save();
    const std::string refused = DoorWord(bytes, 0x55555554u);
    for (const bool runningBefore : {true, false})
    {
        if (runningBefore)
            ASSERT_TRUE(level.paths->StartThread());
        VXFile in;
        ASSERT_EQ(in.Open(m_dir.Write("refused.sav", refused), VXFILE_READ), VXFILE_OK);
        EXPECT_FALSE(level.paths->Serialize(in)) << runningBefore;
        ASSERT_EQ(level.paths->GetQueue().GetCount(), 2) << runningBefore;
        // Handed over, searching or done: never idle beside a queue, never stopped.
        const u8 state = level.paths->GetState();
        EXPECT_NE(state, TFPathFinder::kStop) << runningBefore;
        EXPECT_NE(state, TFPathFinder::kIdle) << runningBefore;
        level.paths->StopThread();
        level.paths->SetAbort(0);
    }
}

} // namespace
