/*
 * Default bodies for the virtual script calls: they ignore their arguments, so any effect must
 * come from an override.
 */
#include "game/engine/TFEngineScriptCalls.h"

void TFEngineScriptCalls::Initialize(u32) {}
void TFEngineScriptCalls::Hourglass(u32) {}
u32 TFEngineScriptCalls::CheckVictoryCondition(u32)
{
    return 0;
}
void TFEngineScriptCalls::Finalize(u32) {}
void TFEngineScriptCalls::ProcessMessage(u32, u32, u32) {}
