// What NPCs see and hear: the view cone's sweep and range, the sight tests and their factors,
// awareness building up into AI events, and noises measured against the ambient level.

#include "RecordBytes.h"
#include "RecordingAI.h"
#include "TempDir.h"
#include "game/ai/AITestKit.h"

#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFCivilianProfile.h"
#include "game/campaign/TFSaveGame.h"
#include "game/characters/TFElementActorCivilian.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/elements/TFElementCoin.h"
#include "game/world/TFSightObstacle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace
{

constexpr float kPi = 3.14159265f;

class Perception : public AIFixture
{
public:
    void SetUp() override
    {
        AIFixture::SetUp();
        LoadLevel({});
        engine->sightRange = 400;
    }

    // A soldier of the side on the meadow, standing, facing the direction (4 east).
    RecordingSoldier* Soldier(float x, float y, u16 side, u16 direction = 4)
    {
        RecordingSoldier* s = Place(std::make_unique<RecordingSoldier>(side), x, y, direction);
        s->SetPosture(1);
        s->ResetSightRange();
        s->viewCone.lastFacing = static_cast<u8>(direction);
        s->viewCone.modeChanged = 0;
        s->UpdateViewCone();
        return s;
    }

    static void MoveTo(TFElement& element, float x, float y)
    {
        TFPositionInterface& p = element.GetPlacement();
        p.SetMapPoint(VXGeoPoint2D(x, y));
        p.Validate();
        element.SyncFromSprite();
    }

    // Moves the target straight east of the viewer so that its centre lies `distance` from the
    // viewer's eye (3-D, heights included).
    static void PlaceAhead(TFElementActorNPC& viewer, TFElementActorHuman& target, float distance)
    {
        VXGeoVector3D eye, centre;
        viewer.GetEyePoint(eye);
        const VXGeoPoint2D at = viewer.GetMapPoint();
        MoveTo(target, at.x + distance, at.y);
        target.GetCenterPoint(centre);
        const float dz = centre.z - eye.z;
        const float dy = (centre.y - eye.y) * TFPositionInterface::kInverseIsometricFactor;
        const float dx = std::sqrt(distance * distance - dz * dz - dy * dy);
        MoveTo(target, eye.x + dx, at.y);
    }

    // Runs the NPCs' sight and perception steps for a number of ticks.
    void Run(u32 ticks)
    {
        for (u32 i = 0; i < ticks; ++i)
        {
            ++engine->tick;
            for (TFElement* element : engine->npcs.items)
                if (auto* npc = dynamic_cast<TFElementActorNPC*>(element))
                {
                    npc->UpdateViewCone();
                    npc->Perceive();
                }
        }
    }
};

TEST_F(Perception, FalloffByDistance)
{
    RecordingSoldier* s = Soldier(300, 300, 1);
    ASSERT_EQ(s->viewCone.effectiveRange, 400);
    const struct
    {
        float x, z, expected;
    } cases[] = {
        {50, 20, 1.0f},                              // within 60 on the ground
        {120, 0, 0.95f},                             // 30 % of the range
        {200, 0, 0.6f},                              // half
        {280, 0, 0.25f},                             // 70 %
        {400, 0, 0.15f},                             // the edge
        {500, 0, 0.25f - 0.55f * 0.3333333f},        // past the range, still falling
        {700, 0, 0.0f},                              // never negative
        {100, 130, 0.95f - (std::sqrt(100.0f * 100 + 130 * 130) / 400.0f - 0.3f) * 1.75f}, // height counts
    };
    for (const auto& c : cases)
        EXPECT_NEAR(s->GetSightFalloff(VXGeoVector3D(c.x, 0, c.z)), c.expected, 1e-4f) << c.x << "," << c.z;
}

// Coins covered by a beggar's disguise or dropped by a robbed NPC are seen by no NPC.
TEST_F(Perception, AHiddenObjectIsNotSeen)
{
    RecordingSoldier* viewer = Soldier(300, 400, 1);
    TFElementCoin coin(nullptr);
    TFPositionInterface& p = coin.GetPlacement();
    p.sector = Ground();
    p.layer = 0;
    p.SetMapPoint(VXGeoPoint2D(330, 400));
    p.Validate();
    EXPECT_GT(viewer->GetObjectVisibility(&coin), 0.0f) << "30 ahead";
    coin.hidden = 1;
    EXPECT_EQ(viewer->GetObjectVisibility(&coin), 0.0f);
}

// At night the lights that stretch an NPC's sight are those of the floor its target stands on: a
// lamp on the loft lights a target up there, and none on the ground below where the NPC stands.
class NightPerception : public Perception
{
public:
    void SetUp() override
    {
        AIFixture::SetUp();
        grid::Level level;
        grid::MotionArea meadow, loft;
        meadow.polygon = grid::DemoRect(0, 0, 1279, 959);
        loft.polygon = grid::DemoRect(0, 0, 1279, 959);
        level.layers = {{meadow}, {loft}};
        grid::Dark lamp;
        lamp.layer = 1;
        lamp.polygon = grid::DemoRect(440, 390, 460, 410);
        level.darks = {lamp};
        engine->ambiance = 2; // night: the level keeps its lights
        LoadGridLevel(level);
        engine->sightRange = 400;
    }
    // A level floor at height 0 on a layer.
    static void MakeFloor(TFSightObstacle& floor, u16 layer)
    {
        floor.layer = layer;
        floor.topPlane.Set(VXGeoVector3D(0, 0, 0), VXGeoVector3D(100, 0, 0), VXGeoVector3D(0, 100, 0));
        floor.topPlane.Compute();
    }
};

TEST_F(NightPerception, TheLightsOfTheTargetsFloorCount)
{
    RecordingSoldier* viewer = Soldier(300, 400, 1);
    viewer->viewCone.effectiveRange = 300;
    VXGeoVector3D eye;
    viewer->GetEyePoint(eye);
    TFSightObstacle ground, loft;
    MakeFloor(ground, 0);
    MakeFloor(loft, 1);
    const float dark = viewer->GetSightRadius(eye, &ground);
    EXPECT_NEAR(dark, std::sqrt(300.0f * 300 - eye.z * eye.z), 0.5f) << "no lamp on the ground";
    EXPECT_GT(viewer->GetSightRadius(eye, &loft), dark + 50.0f) << "the loft's lamp lights the target";
}

// The cone keeps its world direction while the body turns, up to a quarter turn; the alarm mode
// grows the range back; leaving shrinks it to nothing; impairment narrows and shortens it.
// At the start the cone takes the facing the level gave the NPC: the first update sees no turn.
TEST_F(Perception, AStartingNPCsConeLooksWhereHeFaces)
{
    RecordingSoldier* s = Place(std::make_unique<RecordingSoldier>(1), 300, 300, 6);
    s->SetPosture(1);
    s->Start();
    EXPECT_EQ(s->viewCone.lastFacing, 6);
    s->UpdateViewCone();
    EXPECT_EQ(s->viewCone.sweepAngle, 0.0f);
    VXGeoVector2D facing;
    facing.SetDirection16(6, 1.0f);
    EXPECT_NEAR(s->viewCone.viewDirection.DotProduct(facing), 1.0f, 1e-5f);
}

TEST_F(Perception, ViewConeModes)
{
    RecordingSoldier* s = Soldier(300, 300, 1, 4);
    s->ResetViewMode(); // no sweep back in the same tick
    s->GetPlacement().direction = 12; // a half turn
    s->UpdateViewCone();
    EXPECT_NEAR(std::fabs(s->viewCone.sweepAngle), kPi / 2, 1e-5f);
    VXGeoVector2D facing;
    facing.SetDirection16(12, 1.0f);
    EXPECT_NEAR(s->viewCone.viewDirection.DotProduct(facing), 0.0f, 1e-5f) << "a quarter turn off the facing";
    // Looking ahead again, the cone sweeps back onto the facing by pi/8 a tick.
    s->LookAhead();
    for (u32 i = 0; i < 4; ++i)
        s->UpdateViewCone();
    EXPECT_EQ(s->viewCone.sweepAngle, 0.0f);
    EXPECT_NEAR(s->viewCone.viewDirection.DotProduct(facing), 1.0f, 1e-5f);

    RecordingSoldier* alarm = Soldier(300, 500, 1);
    alarm->SetViewModeAlert();
    u32 ticks = 0;
    while (alarm->viewCone.mode == 8 && ticks < 100)
        alarm->UpdateViewCone(), ++ticks;
    EXPECT_EQ(ticks, 50u); // 5 + 8 x 50 >= 400
    EXPECT_EQ(alarm->viewCone.currentRange, 400);
    EXPECT_EQ(alarm->viewCone.mode, 1);

    RecordingSoldier* leaving = Soldier(300, 700, 1);
    leaving->viewCone.sightRange = 300;
    leaving->SetViewMode(5);
    std::vector<u16> ranges;
    for (u32 i = 0; i < 10 && leaving->viewCone.mode == 5; ++i)
        leaving->UpdateViewCone(), ranges.push_back(leaving->viewCone.sightRange);
    EXPECT_EQ(ranges.front(), 290);
    EXPECT_EQ(ranges[1], 275);
    EXPECT_EQ(ranges.size(), 10u);
    EXPECT_EQ(leaving->viewCone.mode, 0);

    // An impaired soldier (the impairment above 100 counts as 100) sees about 0.3 to 0.5 of its
    // range, wavering: 1 - (0.6 + 0.1 (cos a + sin b)), never below 0.2 nor above 0.6.
    RecordingSoldier* dazed = Soldier(700, 300, 1);
    dazed->missionFlag = 255;
    u16 lowest = 400, highest = 0;
    for (u32 i = 0; i < 200; ++i)
    {
        dazed->UpdateViewCone();
        ASSERT_GE(dazed->viewCone.effectiveRange, 80) << i;
        ASSERT_LE(dazed->viewCone.effectiveRange, 240) << i;
        lowest = std::min(lowest, dazed->viewCone.effectiveRange);
        highest = std::max(highest, dazed->viewCone.effectiveRange);
        ASSERT_LE(dazed->viewCone.effectiveHalfAngle, 0.5f);
    }
    EXPECT_LT(lowest + 40, highest) << "the range wavers";
}

// A fighter who loses sight of the enemy he watches gives him up only when the enemy was in
// front of him: one behind him is still his (he turns), one gone behind cover ahead is lost.
TEST_F(Perception, AWatchedEnemyOutOfViewIsLostOnlyAhead)
{
    for (const float foeX : {100.0f, 500.0f})
    {
        RecordingSoldier* fighter = Soldier(300, 300, 1);
        RecordingSoldier* foe = Soldier(foeX, 300, 0, 12);
        fighter->SetState(AIStateAttacking, 154);
        fighter->confronting = 0;
        fighter->LookAt(foe);
        Run(1);
        VXGeoPoint2D look;
        ASSERT_TRUE(fighter->GetLookPoint(look));
        EXPECT_EQ(look.x, foeX);
        TFStimulus gone;
        gone.SetValue(EventOutOfView, foe);
        fighter->TFArtificialMalignity::HandleEvent(&gone);
        EXPECT_EQ(fighter->confronting, foeX > 300 ? 1 : 0) << foeX;
        fighter->LookAhead();
        EXPECT_FALSE(fighter->GetLookPoint(look));
    }
}

// One who dies falls out of the other NPCs' lists 3 and 4 and his mind sleeps for good; his cone
// fades out rather than vanishing, and a cone that was already off stays off.
TEST_F(Perception, ADeadSoldierLeavesTheListsAndHisConeFades)
{
    RecordingSoldier* watch = Soldier(300, 300, 1);
    RecordingSoldier* gone = Soldier(300, 600, 1);
    RecordingSoldier* blind = Soldier(600, 600, 1);
    for (u32 list : {3u, 4u})
    {
        watch->AddDetectable(gone, list);
        ASSERT_TRUE(watch->IsDetectable(gone, list));
    }
    blind->ResetViewMode();
    gone->SetHealth(0, 0, 0);
    blind->SetHealth(0, 0, 0);
    EXPECT_FALSE(watch->IsDetectable(gone, 3));
    EXPECT_FALSE(watch->IsDetectable(gone, 4));
    EXPECT_EQ(std::tuple(gone->state, gone->substate), std::tuple(u32(AIStateSleeping), u32(SubstateSleepingForever)));
    EXPECT_EQ(std::tuple(gone->viewCone.mode, blind->viewCone.mode), std::tuple(u8(5), u8(0)));
    gone->UpdateViewCone();
    EXPECT_EQ(gone->viewCone.mode, 5) << "a dead man's cone still fades";
}

// Watching an enemy off the axes (east-south-east on the map, further south on the ground) the
// cone sweeps round onto him and keeps him in its narrowed wedge, for a rider too, whose view
// reaches further: the axis comes to point where he stands on the ground, at unit length.
TEST_F(Perception, AWatchingConeSettlesOnItsTargetOffTheAxes)
{
    for (const bool mounted : {false, true})
    {
        SCOPED_TRACE(mounted);
        RecordingSoldier* viewer = Soldier(300, 300 + 400.0f * mounted, 1);
        if (mounted)
            viewer->row.flags |= 2; // the rider flag of his table row
        RecordingSoldier* foe = Soldier(450, 400 + 400.0f * mounted, 0, 12);
        viewer->LookAt(foe);
        for (u32 i = 0; i < 12; ++i)
            viewer->UpdateViewCone();
        VXGeoVector2D toFoe(150.0f, 100.0f * TFPositionInterface::kInverseIsometricFactor);
        toFoe.Normalize(1.0f);
        const VXGeoVector2D axis = viewer->viewCone.viewDirection;
        EXPECT_NEAR(axis.x * axis.x + axis.y * axis.y, 1.0f, 1e-4f);
        EXPECT_NEAR(axis.DotProduct(toFoe), 1.0f, 1e-3f);
        EXPECT_GT(viewer->GetVisibility(foe), 0.0f);
    }
}

TEST_F(Perception, SightRadiusOverTheOpenGround)
{
    RecordingSoldier* s = Soldier(300, 300, 1);
    s->viewCone.effectiveRange = 300;
    EXPECT_NEAR(s->GetSightRadius(VXGeoVector3D(300, 300, 45), nullptr), std::sqrt(300.0f * 300 - 45 * 45), 0.01f);
    // An eye above the range sees no ground (no NaN that would pass every comparison).
    ++engine->tick;
    const float above = s->GetSightRadius(VXGeoVector3D(300, 300, 350), nullptr);
    EXPECT_FALSE(std::isnan(above));
    EXPECT_EQ(above, 0.0f);
}

// The target's posture and action state scale what the NPC sees; near, behind and hidden.
TEST_F(Perception, VisibilityFactors)
{
    RecordingSoldier* viewer = Soldier(300, 400, 1);
    RecordingSoldier* target = Soldier(500, 400, 0, 12);
    // Within 60 on the ground the falloff is 1 whatever the heights.
    PlaceAhead(*viewer, *target, 55);
    const float standing = viewer->GetVisibility(target);
    ASSERT_EQ(standing, 1.0f);
    const struct
    {
        u32 posture, actionState;
        float factor;
    } cases[] = {{10, 0, 0.5f}, {1, 2, 3.0f}, {1, 3, 20.0f}, {1, 5, 2.0f}, {1, 7, 1.5f}, {1, 12, 1.0f}, {21, 0, 0.0f}};
    for (const auto& c : cases)
    {
        target->SetPosture(c.posture);
        target->SetActionState(c.actionState);
        EXPECT_NEAR(viewer->GetVisibility(target), standing * c.factor, 1e-4f)
            << "posture " << c.posture << " state " << c.actionState;
    }
    target->SetPosture(1);
    target->SetActionState(0);
    // Behind the viewer and farther than 60: unseen; within 20 of the eye: fully seen.
    MoveTo(*target, 150, 400);
    EXPECT_EQ(viewer->GetVisibility(target), 0.0f);
    PlaceAhead(*viewer, *target, 15);
    EXPECT_EQ(viewer->GetVisibility(target), 1.0f);
    // A viewer with its cone off sees nothing.
    viewer->ResetViewMode();
    EXPECT_EQ(viewer->GetVisibility(target), 0.0f);
}

// A soldier of the other side standing at a quarter of the range, seen on every tick (the alert
// colour makes sight urgent): 0.9583 x 16 = 15.33, 306 points a tick, so the view event comes on
// the fourth tick when the list is not urgent and on the first when the soldier is seeking.
TEST_F(Perception, ViewEventOnTheTickTheScoringGives)
{
    for (const u32 state : {u32(AIStateDefault), u32(AIStateSeeking)})
    {
        SCOPED_TRACE(state);
        RecordingSoldier* viewer = Soldier(300, 300 + 200.0f * state, 1);
        RecordingSoldier* target = Soldier(500, 300 + 200.0f * state, 0, 12);
        PlaceAhead(*viewer, *target, 100);
        viewer->state = state;
        viewer->viewCone.alertColour = 1;
        viewer->AddDetectable(target, 0);
        const u32 start = engine->tick;
        Run(6);
        const std::vector<u32> views = viewer->TicksOf(NPCEventView);
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views[0] - start, state == AIStateSeeking ? 1u : 4u);
        EXPECT_EQ(viewer->log.back().element, target);
        // Out of sight again: the record stays and the AI hears that it was lost.
        MoveTo(*target, 100, 300 + 200.0f * state);
        Run(1);
        EXPECT_EQ(viewer->TicksOf(NPCEventOutOfView).size(), 1u);
        EXPECT_EQ(viewer->GetDetectableCount(0), 1u);
        viewer->LeaveLevel(0), target->LeaveLevel(0);
        viewer->inWorld = target->inWorld = 0;
    }
}

// Side filters of list 0: a side-1 soldier watches side-0 soldiers, a side-0 soldier side-1 ones.
TEST_F(Perception, ListZeroTakesOnlyTheOtherSide)
{
    RecordingSoldier* watch = Soldier(300, 300, 1);
    RecordingSoldier* ally = Soldier(400, 300, 1);
    RecordingSoldier* foe = Soldier(500, 300, 0);
    watch->AddDetectable(ally, 0);
    watch->AddDetectable(foe, 0);
    foe->AddDetectable(watch, 0);
    foe->AddDetectable(foe, 0);
    EXPECT_FALSE(watch->IsDetectable(ally, 0));
    EXPECT_TRUE(watch->IsDetectable(foe, 0));
    EXPECT_TRUE(foe->IsDetectable(watch, 0));
    EXPECT_FALSE(foe->IsDetectable(foe, 0));
    // A list past the six is refused.
    watch->AddDetectable(foe, 6);
    EXPECT_EQ(watch->GetDetectableCount(6), 0u);
}

// A body is announced once: the second broadcast into list 1 is refused, and the report removes
// the record.
TEST_F(Perception, BodyReportedOnce)
{
    RecordingSoldier* watch = Soldier(300, 300, 1);
    RecordingSoldier* body = Soldier(500, 300, 1, 12);
    PlaceAhead(*watch, *body, 100);
    body->SetPosture(3);
    watch->state = AIStateSeeking; // bodies are urgent while seeking
    TFElementActorNPC::BroadcastDetectable(body, 1);
    TFElementActorNPC::BroadcastDetectable(body, 1);
    EXPECT_EQ(watch->GetDetectableCount(1), 1u);
    Run(16);
    EXPECT_EQ(watch->TicksOf(NPCEventSeesBody).size(), 1u);
    EXPECT_EQ(watch->GetDetectableCount(1), 0u);
}

// List 5 keeps a beggar while he lives, whatever he does, and another NPC only while it lies low
// (posture 20). All four stand behind the watcher, so none is reported and removed for being seen.
TEST_F(Perception, TheBeggarListKeepsBeggarsAndThoseLyingLow)
{
    static TFCivilianProfile beggarRow, wifeRow;
    beggarRow.kind = TFElementActorCivilian::KindBeggar;
    RecordingSoldier* watch = Soldier(600, 300, 1);
    auto* beggar = Place(std::make_unique<TFElementActorCivilian>(), 100, 300);
    auto* wife = Place(std::make_unique<TFElementActorCivilian>(), 150, 300);
    beggar->profile = &beggarRow;
    wife->profile = &wifeRow;
    RecordingSoldier* lying = Soldier(200, 300, 1);
    RecordingSoldier* standing = Soldier(250, 300, 1);
    beggar->SetPosture(1);
    wife->SetPosture(20);
    lying->SetPosture(20);
    for (TFElement* e : {static_cast<TFElement*>(beggar), static_cast<TFElement*>(wife),
                         static_cast<TFElement*>(lying), static_cast<TFElement*>(standing)})
        watch->AddDetectable(e, 5);
    Run(1);
    EXPECT_TRUE(watch->IsDetectable(beggar, 5));
    EXPECT_FALSE(watch->IsDetectable(wife, 5));
    EXPECT_TRUE(watch->IsDetectable(lying, 5));
    EXPECT_FALSE(watch->IsDetectable(standing, 5));
    EXPECT_TRUE(watch->TicksOf(NPCEventSeesBeggar).empty());
}

// A PC taking up the beggar's disguise is noted by the soldiers searching a seek point (substates
// 73 to 81) who are skilled enough to suspect him, and by no one else.
TEST_F(Perception, ANewBeggarIsNotedBySkilledSearchersOnly)
{
    const struct
    {
        const char* what;
        u16 skill;
        u32 substate;
        bool noted;
    } cases[] = {
        {"skilled, at a seek point", 60, 73, true},
        {"skilled, identifying a beggar", 60, 81, true},
        {"unskilled, at a seek point", 10, 75, false},
        {"skilled, on his post", 60, 72, false},
    };
    RecordingSoldier* hero = Soldier(100, 100, 0);
    std::vector<RecordingSoldier*> watchers;
    for (const auto& c : cases)
    {
        RecordingSoldier* s = Soldier(300 + 50.0f * watchers.size(), 300, 1);
        s->row.values3To7[1] = c.skill;
        s->substate = c.substate;
        watchers.push_back(s);
    }
    TFElementActorNPC::BroadcastBeggar(hero);
    for (size_t i = 0; i < watchers.size(); ++i)
        EXPECT_EQ(watchers[i]->IsDetectable(hero, 5), cases[i].noted) << cases[i].what;
}

// Awareness without any score falls by one every 20 ticks; a sum past 16 bits saturates instead
// of wrapping back below the report threshold.
TEST_F(Perception, AwarenessDecaysAndSaturates)
{
    RecordingSoldier* watch = Soldier(300, 300, 1);
    watch->awareness[0] = 500;
    Run(20);
    EXPECT_EQ(watch->awareness[0], 499);

    RecordingSoldier* viewer = Soldier(300, 600, 1);
    RecordingSoldier* target = Soldier(500, 600, 0, 12);
    PlaceAhead(*viewer, *target, 100);
    viewer->viewCone.alertColour = 1;
    viewer->AddDetectable(target, 0);
    viewer->awareness[0] = 65300; // 306 more would wrap to 70
    Run(1);
    EXPECT_EQ(viewer->TicksOf(NPCEventView).size(), 1u);
}

// Loudness is the radius less the distance less the ambient level; side-0 soldiers hear nothing.
TEST_F(Perception, Hearing)
{
    RecordingSoldier* listener = Soldier(300, 300, 1);
    RecordingSoldier* deaf = Soldier(300, 600, 0);
    TFNoiseRecord noise;
    noise.kind = 7;
    noise.radius = TFElementActorNPC::SetNoiseRadius(7);
    noise.point = VXGeoPoint2D(360, 300);
    EXPECT_EQ(listener->GetNoiseLevel(noise), 10);
    noise.point = listener->GetPlacement().mapPoint;
    EXPECT_EQ(listener->GetNoiseLevel(noise), 0) << "a noise on the spot";
    noise.kind = 14;
    noise.point = VXGeoPoint2D(310, 300);
    EXPECT_EQ(listener->GetNoiseLevel(noise), 0) << "kind 14 is never heard";

    TFMapLocation at{360, 300, Ground(), 0};
    TFElementActorNPC::BroadcastNoise(7, at, 0.0f, deaf);
    ASSERT_EQ(listener->log.size(), 1u);
    EXPECT_EQ(listener->log[0].event, u32(NPCEventHear));
    EXPECT_EQ(listener->log[0].loudness, 10);
    EXPECT_TRUE(deaf->log.empty());

    // An ambient level of 10 covers it.
    ++engine->tick;
    listener->ambientNoise = 10;
    listener->ambientNoiseTick = TFElementActorNPC::Clock();
    TFElementActorNPC::BroadcastNoise(7, at, 0.0f, deaf);
    EXPECT_EQ(listener->log.size(), 1u);
}

} // namespace

namespace
{

// The view cone, all six detection lists and the soldier's alert stance go through the savegame; a record whose element was
// not on the level is dropped, one naming an element past the level's list fails the load.
TEST_F(Perception, SavedListsAndConeComeBack)
{
    TempDir dir;
    RecordingSoldier* viewer = Soldier(300, 300, 1);
    RecordingSoldier* foe = Soldier(500, 300, 0, 12);
    RecordingSoldier stray(0); // never on the level
    for (u32 list = 0; list < 6; ++list)
    {
        viewer->AddDetectable(foe, list);
        viewer->awareness[list] = static_cast<u16>(100 + list);
    }
    viewer->AddDetectable(&stray, 2);
    viewer->detectionLists[0][0].seen = 1;
    viewer->detectionLists[0][0].score = 0.75f;
    viewer->detectionLists[3][0].shadow = 1;
    viewer->LookAt(foe);
    viewer->viewCone.sweepAngle = 0.3f;
    viewer->peakAwareness = 105;
    viewer->firstAlertList = 2;
    viewer->scroll = foe;
    viewer->scriptInvisible = 1;
    // A soldier saved on guard: loaded relaxed, it would enter the stance again mid-fight.
    viewer->alertStance = 1;
    viewer->alertMode = 1;
    viewer->alertFlag = 1;
    // Savegames carry their format: these records are of the current one.
    auto save = [](TFElementActorNPC& npc) { return [&npc](VXFile& f) { f.SetVersion(40); return npc.Serialize(f); }; };
    const std::string bytes = SaveToBytes(dir, save(*viewer));
    ASSERT_FALSE(bytes.empty());

    RecordingSoldier back(1);
    ASSERT_TRUE(LoadFromBytes(dir, bytes, save(back)));
    for (u32 list = 0; list < 6; ++list)
    {
        ASSERT_EQ(back.GetDetectableCount(list), 1u) << "list " << list;
        EXPECT_EQ(back.detectionLists[list][0].element.Get(), foe);
        EXPECT_EQ(back.awareness[list], 100 + list);
    }
    EXPECT_EQ(back.detectionLists[0][0].seen, 1);
    EXPECT_EQ(back.detectionLists[0][0].score, 0.75f);
    EXPECT_EQ(back.detectionLists[3][0].shadow, 1);
    EXPECT_EQ(back.viewCone.mode, 6);
    EXPECT_EQ(back.viewCone.lookTarget, foe);
    EXPECT_EQ(back.viewCone.sweepAngle, 0.3f);
    EXPECT_EQ(back.peakAwareness, 105);
    EXPECT_EQ(back.firstAlertList, 2u);
    EXPECT_EQ(back.scroll, foe);
    EXPECT_EQ(back.scriptInvisible, 1);
    EXPECT_EQ(back.alertStance, 1);
    EXPECT_EQ(back.alertMode, 1);
    EXPECT_EQ(back.alertFlag, 1);

    // The same bytes read against a level that has fewer elements than the records name.
    std::vector<TFElement*> all = engine->allElements.items;
    engine->allElements.items.resize(1);
    RecordingSoldier refused(1);
    EXPECT_FALSE(LoadFromBytes(dir, bytes, save(refused)));
    engine->allElements.items = all;
}

// A script's ten custom values and the soldier's alert stance all come back, and saving changes
// none of them in the running game. Files of the archive before kept the stance where custom
// value 0 is: they still load on guard, with that value lost as it was when they were written.
TEST_F(Perception, CustomValuesAndTheAlertStanceComeBackTogether)
{
    struct Case
    {
        u32 version;
        u32 valueZeroBack;
    };
    const Case cases[] = {{TFSaveGame::kArchiveVersion, 1000}, {ArchiveSoldierAlertWord - 1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        TempDir dir;
        RecordingSoldier* saved = Soldier(300, 300, 1);
        for (u32 i = 0; i < 10; ++i)
            saved->reservedWords[i] = 1000 + i;
        saved->alertStance = 1;
        saved->alertMode = 1;
        saved->alertFlag = 1;
        auto save = [&c](TFElementActorNPC& npc) { return [&npc, &c](VXFile& f) { f.SetVersion(c.version); return npc.Serialize(f); }; };
        const std::string bytes = SaveToBytes(dir, save(*saved));
        ASSERT_FALSE(bytes.empty());
        for (u32 i = 0; i < 10; ++i)
            EXPECT_EQ(saved->reservedWords[i], 1000 + i) << "the saving soldier's value " << i;

        RecordingSoldier back(1);
        ASSERT_TRUE(LoadFromBytes(dir, bytes, save(back)));
        EXPECT_EQ(back.reservedWords[0], c.valueZeroBack);
        for (u32 i = 1; i < 10; ++i)
            EXPECT_EQ(back.reservedWords[i], 1000 + i) << "value " << i;
        EXPECT_EQ(back.alertStance, 1);
        EXPECT_EQ(back.alertMode, 1);
        EXPECT_EQ(back.alertFlag, 1);
    }
}

// A soldier linked in his shield line keeps both partners and the company a script gave him.
// Files from before the partners were saved take them from the line's neighbours, which the AI
// saved, and keep the mission's company.
TEST_F(Perception, FormationPartnersAndTheCompanyComeBack)
{
    RecordingSoldier* left = Soldier(250, 300, 1);
    RecordingSoldier* right = Soldier(350, 300, 1);
    RecordingSoldier* saved = Soldier(300, 300, 1);
    saved->company = 7;
    saved->SetFirstPartner(static_cast<TFElementActorHuman*>(left));
    saved->SetSecondPartner(static_cast<TFElementActorHuman*>(right));
    saved->leftNeighbour.Set(right);
    saved->rightNeighbour.Clear();
    struct Case
    {
        u32 version;
        TFElement *first, *second;
        u16 company;
    };
    const Case cases[] = {{TFSaveGame::kArchiveVersion, left, right, 7},
                          {ArchiveAfterimageMaskAndPartners - 1, right, nullptr, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        TempDir dir;
        auto save = [&c](TFElementActorNPC& npc)
        {
            return [&npc, &c](VXFile& f)
            {
                f.SetVersion(c.version);
                return npc.Serialize(f);
            };
        };
        const std::string bytes = SaveToBytes(dir, save(*saved));
        ASSERT_FALSE(bytes.empty());
        RecordingSoldier back(1);
        back.company = 3;
        ASSERT_TRUE(LoadFromBytes(dir, bytes, save(back)));
        EXPECT_EQ(std::tuple(static_cast<TFElement*>(back.GetFirstPartner()),
                             static_cast<TFElement*>(back.GetSecondPartner()), back.company),
                  std::tuple(c.first, c.second, c.company));
        EXPECT_FALSE(back.IsAvailable()) << "a linked soldier is not free for other tasks";
    }
}

} // namespace

namespace
{

// What scripts ask of an NPC's senses: a human made invisible is not seen by an enemy list, the
// unblip and lock messages reach the NPC, and a script noise is heard by the side that hears.
TEST_F(Perception, ScriptsHideUnblipLockAndMakeNoise)
{
    RecordingSoldier* viewer = Soldier(300, 300, 1);
    RecordingSoldier* target = Soldier(500, 300, 0, 12);
    PlaceAhead(*viewer, *target, 100);
    viewer->state = AIStateSeeking;
    viewer->viewCone.alertColour = 1;
    viewer->AddDetectable(target, 0);
    target->scriptInvisible = 1;
    Run(3);
    EXPECT_TRUE(viewer->TicksOf(NPCEventView).empty());
    target->scriptInvisible = 0;
    Run(1);
    EXPECT_EQ(viewer->TicksOf(NPCEventView).size(), 1u);

    RecordingSoldier* hidden = Soldier(800, 300, 1);
    hidden->blip = 1;
    for (u32 code : {127u, 129u, 128u})
    {
        TFSequenceElement message(1, code, hidden);
        hidden->ProcessSendMessage(&message);
        EXPECT_EQ(message.state, u32(ElementStateDone)) << code;
        if (code == 127)
            EXPECT_NE(hidden->locked, 0) << "locked";
    }
    EXPECT_EQ(hidden->blip, 0);
    EXPECT_EQ(hidden->locked, 0);

    // Noise 1 of a script (kind 12, radius 500) 100 units off: heard at 400.
    const size_t before = hidden->log.size();
    TFElementActorNPC::MakeNoiseAt(12, TFMapLocation{900, 300, Ground(), 0});
    ASSERT_EQ(hidden->log.size(), before + 1);
    EXPECT_EQ(hidden->log.back().event, u32(NPCEventHear));
    EXPECT_EQ(hidden->log.back().loudness, 400);
}

} // namespace
