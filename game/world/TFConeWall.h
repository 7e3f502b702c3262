#pragma once

#include "game/world/TFShadowOutline.h"
#include "game/world/TFSilhouetteChain.h"

#include <vector>

class TFSightObstacle;

// A sight-blocking obstacle that the view cone meets, with what the eye sees of it.
struct TFConeWall
{
    TFSightObstacle* obstacle = nullptr;
    u32 spare = 0;
    u8 aboveTop = 0;       // the eye is over the plane of the top points
    u8 aboveBottom = 0;    // the eye is over the plane of the bottom points (never for grounded ones)
    u8 bottomBelowEye = 0; // some of the obstacle lies below the eye
    u8 topNearEye = 0;     // the top, raised by 40, reaches above the eye
    std::vector<TFSilhouetteChain> chains;
    std::vector<TFShadowOutline> outlines; // rebuilt for each surface
};
