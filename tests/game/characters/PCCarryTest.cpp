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
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/support/GridLevelLoader.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<TFSpriteScriptSequence> CarryAnimations()
{
    std::vector<TFSpriteScriptSequence> out;
    for (u16 a : {1, 118, 119, 120, 121, 130, 178, 179, 185, 186, 188, 189})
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
        pick = std::make_unique<TFSequenceElementTarget>(1, 101, pc.get(), &body);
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

// A soldier who comes upon a comrade borne off by a PC and tries to wake him leaves him on the
// PC's shoulders, still out, instead of standing him up there.
TEST_F(PCCarry, AReviverLeavesABorneBodyOnItsCarrierStillOut)
{
    body.life = 50;
    body.KnockOut(100, nullptr, 0);
    ASSERT_TRUE(body.knockedOut);
    body.SetPostureAndActionState(3, 0);
    ASSERT_NE(Run(185), OrderStop);
    ASSERT_EQ(body.carrier, pc.get());

    TestHuman reviver;
    reviver.GetSprite()->SetScriptProfile(0, "bearer", "Bearer", 0);
    reviver.GetPlacement().layer = 0;
    reviver.GetPlacement().SetMapPoint(VXGeoPoint2D(230, 200));
    reviver.SetPostureAndActionState(1, 0);
    TFOrder order;
    order.code = 189;
    order.target = &body;
    reviver.newOrder = 1;
    for (int t = 0; t < 20; ++t)
    {
        reviver.UpdateActionState(&order);
        reviver.newOrder = 0;
    }
    EXPECT_EQ(body.carrier, pc.get());
    EXPECT_EQ(body.GetPosture(), 7u);
    EXPECT_TRUE(body.knockedOut) << "a borne body comes to only once it is laid down";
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

// Under a ceiling too low for the bearer (a slab 60 to 80 over the ground), the dragged body is
// knocked (a damage element of code 38) and the drag stops; in the open it goes on.
TEST_F(PCCarry, ADragUnderALowCeilingKnocksTheBodyAndStops)
{
    grid::Level level;
    grid::MotionArea meadow;
    meadow.polygon = Rect(0, 0, 1279, 959);
    level.layers = {{meadow}};
    level.obstacles = {grid::GridWriter::Prism(Rect(150, 150, 250, 250), 80.0f, 60.0f)};
    ChunkWriter w;
    grid::GridWriter::WriteLevel(w, level);
    TFFastFindGrid::ResetIdCounters();
    TFFastFindGrid levelGrid;
    levelGrid.SetSize(20, 15);
    LoadGridFile(levelGrid, dir.Write("low.bin", ToBytes(w)));
    TFSequenceManager manager;
    Run(185);
    ASSERT_EQ(pc->heldActor, &body);
    pc->grid = &levelGrid;
    for (const auto& [x, stopped] : {std::pair{600.0f, false}, std::pair{200.0f, true}})
    {
        pc->GetPlacement().SetWorldPoint(VXGeoVector3D(x, 200, 0));
        TFOrder drag;
        drag.code = 201;
        drag.point = VXGeoPoint2D(x + 60, 200);
        pc->newOrder = 1;
        EXPECT_EQ(pc->UpdateActionState(&drag) == OrderStop, stopped) << x;
    }
    ASSERT_EQ(manager.GetRunningSequences().size(), 1u);
    const TFSequenceElement* knock = manager.GetRunningSequences().front()->elements.front();
    EXPECT_EQ(std::tuple(knock->actionCode, knock->owner), std::tuple(38u, static_cast<TFElement*>(&body)));
    pc->grid = nullptr;
    TFTacticLists::Clear();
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

namespace
{
std::vector<u32> BearerOrders(const TFSequenceElement& element)
{
    std::vector<u32> codes;
    for (const TFOrder* order : element.GetOrders())
        codes.push_back(order->code);
    return codes;
}
} // namespace

// The bearer's action codes: picking up (101) becomes order 185 on the body, putting down (102)
// order 188, and idling while bearing holds the body (186); a walk goes on bearing it, anything
// else that needs the PC standing puts the body down first, and putting down needs a body borne.
TEST_F(PCCarry, TheBearersCodesBecomeItsOrdersAndWhatNeedsItStandingPutsTheBodyDownFirst)
{
    struct Row
    {
        u32 code, posture;
        std::vector<u32> orders;
    };
    for (const Row& row : {Row{101, 1, {185}}, Row{102, 11, {188}}, Row{161, 11, {186}}})
    {
        TFSequenceElementTarget element(1, static_cast<u16>(row.code), pc.get(), &body);
        element.startPosture = row.posture;
        pc->ExecuteAction(&element, 0);
        EXPECT_EQ(BearerOrders(element), row.orders) << "code " << row.code;
        if (row.code == 101)
            EXPECT_EQ(element.GetOrders().front()->target, &body);
    }

    auto prepare = [&](u32 code, u32 posture, u32 needs, std::vector<u32> orders, u32 after, bool taken)
    {
        TFSequenceElementTarget element(1, static_cast<u16>(code), pc.get(), &body);
        element.startPosture = posture;
        u32 allowed = 0, postureNeeds = 0, stateNeeds = 0;
        pc->GetActionFlags(&element, allowed, postureNeeds, stateNeeds);
        if (needs)
            postureNeeds = needs;
        EXPECT_EQ(pc->PreparePosture(postureNeeds, &element), taken) << "code " << code << " posture " << posture;
        EXPECT_EQ(BearerOrders(element), orders) << "code " << code << " posture " << posture;
        EXPECT_EQ(element.startPosture, after) << "code " << code << " posture " << posture;
    };
    prepare(102, 11, 0, {}, 11, true);
    prepare(102, 1, 0, {}, 1, false);             // nothing borne to put down
    prepare(101, 11, 0, {188}, 1, true);          // another body: this one goes down first
    prepare(21, 11, 0x31C1, {}, 11, true);        // a walk carries it along
    prepare(87, 11, 0x1, {188}, 1, true);         // a heal needs both hands
    // The other stances: a walk goes on holding a climber, anything else lets him go (249 with
    // none held); off a partner's hands first; a hiding place is left; getting down or being let
    // go needs the hands.
    prepare(21, 15, 0x31C1, {}, 15, true);
    prepare(87, 15, 0x1, {249}, 1, true);
    prepare(87, 16, 0x1, {129}, 1, true);
    prepare(21, 16, 0x33C1, {}, 16, true);
    prepare(87, 21, 0x1, {135}, 21, true);
    prepare(87, 22, 0x1, {137}, 22, true);
    prepare(87, 23, 0x1, {135}, 23, true);
    prepare(87, 23, 0x40001, {}, 23, true);
    prepare(96, 16, 0, {}, 16, true);
    prepare(96, 1, 0, {}, 1, false);
    prepare(45, 15, 0, {}, 15, false);
}

// Picking up is valid for a lying body within 40 (greatest coordinate) that nobody else bears,
// by a bearer still in action; putting down for a bearer that holds one.
TEST_F(PCCarry, ABodyCanBePickedUpOnlyWhenLyingNearAndNotBorneByAnother)
{
    TFSequenceElementTarget pickUp(1, 101, pc.get(), &body);
    TestHuman other;
    struct Row
    {
        const char* what;
        float x, y;
        u32 posture;
        TFElementActorHuman* bearer;
        bool valid;
    };
    for (const Row& row : {Row{"lying beside", 220, 200, 12, nullptr, true},
                           Row{"39 away across", 200, 239, 3, nullptr, true},
                           Row{"40 away", 240, 200, 13, nullptr, false},
                           Row{"standing", 220, 200, 1, nullptr, false},
                           Row{"borne by another", 220, 200, 12, &other, false},
                           Row{"borne by this PC", 220, 200, 12, pc.get(), true}})
    {
        body.GetPlacement().SetMapPoint(VXGeoPoint2D(row.x, row.y));
        body.posture = row.posture; // a dead body's lying posture is not changed otherwise
        body.carrier = row.bearer;
        EXPECT_EQ(pc->IsInteractionValid(&pickUp, 1), row.valid) << row.what;
    }
    body.carrier = nullptr;
    body.posture = 12;
    body.GetPlacement().SetMapPoint(VXGeoPoint2D(220, 200));
    body.life = 50;
    EXPECT_FALSE(pc->IsInteractionValid(&pickUp, 1)) << "alive and awake";
    body.knockedOut = 1;
    EXPECT_TRUE(pc->IsInteractionValid(&pickUp, 1)) << "knocked out";

    TFSequenceElementTarget putDown(1, 102, pc.get(), &body);
    EXPECT_FALSE(pc->IsInteractionValid(&putDown, 1));
    pc->heldActor = &body;
    EXPECT_TRUE(pc->IsInteractionValid(&putDown, 1));
    pc->heldActor = nullptr;
}

// A pick-up that ends before the body was lifted lets it go where the bearer stands; one that
// lifted it keeps it borne. A bearer struck lets its body fall before the blow's orders.
TEST_F(PCCarry, AnEndedPickUpOrABlowLetsAnUnliftedOrBorneBodyGo)
{
    TFSequenceElementTarget pickUp(1, 101, pc.get(), &body);
    pc->heldActor = &body;
    body.carrier = pc.get();
    pc->OnElementEnded(&pickUp);
    EXPECT_EQ(pc->heldActor, nullptr);
    EXPECT_EQ(body.carrier, nullptr);
    EXPECT_EQ(body.GetPlacement().mapPoint.x, 200.0f) << "in place";

    Run(185);
    ASSERT_EQ(body.GetPosture(), 7u);
    pc->OnElementEnded(&pickUp);
    EXPECT_EQ(pc->heldActor, &body) << "lifted: still borne";

    TFSequenceElementTarget blow(1, 36, pc.get(), nullptr);
    pc->AddHitOrders(&blow);
    EXPECT_EQ(pc->heldActor, nullptr);
    EXPECT_EQ(body.GetPosture(), 13u) << "laid down as it was picked up";
    EXPECT_EQ(pc->GetPosture(), 1u);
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
