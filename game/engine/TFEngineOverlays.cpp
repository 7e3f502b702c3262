// Render passes of the engine beside the elements: the selection rectangle, gauges, the hover
// highlights of doors, patches and jump zones, the noise rings and the outline helpers that the
// debug displays share (TFEngineDebugDisplays.cpp draws those).

#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementActor.h"
#include "game/elements/TFElementFX.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFShapePainter.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFDoor.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpZone.h"
#include "game/world/TFLine.h"
#include "game/world/TFPatch.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorDoor.h"
#include "game/world/TFSightObstacle.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXThreadedInput.h"

#include <algorithm>
#include <cmath>

namespace
{

// Colours of the highlights: a door or building side in 16 bits, translucent fills as 0xRRGGBB.
constexpr u16 kSideColour = 0xFDA0;
constexpr u32 kDoorFill = 0x0060D0;
constexpr i32 kDoorFillLevel = 96;
constexpr u32 kJumpFill = 0xA5FF50;
constexpr i32 kJumpFillLevel = 64;

// The visible box shrunk by one map unit at its far corner, as the grid's collections take it.
VXGeoBoundingBox2D Shrunk(const VXGeoBoundingBox2D& visible)
{
    return VXGeoBoundingBox2D(visible.min, visible.max - VXGeoVector2D(1.0f, 1.0f));
}

} // namespace

// --- Selection rectangle --------------------------------------------------------------------------

void TFEngine::DrawSelectionRectangle(VXSurfaceId surface)
{
    // A busy selection drags nothing.
    if (IsSelectionStateSet())
    {
        dragPrimary = dragSecondary = 0;
        return;
    }
    // Only once the drag is longer than 40 map units.
    if (!dragStarted)
    {
        if ((dragEnd - dragStart).GetSquareLength(1.0f) <= 1600.0f)
            return;
        dragStarted = 1;
    }
    if (!drawManager)
        return;
    // The box's outline: in the primary drag's colour or the other's, its corners on the screen.
    const u16 colour = dragPrimary ? 0x0737 : 0x0373;
    auto screen = [&](float x, float y) { return VXGeoPoint2D((x - origin.x) * zoom, (y - origin.y) * zoom); };
    const VXGeoPoint2D a = screen(dragStart.x, dragStart.y), b = screen(dragEnd.x, dragStart.y);
    const VXGeoPoint2D c = screen(dragEnd.x, dragEnd.y), d = screen(dragStart.x, dragEnd.y);
    // The bottom rows belong to the interface panel: the box stops where the map view ends.
    const VXGeoBoundingBox2D screenBox(0.0f, 0.0f, MapArea().x - 1.0f, MapArea().y - 1.0f);
    for (const VXGeoSegment2D& edge : {VXGeoSegment2D(a, b), VXGeoSegment2D(b, c), VXGeoSegment2D(c, d),
                                       VXGeoSegment2D(d, a)})
        TFShapePainter::PaintSegment(*drawManager, surface, screenBox, 1.0f, edge, colour);
}

// --- Gauges -------------------------------------------------------------------------------------------

void TFEngine::DrawActorGauges(TFElement* actor)
{
    const auto* human = dynamic_cast<const TFElementActorHuman*>(actor);
    if (!human)
        return;
    const i16 maximum = human->GetMaxHealth();
    // A maximum of 0 has no share to show: the bar stays empty.
    const float health = maximum > 0 ? std::min(1.0f, static_cast<float>(human->GetHealth()) / maximum) : 0.0f;
    DrawGauge(actor, std::max(0.0f, health), 8.0f, 255, 0, 0);
    if ((actor->kind & 31) == ElementCivilian)
        return;
    const float rest = std::max(0.0f, (100.0f - static_cast<float>(human->fatigue)) * 0.01f);
    DrawGauge(actor, rest, 12.0f, 3, 205, 255);
}

void TFEngine::DrawGauge(TFElement* actor, float fraction, float verticalOffset, u8 red, u8 green, u8 blue)
{
    const TFShapePainter* painter = TFShapePainter::GetInstance();
    if (!painter || !drawManager || !actor)
        return;
    const VXGeoPoint2D at = actor->GetMapPoint();
    const VXGeoPoint2D b(std::trunc(at.x - 10.0f), std::trunc(at.y + verticalOffset));
    const float width = 20.0f * fraction;
    const u16 colour = static_cast<u16>(drawManager->MakeColor(red, green, blue));
    const u16 shade =
        static_cast<u16>(drawManager->MakeColor(static_cast<u8>(red >> 1), static_cast<u8>(green >> 1),
                                                static_cast<u8>(blue >> 1)));
    painter->DrawBox(VXGeoBoundingBox2D(b, b + VXGeoVector2D(20.0f, 3.0f)), 0);
    painter->DrawBox(VXGeoBoundingBox2D(b, b + VXGeoVector2D(width, 1.0f)), colour);
    painter->DrawBox(VXGeoBoundingBox2D(b + VXGeoVector2D(0.0f, 1.0f), b + VXGeoVector2D(width, 2.0f)), shade);
}

// --- Outlines shared by the displays --------------------------------------------------------------

void TFEngine::DrawSectorOutlines(u16 layer, u32 kindMask, u16 colour, const VXGeoBoundingBox2D& visible)
{
    if (!drawManager || !grid.IsCompacted())
        return;
    TFIndexedList<TFSector*> found;
    grid.CollectSectorsInBox(found, layer, Shrunk(visible), kindMask);
    for (TFSector* sector : found)
        sector->DrawOutline(*drawManager, colour, visible, zoom, 0);
}

void TFEngine::DrawSightObstacles(u32 kindMask, u16 colour, const VXGeoBoundingBox2D& visible)
{
    if (!drawManager || !grid.IsCompacted())
        return;
    TFIndexedList<TFSightObstacle*> found;
    grid.CollectSightObstaclesInBox(found, 0, Shrunk(visible), kindMask);
    // The humans holding a shield or helping stance block sight with obstacles of their own,
    // which no grid cell holds: they are shown with the others, each once.
    for (TFElement* element : actors)
        if ((element->kind & 7) == ElementHuman)
        {
            auto* human = static_cast<TFElementActorHuman*>(element);
            const u32 state = human->GetActionState();
            if (state >= StateHelpStance && state <= StateHelpMoving &&
                found.Find(&human->sightObstacle, 1) == -1)
                found.Append(&human->sightObstacle);
        }
    for (TFSightObstacle* obstacle : found)
        obstacle->DrawOutline(*drawManager, colour, visible, zoom, 0);
}

void TFEngine::DrawObstacleLines(u16 layer, u32 kindMask, u16 colour, const VXGeoBoundingBox2D& visible)
{
    if (!drawManager || !grid.IsCompacted())
        return;
    TFIndexedList<TFLine*> found;
    grid.CollectLinesInBox(found, layer, Shrunk(visible), kindMask);
    for (TFLine* line : found)
        if (line->kind & kindMask)
            line->Draw(*drawManager, visible, zoom, colour);
}

// --- Noises -------------------------------------------------------------------------------------------

void TFEngine::RecordNoise(const u32* record)
{
    if (!showNoises || !record)
        return;
    std::array<u32, 7> copy{};
    std::copy(record, record + 7, copy.begin());
    recordedNoises.push_back(copy);
    noiseAges.push_back(0);
}

void TFEngine::DrawNoiseRings(const u32* record, u16 startRadius, const VXGeoBoundingBox2D& visible)
{
    const TFShapePainter* painter = TFShapePainter::GetInstance();
    VXViewport view;
    if (!painter || !drawManager || !record || !drawManager->GetViewport(VXSURFACE_SCREEN, view))
        return;
    float x = 0.0f, y = 0.0f;
    std::memcpy(&x, &record[0], 4);
    std::memcpy(&y, &record[1], 4);
    const i32 radius = static_cast<i32>(record[5] & 0xFFFF);
    const i32 height = static_cast<i32>(record[5] >> 16);
    u32 rings = 0;
    for (i32 r = startRadius; r < radius; r += 20, ++rings)
        painter->PaintGroundCircle(view, VXGeoPoint2D(x, y), static_cast<u16>(r), 0xFFFF);
    // The sphere's slices, from the top down to the ground (or the noise's height below it).
    for (i32 v = radius - 1; v > 1 - radius && v > -height; v -= 20, ++rings)
    {
        const i32 slice = static_cast<i32>(std::floor(std::sqrt(static_cast<double>(radius * radius - v * v))));
        painter->PaintGroundCircle(view, VXGeoPoint2D(x, y - static_cast<float>(v)), static_cast<u16>(slice),
                                   0x000A);
    }
    drawManager->ReleaseViewport(view);
    // The painter clips them to the screen: only rings that reach the view count as drawn.
    const float reach = static_cast<float>(radius);
    if (rings && debugDrawn &&
        VXGeoBoundingBox2D(x - reach, y - reach, x + reach, y + reach).GetIntersection(visible).IsValid())
        debugDrawn(DebugPicture::NoiseRings, VXGeoPoint2D(x, y), static_cast<u32>(radius));
}

// --- Hover highlights -----------------------------------------------------------------------------

void TFEngine::DrawHoverHighlights(const VXGeoBoundingBox2D& visible, TFSector*& patchSide,
                                   TFElement*& patchElement)
{
    TFMessenger& m = TFMessenger::Instance();
    // The add key shows every interactive place at once.
    if (m.addModifier)
    {
        ShowInteractivePlaces(visible);
        return;
    }
    // Nothing while a drag or a trail goes on, nor in an action mode but for the two that aim
    // where the first selected actor already stands.
    if (((dragPrimary || dragSecondary) && dragStarted) || m.leftDrag)
        return;
    const u16 mode = m.pendingAction;
    if (mode != 0)
    {
        // The stances of the lifting and begging modes are postures of the sprite.
        const TFElement* first = selection.IsEmpty() ? nullptr : *selection.GetAt(0);
        const u32 posture = first ? first->GetPosture() : PostureNone;
        if (!(mode == 10 && (posture == PostureBraced || posture == PostureDragging)) &&
            !(mode == 18 && posture == PostureBegging))
            return;
    }
    if (hoveredSector && VXThreadedInput::IsThreadCursorEnabled())
    {
        if ((hoveredSector->kind & TF_SECTOR_DOOR) && hoverHighlight)
        {
            const auto* doorSector = dynamic_cast<const TFSectorDoor*>(hoveredSector);
            const TFDoor* door = doorSector ? doorSector->door : nullptr;
            TFPatch* patch = door ? grid.GetPatchOfDoor(door) : nullptr;
            if (door && (door->state1 == 1 || door->state1 == 2))
            {
                TFSector* side = door->sectorA && door->sectorA->HasKind(TF_SECTOR_BUILDING) ? door->sectorA
                                 : door->sectorB && door->sectorB->HasKind(TF_SECTOR_BUILDING) ? door->sectorB
                                                                                                 : nullptr;
                if (side && !patch)
                    side->PaintDetails(0, 0, 0, 0, kSideColour);
                else if (side)
                    patchSide = side, patchElement = patch->GetElement();
            }
            else if (door)
            {
                if (!patch)
                    hoveredSector->Paint(kDoorFill, kDoorFillLevel, 0);
                else
                    patchSide = hoveredSector, patchElement = patch->GetElement();
            }
        }
        if (hoveredSector->kind & TF_SECTOR_JUMP_ZONE)
            if (FindJumpLineForSelection(dynamic_cast<const TFJumpZone*>(hoveredSector), pointer))
                hoveredSector->Paint(kJumpFill, kJumpFillLevel, 0);
    }
    if (hoveredPatch)
    {
        hoveredPatch->highlighted = 1;
        for (TFDoor* door : hoveredPatch->doors)
        {
            TFSector* side = door->sectorA == hoveredSector ? door->sectorB : door->sectorA;
            if (side)
                side->PaintDetails(0, 0, 0, 0, kSideColour);
        }
    }
}
