// Moving scenery: the waypoint command blocks (choices by direction and chance, pauses, speed,
// acceleration), the data check made at load, and the saved state resuming a paused block.

#include "TempDir.h"

#include "VXLibNG/VXFile.h"
#include "game/campaign/TFRandom.h"
#include "game/elements/TFElementFXMasked.h"
#include "game/elements/TFElementMobile.h"
#include "game/script/TFSequenceElement.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFPath.h"
#include "game/world/TFWayPoint.h"
#include "tools/ChunkWriter.h"
#include "tools/RailWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Where two saves first differ (their size when one is the other's start, npos when equal).
size_t FirstDifference(const std::string& a, const std::string& b)
{
    if (a == b)
        return std::string::npos;
    // With both ends given, mismatch stops at the shorter string, so "ab" against "abc" yields 2
    // without reading past either.
    const auto [p, q] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<size_t>(p - a.begin());
}

std::vector<u8> Bytes(const std::string& s)
{
    return std::vector<u8>(s.begin(), s.end());
}

// A straight route along x with the given command data at each waypoint.
class MobileRoute : public ::testing::Test
{
protected:
    // Replaces the whole setup, so a test can call it repeatedly. The cart goes before the guide
    // because it keeps a plain pointer to a waypoint that the guide's set owns. The ASSERT macros
    // only leave this function: after a failed one the calling test still runs on, with the cart
    // null.
    void Build(const std::vector<std::string>& data, float spacing = 100.0f)
    {
        cart.reset();
        effect.reset();
        guide.reset();
        rail::Set route;
        // With the default spacing the waypoints lie at x 100, 200, 300 and so on, all at y 200,
        // so distances are plain differences in x.
        for (size_t i = 0; i < data.size(); ++i)
            route.push_back(rail::WayPoint{static_cast<int16_t>(100 + i * spacing), 200, 65535, 0, false, data[i]});
        ChunkWriter w;
        rail::WriteRail(w, {route});
        const std::string path = dir / "rail.bin";
        ASSERT_TRUE(w.SaveTo(path));
        guide = std::make_unique<TFHikingGuide>();
        grid.SetSize(4, 4);
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        guide->LoadPathHunk(file, grid);
        // Has to be set before NewCart, which takes the cart's first waypoint from it.
        set = guide->GetSet(0);
        ASSERT_NE(set, nullptr);
        cart = NewCart();
        // NewCart allocates the effect and the cart lists it by plain pointer, so the fixture
        // takes ownership here. Carts that a test makes itself need the same, as againEffect and
        // thirdEffect do.
        effect.reset(cart->carriedEffects.front());
        // A fixed seed makes chance draws repeat from run to run. A test that wants another seed
        // has to set it after Build.
        TFRandom::Seed(7);
    }
    std::unique_ptr<TFElementMobile> NewCart() const
    {
        auto made = std::make_unique<TFElementMobile>();
        made->AddEffect(new TFElementFXMasked());
        made->path = std::make_unique<TFPath>();
        // The path's index and currentWayPoint are set separately and must name the same waypoint,
        // here 0. The cart isn't placed yet: its commands wait for PlaceAtStart or
        // RunWaypointCommands.
        made->path->SetWayPointSetById(0);
        made->path->SetCurrentWayPoint(0);
        made->currentWayPoint = (*set)[0].get();
        return made;
    }
    // Ticks until the cart reaches the waypoint it heads for and turns to the next (0: never
    // within the limit).
    u32 TicksToNextStop(u32 limit = 200)
    {
        // The path's current index is the waypoint being headed for, so it changes on arrival. A
        // set currentWayPoint also counts as arrival: the cart is then held there by a pause in
        // its block.
        const u8 heading = cart->GetPath()->GetCurrent();
        for (u32 t = 1; t <= limit; ++t)
        {
            cart->Update();
            if (cart->GetCurrentWayPoint() || cart->GetPath()->GetCurrent() != heading)
                return t;
        }
        return 0;
    }

    TempDir dir;
    TFFastFindGrid grid;
    std::unique_ptr<TFHikingGuide> guide;
    const TFWayPointSet* set = nullptr;
    std::unique_ptr<TFElementMobile> cart;
    std::unique_ptr<TFElementFXMasked> effect;
};

} // namespace

TEST_F(MobileRoute, EmptyBlocksAndWaypointsWithoutCommandsDepartAtOnce)
{
    // Covers both no data at all and well-formed data whose block holds no commands.
    for (const std::string& data : {std::string(), rail::CommandData(rail::Block{})})
    {
        Build({data, data});
        cart->PlaceAtStart();
        EXPECT_EQ(cart->GetCurrentWayPoint(), nullptr);
        EXPECT_EQ(cart->GetPath()->GetCurrent(), 1);
        EXPECT_FLOAT_EQ(cart->GetPlacement().mapDirection.x, 1.0f);
    }
}

TEST_F(MobileRoute, PauseHoldsOneTickThenTheRestOfTheBlockRuns)
{
    Build({rail::CommandData(rail::Block{}.Speed(25.0f).Pause(999).Animation(4)), ""});
    cart->PlaceAtStart();
    ASSERT_NE(cart->GetCurrentWayPoint(), nullptr);
    // The value 999 is kept as given but isn't a tick count: the single Update below ends the
    // pause.
    EXPECT_EQ(cart->pauseValue, 999u);
    // The effect takes the reciprocal of the cart's speed, 0.04 here.
    EXPECT_EQ(effect->speed, 1.0f / 25.0f); // set after the first block ran
    EXPECT_EQ(cart->currentAnimation, 0u);
    cart->Update();
    EXPECT_EQ(cart->GetCurrentWayPoint(), nullptr);
    EXPECT_EQ(cart->currentAnimation, 4u);
    // 100 units at 25 a tick.
    EXPECT_EQ(TicksToNextStop(), 4u);
}

TEST_F(MobileRoute, ChoiceTablesDrawByPercentageAndDirection)
{
    // 30 % speed 1, 70 % speed 2 when going forward; below 100 in total the rest runs nothing.
    const std::string table = rail::CommandData({rail::Condition{1, {{30, rail::Block{}.Speed(1)}, {70, rail::Block{}.Speed(2)}}}});
    const std::string partial = rail::CommandData({rail::Condition{0, {{10, rail::Block{}.Speed(1)}}}});
    // Both conditions are for direction 2, while the cart starts out forwards, so neither runs and
    // the speed stays at 10.
    const std::string backwardOnly = rail::CommandData(
        {rail::Condition{2, {{100, rail::Block{}.Speed(3)}}}, rail::Condition{2, {{100, rail::Block{}.Speed(4)}}}});
    struct Case
    {
        const std::string* data;
        u32 seed;
    };
    for (const Case& c : {Case{&table, 1}, Case{&table, 2}, Case{&table, 3}, Case{&partial, 4}, Case{&partial, 5},
                          Case{&backwardOnly, 6}})
    {
        Build({*c.data, ""});
        // Draws once to learn the number, then seeds again so that the cart's own draw gives the
        // same one. This holds only while RunWaypointCommands makes that draw first and in the
        // same way. For the 30/70 table a draw of 30 still picks speed 1, and 31 picks speed 2.
        TFRandom::Seed(c.seed);
        const u32 r = TFRandom::Below(100) + 1;
        TFRandom::Seed(c.seed);
        cart->RunWaypointCommands();
        float expected = 10.0f; // untouched
        if (c.data == &table)
            expected = r <= 30 ? 1.0f : 2.0f;
        else if (c.data == &partial && r <= 10)
            expected = 1.0f;
        EXPECT_EQ(cart->speed, expected) << "seed " << c.seed << " draw " << r;
        // Without a pause the waypoint is released in the same call, even when no entry was
        // chosen.
        EXPECT_EQ(cart->GetCurrentWayPoint(), nullptr);
    }
}

TEST_F(MobileRoute, SpeedZeroDeactivatesButTheBlockRunsOn)
{
    Build({rail::CommandData(rail::Block{}.Speed(0).Animation(9)), ""});
    cart->PlaceAtStart();
    EXPECT_EQ(cart->inWorld, 0);
    EXPECT_EQ(effect->inWorld, 0);
    EXPECT_EQ(cart->currentAnimation, 9u);
    // A speed of 0 has no reciprocal, so the effect gets this large fixed value instead.
    EXPECT_EQ(effect->speed, 1e6f);
    const VXGeoPoint2D at = cart->GetPlacement().mapPoint;
    cart->Update();
    EXPECT_EQ(cart->GetPlacement().mapPoint.x, at.x);
}

TEST_F(MobileRoute, AccelerationReachesAndClampsAtTheTarget)
{
    // From 10 to 30 over the 200 units to waypoint 2: (30 + 10)(30 - 10) / 2 / 200 = 2 a tick.
    Build({rail::CommandData(rail::Block{}.Accelerate(30.0f, 2)), "", ""});
    cart->PlaceAtStart();
    EXPECT_FLOAT_EQ(cart->acceleration, 2.0f);
    // Nine steps of 2 bring 10 to 28. The tenth lands on 30, where the acceleration is cleared so
    // that later ticks can't overshoot.
    for (int i = 0; i < 9; ++i)
        cart->UpdateSpeed();
    EXPECT_FLOAT_EQ(cart->speed, 28.0f);
    cart->UpdateSpeed();
    EXPECT_FLOAT_EQ(cart->speed, 30.0f);
    EXPECT_EQ(cart->acceleration, 0.0f);

    // Slowing to "0" aims at 0.1 and stops the deceleration there; at the waypoint itself the
    // speed is the target's at once.
    Build({rail::CommandData(rail::Block{}.Accelerate(0.0f, 1)), ""});
    cart->PlaceAtStart();
    EXPECT_FLOAT_EQ(cart->targetSpeed, 0.1f);
    EXPECT_LT(cart->acceleration, 0.0f);
    // Over the 100 units to waypoint 1 the rate is about -0.5 a tick, so some 20 ticks reach 0.1.
    // The others check that the speed stays there.
    for (int i = 0; i < 100; ++i)
        cart->UpdateSpeed();
    EXPECT_FLOAT_EQ(cart->speed, 0.1f);
    // Waypoint 0 is where the cart stands, so the distance is zero and no rate can be worked out
    // from it.
    Build({rail::CommandData(rail::Block{}.Accelerate(5.0f, 0)), ""});
    cart->PlaceAtStart();
    EXPECT_FLOAT_EQ(cart->speed, 5.0f);
    EXPECT_EQ(cart->acceleration, 0.0f);
}

TEST_F(MobileRoute, RouteTurnsAtTheEndsAndActionsStartAndStop)
{
    Build({"", "", ""});
    cart->PlaceAtStart();
    std::vector<int> stops;
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_NE(TicksToNextStop(), 0u);
        stops.push_back(cart->GetPath()->GetCurrent());
    }
    // Each entry is the waypoint headed for after an arrival, not the one reached: reaching 1
    // records 2, and reaching the end at 2 records 1.
    EXPECT_EQ(stops, (std::vector<int>{2, 1, 0, 1, 2}));

    // Message 157 halts the cart and is marked done; 156 below sets it moving again. The route
    // runs along x, so comparing x alone shows whether it moved.
    TFSequenceElement stop(1, 157, cart.get());
    cart->ProcessSendMessage(&stop);
    EXPECT_EQ(stop.state, ElementStateDone);
    const VXGeoPoint2D at = cart->GetPlacement().mapPoint;
    cart->Update();
    EXPECT_EQ(cart->GetPlacement().mapPoint.x, at.x);
    TFSequenceElement start(1, 156, cart.get());
    cart->ProcessSendMessage(&start);
    cart->Update();
    EXPECT_NE(cart->GetPlacement().mapPoint.x, at.x);
    TFSequenceElement other(1, 160, cart.get());
    cart->ProcessSendMessage(&other);
    // A message the cart doesn't handle keeps its state, rather than being reported as done.
    EXPECT_EQ(other.state, ElementStateNew);
}

TEST(MobileCommandData, BrokenDataIsFoundBeforeItRuns)
{
    // The valid data that most broken cases are cut or patched from, one fault each. The patches
    // write to fixed byte positions, so a change to this block or to the written layout means
    // working them out again.
    const std::string good = rail::CommandData(rail::Block{}.Speed(2).Pause(1).Direction(3));
    EXPECT_TRUE(TFElementMobile::IsCommandDataValid(Bytes(good), 2));
    struct Case
    {
        const char* what;
        std::string data;
    };
    std::string badCount = good;
    badCount[0] = 3;
    std::string tableOutside = good;
    tableOutside[3] = static_cast<char>(0xF0);
    std::string emptyTable = good;
    emptyTable[5] = 0; // the table's entry count
    std::string blockTooLong = good;
    // Thirteen from the end is the two-byte count followed by the 11 bytes it covers. A count of
    // 40 therefore runs past the end of the data.
    blockTooLong[blockTooLong.size() - 13] = 40; // the block's byte count, before its 11 bytes
    const std::string cutOperand = rail::CommandData(rail::Block{}.Raw(129).Raw(0));
    for (const Case& c : {Case{"short header", good.substr(0, 4)}, Case{"three conditions", badCount},
                          Case{"table outside", tableOutside}, Case{"empty table", emptyTable},
                          Case{"block too long", blockTooLong}, Case{"operand cut", cutOperand}})
        EXPECT_FALSE(TFElementMobile::IsCommandDataValid(Bytes(c.data), 2)) << c.what;
    u32 bad = 0;
    // Accelerate names the waypoint by which the speed is to be reached. Waypoint 5 doesn't exist
    // on a route of two, and the last argument hands back the offending number.
    EXPECT_FALSE(TFElementMobile::IsCommandDataValid(Bytes(rail::CommandData(rail::Block{}.Accelerate(1, 5))), 2, &bad));
    EXPECT_EQ(bad, 5u);
}

TEST_F(MobileRoute, SaveMidBlockResumesAtTheSameByte)
{
    const std::string data = rail::CommandData(rail::Block{}.Speed(20).Pause(1).Animation(6).Pause(1).Speed(40));
    Build({data, ""});
    cart->PlaceAtStart();
    cart->Update(); // past the first pause: animation 6, paused again
    ASSERT_NE(cart->GetCurrentWayPoint(), nullptr);
    const u32 offset = cart->GetCommandOffset();
    const u16 bytesLeft = cart->commandBytesLeft;
    const std::string path = dir / "cart.sav";
    {
        // The inner scope destroys the file object before the saved bytes are read back.
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(40);
        ASSERT_TRUE(cart->Serialize(file));
    }
    const std::string saved = TempDir::Read(path);

    auto again = NewCart();
    std::unique_ptr<TFElementFXMasked> againEffect(again->carriedEffects.front());
    {
        VXFile file;
        ASSERT_EQ(file.Open(dir.Write("in.sav", saved), VXFILE_READ), VXFILE_OK);
        file.SetVersion(40);
        ASSERT_TRUE(again->Serialize(file));
    }
    // This cart was never placed and its block never started, so the offset, the bytes left and
    // the speed of 20 can only come from the record.
    EXPECT_EQ(again->GetCommandOffset(), offset);
    EXPECT_EQ(again->commandBytesLeft, cart->commandBytesLeft);
    EXPECT_EQ(again->speed, 20.0f);
    again->Update();
    cart->Update();
    // Only Speed(40) was left to run. Had the block started over, the cart would be at 20 and
    // paused again.
    EXPECT_EQ(again->speed, 40.0f);
    EXPECT_EQ(again->GetCurrentWayPoint(), nullptr);
    EXPECT_EQ(again->GetPlacement().mapDirection.x, cart->GetPlacement().mapDirection.x);

    // An offset outside the waypoint's data fails the load.
    std::string broken = saved;
    // The record holds the offset's four bytes directly followed by the two of the remaining
    // length. Searching for all six finds the place without fixing the record's layout here, and
    // makes a chance match less likely than the offset alone would.
    std::string pattern(reinterpret_cast<const char*>(&offset), 4);
    pattern.append(reinterpret_cast<const char*>(&bytesLeft), 2);
    const size_t at = broken.find(pattern);
    ASSERT_NE(at, std::string::npos);
    // On a little-endian machine this is the offset's third byte, which raises it to at least
    // 0x7F0000, far beyond the few bytes of the block.
    broken[at + 2] = 0x7F;
    auto third = NewCart();
    std::unique_ptr<TFElementFXMasked> thirdEffect(third->carriedEffects.front());
    VXFile file;
    ASSERT_EQ(file.Open(dir.Write("broken.sav", broken), VXFILE_READ), VXFILE_OK);
    file.SetVersion(40);
    EXPECT_FALSE(third->Serialize(file));
}

// A cart saved on its way loads into a cart that the level has just placed at its start: saving
// again gives the same bytes (the pick point is not moved twice), and both go on alike.
TEST_F(MobileRoute, ACartLoadedIntoAFreshLevelGoesOnAsTheOneThatSaved)
{
    Build({rail::CommandData(rail::Block{}.Speed(7)), "", ""});
    cart->PlaceAtStart();
    for (int t = 0; t < 9; ++t)
        cart->Update();
    // Nine ticks at 7 are 63 units, so the cart is near x 163, between two waypoints and with no
    // block running.
    ASSERT_GT(cart->GetPlacement().mapPoint.x, 150.0f);
    // Uses EXPECT because ASSERT returns without a value, which a lambda returning a string
    // doesn't allow. The file is closed before its bytes are read.
    auto save = [&](TFElementMobile& mobile, const std::string& name) {
        VXFile file;
        EXPECT_EQ(file.Open(dir / name, VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(40);
        EXPECT_TRUE(mobile.Serialize(file));
        EXPECT_EQ(file.Close(), VXFILE_OK);
        return TempDir::Read(dir / name);
    };
    const std::string saved = save(*cart, "a.sav");

    // The fresh level makes its elements in the same order, with the same serials.
    TFElement::SerialCounter() = cart->serial;
    auto again = NewCart();
    std::unique_ptr<TFElementFXMasked> againEffect(again->carriedEffects.front());
    // Placing the cart first gives it a position of its own, which the load has to replace rather
    // than add to.
    again->PlaceAtStart();
    {
        VXFile file;
        ASSERT_EQ(file.Open(dir.Write("in.sav", saved), VXFILE_READ), VXFILE_OK);
        file.SetVersion(40);
        ASSERT_TRUE(again->Serialize(file));
    }
    EXPECT_EQ(FirstDifference(save(*again, "b.sav"), saved), std::string::npos);
    EXPECT_EQ(again->pickPoint.x, cart->pickPoint.x);
    EXPECT_EQ(again->GetObstacles().box.min.x, cart->GetObstacles().box.min.x);
    // Twenty ticks at 7 are 140 units, which takes both carts from about 163 past the waypoint at
    // 200 to the end of the route at 300. The last comparison thus covers arrivals as well as
    // plain travel.
    for (int t = 0; t < 20; ++t)
    {
        cart->Update();
        again->Update();
    }
    EXPECT_EQ(FirstDifference(save(*again, "c.sav"), save(*cart, "d.sav")), std::string::npos);
}
