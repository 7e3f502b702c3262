/*
 * Runs the campaign's production steps on the current engine, which they reach through a world
 * object that lives only for the call.
 */
#include "game/start/TFGame.h"

#include "game/campaign/TFCampaign.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFEngineProductionWorld.h"

void TFGame::ResetProductionSectors()
{
    TFGame* game = GetInstance();
    TFCampaign* campaign = TFCampaign::GetInstance();
    TFEngine* engine = TFEngine::GetInstance();
    // Only the camp's PCs work: a mission chosen elsewhere records nobody.
    if (!game || !game->inWendmoor || !campaign || !engine)
        return;
    TFEngineProductionWorld world(*engine);
    campaign->ResetProductionSectors(world);
}

// Unlike the reset it does not test for the camp, so the caller must choose the moment.
void TFGame::RunCampProduction()
{
    TFCampaign* campaign = TFCampaign::GetInstance();
    TFEngine* engine = TFEngine::GetInstance();
    if (!campaign || !engine)
        return;
    TFEngineProductionWorld world(*engine);
    campaign->RunProduction(world);
}
