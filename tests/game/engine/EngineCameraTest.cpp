// The camera: scroll speeds frame by frame, map edges, zoom steps that keep the point under the
// pointer, pending zooms, a mode change during a zoom, and the back buffer against the map.

#include "EngineTestSupport.h"

#include "game/start/TFCommandMessage.h"

#include <vector>

namespace
{

// With this setup the origin can range over 0..960 by 0..800 at zoom 1, that is 1280 - 320 and 960
// - 160. The edge tests below rely on these limits.
class EngineCameraTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        MakeEngine(320, 240); // map area 320 x 160
        MakeMap(1280, 960);
        engine->UpdateView(); // the first frame redraws everything
    }

    // Runs frames until the zoom animation is over.
    void FinishZoom()
    {
        // The bound of 20 frames turns a zoom that never ends into a failed assertion instead of a
        // hang.
        for (int i = 0; i < 20 && !engine->IsViewIdle(); ++i)
            engine->UpdateView();
        ASSERT_TRUE(engine->IsViewIdle());
    }

    // Per frame: the requests given (U, L, R, D, or '.' for none); returns the origin moves.
    std::vector<VXGeoPoint2D> Frames(const std::vector<std::string>& frames)
    {
        std::vector<VXGeoPoint2D> moves;
        for (const std::string& requests : frames)
        {
            // The requests of one string are given before a single UpdateView, so "RD" is one
            // diagonal frame, not two frames. A '.' matches no letter and just lets a frame pass.
            const VXGeoPoint2D before = engine->origin;
            for (char c : requests)
            {
                if (c == 'U')
                    engine->ScrollUp();
                if (c == 'L')
                    engine->ScrollLeft();
                if (c == 'R')
                    engine->ScrollRight();
                if (c == 'D')
                    engine->ScrollDown();
            }
            engine->UpdateView();
            moves.emplace_back(engine->origin.x - before.x, engine->origin.y - before.y);
        }
        return moves;
    }
};

std::vector<float> Xs(const std::vector<VXGeoPoint2D>& moves)
{
    std::vector<float> xs;
    for (const auto& m : moves)
        xs.push_back(m.x);
    return xs;
}

// The speeds read as a table 0, 6, 6, 6, 6, 8, 8, 10 indexed by the scroll step. Six frames to the
// right reach entry 6; on release the camera passes entries 5 down to 0, giving 8, 6, 6, 6, 6, 0,
// and then rests. In the left edge case x goes 10, 16, 16, 10, 4, 0: the last step is cut from 6
// to 4.
TEST_F(EngineCameraTest, ScrollSpeedsFollowTheTableFrameByFrame)
{
    struct Case
    {
        const char* name;
        VXGeoPoint2D start;
        std::vector<std::string> frames;
        std::vector<float> expectedX;
    };
    const std::vector<Case> cases = {
        {"left from rest starts with a still frame", {600, 400},
         {"L", "L", "L", "L", "L", "L", "L", "L"}, {0, -6, -6, -6, -6, -8, -8, -10}},
        {"right from rest starts at 6", {600, 400}, {"R", "R", "R", "R", "R", "R"}, {6, 6, 6, 6, 8, 8}},
        {"release falls back one entry a frame", {600, 400},
         {"R", "R", "R", "R", "R", "R", ".", ".", ".", ".", ".", ".", "."}, {6, 6, 6, 6, 8, 8, 8, 6, 6, 6, 6, 0, 0}},
        {"reversal resets the step", {600, 400}, {"R", "R", "R", "L", "L", "L"}, {6, 6, 6, 0, -6, -6}},
        {"left map edge stops the camera", {10, 400}, {"R", "L", "L", "L", "L"}, {6, 0, -6, -6, -4}},
        {"right map edge stops the camera", {1280 - 320 - 10, 400}, {"R", "R", "R"}, {6, 4, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine->SetOrigin(c.start);
        // The cases share one engine and some end in mid-scroll, so step, direction and velocity
        // are cleared or they would leak into the next case's first frame.
        engine->scrollStepX = engine->scrollStepY = 0;
        engine->scrollNegativeX = engine->scrollNegativeY = 0;
        engine->scrollVelocity = VXGeoVector2D(0, 0);
        // Forces a redraw at the new origin before measuring, since the jump from the last case is
        // no scroll.
        engine->viewBufferValid = 0;
        engine->UpdateView();
        EXPECT_EQ(Xs(Frames(c.frames)), c.expectedX);
        EXPECT_EQ(CompareBackBuffer(), "");
    }
}

TEST_F(EngineCameraTest, VerticalEdgesLeaveTheInterfaceStripOffTheMap)
{
    // Starts at y 792, 8 short of the limit of 800: the first frame moves 6, the second only the
    // remaining 2. With the full screen height of 240 the limit would be 720.
    engine->SetOrigin(VXGeoPoint2D(100, 960 - 160 - 8));
    const auto moves = Frames({"D", "D", "D"});
    EXPECT_EQ(moves[0].y, 6);
    EXPECT_EQ(moves[1].y, 2);
    EXPECT_EQ(engine->origin.y, 960 - 160);
    EXPECT_EQ(CompareBackBuffer(), "");
}

TEST_F(EngineCameraTest, ScrolledPicturesMatchTheMapAtEveryZoom)
{
    // Mixes diagonals, single axes, a release and a reversal, so that strips are exposed on
    // different sides of the picture.
    const std::vector<std::string> path = {"RD", "RD", "RD", "RD", "R", "R", ".", "LU", "LU", "U", "U", "L", "."};
    for (u16 level : {1, 2, 0})
    {
        SCOPED_TRACE(level);
        // Level and factor are set by hand to skip the animation, and must agree with each other.
        engine->zoomLevel = level;
        engine->zoom = engine->zoomLevels[level];
        engine->SetOrigin(VXGeoPoint2D(301, 211));
        engine->viewBufferValid = 0;
        engine->UpdateView();
        for (const std::string& frame : path)
        {
            Frames({frame});
            // Compared after every frame, because a later redraw could cover up a wrong strip.
            ASSERT_EQ(CompareBackBuffer(), "") << "after " << frame;
        }
    }
}

TEST_F(EngineCameraTest, OriginsAreWholeAndEvenAtHalfSize)
{
    // The zoom has to be set first, as SetOrigin rounds by the current one. Both cases round down:
    // 101.7 becomes 100 at half size and 101 at full size.
    engine->zoom = 0.5f;
    engine->SetOrigin(VXGeoPoint2D(101.7f, 57.2f));
    EXPECT_EQ(engine->origin, VXGeoPoint2D(100, 56));
    engine->zoom = 1.0f;
    engine->SetOrigin(VXGeoPoint2D(101.7f, 57.2f));
    EXPECT_EQ(engine->origin, VXGeoPoint2D(101, 57));
}

TEST_F(EngineCameraTest, ZoomStepsKeepThePointUnderThePointer)
{
    struct Case
    {
        const char* name;
        bool in;
        u32 value;
        VXGeoPoint2D pointer;
    };
    const std::vector<Case> cases = {
        {"in at the pointer", true, 0, {100, 60}},
        {"out at the pointer", false, 0, {220, 100}},
        {"in keeping the centre", true, 1, {20, 20}},
        {"out keeping the centre", false, 1, {300, 150}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine->zoomLevel = 1;
        engine->zoom = 1.0f;
        engine->SetOrigin(VXGeoPoint2D(500, 400));
        engine->pointer = c.pointer;
        // A request value of 0 zooms about the pointer, 1 about the middle of the 320 x 160 map
        // area, whatever the pointer's place.
        const VXGeoPoint2D focus = c.value ? VXGeoPoint2D(160, 80) : c.pointer;
        // At zoom 1 a pixel is a map unit, so pointer (100, 60) lies on map point (600, 460). At
        // zoom 2 it is 50, 30 from the origin, which must therefore become (550, 430).
        const VXGeoPoint2D before(engine->origin.x + focus.x, engine->origin.y + focus.y);
        c.in ? engine->RequestZoomIn(c.value) : engine->RequestZoomOut(c.value);
        engine->UpdateView();
        EXPECT_TRUE(engine->zooming);
        FinishZoom();
        EXPECT_EQ(engine->zoom, c.in ? 2.0f : 0.5f);
        const VXGeoPoint2D after(engine->origin.x + focus.x / engine->zoom,
                                 engine->origin.y + focus.y / engine->zoom);
        // The tolerance is needed because origins are cut to whole units.
        EXPECT_NEAR(after.x, before.x, 1.0f);
        EXPECT_NEAR(after.y, before.y, 1.0f);
        engine->UpdateView();
        EXPECT_EQ(CompareBackBuffer(), "");
        // Both zoom surfaces must be gone when the animation ends, before the next case starts its
        // own.
        EXPECT_EQ(engine->zoomFromSurface, 0u);
        EXPECT_EQ(engine->zoomToSurface, 0u);
    }
}

TEST_F(EngineCameraTest, ZoomOutNearTheCornerClampsAndShiftsTheAnimation)
{
    engine->SetOrigin(VXGeoPoint2D(20, 10));
    engine->pointer = VXGeoPoint2D(160, 80);
    engine->RequestZoomOut(0);
    engine->UpdateView();
    // The pointer is on map point (180, 90). Keeping it there at zoom 0.5 would need the origin
    // (180 - 320, 90 - 160) = (-140, -70); the clamp moves it to (0, 0), and the offset below
    // records the difference.
    EXPECT_EQ(engine->origin, VXGeoPoint2D(0, 0));
    EXPECT_EQ(engine->zoomClampOffset.x, -140.0f);
    EXPECT_EQ(engine->zoomClampOffset.y, -70.0f);
    FinishZoom();
    engine->UpdateView();
    EXPECT_EQ(CompareBackBuffer(), "");
}

TEST_F(EngineCameraTest, ZoomRequestsWaitWhileScrollingAndAreRefusedAtTheLimits)
{
    // Leaves the camera with a scroll step above 0, which is what makes the next request wait.
    Frames({"R", "R"});
    engine->RequestZoomIn(0);
    EXPECT_TRUE(engine->zoomInPending);
    EXPECT_FALSE(engine->zoomInRequested);
    // The request is sent again every frame through the messenger until the camera has stopped.
    for (int i = 0; i < 6 && !engine->zoomInRequested; ++i)
        engine->UpdateView();
    EXPECT_TRUE(engine->zoomInRequested);
    EXPECT_EQ(engine->scrollStepX, 0);
    FinishZoom();
    EXPECT_EQ(engine->zoom, 2.0f);

    // A view reset in the same frame (a camera jump) waits for its redraw: the zoom follows it.
    engine->RaiseViewState(TFEngine::ViewFullRedraw);
    engine->RequestZoomOut(1);
    EXPECT_TRUE(engine->zoomOutPending);
    EXPECT_EQ(engine->zoomLevel, 2);
    for (int i = 0; i < 3 && !engine->zoomOutRequested; ++i)
        engine->UpdateView();
    FinishZoom();
    EXPECT_EQ(engine->zoom, 1.0f);
    engine->RequestZoomIn(0);
    // No frame has run since the request, so this relies on a request already making the view
    // count as not idle.
    FinishZoom();
    EXPECT_EQ(engine->zoom, 2.0f);

    engine->RequestZoomIn(0); // at the limit: dropped
    EXPECT_FALSE(engine->zoomInRequested);
    EXPECT_FALSE(engine->zoomInPending);
    EXPECT_FALSE(engine->CanZoomIn());

    engine->zoom = 0.5f;
    EXPECT_FALSE(engine->CanZoomOut());
    engine->zoom = 1.0f;
    // At zoom 0.5 the view spans 640 map units, so 639 is the widest map that must be refused. The
    // height is ample, which leaves the width as the reason.
    engine->mapSize = VXGeoVector2D(639, 960); // narrower than twice the view
    EXPECT_FALSE(engine->CanZoomOut());
}

TEST_F(EngineCameraTest, ModeChangeDuringAZoomEndsItAndKeepsTheCentre)
{
    engine->SetOrigin(VXGeoPoint2D(500, 400));
    const VXGeoPoint2D centre(500 + 160, 400 + 120);
    engine->RequestZoomOut(1);
    engine->UpdateView();
    // The mode change must fall inside the animation, or the checks below would hold without
    // testing anything.
    ASSERT_EQ(engine->viewState, TFEngine::ViewZoomAnimation);
    // The origin is already the zoom's destination after its first frame. Half the 320 x 240
    // screen is 320 x 240 map units at zoom 0.5.
    const VXGeoPoint2D zoomedCentre(engine->origin.x + 320, engine->origin.y + 240);
    // Only x is compared: the zoom keeps the middle of the 160-row map area, y 480, so the middle
    // of the whole screen moves from y 520 to about 560.
    EXPECT_NEAR(zoomedCentre.x, centre.x, 2);

    // The device and the profile both get the new size before the engine is told of the change.
    ASSERT_TRUE(manager->SetResolution(256, 200, 16));
    TFEngine::ProfileGraphics().resolution = VXGeoVector2D(256, 200);
    EXPECT_TRUE(engine->OnDisplayModeChanged());
    EXPECT_FALSE(engine->zooming);
    EXPECT_FALSE(engine->zoomOutRequested);
    EXPECT_EQ(engine->zoomToSurface, 0u);
    EXPECT_TRUE(engine->IsViewIdle());
    // 128 and 100 are half the new screen, divided by the zoom to give map units.
    EXPECT_NEAR(engine->origin.x + 128 / engine->zoom, zoomedCentre.x, 2);
    EXPECT_NEAR(engine->origin.y + 100 / engine->zoom, zoomedCentre.y, 2);
    engine->UpdateView();
    EXPECT_EQ(CompareBackBuffer(), "");
}

TEST_F(EngineCameraTest, CentringOnASmallMapLeavesTheRestBlack)
{
    MakeMap(200, 100);
    engine->CentreViewOn(VXGeoPoint2D(150, 80));
    EXPECT_EQ(engine->origin, VXGeoPoint2D(0, 0));
    engine->UpdateView();
    EXPECT_EQ(CompareBackBuffer(), "");

    MakeMap(1280, 960);
    // Centring would ask for (1110, 830), which is clamped to the map's limits.
    engine->CentreViewOn(VXGeoPoint2D(1270, 950));
    EXPECT_EQ(engine->origin, VXGeoPoint2D(1280 - 320, 960 - 160));
    engine->CentreViewOn(VXGeoPoint2D(600, 500));
    // Centring uses half the full screen height, 120, and not the 80 of the map area.
    EXPECT_EQ(engine->origin, VXGeoPoint2D(600 - 160, 500 - 120));
}

TEST_F(EngineCameraTest, TheSelectionBoxStopsAtTheInterfacePanel)
{
    // A drag from the map down into the bottom panel: the box is drawn over the map only.
    engine->dragStart = engine->origin + VXGeoVector2D(20, 20);
    // Drag points are in map coordinates. This end is at screen row 230, well inside the panel
    // that begins at row 160.
    engine->dragEnd = engine->origin + VXGeoVector2D(200, 230);
    engine->dragPrimary = 1;
    engine->UpdateView();
    VXViewport view;
    ASSERT_TRUE(manager->GetViewport(VXSURFACE_BACKBUFFER, view));
    auto boxPixels = [&view](i32 fromRow, i32 toRow)
    {
        int count = 0;
        for (i32 y = fromRow; y < toRow; ++y)
            for (i32 x = 0; x < 320; ++x)
                count += view.At(x, y) == 0x0737;
        return count;
    };
    // Counted before the viewport is released, as the lambda reads its pixels.
    const int overMap = boxPixels(0, 160), overPanel = boxPixels(160, 240);
    manager->ReleaseViewport(view);
    // A solid outline would have about 460 pixels here: 180 along the top and 140 down either side
    // to row 160.
    EXPECT_GT(overMap, 300);
    EXPECT_EQ(overPanel, 0);
}

TEST_F(EngineCameraTest, AFailedSnapshotCancelsTheZoom)
{
    // Queues a failure for a surface creation, which the zoom needs for its snapshots.
    platform::DisplayDevice::InjectedFaults().createSurface.push_back(platform::SurfaceResult::OutOfMemory);
    engine->RequestZoomIn(0);
    engine->UpdateView();
    // Cleared at once, so that a fault left in the queue cannot hit a later frame or test.
    platform::DisplayDevice::ClearFaults();
    EXPECT_FALSE(engine->zoomInRequested);
    EXPECT_EQ(engine->zoom, 1.0f);
    // Level and factor must both stay as they were, or the next zoom would start from the wrong
    // entry.
    EXPECT_EQ(engine->zoomLevel, 1);
    engine->UpdateView();
    EXPECT_EQ(CompareBackBuffer(), "");
}

} // namespace
