#pragma once

#include "game/elements/TFElementObject.h"

// The ale a PC lays out: walkers keep off it, and once it is made inactive it leaves the level.
class TFElementAle : public TFElementObject
{
public:
    static constexpr u32 kItemIndex = 3;
    static constexpr u32 kAnimation = 195;

    TFElementAle();
    bool InitFromTemplate();
    float GetObstacleRadius() const override { return 5.0f; }
    // Answers the active byte; the ale's picture stands still.
    bool Update() override { return inWorld != 0; }
    // Drawn with the default palette set whatever the level's.
    TFElementSignal* Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags) override;
};
