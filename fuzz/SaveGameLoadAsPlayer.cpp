// Savegames of the fair loaded the whole way a player loads them (fuzz/FuzzLoadAsPlayer.h).
constexpr bool kFuzzLoadsCamp = false;

#include "fuzz/FuzzLoadAsPlayer.h"
