// Lifts, buildings and script zones: boarding and the hold timer, admission and the riders'
// animations, occupants leaving and coming back to the map, the zones' membership, and the saved
// forms of all three.
#include "TempDir.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TableFolder.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFGangMember.h"
#include "game/characters/TestHuman.h"
#include "game/world/TFKindPassageUser.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorLift.h"
#include "game/world/TFSectorScript.h"

#include "VXLibNG/VXFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The demo campaign's hero as a PC, and humans to stand around it.
class SectorBehaviour : public ::testing::Test
{
protected:
    // The PC is built on the first call from the campaign's first character profile, and its gang
    // member joins the roster before the actor is made. Later calls return the same PC, so
    // whatever a test changes on it stays changed until the test ends.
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

    // Writes with 'write', then reads into 'read' through the same routine.
    template <typename T> void RoundTrip(T& write, T& read)
    {
        // Both directions use the same file name. An ASSERT that fails in here only leaves this
        // helper, so the calling test goes on with its next line.
        const std::string path = m_dir / "sector.sav";
        {
            // The inner scope ends the writing VXFile's life before the file is opened again for
            // reading.
            VXFile file;
            ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
            ASSERT_TRUE(write.Serialize(file));
        }
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        ASSERT_TRUE(read.Serialize(file));
    }

    TempDir m_dir;
    TableFolder m_folder;
    // Members are built in the order they are declared, so the folder must stand above the
    // campaign that takes its path. The hero stands last and is destroyed first, while its
    // campaign still exists.
    TFCampaign m_campaign{m_folder.Path(), false};
    std::unique_ptr<TFElementActorPC> m_hero;
};

TEST_F(SectorBehaviour, ALiftHoldsForItsRidersThenAnswersReady)
{
    struct Case
    {
        bool sideA;
        // The number of polls that must answer no before the lift is ready; it depends on the side
        // boarded.
        u32 hold;
    } cases[] = {{true, 100}, {false, 80}};
    for (const Case& c : cases)
    {
        TFSectorLift lift;
        TestHuman rider;
        c.sideA ? lift.CountOccupantA(&rider, true) : lift.CountOccupantB(&rider, true);
        EXPECT_EQ(lift.riders, 1);
        // Each poll moves the timer itself. On side A polls 1 to 100 are refused and the 101st,
        // after the loop, is accepted; on side B it is the 81st.
        for (u32 i = 0; i < c.hold; ++i)
            ASSERT_FALSE(c.sideA ? lift.IsReadyA() : lift.IsReadyB()) << "call " << i;
        EXPECT_TRUE(c.sideA ? lift.IsReadyA() : lift.IsReadyB());
        // The other side did not call: while riders are on board it is not ready.
        EXPECT_FALSE(c.sideA ? lift.IsReadyB() : lift.IsReadyA());
    }
}

TEST_F(SectorBehaviour, ALiftEmptiesWhenItsLastRiderLeaves)
{
    TFSectorLift lift;
    TFElementActorPC& pc = Hero();
    lift.CountOccupantA(&pc, true);
    EXPECT_EQ(lift.pcRiders, 1);
    // The rider boards at A and gets out at B: both sides share one count, so the exit need not
    // match the entry.
    lift.CountOccupantB(&pc, false);
    EXPECT_EQ(lift.riders, 0);
    EXPECT_EQ(lift.pcRiders, 0);
    // The last rider out also clears the timer and both calls, so the next rider doesn't inherit
    // an old hold.
    EXPECT_EQ(lift.holdTimer, 0u);
    EXPECT_EQ(lift.callA, 0);
    EXPECT_EQ(lift.callB, 0);

    // Leaving a lift that never counted the rider wraps neither count.
    lift.CountOccupantA(&pc, false);
    EXPECT_EQ(lift.riders, 0);
    EXPECT_EQ(lift.pcRiders, 0);
    // With nobody on board there is no hold, and the first poll is accepted.
    EXPECT_TRUE(lift.IsReadyA());
}

TEST_F(SectorBehaviour, LiftsAdmitByTheirType)
{
    // Asked by kind word alone: a civilian, a PC (without abilities) and an object.
    const TFKindPassageUser civilian(TestHuman().kind), pc(Hero().kind), object(1);
    struct Case
    {
        u32 liftType;
        bool civilian, pc, object;
    } cases[] = {{1, true, true, true}, {2, true, true, false}, {3, false, false, false}, {9, true, true, true}};
    // Type 2 separates people from objects, type 3 turns all three away, and types 1 and 9 take
    // all three.
    for (const Case& c : cases)
    {
        TFSectorLift lift;
        lift.liftType = c.liftType;
        EXPECT_EQ(lift.CanBeUsedBy(civilian), c.civilian) << "lift type " << c.liftType;
        EXPECT_EQ(lift.CanBeUsedBy(pc), c.pc) << "lift type " << c.liftType;
        EXPECT_EQ(lift.CanBeUsedBy(object), c.object) << "lift type " << c.liftType;
    }
}

TEST_F(SectorBehaviour, RidersPlayTheirLiftsAnimations)
{
    struct Case
    {
        // The request is the animation asked for; the other two are what the lift answers for each
        // direction. Type 2 turns 10 into 296 toward the last door and 297 toward the first, while
        // type 1 hands 10 back unchanged.
        u32 liftType, request, towardLast, towardFirst;
    } cases[] = {
        {0, 10, 294, 294}, {0, 6, 6, 6},     {1, 10, 10, 10},   {1, 6, 7, 7},     {2, 10, 296, 297},
        {2, 143, 228, 231}, {2, 6, 35, 38},  {3, 10, 298, 299}, {3, 143, 20, 21}, {4, 10, 7, 7},
    };
    for (const Case& c : cases)
    {
        // The lift has no doors here: the answer follows from its type, the request and the
        // direction asked for.
        TFSectorLift lift;
        lift.liftType = c.liftType;
        EXPECT_EQ(lift.GetAnimationTowardLastDoor(c.request), c.towardLast) << c.liftType << "/" << c.request;
        EXPECT_EQ(lift.GetAnimationTowardFirstDoor(c.request), c.towardFirst) << c.liftType << "/" << c.request;
    }
}

TEST_F(SectorBehaviour, ALiftsCountsComeBackFromASavegame)
{
    TFSectorLift lift, back;
    TestHuman rider;
    lift.CountOccupantA(&rider, true);
    lift.CountOccupantB(&Hero(), true);
    // One poll before saving, so that the timer is caught in mid-count.
    lift.IsReadyB();
    RoundTrip(lift, back);
    EXPECT_EQ(back.riders, 2);
    EXPECT_EQ(back.pcRiders, 1);
    EXPECT_EQ(back.callA, 1);
    EXPECT_EQ(back.callB, 1);
    // Side B's hold of 80 less the one poll above; the 100 of the earlier boarding at A is not
    // what counts.
    EXPECT_EQ(back.holdTimer, 79u);
}

TEST_F(SectorBehaviour, ABuildingHidesItsOccupantsAndShowsTheBodiesToAPC)
{
    TFSectorBuilding inn;
    TestHuman sleeper, guest, carried;
    sleeper.knockedOut = 1;
    inn.Enter(&sleeper);
    inn.Enter(&guest);
    EXPECT_EQ(sleeper.inWorld, 0);
    EXPECT_EQ(guest.inWorld, 0);

    TFElementActorPC& pc = Hero();
    // The two actors are linked by hand in both directions, since no pick-up is played here.
    pc.heldActor = &carried;
    carried.carrier = &pc;
    inn.Enter(&pc);
    EXPECT_EQ(pc.inWorld, 0);
    EXPECT_EQ(carried.inWorld, 0) << "the body the PC carries goes in with it, still carried";
    EXPECT_EQ(sleeper.inWorld, 1) << "the unconscious show while a PC is inside";
    EXPECT_EQ(guest.inWorld, 0) << "the living stay hidden";
    // The sleeper, the guest, the PC and the carried body: showing the sleeper does not take him
    // off the list.
    EXPECT_EQ(inn.occupants.GetCount(), 4);

    inn.Leave(&pc);
    EXPECT_EQ(pc.inWorld, 1);
    EXPECT_EQ(carried.inWorld, 1);
    EXPECT_EQ(sleeper.inWorld, 0) << "the last PC out hides them again";
    // One call takes out both the PC and the body, 4 - 2, and leaves the sleeper and the guest.
    EXPECT_EQ(inn.occupants.GetCount(), 2);
    carried.carrier = nullptr;
}

TEST_F(SectorBehaviour, ABuildingsOccupantsComeBackFromASavegame)
{
    TestHuman first, second;
    std::vector<TFElement*> level = {&first, &second};
    const std::vector<TFElement*>* saved = TFElement::ReferenceList();
    // Saved occupants are matched to actors through this shared list. It points to a local vector
    // here, so the earlier pointer is kept and put back after loading.
    TFElement::ReferenceList() = &level;
    TFSectorBuilding inn, back;
    // Entered in the opposite order to the level list, so the checks below can tell the building's
    // own order from the level's.
    inn.Enter(&second);
    inn.Enter(&first);
    inn.savedFlag = 7;
    TestHuman stale;
    back.occupants.Append(&stale); // loading empties the list first
    RoundTrip(inn, back);
    // Put back before the ASSERT below, which would leave the test on failure and let the shared
    // pointer outlive the vector.
    TFElement::ReferenceList() = saved;
    ASSERT_EQ(back.occupants.GetCount(), 2);
    EXPECT_EQ(*back.occupants.GetAt(0), &second);
    EXPECT_EQ(*back.occupants.GetAt(1), &first);
    EXPECT_EQ(back.savedFlag, 7);
}

// A zone over (100,200)-(200,300) on layer 0 inside motion area 'areaId'.
void MakeZone(TFSectorScript& zone, u16 areaId)
{
    // The corners run around the rectangle, each raised by a fraction of a unit in y. A point at
    // exactly y 200 therefore lies just outside the lower edge.
    for (auto [x, y] : {std::pair{100.0f, 200.0f}, {200.0f, 200.0f}, {200.0f, 300.0f}, {100.0f, 300.0f}})
        zone.AddVertex(VXGeoPoint2D(x, y + 0.000348367f));
    zone.layer = 0;
    zone.areaId = areaId;
}

TEST_F(SectorBehaviour, AnActorIsInAZoneOnItsLayerInItsAreaAndInsideItsOutline)
{
    TFSector area;
    TestHuman walker;
    TFPositionInterface& p = walker.GetPlacement();
    // The first case meets all three conditions. The next three each break one: the layer, the
    // area, then the outline. The last tries the edge itself.
    struct Case
    {
        u16 layer;
        bool inArea;
        VXGeoPoint2D at;
        bool inside;
    } cases[] = {
        {0, true, {150, 250}, true},  {1, true, {150, 250}, false},   {0, false, {150, 250}, false},
        {0, true, {250, 250}, false}, {0, true, {150, 200}, false}, // the raised edge leaves y 200 out
    };
    for (const Case& c : cases)
    {
        TFSectorScript zone;
        MakeZone(zone, area.id);
        walker.layer = c.layer;
        // The layer is held both by the actor and by its placement, and the two are kept equal
        // here.
        p.layer = c.layer;
        p.sector = c.inArea ? &area : nullptr;
        p.mapPoint = c.at;
        EXPECT_EQ(zone.Contains(&walker), c.inside) << c.at.x << "," << c.at.y << " layer " << c.layer;
    }
    p.sector = nullptr;
}

TEST_F(SectorBehaviour, AZoneKeepsEachActorOnceAndSetsAPCsProductionZone)
{
    TFSectorScript zone;
    MakeZone(zone, 0);
    TestHuman walker;
    zone.Enter(&walker);
    zone.Enter(&walker); // reported, not added again
    EXPECT_EQ(zone.actors.GetCount(), 1);
    zone.Leave(&walker);
    zone.Leave(&walker); // reported, nothing to remove
    EXPECT_EQ(zone.actors.GetCount(), 0);

    TFElementActorPC& pc = Hero();
    TestHuman carried;
    // Only the PC's side of the link is set; that is enough for the zone to take the body in.
    pc.heldActor = &carried;
    zone.productionKind = 3;
    zone.Enter(&pc);
    EXPECT_EQ(pc.zone, 3u);
    EXPECT_EQ(zone.actors.GetCount(), 2) << "the carried body enters with the PC";
    zone.Leave(&pc);
    // Outside the zone the field reads 12, not 0, so 0 must not be taken to mean no zone.
    EXPECT_EQ(pc.zone, 12u);
    EXPECT_EQ(zone.actors.GetCount(), 0);
    // The body is a local and is gone before the fixture's hero, which must not go on pointing to
    // it.
    pc.heldActor = nullptr;
}

TEST_F(SectorBehaviour, AZonesActorsComeBackFromASavegame)
{
    TestHuman first, second;
    std::vector<TFElement*> level = {&first, &second};
    const std::vector<TFElement*>* saved = TFElement::ReferenceList();
    TFElement::ReferenceList() = &level;
    TFSectorScript zone, back;
    MakeZone(zone, 0);
    MakeZone(back, 0);
    // Different actors go into the two zones, so a count of 1 holding the second shows that
    // loading replaced the set and did not add to it.
    zone.Enter(&second);
    back.Place(&first); // loading empties the set first
    RoundTrip(zone, back);
    TFElement::ReferenceList() = saved;
    ASSERT_EQ(back.actors.GetCount(), 1);
    EXPECT_EQ(*back.actors.GetAt(0), &second);
}

} // namespace
