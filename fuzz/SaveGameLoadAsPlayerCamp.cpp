// Savegames of the home camp loaded the whole way a player loads them (fuzz/FuzzLoadAsPlayer.h).
constexpr bool kFuzzLoadsCamp = true;

#include "fuzz/FuzzLoadAsPlayer.h"
