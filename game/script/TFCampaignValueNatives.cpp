/*
 * Gives scripts access to campaign state: team and mission requirements, blazons, custom values,
 * ransom money, relics and recruits. Queries read the campaign singleton and mostly answer 0 when
 * something is missing, so a script can't tell that from a real 0. Blazons have their state in two
 * places, the inWorld byte of the object and the campaign's running total, and WinBlazon and
 * LoseBlazon change the byte before the total. PCs in the level and gang members in the campaign
 * are separate objects, which the engine's find methods and GetGangMember connect.
 */
#include "game/script/TFCampaignValueNatives.h"

#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFGangMember.h"
#include "game/characters/TFHumanStatus.h"
#include "game/elements/TFElementObject.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFNativeChecks.h"
#include "game/script/TFNativeTable.h"
#include "game/start/TFGame.h"
#include "game/start/TFStartupRecord.h"

// Named, so that its helpers stay apart from other sources' in the unity build.
namespace campaign_value_natives
{

using C = TFNativeChecks;

// Slots of the campaign's value list, except kHomeCamp, which is a mission location. Custom values
// take 20 slots from 7 on, so script index 0 is slot 7 and index 19 is slot 26.
constexpr u32 kRansom = 1, kBlazons = 3, kFirstCustom = 7, kCustomCount = 20, kHomeCamp = 8;
// These are item indices of objects, not campaign values: relic 0 is item 26 and relic 6 is item
// 32.
constexpr u32 kFirstRelic = 26, kRelicCount = 7;

TFElementActorPC* PCOf(TFElement* element)
{
    // The null test comes first, so callers may pass the result of ElementOf straight in.
    return element && (element->kind & 15) == ElementPC ? dynamic_cast<TFElementActorPC*>(element) : nullptr;
}

const TFMissionProfile* ChosenProfile(const TFCampaign* campaign)
{
    // Null stands for no campaign, no chosen mission or a mission without a profile. A non-null
    // result therefore also proves that the campaign passed in was not null.
    const TFMission* chosen = campaign ? campaign->GetChosenMission() : nullptr;
    return chosen ? chosen->profile : nullptr;
}


// --- The next mission's team and requirements (163, 164, 167-172) ---

u32 GetNumberOfTeamMembers(VMNativeArgs*)
{
    const TFCampaign* campaign = TFCampaign::GetInstance();
    return campaign ? static_cast<u32>(campaign->GetNextMissionTeam().size()) : 0;
}

u32 GetTeamMemberPC(VMNativeArgs* args)
{
    auto [index] = TFNativeTable::Pop<1>(args);
    const TFCampaign* campaign = TFCampaign::GetInstance();
    // The index is unsigned, so a script's -1 becomes 4294967295 and fails this test, as does
    // index 3 in a team of three.
    if (!campaign || index >= campaign->GetNextMissionTeam().size())
        return 0;
    const TFEngine* engine = TFEngine::GetInstance();
    return engine ? C::HandleOf(engine->FindPCByProfile(campaign->GetNextMissionTeam()[index])) : 0;
}

u32 GetNumberOfRequiredCharacters(VMNativeArgs*)
{
    const TFMissionProfile* chosen = ChosenProfile(TFCampaign::GetInstance());
    return chosen ? static_cast<u32>(chosen->requiredCharacters.size()) : 0;
}

u32 GetRequiredCharacterPC(VMNativeArgs* args)
{
    auto [index] = TFNativeTable::Pop<1>(args);
    const TFMissionProfile* chosen = ChosenProfile(TFCampaign::GetInstance());
    if (!chosen || index >= chosen->requiredCharacters.size())
        return 0;
    // The requirement names a character, while the script wants the PC standing in the level, so
    // the engine searches by character.
    const TFEngine* engine = TFEngine::GetInstance();
    return engine ? C::HandleOf(engine->FindPCByCharacter(chosen->requiredCharacters[index])) : 0;
}

u32 IsRequiredCharacter(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    const TFMissionProfile* chosen = ChosenProfile(TFCampaign::GetInstance());
    TFElementActorPC* pc = PCOf(C::ElementOf(handle));
    if (!chosen || !pc)
        return 0;
    for (const TFCharacterProfile* character : chosen->requiredCharacters)
        if (character == pc->GetProfile())
            return 1;
    return 0;
}

u32 IsNextMissionTeamComplete(VMNativeArgs*)
{
    const TFCampaign* campaign = TFCampaign::GetInstance();
    const TFMissionProfile* chosen = ChosenProfile(campaign);
    // Past this test the campaign is known to exist, so it is dereferenced below without a test of
    // its own.
    if (!chosen)
        return 0;
    // The required characters first, then the actions the start slots need.
    const std::vector<TFGangMember*>& team = campaign->GetNextMissionTeam();
    for (const TFCharacterProfile* character : chosen->requiredCharacters)
        if (!TFCampaign::IsProfileInTeam(character, team))
            return 0;
    // Needed actions are asked for one at a time and not counted, so the same action listed twice
    // does not demand two members. With both lists empty, the team counts as complete.
    for (u32 action : chosen->neededActions)
        if (!TFCampaign::TeamHasAction(action, team))
            return 0;
    return 1;
}

u32 GetPreviousMissionID(VMNativeArgs*)
{
    const TFCampaign* campaign = TFCampaign::GetInstance();
    const TFMission* previous = campaign ? campaign->GetPreviousMission() : nullptr;
    // 0 stands for no campaign, no previous mission or a mission without a profile.
    return previous && previous->profile ? previous->profile->id : 0;
}

u32 GetChosenMissionID(VMNativeArgs*)
{
    const TFMissionProfile* chosen = ChosenProfile(TFCampaign::GetInstance());
    return chosen ? chosen->id : 0;
}

u32 IsCampaignMode(VMNativeArgs*)
{
    const TFGame* game = TFGame::GetInstance();
    return game && game->campaignInterface ? 1 : 0;
}

u32 GetHQMissionValue(VMNativeArgs*)
{
    const TFCampaign* campaign = TFCampaign::GetInstance();
    const TFMission* current = campaign ? campaign->GetCurrentMission() : nullptr;
    // The current mission must take place at the home camp, although the answer comes from the
    // chosen mission. Elsewhere the call is reported and gives 0.
    if (!current || !current->profile || current->profile->location != kHomeCamp)
    {
        C::Report("Script error: Trying to call a method of the HQ from a non HQ mission. You are fired !");
        return 0;
    }
    const TFMissionProfile* chosen = ChosenProfile(campaign);
    // While no mission is chosen, the answer is 5 slots.
    return chosen ? chosen->pcSlotCount : 5;
}

u32 WasRecruitedFromPool(VMNativeArgs*)
{
    const TFCampaign* campaign = TFCampaign::GetInstance();
    return campaign && campaign->GetRecruitedFromPool() ? 1 : 0;
}

// --- Blazons (178, 179, 223, 234) ---

// A blazon is an object whose state word is its value; its active byte says it is still to win.
TFElementObject* BlazonOf(u32 handle)
{
    TFElement* element = C::ElementOf(handle);
    // Objects are told by the low two bits of the kind word, where PCOf compares four. Using one
    // mask for the other would sort elements wrongly.
    return element && (element->kind & 3) == ElementObject ? dynamic_cast<TFElementObject*>(element) : nullptr;
}

bool LevelNamedAtStart()
{
    return !g_startupRecord.directLevelName.empty();
}

void RefreshBlazons(bool rebuild)
{
    // A level named directly at start gets no panel update, whoever calls.
    if (LevelNamedAtStart())
        return;
    if (TFGame* game = TFGame::GetInstance())
    {
        game->RebuildCampaignPanel();
        if (rebuild)
            game->UpdateBlazonNumber(nullptr, nullptr, nullptr, false);
    }
}

u32 WinBlazon(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElementObject* blazon = BlazonOf(handle);
    if (!blazon)
    {
        C::Report("Script Error: the supplied parameters is not a blazon in WinBlazon !");
        return 0;
    }
    // This guard makes a blazon count once: a second win is reported and adds nothing until
    // LoseBlazon puts the blazon back.
    if (!blazon->inWorld)
    {
        C::Report("Script Error: in WinBlazon, the blazon was already won !");
        return 0;
    }
    // The object is marked as won before the campaign is looked up, so IsBlazonWon answers 1 even
    // without a campaign.
    blazon->inWorld = 0;
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (!campaign)
        return 0;
    // The blazon's value must be added before the total is compared, or the last blazon could not
    // end the mission. With a total of 3, a blazon of state 2 and a blazonTotal of 5, the sum
    // reaches 5 and WinMission is called.
    campaign->AddValue(kBlazons, blazon->GetState());
    const TFMission* current = campaign->GetCurrentMission();
    if (current && current->profile && current->profile->type == 1 &&
        campaign->GetValue(kBlazons) >= static_cast<i32>(current->profile->blazonTotal))
        if (TFEngine* engine = TFEngine::GetInstance())
            engine->WinMission(true);
    RefreshBlazons(true);
    return 0;
}

u32 LoseBlazon(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElementObject* blazon = BlazonOf(handle);
    if (!blazon)
    {
        C::Report("Script Error : in LoseBlazon the blazon pointer was null!");
        return 0;
    }
    // A blazon still in the world was not won, so there is no value to take back; the call ends
    // without a report.
    if (blazon->inWorld)
        return 0;
    blazon->inWorld = 1;
    if (TFCampaign* campaign = TFCampaign::GetInstance(); campaign && !LevelNamedAtStart())
        campaign->SubtractValue(kBlazons, blazon->GetState());
    // The panel is rebuilt, but with false the blazon number is not updated as it is after a win.
    RefreshBlazons(false);
    return 0;
}

u32 IsBlazonWon(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElementObject* blazon = BlazonOf(handle);
    if (!blazon)
    {
        C::Report("Script Error : in LoseBlazon the blazon pointer was null!");
        return 0;
    }
    // The answer is the reverse of the inWorld byte, so it reflects the object and not the
    // campaign's total.
    return blazon->inWorld ? 0 : 1;
}

u32 HasEnoughBlazons(VMNativeArgs*)
{
    const TFCampaign* campaign = TFCampaign::GetInstance();
    // The goal here is the campaign's special target, not the blazonTotal of the current mission
    // that WinBlazon compares with.
    return campaign && campaign->GetValue(kBlazons) >= static_cast<i32>(campaign->GetSpecialBlazonTarget()) ? 1 : 0;
}

// --- Values and money (195, 196, 236, 237) ---

u32 GetCampaignCustomValue(VMNativeArgs* args)
{
    auto [index] = TFNativeTable::Pop<1>(args);
    // The cast to signed makes a script's -1 fall below the range. Accepted indices run from 0 to
    // 19, which keeps scripts away from slots such as the ransom in slot 1.
    if (!C::Range(static_cast<i32>(index), 0, kCustomCount - 1, "Script error: trying to access an invalid campaign value."))
        return 0;
    const TFCampaign* campaign = TFCampaign::GetInstance();
    return campaign ? static_cast<u32>(campaign->GetValue(index + kFirstCustom)) : 0;
}

u32 SetCampaignCustomValue(VMNativeArgs* args)
{
    auto [index, value] = TFNativeTable::Pop<2>(args);
    if (!C::Range(static_cast<i32>(index), 0, kCustomCount - 1,
                  "Script error: trying to access an invalid campaign custom value."))
        return 0;
    // The word is stored as a signed number, so 0xFFFFFFFF becomes -1, and GetCampaignCustomValue
    // hands the same bits back.
    if (TFCampaign* campaign = TFCampaign::GetInstance())
        campaign->SetValue(index + kFirstCustom, static_cast<i32>(value));
    return 0;
}

u32 GetRansomMoney(VMNativeArgs*)
{
    const TFCampaign* campaign = TFCampaign::GetInstance();
    if (!campaign)
    {
        C::Report("Script Error: in GetRansomMoney, you are not in campaign mode.");
        // The script receives -1 as the word 0xFFFFFFFF, which keeps a missing campaign apart from
        // a ransom of 0.
        return static_cast<u32>(-1);
    }
    return static_cast<u32>(campaign->GetValue(kRansom));
}

u32 SetRansomMoney(VMNativeArgs* args)
{
    auto [money] = TFNativeTable::Pop<1>(args);
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (!campaign)
    {
        C::Report("Script Error: in SetRansomMoney, you are not in campaign mode.");
        return 0;
    }
    // This replaces the whole amount; to add money, a script must read the old amount first.
    campaign->SetValue(kRansom, static_cast<i32>(money));
    return 0;
}

// --- Relics and the gang (215, 232, 241) ---

u32 GetRelic(VMNativeArgs* args)
{
    auto [index] = TFNativeTable::Pop<1>(args);
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine || index >= kRelicCount)
        return 0;
    // The first match in list order wins. Elements out of the world are skipped, so 0 can also
    // mean that the relic exists but no longer lies in the level. Index 2, for example, looks for
    // item 28.
    for (u32 i = 0; i < engine->allElements.Size(); ++i)
    {
        TFElement* element = engine->allElements[i];
        auto* object = element && element->inWorld && (element->kind & 3) == ElementObject
                           ? dynamic_cast<TFElementObject*>(element)
                           : nullptr;
        if (object && object->GetItemIndex() == kFirstRelic + index)
            return C::HandleOf(object);
    }
    return 0;
}

u32 AddToGang(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElementActorPC* pc = PCOf(C::ElementOf(handle));
    // An element that is no PC and a PC without a gang member get the same report, before campaign
    // or engine is asked for.
    if (!pc || !pc->GetGangMember())
    {
        C::Report("OULALA ! Script error ! Are you trying to add a background animation to Tavish's gang ?");
        return 0;
    }
    TFCampaign* campaign = TFCampaign::GetInstance();
    TFEngine* engine = TFEngine::GetInstance();
    if (!campaign || !engine)
        return 0;
    // AddPCToGang does the joining itself; its false answer is what triggers the report.
    if (!engine->AddPCToGang(*pc))
        C::Report("OULALA ! Script error ! Are you trying to add a PC a second time to Tavish's gang ?");
    return 0;
}

u32 SetRecruitSkills(VMNativeArgs* args)
{
    auto [character, level0, level1] = TFNativeTable::Pop<3>(args);
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (!campaign)
        return 0;
    // Characters are counted from 1; 0 names a recruit drawn at random, and so does a number past
    // every character.
    const u16 index =
        character == 0 || character > 0xFFFF ? TFCampaign::kAnyRecruit : static_cast<u16>(character - 1);
    TFGangMember* member = campaign->RecruitMember(index);
    // Without a recruit there is nobody to take the levels, and the script is not told: the answer
    // is 0 either way.
    if (member)
    {
        member->SetLevel(0, level0);
        member->SetLevel(1, level1);
    }
    return 0;
}

} // namespace campaign_value_natives

void TFCampaignValueNatives::Bind()
{
    using namespace campaign_value_natives;
    // The row numbers are spread over the table and must stay unique, because other natives hold
    // the rows in between, such as 165 and 166 for changing the team.
    TFNativeTable::Bind(163, &GetNumberOfTeamMembers);
    TFNativeTable::Bind(164, &GetTeamMemberPC);
    TFNativeTable::Bind(167, &GetNumberOfRequiredCharacters);
    TFNativeTable::Bind(168, &GetRequiredCharacterPC);
    TFNativeTable::Bind(169, &IsRequiredCharacter);
    TFNativeTable::Bind(170, &IsNextMissionTeamComplete);
    TFNativeTable::Bind(171, &GetPreviousMissionID);
    TFNativeTable::Bind(172, &GetChosenMissionID);
    TFNativeTable::Bind(173, &IsCampaignMode);
    TFNativeTable::Bind(174, &GetHQMissionValue);
    TFNativeTable::Bind(178, &WinBlazon);
    TFNativeTable::Bind(179, &LoseBlazon);
    TFNativeTable::Bind(195, &GetCampaignCustomValue);
    TFNativeTable::Bind(196, &SetCampaignCustomValue);
    TFNativeTable::Bind(215, &GetRelic);
    TFNativeTable::Bind(223, &IsBlazonWon);
    TFNativeTable::Bind(232, &AddToGang);
    TFNativeTable::Bind(234, &HasEnoughBlazons);
    TFNativeTable::Bind(236, &GetRansomMoney);
    TFNativeTable::Bind(237, &SetRansomMoney);
    TFNativeTable::Bind(241, &SetRecruitSkills);
    TFNativeTable::Bind(261, &WasRecruitedFromPool);
}
