#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

#include <vector>

// One direction of one animation in a sprite-script profile: frames with their durations, strides,
// hot spots and events.
struct TFSpriteSequence
{
    u16 keyFrame = 0;
    float speed = 0.0f;     // sum of the strides over the sum of the durations (a 0 counting 1)
    VXGeoPoint2D anchor;    // relative to the drawing point
    u16 totalStride = 0;    // sum of the signed strides, modulo 65536
    u16 animation = 0;      // the animation number the sequence was written under
    std::vector<u32> frameIds;
    std::vector<u16> durations; // ticks; a frame shows for duration + 1 steps
    std::vector<u16> strides;   // absolute stride of each frame
    std::vector<VXGeoPoint2D> hotSpots;
    std::vector<u16> events;

    u16 GetFrameCount() const { return static_cast<u16>(frameIds.size()); }
};

using TFSpriteSequenceTable = std::vector<TFSpriteSequence>;

// Per animation number (0 to 282) the first sequence of that animation; kNoAnimation when the
// profile lacks it. The sequence for a direction is the entry plus the direction (0 to 15).
constexpr u32 kAnimationCount = 283;
constexpr u16 kNoAnimation = 0xFFFF;
using TFAnimationTable = std::vector<u16>;

// A profile as sprites hold it: the tables belong to the profile cache.
struct TFSpriteProfile
{
    TFSpriteSequenceTable* sequences = nullptr;
    TFAnimationTable* animations = nullptr;
    VXGeoPoint2D maxFrameSize;
    VXGeoPoint2D drawOffset;
};
