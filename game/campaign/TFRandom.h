#pragma once

#include "VXLibNG/VXTypes.h"

// The game's one random source: a seedable linear congruential generator giving numbers from 0
// to 32767, so that a seeded campaign replays the same draws in tests and between runs.
class TFRandom
{
public:
    static void Seed(u32 seed);
    // The next number, 0 to 32767.
    static i32 Next();
    // The next number modulo count; 0 when count is 0.
    static u32 Below(u32 count);
    // The current state, so that a test can put the generator back as it found it.
    static u32 GetState();

    // Draws for what is only heard (music pieces, ambient delays, clash samples) come from a
    // second state that Seed also sets: when a sound plays depends on the output device (a load
    // restarts the voices), and the game's own draws must not follow it. Savegames do not hold it.
    static i32 NextHeard();
    static u32 GetHeardState();
    static void SeedHeard(u32 seed);
};
