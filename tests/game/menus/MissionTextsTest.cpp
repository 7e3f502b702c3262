// The texts that stop a mission (popup texts, dialogues, the debriefing) over the demo mission's
// running game, driven through the input queue one key per three passes of the menus' loop.

#include "DemoGameSuite.h"
#include "VXLibNG/VXInputEvent.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFMinimap.h"
#include "game/menus/TFLevelTexts.h"
#include "game/menus/TFMenuDebriefing.h"
#include "game/menus/TFMenuDialogue.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuPopupText.h"
#include "game/script/TFLevelRecord.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFMessageListener.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFPassHook.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace
{

constexpr u8 kEscapeKey = 1, kReturnKey = 28, kKeypadEnterKey = 156;

// One window of a menu as it closed: its kind and what it showed.
struct Shown
{
    std::string kind;
    std::u16string text;
    u32 picture = 0;
};

class MissionTextsTest : public DemoGameSuite
{
protected:
    void SetUp() override
    {
        StartRun();
        ASSERT_NE(m_run->StartDemoMission(), nullptr);
        TFPopupReset();
        TFMenuLayout::SetWindowObserver(
            [this](TFMenuWindow* window, bool opened)
            {
                if (opened)
                {
                    ++opened_;
                    return;
                }
                if (auto* popup = dynamic_cast<TFMenuPopupText*>(window))
                    shown.push_back({"popup", popup->GetTextWidget().GetText(), popup->GetPictureResource()});
                else if (auto* dialogue = dynamic_cast<TFMenuDialogue*>(window))
                    shown.push_back({"dialogue", dialogue->GetSentence().GetText(),
                                     dialogue->GetSpeaker().GetRenderer().GetResourceId()});
                else if (auto* page = dynamic_cast<TFMenuDebriefing*>(window))
                    shown.push_back({!page->IsWidgetHidden(&page->GetRestartButton()) ? "offer" : "page", page->GetBodyText(), 0});
                else
                    shown.push_back({"other", u"", 0});
            });
    }
    void TearDown() override
    {
        TFPassHook::Set(nullptr);
        TFMenuLayout::SetWindowObserver(nullptr);
        TFLevelTexts::SetRecordOverride(nullptr);
        g_windowDestroyed = 0;
        m_run.reset();
    }
    static void TFPopupReset() { TFMenuPopupText::ResetLastShownTime(); }

    // Presses the keys in turn inside the menus: down on one pass, up on the next, three passes
    // apart; the sentence texts each pass shows are kept. A loop that runs away is ended.
    void PressInMenus(std::vector<u8> keys)
    {
        passes = 0;
        TFPassHook::Set(
            [this, keys](TFPassHook::Kind kind)
            {
                if (kind != TFPassHook::kMenu)
                    return;
                const u32 key = passes / 3, phase = passes % 3;
                if (key < keys.size() && phase < 2)
                {
                    VXInputEvent event;
                    event.kind = VXINPUT_EVENT_KEYBOARD;
                    event.offset = keys[key];
                    event.data = phase == 0 ? 0x80 : 0;
                    VXThreadedInput::PushEvent(event);
                }
                if (++passes > 300)
                    g_windowDestroyed = 1;
            });
    }

    u32 passes = 0;
    int opened_ = 0;
    std::vector<Shown> shown;
};

TEST_F(MissionTextsTest, APopupTextRunsOverPagesThatEachKeyTurnsAndKeepsItsPicture)
{
    // The demo's second popup text needs more than one page beside its picture; each of the
    // three keys turns one, and the pages together hold the whole text.
    for (u8 key : {kReturnKey, kKeypadEnterKey, kEscapeKey})
    {
        SCOPED_TRACE(key);
        shown.clear();
        PressInMenus({key, key, key, key, key});
        TFMenuPopupText::ShowPopupText(1);
        ASSERT_GE(shown.size(), 2u);
        std::u16string whole;
        for (const Shown& page : shown)
        {
            EXPECT_EQ(page.kind, "popup");
            EXPECT_EQ(page.picture, 164u);
            whole += page.text;
        }
        EXPECT_NE(shown[1].text, shown[0].text);
        EXPECT_EQ(whole.rfind(u"A carter's note", 0), 0u);
        EXPECT_NE(whole.find(u"came for the fair."), std::u16string::npos);
        EXPECT_LT(passes, 300u);
    }
    // The first popup text has picture 0: one page, no picture.
    shown.clear();
    PressInMenus({kReturnKey});
    TFMenuPopupText::ShowPopupText(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].picture, 0u);
}

TEST_F(MissionTextsTest, PopupTextsOfOneTickShareOneDimmedPictureUntilALoadResetsIt)
{
    EXPECT_TRUE(TFMenuPopupText::IsFirstInTick());
    PressInMenus({kReturnKey});
    TFMenuPopupText::ShowPopupText(0);
    EXPECT_EQ(TFMenuPopupText::GetLastShownTime(), static_cast<i32>(m_run->game->GetEngine()->GetTick()));
    EXPECT_FALSE(TFMenuPopupText::IsFirstInTick()); // a second text now is shown over the same picture
    TFMenuPopupText::ResetLastShownTime();
    EXPECT_TRUE(TFMenuPopupText::IsFirstInTick());
    // An empty text shows nothing and still counts as shown.
    TFMenuPopupText::ShowText(u"", "", 1);
    EXPECT_TRUE(shown.size() == 1u);
    EXPECT_FALSE(TFMenuPopupText::IsFirstInTick());
}

TEST_F(MissionTextsTest, MissingPopupRecordsResourcesAndEntriesShowTheirOwnTexts)
{
    TFLevelRecord record(99);
    record.popupText = 2032;
    record.popupPictures = {0};
    TFLevelTexts::SetRecordOverride(&record);
    EXPECT_EQ(TFMenuPopupText::GetPopupText(7), u"Invalid popup text ID...");
    EXPECT_EQ(TFMenuPopupText::GetPopupPicture(0), 0u);
    EXPECT_EQ(TFMenuPopupText::GetPopupPicture(1), 164u); // beyond the table: the default picture
    record.popupText = 777777;
    EXPECT_EQ(TFMenuPopupText::GetPopupText(0), u"Unable to find the text...");
}

TEST_F(MissionTextsTest, ASequenceElementOfCode16ShowsItsPopupFinishesAndForgetsHeldClicks)
{
    struct Commands : TFMessageListener
    {
        void ProcessMessage(TFMessage& message) override
        {
            if (message.Is(TFMessageKind::Command))
                codes.push_back(static_cast<TFCommandMessage&>(message).code);
        }
        std::vector<u32> codes;
    } commands;
    TFMessenger::Instance().AddListener(&commands);
    TFSequenceElementGeneric element(1, 16, nullptr);
    element.SetParam(20, 1);
    PressInMenus({kReturnKey, kReturnKey, kReturnKey, kReturnKey, kReturnKey});
    m_run->game->GetEngine()->ExecuteSequenceElement(&element);
    TFMessenger::Instance().RemoveListener(&commands);
    EXPECT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0].picture, 164u);
    EXPECT_TRUE(element.IsFinal());
    EXPECT_NE(std::find(commands.codes.begin(), commands.codes.end(), static_cast<u32>(CmdResetInput)),
              commands.codes.end());
}

TEST_F(MissionTextsTest, ADialogueShowsEachSentenceWithItsSpeakerAndEndsAfterTheLast)
{
    PressInMenus({kReturnKey, kReturnKey, kReturnKey});
    TFMenuDialogue::PlayDialogueById(0);
    // One window; it closed on the third sentence, spoken by speaker 20, shown as speaker 15.
    EXPECT_EQ(opened_, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.rfind(u"Whoever drew it", 0), 0u);
    EXPECT_EQ(shown[0].picture, 267u);

    // Escape leaves on the first sentence.
    shown.clear();
    PressInMenus({kEscapeKey});
    TFMenuDialogue::PlayDialogueById(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.rfind(u"Tavish, look", 0), 0u);
    EXPECT_EQ(shown[0].picture, 258u);

    // An unknown dialogue says so on every step until it is closed.
    shown.clear();
    PressInMenus({kReturnKey, kReturnKey, kEscapeKey});
    TFMenuDialogue::PlayDialogueById(5);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"Invalid dialogue ID...");
}

TEST_F(MissionTextsTest, ADialogueWithoutSentencesOpensNoWindow)
{
    TFLevelRecord record(99);
    record.dialogues.resize(1);
    TFLevelTexts::SetRecordOverride(&record);
    PressInMenus({});
    TFMenuDialogue::PlayDialogueById(0);
    EXPECT_EQ(opened_, 0);
    EXPECT_EQ(passes, 0u);
}

TEST_F(MissionTextsTest, TheMouthFollowsTheStreamAndMovesAtRandomAfterThreeStillTicks)
{
    const std::pair<float, u32> levels[] = {{0.0f, 0}, {0.0099f, 0}, {0.01f, 1}, {0.02f, 2}, {0.1499f, 2},
                                            {0.15f, 3}, {0.2999f, 3}, {0.3f, 4}, {2.0f, 4}};
    for (const auto& [level, mouth] : levels)
        EXPECT_EQ(TFMenuDialogue::MouthState(level), mouth) << level;
    EXPECT_EQ(TFMenuDialogue::SpeakerPortrait(0), 258u);
    EXPECT_EQ(TFMenuDialogue::SpeakerPortrait(12), 252u);
    EXPECT_EQ(TFMenuDialogue::SpeakerPortrait(20), 267u);

    // Without a stream the level is 0: the closed mouth counts up, the third still tick draws
    // 0 or 1 and starts the count again.
    TFMenuLayout layout(0, 0, false, false, nullptr);
    TFMenuDialogue menu(&layout, 0);
    ASSERT_TRUE(menu.Initialize());
    for (u32 tick = 1; tick <= 2; ++tick)
    {
        menu.UpdateMouth();
        EXPECT_EQ(menu.GetSameMouthCount(), tick);
        EXPECT_EQ(menu.GetSpeaker().GetStateValue(), 0u);
    }
    menu.UpdateMouth();
    EXPECT_EQ(menu.GetSameMouthCount(), 0u);
    EXPECT_LE(menu.GetSpeaker().GetStateValue(), 1u);
}

TEST_F(MissionTextsTest, TheFairByDayAndByNightEachHaveTheirMapTextsTalkAndDebriefings)
{
    // The campaign map shows a mission's title (0), marker text (1) and description (2); the
    // fair by night has a goal of its own, so it holds neither the day's talk nor its notes, and
    // tells its own outcome.
    TFEngine* engine = m_run->game->GetEngine();
    // Copies: loading a record may move the ones loaded before.
    const TFLevelRecord* found = engine->GetMissionResources('H' | 'F' << 8);
    ASSERT_NE(found, nullptr);
    const TFLevelRecord dayRecord = *found;
    found = engine->GetMissionResources('H' | 'N' << 8);
    ASSERT_NE(found, nullptr);
    const TFLevelRecord nightRecord = *found;
    const TFLevelRecord* day = &dayRecord;
    const TFLevelRecord* night = &nightRecord;
    VXResourceManager* resources = VXResourceManager::GetInstance();
    for (u32 i = 0; i < 3; ++i)
    {
        std::u16string dayText, nightText;
        ASSERT_TRUE(resources->GetText(day->missionText, i, dayText));
        ASSERT_TRUE(resources->GetText(night->missionText, i, nightText));
        EXPECT_FALSE(nightText.empty());
        EXPECT_NE(nightText, dayText) << i;
    }
    EXPECT_EQ(day->dialogues.size(), 1u);
    EXPECT_TRUE(night->dialogues.empty());
    EXPECT_NE(night->popupText, day->popupText);
    EXPECT_EQ(std::tuple(night->wonTextCount, night->lostTextCount), std::tuple(2u, 2u));
    EXPECT_NE(night->wonText, day->wonText);
    EXPECT_NE(night->lostText, day->lostText);
}

TEST_F(MissionTextsTest, DebriefingTextsComeFromTheWonOrLostResourceOrSayWhatIsMissing)
{
    EXPECT_EQ(TFMenuDebriefing::GetDebriefingText(1, true).rfind(u"The carter", 0), 0u);
    EXPECT_EQ(TFMenuDebriefing::GetDebriefingText(0, false).rfind(u"Tavish went down", 0), 0u);
    EXPECT_EQ(TFMenuDebriefing::GetDebriefingText(2, true), u"Invalid debriefing ID...");
    TFLevelRecord record(99);
    TFLevelTexts::SetRecordOverride(&record);
    EXPECT_EQ(TFMenuDebriefing::GetDebriefingText(0, true), u"Unable to find the resource...");
}

TEST_F(MissionTextsTest, TheDebriefingShowsItsTextThenTheStatisticsAndRestartWithoutSaveOnlyTurnsThePage)
{
    // Won text 0 on one page with the offer, then the statistics page.
    PressInMenus({kReturnKey, kReturnKey});
    TFMenuDebriefing::ShowDebriefing(0, true, true);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, "offer");
    EXPECT_EQ(shown[0].text.rfind(u"The miller is out", 0), 0u);
    EXPECT_EQ(shown[1].text, m_run->game->GetEngine()->missionStat.GetReportText(0));
    EXPECT_FALSE(TFMenuDebriefing::IsLeaveRequested());
    EXPECT_EQ(TFMenuDebriefing::GetRequest().first, 0u);

    // The review: without the offer, the lost texts first, then the won texts.
    shown.clear();
    PressInMenus({kReturnKey, kReturnKey, kReturnKey, kReturnKey});
    TFMenuDebriefing::ShowAllDebriefings();
    ASSERT_EQ(shown.size(), 4u);
    for (const Shown& page : shown)
        EXPECT_EQ(page.kind, "page");
    EXPECT_EQ(shown[1].text.rfind(u"A villager lies dead", 0), 0u);
    EXPECT_EQ(shown[3].text.rfind(u"The carter", 0), 0u);
}

TEST_F(MissionTextsTest, RestartLeavesWithTheRestartSavegameOnlyWhenOfferedAndOneExists)
{
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    const std::string base = profiles.GetBaseFolder();
    profiles.Reset();
    profiles.SetBaseFolder("Data\\Savegame");
    platform::FileSystem::CreateDirectory("Data\\Savegame");
    profiles.Load();
    if (!profiles.GetCurrentProfile())
        profiles.SetCurrentProfileAt(0);
    TFPlayerProfile* profile = profiles.GetCurrentProfile();
    ASSERT_NE(profile, nullptr);

    TFMenuLayout layout(0, 0, false, false, nullptr);
    auto clickRestart = [&layout](bool offer)
    {
        TFMenuDebriefing page(&layout, u"The fair is over.", true, offer);
        page.Initialize();
        EXPECT_EQ(page.IsWidgetHidden(&page.GetRestartButton()), !offer);
        EXPECT_EQ(page.IsWidgetHidden(&page.GetLoadButton()), !offer);
        VXWidgetEvent click;
        click.kind = VXEVENT_CLICK;
        click.sender = static_cast<VXWidget*>(&page.GetRestartButton());
        page.OnEvent(&click);
    };
    TFMenuDebriefing::ShowDebriefingList({}, true, true); // clears the request
    clickRestart(true); // no "Restart" savegame yet: the page only closes
    EXPECT_FALSE(TFMenuDebriefing::IsLeaveRequested());
    TFSaveGame* restart = profile->AddSaveGame(u"Restart", "Restart");
    ASSERT_NE(restart, nullptr);
    clickRestart(false); // not offered
    EXPECT_FALSE(TFMenuDebriefing::IsLeaveRequested());
    clickRestart(true);
    EXPECT_TRUE(TFMenuDebriefing::IsLeaveRequested());
    EXPECT_EQ(TFMenuDebriefing::GetRequest(), std::make_pair(TFMenuDebriefing::kLoadRequest, restart));

    profiles.Reset();
    profiles.SetBaseFolder(base);
}

TEST_F(MissionTextsTest, SequenceElementsOfCode9ShowAndHideTheMinimapAtOnceAndAMissionEndHidesIt)
{
    TFGame& game = *m_run->game;
    TFEngine& engine = *game.GetEngine();
    ASSERT_NE(game.minimap, nullptr);
    for (u8 show : {1, 0, 1})
    {
        TFSequenceElementGeneric element(1, 9, nullptr);
        element.SetParamByte(22, show);
        engine.ExecuteSequenceElement(&element);
        EXPECT_EQ(game.minimap->IsExpanded(), show != 0);
        EXPECT_FALSE(game.minimap->IsAnimating());
        EXPECT_TRUE(element.IsFinal());
    }
    engine.endLostRequest = 1;
    EXPECT_EQ(engine.Tick(), 3u);
    EXPECT_FALSE(game.minimap->IsExpanded());
}

} // namespace
