/*
 * Keeps a list of short picture animations lying on the map and plays each through once. The marks
 * share one sprite and one work surface: Draw moves the sprite to each mark in turn, renders it
 * into the work surface and blends that onto the target. Adding a mark stores a corner worked out
 * from the sprite's first frame, so LoadGraphics has to come first. Serialize moves the same list
 * to or from a save file.
 */
#include "game/engine/TFGroundMark.h"

#include "game/campaign/TFSaveFields.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFSpriteLevel.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include <cmath>

namespace
{

bool MarkFailed(VXFile& file)
{
    TFSaveFields(file).Failed("ground mark");
    return false;
}

} // namespace

TFGroundMark::TFGroundMark(TFEngine* owningEngine)
    : sprite(std::make_unique<TFSprite>()), drawManager(VXDrawManager::GetInstance()),
      frameHolder(TFFrameHolder::GetInstance()), engine(owningEngine)
{
}

TFGroundMark::~TFGroundMark() = default;

u32 TFGroundMark::LoadGraphics(VXResourceManager& resources)
{
    // The constructor may have run before either instance existed, so a null pointer is looked up
    // again here.
    if (!frameHolder)
        frameHolder = TFFrameHolder::GetInstance();
    if (!drawManager)
        drawManager = VXDrawManager::GetInstance();
    sprite->CreateSequenceTable(1);
    if (frameHolder)
    {
        u16 count = 0;
        std::vector<VXGeoPoint2D> offsets;
        const u32 first = frameHolder->GetResourceFrames(resources, kPictureResource, count, offsets);
        sprite->FillSequence(0, first, count, 1, 0, offsets);
    }
    workSurface.Remake(drawManager, *sprite);
    const float w = sprite->GetFrameWidthAt(0, 0) * 0.5f, h = sprite->GetFrameHeightAt(0, 0) * 0.5f;
    sprite->GetPosition().footprint = VXGeoBoundingBox2D(-w, -h, w, h);
    return 0;
}

// Half the first frame's size is taken off the point: with a 40 by 20 frame, (100, 100) is stored
// as (80, 90).
bool TFGroundMark::AddGroundMark(const VXGeoPoint2D& point, u16 layer)
{
    Mark mark;
    mark.point = VXGeoPoint2D(point.x - sprite->GetFrameWidthAt(0, 0) * 0.5f,
                              point.y - sprite->GetFrameHeightAt(0, 0) * 0.5f);
    mark.layer = layer;
    marks.push_back(mark);
    ++added;
    return true;
}

bool TFGroundMark::Draw(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& viewBox)
{
    const u32 tick = engine ? engine->tick : 0;
    // Without its pictures a mark still ages and goes, drawing nothing.
    const bool pictures =
        sprite->GetFrameCount(0) > 0 && workSurface.Get() != VXSURFACE_INVALID && drawManager;
    TFPositionInterface& p = sprite->GetPosition();
    // The index moves on only when nothing was erased, because erase shifts the next mark into
    // slot i.
    for (size_t i = 0; i < marks.size();)
    {
        Mark& mark = marks[i];
        p.drawOffset = VXGeoVector2D(0.0f, 0.0f);
        p.SetMapPoint(VXGeoPoint2D(std::floor(mark.point.x), std::floor(mark.point.y)));
        p.layer = mark.layer;
        const u16 shown = mark.frame;
        // The frame is clamped so that a sequence shorter than the mark's life still has a valid
        // frame for the box test. With no frames at all, the subtraction wraps to the largest u32
        // and the value stays as it is.
        sprite->SetPlayPosition(0, static_cast<u16>(std::min<u32>(shown, sprite->GetFrameCount(0) - 1u)), 0);
        if (sprite->ComputeFrameBox(viewBox, zoom))
        {
            p.Validate();
            // Without an engine the tick is 0, which is even, so the mark then ages at each draw
            // that meets the view. The drawing below uses the frame saved before this step, so
            // frame 0 is not skipped.
            if (tick % 2 == 0)
                ++mark.frame;
            if (pictures && shown < sprite->GetFrameCount(0))
            {
                sprite->SetPlayPosition(0, shown, 0);
                TFSpriteDrawParams params;
                params.surface = workSurface.Get();
                params.applyMasks = 1;
                params.maskQuery = 0;
                VXGeoBoundingBox2D source, target;
                if (sprite->Draw(params) && sprite->IsInView(viewBox, zoom, source, target))
                    drawManager->BlendBlit(workSurface.Get(), &source, surface, &target,
                                           engine ? static_cast<u16>(engine->GetViewFlag(15))
                                                  : TFSpriteLevel::ShadowColour(),
                                           frameHolder ? frameHolder->GetMarkTranslucency() : 40, 1);
            }
        }
        // Frame 5 is still drawn in the pass that raises the counter to 6; the mark goes right
        // after.
        if (mark.frame >= kFrameCount)
            marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    return true;
}

bool TFGroundMark::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFGroundMark"))
        return MarkFailed(file);
    TFSaveFields f(file);
    u32 count = static_cast<u32>(marks.size());
    if (file.IsReading())
        marks.clear();
    if (!f.Count("TFGroundMark count", count, kRecordSize))
        return false;
    // A mark lies at an order's destination (one off the map waits there without ageing), on the
    // layer walked to (65535: above every layer).
    auto transfer = [&](Mark& mark)
    {
        // The order of these calls is the record's layout, and the first failure stops the rest.
        // The layer is checked only when reading, after Plain has filled it in, and 65535 is let
        // through as it names no real layer.
        return f.Range("TFGroundMark frame", mark.frame, u16(0), u16(kFrameCount - 1)) &&
               f.Plain("TFGroundMark layer", mark.layer) &&
               (!file.IsReading() || mark.layer == 65535 ||
                TFSaveFields::CheckLayer("TFGroundMark layer", mark.layer)) &&
               f.Coordinate("TFGroundMark point", mark.point.x) &&
               f.Coordinate("TFGroundMark point", mark.point.y);
    };
    if (!file.IsReading())
    {
        for (Mark& mark : marks)
            if (!transfer(mark))
                return false;
        return true;
    }
    for (u32 i = 0; i < count; ++i)
    {
        // A record joins the list only once all its fields have passed.
        Mark mark;
        if (!transfer(mark))
            return false;
        marks.push_back(mark);
    }
    return true;
}
