// The home camp's panels over the demo game played in the home forest: the skill panel beside the
// pointer (its rows by the character's skill levels) and the requirements row lit by the selection.

#include "DemoGameSuite.h"
#include "VXLibNG/VXInputEvent.h"
#include "VXLibNG/VXThreadedInput.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFSectorProduction.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFGangMember.h"
#include "game/characters/TFPCStatus.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFPartyBar.h"
#include "game/interface/TFWidgetRequirements.h"
#include "game/menus/TFMenuCampaignMap.h"
#include "game/menus/TFMenuLayout.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFPassHook.h"
#include "game/start/TFPointerMessage.h"
#include "game/start/TFSkillPanel.h"
#include "game/world/TFSectorScript.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

class HomeCampPanelsTest : public DemoGameSuite
{
protected:
    void SetUp() override
    {
        StartRun();
        ASSERT_NE(m_run->StartDemoMission(8), nullptr);
        game = m_run->game.get();
        engine = game->GetEngine();
        ASSERT_NE(game->campPanel, nullptr);
        for (u32 i = 0; i < engine->pcs.Size() && !pc; ++i)
            pc = dynamic_cast<TFElementActorPC*>(engine->pcs[i]);
        ASSERT_NE(pc, nullptr);
    }
    void TearDown() override { m_run.reset(); }

    void Send(u32 code, TFElementActorPC* actor)
    {
        TFButtonMessage message(code, actor ? actor->GetHandle() : 0, 0);
        TFMessenger::Instance().Dispatch(message);
    }

    TFGame* game = nullptr;
    TFEngine* engine = nullptr;
    TFElementActorPC* pc = nullptr;
};

TEST_F(HomeCampPanelsTest, TheSkillPanelShowsALevelsRowsBesideThePointerAndNothingAfterwards)
{
    TFSkillPanel& panel = *game->campPanel;
    EXPECT_FALSE(panel.IsEnabled()); // it never takes a click
    EXPECT_TRUE(panel.IsWidgetHidden(&panel.GetOneRowFrame()));
    EXPECT_TRUE(panel.IsWidgetHidden(&panel.GetTwoRowFrame()));
    TFPCStatus& status = *pc->GetPCStatus();
    const bool archer = pc->HasAction(1);
    struct Case
    {
        u32 first, second, shownFirst, shownSecond;
    };
    const Case cases[] = {{0, 19, 1, 1}, {19, 20, 1, 2}, {20, 79, 2, 4}, {80, 100, 5, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first);
        status.SetLevel(0, c.first);
        status.SetLevel(1, c.second);
        Send(BtnActorHover, pc);
        EXPECT_EQ(panel.CountShown(0), c.shownFirst);
        EXPECT_EQ(panel.CountShown(1), archer ? c.shownSecond : 0u);
        EXPECT_EQ(panel.IsWidgetHidden(&panel.GetTwoRowFrame()), !archer);
        EXPECT_EQ(panel.IsWidgetHidden(&panel.GetOneRowFrame()), archer);
    }
    // Beside the pointer, kept inside the screen at its bottom-right corner.
    panel.MoveTo(VXGeoPoint2D(100, 100));
    EXPECT_EQ(panel.GetArea().min, VXGeoPoint2D(125, 110));
    panel.MoveTo(VXGeoPoint2D(639, 479));
    EXPECT_EQ(panel.GetArea().max, VXGeoPoint2D(640, 480));
    EXPECT_EQ(panel.GetOneRowFrame().GetArea().max, VXGeoPoint2D(640, 462));
    Send(BtnActorHoverEnd, nullptr);
    EXPECT_EQ(panel.CountShown(0) + panel.CountShown(1), 0u);
    EXPECT_TRUE(panel.IsWidgetHidden(&panel.GetOneRowFrame()));
    EXPECT_TRUE(panel.IsWidgetHidden(&panel.GetTwoRowFrame()));
}

// The pointer rests on a character, goes onto the camp's alert button, which opens the campaign
// map, and the map closes with the pointer on open ground: the character's skill panel does not
// come back beside the pointer in the frames after.
TEST_F(HomeCampPanelsTest, TheSkillPanelDoesNotComeBackAfterTheCampaignMap)
{
    TFSkillPanel& panel = *game->campPanel;
    // A pointer motion as the input thread gives it: the queued records and the thread's cursor.
    auto moveTo = [this](const VXGeoPoint2D& to)
    {
        const VXGeoPoint2D from = game->GetWidgetManager().GetCursorPosition();
        for (const auto& [offset, moved] :
             {std::pair<u32, float>{VXMOUSE_X, to.x - from.x}, {VXMOUSE_Y, to.y - from.y}})
        {
            VXInputEvent motion;
            motion.kind = VXINPUT_EVENT_MOUSE;
            motion.offset = offset;
            motion.data = static_cast<u16>(static_cast<i16>(moved));
            VXThreadedInput::PushEvent(motion);
        }
        VXThreadedInput::SetCursorPosition(to, VXThreadedInput::GetCursorHotspot());
    };
    const VXGeoBoundingBox2D alert = game->campAlertButton.GetArea();
    // The map window lives only while its screen runs: the passes after it must not reach it.
    TFMenuWindow* map = nullptr;
    bool mapOpened = false;
    TFMenuLayout::SetWindowObserver(
        [&map, &mapOpened](TFMenuWindow* window, bool opened)
        {
            if (opened && dynamic_cast<TFMenuCampaignMap*>(window))
            {
                map = window;
                mapOpened = true;
            }
            else if (!opened && window == map)
                map = nullptr;
        });
    u32 onCharacter = 0, overButton = 1, afterMap = 1;
    game->frameHook = [&](TFGame& g)
    {
        const u32 frame = g.GetActiveFrameCount();
        VXGeoPoint2D onPc;
        // The body stands above the feet' map point.
        if (frame == 3 && engine->MapToScreen(pc->GetMapPoint() - VXGeoVector2D(0, 45), onPc))
            moveTo(onPc);
        else if (frame == 6)
        {
            onCharacter = panel.CountShown(0);
            moveTo(VXGeoPoint2D((alert.min.x + alert.max.x) / 2, (alert.min.y + alert.max.y) / 2));
        }
        else if (frame == 8)
        {
            overButton = panel.CountShown(0);
            g.RequestMissionEndDialog();
            TFPassHook::Set(
                [&map](TFPassHook::Kind)
                {
                    VXThreadedInput::SetCursorPosition(VXGeoPoint2D(30, 60),
                                                       VXThreadedInput::GetCursorHotspot());
                    if (map)
                        map->Close();
                });
        }
        else if (frame == 12)
        {
            afterMap = panel.CountShown(0) + panel.CountShown(1);
            g.requestCode = GameRequestLeave;
        }
    };
    game->Run();
    TFPassHook::Set(nullptr);
    TFMenuLayout::SetWindowObserver(nullptr);
    EXPECT_GT(onCharacter, 0u);
    EXPECT_EQ(overButton, 0u);
    EXPECT_TRUE(mapOpened);
    EXPECT_EQ(afterMap, 0u);
}

TEST_F(HomeCampPanelsTest, TheRequirementsThatTheSelectionMeetsLightUp)
{
    ASSERT_NE(pc->GetProfile(), nullptr);
    const u32 own = pc->GetProfile()->actions[0];
    ASSERT_NE(own, 0u);
    TFMissionProfile profile;
    profile.requiredCharacters = {pc->GetProfile()};
    profile.neededActions = {own, 99};
    TFMission mission(&profile);
    TFWidgetRequirements panel;
    panel.Create(&mission);
    while (engine->selection.GetCount() != 0)
        engine->DeselectActor(*engine->selection.GetAt(0));
    panel.ShowSelection(engine->selection);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(panel.IsWidgetHidden(&panel.GetSlot(i).overlay)) << i;
    engine->SelectActors(pc, false, false);
    panel.ShowSelection(engine->selection);
    EXPECT_FALSE(panel.IsWidgetHidden(&panel.GetSlot(0).overlay)); // the character
    EXPECT_FALSE(panel.IsWidgetHidden(&panel.GetSlot(1).overlay)); // its own action
    EXPECT_TRUE(panel.IsWidgetHidden(&panel.GetSlot(2).overlay));  // nobody's action
}

} // namespace

// Peasants traded for a blazon: a member with more life points than the draw (0-199) goes to the
// candidate pool, any other leaves the gang for good; the blazons grow by the trade.
TEST_F(HomeCampPanelsTest, TradedMembersWithEnoughLifeGoToTheCandidatePool)
{
    TFCampaign& campaign = *TFCampaign::GetInstance();
    while (campaign.GetGang().size() < 2)
        ASSERT_NE(campaign.RecruitMember(65535), nullptr);
    ASSERT_GE(campaign.GetMissions().size(), 2u);
    TFMission& target = campaign.GetMissions().at(1);
    ASSERT_NE(target.profile, nullptr);
    target.profile->peasantsPerBlazon = 1;
    target.profile->blazonTotal = 5;
    target.profile->blazonOffset = 0;
    campaign.ForceMission(target.profile->missionName, target.profile->levelName, false);
    ASSERT_EQ(campaign.GetChosenMission(), &target);
    campaign.SetValue(3, 0);
    // The frail one stands in the camp, selected, with its portrait in the bar.
    auto* traded = dynamic_cast<TFElementActorPC*>(engine->pcs[engine->pcs.Size() - 1]);
    ASSERT_NE(traded, nullptr);
    TFGangMember* frail = traded->GetGangMember();
    ASSERT_NE(frail, nullptr);
    TFGangMember* hardy = campaign.GetGang()[0] != frail ? campaign.GetGang()[0] : campaign.GetGang()[1];
    Send(BtnSelectOnly, traded);
    ASSERT_NE(engine->selection.Find(traded, 1), -1);
    ASSERT_NE(game->partyBar->FindByCharacter(traded), nullptr);
    hardy->SetHealth(250);
    frail->SetHealth(0);
    campaign.ClearNextMissionTeam();
    campaign.AddToNextMissionTeam(hardy);
    campaign.AddToNextMissionTeam(frail);

    game->TradePeasantsForBlazons();

    const auto has = [](const std::vector<TFGangMember*>& list, const TFGangMember* member)
    { return std::find(list.begin(), list.end(), member) != list.end(); };
    EXPECT_FALSE(has(campaign.GetGang(), hardy));
    EXPECT_TRUE(has(campaign.GetCandidatePool(), hardy));
    EXPECT_FALSE(has(campaign.GetGang(), frail));
    EXPECT_FALSE(has(campaign.GetCandidatePool(), frail));
    EXPECT_TRUE(campaign.GetNextMissionTeam().empty());
    EXPECT_EQ(campaign.GetValue(3), 2);
    // Its PC leaves the camp: out of the selection and of the party bar, unavailable, out of the world.
    EXPECT_EQ(engine->selection.Find(traded, 1), -1);
    EXPECT_EQ(game->partyBar->FindByCharacter(traded), nullptr);
    EXPECT_EQ(traded->available, 0);
    EXPECT_EQ(traded->inWorld, 0);
}

// A team member who left the gang after joining the team (traded before, or gone for good) is
// not traded again and buys no blazon: only the one still in the gang pays.
TEST_F(HomeCampPanelsTest, AMemberWhoLeftTheGangIsNotTradedAndPaysNothing)
{
    TFCampaign& campaign = *TFCampaign::GetInstance();
    while (campaign.GetGang().size() < 3)
        ASSERT_NE(campaign.RecruitMember(65535), nullptr);
    TFMission& target = campaign.GetMissions().at(1);
    ASSERT_NE(target.profile, nullptr);
    target.profile->peasantsPerBlazon = 1;
    target.profile->blazonTotal = 5;
    target.profile->blazonOffset = 0;
    campaign.ForceMission(target.profile->missionName, target.profile->levelName, false);
    campaign.SetValue(3, 0);
    TFGangMember* gone = campaign.GetGang()[1];
    TFGangMember* stays = campaign.GetGang()[2];
    stays->SetHealth(0);
    campaign.ClearNextMissionTeam();
    ASSERT_TRUE(campaign.AddToNextMissionTeam(gone));
    ASSERT_TRUE(campaign.AddToNextMissionTeam(stays));
    campaign.MoveToCandidatePool(gone);
    EXPECT_EQ(campaign.GetBlazonTradeCount(), 1u);

    game->TradePeasantsForBlazons();

    EXPECT_EQ(campaign.GetValue(3), 1);
    EXPECT_EQ(campaign.GetCandidatePool(), std::vector<TFGangMember*>{gone});
    EXPECT_FALSE(campaign.IsGangMember(stays));
    EXPECT_TRUE(campaign.GetNextMissionTeam().empty());
}

// "Start mission" confirmed in the camp (command 41 outside the blazon trade): the mission picked
// on the map leaves it, the PC standing in a production zone stays behind as
// its worker, and the game is left for the mission.
TEST_F(HomeCampPanelsTest, SettingOffClosesThePickedMissionAndLeavesTheZonesWorkersBehind)
{
    TFCampaign& campaign = *TFCampaign::GetInstance();
    campaign.UpdateAccessibleMissions();
    const std::vector<TFMission*> open = campaign.GetAccessibleMissions();
    ASSERT_FALSE(open.empty());
    TFMission* picked = open[0];
    picked->age = 3;
    campaign.SetChosenMission(picked);
    TFSectorProduction* production = campaign.GetProduction(0);
    ASSERT_NE(production, nullptr);
    TFSectorScript zone;
    zone.Place(pc);
    production->SetZone(&zone, 100);
    game->campaignInterface = 0;

    TFCommandMessage confirm(CmdConfirmMissionButtonA);
    TFMessenger::Instance().Dispatch(confirm);

    EXPECT_EQ(game->requestCode, GameRequestLeave);
    const auto& after = campaign.GetAccessibleMissions();
    EXPECT_EQ(std::find(after.begin(), after.end(), picked), after.end());
    EXPECT_EQ(picked->age, 0);
    EXPECT_EQ(campaign.GetChosenMission(), picked);
    EXPECT_EQ(production->zone, nullptr);
    ASSERT_EQ(production->workers.size(), 1u);
    EXPECT_EQ(production->workers[0].member, pc->GetGangMember());
}
