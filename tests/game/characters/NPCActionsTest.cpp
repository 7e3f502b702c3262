// What an NPC does with its own action codes, what it offers a PC that points at it or acts on
// it, and the purse a PC can lighten in passing.

#include "OrderCodes.h"
#include "RecordingAI.h"
#include "RecordBytes.h"
#include "TempDir.h"

#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TableFolder.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/characters/TFGangMember.h"
#include "game/characters/TFHumanStatus.h"
#include "game/characters/TFOrder.h"
#include "game/engine/SpriteTestData.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFTitbits.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFPositionInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace
{

// An NPC that is no soldier: a townsman with a purse.
class Townsman : public TFElementActorNPC
{
public:
    // The base constructor receives the address of ownStatus before that member is constructed, so
    // it can keep the pointer but must not read through it. Clearing blip makes the townsman count
    // as spotted from the start.
    Townsman() : TFElementActorNPC(ElementCivilian, &ownStatus) { blip = 0; }
    u16 GetRegenerationPeriod() const override { return 0; }
    i16 GetMaxHealth() const override { return 100; }
    u32 GetWeaponMaterial() const override { return 0; }
    u32 GetArmourMaterial() const override { return 0; }
    bool HandleEvent(const TFStimulus*) override { return true; }
    bool SerializeConcreteAI(VXFile&) override { return true; }
    u32 SerializeSettings(VXFile*) override { return 0; }
    // Stores the two values and nothing else, so a state change here sets off no AI reaction that
    // could add orders or sequences to a test.
    void SetState(u32 newState, u32 newSubstate) override
    {
        state = newState;
        substate = newSubstate;
    }
    void ReservedHook12(u32, u32) override {}

    // Lives inside the townsman, so the status handed to the base lasts until the base itself is
    // being destroyed.
    TFHumanStatus ownStatus;
};

TEST(NPCActions, OwnCodesAddTheirOrderWithTheirNeedsAndPriority)
{
    struct Case
    {
        u32 action, order, allowed, postureNeeds;
    };
    // 129 is 128 + 1 and 0x20001 is bit 17 plus bit 0, so the first and last rows each carry one
    // flag more than the plain 1 of the others.
    const Case cases[] = {{119, 206, 129, 1}, {122, 158, 1, 1}, {143, 267, 1, 1}, {144, 268, 1, 0x20001}};
    Townsman npc;
    for (const Case& c : cases)
    {
        TFSequenceElement element(1, c.action, &npc);
        // With 0 as the second argument the element's own action code decides. A nonzero code
        // takes its place, as with the 143 passed further down.
        npc.ExecuteAction(&element, 0);
        EXPECT_EQ(OrderCodes(element), std::vector<u32>{c.order}) << c.action;
        // stateNeeds starts at 77 so that the comparison below can tell "left untouched" from "set
        // to 0": these codes must not write it at all.
        u32 allowed = 0, postureNeeds = 0, stateNeeds = 77;
        npc.GetActionFlags(&element, allowed, postureNeeds, stateNeeds);
        EXPECT_EQ(std::tuple(allowed, postureNeeds, stateNeeds), std::tuple(c.allowed, c.postureNeeds, 77u))
            << c.action;
        EXPECT_EQ(npc.GetActionPriority(&element), 8u) << c.action;
    }
    // The override code wins over the element's own.
    TFSequenceElement other(1, 5, &npc);
    npc.ExecuteAction(&other, 143);
    EXPECT_EQ(OrderCodes(other), std::vector<u32>{267});

    // Only the priority is looked up for these codes. No action is executed, so the table says
    // nothing about the orders they would add.
    const std::pair<u32, u32> priorities[] = {{72, 8}, {123, 3}, {131, 1}, {132, 1}, {133, 1}, {55, 9}, {38, 5}};
    for (auto [code, priority] : priorities)
    {
        TFSequenceElement element(1, code, &npc);
        EXPECT_EQ(npc.GetActionPriority(&element), priority) << code;
    }
    // A priority of its own is kept.
    TFSequenceElement fixed(1, 123, &npc);
    // Code 123 alone would give 3, as in the table above. The 4 set here must come back instead,
    // so the lookup by code serves only elements without a priority of their own.
    fixed.priority = 4;
    EXPECT_EQ(npc.GetActionPriority(&fixed), 4u);
}

TEST(NPCActions, ASittingNPCGetsUpBeforeAnElementThatNeedsItStanding)
{
    Townsman npc;
    npc.posture = 8;
    TFSequenceElement standing(1, 20, &npc);
    // The needed posture 1 differs from the 8 he is in, so order 160 goes into the element and
    // startPosture records the posture he will have once he is up.
    EXPECT_TRUE(npc.PreparePosture(1, &standing));
    EXPECT_EQ(OrderCodes(standing), std::vector<u32>{160});
    EXPECT_EQ(standing.startPosture, 1u);

    TFSequenceElement anyPosture(1, 20, &npc);
    anyPosture.startPosture = 8;
    // A need of 0 accepts whatever posture he is in: no order is added and the element still
    // starts from 8.
    EXPECT_TRUE(npc.PreparePosture(0, &anyPosture));
    EXPECT_TRUE(OrderCodes(anyPosture).empty());
    EXPECT_EQ(anyPosture.startPosture, 8u);
}

// The demo campaign's peasant as a PC of the given skills (abilities), put back afterwards.
class NPCOffers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_member = new TFGangMember(m_campaign.GetProfiles().GetCharacters()[2], true);
        m_campaign.AddToRoster(m_member);
        pc = std::make_unique<TFElementActorPC>(m_member);
        // Skills() writes straight into the profile's ability slots, so their values are copied
        // out before the first call clears them.
        std::copy(std::begin(pc->GetProfile()->abilities), std::end(pc->GetProfile()->abilities), m_abilities);
        Skills({});
    }
    // Writes through pc, so a derived fixture must call this before it lets go of the PC.
    void TearDown() override
    {
        std::copy(std::begin(m_abilities), std::end(m_abilities), pc->GetProfile()->abilities);
    }
    // Replaces the whole set: the four slots are zeroed first, so nothing is left over from an
    // earlier case. The list may hold at most four codes, since the copy does not check its
    // length.
    void Skills(std::vector<u32> skills)
    {
        u32* abilities = pc->GetProfile()->abilities;
        std::fill(abilities, abilities + 4, 0u);
        std::copy(skills.begin(), skills.end(), abilities);
    }

    TableFolder m_folder;
    // Built from the path of m_folder, which must therefore stay declared above it. Members are
    // constructed in declaration order.
    TFCampaign m_campaign{m_folder.Path(), false};
    TFGangMember* m_member = nullptr;
    u32 m_abilities[4] = {};
    // Declared last and so destroyed first, while the campaign that holds its member and profile
    // still exists.
    std::unique_ptr<TFElementActorPC> pc;
};

TEST_F(NPCOffers, InteractionCodeByConditionAndSkill)
{
    struct Case
    {
        const char* what;
        bool scroll, knockedOut, dead;
        u32 money, posture;
        std::vector<u32> skills;
        u16 code; // 0: no offer of the NPC's own
    };
    // The rows fix which offer wins. With money on a helpless body, skill 23 gives 112 even if 27
    // and 29 are there too. Skill 29 gives 65 on a body lying in posture 3, but in posture 7 the
    // same PC falls back to the 102 of skill 27. Skills 25 and 26 give 91, and posture 7 rules
    // that out for 25. A scroll counts only while its carrier is awake.
    const Case cases[] = {
        {"awake with a scroll", true, false, false, 0, 1, {}, 248},
        {"awake with money", false, false, false, 50, 1, {23}, 0},
        {"knocked out with money, a pickpocket", false, true, false, 50, 3, {23, 27, 29}, 112},
        {"knocked out with money, no pickpocket", false, true, false, 50, 3, {27}, 102},
        {"knocked out lying, a disguiser", false, true, false, 0, 3, {29, 27}, 65},
        {"knocked out carried, a disguiser", false, true, false, 0, 7, {29, 27}, 102},
        {"knocked out, no skill", false, true, false, 0, 3, {}, 0},
        {"dead with money", false, false, true, 50, 12, {23}, 112},
        {"dead with a scroll", true, false, true, 0, 12, {}, 0},
        // The body itself, for a PC who can bear one.
        {"knocked out, a bearer", false, true, false, 0, 3, {25}, 91},
        {"dead, a farmer bearer", false, false, true, 0, 12, {26}, 91},
        {"knocked out and borne already, a bearer", false, true, false, 0, 7, {25}, 0},
        {"awake, a bearer", false, false, false, 0, 1, {25}, 0},
    };
    for (const Case& c : cases)
    {
        Townsman npc;
        TFElement scroll(0);
        npc.scroll = c.scroll ? &scroll : nullptr;
        npc.knockedOut = c.knockedOut ? 1 : 0;
        npc.health = c.dead ? 0 : 100;
        npc.money = c.money;
        npc.posture = c.posture;
        Skills(c.skills);
        const TFElementSignal* signal = npc.GetInteraction(pc.get());
        // A null signal is read as code 0, which is how the table writes "no offer".
        EXPECT_EQ(signal ? signal->code : 0, c.code) << c.what;
        if (c.code)
        {
            // Asking for the interaction also requests the hover outline, with colour index 0 and
            // width 2. The request is a side effect of GetInteraction, so it is checked only where
            // an offer was made.
            EXPECT_EQ(std::tuple(npc.outlineRequested, npc.outlineColorIndex, npc.outlineWidth),
                      std::tuple(u8(1), 0u, u16(2)))
                << c.what;
        }
    }
}

// Puts the PC `back` units behind the NPC's facing and turns it the way the grab points.
void StandBehind(TFElementActorNPC& npc, TFElementActorPC& pc, float back, i32 turn = 0)
{
    VXGeoVector2D facing;
    // The qualified call takes the TFElementActor version directly, whatever a derived class may
    // define.
    npc.TFElementActor::GetFacingVector(facing);
    const VXGeoPoint2D at = npc.GetPlacement().mapPoint;
    pc.GetPlacement().SetMapPoint(VXGeoPoint2D(at.x - back * facing.x, at.y - back * facing.y));
    // The grab point lies 20 facing lengths in front of the NPC. Seen from the PC that is back +
    // 20: with back at 30 the vector is the facing times 50.
    const VXGeoVector2D grab((back + 20.0f) * facing.x, (back + 20.0f) * facing.y);
    // Adding 16 keeps the sum positive for a small negative turn, and the mask wraps it into 0 to
    // 15. Direction 15 with turn 2 gives 33, and 33 & 15 is 1.
    pc.GetPlacement().direction =
        static_cast<u16>((grab.GetDirection16(TFPositionInterface::kIsometricFactor) + 16 + turn) & 15);
}

// A hold (action 115) on a guard, let go when it has run its whole length as when it is cut short,
// gives him back his watch: his idle element, and the view cone's plain mode.
TEST_F(NPCOffers, AHoldRunToItsEndGivesTheGuardBackHisWatch)
{
    TempDir dir;
    SpriteDataFolder data(dir.Path(), 8);
    TFSpriteScriptSequence hold = Sequence(244, 0, 3, 1, 0, 1);
    // Both actors load this profile by name in the loop below, so it has to be written first.
    // Sequence 244 matches the code of the order that drives the hold.
    data.Script("Data\\Characters\\holder.tfs", {DirectionalProfile("Holder", {hold, Sequence(164, 3, 3, 1)})});
    struct Guard : Townsman
    {
        // The Townsman constructor has already set the kind to civilian, so it is changed here
        // afterwards. The guard is a soldier by kind and side only; the object is still no
        // TFElementActorSoldier.
        Guard() { kind = ElementSoldier; }
        u16 GetSide() const override { return 1; }
    };
    for (const bool cut : {false, true})
    {
        // Declared before the guard, so it outlives him and his sequenceManager pointer stays
        // valid for the whole pass.
        TFSequenceManager manager;
        Guard guard;
        guard.sequenceManager = &manager;
        for (TFElementActor* actor : {static_cast<TFElementActor*>(pc.get()), static_cast<TFElementActor*>(&guard)})
        {
            actor->GetSprite()->SetScriptProfile(0, "holder", "Holder", 0);
            actor->GetPlacement().layer = 0;
            actor->inWorld = 1;
        }
        pc->GetPlacement().SetMapPoint(VXGeoPoint2D(200, 200));
        guard.GetPlacement().SetMapPoint(VXGeoPoint2D(220, 200));
        guard.SetPostureAndActionState(1, 0);
        TFSequenceElementTarget element(1, 115, pc.get(), &guard);
        pc->currentElement = &element;
        TFOrder order;
        order.code = 244;
        order.target = &guard;
        // Set for the first update only, which starts the order. The loop clears it before each
        // further update, so the hold advances instead of starting over.
        pc->newOrder = 1;
        u32 status = pc->UpdateActionState(&order);
        // The full run goes on until status 3 or 4, the cut one stops at the first 0, which means
        // under way. The limit of 40 steps keeps a hold that never ends from hanging the test; the
        // assertion after the loop then fails.
        for (int t = 0; t < 40 && status != 3 && status != 4 && !(cut && status == 0); ++t)
        {
            pc->newOrder = 0;
            status = pc->UpdateActionState(&order);
        }
        ASSERT_EQ(status, cut ? 0u : 3u) << "the hold " << (cut ? "under way" : "ended");
        // Mode 0 and the missing idle element are the state before the release, so the values
        // found afterwards can only come from OnElementEnded.
        guard.viewCone.mode = 0;
        ASSERT_EQ(guard.idleElement, nullptr);
        pc->currentElement = nullptr;
        pc->OnElementEnded(&element);
        EXPECT_EQ(guard.viewCone.mode, 1) << cut;
        EXPECT_NE(guard.idleElement, nullptr) << cut;
        // Empties the manager while the guard still exists, as he is destroyed at the end of this
        // pass, before the manager.
        manager.DeleteAll();
    }
}

TEST_F(NPCOffers, AWalkingTownsmanIsRobbedOnceFromBehind)
{
    auto walker = [](u32 money)
    {
        auto npc = std::make_unique<Townsman>();
        npc->GetPlacement().SetMapPoint(VXGeoPoint2D(400, 300));
        // The target lies 100 units from his place, which is what makes him count as walking.
        npc->moveTarget3D = VXGeoVector3D(500, 300, 0);
        npc->GetPlacement().direction = 4;
        npc->money = money;
        return npc;
    };
    auto npc = walker(250);
    StandBehind(*npc, *pc, 30.0f);
    ASSERT_TRUE(npc->CanBeRobbedBy(pc.get()));
    npc->Rob(pc.get());
    // One theft takes 10 from the purse, 250 to 240. What is left is still well above the 199 of
    // the poor case below, so the refusal that follows comes from the theft already done.
    EXPECT_EQ(npc->money, 240u);
    EXPECT_FALSE(npc->CanBeRobbedBy(pc.get()));

    struct Case
    {
        const char* what;
        u32 money;
        float back;
        i32 turn;
        bool standing, alarmed, unmasked;
    };
    // Each row spoils one condition and keeps the rest at values that pass: enough money, 30 units
    // behind, no turn. A failure therefore names the check that broke.
    const Case refused[] = {
        {"too poor", 199, 30, 0, false, false, false},
        {"too far behind", 500, 60, 0, false, false, false},
        {"the PC looks two steps away", 500, 30, 2, false, false, false},
        {"standing still", 500, 30, 0, true, false, false},
        {"alarmed", 500, 30, 0, false, true, false},
        {"knows the PC", 500, 30, 0, false, false, true},
    };
    for (const Case& c : refused)
    {
        auto other = walker(c.money);
        // Standing where it was put: its place is its movement target.
        if (c.standing)
            other->TakePlaceAsMoveTarget();
        if (c.alarmed)
            other->state = AIStateSeeking;
        other->unmasked = c.unmasked ? 1 : 0;
        StandBehind(*other, *pc, c.back, c.turn);
        EXPECT_FALSE(other->CanBeRobbedBy(pc.get())) << c.what;
    }
    // One step off the PC's facing still grabs.
    auto aside = walker(500);
    StandBehind(*aside, *pc, 30.0f, 1);
    EXPECT_TRUE(aside->CanBeRobbedBy(pc.get()));
    // A soldier's purse is never picked.
    RecordingSoldier soldier;
    // Purse, place, target and direction are those of a townsman who can be robbed, so being a
    // soldier is the one thing left to cause the refusal.
    soldier.money = 500;
    soldier.GetPlacement().SetMapPoint(VXGeoPoint2D(400, 300));
    soldier.moveTarget3D = VXGeoVector3D(500, 300, 0);
    soldier.GetPlacement().direction = 4;
    StandBehind(soldier, *pc, 30.0f);
    EXPECT_FALSE(soldier.CanBeRobbedBy(pc.get()));
}

// The sequences an NPC makes a PC run go through the level's sequence manager.
class NPCOffersOnLevel : public NPCOffers
{
protected:
    void SetUp() override
    {
        // The services are shared by all elements, so they are copied before the change. The
        // manager is put in place before the base SetUp so that the PC is created with it.
        m_saved = TFElement::Services();
        TFElement::Services().sequenceManager = &sequences;
        NPCOffers::SetUp();
    }
    void TearDown() override
    {
        NPCOffers::TearDown();
        // The PC must go here, after the base has restored the profile through it and before the
        // services are put back. Left to the base fixture's destructor, it would outlive
        // sequences, which belongs to this derived class and is destroyed earlier.
        pc.reset();
        TFElement::Services() = m_saved;
    }
    TFSequenceManager sequences;
    TFElementServices m_saved;
};

TEST_F(NPCOffersOnLevel, TakingAScrollLocksTheNPCsMindUnlessAScriptHoldsIt)
{
    for (const bool scriptLocked : {false, true})
    {
        Townsman npc;
        TFElement scroll(0);
        npc.scroll = &scroll;
        npc.locked = scriptLocked ? 1 : 0;
        npc.GetPlacement().SetMapPoint(VXGeoPoint2D(300, 300));
        pc->GetPlacement().SetMapPoint(VXGeoPoint2D(310, 300)); // close enough: no walk first
        ASSERT_TRUE(npc.Interact(VXGeoPoint2D(), 0, pc.get()));
        ASSERT_FALSE(sequences.GetRunningSequences().empty());
        const TFSequence* sequence = sequences.GetRunningSequences().back();
        std::vector<std::pair<u32, u16>> codes;
        for (const TFSequenceElement* e : sequence->elements)
            codes.emplace_back(e->actionCode, e->level);
        // Codes 127 and 128 are the pair that locks and frees the NPC's mind around the exchange.
        // When a script already holds the lock both are left out, so the end of the sequence
        // cannot undo the script's lock.
        const std::vector<std::pair<u32, u16>> unlocked = {{127, 1}, {27, 1}, {27, 1}, {128, 2}, {175, 2}};
        const std::vector<std::pair<u32, u16>> held = {{27, 1}, {27, 1}, {175, 2}};
        EXPECT_EQ(codes, scriptLocked ? held : unlocked);
    }
}

// A PC far from a scroll carrier walks up to where the carrier's figure is drawn, then the
// scroll changes hands.
TEST_F(NPCOffersOnLevel, TheWalkUpToAScrollCarrierAimsAtItsFigure)
{
    Townsman npc;
    TFElement scroll(0);
    npc.scroll = &scroll;
    npc.GetPlacement().SetMapPoint(VXGeoPoint2D(300, 300));
    pc->GetPlacement().SetMapPoint(VXGeoPoint2D(500, 300));
    ASSERT_TRUE(npc.Interact(VXGeoPoint2D(), 0, pc.get()));
    ASSERT_FALSE(sequences.GetRunningSequences().empty());
    const TFSequence* sequence = sequences.GetRunningSequences().back();
    // From 200 units away only the walk is started. The exchange waits inside it as heldSequence,
    // with the same five elements that run at once when the PC is close.
    ASSERT_EQ(sequence->elements.size(), 1u);
    const auto* walk = dynamic_cast<const TFSequenceElementMovement*>(sequence->elements.front());
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(std::tuple(walk->actionCode, walk->approachElement, walk->stopDistance, walk->flags),
              std::tuple(21u, static_cast<TFElement*>(&npc), 30.0f, 0x400u));
    ASSERT_NE(walk->heldSequence, nullptr);
    EXPECT_EQ(walk->heldSequence->elements.size(), 5u);
}

// Prepared in a slot, a deed on a body marks the body with its icon while the PC is selected,
// and the slot keeps the mark; a special click prepares a run to it.
TEST_F(NPCOffersOnLevel, APreparedDeedOnABodyMarksItInTheSlot)
{
    struct Case
    {
        const char* what;
        u32 skill;
        u32 money;
        u8 special;
        u16 icon;
        u32 walkStyle;
        u32 walkFlags; // a walk up to a body inside a building ends at once
    };
    const Case cases[] = {
        {"carry", 25, 0, 0, 39, WalkStyleWalk, 0x80000},
        {"rob", 23, 40, 0, 51, WalkStyleWalk, 0x80000},
        {"tie, special click", 27, 0, 8, 32, WalkStyleRun, 0x80000},
    };
    // Not passed to anything, yet the marks made by Interact arrive in it, so it must exist before
    // the first click.
    TFTitbits titbits;
    TFMessenger& messenger = TFMessenger::Instance();
    for (const Case& c : cases)
    {
        Skills({c.skill});
        Townsman npc;
        npc.knockedOut = 1;
        npc.posture = 3;
        npc.money = c.money;
        npc.GetPlacement().SetMapPoint(VXGeoPoint2D(300, 300));
        pc->GetPlacement().SetMapPoint(VXGeoPoint2D(500, 300)); // far: a walk up first
        // With groupSlotMode set, Interact prepares the deed in the slot given by valueWord
        // instead of running it. That is why slot 1 is read below and no sequence may be running.
        messenger.groupSlotMode = 1;
        messenger.valueWord = 1;
        ASSERT_TRUE(npc.Interact(VXGeoPoint2D(), c.special, pc.get())) << c.what;
        // The icon and, for a special click, its twin (the NPC's own alert mark aside).
        std::vector<TFTitbit> marks;
        for (const TFTitbit& m : titbits.GetTitbits())
            if (m.kind == TitbitKindIcon || m.kind == TitbitKindIconTwin)
                marks.push_back(m);
        // A special click leaves two marks. The icon has to come first, because marks[0] is
        // compared with it and its id is the one the slot keeps.
        ASSERT_EQ(marks.size(), c.special ? 2u : 1u) << c.what;
        EXPECT_EQ(std::tuple(marks[0].kind, marks[0].owner, marks[0].param, marks[0].linkedElement),
                  std::tuple(u32(TitbitKindIcon), static_cast<TFElement*>(&npc), c.icon, static_cast<TFElement*>(pc.get())))
            << c.what;
        const TFActionSlot& slot = pc->GetSlot(1);
        EXPECT_EQ(slot.markId, marks[0].id) << c.what;
        ASSERT_TRUE(slot.first && !slot.first->elements.empty()) << c.what;
        const auto* walk = dynamic_cast<const TFSequenceElementMovement*>(slot.first->elements.front());
        ASSERT_NE(walk, nullptr) << c.what;
        EXPECT_EQ(walk->walkStyle, c.walkStyle) << c.what;
        EXPECT_EQ(walk->flags, c.walkFlags) << c.what;
        EXPECT_TRUE(sequences.GetRunningSequences().empty()) << c.what;
        // Empties the slot while the NPC is still alive, since the prepared walk leads to him and
        // he is destroyed at the end of this pass.
        pc->SetSlotSequences(nullptr, nullptr, 1, -1);
        // The next case counts its marks from an empty list.
        titbits.GetTitbits().clear();
    }
    // The messenger is a single shared instance, so slot mode left on would make clicks in later
    // tests prepare deeds instead of running them.
    messenger.groupSlotMode = 0;
    messenger.valueWord = 0;
}

// An attack on a soldier recorded in a slot marks him with the slot's icon (9), as every other
// recorded deed marks its target.
TEST_F(NPCOffersOnLevel, ARecordedAttackMarksTheSoldier)
{
    TFTitbits titbits;
    TFMessenger& messenger = TFMessenger::Instance();
    TFSoldierProfile row;
    row.flags = 1; // side 1
    TFElementActorSoldier soldier;
    // The soldier only points at row, which is declared before him and so outlives him.
    soldier.profile = &row;
    soldier.blip = 0;
    soldier.GetPlacement().SetMapPoint(VXGeoPoint2D(300, 300));
    pc->GetPlacement().SetMapPoint(VXGeoPoint2D(500, 300));
    messenger.groupSlotMode = 1;
    messenger.valueWord = 2;
    ASSERT_TRUE(soldier.Interact(VXGeoPoint2D(), 0, pc.get()));
    // Reset as soon as the click is done, so a failed check on the marks or the slot cannot carry
    // slot mode into another test.
    messenger.groupSlotMode = 0;
    messenger.valueWord = 0;
    std::vector<TFTitbit> marks;
    for (const TFTitbit& m : titbits.GetTitbits())
        if (m.kind == TitbitKindIcon)
            marks.push_back(m);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(std::tuple(marks[0].owner, marks[0].param, marks[0].linkedElement),
              std::tuple(static_cast<TFElement*>(&soldier), u16(9), static_cast<TFElement*>(pc.get())));
    const TFActionSlot& slot = pc->GetSlot(2);
    EXPECT_EQ(slot.markId, marks[0].id);
    ASSERT_TRUE(slot.first && !slot.first->elements.empty());
    EXPECT_TRUE(sequences.GetRunningSequences().empty());
    // The slot is cleared before the soldier goes out of scope, as its prepared sequence is aimed
    // at him.
    pc->SetSlotSequences(nullptr, nullptr, 2, -1);
}

} // namespace
