#pragma once

#include "game/world/TFMapLocation.h"
#include "VXLibNG/VXTypes.h"

class TFElementActorHuman;
class TFJumpLine;

// One participant of a melee snapshot, or one place a fighter could take: who stands where and
// whom he fights (or would fight) from there. Records live for one choice of place; their
// pointers are not kept past it.
struct TFFightPlacement
{
    static constexpr u16 kNotRated = 6666;

    TFElementActorHuman* actor = nullptr;
    TFMapLocation location{0.0f, 0.0f, nullptr, 0};
    TFElementActorHuman* opponent = nullptr;
    TFMapLocation opponentLocation{0.0f, 0.0f, nullptr, 0};
    u16 opponentFacing = 0;
    u8 mustMove = 0;
    // The opponent is not the fighter's present target.
    u8 newOpponent = 0;
    // +500 beside formation neighbours, -20 per enemy close by, -1000 for a bad present place.
    i16 bonus = 0;
    u16 strikeRating = kNotRated;
    u8 formation = 0;
    TFElementActorHuman* leftNeighbour = nullptr;
    TFElementActorHuman* rightNeighbour = nullptr;
    // The passage through which the enemy in another sector is fought.
    TFJumpLine* crossing = nullptr;
    // The score the choice gave the place it returns.
    i32 score = 0;
};
