// Saving the running sequences: a save read back and saved again gives the same bytes, the
// counters go on, broken links are repaired, and broken savegames fail without harm.

#include "SequenceTestSupport.h"

#include "TempDir.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "VXLibNG/VXFile.h"

#include <cstring>

namespace
{

// Save and Load both set this number on their file, and the byte offsets further down hold only
// for the layout saved under it.
constexpr u32 kArchiveVersion = 48;

TFOrder* MakeOrder(u32 code, float x, float y)
{
    auto* order = new TFOrder();
    order->code = code;
    order->point = VXGeoPoint2D(x, y);
    return order;
}

// Each test builds sequences in the fixture's manager, saves them and loads them back into the
// same manager. A load replaces what the manager held, so after Load the tests fetch sequences and
// elements again through the manager and use no pointer taken before it.
class SequenceSave : public SequenceFixture
{
protected:
    bool Save(const std::string& path)
    {
        VXFile file;
        if (file.Open(path, VXFILE_WRITE) != VXFILE_OK)
            return false;
        file.SetVersion(kArchiveVersion);
        // One Serialize serves both directions; the mode the file was opened in decides whether it
        // writes or reads.
        return manager.Serialize(file);
    }
    bool Load(const std::string& path)
    {
        VXFile file;
        if (file.Open(path, VXFILE_READ) != VXFILE_OK)
            return false;
        file.SetVersion(kArchiveVersion);
        const bool ok = manager.Serialize(file);
        // Links between elements are restored in this second step, once the elements exist. It
        // also runs after a failed read, so the tests with broken files cover it on whatever the
        // failed load left behind. The result still comes from Serialize alone.
        manager.ResolvePointers();
        return ok;
    }

    // Running, queued, pending and held elements of every kind, with their links.
    void BuildWorld()
    {
        auto* walkSequence = new TFSequence();
        auto* walk = new TFSequenceElementMovement(1, 22, nullptr, WalkStyleRun, VXGeoPoint2D(300, 200), nullptr,
                                                   4.0f, MoveRunning | MoveScaledTransitions);
        walk->speedFactor = 1.5f;
        walk->direction = 9;
        walk->AddOrder(MakeOrder(10, 150, 100));
        walk->AddOrder(MakeOrder(12, 300, 200));
        walk->AddToSequence(walkSequence);
        auto* wait = new TFSequenceElementGeneric(1, 160, nullptr);
        wait->SetParam(2, 50);
        wait->SetParamPoint(8, VXGeoPoint2D(12.5f, -3));
        wait->SetParamElement(6, nullptr);
        wait->SetParamLayerObject(23, nullptr);
        wait->SetParamPassage(35, nullptr);
        // The value does not survive: after loading, HasParam(77) is true but GetParam(77) gives
        // 0. The second save still matches the first, because 1234 is in neither.
        wait->SetParam(77, 1234); // saved as its key alone
        wait->AddToSequence(walkSequence);
        auto* hit = new TFSequenceElementDamage(2, 43, nullptr, 50, 50);
        hit->AddToSequence(walkSequence);
        auto* aim = new TFSequenceElementTarget(2, 27, nullptr, nullptr);
        aim->AddToSequence(walkSequence);
        // A plain pointer to an element that the sequence owns, unlike heldSequence below, which
        // the walk itself owns.
        walk->linkedElement = hit;
        walk->heldSequence = std::make_unique<TFSequence>();
        (new TFSequenceElementTarget(1, 148, nullptr, nullptr))->AddToSequence(walk->heldSequence.get());
        (new TFSequenceElementDamage(2, 38, nullptr, 1000, 1000))->AddToSequence(walk->heldSequence.get());
        // Without an engine nobody takes the ownerless elements: the start pass leaves them new.
        manager.Launch(walkSequence);
        // This pass must come before the last launch below. It takes the walk and the wait off the
        // pending list, so that only the element launched afterwards is left on it.
        manager.StartPendingElements();
        // The walk runs, the wait is queued behind it, level 2 has not started.
        walk->SetState(ElementStateRunning, 0);
        walk->follower = wait;
        wait->state = ElementStateQueued;

        // An ownerless element waiting for the start pass.
        manager.LaunchElement(new TFSequenceElement(1, 30, nullptr));
        // A fatal assertion returns from the function it stands in, which is why BuildWorld has to
        // return void.
        ASSERT_EQ(manager.GetPendingElements().size(), 1u);
    }
};

TEST_F(SequenceSave, SaveLoadSaveGivesTheSameBytesAndTheCountersGoOn)
{
    BuildWorld();
    TempDir folder;
    ASSERT_TRUE(Save(folder / "first"));
    // Read after the save and with nothing created in between, so these are the values in the
    // file. Loading creates elements, sequences and orders itself, so the counters match
    // afterwards only if they are set from the file.
    const u32 nextElement = TFSequenceElement::NextId();
    const u32 nextSequence = TFSequence::NextId();
    const u32 nextOrder = TFOrder::SerialCounter();
    // Move the counters on: loading must put them back.
    TFSequenceElement::NextId() += 100;
    TFSequence::NextId() += 100;
    TFOrder::SerialCounter() += 100;
    ASSERT_TRUE(Load(folder / "first"));
    EXPECT_EQ(TFSequenceElement::NextId(), nextElement);
    EXPECT_EQ(TFSequence::NextId(), nextSequence);
    EXPECT_EQ(TFOrder::SerialCounter(), nextOrder);
    ASSERT_TRUE(Save(folder / "second"));
    // The counters are part of the saved header, so one that was not put back would show up here
    // as well.
    EXPECT_EQ(TempDir::Read(folder / "first"), TempDir::Read(folder / "second"));

    // The links came back as they were.
    ASSERT_EQ(manager.GetRunningSequences().size(), 2u);
    const TFSequence* walks = manager.GetRunningSequences()[0];
    ASSERT_EQ(walks->elements.size(), 4u);
    auto* walk = static_cast<TFSequenceElementMovement*>(walks->elements[0]);
    EXPECT_EQ(walk->kindTag, ElementKindMovement);
    EXPECT_EQ(walk->follower, walks->elements[1]);
    EXPECT_EQ(walk->next, walks->elements[1]);
    EXPECT_EQ(walk->linkedElement, walks->elements[2]);
    EXPECT_EQ(walk->sequence, walks);
    // Only the walk counts. The wait behind it is queued, not running.
    EXPECT_EQ(walks->runningCount, 1);
    ASSERT_EQ(walk->GetOrders().size(), 2u);
    EXPECT_EQ(walk->GetOrders()[1]->owner, walk);
    ASSERT_NE(walk->heldSequence, nullptr);
    EXPECT_EQ(walk->heldSequence->elements[0]->next, walk->heldSequence->elements[1]);
    auto* wait = static_cast<TFSequenceElementGeneric*>(walks->elements[1]);
    EXPECT_EQ(wait->GetParam(2), 50u);
    EXPECT_EQ(wait->GetParamPoint(8), VXGeoPoint2D(12.5f, -3));
    EXPECT_TRUE(wait->HasParam(77));
    EXPECT_EQ(wait->GetParam(77), 0u);
    // The pending list must point at the very element the loaded sequence owns, not at a second
    // copy.
    EXPECT_EQ(manager.GetPendingElements().front(), manager.GetRunningSequences()[1]->elements[0]);

    // A new element continues the numbering.
    TFSequenceElement fresh(1, 30, nullptr);
    // The counter holds the id that the next element will get, not the last one given out.
    EXPECT_EQ(fresh.id, nextElement);
}

TEST_F(SequenceSave, ACutLinkIsRepairedOnLoading)
{
    TFSequence* sequence = Build({1, 2, 3}, nullptr);
    manager.Launch(sequence);
    sequence->elements[0]->priority = 7;
    sequence->elements[1]->priority = 8;
    // Priority 7 is below the threshold, so the first element stays; the second, at 8, is
    // cancelled and its link from the first is cut. Loading links neighbours in list order again,
    // whatever their states.
    sequence->elements[0]->Cancel(8);
    ASSERT_EQ(sequence->elements[0]->next, nullptr);
    TempDir folder;
    ASSERT_TRUE(Save(folder / "cut"));
    ASSERT_TRUE(Load(folder / "cut"));
    const TFSequence* loaded = manager.GetRunningSequences()[0];
    EXPECT_EQ(loaded->elements[0]->next, loaded->elements[1]);
    EXPECT_EQ(loaded->elements[1]->next, loaded->elements[2]);
}

// Overwrites four bytes of a saved file.
void Patch(const std::string& path, size_t offset, u32 value)
{
    // The file is rewritten at the same length, so the other offsets stay valid.
    std::string bytes = TempDir::Read(path);
    // On failure this leaves Patch only; the calling test goes on with the file unchanged.
    ASSERT_LE(offset + 4, bytes.size());
    std::memcpy(&bytes[offset], &value, 4);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Byte offsets in a save of one sequence holding one base element without orders.
constexpr size_t kHeader = 16 + 3 * (16 + 4);    // manager signature, three counters
// 16 + 3 * 20 = 76, so the sequence count lies at byte 76 and the first sequence starts at 80.
constexpr size_t kSequenceCount = kHeader;
constexpr size_t kSequence = kSequenceCount + 4; // "TFSequence" record
// 80 + 27 = 107. Each offset builds on the one before, so a field added to the saved format moves
// all that follow it.
constexpr size_t kElementCount = kSequence + 16 + 1 + 2 + 2 + 2 + 4;
constexpr size_t kElementState = kElementCount + 4 + 1 + 16 + 4;
// The state lies at 107 + 25 = 132 and the order count 28 bytes on, at 160. The offsets after it
// hold only while that count is 0, since saved orders would push them back.
constexpr size_t kOrderCount = kElementState + 4 + 2 + 4 + 4 + 4 + 4 + 1 + 1 + 4;
constexpr size_t kRunningCount = kOrderCount + 4 + 4 * 4; // next, follower, sequence, parent
constexpr size_t kPendingCount = kRunningCount + 2;

TEST_F(SequenceSave, BrokenCountsAndStatesFailTheLoad)
{
    TempDir folder;
    struct Case
    {
        const char* what;
        size_t offset;
        u32 value;
    };
    // The counts claim far more than the file holds, or, for the running count, more than the
    // sequence's single element. The states 1 and 7 are both refused.
    const Case cases[] = {
        {"sequence count", kSequenceCount, 0xFFFFFFFFu},
        {"element count", kElementCount, 100000},
        {"element state", kElementState, 1},
        {"element state", kElementState, 7},
        {"order count", kOrderCount, 0x10000000u},
        {"running count", kRunningCount, 2},
        {"pending count", kPendingCount, 0x40000000u},
    };
    for (const Case& c : cases)
    {
        // The offsets need exactly one sequence in the save, so whatever the previous failed load
        // left must go first.
        manager.DeleteAll();
        manager.Launch(Build({1}, nullptr));
        const std::string path = folder / "broken";
        ASSERT_TRUE(Save(path));
        Patch(path, c.offset, c.value);
        EXPECT_FALSE(Load(path)) << c.what;
    }
}

TEST_F(SequenceSave, AnUnknownElementKindIsRefusedWithoutEndingTheProgram)
{
    TempDir folder;
    const std::string path = folder / "kind";
    // An empty sequence counts as finished but stays in the running list until the manager's next
    // update, so it can still be found there and given its element.
    manager.Launch(new TFSequence());
    (new TFSequenceElement(1, 30, nullptr))->AddToSequence(manager.GetRunningSequences()[0]);
    ASSERT_TRUE(Save(path));
    // The element's kind comes straight after the four-byte element count, at 107 + 4 = 111.
    Patch(path, kElementCount + 4, 5);
    EXPECT_FALSE(Load(path));
}

} // namespace
