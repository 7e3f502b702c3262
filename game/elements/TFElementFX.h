#pragma once

#include "game/elements/TFElement.h"

#include "VXLibNG/VXGeoBoundingBox2D.h"

#include <vector>

class TFPatch;

// An animated piece of scenery placed on the map that no character controls. A patch's effect
// shows the patch's look (its animations 148 to 150) and, lying flat, keeps a copy of the map
// picture under it so that it can be painted into the picture and taken out again.
class TFElementFX : public TFElement
{
public:
    // The animated scenery folder's scripts hold effects' sprites.
    static constexpr u32 kSpriteFolder = 2;

    explicit TFElementFX(u32 kindWord = ElementEffect);
    ~TFElementFX() override;

    bool HitTest(const VXGeoPoint2D&, TFElement*, u32) override { return false; }
    TFElementSignal* Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags) override;
    // Advances the sprite; a patch's effect plays its transition backwards while the patch goes
    // back, and tells the patch when the transition ends.
    bool Update() override;
    // The 'FLIM' record: the sprite's record, drawBlended, active, alwaysLive, a dropped byte, the
    // mask points and a dropped byte.
    void LoadFromProtoLevel(VXFile& file) override;
    // The patch as its index in the grid's patch list, alwaysLive, patchDirty, then the element.
    bool Serialize(VXFile& file) override;
    const std::vector<VXGeoPoint2D>& GetMaskLine() const override { return maskPoints; }

    // Copies the map picture under the effect's frame into a surface of its own.
    void CreateBackgroundPatch();
    // Puts the saved picture back onto the map picture.
    void DrawPatch();
    // Paints the current frame into the map picture (the patch's picture swap).
    void RedrawIntoBackground();
    bool IsLive() const;

    u32 drawBlended = 1;
    TFPatch* patch = nullptr;
    VXGeoBoundingBox2D patchBox; // relative to the sprite's drawing anchor
    u8 patchDirty = 0;
    i32 patchSurface = -1;
    u8 alwaysLive = 0;
    std::vector<VXGeoPoint2D> maskPoints;
    float maskTop = 1e15f;
};
