#pragma once

#include "game/engine/TFSpriteWorkSurface.h"

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"

#include <memory>

class TFEngine;
class TFFrameHolder;
class TFSprite;
class VXDrawManager;
class VXFile;
class VXResourceManager;

// The pulsing marker on the ground under each selected character: one pulse state for the whole
// frame, so that every selected character pulses together. Two pictures: the normal one (green
// channel) and the alternate one (red channel).
class TFActorMarker
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kNormalResource = 6;
    static constexpr u32 kAlternateResource = 69;

    // engine: whose tick paces the pulse (null: tick 0).
    explicit TFActorMarker(TFEngine* engine = nullptr);
    virtual ~TFActorMarker();
    TFActorMarker(const TFActorMarker&) = delete;
    TFActorMarker& operator=(const TFActorMarker&) = delete;

    u32 LoadGraphics(VXResourceManager& resources);
    // One marker centred on the map point; the pulse steps at most once every three ticks.
    // Always false.
    bool Draw(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& viewBox, const VXGeoPoint2D& point,
              u16 layer, bool alternate);

    // The pulse from its start: a new game's markers begin small and growing.
    void ResetPulse()
    {
        lastPhase = 0;
        growing = 1;
        step = 0;
    }
    u16 GetStep() const { return step; }
    bool IsGrowing() const { return growing != 0; }
    // The pulse as it stands (class "TFActorMarker": u32 phase, u8 growing, u16 step), saved after
    // the level so that a loaded game's markers pulse in step with the game that saved.
    bool Serialize(VXFile& file);

private:
    std::unique_ptr<TFSprite> sprite;
    VXDrawManager* drawManager = nullptr;
    TFFrameHolder* frameHolder = nullptr;
    TFSpriteWorkSurface workSurface;
    u32 lastPhase = 0;
    u8 growing = 1;
    u16 step = 0;
    TFEngine* engine = nullptr;
};
