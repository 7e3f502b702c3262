// What a soldier makes of its elements: the alert stance's orders, looking about, swatting wasps,
// the flag words and priorities the sequence manager asks of it, the preparations before an
// element, and what it offers a PC.

#include "OrderCodes.h"
#include "RecordingAI.h"

#include "game/characters/TFOrder.h"
#include "game/elements/TFElementAle.h"
#include "game/elements/TFElementCoin.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace
{

TEST(SoldierActions, CodesBecomeOrdersByStanceAndSnapshot)
{
    struct Case
    {
        u32 action;
        u8 stance;
        u32 startPosture;
        std::vector<u32> orders;
        u8 stanceAfter;
        bool endedAtOnce;
    };
    const Case cases[] = {
        {36, 0, 1, {234}, 0, false},     {37, 0, 1, {235}, 0, false},       {133, 1, 1, {233}, 1, false},
        {134, 0, 1, {207}, 0, false},    {135, 0, 1, {203}, 0, false},      {135, 1, 1, {205}, 1, false},
        {136, 0, 1, {202}, 0, false},    {136, 1, 1, {204}, 1, false},      {138, 0, 1, {52, 153}, 0, false},
        {139, 0, 1, {154, 53}, 0, false}, {140, 0, 1, {216}, 0, false},     {142, 0, 1, {163}, 0, false},
        {70, 0, 1, {96}, 0, false},
        // Taking the alert stance: animated from standing, at once when already in it or not standing.
        {131, 0, 1, {141}, 0, false},    {131, 1, 1, {}, 1, true},          {131, 0, 19, {}, 1, true},
        {132, 1, 1, {142}, 1, false},    {132, 1, 19, {}, 0, true},
        // Another code goes down to the NPC.
        {143, 0, 1, {267}, 0, false},
    };
    for (const Case& c : cases)
    {
        RecordingSoldier soldier;
        soldier.alertStance = c.stance;
        TFSequenceElement element(1, c.action, &soldier);
        element.startPosture = c.startPosture;
        soldier.ExecuteAction(&element, 0);
        EXPECT_EQ(OrderCodes(element), c.orders) << c.action << " stance " << int(c.stance);
        EXPECT_EQ(soldier.alertStance, c.stanceAfter) << c.action;
        EXPECT_EQ(element.state == ElementStateDone, c.endedAtOnce) << c.action;
    }
}

// The stance changes through a launched action: 131 to take it, 133 to leave it animated only
// when the figure has that animation (233), else the plain 132; the same mode launches nothing.
TEST(SoldierActions, AlertModeLaunchesTheStanceActionItsFigureCanPlay)
{
    TFSequenceManager sequences;
    RecordingSoldier soldier;
    auto launched = [&]
    {
        std::vector<u32> codes;
        for (const TFSequenceElement* element : sequences.GetPendingElements())
            codes.push_back(element->actionCode);
        return codes;
    };
    EXPECT_EQ(soldier.RequestAlertMode(1, 0), 1);
    EXPECT_EQ(soldier.RequestAlertMode(1, 0), 1);
    EXPECT_EQ(launched(), std::vector<u32>{131});
    // A figure without animation 233 leaves the stance the plain way.
    EXPECT_EQ(soldier.RequestAlertMode(0, 1), 0);
    EXPECT_EQ(launched(), (std::vector<u32>{131, 132}));
}

// A coin is pocketed (order 126 at it), ale is drunk (order 165 at it); nothing else is picked up.
TEST(SoldierActions, CoinsArePocketedAleIsDrunkAndNothingElsePickedUp)
{
    TFElementCoin coin(nullptr);
    TFElementAle ale;
    struct Case
    {
        u32 action;
        TFElement* target;
        std::vector<u32> orders;
        bool endedAtOnce;
    };
    for (const Case& c : {Case{84, &coin, {126}, false}, Case{84, &ale, {}, true}, Case{141, &ale, {165}, false}})
    {
        RecordingSoldier soldier;
        TFSequenceElementTarget element(1, c.action, &soldier, c.target);
        soldier.ExecuteAction(&element, 0);
        EXPECT_EQ(OrderCodes(element), c.orders) << c.action;
        if (!c.orders.empty())
            EXPECT_EQ(element.GetOrders()[0]->target, c.target) << c.action;
        EXPECT_EQ(element.state == ElementStateDone, c.endedAtOnce) << c.action;
    }
}

TEST(SoldierActions, SwattingWaspsTellsTheMindAndSwatsTwiceAsOftenAfterAnApple)
{
    struct Case
    {
        u16 swats;
        bool apple;
        size_t orders;
    };
    for (const Case& c : {Case{0, false, 0}, Case{3, false, 3}, Case{3, true, 6}})
    {
        RecordingSoldier soldier;
        soldier.row.value14 = c.swats;
        soldier.SetAppleHit(c.apple);
        TFSequenceElement element(1, 137, &soldier);
        soldier.ExecuteAction(&element, 0);
        EXPECT_EQ(OrderCodes(element), std::vector<u32>(c.orders, 166)) << c.swats;
        EXPECT_EQ(soldier.TicksOf(NPCEventWasp).size(), 1u);
    }
}

TEST(SoldierActions, IdlingOnGuard)
{
    struct Case
    {
        u8 stance;
        u32 posture, actionState, startActionState;
        std::vector<u32> orders;
    };
    const Case cases[] = {
        {1, 1, 0, 0, {140}},  // standing on guard: the guard idle
        {0, 19, 0, 0, {209}}, // kneeling in the stance
        {0, 19, 4, 4, {236}}, // kneeling with the bow ready
        {0, 19, 6, 6, {236}},
    };
    for (const Case& c : cases)
    {
        RecordingSoldier soldier;
        soldier.alertStance = c.stance;
        soldier.posture = c.posture;
        soldier.actionState = c.actionState;
        TFSequenceElementGeneric element(1, 160, &soldier);
        element.SetParam(2, 44);
        element.startActionState = c.startActionState;
        soldier.ExecuteAction(&element, 0);
        EXPECT_EQ(OrderCodes(element), c.orders) << c.posture << "/" << c.actionState;
        EXPECT_EQ(soldier.waitCounter, 44u);
    }
}

TEST(SoldierActions, FlagWordsAndPriorities)
{
    struct Case
    {
        u32 action, allowed, posture, state, priority;
    };
    // State 99 is what the caller passed: the soldier leaves it.
    const Case cases[] = {
        {50, 0xA0, 0x1, 0x80, 1},   {84, 0x81, 0x1, 99, 8},     {131, 0xE1, 0x1, 99, 1},
        {132, 0x81, 0x1, 0x80, 1},  {133, 0x81, 0x1, 0x80, 1},  {134, 0x81, 0x4001, 99, 8},
        {137, 0x1, 0x1, 99, 7},     {139, 0x881, 0x1, 99, 8},   {141, 0x81, 0x1, 99, 8},
        {122, 1, 1, 99, 8}, // the NPC's
    };
    for (const Case& c : cases)
    {
        RecordingSoldier soldier;
        TFSequenceElement element(1, c.action, &soldier);
        u32 allowed = 0, posture = 0, state = 99;
        soldier.GetActionFlags(&element, allowed, posture, state);
        EXPECT_EQ(std::tuple(allowed, posture, state), std::tuple(c.allowed, c.posture, c.state)) << c.action;
        EXPECT_EQ(soldier.GetActionPriority(&element), c.priority) << c.action;
    }
}

TEST(SoldierActions, PreparationsLeaveOrTakeTheStanceFirst)
{
    {
        // Kneeling in the stance, asked to stand: it rises.
        RecordingSoldier soldier;
        soldier.posture = 19;
        TFSequenceElement element(1, 20, &soldier);
        EXPECT_TRUE(soldier.PreparePosture(0x1, &element));
        EXPECT_EQ(OrderCodes(element), std::vector<u32>{208});
        EXPECT_EQ(element.startPosture, 1u);
        TFSequenceElement kneeling(1, 134, &soldier);
        EXPECT_TRUE(soldier.PreparePosture(0x4001, &kneeling));
        EXPECT_TRUE(OrderCodes(kneeling).empty());
    }
    {
        // An element that wants the guard taken.
        RecordingSoldier soldier;
        TFSequenceElement element(1, 50, &soldier);
        element.startPosture = 1;
        EXPECT_TRUE(soldier.PrepareActionState(0x80, &element));
        EXPECT_EQ(OrderCodes(element), std::vector<u32>{141});
    }
    {
        // On guard, an element that needs the plain stand leaves the guard first.
        RecordingSoldier soldier;
        soldier.alertStance = 1;
        TFSequenceElement element(1, 135, &soldier);
        element.startPosture = 1;
        EXPECT_TRUE(soldier.PrepareFromActionState(0x1, &element));
        ASSERT_FALSE(element.GetOrders().empty());
        EXPECT_EQ(element.GetOrders().front()->code, 142u);
    }
    {
        // The bow drawn into the stance: from nothing, from aiming.
        for (auto [snapshot, orders] : {std::pair{0u, std::vector<u32>{85, 87, 234}}, std::pair{4u, std::vector<u32>{234}}})
        {
            RecordingSoldier soldier;
            TFSequenceElement element(1, 35, &soldier);
            element.startActionState = snapshot;
            EXPECT_TRUE(soldier.PrepareActionState(0x200, &element));
            EXPECT_EQ(OrderCodes(element), orders) << snapshot;
            EXPECT_EQ(element.startActionState, 5u);
        }
    }
}

TEST(SoldierActions, OffersToAPC)
{
    struct Case
    {
        const char* what;
        bool vip, knockedOut;
        u16 code;
        u8 outline;
    };
    const Case cases[] = {
        {"a common soldier", false, false, 64, 1},
        {"a VIP to a PC that is not the hero", true, false, 35, 0},
        {"knocked out: the NPC's offers", false, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        RecordingSoldier soldier;
        if (c.vip)
            soldier.row.flags |= 8;
        soldier.knockedOut = c.knockedOut ? 1 : 0;
        soldier.posture = c.knockedOut ? 3 : 1;
        const TFElementSignal* signal = soldier.GetInteraction(nullptr);
        EXPECT_EQ(signal ? signal->code : 0, c.code) << c.what;
        EXPECT_EQ(soldier.outlineRequested, c.outline) << c.what;
    }
}

} // namespace
