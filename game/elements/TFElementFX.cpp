/*
 * Loads scenery effects from the level, advances their sprites and draws them into the view, into
 * the view cone's ground copy or into the map picture itself. A flat effect takes a copy of the
 * map under its frame at load, and patchSurface stays -1 while there is none. RedrawIntoBackground
 * paints the frame into the map and sets patchDirty. The next Animate then puts the copy over the
 * view once, takes it afresh from the map and clears the flag, after which the effect draws
 * normally again. The drawing passes skip an effect that is out of the world or not live.
 */
#include "game/elements/TFElementFX.h"

#include "game/campaign/TFSaveFields.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFShapePainter.h"
#include "game/engine/TFSprite.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFPatch.h"
#include "game/world/TFSectorPatch.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace
{

// Gives false in every case, so that a caller can report the broken record and leave in one
// return.
bool EffectFailed(VXFile& file)
{
    TFSaveFields(file).Failed("effect");
    return false;
}

// The map picture the effects paint into, and its size.
VXSurfaceId MapPicture()
{
    // Without an engine there is no map picture; callers compare the result with VXSURFACE_INVALID
    // before they blit.
    const TFEngine* engine = TFEngine::GetInstance();
    return engine ? engine->mapSurface : VXSURFACE_INVALID;
}

} // namespace

TFElementFX::TFElementFX(u32 kindWord) : TFElement(kindWord)
{
    code = ClassCodeFX;
}

TFElementFX::~TFElementFX()
{
    // The map copy was created by CreateBackgroundPatch for this effect, so it goes with it; -1
    // means that none was ever taken.
    if (patchSurface != -1 && drawManager)
        drawManager->DeleteSurface(static_cast<VXSurfaceId>(patchSurface));
}

void TFElementFX::LoadLevelChunk(VXFile& file, const std::function<void(TFElementFX*)>& place)
{
    OpenChunk(file, MakeChunkId("FLIM"), 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    // The count comes from the file, so it is checked against the smallest possible record before
    // an effect is created for each.
    in.CheckCount(count, kMinRecordSize, "effect records");
    for (u16 i = 0; i < count; ++i)
    {
        // The effect is held here while its record is read and passes to `place` only once
        // complete; from then on the receiver owns it.
        auto effect = std::make_unique<TFElementFX>(ElementEffect);
        effect->LoadFromProtoLevel(file);
        effect->code = ClassCodeFX;
        place(effect.release());
    }
    CloseChunk(file);
}

void TFElementFX::LoadFromProtoLevel(VXFile& file)
{
    TFHunkReader in(file);
    // The sprite file's name comes from the level: only a plain name may reach the file system.
    {
        // The name is read ahead of its turn: the position is kept and restored below, because
        // LoadFromLevelRecord reads the record from its beginning, name included.
        const u32 start = file.GetPosition();
        std::string name;
        if (SerializeString(file, name) && !TFEngine::IsSafeFileName(name))
            ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Broken level, the effect sprite \"%s\" cannot name a file !",
                        name.c_str());
        static_cast<void>(file.Seek(static_cast<i32>(start), 0)); // back to a position it stood at
    }
    sprite->LoadFromLevelRecord(file, kSpriteFolder);
    // Brought down to 0 or 1 because DrawFrame compares it with exactly 1.
    drawBlended = in.U8() ? 1 : 0;
    inWorld = in.U8();
    alwaysLive = in.U8();
    in.U8();
    const u16 count = in.U16();
    // A point takes four bytes, two signed 16-bit values.
    in.CheckCount(count, 4, "effect mask points");
    for (u16 i = 0; i < count; ++i)
    {
        const i16 x = in.S16();
        const i16 y = in.S16();
        maskPoints.emplace_back(x, y);
        // Keeps the smallest y, the line's highest place on the map. The huge starting value gives
        // way to the first point: y values of 120, 95 and 110 leave 95.
        maskTop = std::min(maskTop, static_cast<float>(y));
    }
    in.U8();
    SyncFromSprite();
    if (drawManager && sprite->GetSurfaceWidth() > 0 && sprite->GetSurfaceHeight() > 0)
        renderSurface = static_cast<i32>(drawManager->CreateSurface(sprite->GetSurfaceWidth(),
                                                                    sprite->GetSurfaceHeight()));
    // Only a flat effect can become part of the map picture. Masked effects are drawn among the
    // characters, and a raised one does not lie on the ground, so neither takes a copy.
    if ((kind & 15) != ElementMaskedFX && sprite->GetPosition().worldPoint.z == 0.0f)
        CreateBackgroundPatch();
}

bool TFElementFX::IsLive() const
{
    // The profile's effects switch hides plain flat scenery only. An effect that belongs to a
    // patch, stands above the ground, is masked or is marked by the level stays live whatever the
    // player chose.
    return alwaysLive || patch || z > 0.0f || (kind & 15) == ElementMaskedFX || TFEngine::ProfileGraphics().effects;
}

bool TFElementFX::Update()
{
    if (!inWorld)
        return true;
    // The sprite plays backwards only while a transition is running and the patch's state is 1; in
    // the other cases it plays forwards.
    const bool backwards = patch && patch->state == 1 && patch->running;
    const u32 result = sprite->Animate(backwards ? 13 : 0);
    // A sprite at rest also reaches the end of its cycle, so the end counts as a finished
    // transition only while the patch is running one.
    if (result == TF_PLAY_CYCLE_ENDED && patch && patch->running)
        patch->CompleteTransition();
    SyncFromSprite();
    return true;
}

TFElementSignal* TFElementFX::TakeFrameSound()
{
    // Taking the event uses it up, and zero means that the frame has no sound.
    const u16 sound = sprite->TakeFrameEvent();
    if (!sound)
        return nullptr;
    VXGeoPoint2D origin;
    GetSpriteOrigin(origin);
    signal.PostAt(sound, origin, 9, nullptr);
    // The caller gets the effect's own signal, not a copy; the next sound overwrites it, so it has
    // to be handled before then.
    return &signal;
}

TFElementSignal* TFElementFX::Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32)
{
    if (!inWorld || !IsLive())
        return nullptr;
    // Taken ahead of the view tests, so that an effect outside the visible box is still heard.
    TFElementSignal* events = TakeFrameSound();
    // A still picture painted into the map is taken out of the view once, and the copy under it
    // taken again.
    if (IsPaintedStill() && drawManager)
    {
        RestoreDirtyPatch(surface, zoom, visible);
        return events;
    }
    // An effect out of view returns here before DrawRequestedOutline, so a pending outline request
    // waits until the effect is seen.
    if (!sprite->ComputeFrameBox(visible, zoom))
    {
        sprite->PageInSequenceFrames();
        return events;
    }
    TFSpriteDrawParams params;
    params.flags = outlineRequested ? 4 : 0;
    params.applyMasks = 1;
    DrawFrame(params, surface, zoom, visible);
    if (patch && patch->highlighted)
        PaintPatchSectors();
    if (outlineRequested)
        DrawRequestedOutline(surface, zoom, visible);
    const TFEngine* engine = TFEngine::GetInstance();
    if (engine && engine->showActorInfos)
        DrawInfoBoxes();
    return events;
}

bool TFElementFX::IsPaintedStill() const
{
    // With more than one frame the picture changes and must go on being drawn, so only a single
    // frame counts as painted. Without a kept copy there would be nothing to put back.
    return patchDirty && patchSurface != -1 && sprite->GetFrameCount(sprite->GetSequence()) <= 1;
}

void TFElementFX::DrawOnGround(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& box)
{
    if (!inWorld || !IsLive())
        return;
    // A still picture that its patch painted into the map is in the copy already. The copy is
    // dropped after the cone, so painting it marks nothing to put back.
    if (IsPaintedStill())
        return;
    if (!sprite->ComputeFrameBox(box, zoom))
        return;
    TFSpriteDrawParams params;
    params.applyMasks = 1;
    DrawFrame(params, surface, zoom, box);
}

void TFElementFX::DrawFrame(TFSpriteDrawParams& params, VXSurfaceId surface, float zoom,
                            const VXGeoBoundingBox2D& visible)
{
    params.surface = static_cast<u32>(renderSurface);
    // The highlight needs the effect's own surface to compose the frame in, so without one the
    // frame goes the plain way.
    if (drawBlended == 1 && highlightMode == 1 && drawManager && renderSurface >= 0)
        DrawHighlighted(params, surface, zoom, visible);
    else
        // Straight into the view: the same pixels as a draw and a colour-keyed blit.
        sprite->DrawInView(params, surface, visible, zoom);
}

bool TFElementFX::ComputePatchClip(const VXGeoBoundingBox2D& view, float zoom, VXGeoBoundingBox2D& source,
                                   VXGeoBoundingBox2D& target) const
{
    const VXGeoPoint2D anchor = sprite->GetPosition().drawOrigin;
    // patchBox is relative to the drawing anchor; adding the anchor gives its place on the map, in
    // the same coordinates as the view.
    const VXGeoBoundingBox2D at = patchBox + VXGeoVector2D(anchor.x, anchor.y);
    if (!at.Intersects(view))
        return false;
    VXGeoBoundingBox2D inView = at.GetIntersection(view);
    if (zoom == 0.5f)
    {
        // Even view pixels, so that halving keeps pixel pairs together; never past the patch.
        auto even = [](float v, float origin, bool up)
        {
            const float d = std::floor(v - origin);
            const float e = std::fmod(d, 2.0f) == 0.0f ? d : d + (up ? 1.0f : -1.0f);
            return origin + e;
        };
        // An odd edge moves outwards where the patch has a pixel there, else inwards. With the
        // view at 10 and a patch from 13 to 25, the left edge is 3 into the view and moves to 14,
        // and the right edge is 15 in and moves to 24. The source is then 1 to 11 and the target 2
        // to 7: ten pixels become five.
        inView.min.x = even(inView.min.x, view.min.x, inView.min.x - 1.0f < at.min.x);
        inView.min.y = even(inView.min.y, view.min.y, inView.min.y - 1.0f < at.min.y);
        inView.max.x = even(inView.max.x, view.min.x, inView.max.x + 1.0f <= at.max.x);
        inView.max.y = even(inView.max.y, view.min.y, inView.max.y + 1.0f <= at.max.y);
        // A sliver can vanish in the rounding: from 13 to 14 with the view at 10, the left edge
        // moves to 14 and no width is left.
        if (inView.max.x <= inView.min.x || inView.max.y <= inView.min.y)
            return false;
    }
    // The patch surface begins at the patch's corner and the target at the view's corner, so the
    // same box is expressed from both; only the target is scaled.
    source = inView - VXGeoVector2D(at.min.x, at.min.y);
    target = inView - VXGeoVector2D(view.min.x, view.min.y);
    target.min = VXGeoPoint2D(target.min.x * zoom, target.min.y * zoom);
    target.max = VXGeoPoint2D(target.max.x * zoom, target.max.y * zoom);
    return true;
}

void TFElementFX::RestoreDirtyPatch(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible)
{
    VXGeoBoundingBox2D source, target;
    // This blit has to come before the copy below, which overwrites the saved picture it shows.
    if (ComputePatchClip(visible, zoom, source, target))
        drawManager->Blit(static_cast<VXSurfaceId>(patchSurface), &source, surface, &target, 0);
    const VXSurfaceId map = MapPicture();
    if (map != VXSURFACE_INVALID)
    {
        const VXGeoPoint2D anchor = sprite->GetPosition().drawOrigin;
        const VXGeoBoundingBox2D at = patchBox + VXGeoVector2D(anchor.x, anchor.y);
        const VXGeoBoundingBox2D whole(0.0f, 0.0f, patchBox.max.x - patchBox.min.x, patchBox.max.y - patchBox.min.y);
        // The whole patch is taken again, not just the visible part, and also when none of it is
        // in view.
        drawManager->Blit(map, &at, static_cast<VXSurfaceId>(patchSurface), &whole, 0);
    }
    // With the flag down IsPaintedStill is false, so the next Animate draws the frame in the
    // normal way.
    patchDirty = 0;
}

void TFElementFX::PaintPatchSectors() const
{
    // A nonzero state selects the off sectors. The current sector is painted first and passed over
    // in the list, so that the tint is not laid on it twice.
    const TFSectorPatch* current = patch->state ? patch->offSector : patch->onSector;
    if (current)
        current->Paint(0x0060D0, 96, 0);
    for (const TFSectorPatch* sector : patch->state ? patch->sectorsOff : patch->sectorsOn)
        if (sector && sector != current)
            sector->Paint(0x0060D0, 96, 0);
}

void TFElementFX::DrawRequestedOutline(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible)
{
    // Cleared before the tests below, so a request that cannot be met does not linger; each
    // request gives an outline for one drawn frame.
    outlineRequested = 0;
    if (!drawManager || renderSurface < 0 || sprite->GetOutline().empty())
        return;
    // Made at the first request and kept for later ones. It is four pixels wider than the effect's
    // own surface: 60 gives 64.
    if (outlineSurface < 0)
        outlineSurface = static_cast<i32>(drawManager->CreateSurface(
            static_cast<u16>(drawManager->GetSurfaceWidth(static_cast<VXSurfaceId>(renderSurface)) + 4),
            drawManager->GetSurfaceHeight(static_cast<VXSurfaceId>(renderSurface))));
    if (outlineSurface < 0)
        return;
    VXGeoBoundingBox2D source, destination;
    if (ComposeOutline(visible, zoom, source, destination))
        drawManager->Blit(static_cast<VXSurfaceId>(outlineSurface), &source, surface, &destination,
                          VXBLIT_SOURCECOLORKEY);
}

void TFElementFX::DrawInfoBoxes() const
{
    const TFShapePainter* painter = TFShapePainter::GetInstance();
    if (!painter)
        return;
    auto edges = [painter](const VXGeoBoundingBox2D& box, u16 colour)
    {
        // The first corner is repeated as the fifth point to close the rectangle.
        painter->DrawPolyline({box.min, VXGeoPoint2D(box.max.x, box.min.y), box.max, VXGeoPoint2D(box.min.x, box.max.y),
                               box.min},
                              colour);
    };
    edges(sprite->GetFrameBox(), 0xFFFF);
    edges(GetPlacement().GetBoundingBox(), 64000);
}

bool TFElementFX::IsBehindMaskLine(const std::vector<VXGeoPoint2D>& line, float effectY, const VXGeoPoint2D& p)
{
    // Outside the line's x range, and without a line, the effect's own projected y divides.
    if (line.size() < 2 || p.x < line.front().x || p.x > line.back().x)
        return p.y < effectY;
    // Finds the segment under the point, which needs the line's points in rising x. The loop stops
    // at the last segment at the latest, so both ends below exist.
    size_t i = 1;
    while (i + 1 < line.size() && line[i].x < p.x)
        ++i;
    const VXGeoPoint2D& a = line[i - 1];
    const VXGeoPoint2D& b = line[i];
    // Behind is on the far side of the line, up the map (smaller y), as it is without a line.
    const float cross = (p.y - a.y) * (b.x - a.x) - (b.y - a.y) * (p.x - a.x);
    // On a line from (0,100) to (10,120), the point (5,105) gives 5*10 - 20*5 = -50 and is behind.
    // At (5,110) the result is 0: a point on the line is not behind it.
    return cross < 0;
}

bool TFElementFX::IsBehindMask(const TFElement& element) const
{
    return IsBehindMaskLine(maskPoints, GetMapPoint().y, element.GetMapPoint());
}

void TFElementFX::CreateBackgroundPatch()
{
    // A copy that exists is kept; taking it again could save a picture with the effect already
    // painted in.
    if (patchSurface != -1 || !drawManager)
        return;
    // The position is validated and the frame box brought up to date first, since the patch box is
    // cut from that box.
    TFPositionInterface& p = sprite->GetPosition();
    p.Validate();
    sprite->UpdateFrameBox();
    VXGeoBoundingBox2D box = sprite->GetFrameBox();
    if (grid && grid->GetMapBox().IsValid())
        box = box.GetIntersection(grid->GetMapBox());
    // A frame off the map is reported but does not stop the load; the effect simply has no copy.
    if (!box.IsValid() || box.min.x < 0.0f || box.min.y < 0.0f)
    {
        ReportError(0, __FILE__, __LINE__, "DAS GEHT NICHT ! TFElementFX has left time-space continuum (%f,%f) !",
                    static_cast<double>(p.mapPoint.x), static_cast<double>(p.mapPoint.y));
        patchSurface = -1;
        return;
    }
    patchBox = box - VXGeoVector2D(p.drawOrigin.x, p.drawOrigin.y);
    // Fractions are cut off, so a box less than a pixel wide or high gives zero and no surface is
    // made.
    const u16 width = static_cast<u16>(box.max.x - box.min.x), height = static_cast<u16>(box.max.y - box.min.y);
    const VXSurfaceId map = MapPicture();
    if (width == 0 || height == 0 || map == VXSURFACE_INVALID)
        return;
    const VXSurfaceId copy = drawManager->CreateSurface(width, height);
    if (copy == VXSURFACE_INVALID)
        return;
    const VXGeoBoundingBox2D whole(0.0f, 0.0f, width, height);
    drawManager->Blit(map, &box, copy, &whole, 0);
    // Set only after the copy is filled, so any other value than -1 means a usable picture.
    patchSurface = static_cast<i32>(copy);
}

void TFElementFX::DrawPatch()
{
    const VXSurfaceId map = MapPicture();
    if (patchSurface == -1 || !drawManager || map == VXSURFACE_INVALID)
        return;
    const VXGeoPoint2D anchor = sprite->GetPosition().drawOrigin;
    const VXGeoBoundingBox2D at = patchBox + VXGeoVector2D(anchor.x, anchor.y);
    // Size of the patch from its own corner, the full extent of the copy.
    const VXGeoBoundingBox2D whole(0.0f, 0.0f, patchBox.max.x - patchBox.min.x, patchBox.max.y - patchBox.min.y);
    drawManager->Blit(static_cast<VXSurfaceId>(patchSurface), &whole, map, &at, 0);
    patchDirty = 0;
}

void TFElementFX::RedrawIntoBackground()
{
    TFEngine* engine = TFEngine::GetInstance();
    const VXSurfaceId map = MapPicture();
    if (!inWorld || map == VXSURFACE_INVALID || !engine)
        return;
    // A still picture painted in before is taken out first: painting it again over itself would
    // leave the old copy pending with the new one lost.
    if (IsPaintedStill())
    {
        // The call ends here: the effect is taken out of the map and its current frame is not
        // painted in.
        DrawPatch();
        engine->viewInitialised = 0;
        return;
    }
    // The whole map at scale 1: the frame lands where it stands on the map.
    const VXGeoBoundingBox2D view(0.0f, 0.0f, engine->mapSize.x, engine->mapSize.y);
    if (!sprite->ComputeFrameBox(view, 1.0f))
        return;
    TFSpriteDrawParams params;
    // The copy counts as pending only if something was really drawn into the map.
    if (sprite->DrawInView(params, map, view, 1.0f))
        patchDirty = 1;
    engine->viewBufferValid = 0;
    engine->viewInitialised = 0;
}

bool TFElementFX::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFElementFX"))
        return EffectFailed(file);
    TFSaveFields f(file);
    // The record's patch is read into a local first, because a patch the effect already has takes
    // precedence.
    TFPatch* linked = patch;
    if (grid)
    {
        if (!grid->SerializePatchPointer(file, linked))
            return false;
    }
    else
    {
        // Without a grid there is no patch list to index, so 65535 stands in the pointer's place
        // and whatever is read there is dropped.
        u16 none = 65535;
        if (!f.Plain("TFElementFX patch", none))
            return false;
    }
    // A patch's own effect keeps its patch whatever the record says.
    if (file.IsReading() && !patch)
        patch = linked;
    // alwaysLive is the level record's byte as it stands.
    if (!f.Plain("TFElementFX alwaysLive", alwaysLive) || !f.Flag("TFElementFX patchDirty", patchDirty))
        return false;
    return TFElement::Serialize(file);
}
