/*
 * Connects level scripts to the campaign: the team for the next mission, the camp's production and
 * the debriefing. The team rows turn a handle into a PC, change the team by that PC's gang member
 * and then refresh the campaign panel. The production rows look up a production by index and give
 * it a zone or a drop point. The campaign, game and engine singletons are fetched anew in a call
 * and may be null, so each use is tested first.
 */
#include "game/script/TFCampaignNatives.h"

#include "VirtualMachine/VMReport.h"
#include "game/campaign/TFCampaign.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFElement.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScriptHandles.h"
#include "game/start/TFGame.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFEngineProductionWorld.h"
#include "game/menus/TFMenuPopupText.h"
#include "game/world/TFLocation.h"
#include "game/world/TFSectorScript.h"

namespace
{

// The PC behind a handle, by its kind word alone; anything else is null.
TFElementActorPC* TeamPCOf(u32 handle)
{
    auto* element = static_cast<TFElement*>(TFScriptHandles::Resolve(handle, TFHandleKind::Element));
    // The low four bits of the kind word must equal ElementPC; higher bits are ignored. The test
    // comes before the cast, and a handle that resolves to nothing ends here too.
    if (!element || (element->kind & 15) != ElementPC)
        return nullptr;
    return dynamic_cast<TFElementActorPC*>(element);
}

void RefreshPanel()
{
    if (TFGame* game = TFGame::GetInstance())
        game->RefreshCampaignPanel();
}

u32 AddPCToNextMissionTeam(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElementActorPC* pc = TeamPCOf(handle);
    if (!pc)
    {
        VMReport::Emit(0, "TFScript", 0,
                       "Script Error: Trying to add an element that is not a PC to the team for the next mission.");
        return 0;
    }
    TFCampaign* campaign = TFCampaign::GetInstance();
    // The PC of one who left the gang may still stand in the level: it joins no team.
    if (!campaign || !campaign->AddToNextMissionTeam(pc->GetGangMember()))
        return 0;
    // Reached only after the campaign accepted the member, so a refused PC changes neither the
    // panel nor its outline.
    RefreshPanel();
    // The new member is outlined as a PC the player points at.
    pc->outlineRequested = 1;
    pc->outlineColorIndex = 0;
    pc->outlineWidth = 2;
    return 0;
}

u32 RemovePCFromNextMissionTeam(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElementActorPC* pc = TeamPCOf(handle);
    if (!pc)
    {
        VMReport::Emit(0, "TFScript", 0,
                       "Script Error: Trying to remove an element that is not a PC from the team for the next mission.");
        return 0;
    }
    // The team holds gang members, not level elements, so the PC is translated before it is
    // removed.
    if (TFCampaign* campaign = TFCampaign::GetInstance())
        campaign->RemoveFromNextMissionTeam(pc->GetGangMember());
    RefreshPanel();
    return 0;
}

// --- Camp production and the debriefing ---

u32 SetProductionZone(VMNativeArgs* args)
{
    auto [index, zoneHandle, rate] = TFNativeTable::Pop<3>(args);
    TFCampaign* campaign = TFCampaign::GetInstance();
    TFSectorProduction* production = campaign ? campaign->GetProduction(index) : nullptr;
    // A sector that is not a TFSectorScript turns into null in the dynamic_cast, and so shares the
    // report with a bad production index.
    auto* zone = dynamic_cast<TFSectorScript*>(
        static_cast<TFSector*>(TFScriptHandles::Resolve(zoneHandle, TFHandleKind::Sector)));
    if (!production || !zone)
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error: SetProductionZone on production %u or zone not found.", index);
        return 0;
    }
    // The rate is cut to 16 bits: 65537 would arrive as 1.
    production->SetZone(zone, static_cast<u16>(rate));
    return 0;
}

u32 AddProductionDropPoint(VMNativeArgs* args)
{
    auto [index, locationHandle] = TFNativeTable::Pop<2>(args);
    TFCampaign* campaign = TFCampaign::GetInstance();
    TFSectorProduction* production = campaign ? campaign->GetProduction(index) : nullptr;
    const auto* location =
        static_cast<const TFLocation*>(TFScriptHandles::Resolve(locationHandle, TFHandleKind::Location));
    if (!production || !location)
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error: AddProductionDropPoint on production %u or location not found.",
                       index);
        return 0;
    }
    // The drop point is added even without an engine; it then carries kNoFloor. Otherwise the
    // floor is looked up once, here, from the location's point and sector.
    u16 floor = TFProductionDropPoint::kNoFloor;
    if (TFEngine* engine = TFEngine::GetInstance())
        floor = TFEngineProductionWorld(*engine).FloorIndexUnder(location->point, location->sector);
    production->AddDropPoint(*location, floor);
    return 0;
}

u32 Debrief(VMNativeArgs*)
{
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (!campaign)
        return 0;
    // The text is built for the player profile that is current at the time of the call, so without
    // a campaign no popup opens.
    const std::u16string text = campaign->BuildDebriefText(TFPlayerProfileManager::Instance().GetCurrentProfile());
    TFMenuPopupText::ShowText(text, "Debrief", 1);
    return 0;
}

} // namespace

void TFCampaignNatives::Bind()
{
    TFNativeTable::Bind(165, &AddPCToNextMissionTeam);
    TFNativeTable::Bind(166, &RemovePCFromNextMissionTeam);
    TFNativeTable::Bind(199, &SetProductionZone);
    TFNativeTable::Bind(200, &AddProductionDropPoint);
    TFNativeTable::Bind(239, &Debrief);
}
