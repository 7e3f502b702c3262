#include "game/script/TFCampaignNatives.h"

#include "VirtualMachine/VMReport.h"
#include "game/campaign/TFCampaign.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFElement.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScriptHandles.h"
#include "game/start/TFGame.h"

namespace
{

// The PC behind a handle, by its kind word alone; anything else is null.
TFElementActorPC* TeamPCOf(u32 handle)
{
    auto* element = static_cast<TFElement*>(TFScriptHandles::Resolve(handle, TFHandleKind::Element));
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
    if (TFCampaign* campaign = TFCampaign::GetInstance())
        campaign->AddToNextMissionTeam(pc->GetGangMember());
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
    if (TFCampaign* campaign = TFCampaign::GetInstance())
        campaign->RemoveFromNextMissionTeam(pc->GetGangMember());
    RefreshPanel();
    return 0;
}

} // namespace

void TFCampaignNatives::Bind()
{
    TFNativeTable::Bind(165, &AddPCToNextMissionTeam);
    TFNativeTable::Bind(166, &RemovePCFromNextMissionTeam);
}
