// Patches: one-way and reversible switching with their masks, sight obstacles, sub-areas and
// door banks, transitions started and completed, a script's close, occupants brought in by their
// links, and the saved form that restores a switched patch silently.
#include "TempDir.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TableFolder.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFGangMember.h"
#include "game/characters/TestHuman.h"
#include "game/world/TFDoor.h"
#include "game/world/TFMask.h"
#include "game/world/TFPatch.h"
#include "game/world/TFSectorPatch.h"
#include "game/world/TFSightObstacle.h"

#include "VXLibNG/VXFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace
{

// A patch with one of each listed object on both sides and one door that swaps its banks.
struct PatchFixture
{
    PatchFixture()
    {
        patch.masksOn = {&maskOn};
        patch.masksOff = {&maskOff};
        patch.obstaclesOn = {&obstacleOn};
        patch.obstaclesOff = {&obstacleOff};
        patch.sectorsOn = {&floorOn};
        patch.sectorsOff = {&floorOff};
        patch.doors = {&door};
        patch.switchable = 1;
        door.pcLocked = 1;
        patch.ApplyState(0, 1);
    }

    // The listed objects as state 's' leaves them: the on side active in 0, the off side in 1.
    void ExpectApplied(u8 s) const
    {
        const u8 on = s ? 0 : 1;
        EXPECT_EQ(maskOn.active, on);
        EXPECT_EQ(maskOff.active, 1 - on);
        EXPECT_EQ(obstacleOn.IsEnabled(), on == 1);
        EXPECT_EQ(obstacleOff.IsEnabled(), on == 0);
        EXPECT_EQ(floorOn.active, on);
        EXPECT_EQ(floorOff.active, 1 - on);
    }

    TFMask maskOn, maskOff;
    TFSightObstacle obstacleOn, obstacleOff;
    TFSectorPatch floorOn{0x44}, floorOff{0x44};
    TFDoor door;
    TFPatch patch;
};

TEST(Patch, SwitchesOneWayOrBackAndSwapsDoorBanksEveryTime)
{
    struct Case
    {
        u8 oneWay;
        int switches;
        u8 state, switchable, doorLocked;
    };
    // A one-way patch stays open and stops reacting, yet its doors swap on every call.
    for (const Case& c : {Case{0, 1, 1, 1, 0}, Case{0, 2, 0, 1, 1}, Case{1, 1, 1, 0, 0}, Case{1, 2, 1, 0, 1},
                          Case{1, 3, 1, 0, 0}})
    {
        SCOPED_TRACE(testing::Message() << "one-way " << int(c.oneWay) << " switches " << c.switches);
        PatchFixture f;
        f.patch.oneWay = c.oneWay;
        for (int i = 0; i < c.switches; ++i)
            f.patch.Switch(1);
        EXPECT_EQ(f.patch.state, c.state);
        EXPECT_EQ(f.patch.switchable, c.switchable);
        EXPECT_EQ(f.door.pcLocked, c.doorLocked);
        f.ExpectApplied(c.state);
    }
}

TEST(Patch, TransitionRunsBeforeTheSwitchInBothDirections)
{
    PatchFixture f;
    f.patch.hasTransition = 1;
    f.patch.UpdateDisplay();
    EXPECT_EQ(f.patch.running, 1);
    EXPECT_EQ(f.patch.state, 0) << "the switch waits for the transition";
    f.ExpectApplied(0);
    f.patch.CompleteTransition();
    EXPECT_EQ(f.patch.running, 0);
    EXPECT_EQ(f.patch.state, 1);
    f.ExpectApplied(1);

    f.patch.UpdateDisplay();
    EXPECT_EQ(f.patch.running, 1);
    EXPECT_EQ(f.patch.state, 1);
    f.patch.CompleteTransition();
    EXPECT_EQ(f.patch.state, 0);
    f.ExpectApplied(0);

    // A second call while one runs completes it at once and starts the way back.
    f.patch.UpdateDisplay();
    f.patch.UpdateDisplay();
    EXPECT_EQ(f.patch.state, 1);
    EXPECT_EQ(f.patch.running, 1);
}

TEST(Patch, CloseBringsBackStateZeroEvenForAOneWayPatch)
{
    struct Case
    {
        u8 oneWay, transition;
        bool midTransition;
    };
    for (const Case& c : {Case{0, 0, false}, Case{1, 0, false}, Case{0, 1, true}, Case{1, 1, true}})
    {
        SCOPED_TRACE(testing::Message() << "one-way " << int(c.oneWay) << " mid-transition " << c.midTransition);
        PatchFixture f;
        f.patch.oneWay = c.oneWay;
        f.patch.hasTransition = c.transition;
        f.patch.UpdateDisplay();
        if (!c.midTransition)
            ASSERT_EQ(f.patch.state, 1);
        f.patch.Close();
        EXPECT_EQ(f.patch.state, 0);
        EXPECT_EQ(f.patch.running, 0);
        EXPECT_EQ(f.door.pcLocked, 1) << "the doors are back on their first bank";
        f.ExpectApplied(0);
        // Closing a closed patch changes nothing.
        f.patch.Close();
        EXPECT_EQ(f.door.pcLocked, 1);
    }
}

TEST(Patch, ResetGivesBackTheSwitchableFlag)
{
    PatchFixture f;
    f.patch.oneWay = 1;
    f.patch.Switch(1);
    ASSERT_EQ(f.patch.switchable, 0);
    f.patch.Reset();
    EXPECT_EQ(f.patch.state, 0);
    EXPECT_EQ(f.patch.switchable, 1);
    EXPECT_EQ(f.door.pcLocked, 1);
    f.ExpectApplied(0);
}

// A patch reset while it closes (an F9 of a game saved in its closing transition resets the
// level's patches first) gives its doors their closed flags back, and the load that follows leaves
// both banks as in the patch that saved.
TEST(Patch, AResetDuringTheClosingTransitionGivesTheDoorsTheirClosedFlags)
{
    TempDir dir;
    const std::string path = dir / "patch.sav";
    PatchFixture f;
    f.patch.hasTransition = 1;
    f.patch.UpdateDisplay();
    f.patch.CompleteTransition();
    f.patch.UpdateDisplay();
    ASSERT_EQ(std::pair(f.patch.state, f.patch.running), std::pair(u8{1}, u8{1})) << "closing";
    const u8 banks[2] = {f.door.pcLocked, f.door.secondBank[0]};
    ASSERT_EQ(banks[0], 0) << "still the open flags";
    {
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        ASSERT_TRUE(f.patch.Serialize(file));
    }
    f.patch.Reset();
    EXPECT_EQ(f.patch.state, 0);
    EXPECT_EQ(f.door.pcLocked, 1) << "the closed flags";
    EXPECT_EQ(f.door.secondBank[0], 0);
    VXFile file;
    ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
    ASSERT_TRUE(f.patch.Serialize(file));
    EXPECT_EQ(std::pair(f.patch.state, f.patch.running), std::pair(u8{1}, u8{1}));
    EXPECT_EQ(f.door.pcLocked, banks[0]);
    EXPECT_EQ(f.door.secondBank[0], banks[1]);
    // The transition ends with the closed flags in use, as in the patch that never saved.
    f.patch.CompleteTransition();
    EXPECT_EQ(f.patch.state, 0);
    EXPECT_EQ(f.door.pcLocked, 1);
    EXPECT_EQ(f.door.secondBank[0], 0);
}

class PatchOccupants : public ::testing::Test
{
protected:
    TFElementActorPC& Hero()
    {
        if (!m_hero)
        {
            auto* member = new TFGangMember(m_campaign.GetProfiles().GetCharacters()[0], true);
            m_campaign.AddToRoster(member);
            m_hero = std::make_unique<TFElementActorPC>(member);
        }
        return *m_hero;
    }

    TempDir m_dir;
    TableFolder m_folder;
    TFCampaign m_campaign{m_folder.Path(), false};
    std::unique_ptr<TFElementActorPC> m_hero;
};

TEST_F(PatchOccupants, APCBringsItsLinkedActorInAndOut)
{
    TFPatch patch;
    TestHuman carried, stranger;
    Hero().linkedElement = &carried;
    patch.Enter(&Hero());
    EXPECT_EQ(patch.occupants.GetCount(), 2);
    EXPECT_GE(patch.occupants.Find(&carried, 1), 0);
    // A second entry is refused; a human's link is its own and is not followed.
    patch.Enter(&Hero());
    carried.linkedElement = &stranger;
    patch.Enter(&carried);
    EXPECT_EQ(patch.occupants.GetCount(), 2);
    patch.Leave(&Hero());
    EXPECT_EQ(patch.occupants.GetCount(), 0);
    // Leaving what was never entered changes nothing.
    patch.Enter(&stranger);
    patch.Leave(&Hero());
    EXPECT_EQ(patch.occupants.GetCount(), 1);
    Hero().linkedElement = nullptr;
    carried.linkedElement = nullptr;
}

TEST_F(PatchOccupants, ALinkLoopEndsTheWalk)
{
    TFPatch patch;
    TestHuman other;
    Hero().linkedElement = &Hero();
    patch.Enter(&Hero());
    EXPECT_EQ(patch.occupants.GetCount(), 1);
    patch.Leave(&Hero());
    EXPECT_EQ(patch.occupants.GetCount(), 0);
    Hero().linkedElement = nullptr;
}

TEST(PatchSave, ASwitchedPatchComesBackInItsStateWithZeroedSpareBytes)
{
    TempDir dir;
    const std::string path = dir / "patch.sav";
    PatchFixture saved;
    saved.patch.lastValue = 7;
    saved.patch.Switch(1);
    {
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        ASSERT_TRUE(saved.patch.Serialize(file));
    }
    {
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        std::vector<u8> bytes(file.GetSize());
        ASSERT_EQ(file.Serialize(bytes.data(), static_cast<u32>(bytes.size())), VXFILE_OK);
        // The class signature (a 16-byte digest), switchable, then four spare bytes.
        const size_t spare = 16 + 1;
        ASSERT_GT(bytes.size(), spare + 4);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(bytes[spare + i], 0) << "spare byte " << i;
    }
    PatchFixture loaded;
    VXFile file;
    ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
    ASSERT_TRUE(loaded.patch.Serialize(file));
    EXPECT_EQ(loaded.patch.state, 1);
    EXPECT_EQ(loaded.patch.running, 0);
    EXPECT_EQ(loaded.patch.lastValue, 7);
    EXPECT_EQ(loaded.door.pcLocked, 0);
    loaded.ExpectApplied(1);
}

TEST(PatchSave, AnOccupantCountLargerThanTheFileIsRefused)
{
    TempDir dir;
    const std::string path = dir / "patch.sav";
    PatchFixture saved;
    {
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        ASSERT_TRUE(saved.patch.Serialize(file));
    }
    // Patch the occupant count (after the signature's digest, switchable, four spare bytes and,
    // from version 19, the saved value) to one no file of this size can hold.
    std::vector<u8> bytes;
    {
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        bytes.resize(file.GetSize());
        ASSERT_EQ(file.Serialize(bytes.data(), static_cast<u32>(bytes.size())), VXFILE_OK);
    }
    const size_t at = 16 + 1 + 4 + (VXFile().GetVersion() >= 19 ? 1 : 0);
    ASSERT_LT(at + 1, bytes.size());
    bytes[at] = 0xFF;
    bytes[at + 1] = 0xFF;
    {
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        ASSERT_EQ(file.Serialize(bytes.data(), static_cast<u32>(bytes.size())), VXFILE_OK);
    }
    PatchFixture loaded;
    VXFile file;
    ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
    EXPECT_FALSE(loaded.patch.Serialize(file));
    EXPECT_EQ(loaded.patch.occupants.GetCount(), 0);
}

} // namespace
