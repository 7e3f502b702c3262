#pragma once

#include "VXLibNG/VXTypes.h"

// The credits: a tall picture (resource 308) rises one row a frame from below the screen over a
// background picture (309), blended half-transparent, until the middle of its last 768 rows stands
// at the middle of the screen. A left click or Escape ends it; so does the end of the window.
// At most 50 frames a second: each frame waits out 20 ms on the program's clock.
class TFCreditsRoll
{
public:
    static constexpr u32 kPicture = 308;
    static constexpr u32 kBackground = 309;
    static constexpr u32 kFramePeriod = 20;

    // Runs the roll to its end; the number of frames drawn.
    static u32 Run();
    // The scroll position at which the roll stands still for a picture height and screen height:
    // the picture row at the screen's top.
    static i32 FinalPosition(i32 pictureHeight, i32 screenHeight);
};
