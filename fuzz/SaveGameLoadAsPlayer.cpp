// Savegames of the fair loaded the whole way a player loads them (fuzz/FuzzLoadAsPlayer.h).
#include "fuzz/FuzzLoadAsPlayer.h"

bool FuzzLoadsCamp()
{
    return false;
}
