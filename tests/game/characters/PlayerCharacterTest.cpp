#include "ChildProcess.h"
#include "OrderCodes.h"
#include "RecordBytes.h"
#include "TempDir.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveGame.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/campaign/TableFolder.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/characters/TFGangMember.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFPCStatus.h"
#include "game/elements/TFElementObject.h"
#include "game/elements/TFElementTarget.h"
#include "game/interface/TFWidgetActionButton.h"
#include "game/interface/TFWidgetPortrait.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFMessageListener.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFStartupRecord.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorMotionArea.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace
{

// The demo campaign; members are made from its character rows (0 and 1 the hero, 2 and 3
// peasants). Puts the player's difficulty back afterwards.
class PlayerCharacter : public ::testing::Test
{
protected:
    TFGangMember* Member(u32 row)
    {
        auto* member = new TFGangMember(m_campaign.GetProfiles().GetCharacters()[row], true);
        m_campaign.AddToRoster(member);
        return member;
    }
    void TearDown() override { TFPlayerProfileManager::Current().difficulty = m_difficulty; }

    TableFolder m_folder;
    TFCampaign m_campaign{m_folder.Path(), false};
    u32 m_difficulty = TFPlayerProfileManager::Current().difficulty;
};

TEST_F(PlayerCharacter, TheHeroPlaysTheTownProfileOffHeroLevels)
{
    TFGangMember* member = Member(0); // "TavishFenn"; no level loaded, so no hero flag
    TFElementActorPC pc(member);
    EXPECT_TRUE(pc.IsHero());
    EXPECT_EQ(pc.GetProfile(), m_campaign.GetProfiles().GetCharacters()[1]);
    EXPECT_EQ(member->profile, pc.GetProfile()); // the member follows

    TFElementActorPC peasant(Member(2));
    EXPECT_FALSE(peasant.IsHero());
    EXPECT_EQ(peasant.GetProfile(), m_campaign.GetProfiles().GetCharacters()[2]);
}

TEST(PlayerCharacterChild, DISABLED_HeroRowOutOfPlace)
{
    TableFolder folder;
    TableWriter characters;
    characters.Row({"type"});
    characters.Row({"TavishFenn", "Tavish des landes", "", "x"});
    characters.Row({"Stranger", "Paysan A", "", ""});
    folder.Write("characters.csv", characters);
    TFProfileManager profiles(folder.Path(), false);
    TFGangMember member(profiles.GetCharacters()[0], false);
    TFElementActorPC pc(&member);
}

TEST_F(PlayerCharacter, WhatAPCOffersUnderTheCursor)
{
    TFElementActorPC hero(Member(0));   // jumps, carries no one
    TFElementActorPC farmer(Member(2)); // carries, does not jump
    struct Case
    {
        u32 posture;
        u8 knockedOut;
        TFElementActorPC* actor;
        i32 code; // -1: nothing offered
        bool outlined;
    } cases[] = {
        {1, 0, nullptr, 17, false}, {14, 0, &hero, 99, true},  {14, 0, &farmer, 17, false},
        {1, 1, nullptr, -1, false}, {1, 1, &farmer, 91, true}, {1, 1, &hero, -1, false},
    };
    for (const Case& c : cases)
    {
        TFElementActorPC pc(Member(3));
        pc.posture = c.posture;
        pc.GetPCStatus()->SetKnockedOut(c.knockedOut);
        const TFElementSignal* offered = pc.GetInteraction(c.actor);
        EXPECT_EQ(offered ? static_cast<i32>(offered->code) : -1, c.code) << c.posture << " " << int(c.knockedOut);
        EXPECT_EQ(pc.outlineRequested != 0, c.outlined);
        pc.GetPCStatus()->SetKnockedOut(0);
    }
}

// A PC knocked out in a fight has its human byte set and its status clear (only an amulet's
// rescue sets the status): either way it is down, no longer there for soldiers to fight.
TEST_F(PlayerCharacter, APCDownByAKnockOutOrInAComaIsNotThereToFight)
{
    struct Case
    {
        u8 human, status;
        bool down, available;
    } cases[] = {{0, 0, false, true}, {1, 0, true, false}, {1, 1, true, false}};
    for (const Case& c : cases)
    {
        TFElementActorPC pc(Member(3));
        pc.inWorld = 1;
        pc.knockedOut = c.human;
        pc.GetPCStatus()->SetKnockedOut(c.status);
        EXPECT_EQ(TFElementActorHuman::IsDown(&pc), c.down) << int(c.human) << int(c.status);
        EXPECT_EQ(pc.IsAvailable(), c.available) << int(c.human) << int(c.status);
        EXPECT_EQ(pc.IsKnockedOut(), c.status != 0) << "the PC's own test reads its status";
        EXPECT_EQ(pc.CanAct(1), !c.down) << "nor there to act";
        pc.knockedOut = 0;
        pc.GetPCStatus()->SetKnockedOut(0);
    }
}

TEST(PlayerCharacterFatal, AHeroRowOutOfPlaceIsFatal)
{
    TempDir dir;
    std::string errors;
    EXPECT_EQ(RunTestInFolder(dir.Path(), "PlayerCharacterChild.DISABLED_HeroRowOutOfPlace", &errors), 255);
    EXPECT_NE(errors.find("Tavish Town profile is not at position 1"), std::string::npos) << errors;
}

TEST_F(PlayerCharacter, StartActionsSetPostureAndState)
{
    TFGangMember* member = Member(2);
    const std::tuple<u32, u32, u32> cases[] = {{0, 1, 1},    {3, 1, 0},   {14, 10, 0},  {45, 13, 0}, {47, 12, 0},
                                               {48, 3, 0},   {134, 21, 0}, {136, 22, 0}, {159, 8, 0}, {162, 6, 0},
                                               {219, 18, 0}, {270, 1, 0},  {999, 1, 0}};
    for (auto [action, posture, state] : cases)
    {
        TFElementActorPC pc(member); // a fresh PC each time: the dead postures are only left for 7
        pc.SetInitialAction(action);
        EXPECT_EQ(std::tuple(pc.GetPosture(), pc.GetActionState()), std::tuple(posture, state)) << action;
    }
}

TEST_F(PlayerCharacter, ActionsAmmunitionAndItsLimits)
{
    TFPlayerProfileManager::Current().difficulty = 2;
    TFElementActorPC pc(Member(3)); // "Paysan B": hit, eat 6, stone 12
    EXPECT_EQ(pc.GetActionIndex(14), 0xFFFFFFFFu);
    EXPECT_EQ(pc.GetActionIndex(13), 1u);
    EXPECT_EQ(pc.GetMaxAmmunition(5), 9);  // 12 on the hard difficulty
    EXPECT_EQ(pc.GetMaxAmmunition(13), 4); // 6 on the hard difficulty
    EXPECT_EQ(pc.GetMaxAmmunition(1), 0);  // no bow
    EXPECT_EQ(pc.GetAmmunition(5), 9);     // the member started with its adjusted count
    pc.AddAmmunition(5, 1);                // would pass the maximum: nothing added
    EXPECT_EQ(pc.GetAmmunition(5), 9);
    TFElementActorPC::s_speechPause = 0;
    pc.UseAmmunition(5, 20, 0);
    EXPECT_EQ(pc.GetAmmunition(5), 0);
    EXPECT_EQ(pc.actionDisabled[2], 1);
    EXPECT_TRUE(pc.recentRemarks.empty()) << "emptied without the complain flag";
    pc.AddAmmunition(5, 2);
    EXPECT_EQ(std::tuple(pc.GetAmmunition(5), pc.actionDisabled[2]), std::tuple(i16(2), u8(0)));
    pc.UseAmmunition(5, 2, 1);
    ASSERT_EQ(pc.recentRemarks.size(), 1u);
    EXPECT_EQ(pc.recentRemarks[0].remark, 24) << "out of stones";
    TFElementActorPC::s_speechPause = 0;
    pc.AddAmmunition(5, 2);
    EXPECT_EQ(pc.GetAmmunition(2), -1); // hitting uses nothing
    // An action the PC lacks has no button: index -1 changes no button state.
    pc.DisableAction(pc.GetActionIndex(1));
    EXPECT_EQ(pc.actionDisabled[0] + pc.actionDisabled[1] + pc.actionDisabled[2], 0);
    // Set past the maximum: refused in play; the console's fill goes past it.
    pc.SetAmmunition(5, 12);
    EXPECT_EQ(pc.GetAmmunition(5), 2);
    pc.SetAmmunitionPastMaximum(5, 999);
    EXPECT_EQ(std::tuple(pc.GetAmmunition(5), pc.actionDisabled[2]), std::tuple(i16(999), u8(0)));
    pc.SetAmmunitionPastMaximum(5, 0);
    EXPECT_EQ(pc.actionDisabled[2], 1);
    EXPECT_EQ(TFElementActorPC::GetActionText(9), u"");
    EXPECT_EQ(TFElementActorPC::GetActionButtonPicture("Paysan A", 2), -1);
}

// A right click on an idle action button drops one piece of its ammunition and a double click
// five; an action whose profile gives it no count has nothing to drop: both clicks only disarm.
TEST_F(PlayerCharacter, AnActionWithoutACountDisarmsWhereOthersDropTheirAmmunition)
{
    TFElementActorPC pc(Member(3)); // "Paysan B": wasp, eat, stone
    pc.GetProfile()->actionCounts[1] = 0;
    pc.CreatePortrait();
    ASSERT_NE(pc.GetPortrait(), nullptr);
    auto what = [](const TFMessage* m)
    {
        const auto* b = dynamic_cast<const TFButtonMessage*>(m);
        return b ? std::tuple(b->code, b->value) : std::tuple(0u, 0xFFFFFFFFu);
    };
    for (u32 i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const TFWidgetActionButton& button = pc.GetPortrait()->GetActionButton(i);
        const u32 action = pc.GetProfile()->actions[i];
        const bool counted = i != 1;
        EXPECT_EQ(what(button.rightClickIdleMessage), counted ? std::tuple(u32(BtnLaunchGeneric), action)
                                                              : std::tuple(u32(BtnSetPendingAction), 0u));
        EXPECT_EQ(what(button.rightDoubleClickMessage), counted ? std::tuple(u32(BtnLaunchGenericB), action)
                                                                : std::tuple(u32(BtnSetPendingAction), 0u));
        EXPECT_EQ(what(button.rightClickSelectedMessage), std::tuple(u32(BtnSetPendingAction), 0u));
    }
}

TEST_F(PlayerCharacter, InvulnerableHealsToSeventyFiveThenByOne)
{
    TFGangMember* member = Member(2);
    member->SetHealth(40);
    TFElementActorPC pc(member);
    pc.pcInvulnerable = 1;
    pc.Update();
    EXPECT_EQ(pc.GetHealth(), 75);
    for (int i = 0; i < 25; ++i)
        pc.Update();
    EXPECT_EQ(pc.GetHealth(), 100);
}

TEST_F(PlayerCharacter, ItsOwnActionCodesHaveTheirPriorities)
{
    TFElementActorPC pc(Member(2));
    // The PC's table first, then the human's (29, 86, 106), the actor's (19) and 10 for the rest.
    const std::pair<u32, u32> cases[] = {
        {24, 10}, {81, 10}, {82, 10}, {45, 0},  {83, 0}, {93, 0},  {100, 0}, {77, 7},   {78, 7},  {84, 8},
        {87, 8},  {92, 8},  {101, 8}, {105, 8}, {109, 8}, {117, 8}, {29, 1},  {86, 8},  {106, 8}, {19, 0},
        {118, 10},
    };
    for (auto [code, priority] : cases)
    {
        TFSequenceElementGeneric element(1, code, &pc);
        EXPECT_EQ(pc.GetActionPriority(&element), priority) << code;
    }
    TFSequenceElementGeneric own(1, 45, &pc);
    own.priority = 3; // an element with a priority of its own keeps it
    EXPECT_EQ(pc.GetActionPriority(&own), 3u);
}

TEST_F(PlayerCharacter, TheInvulnerabilityStartOptionGuardsEveryPC)
{
    const u8 saved = g_startupRecord.pcsInvulnerable;
    g_startupRecord.pcsInvulnerable = 1;
    TFElementActorPC guarded(Member(2));
    g_startupRecord.pcsInvulnerable = saved;
    TFElementActorPC plain(Member(3));
    EXPECT_TRUE(guarded.IsInvulnerable());
    EXPECT_FALSE(plain.IsInvulnerable());
    guarded.SetHealth(10, 0, 0);
    plain.SetHealth(10, 0, 0);
    EXPECT_EQ(std::tuple(guarded.GetHealth(), plain.GetHealth()), std::tuple(i16(100), i16(10)));
}

TEST_F(PlayerCharacter, SlotsOfKindsAndRemoval)
{
    TFElementActorPC pc(Member(2));
    pc.SetSlotKind(1, 0, 7);
    pc.SetSlotKind(2, 1, 8);
    pc.SetSlotKind(5, 2, 9); // no such kind: ignored
    EXPECT_EQ(pc.GetSlot(2).kind, 0u);
    pc.RemoveActionSlot(0); // slots 1 and 2 move down
    EXPECT_EQ(std::tuple(pc.GetSlot(0).kind, pc.GetSlot(0).markId, pc.GetSlot(1).kind), std::tuple(2u, 8, 0u));
    pc.RemoveActionSlot(3); // outside the three: nothing
    EXPECT_TRUE(pc.ExecuteActionSlot(0));
    EXPECT_EQ(pc.GetSlot(0).kind, 0u);
    EXPECT_FALSE(pc.ExecuteActionSlot(0)); // an empty slot has nothing to run
}

// Stopping a slot (the portrait's double click on a command being recorded) stops the first
// element of each of its sequences; the slot keeps them.
TEST_F(PlayerCharacter, StoppingASlotStopsTheFirstElementOfEachSequence)
{
    TFSequenceManager manager;
    TFElementActorPC pc(Member(2));
    auto* first = new TFSequence();
    auto* walk = new TFSequenceElementMovement(1, 21, &pc, 6, VXGeoPoint2D(10, 10), nullptr, 0.0f, 0);
    walk->AddToSequence(first);
    auto* second = new TFSequence();
    auto* deed = new TFSequenceElement(1, 109, &pc);
    deed->AddToSequence(second);
    pc.SetSlotSequences(first, second, 1, -1);
    pc.StopActionSlot(3); // outside the three: nothing
    EXPECT_EQ(std::tuple(walk->state, deed->state), std::tuple(u32(ElementStateNew), u32(ElementStateNew)));
    pc.StopActionSlot(1);
    EXPECT_EQ(std::tuple(walk->state, deed->state), std::tuple(u32(ElementStateStopped), u32(ElementStateStopped)));
    EXPECT_EQ(std::tuple(pc.GetSlot(1).first.get(), pc.GetSlot(1).second.get()), std::tuple(first, second));
    pc.ResetActionSlot(1);
}

// A recorded slot runs later, when the PC may stand otherwise: what it recorded is followed by the
// element that takes up again the posture the PC has when it runs; after a walk, the walk's
// follow-up gets it.
TEST_F(PlayerCharacter, ARecordedSlotKeepsThePosturesThePCHasWhenItRuns)
{
    const struct
    {
        u32 posture, state;
        bool walkFirst;
        u32 firstCode;     // 0: nothing recorded after the walk
        std::vector<u32> codes; // of the deed's sequence afterwards
    } cases[] = {
        {10, 0, false, 109, {109, 77}},
        {10, 0, false, 78, {78}},     // it stands up itself
        {10, 0, true, 0, {77}},       // the walk gets a follow-up to crouch again
        {1, 0, false, 109, {109}},
        {1, 5, false, 109, {109, 29}}, // the bow was drawn
        {1, 0, false, 35, {178}},      // a shot with the bow down draws it first
        {1, 5, false, 35, {35, 29}},
        {14, 0, false, 109, {109, 93}},
        {20, 0, false, 109, {109, 97}},
        {7, 0, false, 109, {109}},
    };
    TFSequenceManager manager;
    TFElementActorPC pc(Member(2));
    for (const auto& c : cases)
    {
        pc.SetPostureAndActionState(c.posture, c.state);
        TFSequence sequence;
        TFSequence* deed = &sequence;
        TFSequenceElementMovement* walk = nullptr;
        if (c.walkFirst)
        {
            walk = new TFSequenceElementMovement(1, 21, &pc, 6, VXGeoPoint2D(10, 10), nullptr, 0.0f, 0);
            walk->AddToSequence(&sequence);
        }
        if (c.firstCode)
            (new TFSequenceElement(1, c.firstCode, &pc))->AddToSequence(deed);
        pc.AddPostureRestore(&sequence);
        if (walk)
            deed = walk->heldSequence.get();
        std::vector<u32> codes;
        for (const TFSequenceElement* e : deed ? deed->elements : std::vector<TFSequenceElement*>{})
            codes.push_back(e->actionCode);
        EXPECT_EQ(codes, c.codes) << "posture " << c.posture << " state " << c.state << " code " << c.firstCode;
    }
}

// A recorded approach answers for the deeds it leads to: a deed its doer can no longer do keeps
// the whole slot from running, and the slot stays recorded.
// Where a body lies is tested when the PC reaches it: a carry recorded from afar still runs.
TEST_F(PlayerCharacter, ABodyIsOutOfReachOnlyUnderTheRangeTest)
{
    TFSequenceManager manager;
    TFElementActorPC pc(Member(2)), body(Member(3));
    pc.SetPostureAndActionState(1, 0);
    pc.GetPlacement().SetMapPoint(VXGeoPoint2D(100, 100));
    body.inWorld = 1;
    body.knockedOut = 1;
    body.SetPostureAndActionState(3, 0);
    body.GetPlacement().SetMapPoint(VXGeoPoint2D(300, 100));
    TFSequenceElementTarget carry(1, 101, &pc, &body);
    EXPECT_TRUE(pc.IsInteractionValid(&carry, 0));
    EXPECT_FALSE(pc.IsInteractionValid(&carry, 1));

    auto* first = new TFSequence();
    auto* walk = new TFSequenceElementMovement(1, 21, &pc, 6, &body, 30.0f, 0);
    walk->AddToSequence(first);
    walk->heldSequence = std::make_unique<TFSequence>();
    (new TFSequenceElementTarget(1, 101, &pc, &body))->AddToSequence(walk->heldSequence.get());
    pc.SetSlotSequences(first, nullptr, 0, -1);
    EXPECT_TRUE(pc.ExecuteActionSlot(0));
    manager.DeleteAll();

    body.GetPlacement().SetMapPoint(VXGeoPoint2D(130, 100));
    EXPECT_TRUE(pc.IsInteractionValid(&carry, 1)) << "within 40 on either axis";
}

TEST_F(PlayerCharacter, ARecordedApproachRunsOnlyWhileItsDeedsMayRun)
{
    TFSequenceManager manager;
    TFElementActorPC pc(Member(2));
    TFElementActorPC helper(Member(3));
    for (const u32 helperPosture : {18u, 1u})
    {
        SCOPED_TRACE(helperPosture);
        pc.SetPostureAndActionState(1, 0);
        helper.SetPostureAndActionState(helperPosture, 0);
        auto* first = new TFSequence();
        auto* walk = new TFSequenceElementMovement(1, 21, &pc, 6, &helper, 30.0f, 0);
        walk->AddToSequence(first);
        walk->heldSequence = std::make_unique<TFSequence>();
        (new TFSequenceElement(1, 77, &helper))->AddToSequence(walk->heldSequence.get());
        pc.SetSlotSequences(first, nullptr, 0, -1);
        const bool ran = pc.ExecuteActionSlot(0);
        EXPECT_EQ(ran, helperPosture == 1) << "a helper held down (posture 18) cannot crouch";
        EXPECT_EQ(pc.GetSlot(0).first != nullptr, !ran);
        pc.ResetActionSlot(0);
        manager.DeleteAll();
    }
}

} // namespace

namespace
{

class PlayerCharacterRecord : public PlayerCharacter
{
protected:
    // Savegames carry their format; these records are of the current one unless a test says so.
    static constexpr u32 kFormat = 40;
    std::string Save(TFElementActorPC& pc, u32 version = kFormat)
    {
        return SaveToBytes(m_dir,
                           [&pc, version](VXFile& f)
                           {
                               f.SetVersion(version);
                               return pc.Serialize(f);
                           });
    }
    bool Load(TFElementActorPC& pc, const std::string& bytes, u32 version = kFormat)
    {
        return LoadFromBytes(m_dir, bytes,
                             [&pc, version](VXFile& f)
                             {
                                 f.SetVersion(version);
                                 return pc.Serialize(f);
                             });
    }
    // A level rebuilds its elements in their creation order: each PC here is made with the same
    // creation serial, and the counter is put back afterwards.
    void SetUp() override { m_serial = TFElement::SerialCounter(); }
    void TearDown() override
    {
        TFElement::SerialCounter() = m_serial;
        PlayerCharacter::TearDown();
    }
    static void SameSerial() { TFElement::SerialCounter() = 500; }
    TempDir m_dir;
    u32 m_serial = 0;
    // An actor's record names its current elements through the level's sequences.
    TFSequenceManager m_sequences;
};

TEST_F(PlayerCharacterRecord, LoadsBackToTheSameBytesThroughTheRosterIndex)
{
    TFGangMember* member = Member(2);
    m_campaign.AddGangMember(member);
    std::string bytes;
    {
        SameSerial();
        TFElementActorPC pc(member);
        pc.startSlot = 4;
        pc.selectedAction = 5;
        pc.actionDisabled[1] = 1;
        pc.tickTimer = 17;
        pc.knockOutLevel = 45;
        pc.fatigue = 9;
        pc.SetSlotKind(2, 1, 33);
        pc.scriptInvisible = 1; // a script hid it from the NPCs
        member->SetHealth(64);
        bytes = Save(pc);
        ASSERT_FALSE(bytes.empty());
    }
    // A dead PC's member has left the gang; the roster still knows it.
    m_campaign.RemoveGangMember(member);
    TFGangMember* other = Member(3);
    SameSerial();
    TFElementActorPC loaded(other);
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_EQ(loaded.GetGangMember(), member);
    EXPECT_EQ(std::tuple(loaded.startSlot, loaded.selectedAction, loaded.tickTimer, loaded.knockOutLevel),
              std::tuple(u16(4), 5u, 17, u16(45)));
    EXPECT_EQ(std::tuple(loaded.GetSlot(1).kind, loaded.GetSlot(1).markId), std::tuple(2u, 33));
    EXPECT_EQ(loaded.GetHealth(), 64);
    EXPECT_EQ(loaded.scriptInvisible, 1);
    EXPECT_EQ(Save(loaded), bytes);
}

// The record holds the member's status, not the campaign's record of the member: loading a PC
// leaves the member's character and in-level flag alone.
TEST_F(PlayerCharacterRecord, LoadingAPCLeavesItsMembersCharacterAndPlacement)
{
    const auto& rows = m_campaign.GetProfiles().GetCharacters();
    TFGangMember* member = Member(2);
    member->placed = 1;
    SameSerial();
    TFElementActorPC pc(member);
    const std::string bytes = Save(pc);
    ASSERT_FALSE(bytes.empty());

    member->placed = 0;
    member->profile = rows[3];
    member->SetHealth(12);
    SameSerial();
    TFElementActorPC loaded(Member(3));
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_EQ(loaded.GetGangMember(), member);
    EXPECT_EQ(std::tuple(member->placed, member->profile, member->GetHealth()), std::tuple(u8(0), rows[3], u16(100)));

    // The status record ends with the name; the captor, tick timer, drop point, pile and the two
    // drop bytes (22 bytes) follow it at once.
    const std::u16string& name = member->GetName();
    std::string nameBytes;
    for (char16_t c : name)
        nameBytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    ASSERT_GT(bytes.size(), 22 + nameBytes.size());
    EXPECT_EQ(bytes.substr(bytes.size() - 22 - nameBytes.size(), nameBytes.size()), nameBytes);
}

TEST_F(PlayerCharacterRecord, OlderFormatsAndBrokenRecords)
{
    TFGangMember* member = Member(2);
    SameSerial();
    TFElementActorPC pc(member);
    pc.zone = 40;
    const std::string bytes = Save(pc);
    ASSERT_FALSE(bytes.empty());

    // Before format 35 there is no zone word: the constructor's 12 stays. The actor's part of an
    // older record is written in that format too (the PC writes its zone word whatever the format).
    const std::string bytes34 = Save(pc, 34);
    ASSERT_FALSE(bytes34.empty());
    TFGangMember* other = Member(3);
    SameSerial();
    TFElementActorPC older(other);
    ASSERT_TRUE(Load(older, bytes34.substr(0, 16) + bytes34.substr(20), 34));
    EXPECT_EQ(std::tuple(older.zone, older.GetGangMember()), std::tuple(12u, member));

    // A member index outside the roster, a slot kind past 3, and a record cut short all fail.
    std::string badMember = bytes;
    badMember[20] = '\x7F';
    TFElementActorPC a(Member(3));
    EXPECT_FALSE(Load(a, badMember));
    // Signature, zone, member; the bytes and words up to the afterimage count; the two actions;
    // the button bytes; the portrait byte; the afterimage point; slot 0's word.
    const size_t firstSlotKind = 16 + 4 + 4 + 12 + 8 + 6 + 1 + 8 + 2;
    std::string badKind = bytes;
    badKind[firstSlotKind] = 4;
    TFElementActorPC b(Member(3));
    EXPECT_FALSE(Load(b, badKind));
    TFElementActorPC c(Member(3));
    EXPECT_FALSE(Load(c, bytes.substr(0, bytes.size() - 1)));
}

// An afterimage, the PCs' speech pause and the PC's recent remarks under way at the save run on
// from where they were; older files, which kept none of them, take the script move's length.
TEST_F(PlayerCharacterRecord, AnAfterimageTheSpeechPauseAndRecentRemarksRunOnAfterALoad)
{
    const u16 pause = TFElementActorPC::s_speechPause;
    TFGangMember* member = Member(2);
    m_campaign.AddGangMember(member);
    SameSerial();
    TFElementActorPC pc(member);
    // Eight frames into a script move's afterimage.
    pc.afterimagePoint = VXGeoPoint2D(200, 200);
    pc.afterimageLength = TFElementActorPC::kMoveAfterimageFrames;
    pc.afterimageCount = 12;
    pc.recentRemarks = {{11, 140}, {3, 5}};
    u16 image = 0, self = 0;
    struct Case
    {
        u32 version;
        u16 pauseAfter;
    };
    for (const Case c : {Case{TFSaveGame::kArchiveVersion, 9}, Case{ArchiveAfterimageMaskAndPartners - 1, 3}})
    {
        SCOPED_TRACE(c.version);
        TFElementActorPC::s_speechPause = 9;
        const std::string bytes = Save(pc, c.version);
        ASSERT_FALSE(bytes.empty());
        TFElementActorPC::s_speechPause = 3;
        SameSerial();
        TFElementActorPC loaded(Member(3));
        ASSERT_TRUE(Load(loaded, bytes, c.version));
        EXPECT_EQ(TFElementActorPC::s_speechPause, c.pauseAfter);
        const bool current = c.version == TFSaveGame::kArchiveVersion;
        TFElementActorPC::s_speechPause = 0;
        EXPECT_EQ(loaded.CanSayRemark(11), !current) << "said before the save";
        EXPECT_EQ(loaded.recentRemarks.size(), current ? 2u : 0u);
        // Count 12 of 20: the image at 60, the PC at 45 (the count lowered first), and 12 frames in all.
        ASSERT_TRUE(loaded.StepAfterimage(image, self));
        EXPECT_EQ(std::tuple(image, self), std::tuple(u16(60), u16(45)));
        int frames = 1;
        while (loaded.StepAfterimage(image, self))
            ++frames;
        EXPECT_EQ(frames, 12);
    }
    // A count above its length, a pause longer than a remark's and a remark kept longer than any
    // are broken records.
    for (const u16 broken : {u16(0), u16(1), u16(2)})
    {
        SCOPED_TRACE(broken);
        TFElementActorPC::s_speechPause = broken == 1 ? TFElementActorPC::kSpeechPauseTicks + 1 : 0;
        pc.afterimageLength = broken == 0 ? 11 : 20;
        pc.recentRemarks = {{3, broken == 2 ? u16(151) : u16(5)}};
        const std::string bytes = Save(pc, TFSaveGame::kArchiveVersion);
        ASSERT_FALSE(bytes.empty());
        TFElementActorPC::s_speechPause = 5;
        SameSerial();
        TFElementActorPC refused(Member(3));
        EXPECT_FALSE(Load(refused, bytes, TFSaveGame::kArchiveVersion));
        EXPECT_EQ(TFElementActorPC::s_speechPause, 5);
    }
    TFElementActorPC::s_speechPause = pause;
}

} // namespace

namespace
{

TEST_F(PlayerCharacter, RemovedSlotsDeleteTheirSequences)
{
    TFElementActorPC pc(Member(2));
    pc.SetSlotSequences(new TFSequence(), new TFSequence(), 0, 3);
    TFSequence* kept = new TFSequence();
    pc.SetSlotSequences(kept, nullptr, 2, 4);
    pc.RemoveActionSlot(0); // slot 0's two sequences go (AddressSanitizer sees a leak otherwise)
    EXPECT_EQ(std::tuple(pc.GetSlot(1).first.get(), pc.GetSlot(1).markId), std::tuple(kept, 4));
    EXPECT_EQ(pc.GetSlot(2).first, nullptr);
    pc.RemoveActionSlot(2); // only empties slot 2
    EXPECT_EQ(pc.GetSlot(1).first.get(), kept);
}

} // namespace

TEST_F(PlayerCharacter, AHealNeedsAHurtHumanWithinFortyAndAMealAHurtEaterWithFood)
{
    TFElementActorPC healer(Member(2));
    TFElementActorPC hurt(Member(3)); // "Paysan B" eats
    TFElementActor::SetPositionInterfacePoint(healer.GetPlacement(), VXGeoPoint2D(100.0f, 100.0f));
    *healer.GetPCStatus()->GetAmmunitionPtr(16) = 2; // the demo rows carry no heals
    struct Case
    {
        i16 health;
        float distance;
        bool valid;
    };
    // Health 1 to 99 only (0 and 100 are judged as an apple throw), and closer than 40.
    const Case heals[] = {{50, 10.0f, true}, {1, 39.0f, true}, {99, 0.0f, true}, {50, 40.0f, false},
                          {0, 10.0f, false}, {100, 10.0f, false}};
    for (const Case& c : heals)
    {
        hurt.SetHealth(c.health, 0, 0);
        TFElementActor::SetPositionInterfacePoint(hurt.GetPlacement(), VXGeoPoint2D(100.0f + c.distance, 100.0f));
        TFSequenceElementTarget heal(1, 87, &healer, &hurt);
        EXPECT_EQ(healer.IsInteractionValid(&heal, 1), c.valid) << c.health << " at " << c.distance;
    }
    // Nobody to heal at 0 or 100 health: the click throws an apple, which only a soldier in the
    // fight draws, and as far as an apple flies.
    TFSoldierProfile row;
    row.flags = 1; // side 1
    TFElementActorSoldier sentry;
    sentry.profile = &row;
    sentry.blip = 0;
    sentry.SetPostureAndActionState(1, 0);
    healer.SetPostureAndActionState(1, 0);
    healer.GetPlacement().SetWorldPoint(VXGeoVector3D(100.0f, 100.0f, 0.0f));
    ASSERT_NE(healer.GetAmmunition(11), 0);
    const Case atTheSentry[] = {{100, 200.0f, true}, {100, 400.0f, false}, {50, 200.0f, false}, {50, 20.0f, true}};
    for (const Case& c : atTheSentry)
    {
        sentry.SetHealth(c.health, 0, 0);
        sentry.GetPlacement().SetWorldPoint(VXGeoVector3D(100.0f + c.distance, 100.0f, 0.0f));
        TFElementActor::SetPositionInterfacePoint(sentry.GetPlacement(), VXGeoPoint2D(100.0f + c.distance, 100.0f));
        TFSequenceElementTarget heal(1, 87, &healer, &sentry);
        EXPECT_EQ(healer.IsInteractionValid(&heal, 1), c.valid) << "sentry " << c.health << " at " << c.distance;
    }
    // A meal: hurt and with food.
    TFElementActorPC eater(Member(3));
    TFSequenceElementGeneric eat(1, 105, &eater);
    eater.SetHealth(60, 0, 0);
    EXPECT_TRUE(eater.IsInteractionValid(&eat, 0));
    eater.SetHealth(100, 0, 0);
    EXPECT_FALSE(eater.IsInteractionValid(&eat, 0));
    eater.SetHealth(60, 0, 0);
    eater.SetAmmunition(13, 0);
    EXPECT_FALSE(eater.IsInteractionValid(&eat, 0));
}

// A remark is not said again within 75 frames (150 for remark 11), nobody speaks in the 25 ticks
// after a remark, and the verbosity setting keeps the chatty remarks quiet.
TEST_F(PlayerCharacter, RemarksWaitForThePauseAndTheirRepeatGuardAndFollowTheVerbosity)
{
    TFElementActorPC pc(Member(0));
    TFElementActorPC::s_speechPause = 0;
    const u16 level = TFPlayerProfileManager::Current().sound.remarkLevel;
    TFPlayerProfileManager::Current().sound.remarkLevel = 9;
    EXPECT_TRUE(pc.SpeakRemark(11, 0, 255));
    EXPECT_FALSE(pc.SpeakRemark(8, 0, 255)) << "within the pause";
    EXPECT_TRUE(pc.SpeakRemark(8, 8, 255)) << "forced";
    for (int t = 0; t < 25; ++t)
        TFElementActorPC::TickSpeechPause();
    EXPECT_FALSE(pc.CanSayRemark(11));
    for (int f = 0; f < 75; ++f)
        pc.AgeRemarks();
    EXPECT_TRUE(pc.CanSayRemark(8)) << "75 frames on";
    EXPECT_FALSE(pc.CanSayRemark(11)) << "remark 11 waits 150";
    for (int f = 0; f < 75; ++f)
        pc.AgeRemarks();
    EXPECT_TRUE(pc.CanSayRemark(11));
    EXPECT_TRUE(pc.recentRemarks.empty());

    const struct
    {
        u32 remark, lowest;
    } rows[] = {{0, 2}, {24, 3}, {15, 4}, {22, 5}, {1, 6}, {19, 6}, {13, 7}, {12, 8}, {11, 9}, {30, 1}};
    for (const auto& r : rows)
    {
        EXPECT_FALSE(TFElementActorPC::IsRemarkAllowed(r.remark, r.lowest - 1)) << r.remark;
        EXPECT_TRUE(TFElementActorPC::IsRemarkAllowed(r.remark, r.lowest)) << r.remark;
    }
    // The default setting 5 drops its own row too: remark 1 is not said, even forced.
    TFPlayerProfileManager::Current().sound.remarkLevel = 5;
    EXPECT_FALSE(pc.SpeakRemark(1, 8, 255));
    EXPECT_TRUE(pc.SpeakRemark(22, 8, 255));
    TFPlayerProfileManager::Current().sound.remarkLevel = level;
    TFElementActorPC::s_speechPause = 0;
}

// A script's line for a PC is said over the remark the PC is saying, and the cut-scene goes on.
TEST_F(PlayerCharacter, AScriptedLineCutsInOnTheRemarkBeingSaid)
{
    TFElementActorPC pc(Member(0));
    TFElementActorPC::s_speechPause = 0;
    const u16 level = TFPlayerProfileManager::Current().sound.remarkLevel;
    TFPlayerProfileManager::Current().sound.remarkLevel = 9;
    pc.currentSpeech = 11;
    TFSequenceElementGeneric line(1, 146, &pc);
    line.SetParam(15, 3);
    line.SetParam(17, 2);
    pc.ProcessSendMessage(&line);
    ASSERT_EQ(pc.recentRemarks.size(), 1u);
    EXPECT_EQ(pc.recentRemarks[0].remark, 3u);
    EXPECT_EQ(line.state, ElementStateDone);
    TFPlayerProfileManager::Current().sound.remarkLevel = level;
    TFElementActorPC::s_speechPause = 0;
}

// A walk whose route cannot be found fails, and the PC who was to walk it says remark 14.
TEST_F(PlayerCharacter, APCWithNoWayToItsDestinationSaysSo)
{
    TFElementActorPC pc(Member(0));
    TFElementActorPC::s_speechPause = 0;
    const u16 level = TFPlayerProfileManager::Current().sound.remarkLevel;
    TFPlayerProfileManager::Current().sound.remarkLevel = 9;
    TFSector here(3), there(3);
    TFPathMovementRequest request;
    request.actor = &pc;
    request.start = {VXGeoPoint2D(100, 100), &here, 0};
    request.destination = {VXGeoPoint2D(400, 100), &there, 0};
    TFSequence walk;
    u16 step = 1;
    EXPECT_FALSE(walk.AddPathMovement(step, request));
    ASSERT_EQ(pc.recentRemarks.size(), 1u);
    EXPECT_EQ(pc.recentRemarks[0].remark, 14);
    TFPlayerProfileManager::Current().sound.remarkLevel = level;
    TFElementActorPC::s_speechPause = 0;
}

// Hidden, listening or in posture 23, a PC idles in that stance rather than ending its idle at once.
TEST_F(PlayerCharacter, IdlesKeepTheStanceThePCIsIn)
{
    TFElementActorPC pc(Member(2));
    const struct
    {
        u32 posture, state;
        std::vector<u32> orders;
        u32 wait;
    } cases[] = {
        {21, 0, {134}, 0}, {22, 0, {136}, 0}, {23, 4, {276}, 0}, {23, 5, {279}, 0},
        {23, 0, {326}, 0}, {1, 17, {252}, 25},
    };
    for (const auto& c : cases)
    {
        pc.waitCounter = 0;
        TFSequenceElement element(1, 161, &pc);
        element.startPosture = c.posture;
        element.startActionState = c.state;
        pc.ExecuteAction(&element, 0);
        EXPECT_EQ(OrderCodes(element), c.orders) << c.posture << "/" << c.state;
        EXPECT_EQ(pc.waitCounter, c.wait) << c.posture << "/" << c.state;
        if (c.posture == 23 && c.state == 0)
            EXPECT_EQ(element.GetOrders().front()->faceTravel, 1u);
    }
    // A timed wait in hiding keeps its length.
    TFSequenceElementGeneric wait(1, 160, &pc);
    wait.SetParam(2, 40);
    wait.startPosture = 21;
    pc.ExecuteAction(&wait, 0);
    EXPECT_EQ(std::tuple(OrderCodes(wait), pc.waitCounter), std::tuple(std::vector<u32>{134}, 40u));
}

namespace
{
// A thing on the ground, known by its item index alone.
class LyingThing : public TFElementObject
{
public:
    explicit LyingThing(u32 item) : TFElementObject(ElementObject, 0, 0) { SetItemIndex(item); }
    bool Update() override { return true; }
    TFElementSignal* Animate(VXSurfaceId, float, const VXGeoBoundingBox2D&, u32) override { return nullptr; }
};
} // namespace

// What a PC needs before a deed: heals, meals, levers, alms and a net's gathering want it on its
// feet with its bow put away, so a crouched PC stands up first (order 18) and a drawn bow is put
// away (orders 88, 86); a stone is picked up and supplies put down crouched; joining a fight keeps a
// drawn sword; an idle in a place whose animation is locked crouches the PC.
TEST_F(PlayerCharacter, ADeedThatNeedsThePCStandingStandsItUpOrPutsItsBowAwayFirst)
{
    TFElementActorPC pc(Member(2));
    LyingThing net(9), stone(6);
    TFSectorMotionArea locked;
    locked.animationLock = 1;
    struct Row
    {
        u32 code, posture, state;
        TFElement* target;
        bool inLockedPlace;
        std::vector<u32> before;
    };
    const Row rows[] = {
        {87, 10, 0, nullptr, false, {18}},  {105, 10, 0, nullptr, false, {18}}, {110, 10, 0, nullptr, false, {18}},
        {111, 10, 0, nullptr, false, {18}}, {113, 10, 0, nullptr, false, {18}}, {93, 10, 0, nullptr, false, {18}},
        {84, 10, 0, &net, false, {18}},     {84, 10, 0, &stone, false, {}},     {103, 10, 0, nullptr, false, {}},
        {104, 10, 0, nullptr, false, {}},   {87, 1, 4, nullptr, false, {88, 86}}, {113, 1, 4, nullptr, false, {88, 86}},
        {50, 1, 7, nullptr, false, {}},     {50, 1, 4, nullptr, false, {88, 86}}, {161, 1, 0, nullptr, true, {13}},
    };
    for (const Row& row : rows)
    {
        pc.SetSector(0, row.inLockedPlace ? &locked : nullptr);
        TFSequenceElementTarget element(1, static_cast<u16>(row.code), &pc, row.target);
        element.startPosture = row.posture;
        element.startActionState = row.state;
        pc.SetActionState(row.state);
        u32 allowed = 0, postureNeeds = 0, stateNeeds = 0;
        pc.GetActionFlags(&element, allowed, postureNeeds, stateNeeds);
        const bool prepared = pc.PrepareFromActionState(allowed, &element) && pc.PreparePosture(postureNeeds, &element) &&
                              pc.PrepareActionState(stateNeeds, &element);
        EXPECT_TRUE(prepared) << "code " << row.code << " posture " << row.posture << " state " << row.state;
        EXPECT_EQ(OrderCodes(element), row.before) << "code " << row.code << " posture " << row.posture << " state " << row.state;
    }
}

// Alms that can no longer be given on the order's first tick (no one to give them to, or less
// than 50 of ransom money) stop the deed instead of passing on to what follows it.
// One who knows levers pulls a lever within 40 that is still there to pull.
TEST_F(PlayerCharacter, ALeverIsPulledWithinReachWhileItIsThere)
{
    TFElementActorPC puller(Member(2));
    TFElementActor::SetPositionInterfacePoint(puller.GetPlacement(), VXGeoPoint2D(100.0f, 100.0f));
    TFElementTarget lever;
    const struct
    {
        float distance;
        u8 inWorld, rangeTest;
        bool valid;
    } cases[] = {{30.0f, 1, 1, true}, {40.0f, 1, 1, true}, {41.0f, 1, 1, false}, {41.0f, 1, 0, true},
                 {30.0f, 0, 1, false}};
    for (const auto& c : cases)
    {
        lever.inWorld = c.inWorld;
        TFElementActor::SetPositionInterfacePoint(lever.GetPlacement(), VXGeoPoint2D(100.0f + c.distance, 100.0f));
        TFSequenceElementTarget pull(1, 110, &puller, &lever);
        EXPECT_EQ(puller.IsInteractionValid(&pull, c.rangeTest), c.valid)
            << c.distance << " active " << int(c.inWorld) << " range test " << int(c.rangeTest);
    }
}

// The kind-0 commands that reach the messenger.
class CommandLog : public TFMessageListener
{
public:
    CommandLog() { TFMessenger::Instance().AddListener(this); }
    ~CommandLog() override { TFMessenger::Instance().RemoveListener(this); }
    void ProcessMessage(TFMessage& message) override
    {
        if (message.Is(TFMessageKind::Command))
            codes.push_back(static_cast<const TFCommandMessage&>(message).code);
    }
    std::vector<u32> codes;
};

// The PC's own intake: the end of a recorded walk is said aloud (81 remark 13, 82 remark 6);
// nobody crouches or stands up in a sword fight (command 34 says why); the walk of a PC borne on
// a carrier's hands is the carrier's.
TEST_F(PlayerCharacter, ItsOwnIntakeSpeaksRefusesInAFightAndHandsABorneWalkToTheCarrier)
{
    TFSequenceManager manager;
    TFElementActorPC pc(Member(2)), carrier(Member(3)), foe(Member(0));
    const u16 level = TFPlayerProfileManager::Current().sound.remarkLevel;
    TFPlayerProfileManager::Current().sound.remarkLevel = 9;
    for (const auto& [code, remark] : {std::pair(81u, 13), std::pair(82u, 6)})
    {
        TFElementActorPC::s_speechPause = 0;
        TFSequence sequence;
        auto* end = new TFSequenceElement(1, code, &pc);
        end->AddToSequence(&sequence);
        EXPECT_TRUE(pc.StartSequenceElement(end));
        EXPECT_EQ(end->state, static_cast<u32>(ElementStateDone)) << code;
        ASSERT_FALSE(pc.recentRemarks.empty());
        EXPECT_EQ(pc.recentRemarks.back().remark, remark) << code;
    }
    TFPlayerProfileManager::Current().sound.remarkLevel = level;
    TFElementActorPC::s_speechPause = 0;

    pc.SetPostureAndActionState(1, 0);
    pc.links.push_back({&foe, nullptr});
    for (const u32 code : {77u, 78u})
    {
        CommandLog log;
        TFSequence sequence;
        auto* stance = new TFSequenceElement(1, code, &pc);
        stance->AddToSequence(&sequence);
        EXPECT_FALSE(pc.StartSequenceElement(stance)) << code;
        ASSERT_FALSE(log.codes.empty()) << code;
        EXPECT_EQ(log.codes.front(), static_cast<u32>(CmdActorStateChanged)) << code;
        EXPECT_TRUE(stance->GetOrders().empty());
    }
    pc.links.clear();

    pc.SetPostureAndActionState(16, 0);
    pc.carrier = &carrier;
    TFSequence sequence;
    auto* walk = new TFSequenceElementMovement(1, 20, &pc, 6, VXGeoPoint2D(300, 100), nullptr, 0.0f, 0x801 | 0x4);
    walk->AddToSequence(&sequence);
    pc.StartSequenceElement(walk);
    EXPECT_EQ(walk->owner, &carrier);
    EXPECT_EQ(walk->flags, 0x1u);
    pc.carrier = nullptr;
    manager.DeleteAll();

    TFOrder special;
    special.code = 6;
    pc.currentOrder = &special;
    EXPECT_TRUE(pc.HasSpecialOrder());
    special.code = 7;
    EXPECT_FALSE(pc.HasSpecialOrder());
    pc.currentOrder = nullptr;
}

TEST_F(PlayerCharacter, AlmsThatCanNoLongerBeGivenStopTheDeed)
{
    TFElementActorPC giver(Member(0)), other(Member(2));
    struct Case
    {
        bool withTarget;
        i32 money;
    };
    for (const Case c : {Case{false, 100}, Case{true, 0}, Case{true, 49}})
    {
        m_campaign.AddValue(1, c.money - m_campaign.GetValue(1));
        TFSequenceElementTarget alms(1, 113, &giver, c.withTarget ? &other : nullptr);
        giver.currentElement = &alms;
        TFOrder order;
        order.code = 125;
        giver.newOrder = 1;
        EXPECT_EQ(giver.UpdateActionState(&order), static_cast<u32>(OrderStop)) << c.withTarget << " " << c.money;
        giver.currentElement = nullptr;
    }
}
