#pragma once

#include "VXLibNG/VXTypes.h"

// How a sprite steps through its animation's frames on each play.
enum TFSpritePlayMode : u32
{
    PlayCycle = 0,        // loops, reporting each cycle's end
    PlayLoop = 1,         // loops without end
    PlayFramePerStep = 2, // one frame each step, the durations ignored
    PlayDoubleSpeed = 3,
    PlayLoopSeldom = 4,    // each cycle starts only by a small chance
    PlayLoopSometimes = 5, // the same with a larger chance
    PlayCycleFromKey = 6,  // as PlayCycle, started on the key frame
    PlaySpin = 7,          // a full turn on the key frame
    PlayHoldLast = 8,
    PlayHoldBeforeLast = 9,
    PlayFrozen = 10,
    PlayFirstFrame = 11,
    PlayLastFrame = 12,
    PlayReverse = 13,
    PlayDoubleSpeedHold = 14, // two frames a step up to the frame before the last
};
