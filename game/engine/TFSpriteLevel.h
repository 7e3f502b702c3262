#pragma once

#include "VXLibNG/VXTypes.h"

#include <functional>
#include <vector>

class TFSprite;
struct TFSpriteMask;

// What the frame holder and the sprites read of the running level. The level engine writes these
// when a level loads and while it runs; outside a level they keep their defaults.
struct TFSpriteLevel
{
    // The colour that shadow pixels are drawn in, in the screen's pixel format. The default is the
    // day ambiance's (45, 45, 35) in 5-6-5.
    static inline u16 shadowColour = 0x2964;
    // While set, every play operation answers "running" and changes nothing.
    static inline u8 animationPaused = 0;
    // The level's ambiance bit (1 day, 2 fog, 4 night, 8 attack, 16..128 custom); picks the
    // sub-folder of animated scenery scripts.
    static inline u32 ambiance = 1;
    // The masks of the map's scenery that a sprite stands behind, by mask query (0 by the projected
    // ground point on the sprite's layer, 1 and 2 by the world point); the grid installs it. Empty:
    // no masks.
    static inline std::function<void(const TFSprite& sprite, u32 query, std::vector<TFSpriteMask>& masks)>
        collectMasks;
};
