// Savegames of the fair loaded the whole way a player loads them (fuzz/FuzzLoadAsPlayer.h).
#include "fuzz/FuzzLoadAsPlayer.h"

namespace
{
constexpr bool kCamp = false;
} // namespace

bool FuzzFatalFails()
{
    return true;
}

bool FuzzKeepsStateAcrossInputs()
{
    return true;
}

void FuzzStart()
{
    Player::Get(kCamp);
}

void FuzzOneInput(const uint8_t* data, size_t size)
{
    Player::Get(kCamp).Load(data, size);
}

std::vector<std::string> FuzzSeeds()
{
    return Player::Get(kCamp, true).Seeds();
}
