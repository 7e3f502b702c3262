#pragma once

#include "VXLibNG/VXTypes.h"

#include <functional>
#include <vector>

class TFSprite;
class VXGeoBoundingBox2D;
class VXGeoPoint2D;
class VXGeoVector3D;
struct TFSpriteMask;

// What the frame holder and the sprites read of the running level: the engine's values while an
// engine exists, else the fallbacks below (tools and tests set those).
struct TFSpriteLevel
{
    static u16 ShadowColour();
    static bool AnimationPaused();
    static u32 Ambiance();

    // The colour that shadow pixels are drawn in, in the screen's pixel format. The default is the
    // day ambiance's (45, 45, 35) in 5-6-5.
    static inline u16 shadowColour = 0x2964;
    // While set, every play operation answers "running" and changes nothing.
    static inline u8 animationPaused = 0;
    // The level's ambiance bit (1 day, 2 fog, 4 night, 8 attack, 16..128 custom); picks the
    // sub-folder of animated scenery scripts.
    static inline u32 ambiance = 1;
    // The grid's straight-move test (from, to, layer, footprint): true when the way is free. The
    // engine installs its grid's while a level is loaded; without one every straight move counts
    // as free.
    static inline std::function<bool(const VXGeoPoint2D& from, const VXGeoPoint2D& to, u16 layer,
                                     const VXGeoBoundingBox2D& footprint)>
        canMoveStraight;
    // Raises a run-dust titbit at a world point on a layer; the titbits install it (none: no dust).
    static inline std::function<void(const VXGeoVector3D& at, u16 layer)> raiseDust;
    // Told of each edge line the outline switch keeps where a mask hides a sprite, with the
    // pixels it set to the edge colour; the tools print it, the game leaves it empty.
    static inline std::function<void(const TFSprite& sprite, u32 pixels)> edgesDrawn;
    // Without a grid, the masks a sprite stands behind come from here (tests); empty: no masks.
    static inline std::function<void(const TFSprite& sprite, u32 query, std::vector<TFSpriteMask>& masks)>
        collectMasks;
};
