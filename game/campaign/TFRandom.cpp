/*
 * Two separate 32-bit states share one step function, so drawing from either leaves the other
 * where it was.
 */
#include "game/campaign/TFRandom.h"

namespace
{
u32 g_state = 1;
u32 g_heardState = 1;

i32 Step(u32& state)
{
    // The classic 32-bit step; the high half holds the better-mixed bits.
    state = state * 214013u + 2531011u;
    // From state 1 the step gives 2745024, and 2745024 >> 16 is 41.
    return static_cast<i32>((state >> 16) & 0x7FFF);
}
} // namespace

void TFRandom::Seed(u32 seed)
{
    g_state = seed;
    g_heardState = seed;
}

i32 TFRandom::Next()
{
    return Step(g_state);
}

i32 TFRandom::NextHeard()
{
    return Step(g_heardState);
}

u32 TFRandom::GetHeardState()
{
    return g_heardState;
}

void TFRandom::SeedHeard(u32 seed)
{
    g_heardState = seed;
}

u32 TFRandom::Below(u32 count)
{
    // A count of 0 returns without drawing, so the state stays put.
    return count == 0 ? 0 : static_cast<u32>(Next()) % count;
}

u32 TFRandom::GetState()
{
    return g_state;
}
