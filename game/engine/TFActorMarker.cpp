/*
 * Keeps one sprite with two sequences and a single pulse state, and blits the frame of the current
 * step under an actor. LoadGraphics has to run before Draw can show anything, because it fills the
 * sequences and makes the work surface. Draw moves the pulse only when a third of the engine's
 * tick has changed, so further calls in the same tick show the same step for every actor.
 */
#include "game/engine/TFActorMarker.h"

#include "game/campaign/TFSaveFields.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSprite.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include <vector>

TFActorMarker::TFActorMarker(TFEngine* owningEngine)
    : sprite(std::make_unique<TFSprite>()), drawManager(VXDrawManager::GetInstance()),
      frameHolder(TFFrameHolder::GetInstance()), engine(owningEngine)
{
}

TFActorMarker::~TFActorMarker() = default;

u32 TFActorMarker::LoadGraphics(VXResourceManager& resources)
{
    // The constructor may have asked for these singletons before they existed, so they are looked
    // up again here.
    if (!frameHolder)
        frameHolder = TFFrameHolder::GetInstance();
    if (!drawManager)
        drawManager = VXDrawManager::GetInstance();
    sprite->CreateSequenceTable(2);
    const u32 pictures[2] = {kNormalResource, kAlternateResource};
    for (u16 s = 0; s < 2 && frameHolder; ++s)
    {
        u16 count = 0;
        std::vector<VXGeoPoint2D> offsets;
        const u32 first = frameHolder->GetResourceFrames(resources, pictures[s], count, offsets);
        sprite->FillSequence(s, first, count, 1, 0, offsets);
    }
    workSurface.Remake(drawManager, *sprite);
    // Half the size of the first normal frame, which centres the footprint on the map point: a
    // frame of 40 by 20 gives a box from (-20, -10) to (20, 10).
    const float w = sprite->GetFrameWidthAt(0, 0) * 0.5f, h = sprite->GetFrameHeightAt(0, 0) * 0.5f;
    sprite->GetPosition().footprint = VXGeoBoundingBox2D(-w, -h, w, h);
    sprite->GetPosition().drawOffset = VXGeoVector2D(w, h);
    return 0;
}

bool TFActorMarker::Serialize(VXFile& file)
{
    if (file.IsReading() && !PeekClassSignature(file, "TFActorMarker", 7))
    {
        TFSaveFields::Refuse("actor marker", "no marker pulse");
        return false;
    }
    if (!SerializeClassSignature(file, "TFActorMarker"))
        return false;
    // Local copies take the values from the file, so a refused field leaves the running pulse
    // untouched.
    u32 phase = lastPhase;
    u8 grows = growing;
    u16 at = step;
    // The pulse has nine steps.
    TFSaveFields f(file);
    if (!f.Plain("TFActorMarker lastPhase", phase) || !f.Flag("TFActorMarker growing", grows) ||
        !f.Range("TFActorMarker step", at, u16(0), u16(8)))
        return false;
    if (file.IsReading())
    {
        lastPhase = phase;
        growing = grows;
        step = at;
    }
    return true;
}

bool TFActorMarker::Draw(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& viewBox,
                         const VXGeoPoint2D& point, u16 layer, bool alternate)
{
    // 1. The pulse: nine steps up and back down, a step every three ticks.
    const u32 phase = (engine ? engine->tick : 0) / 3;
    if (phase != lastPhase)
    {
        lastPhase = phase;
        if (growing)
        {
            // Both ends are held for two phases: step 8 would become 9, is set back to 8 and only
            // turns the direction, and step 0 likewise only turns to growing. A full cycle is
            // therefore 18 phases, or 54 ticks. A jump over several phases still moves the pulse
            // by one step.
            if (++step == 9)
            {
                step = 8;
                growing = 0;
            }
        }
        else if (step > 0)
            --step;
        else
            growing = 1;
    }
    // 2. The marker stands on the actor's point and layer.
    TFPositionInterface& p = sprite->GetPosition();
    p.SetMapPoint(point);
    p.layer = layer;
    p.Validate();
    // 3. Pictures missing (or fewer than the pulse's nine): nothing to show.
    const u16 sequence = alternate ? 1 : 0;
    if (step >= sprite->GetFrameCount(sequence) || workSurface.Get() == VXSURFACE_INVALID || !drawManager)
        return false;
    sprite->SetPlayPosition(sequence, step, 0);
    if (!sprite->ComputeFrameBox(viewBox, zoom))
        return false;
    TFSpriteDrawParams params;
    params.surface = workSurface.Get();
    params.applyMasks = 1;
    params.maskQuery = 0;
    VXGeoBoundingBox2D source, target;
    if (sprite->Draw(params) && sprite->IsInView(viewBox, zoom, source, target))
        drawManager->AlphaBlit(workSurface.Get(), &source, surface, &target, workSurface.Get(),
                               alternate ? 0x101 : 0x201);
    return false;
}
