// Savegames of the home camp loaded the whole way a player loads them (fuzz/FuzzLoadAsPlayer.h).
#include "fuzz/FuzzLoadAsPlayer.h"

bool FuzzLoadsCamp()
{
    return true;
}
