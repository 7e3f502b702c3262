// The level's scenery as the level load builds it: effects filed by height and mask, the cart on
// its rail set moving between waypoints and blocking walkers while it runs, the scripted targets
// finishing their activations; broken records end the program with their report (child processes).

#include "ChildProcess.h"
#include "TempDir.h"
#include "game/engine/DemoLevelFixture.h"

#include "game/elements/TFElementFX.h"
#include "game/elements/TFElementFXMasked.h"
#include "game/elements/TFElementMobile.h"
#include "game/elements/TFElementTarget.h"
#include "game/engine/TFShapePainter.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFScriptGlobals.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceManager.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/start/TFStartupRecord.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPatch.h"
#include "game/world/TFPath.h"
#include "game/world/TFSectorPatch.h"
#include "tools/DemoScenery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Carries the index of a broken case, as decimal text, from the parent test to the child process,
// which inherits the environment.
constexpr const char* kSceneryCaseVariable = "TF_SCENERY_CASE";

// The demo level with the scenery a test asks for and its sprites, scripts off.
class SceneryLevel : public DemoLevelFixture
{
public:
    // The initializers save both startup settings before the body or the load can change them. The
    // scenery contents and the script switch must be set before LoadContents, because the load is
    // what uses them.
    explicit SceneryLevel(demo_scenery::Contents contents, const Contents& level = {})
        : m_savedScripts(g_startupRecord.scriptsEnabled), m_savedFolder(g_startupRecord.levelsFolder)
    {
        demo_scenery::TestContents() = std::move(contents);
        g_startupRecord.scriptsEnabled = 0;
        LoadContents(level);
    }
    // Puts back the global state so the next test's level does not inherit this scenery. It runs
    // before the base class is destroyed, so the engine still exists at this point.
    ~SceneryLevel()
    {
        demo_scenery::TestContents() = {};
        g_startupRecord.scriptsEnabled = m_savedScripts;
        g_startupRecord.levelsFolder = m_savedFolder;
    }

    // Keeps the order of allElements, which is why tests may pick elements by index. The
    // dynamic_cast also accepts classes derived from T, so the counts tests expect include those.
    template <typename T> std::vector<T*> All() const
    {
        std::vector<T*> out;
        for (TFElement* e : engine->allElements.items)
            if (auto* t = dynamic_cast<T*>(e))
                out.push_back(t);
        return out;
    }

private:
    // Values from before the load, written back by the destructor.
    u8 m_savedScripts;
    std::string m_savedFolder;
};

} // namespace

TEST(SceneryLevelTest, EffectsAreFiledByHeightAndTheFlatOneKeepsItsBackground)
{
    SceneryLevel level({.effects = true});
    const std::vector<TFElementFX*> effects = level.All<TFElementFX>();
    // An assertion rather than an expectation, since the next lines index three effects.
    ASSERT_EQ(effects.size(), 3u);
    const TFElementFX* hearth = effects[0];
    const TFElementFX* shimmer = effects[1];
    const TFElementFX* flag = effects[2];
    EXPECT_TRUE(level.engine->drawables.Contains(const_cast<TFElementFX*>(hearth)));
    EXPECT_TRUE(level.engine->flatFx.Contains(const_cast<TFElementFX*>(shimmer)));
    // The flag is present in the element list but out of the world, so being listed does not mean
    // being shown.
    EXPECT_EQ(std::tuple(hearth->code, hearth->inWorld, shimmer->alwaysLive, flag->inWorld),
              std::tuple(u16{ClassCodeFX}, u8{1}, u8{1}, u8{0}));
    // The flat effect has a surface for its background; the standing hearth has none, marked by
    // -1.
    EXPECT_NE(shimmer->patchSurface, -1);
    EXPECT_EQ(hearth->patchSurface, -1);
    EXPECT_EQ(hearth->maskTop, 1e15f);

    // Under a view cone the flat shimmer is painted into the cone's copy of the ground (it would
    // vanish under the tint otherwise), never into the map picture; switched off, it is not.
    VXDrawManager* manager = VXDrawManager::GetInstance();
    const VXGeoPoint2D at = shimmer->GetMapPoint();
    // The box is 200 units wide and high, the size of the surface below, so one map unit falls on
    // one pixel.
    const VXGeoBoundingBox2D box(at.x - 100, at.y - 100, at.x + 100, at.y + 100);
    const VXSurfaceId copy = manager->CreateSurface(200, 200);
    const u16 blank = static_cast<u16>(manager->MakeColor(8, 16, 8));
    // Returns how many pixels the ground effects changed. The copy is refilled on each call, so
    // calls do not add up. If the surface cannot be viewed the count is 0, which the first check,
    // asking for more than 20, would reject.
    auto painted = [&]
    {
        manager->Fill(copy, nullptr, blank);
        level.engine->PaintGroundEffects(copy, box);
        VXViewport v;
        size_t count = 0;
        if (manager->GetViewport(copy, v))
        {
            for (i32 y = 0; y < v.height; ++y)
                for (i32 x = 0; x < v.width; ++x)
                    count += v.At(x, y) != blank;
            manager->ReleaseViewport(v);
        }
        return count;
    };
    EXPECT_GT(painted(), 20u);
    // Still 0 after painting into the copy: the effect's patch in the map picture was not touched.
    EXPECT_EQ(shimmer->patchDirty, 0);
    const_cast<TFElementFX*>(shimmer)->inWorld = 0;
    EXPECT_EQ(painted(), 0u);
    manager->DeleteSurface(copy);
}

TEST(SceneryLevelTest, TheCartRunsItsRouteAndBlocksWalkersWhileActive)
{
    level::LevelCharacter hero; // stands away from the rail until the cart runs him over
    hero.x = 680;
    hero.y = 780;
    SceneryLevel level({.cart = true}, {.pcs = {hero}});
    const std::vector<TFElementMobile*> carts = level.All<TFElementMobile>();
    ASSERT_EQ(carts.size(), 1u);
    TFElementMobile* cart = carts[0];
    EXPECT_TRUE(level.engine->mobiles.Contains(cart));
    // The cart and its look refer to each other, one through carriedEffects and the other through
    // carrier; both directions are checked.
    ASSERT_EQ(cart->carriedEffects.size(), 1u);
    TFElementFXMasked* look = cart->carriedEffects[0];
    EXPECT_TRUE(level.engine->allElements.Contains(look));
    EXPECT_EQ(look->carrier, cart);
    // The start block ran up to its pause at the west end.
    EXPECT_EQ(cart->GetPlacement().mapPoint.x, demo_scenery::kCartWest);
    EXPECT_NE(cart->GetCurrentWayPoint(), nullptr);
    // A reference to the grid's own list, so the count at the end of the test sees the change
    // SetActive makes.
    const auto& mobiles = level.engine->grid.GetMobiles();
    EXPECT_EQ(std::count(mobiles.begin(), mobiles.end(), &cart->GetObstacles()), 1);
    EXPECT_EQ(cart->GetPlatform().polygon.GetVertex(0).x, demo_scenery::kCartWest - 24);

    // 200 units at 3 a tick after the one-tick pause: the middle waypoint at tick 68.
    u32 reached = 0;
    // 200 / 3 is 66.7, so 67 moving ticks are needed, and the pause makes 68. The limit of 100
    // ends the loop if the cart never arrives, leaving reached at 0.
    for (u32 tick = 1; tick <= 100 && !reached; ++tick)
    {
        for (u32 i = 0; i < level.engine->allElements.Size(); ++i)
            level.engine->allElements[i]->Update();
        if (cart->GetPath()->GetCurrent() == 2)
            reached = tick;
    }
    EXPECT_EQ(reached, 68u);
    // The route is not a whole number of steps (67 x 3 = 201), so the position is checked to
    // within one step.
    EXPECT_NEAR(cart->GetPlacement().mapPoint.x, demo_scenery::kCartMiddle, 3.0f);
    EXPECT_NEAR(look->GetPlacement().mapPoint.x, cart->GetPlacement().mapPoint.x, 0.01f);
    EXPECT_EQ(cart->GetPlatform().polygon.GetVertex(0).x, cart->GetPlacement().mapPoint.x - 24);

    // A human in the cart's body is run over: 50 while the cart moves, 10 while it stands, and
    // nothing once it is stopped.
    TFElement* walker = level.engine->pcs[0];
    // The walker's own position, restored after the cases.
    const float awayX = walker->x, awayY = walker->y;
    const std::vector<TFElement*> before(level.engine->allElements.items);
    struct RunOver
    {
        bool moving, stopped;
        i32 amount; // -1: no damage
    };
    // The last case moves the cart and stops it at once, which shows that the stopped flag
    // outweighs the movement.
    for (const RunOver& c : {RunOver{false, false, 10}, RunOver{true, false, 50}, RunOver{true, true, -1}})
    {
        SCOPED_TRACE(testing::Message() << "moving " << c.moving << " stopped " << c.stopped);
        // Must come before the shift of x: the cart counts as moving when it has left the point
        // remembered here.
        cart->RememberFramePoint();
        if (c.moving)
            cart->x += 1.0f;
        cart->stopped = c.stopped ? 1 : 0;
        const VXGeoPoint2D body = cart->GetPlatform().box.GetCenter();
        // Checked first, because a walker outside the body would get no damage in any case and the
        // amounts below would mean nothing.
        ASSERT_TRUE(cart->IsRunningOver(body));
        walker->x = body.x;
        // The map point lies at y minus the height, so z is added to make the walker's map point
        // fall on the body's centre.
        walker->y = body.y + walker->z;
        auto& pending = const_cast<std::deque<TFSequenceElement*>&>(level.engine->sequenceManager.GetPendingElements());
        // The queue may already hold elements, so only those added from this index on are
        // searched. If none is damage to the walker, the amount stays -1.
        const size_t queued = pending.size();
        level.engine->UpdateDamageZones();
        i32 amount = -1;
        for (size_t i = queued; i < pending.size(); ++i)
            if (auto* damage = dynamic_cast<TFSequenceElementDamage*>(pending[i]); damage && damage->owner == walker)
                amount = damage->amount;
        EXPECT_EQ(amount, c.amount);
        // Undoes the shift, so that each case starts from the same place.
        if (c.moving)
            cart->x -= 1.0f;
    }
    cart->stopped = 0;
    walker->x = awayX;
    walker->y = awayY;

    // Deactivating the cart takes its look out of the world and its obstacles out of the grid, so
    // walkers are no longer blocked.
    cart->SetActive(0);
    EXPECT_EQ(look->inWorld, 0);
    EXPECT_EQ(std::count(mobiles.begin(), mobiles.end(), &cart->GetObstacles()), 0);
}

TEST(SceneryLevelTest, TargetsArePlacedAndActivationsFinishWithoutScripts)
{
    SceneryLevel level({.targets = true});
    const std::vector<TFElementTarget*> targets = level.All<TFElementTarget>();
    ASSERT_EQ(targets.size(), 2u);
    TFElementTarget* butt = targets[0];
    EXPECT_EQ(butt->GetInteractionMask(), 0x61u);
    EXPECT_EQ(targets[1]->GetInteractionMask(), 0x14u); // the lever: a hand or a sword works it
    EXPECT_FALSE(butt->IsScriptBound()); // scripts are off in this level
    EXPECT_EQ(butt->GetPlacement().mapPoint.x, 1040.0f);
    EXPECT_EQ(butt->alwaysLive, 1);
    EXPECT_TRUE(level.engine->drawables.Contains(butt));

    // The sequence element lives on the stack and is given to the target directly, without the
    // manager. With no script bound, the target finishes it within the call and records its code,
    // 147, as the last activation.
    TFSequenceElementTarget arrow(1, 147, butt, nullptr);
    EXPECT_TRUE(butt->StartSequenceElement(&arrow));
    EXPECT_EQ(arrow.state, ElementStateDone);
    EXPECT_EQ(std::tuple(butt->activationCount, butt->lastActivation), std::tuple(1u, 147u));
}

namespace
{

// The hearth drawn into a grey 320 x 240 surface whose view is centred on it.
class HearthView
{
public:
    // The view spans 160 units to the left, right and top of the hearth's map point and 80 below
    // it, so that point lands on pixel (160, 160), with more room above for the standing picture.
    explicit HearthView(SceneryLevel& level) : m_level(level)
    {
        hearth = level.All<TFElementFX>().at(0);
        manager = VXDrawManager::GetInstance();
        m_surface = manager->CreateSurface(320, 240);
        grey = static_cast<u16>(manager->MakeColor(128, 128, 128));
        const VXGeoPoint2D at = hearth->GetMapPoint();
        view = VXGeoBoundingBox2D(at.x - 160, at.y - 160, at.x + 160, at.y + 80);
        TFShapePainter::Acquire(manager).SetTarget(m_surface, view, 1.0f, level.engine->mapSurface);
    }
    ~HearthView() { manager->DeleteSurface(m_surface); }
    // Copying is ruled out because two copies would delete the same surface twice.
    HearthView(const HearthView&) = delete;
    HearthView& operator=(const HearthView&) = delete;

    // Refills the surface before drawing, so two results can be compared pixel by pixel. The
    // pixels come row by row, 320 x 240 = 76800 of them, or none if the surface cannot be viewed.
    std::vector<u16> Draw()
    {
        manager->Fill(m_surface, nullptr, grey);
        hearth->Animate(m_surface, 1.0f, view, 0);
        VXViewport v;
        std::vector<u16> pixels;
        if (!manager->GetViewport(m_surface, v))
            return pixels;
        for (i32 y = 0; y < v.height; ++y)
            for (i32 x = 0; x < v.width; ++x)
                pixels.push_back(v.At(x, y));
        manager->ReleaseViewport(v);
        return pixels;
    }
    // Turns map coordinates into an index. A point 125 left of and 15 above the hearth is column
    // 35 and row 145, so index 145 * 320 + 35 = 46435. The point must lie within the view.
    u16 At(const std::vector<u16>& pixels, float x, float y) const
    {
        return pixels.at(static_cast<size_t>(static_cast<i32>(y - view.min.y) * 320 + static_cast<i32>(x - view.min.x)));
    }
    // Reads the map picture directly at map coordinates, with no view offset, for comparison with
    // a drawn pixel at the same place.
    u16 MapAt(float x, float y) const
    {
        VXViewport v;
        if (!manager->GetViewport(m_level.engine->mapSurface, v))
            return 0;
        const u16 p = v.At(static_cast<i32>(x), static_cast<i32>(y));
        manager->ReleaseViewport(v);
        return p;
    }

    TFElementFX* hearth = nullptr;
    VXDrawManager* manager = nullptr;
    u16 grey = 0;
    VXGeoBoundingBox2D view;

private:
    // Held by reference, so the level must be declared before the view and outlive it.
    SceneryLevel& m_level;
    VXSurfaceId m_surface = VXSURFACE_INVALID;
};

} // namespace

// A standing effect draws through the highlight blend (its shadow darkens the ground), its
// requested outline once, its patch's sectors in the door blue while the patch is shown, and its
// boxes while the actor information is displayed.
TEST(SceneryLevelTest, AnEffectDrawsBlendedOutlinedWithItsPatchAndItsBoxes)
{
    SceneryLevel level({.effects = true});
    HearthView shot(level);
    TFElementFX& hearth = *shot.hearth;
    const u16 shadow = level.engine->shadowColour;
    ASSERT_EQ(hearth.highlightColor, shadow);
    hearth.highlightMode = 0;
    const std::vector<u16> plain = shot.Draw();
    hearth.highlightMode = 1;
    const std::vector<u16> blended = shot.Draw();
    size_t shade = 0;
    // The plain picture acts as the mask: where it has the bare shadow colour, the blended one
    // must differ and be darker than the grey. Everywhere else the two must be identical. Shifting
    // right by 11 leaves the red part of a 16-bit pixel.
    for (size_t i = 0; i < plain.size(); ++i)
        if (plain[i] == shadow)
        {
            ++shade;
            EXPECT_NE(blended[i], shadow);
            EXPECT_LT(blended[i] >> 11, shot.grey >> 11) << "the grey darkened";
        }
        else
            EXPECT_EQ(blended[i], plain[i]) << "pixel " << i;
    EXPECT_GT(shade, 20u) << "the hearth casts a shadow";
    // Highlight mode is still 1 here, so this shows that drawBlended alone can turn the blending
    // off.
    hearth.drawBlended = 0;
    EXPECT_EQ(shot.Draw(), plain) << "an effect the level draws plain";
    hearth.drawBlended = 1;

    const u16 rim = static_cast<u16>(shot.manager->MakeColor(255, 0, 0));
    hearth.outlineColors[1] = rim;
    hearth.outlineColorIndex = 1;
    hearth.outlineWidth = 2;
    // A request holds for one draw only. Drawing clears it, and the later draw without a new
    // request matches the blended picture again.
    hearth.outlineRequested = 1;
    const std::vector<u16> outlined = shot.Draw();
    EXPECT_EQ(hearth.outlineRequested, 0);
    size_t marked = 0;
    // Each pixel that changed must have the rim colour, so the outline may add pixels but not
    // disturb the rest of the effect.
    for (size_t i = 0; i < plain.size(); ++i)
        if (outlined[i] != blended[i])
        {
            ++marked;
            EXPECT_EQ(outlined[i], rim) << "pixel " << i;
        }
    EXPECT_GT(marked, 20u);
    EXPECT_EQ(shot.Draw(), blended);

    // A patch sector west of the hearth, painted over the map picture only while the patch shows.
    const VXGeoPoint2D at = hearth.GetMapPoint();
    // A square of 50 by 50 units, and the point sampled below is its centre. Sector and patch are
    // locals, so hearth.patch is set back to null before they go out of scope.
    TFSectorPatch sector(0x44);
    for (const VXGeoPoint2D& corner : {VXGeoPoint2D(at.x - 150, at.y - 40), VXGeoPoint2D(at.x - 100, at.y - 40),
                                       VXGeoPoint2D(at.x - 100, at.y + 10), VXGeoPoint2D(at.x - 150, at.y + 10)})
        sector.AddVertex(corner);
    TFPatch patch;
    patch.onSector = &sector;
    hearth.patch = &patch;
    const VXGeoPoint2D inside(at.x - 125, at.y - 15);
    EXPECT_EQ(shot.At(shot.Draw(), inside.x, inside.y), shot.grey) << "the patch is not shown";
    patch.highlighted = 1;
    const u16 painted = shot.At(shot.Draw(), inside.x, inside.y);
    const u16 ground = shot.MapAt(inside.x, inside.y);
    EXPECT_GT(painted & 31, ground & 31) << "bluer than the map under it";
    // The red part must drop. Where the ground has no red at all nothing can be lower, so the
    // bound is raised to 1 and a painted red of 0 passes.
    EXPECT_LT(painted >> 11, std::max(ground >> 11, 1));
    hearth.patch = nullptr;

    // The frame box's edges in white under BIG BROTHER.
    const VXGeoBoundingBox2D frame = hearth.GetSprite()->GetFrameBox();
    const float middle = (frame.min.x + frame.max.x) * 0.5f;
    // The same pixel, in the middle of the frame's top edge, is read before and after the switch,
    // so white there can only come from the box.
    EXPECT_NE(shot.At(shot.Draw(), middle, frame.min.y), 0xFFFF);
    level.engine->showActorInfos = 1;
    EXPECT_EQ(shot.At(shot.Draw(), middle, frame.min.y), 0xFFFF);
    level.engine->showActorInfos = 0;
}

namespace
{

// One way to spoil the scenery, and the text the program's report must contain for it.
struct BrokenSceneryCase
{
    std::function<void(demo_scenery::MissionScenery&)> edit;
    const char* message;
};

// Parent and child both call this and share only an index, so the position of an entry is what
// identifies it.
std::vector<BrokenSceneryCase> BrokenSceneryCases()
{
    // Each edit spoils one thing, so the report can be traced to it. The choice table string is
    // built with an explicit length because it contains zero bytes, at the first of which a plain
    // conversion would stop.
    return {
        {[](auto& m) { m.carts[0].wayPointSet = 999; }, "mobile waypoint set 999 does not exist"},
        {[](auto& m) { m.carts[0].startIndex = 3; }, "mobile start waypoint 3 outside its set"},
        {[](auto& m) { m.cartRoute[1].data = rail::CommandData(rail::Block{}.Accelerate(2.0f, 7)); },
         "Mobile element waypoint command referencing non-existing waypoint (7)"},
        {[](auto& m) { m.cartRoute[1].data = std::string("\x01\x00\x00\x40\x00", 5); }, "mobile waypoint 1: choice table"},
        {[](auto& m) { m.carts[0].projectionArea = 4000; }, "mobile names projection area 4000"},
        {[](auto& m) {
             m.targets[0].scripted = true;
             m.targets[0].scriptClass.clear();
         },
         "a scripted object had no valid script class name"},
        {[](auto& m) { m.targets[0].spriteFile = "../scenery"; }, "target sprite \"../scenery\" cannot name a file"},
        {[](auto& m) { m.targets[0].layer = 9; }, "target on layer 9"},
    };
}

} // namespace

// The DISABLED_ prefix keeps it out of ordinary runs; the parent test starts it by name in a
// process of its own.
TEST(SceneryLevelChild, DISABLED_BrokenRecord)
{
    const char* which = std::getenv(kSceneryCaseVariable);
    // Without the variable there is no case to choose, as when someone enables this test by hand.
    ASSERT_NE(which, nullptr);
    demo_scenery::Contents contents{.cart = true, .targets = true};
    contents.edit = BrokenSceneryCases().at(std::strtoul(which, nullptr, 10)).edit;
    // Building the level is the whole test: the load is expected to end the process. If it
    // returned, the child would finish normally and the parent would not see exit code 255.
    SceneryLevel level(contents);
}

TEST(SceneryLevelFatal, BrokenRecordsEndTheProgramWithTheirReport)
{
    const std::vector<BrokenSceneryCase> cases = BrokenSceneryCases();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        TempDir folder;
        std::string errors;
        // The last argument makes each round replace the index left by the one before.
        setenv(kSceneryCaseVariable, std::to_string(i).c_str(), 1);
        // The exit code alone would not tell one failure from another, so the captured error text
        // is also searched for the message of this case.
        EXPECT_EQ(RunTestInFolder(folder.Path(), "SceneryLevelChild.DISABLED_BrokenRecord", &errors), 255)
            << cases[i].message;
        EXPECT_NE(errors.find(cases[i].message), std::string::npos) << cases[i].message << ": " << errors;
    }
    // Clears the variable so that processes started later do not inherit the last index.
    unsetenv(kSceneryCaseVariable);
}
