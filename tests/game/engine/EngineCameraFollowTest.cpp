// The camera's own drive on the demo level: bursts of a follow, the scripted move's speeds and
// its landing, the scripted zoom's requests and its giving up.

#include "ControlTestSupport.h"

#include "game/script/TFSequenceElementGeneric.h"

namespace
{

class EngineCameraFollowTest : public ControlFixture
{
protected:
    // The origin's x after each of n drawn frames.
    std::vector<float> Frames(u32 n, bool dx = true)
    {
        std::vector<float> steps;
        for (u32 i = 0; i < n; ++i)
        {
            const VXGeoPoint2D before = engine->origin;
            engine->UpdateView();
            steps.push_back(dx ? engine->origin.x - before.x : engine->origin.y - before.y);
        }
        return steps;
    }
    // The camera's element: running until the move or zoom that it started is over.
    void Start(TFSequenceElement* camera)
    {
        camera->state = ElementStateRunning;
        engine->cameraElement = camera;
    }
    TFSequenceElementGeneric cameraStep{1, 8, nullptr};
    TFSequenceElement* const element = &cameraStep;
};

TEST_F(EngineCameraFollowTest, AStandingActorIsCaughtUpInBurstsOfFifteenFrames)
{
    engine->UpdateView();
    Hittable* pc = AddPC(800, 900);
    engine->FocusCameraOn(pc);
    ASSERT_EQ(engine->followLastPoint, VXGeoPoint2D(500, 400));
    pc->x += 90.0f; // 90 pixels right of its place at zoom 1
    EXPECT_EQ(Frames(15), std::vector<float>(15, 3.0f));
    EXPECT_EQ(Frames(15), std::vector<float>(15, 1.0f)); // the remaining 45 pixels: 1.5, floored
    EXPECT_EQ(Frames(15), std::vector<float>(15, 1.0f)); // 30 pixels: 1.0
    EXPECT_EQ(Frames(15), std::vector<float>(15, 0.0f)); // below 30 pixels: bursts of 0
    EXPECT_EQ(engine->origin.x, 375.0f);

    // A walking actor is pushed at its step speed; an axis on which it walks back is left alone.
    calls.direction = VXGeoVector2D(1, 0);
    calls.stepSpeed = 4.0f;
    pc->x += 100.0f;
    EXPECT_EQ(Frames(3), std::vector<float>(3, 4.0f));
    engine->followFrames = 0;
    calls.direction = VXGeoVector2D(-1, 0);
    EXPECT_EQ(Frames(2), std::vector<float>(2, 0.0f));
}

TEST_F(EngineCameraFollowTest, AFollowedNPCKnockedOutEndsTheFollowAndTheViewStays)
{
    engine->UpdateView();
    Hittable* npc = Add(new Hittable(ElementNPC, 800, 900, {}));
    engine->FocusCameraOn(npc);
    npc->x += 300.0f;
    Frames(1);
    npc->knockedOut = true;
    const VXGeoPoint2D at = engine->origin;
    Frames(3);
    EXPECT_EQ(engine->origin, at);
    EXPECT_EQ(engine->followTarget, nullptr);
    EXPECT_EQ(engine->followActive, 0);

    // A PC is followed whatever its state; a dead or knocked-out actor is not taken up.
    Hittable* pc = AddPC(800, 900);
    pc->knockedOut = true;
    engine->FocusCameraOn(pc);
    EXPECT_EQ(engine->followTarget, nullptr);
}

TEST_F(EngineCameraFollowTest, ScriptedMovesAccelerateOrKeepTheirSpeedAndLandExactly)
{
    engine->UpdateView();
    struct Case
    {
        u16 fixedSpeed;
        VXGeoVector2D distance;
        std::vector<float> first;
        u32 frames;
    } cases[] = {
        {0, {301.0f, 0.0f}, {2, 6, 6, 6, 6, 8, 8, 10}, 60},
        {4, {42.0f, 0.0f}, {4, 4, 4, 4, 4, 4, 4, 4}, 60},
        // One unit a frame off an axis: each step, cut to whole units, would be none at all.
        {1, {100.0f, 10.0f}, {1, 1, 1, 1, 1, 1, 1, 1}, 500},
    };
    for (const Case& c : cases)
    {
        engine->SetOrigin(VXGeoPoint2D(300, 500));
        engine->UpdateView();
        engine->cameraMoveTarget = VXGeoPoint2D(300, 500) + c.distance;
        engine->cameraMoveSpeed = 2.0f;
        engine->cameraMoveStep = 0;
        engine->cameraMoveFixedSpeed = c.fixedSpeed;
        Start(element);
        std::vector<float> steps = Frames(c.frames);
        EXPECT_EQ(std::vector<float>(steps.begin(), steps.begin() + 8), c.first);
        for (float s : steps)
            EXPECT_LE(s, 32.0f);
        EXPECT_EQ(engine->origin, VXGeoPoint2D(300, 500) + c.distance);
        EXPECT_EQ(engine->cameraMoveTarget.x, -1.0f);
        EXPECT_EQ(engine->cameraMoveSpeed, 1.0f);
        EXPECT_EQ(element->state, ElementStateDone);
        EXPECT_EQ(engine->cameraElement, nullptr);
    }
    // A move into the border ends there and marks the view for a full redraw.
    engine->cameraMoveTarget = VXGeoPoint2D(-400, 500);
    engine->cameraMoveFixedSpeed = 1000;
    Start(element);
    Frames(3);
    EXPECT_EQ(engine->cameraMoveTarget.x, -1.0f);
    EXPECT_EQ(element->state, ElementStateDone);
}

TEST_F(EngineCameraFollowTest, ScriptedZoomsStepByRequestOrGiveUp)
{
    engine->UpdateView();
    auto run = [&](float target, float mapWidth)
    {
        engine->mapSize.x = mapWidth;
        engine->cameraTargetZoom = target;
        Start(element);
        u32 started = 0;
        for (int i = 0; i < 60 && engine->cameraElement; ++i)
        {
            const bool was = engine->zooming;
            engine->UpdateView();
            started += !was && engine->zooming;
        }
        return started;
    };
    EXPECT_EQ(run(2.0f, 2048), 1u);
    EXPECT_EQ(engine->zoom, 2.0f);
    EXPECT_EQ(element->state, ElementStateDone);
    EXPECT_EQ(run(0.5f, 2048), 2u); // two zoom-outs, one after the other
    EXPECT_EQ(engine->zoom, 0.5f);
    run(1.0f, 2048);
    EXPECT_EQ(run(0.5f, 1500), 0u); // a map too small for the wider view
    EXPECT_EQ(engine->zoom, 1.0f);
    EXPECT_EQ(element->state, ElementStateDone);
}

} // namespace
