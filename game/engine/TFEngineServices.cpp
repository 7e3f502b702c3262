// The managers every element borrows from the running level: published when a level is loaded,
// so that the elements its files build find them, and withdrawn when the engine goes.

#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/start/TFStartupRecord.h"
#include "VXLibNG/ReportError.h"

void TFEngine::PublishElementServices()
{
    TFElementServices& services = TFElement::Services();
    services.sequenceManager = &sequenceManager;
    services.drawManager = drawManager;
    services.grid = &grid;
    services.frameHolder = TFFrameHolder::GetInstance();
    services.pathFinder = pathFinder.get();
}

void TFEngine::WithdrawElementServices()
{
    // Another engine may have published its own since; those stay.
    TFElementServices& services = TFElement::Services();
    if (services.sequenceManager != &sequenceManager)
        return;
    services.sequenceManager = nullptr;
    services.drawManager = nullptr;
    services.grid = nullptr;
    services.frameHolder = nullptr;
    services.pathFinder = nullptr;
}

bool TFEngine::LoadMissionResources(u32 missionId)
{
    if (levelDatabase.Load(missionId, g_startupRecord.textFolder))
        return true;
    const std::string name = levelDatabase.MakeFileName(missionId);
    ReportError(0, "TFEngine", __LINE__, "Warning: unable to load the resource description for the mission '%s'\n",
                name.c_str());
    return false;
}

TFLevelRecord* TFEngine::GetMissionResources(u32 missionId)
{
    if (missionId == 0)
        if (const TFCampaign* campaign = TFCampaign::GetInstance(); campaign && campaign->GetCurrentMission() &&
                                                                   campaign->GetCurrentMission()->profile)
            missionId = campaign->GetCurrentMission()->profile->id;
    if (TFLevelRecord* record = levelDatabase.Find(missionId))
        return record;
    LoadMissionResources(missionId);
    return levelDatabase.Find(missionId);
}
