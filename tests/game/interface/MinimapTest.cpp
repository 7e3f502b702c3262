// The demo mission's minimap: opening and closing sizes, drags, clicks on the map and on its
// frame, the reveal timeline, the marker of each kind of element and its savegame record.

#include "DemoGameSuite.h"
#include "TempDir.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXViewport.h"
#include "VXLibNG/VXWidgetMouse.h"
#include "game/characters/TFElementActorPC.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFMinimap.h"
#include "game/elements/TFElementObject.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/start/TFGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace
{

// Runs the minimap inside a started demo mission and checks it from outside: input goes in through
// HandleMouse, time passes one Draw at a time, and results are read from its boxes, markers,
// reveal list and the screen's pixels. Show and OpenForReveal only start a change that later Draw
// calls carry out, so the number of draws in a test is part of what it checks. SetUp builds a run
// for each test and puts the map in a known place. The game, engine and minimap pointers borrow
// from that run and must not be used after TearDown.
class MinimapTest : public DemoGameSuite
{
protected:
    void SetUp() override
    {
        StartRun();
        // A fatal assertion inside StartRun leaves only that helper, so without this check SetUp
        // would go on with a run that did not start.
        if (HasFatalFailure())
            return;
        game = m_run->StartDemoMission();
        ASSERT_NE(game, nullptr);
        engine = game->GetEngine();
        minimap = game->minimap.get();
        ASSERT_NE(minimap, nullptr);
        // Placed in a known spot: top-left corner (100, 60).
        ASSERT_TRUE(minimap->SetMapPosition(VXGeoPoint2D(100, 60)));
    }
    void TearDown() override { m_run.reset(); }

    VXWidgetMouse Mouse(float x, float y, u16 buttons = 0) const
    {
        VXWidgetMouse mouse;
        mouse.position = VXGeoPoint2D(x, y);
        mouse.buttons = buttons;
        return mouse;
    }
    // Opens without the growing steps, then draws once so that the drawn box and markers belong to
    // the open map.
    void OpenAtOnce()
    {
        minimap->Show(true, true);
        minimap->Draw();
    }

    TFGame* game = nullptr;
    TFEngine* engine = nullptr;
    TFMinimap* minimap = nullptr;
};

TEST_F(MinimapTest, OpensAndClosesInFixedSteps)
{
    // The full width, 2048 / 8 + 28 = 284 pixels, is the measure for the shares below.
    const float width = minimap->GetMapBox().max.x - minimap->GetMapBox().min.x;
    // The demo mini-map is the map at an eighth of its size inside a 14/24-pixel frame.
    EXPECT_FLOAT_EQ(width, 2048 / 8 + 28);
    minimap->Show(true, false);
    std::vector<float> shares;
    for (int frame = 0; frame < 5; ++frame)
    {
        minimap->Draw();
        shares.push_back((minimap->GetDrawnBox().max.x - minimap->GetDrawnBox().min.x) / width);
    }
    // The missing part halves with each frame, 142, 71, 35.5 and 17.75 pixels of 284, and the
    // fifth frame goes straight to full size.
    const std::vector<float> opening = {0.5f, 0.75f, 0.875f, 0.9375f, 1.0f};
    // 0.002 of 284 pixels is a little over half a pixel, which leaves room for rounding.
    for (size_t i = 0; i < opening.size(); ++i)
        EXPECT_NEAR(shares[i], opening[i], 0.002f) << i;
    EXPECT_TRUE(minimap->IsExpanded());
    EXPECT_FALSE(minimap->IsAnimating());
    // Opening again while open does nothing; closing runs 80, 60, 20 per cent, then the button.
    minimap->Show(true, false);
    EXPECT_FALSE(minimap->IsAnimating());
    minimap->Show(false, false);
    shares.clear();
    for (int frame = 0; frame < 3; ++frame)
    {
        minimap->Show(true, false); // ignored while closing
        minimap->Draw();
        shares.push_back((minimap->GetDrawnBox().max.x - minimap->GetDrawnBox().min.x) / width);
    }
    const std::vector<float> closing = {0.8f, 0.6f, 0.2f};
    for (size_t i = 0; i < closing.size(); ++i)
        EXPECT_NEAR(shares[i], closing[i], 0.002f) << i;
    EXPECT_FALSE(minimap->IsExpanded());
    // The third closing frame still draws the window at 20 per cent although it no longer counts
    // as expanded; one more draw brings the button back.
    minimap->Draw();
    EXPECT_EQ(minimap->GetDrawnBox().min, minimap->GetButtonBox().min);
}

TEST_F(MinimapTest, ShortDragsKeepTheMapAndClicksOnTheFrameDoNothing)
{
    OpenAtOnce();
    const VXGeoBoundingBox2D start = minimap->GetMapBox();
    const VXGeoBoundingBox2D inner = minimap->GetInnerBox();
    // 40 pixels inside the inner box, so neither the press nor the release after a drag of up to
    // 20 touches the frame.
    const VXGeoPoint2D grab(inner.min.x + 40, inner.min.y + 40);
    // A press that moves 10 pixels still counts as a click and moves the camera; one that moves 20
    // drags the window and leaves the camera alone.
    struct Case
    {
        const char* name;
        float drag;
        bool mapMoves, cameraMoves;
    };
    for (const Case& c : {Case{"drag by 10", 10, false, true}, Case{"drag by 20", 20, true, false}})
    {
        SCOPED_TRACE(c.name);
        // The longer drag really moves the window, so both cases start from the same place, with
        // grab at the same point of the map.
        ASSERT_TRUE(minimap->SetMapPosition(start.min));
        engine->CentreViewOn(VXGeoPoint2D(0, 0));
        // Read back after centring, since the comparison needs the origin the engine really took.
        const VXGeoPoint2D before = engine->origin;
        VXWidgetMouse m = Mouse(grab.x, grab.y);
        minimap->HandleMouse(&m); // rests: the press is armed
        m = Mouse(grab.x, grab.y, VXMOUSE_LEFT_HELD);
        minimap->HandleMouse(&m); // the drag starts
        m = Mouse(grab.x + c.drag, grab.y, VXMOUSE_LEFT_HELD);
        minimap->HandleMouse(&m);
        // The click state at the dragged position ends the gesture, and the distance from the
        // press decides what it was.
        m = Mouse(grab.x + c.drag, grab.y, VXMOUSE_LEFT_CLICK);
        minimap->HandleMouse(&m);
        EXPECT_EQ(minimap->GetMapBox().min.x != start.min.x, c.mapMoves);
        EXPECT_EQ(engine->origin != before, c.cameraMoves);
    }
    // The frame: 14 pixels at the sides, 24 at the top and bottom, takes no camera clicks.
    ASSERT_TRUE(minimap->SetMapPosition(start.min));
    const VXGeoBoundingBox2D box = minimap->GetMapBox();
    // The middle of the left, top and bottom strips: 7 of 14 pixels in, and 12 of 24.
    for (const VXGeoPoint2D& p : {VXGeoPoint2D(box.min.x + 7, box.min.y + 60), VXGeoPoint2D(box.min.x + 60, box.min.y + 12),
                                  VXGeoPoint2D(box.min.x + 60, box.max.y - 12)})
    {
        engine->CentreViewOn(VXGeoPoint2D(0, 0));
        const VXGeoPoint2D before = engine->origin;
        VXWidgetMouse m = Mouse(p.x, p.y, VXMOUSE_LEFT_CLICK);
        // The window still answers a click on its frame with an event; only the camera stays put.
        EXPECT_NE(minimap->HandleMouse(&m), nullptr);
        EXPECT_EQ(engine->origin, before) << p.x << "," << p.y;
    }
    // A right click on the map closes it.
    VXWidgetMouse right = Mouse(grab.x, grab.y, VXMOUSE_RIGHT_CLICK);
    // Closing takes several frames, so right after the click the map is animating and not yet
    // closed.
    minimap->HandleMouse(&right);
    EXPECT_TRUE(minimap->IsAnimating());
}

TEST_F(MinimapTest, RevealedElementsAppearOneByOneAndTheMapClosesAfter)
{
    const auto& all = engine->GetAllElements();
    ASSERT_GE(all.size(), 3u);
    // The place to which the window must return once the reveal is over.
    const VXGeoBoundingBox2D home = minimap->GetMapBox();
    for (u32 i = 0; i < 3; ++i)
        minimap->AddRevealedElement(all[i]);
    minimap->AddRevealedElement(all[0]); // once only
    minimap->OpenForReveal();
    // Centred on the 640 x 480 screen while it reveals.
    EXPECT_FLOAT_EQ(minimap->GetMapBox().min.x, std::trunc((640 - (home.max.x - home.min.x)) / 2));
    // Frames on which the number of shown entries rose. Two entries appearing in one frame would
    // add one number only, so a size of three proves that they came singly.
    std::vector<int> shownAt;
    size_t shown = 0;
    // The limit ends the test if the map does not close by itself.
    for (int frame = 0; frame < 140; ++frame)
    {
        minimap->Draw();
        size_t now = 0;
        for (const auto& r : minimap->GetRevealed())
            now += r.shown;
        // Only a rise is noted; when the list is emptied at the end the count falls and adds
        // nothing.
        if (now > shown)
            shownAt.push_back(frame);
        shown = now;
        // The first frames belong to the opening and must not be taken for the closed map.
        if (frame > 10 && !minimap->IsExpanded() && !minimap->IsAnimating())
            break;
    }
    ASSERT_EQ(shownAt.size(), 3u);
    EXPECT_EQ(shownAt[1] - shownAt[0], 25);
    EXPECT_EQ(shownAt[2] - shownAt[1], 25);
    EXPECT_TRUE(minimap->GetRevealed().empty());
    EXPECT_FALSE(minimap->IsExpanded());
    EXPECT_FALSE(minimap->GetMapBox() != home);
}

TEST_F(MinimapTest, EachElementGetsTheMarkerOfItsCategory)
{
    auto* pc = dynamic_cast<TFElementActorPC*>(engine->pcs[0]);
    ASSERT_NE(pc, nullptr);
    struct Case
    {
        u16 category;
        i32 kind;
    };
    // -1 means no marker: codes 0 and 7 give no dot, while 1, 100 and 111 share kind 0.
    for (const Case& c : {Case{1, 0}, Case{100, 0}, Case{101, 2}, Case{102, 1}, Case{111, 0}, Case{222, 4},
                          Case{333, 13}, Case{444, 7}, Case{500, 17}, Case{666, 16}, Case{0, -1}, Case{7, -1}})
    {
        pc->minimapCode = c.category;
        EXPECT_EQ(TFMinimap::MarkerKind(pc), c.kind) << c.category;
    }
    // Leaves the PC with a code that gives kind 0, which the search for a PC's dot at the end
    // relies on.
    pc->minimapCode = 1;
    // A soldier the band has not seen (blip set) shows as hidden; once seen, in his side's colour.
    TFElementActorSoldier* soldier = nullptr;
    for (TFElement* npc : engine->npcs)
        if (auto* s = dynamic_cast<TFElementActorSoldier*>(npc); s && !soldier && !s->IsVIP())
            soldier = s;
    ASSERT_NE(soldier, nullptr);
    soldier->blip = 1;
    EXPECT_EQ(TFMinimap::MarkerKind(soldier), 3);
    soldier->blip = 0;
    EXPECT_EQ(TFMinimap::MarkerKind(soldier), soldier->GetSide() == 1 ? 4 : 10);
    // An object of item index 12 has its own marker, whatever its class code.
    TFElementObject* item = nullptr;
    // The low four bits of kind hold the element's class; projectiles are passed over.
    for (TFElement* e : engine->GetAllElements())
        if (auto* o = dynamic_cast<TFElementObject*>(e); o && !item && (e->kind & 15) != ElementProjectile)
            item = o;
    ASSERT_NE(item, nullptr);
    const u32 index = item->GetItemIndex();
    item->SetItemIndex(12);
    EXPECT_EQ(TFMinimap::MarkerKind(item), 20);
    // If the item's own index were 12, putting it back would repeat the special case, so 3 stands
    // in for it here.
    item->SetItemIndex(index == 12 ? 3 : index);
    EXPECT_EQ(TFMinimap::MarkerKind(item), 17);
    item->SetItemIndex(index);
    // Drawn dots lie inside the window; a PC's dot is kind 0.
    OpenAtOnce();
    minimap->Draw();
    bool sawPC = false;
    for (const auto& marker : minimap->GetDrawnMarkers())
    {
        EXPECT_TRUE(minimap->GetMapBox().Contains(marker.at));
        sawPC = sawPC || marker.kind == 0;
    }
    EXPECT_TRUE(sawPC);
}

TEST_F(MinimapTest, DotsFollowTheEngineMinimapOrderAndShowTheirMarkerPictures)
{
    // Depths that disagree with the creation order, so that the order shows.
    auto& all = engine->GetAllElements();
    // Gives depths 0, 41, 82, 22 and so on. As 101 is prime, the first 101 elements get different
    // depths.
    for (size_t i = 0; i < all.size(); ++i)
        all[i]->depth = static_cast<float>((i * 7919) % 101);
    std::vector<VXGeoPoint2D> expected;
    OpenAtOnce();
    // Reorders the engine's list in place, and all refers to that list, so expected is gathered in
    // minimap order.
    engine->SortElementsForMinimap();
    for (TFElement* element : all)
        if (element->inWorld && TFMinimap::MarkerKind(element) >= 0)
            expected.push_back(minimap->MapToMinimap(element->GetMapPoint()));
    // Back in creation order before the draw, so Draw has to find the minimap order itself.
    engine->SortElementsBySerial();
    minimap->Draw();
    const auto& drawn = minimap->GetDrawnMarkers();
    ASSERT_GT(drawn.size(), 3u);
    ASSERT_EQ(drawn.size(), expected.size()) << "every dot of the demo level lies on the map";
    // A kind's dot sits at one offset from its map point; a dot out of order breaks that.
    std::vector<VXGeoVector2D> offsets(32, VXGeoVector2D(1e6f, 1e6f));
    // The first dot of a kind replaces the 1e6 placeholder with its offset; later dots of that
    // kind must match it exactly. The kind is the index, so it has to stay below 32.
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        VXGeoVector2D& offset = offsets[static_cast<size_t>(drawn[i].kind)];
        if (offset.x == 1e6f)
            offset = expected[i] - drawn[i].at;
        EXPECT_EQ(expected[i].x - drawn[i].at.x, offset.x) << i;
        EXPECT_EQ(expected[i].y - drawn[i].at.y, offset.y) << i;
    }
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LT(all[i - 1]->serial, all[i]->serial) << "the engine's list stays in creation order";
    // The last dot drawn shows its marker's opaque pixels.
    VXDrawManager& draw = *VXDrawManager::GetInstance();
    // The last dot is the one to check because no later dot can cover it.
    VXSurfaceId picture = 0;
    ASSERT_TRUE(VXResourceManager::GetInstance()->GetPictureSurface(TFMinimap::kMarkerResource,
                                                                     static_cast<u32>(drawn.back().kind), picture));
    VXViewport marker, screen;
    ASSERT_TRUE(draw.GetViewport(picture, marker));
    std::vector<u16> pixels;
    // Copied row by row and without gaps, so that y * width + x finds a pixel after the marker's
    // view is released.
    for (i32 y = 0; y < marker.height; ++y)
        pixels.insert(pixels.end(), marker.Row(y), marker.Row(y) + marker.width);
    const u16 key = marker.colorKey;
    const i32 width = marker.width, height = marker.height;
    draw.ReleaseViewport(marker);
    ASSERT_TRUE(draw.GetViewport(VXSURFACE_SCREEN, screen));
    int opaque = 0, same = 0;
    for (i32 y = 0; y < height; ++y)
        for (i32 x = 0; x < width; ++x)
            if (const u16 p = pixels[static_cast<size_t>(y * width + x)]; p != key)
            {
                ++opaque;
                same += screen.At(static_cast<i32>(drawn.back().at.x) + x, static_cast<i32>(drawn.back().at.y) + y) == p;
            }
    draw.ReleaseViewport(screen);
    // Without an opaque pixel the comparison below would pass as 0 == 0.
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(same, opaque);

    // Frames whose dots stand still or move a little show what drawing every dot anew shows,
    // over any screen, with the camera's outline through the middle of a PC's dot as well.
    const VXGeoBoundingBox2D box = minimap->GetMapBox();
    // Paints a pattern over the window and a margin of 4 pixels left and above and 12 right and
    // below, draws, and returns that area. Old pixels cannot survive the pattern, so whatever Draw
    // leaves out shows up. At (100, 60) the pattern is 3100 + 58620 = 61720.
    auto frame = [&]
    {
        const i32 x0 = static_cast<i32>(box.min.x) - 4, x1 = static_cast<i32>(box.max.x) + 12;
        const i32 y0 = static_cast<i32>(box.min.y) - 4, y1 = static_cast<i32>(box.max.y) + 12;
        VXViewport view;
        EXPECT_TRUE(draw.GetViewport(VXSURFACE_SCREEN, view));
        for (i32 y = y0; y < y1; ++y)
            for (i32 x = x0; x < x1; ++x)
                view.At(x, y) = static_cast<u16>(x * 31 + y * 977);
        draw.ReleaseViewport(view);
        minimap->Draw();
        std::vector<u16> shown;
        EXPECT_TRUE(draw.GetViewport(VXSURFACE_SCREEN, view));
        for (i32 y = y0; y < y1; ++y)
            for (i32 x = x0; x < x1; ++x)
                shown.push_back(view.At(x, y));
        draw.ReleaseViewport(view);
        return shown;
    };
    // Gives the reference picture for the current state; the frame drawn at the shifted place is
    // thrown away.
    auto anew = [&]
    {
        // The window moved away and back: the frame after draws every dot anew.
        EXPECT_TRUE(minimap->SetMapPosition(box.min - VXGeoVector2D(30, 0)));
        frame();
        EXPECT_TRUE(minimap->SetMapPosition(box.min));
        return frame();
    };
    const std::vector<u16> still = anew();
    EXPECT_EQ(frame(), still);
    EXPECT_EQ(frame(), still);
    TFElement* pc = engine->pcs[0];
    // Puts the camera's outline through the middle of this PC's dot, where a wrong drawing order
    // would show.
    engine->origin = pc->GetMapPoint();
    const std::vector<u16> kept = frame();
    EXPECT_EQ(kept, anew());
    const VXGeoPoint2D centre = minimap->MapToMinimap(pc->GetMapPoint());
    // Must match the width of the area frame returns: 284 + 4 + 12 = 300.
    const size_t stride = static_cast<size_t>(box.max.x - box.min.x) + 16;
    // The + 4 skips the margin: the window's own corner is at row 4, column 4, index 4 * 300 + 4 =
    // 1204.
    EXPECT_NE(kept[static_cast<size_t>(centre.y - box.min.y + 4) * stride + static_cast<size_t>(centre.x - box.min.x + 4)], 0)
        << "the PC's dot lies over the outline";
    frame();
    const float x = pc->x;
    // 40 map units are 5 pixels on the minimap; the step goes towards the middle so that the dot
    // stays on the map.
    pc->x = x < engine->mapSize.x / 2 ? x + 40 : x - 40;
    const std::vector<u16> moved = frame();
    EXPECT_NE(moved, kept);
    EXPECT_EQ(moved, anew());
    frame();
    pc->x = x;
    // The camera has not moved since kept was taken, so with the PC back in place the two pictures
    // must be equal.
    EXPECT_EQ(frame(), kept) << "the dot's old place shows the map again";
}

TEST_F(MinimapTest, TheRecordFollowsTheArchiveVersionAndDropsUnknownElements)
{
    TempDir dir;
    const std::string path = dir / "minimap.sav";
    minimap->AddRevealedElement(engine->GetAllElements().at(0));
    minimap->AddRevealedElement(engine->GetAllElements().at(1));
    OpenAtOnce();
    // Writer and reader are set to the same version by hand, and the open state and both entries
    // must come back under either one.
    for (u32 version : {24u, 25u})
    {
        SCOPED_TRACE(version);
        {
            // The inner block destroys the writing file before the same path is opened for
            // reading.
            VXFile file;
            ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
            file.SetVersion(version);
            ASSERT_TRUE(minimap->Serialize(&file));
        }
        TFMinimap loaded(nullptr);
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        file.SetVersion(version);
        ASSERT_TRUE(loaded.Serialize(&file));
        EXPECT_TRUE(loaded.IsExpanded());
        EXPECT_EQ(loaded.GetRevealed().size(), 2u);
    }
    // A count past the bytes left reads no entry but lets the level go on.
    {
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(25);
        ASSERT_TRUE(minimap->Serialize(&file));
    }
    std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The count sits 10 bytes before the end (two entries of 5 bytes); serial of entry 2 unknown.
    const size_t countAt = bytes.size() - 14;
    // An entry is a 4-byte serial and one more byte, so the last entry's serial starts 5 bytes
    // before the end.
    const size_t secondSerial = bytes.size() - 5;
    std::vector<char> unknown = bytes;
    // Makes the serial 0x70707070, which is meant to match no element of the level.
    for (int i = 0; i < 4; ++i)
        unknown[secondSerial + i] = char(0x70);
    std::vector<char> huge = bytes;
    // The highest byte of the little-endian count turns 2 into 0x7F000002, far more entries than
    // the file holds.
    huge[countAt + 3] = char(0x7F);
    struct Case
    {
        const char* name;
        std::vector<char> data;
        size_t entries;
    };
    for (const Case& c : {Case{"unknown element", unknown, 1}, Case{"count past the end", huge, 0}})
    {
        SCOPED_TRACE(c.name);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(c.data.data(), static_cast<std::streamsize>(c.data.size()));
        }
        TFMinimap loaded(nullptr);
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        file.SetVersion(25);
        // Loading reports success for both damaged records: the unknown element alone is dropped,
        // while the impossible count leaves the list empty.
        EXPECT_TRUE(loaded.Serialize(&file));
        EXPECT_EQ(loaded.GetRevealed().size(), c.entries);
    }
}

} // namespace
