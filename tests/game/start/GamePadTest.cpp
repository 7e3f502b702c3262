// The game-pad translator on recorded controller states: the hat, the sticks, the slot button's
// timing, the party buttons and the action buttons.

#include "FakeGame.h"
#include "game/start/TFGamePadInput.h"

#include <gtest/gtest.h>

namespace
{

// A controller state at rest with the given buttons held and hat value.
VXJoystickState PadState(std::initializer_list<u32> held = {}, u32 hat = 0xFFFFFFFFu)
{
    VXJoystickState state;
    // Both right-stick axes sit at mid-range, one count apart. PointerStep must still return
    // exactly (0, 0) for this pair, as the pointer test checks.
    state.rz = 32768;
    state.sliders[0] = 32767;
    // In DirectInput's convention all ones means a centred hat, and the high bit of a button byte
    // (0x80) means held.
    state.pov[0] = hat;
    for (u32 button : held)
        state.buttons[button] = 0x80;
    return state;
}

class GamePadTest : public MessengerTest
{
protected:
    void SetUp() override
    {
        MessengerTest::SetUp();
        // PC 7 stays off the party bar, so the party-button test can also use it as a selection
        // that the bar does not contain.
        game.selection = {7};
        // The three action numbers differ, so a B22 message shows which slot a button chose:
        // B22(7,31) can only come from slot 1.
        game.characters[7].slotAction[0] = 30;
        game.characters[7].slotAction[1] = 31;
        game.characters[7].slotAction[2] = 32;
    }
    TFGamePadInput pad; // no controller input device here: only Apply acts
};

} // namespace

TEST_F(GamePadTest, WithoutAControllerUpdatesDoNothing)
{
    EXPECT_FALSE(pad.HasController());
    pad.Update();
    EXPECT_TRUE(listener.Take().empty());
}

TEST_F(GamePadTest, TheHatScrollsAndWithTheRightShoulderZooms)
{
    // Hat angles are hundredths of a degree clockwise from up. A diagonal posts the messages of
    // both its neighbours, and the order is checked: 4500 gives C3 before C2. The shoulder changes
    // only up and down, so 9000 still gives C3. 12345 is none of the eight directions and posts
    // nothing.
    const struct
    {
        u32 hat;
        bool shift;
        Seq heard;
    } cases[] = {
        {0, false, {"C2"}},           {0, true, {"C5"}},           {4500, false, {"C3", "C2"}},
        {9000, false, {"C3"}},        {9000, true, {"C3"}},        {13500, false, {"C3", "C1"}},
        {18000, false, {"C1"}},       {18000, true, {"C6"}},       {22500, false, {"C1", "C4"}},
        {27000, false, {"C4"}},       {31500, false, {"C4", "C2"}}, {0xFFFFFFFFu, false, {}},
        {12345, false, {}},
    };
    for (const auto& c : cases)
    {
        // Held for three updates: it posts every update.
        for (int update = 0; update < 3; ++update)
        {
            pad.Apply(PadState(c.shift ? std::initializer_list<u32>{5} : std::initializer_list<u32>{}, c.hat), 0);
            EXPECT_EQ(listener.Take(), c.heard) << c.hat << (c.shift ? " with shift" : "");
        }
    }
}

TEST_F(GamePadTest, TheLeftStickRunsPastItsThresholdAndTargetsStayOnTheMap)
{
    // The stick's distance from the centre decides, not one axis: (20000, 20000) is about 28284
    // out and runs, (19000, 19000) is about 26870 and walks. The step length does not grow with
    // the push, since 28284 and 32768 both give 75.
    const struct
    {
        i32 x, y;
        bool moves, run;
        float length;
    } steps[] = {{20000, 20000, true, true, 75}, {19000, 19000, true, false, 25}, {0, -32768, true, true, 75},
                 {0, 0, false, false, 0}};
    for (const auto& s : steps)
    {
        VXGeoVector2D step;
        bool run = false;
        EXPECT_EQ(TFGamePadInput::StickStep(s.x, s.y, step, run), s.moves) << s.x;
        // For a stick at rest only the return value is checked; step and run have no expected
        // values then.
        if (!s.moves)
            continue;
        EXPECT_EQ(run, s.run) << s.x;
        EXPECT_NEAR(std::sqrt(step.x * step.x + step.y * step.y), s.length, 0.01f) << s.x;
    }
    const VXGeoVector2D map(1000, 800);
    // Zero is on the map and the size itself is off: x runs from 0 to below 1000, y from 0 to
    // below 800. The -0.5 case fails if a coordinate is truncated to a whole number before the
    // comparison.
    const struct
    {
        float x, y;
        bool on;
    } targets[] = {{0, 0, true}, {999, 799, true}, {1000, 10, false}, {10, 800, false}, {-1, 10, false}, {10, -0.5f, false}};
    for (const auto& t : targets)
        EXPECT_EQ(TFGamePadInput::IsTargetOnMap(VXGeoPoint2D(t.x, t.y), map), t.on) << t.x << " " << t.y;
    // The two lowest bits count only together: 0x3 walks, 0x1 and 0x2 do not. Bit 0x40 neither
    // qualifies alone nor spoils 0x3, so 0x43 walks.
    const struct
    {
        u32 kind;
        bool walks;
    } kinds[] = {{0x3, true},   {0x43, true},  {0x1, false},     {0x2, false}, {0x4, true},
                 {0x1000, true}, {0x8000, true}, {0x0040, false}, {0x200, false}};
    for (const auto& k : kinds)
        EXPECT_EQ(TFGamePadInput::IsWalkTargetKind(k.kind), k.walks) << std::hex << k.kind;
}

TEST_F(GamePadTest, TheRightStickMovesThePointerOnlyAwayFromItsRest)
{
    VXJoystickState state = PadState();
    EXPECT_EQ(TFGamePadInput::PointerStep(state), VXGeoVector2D(0, 0));
    // Both axes go to an end of their range at once. The limit of 20 holds for each component, so
    // the whole step is about 28.3 long.
    state.rz = 65535;
    state.sliders[0] = 0;
    const VXGeoVector2D d = TFGamePadInput::PointerStep(state);
    EXPECT_NEAR(d.x, 20.0f, 0.01f);
    EXPECT_NEAR(d.y, -20.0f, 0.01f);
}

TEST_F(GamePadTest, TheSlotButtonLaunchesOnceForADoublePressOrLaterForOne)
{
    // Button 5 is the right shoulder and 7 the slot button. The second argument of Apply is the
    // time in milliseconds, so the test sets the clock itself.
    const VXJoystickState shift = PadState({5}), shiftSlot = PadState({5, 7});
    // Two releases within 250 ms with the right shoulder held: every selected PC's slot action.
    pad.Apply(shiftSlot, 1000);
    pad.Apply(shift, 1010);
    pad.Apply(shiftSlot, 1100);
    pad.Apply(shift, 1150);
    EXPECT_EQ(listener.Take(), (Seq{"B1(0,0)"}));
    // 450 ms after the second release nothing more comes: the double press has used up both
    // releases, and no single launch is left waiting.
    pad.Apply(shift, 1600);
    EXPECT_TRUE(listener.Take().empty());
    // One release: the selected PC's, once 250 ms have passed.
    pad.Apply(shiftSlot, 2000);
    pad.Apply(shift, 2010);
    // 190 ms after the release at 2010 it is still too early, as a second press could follow. At
    // 2261, 251 ms have passed and the launch comes from an update in which no button changes.
    pad.Apply(shift, 2200);
    EXPECT_TRUE(listener.Take().empty());
    pad.Apply(shift, 2261);
    EXPECT_EQ(listener.Take(), (Seq{"B1(7,0)"}));
    pad.Apply(shift, 3000);
    EXPECT_TRUE(listener.Take().empty());
    EXPECT_EQ(game.clockClicks, 0);
    // Released without the shoulder: the clock's click, and nothing pending.
    pad.Apply(PadState({7}), 4000);
    pad.Apply(PadState(), 4010);
    pad.Apply(PadState(), 4500);
    EXPECT_EQ(game.clockClicks, 1);
    EXPECT_TRUE(listener.Take().empty());
    // A single press pending from before still launches after a clock click in between.
    pad.Apply(shiftSlot, 5000);
    pad.Apply(shift, 5010);
    // This release at 5030 comes only 20 ms after the one at 5010, but without the shoulder it
    // must not complete a double press, which would post B1(0,0).
    pad.Apply(PadState({7}), 5020);
    pad.Apply(PadState(), 5030);
    EXPECT_EQ(game.clockClicks, 2);
    EXPECT_TRUE(listener.Take().empty());
    // The shoulder is no longer held here, so a pending launch depends on the elapsed time alone,
    // 290 ms since 5010.
    pad.Apply(PadState(), 5300);
    EXPECT_EQ(listener.Take(), (Seq{"B1(7,0)"}));
    // Without a selected PC the slot button does nothing.
    game.selection.clear();
    pad.Apply(PadState({7}), 6000);
    pad.Apply(PadState(), 6010);
    EXPECT_EQ(game.clockClicks, 2);
}

TEST_F(GamePadTest, PartyButtonsWrapAroundTheBar)
{
    game.partyBar = {11, 12, 13};
    for (u32 pc : game.partyBar)
        game.characters[pc].selectable = true;
    // Button 6 steps forward and button 4 back, wrapping at the ends: 13 goes on to 11, and 11
    // goes back to 13. With PC 7, which is not on the bar, 6 takes the first entry and 4 the last.
    const struct
    {
        u32 selected;
        u32 button;
        std::string heard;
    } cases[] = {{13, 6, "B13(11,0)"}, {7, 6, "B13(11,0)"}, {11, 6, "B13(12,0)"},
                 {11, 4, "B13(13,0)"}, {7, 4, "B13(13,0)"}, {12, 4, "B13(11,0)"}};
    for (const auto& c : cases)
    {
        // Set again for each case, so that no case starts from a selection the previous one left
        // behind.
        game.selection = {c.selected};
        pad.Apply(PadState({c.button}), 0);
        pad.Apply(PadState(), 0);
        // The messenger answers the selection with messages of its own after the pad's.
        const Seq heard = listener.Take();
        // An assertion rather than an expectation, because front() on an empty sequence is
        // undefined.
        ASSERT_FALSE(heard.empty()) << c.selected << " " << c.button;
        EXPECT_EQ(heard.front(), c.heard) << c.selected << " " << c.button;
    }
    game.partyBar.clear();
    pad.Apply(PadState({6}), 0);
    pad.Apply(PadState(), 0);
    EXPECT_TRUE(listener.Take().empty());
}

TEST_F(GamePadTest, FaceButtonsChooseSlotActionsAndTheFourthWorksAsTheRightButton)
{
    // Buttons 1, 0 and 2 stand for slots 0, 1 and 2, and act on release only. Button 3 is heard at
    // both edges, so press and release are checked separately.
    const struct
    {
        u32 button;
        Seq pressed, released;
    } cases[] = {{1, {}, {"B22(7,30)"}}, {0, {}, {"B22(7,31)"}}, {2, {}, {"B22(7,32)"}}, {3, {"P3"}, {"P3"}}};
    for (const auto& c : cases)
    {
        pad.Apply(PadState({c.button}), 0);
        EXPECT_EQ(listener.Take(), c.pressed) << c.button;
        pad.Apply(PadState(), 0);
        EXPECT_EQ(listener.Take(), c.released) << c.button;
    }
    game.selection.clear(); // no selected PC: no actions
    pad.Apply(PadState({1}), 0);
    pad.Apply(PadState(), 0);
    EXPECT_TRUE(listener.Take().empty());
}

TEST(GamePadGesture, StrokesBecomeGroupOrders)
{
    using V = VXGeoVector2D;
    // Y grows downwards, so ul, ur, lr, ll runs clockwise on the screen. Each sample lies well
    // inside one quadrant.
    const V ul(-5, -5), ur(5, -5), lr(5, 5), ll(-5, 5);
    // Facing 4 (east, to the right): straight ahead is +x.
    const struct
    {
        const char* name;
        std::vector<V> samples;
        u32 order;
    } cases[] = {
        {"one circle", {ul, ur, lr, ll}, 66},
        {"two circles", {ul, ur, lr, ll, ul, ur, lr, ll}, 61},
        {"a circle then one quadrant", {ul, ur, lr, ll, lr}, 0}, // a direction stroke down-right: no order
        {"short stroke ahead", {V(3, 0.5f), V(8, 1)}, 59},
        {"full stroke ahead", {V(20, 1)}, 60},
        {"to one side", {V(1, 20)}, 62},
        {"to the other", {V(1, -20)}, 63},
        {"two quadrants", {ul, ur}, 0},
        {"on the axes only", {V(0, 5), V(5, 0)}, 0},
    };
    for (const auto& c : cases)
    {
        // The recognizer takes the movement twice, scaled and unscaled. Dividing by the pointer
        // scale keeps the two lists in step, entry by entry.
        std::vector<V> raw;
        for (const V& v : c.samples)
            raw.push_back(V(v.x / TFGamePadInput::kPointerScale, v.y / TFGamePadInput::kPointerScale));
        EXPECT_EQ(TFGamePadInput::RecognizeGesture(c.samples, raw, 4), c.order) << c.name;
    }
}

TEST(GamePadLinkedActors, FaceButtonsPickTheLinkedActorStandingThatWay)
{
    using P = VXGeoPoint2D;
    const P pc(100, 100);
    // Entry 0 is the current opponent; the others stand east (4), south (8) and west (12).
    const std::vector<P> linked = {P(100, 50), P(150, 100), P(100, 150), P(50, 100)};
    // Directions run clockwise from 0 (north) to 15. The search begins at start and moves by step
    // until an entry stands that way: from 9 it passes 10 and 11 and finds west at 12, entry 3.
    // From 13 it wraps to 0, passes over the current opponent there, and finds east at 4, entry 1.
    // The result is an index into the list, or -1.
    const struct
    {
        const char* name;
        std::vector<P> linked;
        u8 start;
        i32 step;
        i32 picked;
    } cases[] = {
        {"exactly that way", linked, 8, 1, 2},
        {"on clockwise to the next", linked, 9, 1, 3},
        {"back anticlockwise", linked, 7, -1, 1},
        {"wrapping past 15", linked, 13, 1, 1},
        {"wrapping below 0", linked, 2, -1, 3},
        {"the first entry is never picked", {P(100, 150), P(150, 100)}, 8, 1, 1},
        {"two standing alike: list order", {P(0, 0), P(100, 130), P(100, 190)}, 8, 1, 1},
        {"a lone opponent: nothing", {P(100, 150)}, 8, 1, -1},
        {"no links: nothing", {}, 8, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFGamePadInput::PickLinkedActor(pc, c.linked, c.start, c.step), c.picked) << c.name;
}
