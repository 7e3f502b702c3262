// Nets and wasps on the demo level: who a net holds and who spoils it, freeing those it holds,
// the net's record, and the swarm: twenty wasps, a silent nest at the last, and how far a wasp
// chases a guard.

#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/elements/TFElementNet.h"
#include "game/elements/TFElementWasp.h"
#include "game/elements/TFElementWaspNest.h"
#include "game/engine/DemoLevelFixture.h"
#include "game/engine/TFEngine.h"
#include "game/start/TFMessenger.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/world/TFPositionInterface.h"
#include "tools/DemoLevel.h"

#include "TempDir.h"
#include "VXLibNG/VXFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr u32 kNetThrower = 2; // the demo's first peasant carries nets

class NetLevel : public DemoLevelFixture
{
public:
    // Three guards in a row 30 apart at y 700 from x 560; the peasant far off unless told.
    void Load(float throwerX = 300.0f)
    {
        level::LevelCharacter peasant;
        peasant.x = static_cast<uint16_t>(throwerX);
        peasant.y = 700;
        peasant.direction = 4;
        peasant.character = kNetThrower;
        std::vector<level::LevelSoldier> guards;
        for (uint16_t i = 0; i < 3; ++i)
        {
            level::LevelSoldier guard = demo_level::Soldiers()[0];
            guard.x = static_cast<uint16_t>(560 + 30 * i);
            guards.push_back(guard);
        }
        LoadContents({.pcs = {peasant}, .soldiers = guards});
    }
    TFElementActorPC* Peasant() const { return static_cast<TFElementActorPC*>(engine->pcs[0]); }
    TFElementActorSoldier* Guard(u32 i) const { return static_cast<TFElementActorSoldier*>(engine->soldiers[i]); }
    // A net come down at a map point, still falling onto those under it.
    TFElementNet* NetAt(float x, float y)
    {
        auto* net = new TFElementNet(Peasant());
        EXPECT_TRUE(net->InitFromTemplate(1));
        net->lastPoint = VXGeoVector3D(x, y, 0.0f);
        net->GetPlacement().SetWorldPoint(net->lastPoint);
        engine->AddElement(net, false, true);
        return net;
    }
};

TEST(Net, AWideNetHoldsEveryGuardUnderItUnlessARiderOrANetCarrierIsAmongThem)
{
    struct Case
    {
        const char* what;
        bool rider;
        float throwerX;
        size_t held;
        bool narrow;
    };
    const Case cases[] = {
        {"two guards", false, 300.0f, 2, false},
        {"two guards and a rider", true, 300.0f, 0, true},
        {"two guards and a PC who carries nets", false, 600.0f, 0, true},
    };
    for (const Case& c : cases)
    {
        NetLevel level;
        level.Load(c.throwerX);
        TFSoldierProfile riderProfile = *level.Guard(1)->profile;
        if (c.rider)
        {
            riderProfile.flags |= 2;
            level.Guard(1)->profile = &riderProfile;
            ASSERT_TRUE(level.Guard(1)->IsRider());
        }
        // Within 40 of 575,700: the guards at 560 and 590 (and the PC at 600 when he stands there),
        // not the one at 620.
        TFElementNet* net = level.NetAt(575.0f, 700.0f);
        net->CatchCharacters();
        EXPECT_EQ(net->GetCaught().size(), c.held) << c.what;
        EXPECT_EQ(net->IsNarrow(), c.narrow) << c.what;
        EXPECT_EQ(level.Guard(0)->netCount, c.held ? 1 : 0) << c.what;
        EXPECT_EQ(level.Guard(2)->netCount, 0) << c.what;
        // Falling on, it takes nobody twice.
        net->CatchCharacters();
        EXPECT_EQ(net->GetCaught().size(), c.held) << c.what;
        EXPECT_EQ(net->GetObstacleRadius(), c.narrow ? 10.0f : 40.0f) << c.what;
    }
}

TEST(Net, AGuardUnderTwoNetsIsFreeOnlyWhenBothAreTakenOff)
{
    NetLevel level;
    level.Load();
    TFElementNet* first = level.NetAt(575.0f, 700.0f);
    TFElementNet* second = level.NetAt(540.0f, 700.0f);
    first->CatchCharacters();
    second->CatchCharacters();
    TFElementActorSoldier* guard = level.Guard(0);
    ASSERT_EQ(guard->netCount, 2);
    guard->SetPosture(17);
    first->ReleaseCaughtActors();
    EXPECT_TRUE(first->GetCaught().empty());
    EXPECT_EQ(guard->netCount, 1);
    EXPECT_EQ(guard->GetPosture(), 17u);
    EXPECT_EQ(level.Guard(1)->netCount, 0); // held by the first net alone
    second->ReleaseCaughtActors();
    EXPECT_EQ(guard->netCount, 0);
    EXPECT_EQ(guard->GetPosture(), 3u);
}

// The throw preview warns of a net that would come down narrow only on the easiest difficulty,
// and then follows the test net's flight; elsewhere it shows the plain flight, never blocked.
TEST(Net, OnlyTheEasiestDifficultyMarksANarrowNetInTheThrowPreview)
{
    // At the foot of the walkway: the net would hang against its edge.
    const VXGeoPoint2D narrowGround(700, 330);
    for (u16 difficulty : {0, 1, 2})
    {
        SCOPED_TRACE(difficulty);
        NetLevel level;
        level.Load(600.0f);
        TFEngine& engine = *level.engine;
        engine.difficulty = difficulty;
        engine.selection.Append(level.Peasant());
        engine.SetThrowPreviewItem(TFElementProjectile::ItemNet);
        TFMessenger::Instance().stillFrames = 5;
        const bool aimed = engine.UpdateThrowPreview(narrowGround, narrowGround, nullptr);
        TFMessenger::Instance().stillFrames = 0;
        ASSERT_TRUE(aimed);
        EXPECT_EQ(engine.throwPreviewBlocked, difficulty == 0 ? 1 : 0);
        ASSERT_FALSE(engine.spareProjectile->GetFlightPoints().empty());
    }
}

// Only a pick-up that ran its course takes the net off those it holds and gives a PC the net
// back; one cancelled, stopped or interrupted before it reached the net leaves it lying.
TEST(Net, OnlyAPickUpThatRanItsCourseTakesTheNetUp)
{
    struct Case
    {
        const char* what;
        u32 state;
        bool interrupted, taken;
    };
    const Case cases[] = {
        {"done", ElementStateDone, false, true},
        {"cancelled", ElementStateCancelled, false, false},
        {"stopped", ElementStateStopped, false, false},
        {"interrupted", ElementStateDone, true, false},
    };
    for (const Case& c : cases)
    {
        NetLevel level;
        level.Load();
        TFElementNet* net = level.NetAt(575.0f, 700.0f);
        net->CatchCharacters();
        ASSERT_EQ(level.Guard(0)->netCount, 1) << c.what;
        level.Peasant()->SetAmmunition(17, 1); // he threw the others
        TFSequenceElementTarget pickUp(1, 84, level.Peasant(), net);
        pickUp.state = c.state;
        pickUp.interrupted = c.interrupted ? 1 : 0;
        level.Peasant()->OnElementEnded(&pickUp);
        EXPECT_EQ(net->inWorld == 0, c.taken) << c.what;
        EXPECT_EQ(level.Guard(0)->netCount, c.taken ? 0 : 1) << c.what;
        EXPECT_EQ(level.Peasant()->GetAmmunition(17), c.taken ? 2 : 1) << c.what;
    }
}

TEST(Net, ANetRecordReadsBackAsWrittenWithThoseItHolds)
{
    NetLevel level;
    level.Load();
    TFElementNet* net = level.NetAt(575.0f, 700.0f);
    net->CatchCharacters();
    ASSERT_EQ(net->GetCaught().size(), 2u);
    TempDir dir;
    auto write = [&](TFElement& e, const std::string& name)
    {
        VXFile file;
        EXPECT_EQ(file.Open(dir / name, VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(44);
        EXPECT_TRUE(e.Serialize(file));
        EXPECT_EQ(file.Close(), VXFILE_OK);
        return TempDir::Read(dir / name);
    };
    const std::string bytes = write(*net, "net.sav");
    TFElementNet back(nullptr);
    ASSERT_TRUE(back.InitFromTemplate(1));
    back.serial = net->serial;
    {
        VXFile file;
        ASSERT_EQ(file.Open(dir / "net.sav", VXFILE_READ), VXFILE_OK);
        file.SetVersion(44);
        ASSERT_TRUE(back.Serialize(file));
    }
    EXPECT_EQ(back.GetCaught(), net->GetCaught());
    EXPECT_EQ(write(back, "net2.sav"), bytes);
}

TEST(Wasps, ALandedNestLetsOutTwentyWaspsAndFallsSilentWhenTheLastHasGone)
{
    NetLevel level;
    level.Load();
    auto* nest = new TFElementWaspNest();
    ASSERT_TRUE(nest->InitFromTemplate(1));
    nest->GetPlacement().SetWorldPoint(VXGeoVector3D(640.0f, 700.0f, 0.0f));
    level.engine->AddElement(nest, false, true);
    nest->Land();
    std::vector<TFElementWasp*> wasps;
    for (TFElement* e : level.engine->allElements.items)
        if (auto* wasp = dynamic_cast<TFElementWasp*>(e))
            wasps.push_back(wasp);
    ASSERT_EQ(wasps.size(), TFElementWaspNest::kSwarmSize);
    EXPECT_EQ(nest->GetWaspCount(), 20u);
    for (TFElementWasp* wasp : wasps)
    {
        EXPECT_EQ(wasp->GetNest(), nest);
        EXPECT_EQ(wasp->GetPlacement().mapPoint.x, nest->GetPlacement().mapPoint.x);
    }
    for (TFElementWasp* wasp : wasps)
    {
        wasp->LeaveLevel(0);
        wasp->LeaveLevel(0); // a wasp leaves once
    }
    EXPECT_EQ(nest->GetWaspCount(), 0u);
    nest->DecrementWaspCount();
    EXPECT_EQ(nest->GetWaspCount(), 0u);
}

TEST(Wasps, AWaspChasesAGuardUpTo70AndOneAnAppleMarkedUpTo210)
{
    NetLevel level;
    level.Load();
    TFElementActorSoldier* guard = level.Guard(0);
    VXGeoVector3D eye;
    guard->GetEyePoint(eye, guard->GetPosture());
    struct Case
    {
        bool marked;
        float distance;
        bool keeps;
    };
    for (const Case c : {Case{false, 69.0f, true}, Case{false, 70.0f, false}, Case{true, 209.0f, true},
                         Case{true, 210.0f, false}})
    {
        guard->appleHitTime = c.marked ? 100 : 0;
        guard->waspAttack = 1;
        TFElementWasp wasp;
        ASSERT_TRUE(wasp.InitFromTemplate(1));
        wasp.GetPlacement().SetWorldPoint(VXGeoVector3D(eye.x + c.distance, eye.y, eye.z));
        wasp.SetTarget(guard);
        wasp.UpdateTarget();
        EXPECT_EQ(wasp.GetTarget() == guard, c.keeps) << c.distance;
        EXPECT_EQ(guard->waspAttack != 0, c.keeps) << c.distance;
    }
}

TEST(Wasps, AWaspPicksTheNearestAppleMarkedGuardBeforeANearerUnmarkedOne)
{
    NetLevel level;
    level.Load();
    VXGeoVector3D eye;
    level.Guard(0)->GetEyePoint(eye, level.Guard(0)->GetPosture());
    TFElementWasp wasp;
    ASSERT_TRUE(wasp.InitFromTemplate(1));
    // Beside the first guard: the third, 60 further on and apple-marked, is still chosen.
    wasp.GetPlacement().SetWorldPoint(VXGeoVector3D(eye.x + 5.0f, eye.y, eye.z));
    EXPECT_EQ(wasp.FindTarget(), level.Guard(0));
    level.Guard(2)->appleHitTime = 100;
    EXPECT_EQ(wasp.FindTarget(), level.Guard(2));
    // A guard already under attack is left alone.
    level.Guard(2)->waspAttack = 1;
    level.Guard(0)->waspAttack = 1;
    EXPECT_EQ(wasp.FindTarget(), level.Guard(1));
}

} // namespace
