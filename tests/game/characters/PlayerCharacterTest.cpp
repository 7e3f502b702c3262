#include "ChildProcess.h"
#include "TempDir.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TableFolder.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFGangMember.h"

#include <gtest/gtest.h>

#include <tuple>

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
    void TearDown() override { TFPlayerProfileManager::GetCurrentProfile().difficulty = m_difficulty; }

    TableFolder m_folder;
    TFCampaign m_campaign{m_folder.Path(), false};
    u8 m_difficulty = TFPlayerProfileManager::GetCurrentProfile().difficulty;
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
    TFPlayerProfileManager::GetCurrentProfile().difficulty = 2;
    TFElementActorPC pc(Member(3)); // "Paysan B": hit, eat 6, stone 12
    EXPECT_EQ(pc.GetActionIndex(14), 0xFFFFFFFFu);
    EXPECT_EQ(pc.GetActionIndex(13), 1u);
    EXPECT_EQ(pc.GetMaxAmmunition(5), 9);  // 12 on the hard difficulty
    EXPECT_EQ(pc.GetMaxAmmunition(13), 4); // 6 on the hard difficulty
    EXPECT_EQ(pc.GetMaxAmmunition(1), 0);  // no bow
    EXPECT_EQ(pc.GetAmmunition(5), 9);     // the member started with its adjusted count
    pc.AddAmmunition(5, 1);                // would pass the maximum: nothing added
    EXPECT_EQ(pc.GetAmmunition(5), 9);
    pc.UseAmmunition(5, 20);
    EXPECT_EQ(pc.GetAmmunition(5), 0);
    EXPECT_EQ(pc.actionDisabled[2], 1);
    pc.AddAmmunition(5, 2);
    EXPECT_EQ(std::tuple(pc.GetAmmunition(5), pc.actionDisabled[2]), std::tuple(u16(2), u8(0)));
    EXPECT_EQ(pc.GetAmmunition(2), 0xFFFF); // hitting uses nothing
    // An action the PC lacks has no button: index -1 changes no button state.
    pc.DisableAction(pc.GetActionIndex(1));
    EXPECT_EQ(pc.actionDisabled[0] + pc.actionDisabled[1] + pc.actionDisabled[2], 0);
    EXPECT_EQ(TFElementActorPC::GetActionText(9), u"");
    EXPECT_EQ(TFElementActorPC::GetActionButtonPicture("Paysan A", 2), -1);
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

} // namespace
