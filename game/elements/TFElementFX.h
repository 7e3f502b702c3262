#pragma once

#include "game/elements/TFElement.h"

#include "VXLibNG/VXGeoBoundingBox2D.h"

#include <functional>
#include <vector>

class TFPatch;
struct TFSpriteDrawParams;

// An animated piece of scenery placed on the map that no character controls. A patch's effect
// shows the patch's look (its animations 148 to 150) and, lying flat, keeps a copy of the map
// picture under it so that it can be painted into the picture and taken out again.
class TFElementFX : public TFElement
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // The animated scenery folder's scripts hold effects' sprites.
    static constexpr u32 kSpriteFolder = 2;

    // The smallest 'FLIM' record: empty sprite names, placement, flags, no mask points.
    static constexpr u32 kMinRecordSize = 16;

    explicit TFElementFX(u32 kindWord = ElementEffect);
    ~TFElementFX() override;
    // Reads the proto-level's 'FLIM': every effect, handed to `place` (which files it).
    static void LoadLevelChunk(VXFile& file, const std::function<void(TFElementFX*)>& place);

    bool HitTest(const VXGeoPoint2D&, TFElement*, u32) override { return false; }
    TFElementSignal* Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags) override;
    // The view cone's copy of the ground under the box: a flat effect is painted into it so that
    // it shows under the cone's tint.
    void DrawOnGround(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& box) override;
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
    // The depth test of the draw-list merge: true when the element stands behind the mask line
    // (further up the map), so that the effect is drawn over it.
    bool IsBehindMask(const TFElement& element) const;
    // The same rule for any effect's mask line and projected point (the engine's merge).
    static bool IsBehindMaskLine(const std::vector<VXGeoPoint2D>& line, float effectY, const VXGeoPoint2D& p);

    u32 drawBlended = 1;
    TFPatch* patch = nullptr;
    VXGeoBoundingBox2D patchBox; // relative to the sprite's drawing anchor
    u8 patchDirty = 0;
    i32 patchSurface = -1;
    u8 alwaysLive = 0;
    std::vector<VXGeoPoint2D> maskPoints;
    float maskTop = 1e15f;

    // The part of the patch box in the view: the box in the patch surface and the box on the
    // target at the zoom (at half size on even view pixels); false when none of it shows.
    bool ComputePatchClip(const VXGeoBoundingBox2D& view, float zoom, VXGeoBoundingBox2D& source,
                          VXGeoBoundingBox2D& target) const;

protected:
    // The current frame into the view: through the highlight blend when the effect and the
    // profile ask for it, else keyed as it is.
    void DrawFrame(TFSpriteDrawParams& params, VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible);
    // Whether a still picture (one frame) of this effect is painted into the map picture, with
    // the copy of what it covers kept.
    bool IsPaintedStill() const;
    // The saved picture put over the view, the map picture under the patch box taken again.
    void RestoreDirtyPatch(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible);
    // The patch's sectors of its present state, while the patch is shown.
    void PaintPatchSectors() const;
    void DrawRequestedOutline(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible);
    // The frame box and the placement box, under the actor-information display.
    void DrawInfoBoxes() const;
    // The frame sound of a frame just entered: the signal posted at the sprite's origin.
    TFElementSignal* TakeFrameSound();
};
