#pragma once

#include "game/elements/TFElementFX.h"

// An effect drawn among the characters by its mask line, which moving scenery carries: it stands
// still while its carrier is stopped and draws nothing while the carrier is inactive.
class TFElementFXMasked : public TFElementFX
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFElementFXMasked();

    TFElementSignal* Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags) override;
    bool Update() override;
    // Only the speed and the element: the plain effect's patch fields do not apply.
    bool Serialize(VXFile& file) override;

    // Animation speed factor: 1 plays the sprite's own timing, larger values slow it down.
    float speed = 1.0f;
    // The moving scenery carrying the effect, or none.
    TFElement* carrier = nullptr;
};
