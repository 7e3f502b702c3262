#pragma once

#include "VXLibNG/VXTypes.h"

#include <functional>

// One program-wide call at the start of every pass of the loops that draw the screen: the menus'
// modal loop, the credits roll and the running game's frame loop. The run tools drive and watch
// the whole program through it (input by pass, screenshots, the virtual clock); the game itself
// installs nothing.
class TFPassHook
{
public:
    enum Kind : u32
    {
        kMenu = 0,
        kCredits = 1,
        kGame = 2,
    };
    using Hook = std::function<void(Kind kind)>;

    // Null removes it.
    static void Set(Hook hook);
    static void Pass(Kind kind);
};
