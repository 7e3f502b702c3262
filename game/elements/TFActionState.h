#pragma once

#include "VXLibNG/VXTypes.h"

// What an actor is busy with, beside its posture: the actor's action-state word. The values form
// three families, each with its moving forms: 0-6, 16, 17; 7-11 and 15; 12-14.
enum TFActionState : u32
{
    StateRelaxed = 0,
    StateIdle = 1,
    StateMoving = 2,
    StateMovingFast = 3,
    StateFlatAim = 4, // bow drawn
    StateHighAim = 5,
    StateAlertAim = 6,
    StateFight = 7,
    StateFightMoving = 8,
    StateFightMovingFast = 9,
    StateGuard = 10,
    StateGuardCall = 11,
    StateHelpStance = 12, // a PC helping another to climb
    StateHelpStanceLow = 13,
    StateHelpMoving = 14,
    StateAlertFight = 15,
    StateAlert = 16,
    StateListening = 17,
};
