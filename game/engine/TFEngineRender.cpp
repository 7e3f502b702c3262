// The frame render: everything drawn over the map picture, elements in depth order with the
// masked effects merged in.

#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementActor.h"
#include "game/elements/TFElementSignal.h"
#include "game/engine/TFEngine.h"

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
        return effect->y;
    float top = line.front().y;
    for (const VXGeoPoint2D& p : line)
        top = std::min(top, p.y);
    return top;
}

} // namespace

bool TFEngine::IsBehindMaskLine(const TFElement& effect, const TFElement& drawable)
{
    const VXGeoPoint2D p = drawable.GetMapPoint();
    const std::vector<VXGeoPoint2D>& line = effect.GetMaskLine();
    // A line needs two points; with fewer the effect's own y is the line.
    if (line.size() < 2)
        return p.y < effect.y;
    if (p.x < line.front().x)
        return p.y < line.front().y;
    if (p.x > line.back().x)
        return p.y < line.back().y;
    size_t i = 1;
    while (i + 1 < line.size() && line[i].x < p.x)
        ++i;
    const VXGeoPoint2D& a = line[i - 1];
    const VXGeoPoint2D& b = line[i];
    const float cross = (p.y - a.y) * (b.x - a.x) - (b.y - a.y) * (p.x - a.x);
    return cross < 0;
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
        // Sound effects and sources (kinds 4 and 5) play once the sound subsystem exists.
    }
    return count;
}

void TFEngine::Render(VXSurfaceId surface)
{
    // 1. The frame's cursor (facing the selection to the pointer comes with the characters).
    StartInputFrame();
    // 2. The visible box; the shape painter takes it when it lands.
    const VXGeoBoundingBox2D visible = GetVisibleBox();
    // 3. Titbits begin the frame: with the titbits.
    // 4. Flat effects lie under everything else.
    for (TFElement* effect : flatFx.items)
        ProcessFrameEvents(effect->Animate(surface, zoom, visible, 0));
    // 5. One view cone: the free debug cone, else the current actor's.
    if (freeShadowPolygon)
        DrawFreeShadowPolygon(surface, visible);
    else if (currentActor)
        if (auto* actor = dynamic_cast<TFElementActor*>(currentActor))
            actor->DrawSightCone(surface, zoom, visible, 1);
    // 6-9. Building interiors, hover highlights, actor markers, ground marks and titbit passes
    // come with their subsystems.
    // 10. Elements in depth order; selected PCs draw as selected.
    BuildDrawList();
    for (TFElement* element : frameDrawList.items)
    {
        bool selected = false;
        if ((element->kind & 15) == ElementPC)
            for (TFElement* chosen : selection)
                selected = selected || chosen == element;
        ProcessFrameEvents(element->Animate(surface, zoom, visible, selected ? 0x80000000u : 0u));
    }
    // 11. Titbits come with their subsystem. 12. The PCs' outlines over what hides them.
    for (TFElement* pc : pcs.items)
        if (auto* character = dynamic_cast<TFElementActorPC*>(pc))
            character->DrawOutline(surface, zoom, visible);
    // 13-16. Throw preview and debug displays: with their subsystems.
    // 17. End of frame.
    EndInputFrame();
}
