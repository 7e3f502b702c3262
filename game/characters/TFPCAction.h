#pragma once

#include "VXLibNG/VXTypes.h"

// What a player character can do: the actions on its buttons and the abilities of its profile.
// The engine's action mode is the action armed on the buttons. The profiles and the savegames
// carry these numbers, so every value stays as it is.
enum TFPCAction : u32
{
    PCActionNone = 0,
    PCActionBow = 1,
    PCActionHit = 2,
    PCActionHitHard = 3,
    PCActionPurse = 4,
    PCActionStone = 5,
    PCActionShield = 6,
    PCActionBigShield = 7,
    PCActionStrangle = 8,
    PCActionLever = 9,
    PCActionHelpToClimb = 10,
    PCActionApple = 11,
    PCActionAle = 12,
    PCActionEat = 13,
    PCActionGuzzle = 14,
    PCActionListen = 15,
    PCActionHeal = 16,
    PCActionNet = 17,
    PCActionBeggar = 18,
    PCActionWasp = 19,
    PCActionWhistle = 20,
    PCActionClimb = 21,
    PCActionJump = 22,
    PCActionSearch = 23,
    PCActionResuscitate = 24,
    PCActionCarry = 25,
    PCActionFarmerCarry = 26,
    PCActionTie = 27,
    PCActionLockpick = 28,
    PCActionKillOnGround = 29,
    PCActionTest = 30,
};
