// A PC lifts a partner: it braces at its action frame, the climber stands on it and is let down
// beside it again; a climber over a ledge is raised with the climb; the climb's orders follow the
// jump line's height.

#include "TempDir.h"
#include "TestHuman.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TableFolder.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFGangMember.h"
#include "game/characters/TFOrder.h"
#include "game/engine/SpriteTestData.h"
#include "game/engine/TFTitbits.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFPositionInterface.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace
{

std::vector<TFSpriteScriptSequence> ClimbAnimations()
{
    std::vector<TFSpriteScriptSequence> out;
    for (u16 a : {1,   13,  25,  26,  27,  28,  29,  30,  32,  33,  44,  126, 128, 129,
                  130, 131, 138, 139, 174, 175, 176, 177, 180, 181, 182, 183, 199, 200})
        out.push_back(Sequence(a, a % 8, 3, 1, 0, 1));
    return out;
}

class PCClimb : public ::testing::Test
{
protected:
    PCClimb() : data(dir.Path(), 16)
    {
        data.Script("Data\\Characters\\climber.tfs", {DirectionalProfile("Climber", ClimbAnimations())});
        for (auto* pc : {&lifter, &climber})
        {
            auto* member = new TFGangMember(campaign.GetProfiles().GetCharacters()[0], true);
            campaign.AddToRoster(member);
            *pc = std::make_unique<TFElementActorPC>(member);
            (*pc)->GetSprite()->SetScriptProfile(0, "climber", "Climber", 0);
            (*pc)->GetPlacement().layer = 0;
            (*pc)->SetPostureAndActionState(1, 0);
        }
        lifter->GetProfile()->actions[0] = 10; // help to climb
        lifter->GetPlacement().SetMapPoint(VXGeoPoint2D(200, 200));
        lifter->GetPlacement().direction = lifter->GetPlacement().targetDirection = 4;
        climber->GetPlacement().SetMapPoint(VXGeoPoint2D(220, 200));
        line.partner = &landing;
        landing.partner = &line;
    }
    ~PCClimb() override
    {
        lifter->currentElement = nullptr;
        climber->currentElement = nullptr;
        lifter->heldActor = climber->heldActor = nullptr;
        lifter->carrier = climber->carrier = nullptr;
    }

    // Runs order `code` on `pc` until the machine moves on or stops; the statuses in turn.
    static std::vector<u32> Run(TFElementActorPC& pc, u32 code, TFElement* target = nullptr)
    {
        TFOrder order;
        order.code = code;
        order.target = target;
        std::vector<u32> statuses;
        pc.newOrder = 1;
        statuses.push_back(pc.UpdateActionState(&order));
        for (int t = 0; t < 12 && statuses.back() != OrderAdvance && statuses.back() != OrderStop; ++t)
        {
            pc.newOrder = 0;
            statuses.push_back(pc.UpdateActionState(&order));
        }
        return statuses;
    }

    // The orders action 83 gives for a climb from height `from` to height `to`.
    std::vector<u32> ClimbOrders(float from, float to, u32 posture)
    {
        line.firstHeight = from;
        landing.firstHeight = to;
        climber->SetPostureAndActionState(posture, 0);
        TFSequenceElementGeneric climb(1, 83, climber.get());
        climb.SetParamLayerObject(23, &line);
        climber->ExecuteAction(&climb, 0);
        std::vector<u32> codes;
        for (const TFOrder* order : climb.GetOrders())
            codes.push_back(order->code);
        return codes;
    }

    TempDir dir;
    SpriteDataFolder data;
    TableFolder folder;
    TFCampaign campaign{folder.Path(), false};
    std::unique_ptr<TFElementActorPC> lifter, climber;
    TFJumpLine line, landing;
};

} // namespace

TEST_F(PCClimb, TheLifterBracesAtItsActionFrameAndTheClimberStandsOnItAndIsLetDownBeside)
{
    TFSequenceElement brace(1, 93, lifter.get());
    lifter->currentElement = &brace;
    TFOrder order;
    order.code = 180;
    lifter->newOrder = 1;
    lifter->UpdateActionState(&order);
    EXPECT_NE(lifter->GetPosture(), 14u) << "not braced when the animation starts";
    Run(*lifter, 180);
    EXPECT_EQ(lifter->GetPosture(), 14u);

    // The climber steps on: the two are linked and it stands on the lifter's point, facing away.
    lifter->selectedAction = 10;
    TFSequenceElementTarget step(1, 95, climber.get(), lifter.get());
    climber->currentElement = &step;
    EXPECT_TRUE(climber->IsInteractionValid(&step, 1));
    Run(*climber, 128, lifter.get());
    EXPECT_EQ(climber->GetPosture(), 16u);
    EXPECT_EQ(lifter->GetPosture(), 15u);
    EXPECT_EQ(climber->carrier, lifter.get());
    EXPECT_EQ(lifter->heldActor, climber.get());
    EXPECT_EQ(climber->GetPlacement().mapPoint.x, 200.0f);
    EXPECT_EQ(climber->GetPlacement().direction, (lifter->GetPlacement().direction + 8) & 15);

    // Let down: both links cleared, the climber standing and asked to a place beside.
    lifter->currentElement = nullptr;
    lifter->held = 0; // as when the idle element it was given starts
    Run(*lifter, 200);
    EXPECT_EQ(climber->GetPosture(), 1u);
    EXPECT_EQ(climber->carrier, nullptr);
    EXPECT_EQ(lifter->heldActor, nullptr);
    EXPECT_EQ(climber->moveTo2DPending, 1);

    // A lifter that is not braced (or not offering help) takes no climber.
    lifter->SetPostureAndActionState(1, 0);
    EXPECT_FALSE(climber->IsInteractionValid(&step, 1));
}

// Crouching where the place locks the stance commits the PC's armed action (button 32, the PC its
// argument) as the crouch starts; elsewhere the crouch tells the interface nothing.
TEST_F(PCClimb, CrouchingWhereThePlaceLocksTheStanceCommitsTheArmedAction)
{
    struct CommitLog : TFMessageListener
    {
        void ProcessMessage(TFMessage& message) override
        {
            auto* button = dynamic_cast<TFButtonMessage*>(&message);
            if (button && message.Is(TFMessageKind::Button) && button->code == BtnCommitAction)
                actors.push_back(button->argument);
        }
        std::vector<u32> actors;
    } log;
    TFMessenger::Instance().AddListener(&log);
    TFSectorMotionArea locked, open;
    locked.animationLock = 1;
    for (TFSectorMotionArea* area : {&open, &locked})
    {
        climber->GetPlacement().sector = area;
        climber->SetPostureAndActionState(1, 0);
        Run(*climber, 13);
    }
    climber->GetPlacement().sector = nullptr;
    TFMessenger::Instance().RemoveListener(&log);
    EXPECT_EQ(log.actors, std::vector<u32>{climber->GetHandle()});
}

TEST_F(PCClimb, AClimberIsRaisedByTheClimbAndAStaleClimbStopsAtOnce)
{
    line.segment = VXGeoSegment2D(VXGeoPoint2D(200, 190), VXGeoPoint2D(240, 190));
    landing.segment = VXGeoSegment2D(VXGeoPoint2D(200, 170), VXGeoPoint2D(240, 170));
    TFSequenceElementGeneric climb(1, 83, climber.get());
    climb.SetParamLayerObject(23, &line);
    climber->currentElement = &climb;

    // Up the ledge: 60 higher at the action frame, the middle climb flag at the end.
    climber->GetPlacement().SetWorldPoint(VXGeoVector3D(220, 200, 0));
    climber->climbFlags[1] = 0;
    Run(*climber, 27);
    EXPECT_FLOAT_EQ(climber->GetPlacement().worldPoint.z, 60.0f);
    EXPECT_EQ(climber->climbFlags[1], 1);

    // From a lifter onto the ledge: placed 40 above where the animation ends.
    climber->carrier = lifter.get();
    lifter->heldActor = climber.get();
    climber->GetPlacement().SetWorldPoint(VXGeoVector3D(220, 200, 10));
    climber->SetPostureAndActionState(16, 0);
    Run(*climber, 131);
    EXPECT_EQ(climber->carrier, nullptr);
    EXPECT_EQ(lifter->heldActor, nullptr);
    EXPECT_EQ(climber->moveTo3DPending, 1);
    EXPECT_FLOAT_EQ(climber->moveTarget3D.z, climber->GetPlacement().worldPoint.z + 40.0f);

    // A jump that the climb goes on from lands exactly on its point: 24 long at speed 8 is 2 frames.
    for (u32 code : {32u, 33u})
    {
        auto* order = new TFOrder();
        order->code = code;
        climb.AddOrder(order);
    }
    climber->SetPostureAndActionState(1, 0);
    climber->GetPlacement().SetWorldPoint(VXGeoVector3D(220, 200, 0));
    TFOrder jump;
    jump.code = 32;
    jump.point3D = VXGeoVector3D(220, 176, 0);
    climber->newOrder = 1;
    EXPECT_EQ(climber->UpdateActionState(&jump), OrderRunning);
    climber->newOrder = 0;
    EXPECT_EQ(climber->UpdateActionState(&jump), OrderAdvance);
    EXPECT_FLOAT_EQ(climber->GetPlacement().worldPoint.y, 176.0f);

    // A ledge that can no longer be climbed from here: stopped before anything is told.
    line.pairFlag = 1;
    landing.firstHeight = 80.0f;
    climber->SetPostureAndActionState(1, 0);
    EXPECT_EQ(Run(*climber, 25), std::vector<u32>{OrderStop});
}

TEST_F(PCClimb, AFallLandsOnItsPointLyingAndTheLandingIsNoStep)
{
    // Dropped from a lifter onto the ground below: four ticks of 10 down, then the order's point,
    // which is also where the climber stood the tick before (no line is crossed by the landing).
    TFOrder falls[2];
    for (const auto& [health, posture, fall] :
         {std::tuple{i16(60), 3u, &falls[0]}, std::tuple{i16(0), 13u, &falls[1]}})
    {
        climber->StoreHealth(health);
        climber->GetPlacement().SetWorldPoint(VXGeoVector3D(220, 200, 0));
        fall->code = 301;
        fall->point3D = VXGeoVector3D(260, 230, 0);
        climber->newOrder = 1;
        std::vector<u32> statuses{climber->UpdateActionState(fall)};
        climber->newOrder = 0;
        while (statuses.back() == OrderRunning && statuses.size() < 10)
            statuses.push_back(climber->UpdateActionState(fall));
        EXPECT_EQ(statuses, (std::vector<u32>{OrderRunning, OrderRunning, OrderRunning, OrderAdvance})) << health;
        const TFPositionInterface& p = climber->GetPlacement();
        EXPECT_EQ(std::tuple(p.worldPoint.x, p.worldPoint.y, p.worldPoint.z), std::tuple(260.0f, 230.0f, 0.0f));
        EXPECT_EQ(std::tuple(climber->previousMapPoint.x, climber->previousMapPoint.y),
                  std::tuple(p.mapPoint.x, p.mapPoint.y));
        EXPECT_EQ(std::tuple(climber->GetPosture(), climber->GetActionState()), std::tuple(posture, 0u)) << health;
    }
}

TEST_F(PCClimb, TheClimbOrdersFollowTheHeightOfTheLedge)
{
    line.segment = VXGeoSegment2D(VXGeoPoint2D(200, 190), VXGeoPoint2D(240, 190));
    landing.segment = VXGeoSegment2D(VXGeoPoint2D(200, 170), VXGeoPoint2D(240, 170));
    const struct
    {
        float from, to;
        u32 posture;
        std::vector<u32> orders;
    } cases[] = {
        {0, 80, 1, {25, 26, 27, 18}},     // up a high ledge
        {0, 120, 16, {131, 26, 27, 18}},  // from a lifter's shoulders
        {0, 80, 16, {132, 32, 33}},       // which make a ledge below 100 a step
        {0, 80, 10, {18, 26, 27}},        // crouched: stands up first, stays crouched
        {80, 0, 1, {13, 28, 29, 30, 18}}, // down a high ledge
        {0, 30, 1, {31, 32, 33}},         // a low step
        {0, 30, 10, {18, 31, 32, 33, 13}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClimbOrders(c.from, c.to, c.posture), c.orders) << c.from << " to " << c.to << " in " << c.posture;

    // A step up lands on the landing line's floor: its map point (220, 170) drawn 30 up is the
    // world point 30 further down the map.
    line.firstHeight = 0;
    landing.firstHeight = 30;
    climber->SetPostureAndActionState(1, 0);
    TFSequenceElementGeneric step(1, 83, climber.get());
    step.SetParamLayerObject(23, &line);
    climber->ExecuteAction(&step, 0);
    const TFOrder* jump = nullptr;
    for (const TFOrder* order : step.GetOrders())
        if (order->code == 32)
            jump = order;
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(std::vector<float>({jump->point3D.x, jump->point3D.y, jump->point3D.z}), std::vector<float>({220, 200, 30}));
}

// The pair idles in its stance, so neither is left with nothing running while the other waits.
TEST_F(PCClimb, ABracedHoldingOrRaisedPCIdlesInItsStance)
{
    const struct
    {
        u32 posture, order;
    } cases[] = {{14, 182}, {15, 199}, {16, 130}, {1, 0}};
    for (const auto& c : cases)
    {
        TFSequenceElement idle(1, 161, climber.get());
        idle.startPosture = c.posture;
        climber->ExecuteAction(&idle, 0);
        ASSERT_EQ(idle.GetOrders().size(), 1u) << c.posture;
        EXPECT_EQ(idle.GetOrders().front()->code, c.order) << c.posture;
    }
}

// A click by a PC that can jump on a braced partner walks it up, turns it to the partner and
// steps it onto the hands; a partner not braced, or a clicker that cannot jump, is no lift.
TEST_F(PCClimb, AJumperClickingABracedPartnerWalksUpAndStepsOnItsHands)
{
    TFSequenceManager sequences;
    const TFElementServices saved = TFElement::Services();
    TFElement::Services().sequenceManager = &sequences;
    auto* member = new TFGangMember(campaign.GetProfiles().GetCharacters()[2], true); // no jump
    campaign.AddToRoster(member);
    TFElementActorPC farmer(member);
    const struct
    {
        u32 posture;
        TFElementActorPC* clicker;
        bool lift;
    } cases[] = {{14, climber.get(), true}, {1, climber.get(), false}, {14, &farmer, false}};
    for (const auto& c : cases)
    {
        lifter->SetPostureAndActionState(c.posture, 0);
        const size_t before = sequences.GetRunningSequences().size();
        EXPECT_EQ(lifter->Interact(VXGeoPoint2D(), 1, c.clicker), c.lift) << c.posture;
        if (!c.lift)
        {
            EXPECT_EQ(sequences.GetRunningSequences().size(), before);
            continue;
        }
        ASSERT_EQ(sequences.GetRunningSequences().size(), before + 1);
        const TFSequence* walk = sequences.GetRunningSequences().back();
        ASSERT_EQ(walk->elements.size(), 1u);
        const auto* approach = dynamic_cast<const TFSequenceElementMovement*>(walk->elements[0]);
        ASSERT_NE(approach, nullptr);
        EXPECT_EQ(approach->actionCode, 21u);
        EXPECT_EQ(approach->owner, c.clicker);
        ASSERT_NE(approach->heldSequence, nullptr);
        std::vector<u32> then;
        for (const TFSequenceElement* e : approach->heldSequence->elements)
            then.push_back(e->actionCode);
        EXPECT_EQ(then, (std::vector<u32>{27, 95}));
    }
    TFElement::Services() = saved;
}

// Recorded, the jump onto a braced partner goes into the recording slot with its mark over the
// partner, and nobody moves; a special click records a run up.
TEST_F(PCClimb, ARecordedJumpOntoABracedPartnerIsMarkedOverThePartner)
{
    TFSequenceManager sequences;
    const TFElementServices saved = TFElement::Services();
    TFElement::Services().sequenceManager = &sequences;
    TFTitbits titbits;
    TFMessenger& messenger = TFMessenger::Instance();
    lifter->SetPostureAndActionState(14, 0);
    for (const u32 flags : {1u, 8u})
    {
        messenger.groupSlotMode = 1;
        messenger.valueWord = 2;
        ASSERT_TRUE(lifter->Interact(VXGeoPoint2D(), flags, climber.get())) << flags;
        messenger.groupSlotMode = 0;
        messenger.valueWord = 0;
        std::vector<TFTitbit> marks;
        for (const TFTitbit& m : titbits.GetTitbits())
            if (m.kind == TitbitKindIcon)
                marks.push_back(m);
        ASSERT_EQ(marks.size(), 1u) << flags;
        EXPECT_EQ(std::tuple(marks[0].owner, marks[0].linkedElement),
                  std::tuple(static_cast<TFElement*>(lifter.get()), static_cast<TFElement*>(climber.get())))
            << flags;
        const TFActionSlot& slot = climber->GetSlot(2);
        EXPECT_EQ(slot.markId, marks[0].id) << flags;
        ASSERT_TRUE(slot.first && !slot.first->elements.empty()) << flags;
        const auto* walk = dynamic_cast<const TFSequenceElementMovement*>(slot.first->elements.front());
        ASSERT_NE(walk, nullptr) << flags;
        EXPECT_EQ(walk->walkStyle, flags == 8 ? u32(WalkStyleRun) : u32(WalkStyleWalk)) << flags;
        EXPECT_TRUE(sequences.GetRunningSequences().empty()) << flags;
        climber->SetSlotSequences(nullptr, nullptr, 2, -1);
        titbits.GetTitbits().clear();
    }
    TFElement::Services() = saved;
}

// A hit on either end of a lift ends the lift in place of the hit's own orders: the lifter falls and
// its climber is told to come down, or the climber drops to the lifter's place and the lifter is told
// to let go. A dragger hit lets its body go.
TEST_F(PCClimb, AHitOnALifterOrOnItsClimberEndsTheLift)
{
    TFSequenceManager sequences;
    auto lift = [this] {
        lifter->SetPostureAndActionState(15, 0);
        climber->SetPostureAndActionState(16, 0);
        lifter->heldActor = climber.get();
        climber->carrier = lifter.get();
    };
    auto codes = [](const TFSequenceElement& element) {
        std::vector<u32> out;
        for (const TFOrder* order : element.GetOrders())
            out.push_back(order->code);
        return out;
    };
    auto launched = [&sequences](size_t index) -> const TFSequenceElement* {
        const auto& running = sequences.GetRunningSequences();
        return index < running.size() ? running[index]->elements.front() : nullptr;
    };

    lift();
    TFSequenceElement onLifter(1, 38, lifter.get());
    lifter->AddHitOrders(&onLifter);
    EXPECT_EQ(codes(onLifter), std::vector<u32>{44});
    EXPECT_EQ(lifter->heldActor, nullptr);
    ASSERT_NE(launched(0), nullptr);
    EXPECT_EQ(launched(0)->actionCode, 45u);
    EXPECT_EQ(launched(0)->owner, climber.get());

    lift();
    lifter->GetPlacement().SetWorldPoint(VXGeoVector3D(200, 200, 0));
    TFSequenceElement onClimber(1, 38, climber.get());
    climber->AddHitOrders(&onClimber);
    ASSERT_EQ(codes(onClimber), std::vector<u32>{301});
    EXPECT_FLOAT_EQ(onClimber.GetOrders()[0]->point3D.x, 200.0f);
    EXPECT_FLOAT_EQ(onClimber.GetOrders()[0]->point3D.y, 200.0f);
    EXPECT_EQ(onClimber.priority, 0u);
    EXPECT_EQ(climber->carrier, nullptr);
    EXPECT_EQ(lifter->heldActor, nullptr);
    ASSERT_NE(launched(1), nullptr);
    EXPECT_EQ(launched(1)->actionCode, 45u);
    EXPECT_EQ(launched(1)->owner, lifter.get());

    // A PC dragging a body falls the same way, and the body lies free of it.
    lifter->SetPostureAndActionState(15, 0);
    climber->SetPostureAndActionState(3, 0);
    lifter->heldActor = climber.get();
    climber->carrier = lifter.get();
    TFSequenceElement onDragger(1, 38, lifter.get());
    lifter->AddHitOrders(&onDragger);
    EXPECT_EQ(codes(onDragger), std::vector<u32>{44});
    EXPECT_EQ(lifter->heldActor, nullptr);
    EXPECT_EQ(climber->carrier, nullptr);

    // A PC in no lift takes the hit's own orders.
    climber->SetPostureAndActionState(1, 0);
    TFSequenceElement plain(1, 38, climber.get());
    climber->AddHitOrders(&plain);
    EXPECT_FALSE(plain.GetOrders().empty());
    EXPECT_NE(codes(plain), std::vector<u32>{301});
}

// A short jump still takes a frame; in a fight the PC's step is refused only where two opponents
// just ahead of it leave less than 70 between them.
TEST_F(PCClimb, AShortJumpTakesOneFrameAndOnlyTwoOpponentsCloseTheWayAhead)
{
    climber->GetPlacement().SetWorldPoint(VXGeoVector3D(220, 200, 0));
    TFOrder jump;
    jump.code = 29;
    jump.point3D = VXGeoVector3D(225, 200, 0); // 5 long at speed 20
    climber->newOrder = 1;
    EXPECT_EQ(climber->UpdateActionState(&jump), OrderAdvance);

    // The last step went straight down the screen (+y); the opponents stand 20 ahead of it.
    TFPositionInterface& p = climber->GetPlacement();
    p.SetMapPoint(VXGeoPoint2D(300, 300));
    climber->previousMapPoint = VXGeoPoint2D(300, 290);
    const float ahead = 20.0f / 1.7434468f;
    TestHuman left, right, behind;
    left.GetPlacement().SetMapPoint(VXGeoPoint2D(270, 300 + ahead));
    right.GetPlacement().SetMapPoint(VXGeoPoint2D(330, 300 + ahead));
    behind.GetPlacement().SetMapPoint(VXGeoPoint2D(330, 280));
    climber->links = {{&left, nullptr}};
    EXPECT_FALSE(climber->IsBlockedByOpponents()) << "one opponent never blocks";
    climber->links = {{&left, nullptr}, {&right, nullptr}};
    EXPECT_TRUE(climber->IsBlockedByOpponents()) << "a gap of 60";
    right.GetPlacement().SetMapPoint(VXGeoPoint2D(341, 300 + ahead));
    EXPECT_FALSE(climber->IsBlockedByOpponents()) << "a gap of 71";
    climber->links = {{&left, nullptr}, {&behind, nullptr}};
    EXPECT_FALSE(climber->IsBlockedByOpponents()) << "one behind does not count";
    climber->links.clear();
}

// A helping PC walks beside its partner in the stance: its step shows how the way goes against
// the partner, straight toward it or straight away from it.
TEST_F(PCClimb, AHelperStepTowardItsPartnerIsAFrontStepAndAwayABackStep)
{
    lifter->partner = climber.get();
    lifter->partnerPoint = VXGeoVector3D();
    for (const auto& [x, animation] : {std::pair{210.0f, 174u}, std::pair{190.0f, 175u}})
    {
        lifter->GetPlacement().SetMapPoint(VXGeoPoint2D(200, 200));
        TFOrder step;
        step.code = 305;
        step.point = VXGeoPoint2D(x, 200);
        lifter->newOrder = 1;
        lifter->UpdateActionState(&step);
        EXPECT_EQ(lifter->GetSprite()->GetAnimation(), animation) << x;
        EXPECT_EQ(lifter->GetActionState(), 14u);
    }
    lifter->partner = nullptr;
}

// Handing, striking or taking (138, 139, 327): the animation waits on its first frame until the PC
// faces the target, so that its action frame never comes while the PC still looks away.
TEST_F(PCClimb, AHandOutToATargetWaitsUntilThePCFacesIt)
{
    for (u32 code : {138u, 139u, 327u})
    {
        TFPositionInterface& p = lifter->GetPlacement();
        p.direction = p.targetDirection = 4;
        climber->GetPlacement().SetMapPoint(VXGeoPoint2D(160, 200)); // behind the PC
        TFOrder order;
        order.code = code;
        order.target = climber.get();
        lifter->newOrder = 1;
        u32 status = lifter->UpdateActionState(&order);
        int turningTicks = 0;
        for (int t = 0; t < 30 && status != OrderAdvance; ++t)
        {
            if (p.direction != p.targetDirection)
            {
                ++turningTicks;
                EXPECT_EQ(lifter->GetSprite()->GetFrame(), 0) << code << " tick " << t;
                EXPECT_NE(status, static_cast<u32>(TF_PLAY_FINISHED)) << code << " tick " << t;
            }
            lifter->newOrder = 0;
            status = lifter->UpdateActionState(&order);
        }
        EXPECT_GT(turningTicks, 2) << code;
        EXPECT_EQ(p.direction, p.targetDirection) << code;
    }
}
