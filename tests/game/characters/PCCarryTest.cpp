// A PC carries a body: it picks it up (the body keeps the posture it will be put down in), the
// body rides on the PC's point and frame while it walks, and it is put down beside the PC; a
// dragged body follows facing the other way.

#include "TempDir.h"
#include "TestHuman.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TableFolder.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFGangMember.h"
#include "game/characters/TFOrder.h"
#include "game/engine/SpriteTestData.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorBuilding.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<TFSpriteScriptSequence> CarryAnimations()
{
    std::vector<TFSpriteScriptSequence> out;
    for (u16 a : {1, 118, 119, 120, 121, 130, 178, 179, 185, 186, 188})
        out.push_back(Sequence(a, a % 8, 3, 1));
    for (u16 a : {187, 201})
        out.push_back(Sequence(a, a % 8, 4, 1, 2));
    return out;
}

class PCCarry : public ::testing::Test
{
protected:
    PCCarry() : data(dir.Path(), 16)
    {
        data.Script("Data\\Characters\\bearer.tfs", {DirectionalProfile("Bearer", CarryAnimations())});
        member = new TFGangMember(campaign.GetProfiles().GetCharacters()[0], true);
        campaign.AddToRoster(member);
        pc = std::make_unique<TFElementActorPC>(member);
        for (TFElementActorHuman* h : {static_cast<TFElementActorHuman*>(pc.get()), static_cast<TFElementActorHuman*>(&body)})
        {
            h->GetSprite()->SetScriptProfile(0, "bearer", "Bearer", 0);
            h->GetPlacement().layer = 0;
        }
        pc->GetPlacement().SetMapPoint(VXGeoPoint2D(200, 200));
        pc->GetPlacement().direction = pc->GetPlacement().targetDirection = 4;
        pc->SetPostureAndActionState(1, 0);
        body.GetPlacement().SetMapPoint(VXGeoPoint2D(220, 200));
        body.life = 0;
        body.inWorld = 1;
        body.UnBlip();
        body.SetPostureAndActionState(12, 0);
        pick = std::make_unique<TFSequenceElementTarget>(1, 85, pc.get(), &body);
        pc->currentElement = pick.get();
    }
    ~PCCarry() override { pc->currentElement = nullptr; }

    // Runs order `code` until the machine moves on or stops (at most 20 ticks).
    u32 Run(u32 code)
    {
        TFOrder order;
        order.code = code;
        order.target = &body;
        pc->newOrder = 1;
        u32 status = pc->UpdateActionState(&order);
        for (int t = 0; t < 20 && status != OrderAdvance && status != OrderStop; ++t)
        {
            pc->newOrder = 0;
            status = pc->UpdateActionState(&order);
        }
        return status;
    }

    TempDir dir;
    SpriteDataFolder data;
    TableFolder folder;
    TFCampaign campaign{folder.Path(), false};
    TFGangMember* member = nullptr;
    std::unique_ptr<TFElementActorPC> pc;
    TestHuman body;
    std::unique_ptr<TFSequenceElementTarget> pick;
};

} // namespace

TEST_F(PCCarry, APickedUpBodyRidesOnThePCAndIsPutDownInItsKeptPosture)
{
    EXPECT_NE(Run(185), OrderStop);
    EXPECT_EQ(pc->heldActor, &body);
    EXPECT_EQ(body.carrier, pc.get());
    EXPECT_EQ(pc->heldActorState, 13u) << "a body dead on its back is kept as dead on its side";
    EXPECT_EQ(pc->GetPosture(), 11u);
    EXPECT_EQ(body.GetPosture(), 7u);
    EXPECT_EQ(body.GetPlacement().mapPoint.x, 200.0f);
    EXPECT_EQ(body.GetPlacement().direction, 0) << "the PC's facing (4) less 4";
    EXPECT_EQ(body.GetSprite()->GetAnimation(), 120u) << "without the carrying skill";
    EXPECT_EQ(body.GetSprite()->GetFrame(), pc->GetSprite()->GetFrame());

    // Putting it down: it lies beside the PC (or is asked there) in the kept posture, free.
    pc->GetPlacement().direction = 8;
    Run(188);
    EXPECT_EQ(pc->heldActor, nullptr);
    EXPECT_EQ(body.carrier, nullptr);
    EXPECT_EQ(body.GetPosture(), 13u);
    EXPECT_EQ(pc->GetPosture(), 1u);
    EXPECT_EQ(body.GetPlacement().direction, 4) << "the PC's facing (8) turned by 12";
}

TEST_F(PCCarry, PickingUpNeedsABodyWithinReachAndPuttingDownWithoutAnElementDropsInPlace)
{
    body.GetPlacement().SetMapPoint(VXGeoPoint2D(300, 200));
    EXPECT_EQ(Run(185), OrderStop);
    EXPECT_EQ(pc->heldActor, nullptr);

    body.GetPlacement().SetMapPoint(VXGeoPoint2D(220, 200));
    Run(185);
    ASSERT_EQ(pc->heldActor, &body);
    pc->GetPlacement().SetMapPoint(VXGeoPoint2D(260, 230));
    pc->currentElement = nullptr; // the carrying was called off
    EXPECT_EQ(Run(188), OrderAdvance);
    EXPECT_EQ(pc->heldActor, nullptr);
    EXPECT_EQ(body.GetPlacement().mapPoint.x, 260.0f);
    EXPECT_EQ(body.GetPlacement().mapPoint.y, 230.0f);
}

TEST_F(PCCarry, ADraggedBodyFollowsFacingBackAndOrdersWithoutABodyStop)
{
    EXPECT_EQ(Run(186), OrderStop);
    EXPECT_EQ(Run(201), OrderStop);
    Run(185);
    ASSERT_EQ(pc->heldActor, &body);
    TFOrder drag;
    drag.code = 201;
    drag.point = VXGeoPoint2D(260, 200);
    pc->newOrder = 1;
    pc->UpdateActionState(&drag);
    EXPECT_EQ(pc->GetPosture(), 15u);
    EXPECT_EQ(body.GetSprite()->GetAnimation(), 130u);
    EXPECT_EQ(body.GetPlacement().mapPoint.x, pc->GetPlacement().mapPoint.x);
    EXPECT_EQ(body.GetPlacement().direction, (pc->GetPlacement().direction + 8) & 15);
}

// Inside a building only outlines show: a body picked up or put down there shows its outline for a
// second, goes with its carrier from sector to sector, and is left in place and on the map.
TEST_F(PCCarry, InsideABuildingTheCarriedBodyFollowsThePCAndIsLaidDownInPlaceWithItsOutline)
{
    TFSectorBuilding inn, hall;
    pc->SetSector(0, &inn);
    pc->selectionFlashStarted = 1;
    Run(185);
    ASSERT_EQ(pc->heldActor, &body);
    EXPECT_EQ(body.silhouette.framesLeft, 20u) << "one second of outline";
    EXPECT_EQ(body.silhouette.fading, 1);
    EXPECT_EQ(pc->selectionFlashStarted, 0) << "the carrier flashes again";

    // Carried on into another room: the body's sector and layer follow.
    pc->SetSector(1, &hall);
    EXPECT_EQ(body.GetPlacement().sector, &hall);
    EXPECT_EQ(body.GetPlacement().layer, 1);

    // Laid down there: in place, on the map although the room hides its occupants, outlined.
    body.inWorld = 0;
    body.silhouette.framesLeft = 0;
    pc->GetPlacement().SetMapPoint(VXGeoPoint2D(240, 210));
    pc->GetPlacement().direction = 8;
    Run(188);
    EXPECT_EQ(pc->heldActor, nullptr);
    EXPECT_EQ(body.GetPlacement().mapPoint.x, 240.0f);
    EXPECT_EQ(body.GetPlacement().mapPoint.y, 210.0f);
    EXPECT_EQ(body.inWorld, 1);
    EXPECT_GT(body.silhouette.framesLeft, 0u);

    // Outside, a body put down gets no outline.
    TFSector meadow;
    pc->SetSector(0, &meadow);
    body.silhouette.framesLeft = 0;
    body.GetPlacement().SetMapPoint(VXGeoPoint2D(240, 210));
    Run(185);
    Run(188);
    EXPECT_EQ(body.silhouette.framesLeft, 0u);
}

// A beamed PC leaves an afterimage that fades over its frames while the PC fades in; a second
// start on the same spot changes nothing.
TEST_F(PCCarry, TheAfterimageFadesOutAsThePCFadesIn)
{
    u16 image = 0, self = 0;
    EXPECT_FALSE(pc->StepAfterimage(image, self));
    EXPECT_FALSE(pc->StartAfterimage(VXGeoPoint2D(200, 200), 20));
    EXPECT_EQ(pc->afterimageCount, 20);
    std::vector<std::pair<u16, u16>> alphas;
    while (pc->StepAfterimage(image, self))
        alphas.emplace_back(image, self);
    ASSERT_EQ(alphas.size(), 20u);
    EXPECT_EQ(alphas.front(), std::make_pair(u16{100}, u16{5}));
    EXPECT_EQ(alphas[18], std::make_pair(u16{10}, u16{95}));
    EXPECT_EQ(alphas.back(), std::make_pair(u16{5}, u16{100}));

    // The afterimage point is where the PC still stands: no new afterimage.
    pc->afterimagePoint = pc->GetPlacement().mapPoint;
    EXPECT_FALSE(pc->StartAfterimage(VXGeoPoint2D(50, 50), 20));
    EXPECT_EQ(pc->afterimageCount, 0);
    pc->GetPlacement().SetMapPoint(VXGeoPoint2D(300, 200));
    EXPECT_FALSE(pc->StartAfterimage(VXGeoPoint2D(300, 200), 10));
    EXPECT_TRUE(pc->StartAfterimage(VXGeoPoint2D(310, 200), 10)) << "one was running";
}
