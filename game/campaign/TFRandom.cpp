#include "game/campaign/TFRandom.h"

namespace
{
u32 g_state = 1;
}

void TFRandom::Seed(u32 seed)
{
    g_state = seed;
}

i32 TFRandom::Next()
{
    // The classic 32-bit step; the high half holds the better-mixed bits.
    g_state = g_state * 214013u + 2531011u;
    return static_cast<i32>((g_state >> 16) & 0x7FFF);
}

u32 TFRandom::Below(u32 count)
{
    return count == 0 ? 0 : static_cast<u32>(Next()) % count;
}

u32 TFRandom::GetState()
{
    return g_state;
}
