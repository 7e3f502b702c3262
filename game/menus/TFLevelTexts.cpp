/*
 * Asks the engine and game singletons anew at each call and caches nothing, so the answers follow
 * the running mission.
 */
#include "game/menus/TFLevelTexts.h"

#include "game/engine/TFEngine.h"
#include "game/script/TFLevelRecord.h"
#include "game/start/TFGame.h"

namespace
{
// Not owned: the record must outlive its use here, until null is set again.
TFLevelRecord* g_recordOverride = nullptr;
} // namespace

TFLevelRecord* TFLevelTexts::CurrentRecord()
{
    if (g_recordOverride)
        return g_recordOverride;
    TFEngine* engine = TFEngine::GetInstance();
    return engine ? engine->GetMissionResources(0) : nullptr;
}

void TFLevelTexts::SetRecordOverride(TFLevelRecord* record)
{
    g_recordOverride = record;
}

u32 TFLevelTexts::CurrentTick()
{
    TFEngine* engine = TFEngine::GetInstance();
    return engine ? engine->GetTick() : 0;
}

VXWidgetManager* TFLevelTexts::GameWidgetManager()
{
    TFGame* game = TFGame::GetInstance();
    return game ? &game->GetWidgetManager() : nullptr;
}
