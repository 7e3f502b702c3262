#pragma once

#include "VXLibNG/VXTypes.h"

// The AI states as the scripts number them (SetAIState, GetAIState); they run in another order
// than the AI's own. The scripts carry these numbers, so every value stays as it is.
enum TFScriptAIState : u32
{
    ScriptAIStateSleeping = 0,
    ScriptAIStateDefault = 1,
    ScriptAIStateWondering = 2,
    ScriptAIStateSeeking = 3,
    ScriptAIStateMenacing = 4,
    ScriptAIStateFleeing = 5,
    ScriptAIStateAttacking = 6,
    ScriptAIStateScriptDriven = 7, // set only: the default state, driven by the script
};
