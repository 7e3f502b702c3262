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
#include "game/script/TFScriptGlobals.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceManager.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/start/TFStartupRecord.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPath.h"
#include "tools/DemoScenery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr const char* kSceneryCaseVariable = "TF_SCENERY_CASE";

// The demo level with the scenery a test asks for and its sprites, scripts off.
class SceneryLevel : public DemoLevelFixture
{
public:
    explicit SceneryLevel(demo_scenery::Contents contents, const Contents& level = {})
        : m_savedScripts(g_startupRecord.scriptsEnabled), m_savedFolder(g_startupRecord.levelsFolder)
    {
        demo_scenery::TestContents() = std::move(contents);
        g_startupRecord.scriptsEnabled = 0;
        LoadContents(level);
    }
    ~SceneryLevel()
    {
        demo_scenery::TestContents() = {};
        g_startupRecord.scriptsEnabled = m_savedScripts;
        g_startupRecord.levelsFolder = m_savedFolder;
    }

    template <typename T> std::vector<T*> All() const
    {
        std::vector<T*> out;
        for (TFElement* e : engine->allElements.items)
            if (auto* t = dynamic_cast<T*>(e))
                out.push_back(t);
        return out;
    }

private:
    u8 m_savedScripts;
    std::string m_savedFolder;
};

} // namespace

TEST(SceneryLevelTest, EffectsAreFiledByHeightAndTheFlatOneKeepsItsBackground)
{
    SceneryLevel level({.effects = true});
    const std::vector<TFElementFX*> effects = level.All<TFElementFX>();
    ASSERT_EQ(effects.size(), 3u);
    const TFElementFX* hearth = effects[0];
    const TFElementFX* shimmer = effects[1];
    const TFElementFX* flag = effects[2];
    EXPECT_TRUE(level.engine->drawables.Contains(const_cast<TFElementFX*>(hearth)));
    EXPECT_TRUE(level.engine->flatFx.Contains(const_cast<TFElementFX*>(shimmer)));
    EXPECT_EQ(std::tuple(hearth->code, hearth->inWorld, shimmer->alwaysLive, flag->inWorld),
              std::tuple(u16{ClassCodeFX}, u8{1}, u8{1}, u8{0}));
    EXPECT_NE(shimmer->patchSurface, -1);
    EXPECT_EQ(hearth->patchSurface, -1);
    EXPECT_EQ(hearth->maskTop, 1e15f);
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
    ASSERT_EQ(cart->carriedEffects.size(), 1u);
    TFElementFXMasked* look = cart->carriedEffects[0];
    EXPECT_TRUE(level.engine->allElements.Contains(look));
    EXPECT_EQ(look->carrier, cart);
    // The start block ran up to its pause at the west end.
    EXPECT_EQ(cart->GetPlacement().mapPoint.x, demo_scenery::kCartWest);
    EXPECT_NE(cart->GetCurrentWayPoint(), nullptr);
    const auto& mobiles = level.engine->grid.GetMobiles();
    EXPECT_EQ(std::count(mobiles.begin(), mobiles.end(), &cart->GetObstacles()), 1);
    EXPECT_EQ(cart->GetPlatform().polygon.GetVertex(0).x, demo_scenery::kCartWest - 24);

    // 200 units at 3 a tick after the one-tick pause: the middle waypoint at tick 68.
    u32 reached = 0;
    for (u32 tick = 1; tick <= 100 && !reached; ++tick)
    {
        for (u32 i = 0; i < level.engine->allElements.Size(); ++i)
            level.engine->allElements[i]->Update();
        if (cart->GetPath()->GetCurrent() == 2)
            reached = tick;
    }
    EXPECT_EQ(reached, 68u);
    EXPECT_NEAR(cart->GetPlacement().mapPoint.x, demo_scenery::kCartMiddle, 3.0f);
    EXPECT_NEAR(look->GetPlacement().mapPoint.x, cart->GetPlacement().mapPoint.x, 0.01f);
    EXPECT_EQ(cart->GetPlatform().polygon.GetVertex(0).x, cart->GetPlacement().mapPoint.x - 24);

    // A human in the cart's body is run over: 50 while the cart moves, 10 while it stands, and
    // nothing once it is stopped.
    TFElement* walker = level.engine->pcs[0];
    const float awayX = walker->x, awayY = walker->y;
    const std::vector<TFElement*> before(level.engine->allElements.items);
    struct RunOver
    {
        bool moving, stopped;
        i32 amount; // -1: no damage
    };
    for (const RunOver& c : {RunOver{false, false, 10}, RunOver{true, false, 50}, RunOver{true, true, -1}})
    {
        SCOPED_TRACE(testing::Message() << "moving " << c.moving << " stopped " << c.stopped);
        cart->RememberFramePoint();
        if (c.moving)
            cart->x += 1.0f;
        cart->stopped = c.stopped ? 1 : 0;
        const VXGeoPoint2D body = cart->GetPlatform().box.GetCenter();
        ASSERT_TRUE(cart->IsRunningOver(body));
        walker->x = body.x;
        walker->y = body.y + walker->z;
        auto& pending = const_cast<std::deque<TFSequenceElement*>&>(level.engine->sequenceManager.GetPendingElements());
        const size_t queued = pending.size();
        level.engine->UpdateDamageZones();
        i32 amount = -1;
        for (size_t i = queued; i < pending.size(); ++i)
            if (auto* damage = dynamic_cast<TFSequenceElementDamage*>(pending[i]); damage && damage->owner == walker)
                amount = damage->amount;
        EXPECT_EQ(amount, c.amount);
        if (c.moving)
            cart->x -= 1.0f;
    }
    cart->stopped = 0;
    walker->x = awayX;
    walker->y = awayY;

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

    TFSequenceElementTarget arrow(1, 147, butt, nullptr);
    EXPECT_TRUE(butt->StartSequenceElement(&arrow));
    EXPECT_EQ(arrow.state, ElementStateDone);
    EXPECT_EQ(std::tuple(butt->activationCount, butt->lastActivation), std::tuple(1u, 147u));
}

namespace
{

struct BrokenSceneryCase
{
    std::function<void(demo_scenery::MissionScenery&)> edit;
    const char* message;
};

std::vector<BrokenSceneryCase> BrokenSceneryCases()
{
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

TEST(SceneryLevelChild, DISABLED_BrokenRecord)
{
    const char* which = std::getenv(kSceneryCaseVariable);
    ASSERT_NE(which, nullptr);
    demo_scenery::Contents contents{.cart = true, .targets = true};
    contents.edit = BrokenSceneryCases().at(std::strtoul(which, nullptr, 10)).edit;
    SceneryLevel level(contents);
}

TEST(SceneryLevelFatal, BrokenRecordsEndTheProgramWithTheirReport)
{
    const std::vector<BrokenSceneryCase> cases = BrokenSceneryCases();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        TempDir folder;
        std::string errors;
        setenv(kSceneryCaseVariable, std::to_string(i).c_str(), 1);
        EXPECT_EQ(RunTestInFolder(folder.Path(), "SceneryLevelChild.DISABLED_BrokenRecord", &errors), 255)
            << cases[i].message;
        EXPECT_NE(errors.find(cases[i].message), std::string::npos) << cases[i].message << ": " << errors;
    }
    unsetenv(kSceneryCaseVariable);
}
