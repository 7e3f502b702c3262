#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXTypes.h"

class TFElement;

// An NPC's view cone: where it looks, how wide and how far. Saved as one 144-byte block whose
// places are part of the savegame format; the fields nothing reads keep their places and
// defaults there.
struct TFViewConeBlock
{
    static constexpr u32 kSavedSize = 144;

    u8 wideCone = 0;         // mode 4 entered for posture 19
    u32 alertColour = 0;     // 0 by awareness, 1 and 2 the fixed colours
    u8 mode = 1;             // see TFElementActorNPC::UpdateViewCone
    u8 modeChanged = 1;      // the sweep has not settled since the mode or facing changed
    u16 fadeValue = 154;
    float sweepLimit = 0.8f;
    float sweepRest = 0.0f;
    float sweepStep = 0.3926991f;
    float sweepAngle = 0.0f; // cone axis from the facing, within +-pi/2
    float halfAngle = 0.5f;
    float effectiveHalfAngle = 0.5f;
    VXGeoVector2D viewDirection{0.0f, 0.0f};
    VXGeoVector2D leftEdge{0.0f, 0.0f};
    VXGeoVector2D rightEdge{0.0f, 0.0f};
    VXGeoPoint2D lookPoint{0.0f, 0.0f};
    TFElement* lookTarget = nullptr; // saved as 0: the NPC's saved state names it by serial
    u16 sightRange = 400;
    u16 currentRange = 400;
    u16 shrinkStep = 10;
    float rangeFactor = 1.0f;
    u16 effectiveRange = 400; // R
    float waverPhase[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    u8 lastFacing = 0; // the sprite facing of the latest update (kept with the NPC's own bytes)

    // The block in its saved form (every reserved field at its default).
    void Write(u8 out[kSavedSize]) const;
    // Reads the saved form; the look target stays as it is (restored by reference).
    void Read(const u8 in[kSavedSize]);
};
