// The frame render: everything drawn over the map picture, elements in depth order with the
// masked effects merged in.

#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementActor.h"
#include "game/elements/TFElementFX.h"
#include "game/elements/TFElementSignal.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFShapePainter.h"
#include "game/sound/TFSound.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFPatch.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFShadowPolygon.h"

#include "VXLibNG/VXThreadedInput.h"

#include <algorithm>

namespace
{

// Insertion sort: the draw list is nearly sorted from the previous frame, so this costs one pass
// plus the few moves of the elements whose depth changed. The comparator is a total order
// (depth, then creation serial), so the result is the same as any other sort's.
void SortNearlySorted(std::vector<TFElement*>& items)
{
    for (size_t i = 1; i < items.size(); ++i)
    {
        TFElement* moving = items[i];
        if (!TFElement::CompareDepth(moving, items[i - 1]))
            continue;
        size_t j = i;
        do
        {
            items[j] = items[j - 1];
            --j;
        } while (j > 0 && TFElement::CompareDepth(moving, items[j - 1]));
        items[j] = moving;
    }
}

float MaskTop(const TFElement* effect)
{
    const auto& line = effect->GetMaskLine();
    if (line.empty())
        return 1e15f;
    float top = line.front().y;
    for (const VXGeoPoint2D& p : line)
        top = std::min(top, p.y);
    return top;
}

} // namespace

bool TFEngine::IsBehindMaskLine(const TFElement& effect, const TFElement& drawable)
{
    return TFElementFX::IsBehindMaskLine(effect.GetMaskLine(), effect.GetMapPoint().y, drawable.GetMapPoint());
}

void TFEngine::BuildDrawList()
{
    SortNearlySorted(drawables.items);
    drawables.changed = 1;
    frameDrawList.Clear();
    if (maskedFx.IsEmpty())
    {
        frameDrawList.items = drawables.items;
        return;
    }
    std::vector<TFElement*> work = drawables.items;
    for (TFElement* effect : maskedFx)
    {
        if (!effect->inWorld)
            continue;
        auto kept = work.begin();
        for (TFElement* drawable : work)
        {
            if (drawable->inWorld && IsBehindMaskLine(*effect, *drawable))
                frameDrawList.items.push_back(drawable);
            else
                *kept++ = drawable;
        }
        work.erase(kept, work.end());
        frameDrawList.items.push_back(effect);
    }
    frameDrawList.items.insert(frameDrawList.items.end(), work.begin(), work.end());
}

void TFEngine::SortMaskedEffects()
{
    std::sort(maskedFx.items.begin(), maskedFx.items.end(),
              [](const TFElement* a, const TFElement* b) { return MaskTop(a) < MaskTop(b); });
    maskedFx.changed = 1;
}

void TFEngine::SortElementsBySerial()
{
    std::sort(allElements.items.begin(), allElements.items.end(),
              [](const TFElement* a, const TFElement* b) { return a->serial < b->serial; });
    allElements.changed = 1;
}

u16 TFEngine::ProcessFrameEvents(TFElementSignal* events)
{
    u16 count = 0;
    for (TFElementSignal* event = events; event; event = event->next, ++count)
    {
        if (event->kind == SignalCursor)
            VXThreadedInput::SetCursor(event->code, true);
        else if (event->kind == SignalSoundStart && sound)
        {
            if (event->oneShot)
                sound->PlayEffect(event->soundId, event->point, static_cast<u8>(std::min<u32>(event->soundFlag, 255)));
            else
            {
                sound->AddSoundSource(event->soundSource);
                sound->ActivateSoundSource(event->soundSource);
            }
        }
        else if (event->kind == SignalSoundStop && !event->oneShot && sound)
            sound->RemoveSoundSource(event->soundSource);
    }
    return count;
}

void TFEngine::Render(VXSurfaceId surface)
{
    // The frame's cursor; an armed action turns the selection toward the pointer.
    StartInputFrame();
    // The visible box; the shape painter clips to the map area of the screen.
    const VXGeoBoundingBox2D visible = GetVisibleBox();
    if (drawManager)
        TFShapePainter::Acquire(drawManager)
            .SetTarget(surface,
                       VXGeoBoundingBox2D(origin, origin + VXGeoVector2D(viewSize.x - 1.0f,
                                                                         viewSize.y - (kInterfaceRows - 1)) /
                                                              zoom),
                       zoom, mapSurface);
    // The overlay marks start their frame.
    titbits.BeginFrame();
    // Flat effects lie under everything else.
    for (TFElement* effect : flatFx.items)
        ProcessFrameEvents(effect->Animate(surface, zoom, visible, 0));
    // One view cone: the free debug cone, else the current actor's.
    if (freeShadowPolygon)
        DrawFreeShadowPolygon(surface, visible);
    else if (currentActor)
        if (auto* actor = dynamic_cast<TFElementActor*>(currentActor))
            actor->DrawSightCone(surface, zoom, visible, 1);
    if (showShadowSphere && viewCone)
        if (const u32 slices = viewCone->DrawRangeOutline(); slices && debugDrawn)
            debugDrawn(DebugPicture::SphereSlices, VXGeoPoint2D(viewCone->GetEye().x, viewCone->GetEye().y),
                       slices);
    // "PCSIGHT": what every PC sees, besides.
    if (showPCSight)
        for (TFElement* pc : pcs)
            if (auto* actor = dynamic_cast<TFElementActor*>(pc); actor && actor != currentActor && pc->inWorld)
            {
                const u32 computed = viewCone ? viewCone->GetComputeCount() : 0;
                actor->DrawSightCone(surface, zoom, visible, 1);
                // A cone counts as drawn when its spans reached the screen.
                if (debugDrawn && viewCone && viewCone->GetComputeCount() != computed &&
                    viewCone->GetStats().fullSpans + viewCone->GetStats().halfSpans > 0)
                    debugDrawn(DebugPicture::PCSightCone, pc->GetMapPoint(), pc->GetStartIndex());
            }
    // The insides of the buildings that selected characters stand in.
    for (TFElement* chosen : selection)
        if (const TFSector* sector = chosen->GetPlacement().sector; sector && (sector->kind & TF_SECTOR_BUILDING))
            const_cast<TFSector*>(sector)->PaintDetails(0, 0, 0, 0, 0xFDA0);
    // What the pointer hovers.
    TFSector* patchSide = nullptr;
    TFElement* patchElement = nullptr;
    DrawHoverHighlights(visible, patchSide, patchElement);
    // Markers under the selected characters (none inside buildings or while falling), raised
    // under one standing on a partner's hands: both read the sprite's posture.
    for (TFElement* chosen : selection)
    {
        const auto* actor = dynamic_cast<const TFElementActor*>(chosen);
        const TFSector* sector = chosen->GetPlacement().sector;
        if ((sector && (sector->kind & TF_SECTOR_BUILDING)) || chosen->GetPosture() == PostureFalling)
            continue;
        VXGeoPoint2D at = chosen->GetMapPoint();
        if (chosen->GetPosture() == PostureOnLifter)
            at.y -= 50.0f;
        actorMarker.Draw(surface, zoom, visible, at, chosen->layer, actor && actor->linkedElement);
    }
    // Marks on the ground, then the selected PCs' links to their slot marks.
    groundMarks.Draw(surface, zoom, visible);
    for (TFElement* chosen : selection)
        if (const auto* pc = dynamic_cast<const TFElementActorPC*>(chosen))
            titbits.DrawSlotLinks(pc);
    // Elements in depth order with the titbits between the humans; selected PCs draw as
    // selected, and a patch's highlight lies over the patch's element.
    BuildDrawList();
    for (TFElement* element : frameDrawList.items)
    {
        if ((element->kind & 7) == ElementHuman)
            titbits.DrawUpTo(surface, zoom, visible, element->depth);
        bool selected = false;
        if ((element->kind & 15) == ElementPC)
            for (TFElement* chosen : selection)
                selected = selected || chosen == element;
        ProcessFrameEvents(element->Animate(surface, zoom, visible, selected ? 0x80000000u : 0u));
        if (!selected && patchSide && element == patchElement)
        {
            patchSide->Paint(0x0060D0, 96, 0);
            patchSide = nullptr;
        }
    }
    // The titbits above everything.
    titbits.DrawUpTo(surface, zoom, visible, 1000000.0f);
    // The PCs' outlines over what hides them.
    for (TFElement* pc : pcs.items)
        if (auto* character = dynamic_cast<TFElementActorPC*>(pc))
            character->DrawOutline(surface, zoom, visible);
    // The armed throw's flight.
    DrawThrowPreview(surface, visible);
    // The noise and script-zone displays.
    DrawNoiseDisplay(visible);
    DrawScriptZoneDisplay(visible);
    // Patches forget the pointer.
    for (TFPatch* patch : grid.GetPatches())
        patch->highlighted = 0;
    // The debug displays.
    DrawDebugDisplays(visible);
    // End of frame.
    EndInputFrame();
    // The pointer's trail while a fighter's drag draws a gesture.
    if (messenger && messenger->leftDrag && IsSelectionStateSet())
        messenger->DrawTrail();
}
