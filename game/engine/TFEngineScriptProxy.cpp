/*
 * Do-nothing bodies rather than pure virtuals, so a derived proxy may override only some calls.
 */
#include "game/engine/TFEngineScriptProxy.h"

void TFEngineScriptProxy::Initialize(u32) {}
void TFEngineScriptProxy::Hourglass(u32) {}
u32 TFEngineScriptProxy::CheckVictoryCondition(u32)
{
    return 0;
}
void TFEngineScriptProxy::Finalize(u32) {}
void TFEngineScriptProxy::ProcessMessage(u32, u32, u32) {}
