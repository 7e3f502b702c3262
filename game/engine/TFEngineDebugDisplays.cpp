// The debug displays that the console switches: each shows a hidden structure of the level
// (noises, script zones, seek points, elevation, actor data, the inspected NPC's AI history,
// obstacles, doors, the pathfinder's graph, projection areas, company numbers, railroads, light
// zones) over the frame.

#include "game/ai/TFArtificialIntelligence.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementActor.h"
#include "game/elements/TFElementObject.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFShapePainter.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFTitbits.h"
#include "game/world/TFDoor.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFPathNode.h"
#include "game/world/TFPathNodeGroup.h"
#include "game/world/TFPathPortal.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSeekPoint.h"
#include "game/world/TFSector.h"
#include "game/world/TFSightObstacle.h"
#include "game/world/TFTacticLists.h"

#include "VXLibNG/VXConsoleSurface.h"
#include "VXLibNG/VXDrawManager.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace
{

// The names of the ground materials 0 to 7.
const char* const kMaterialNames[] = {"ground", "wood", "stone", "grass", "leaves", "water", "bush", "ice"};
// This is the index of "water" in kMaterialNames above, so the two have to change together.
constexpr u32 kWaterMaterial = 5;
// Objects of this subtype stand for no place of their own on the elevation display.
constexpr u32 kUnplacedObjectSubtype = 10;

// A filled box of the given size centred on a map point.
void CentredBox(const TFShapePainter& painter, const VXGeoPoint2D& at, float size, u16 colour)
{
    // The size is the full side of the box, not its reach: a size of 4 covers 2 map units to each
    // side of the point.
    const float half = size * 0.5f;
    painter.DrawBox(VXGeoBoundingBox2D(at.x - half, at.y - half, at.x + half, at.y + half), colour);
}

// The unit vector of one of the 16 directions (0 up, clockwise) on the map.
VXGeoVector2D DirectionVector(u16 direction)
{
    // The mask keeps only the low four bits, so callers may pass sums past 15. Each step is an
    // eighth of pi, 22.5 degrees: direction 4 gives 90 degrees and the vector (1, 0), to the
    // right.
    const float angle = static_cast<float>(direction & 15) * 3.14159265f / 8.0f;
    // Map y grows downwards, so the cosine is negated to make direction 0 point up, as (0, -1).
    // The vector is not flattened for the isometric view.
    return VXGeoVector2D(std::sin(angle), -std::cos(angle));
}

// The noise ring phase of the PCs' own noises, 0 to 19.
u16 s_ringPhase = 0;

} // namespace

// Drawing here also moves the animation on: each call advances the shared ring phase, ages the
// recorded noises and drops those that have run out. A second call in one frame would make the
// rings spread twice as fast. While the switch is off the early return leaves phase, ages and list
// untouched.
void TFEngine::DrawNoiseDisplay(const VXGeoBoundingBox2D& visible)
{
    if (!showNoises)
        return;
    DrawSectorOutlines(0, TF_SECTOR_MATERIAL, 0x00AF, visible);
    VXConsoleSurface* text = VXConsoleSurface::GetInstance();
    const TFShapePainter* painter = TFShapePainter::GetInstance();
    for (TFElement* element : pcs)
    {
        auto* pc = dynamic_cast<TFElementActorPC*>(element);
        if (!pc)
            continue;
        const u32 material = pc->GetPlacement().groundMaterial;
        VXGeoPoint2D screen;
        // The name table has eight entries, so a material of 8 or more gets no label. The offsets
        // can push the text past the left or top edge; clamping to 0 comes before the cast because
        // a negative float has no defined value as a u16. A screen x of -25 gives -15 and is drawn
        // at 0.
        if (text && material < 8 && MapToScreen(pc->GetMapPoint(), screen))
            text->DrawDebugText(static_cast<u16>(std::max(0.0f, screen.x + 10.0f)),
                                static_cast<u16>(std::max(0.0f, screen.y - 40.0f)), "%s", kMaterialNames[material]);
        // In water the PC's noise depends on how far in it wades: a diamond as wide as the
        // distance to the water's edge.
        if (material == kWaterMaterial && painter)
        {
            // The distance is the half width, so the diamond reaches that far to the left and to
            // the right: a distance of 30 makes it 60 wide. The height is scaled by the isometric
            // factor, and the first corner is repeated at the end to close the outline.
            const float half = pc->GetAreaDistance();
            const VXGeoPoint2D at = pc->GetMapPoint();
            const float halfHeight = half * TFPositionInterface::kIsometricFactor;
            painter->DrawPolyline({VXGeoPoint2D(at.x, at.y - halfHeight), VXGeoPoint2D(at.x + half, at.y),
                                   VXGeoPoint2D(at.x, at.y + halfHeight), VXGeoPoint2D(at.x - half, at.y),
                                   VXGeoPoint2D(at.x, at.y - halfHeight)},
                                  0x001F);
        }
        // The PC's current noise is turned into the same word form as the entries of
        // recordedNoises, so that DrawNoiseRings can serve both.
        u32 record[7];
        pc->noise.ToWords(record);
        DrawNoiseRings(record, s_ringPhase, visible);
    }
    // The phase moves on after the loop, so all PCs share one phase within a frame. The largest
    // sum is 19 + 7 = 26, so a single subtraction brings it back into range. As 7 and 20 have no
    // common factor, the phase runs through all 20 values: 0, 7, 14, 1, 8 and so on.
    s_ringPhase = static_cast<u16>(s_ringPhase + 7);
    if (s_ringPhase >= 20)
        s_ringPhase = static_cast<u16>(s_ringPhase - 20);
    // The index is not advanced in the loop head, because an erase moves the next noise into the
    // same slot.
    for (size_t i = 0; i < recordedNoises.size();)
    {
        // The radius is the low half of word 5; the high half is masked off.
        const u16 radius = static_cast<u16>(recordedNoises[i][5] & 0xFFFF);
        // A noise lives until its age passes its radius. With a radius of 100, ages 0 and 67 are
        // drawn, and at 134 the noise is removed without being drawn.
        if (noiseAges[i] > radius)
        {
            // recordedNoises and noiseAges run in parallel by index, so both lose the same entry;
            // erasing from only one would give every later noise its neighbour's age.
            recordedNoises.erase(recordedNoises.begin() + static_cast<std::ptrdiff_t>(i));
            noiseAges.erase(noiseAges.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        DrawNoiseRings(recordedNoises[i].data(), noiseAges[i], visible);
        noiseAges[i] = static_cast<u16>(noiseAges[i] + 67);
        ++i;
    }
    DrawAmbientNoise();
}

// Draws an ellipse around one NPC, its half width being the ambient level in map units. The points
// are computed directly in screen coordinates, with origin and zoom already applied.
void TFEngine::DrawAmbientNoise()
{
    // The inspected NPC, else the level's first: how loud its surroundings are to it.
    auto* npc = currentActor && (currentActor->kind & 15) == ElementNPC ? dynamic_cast<TFElementActorNPC*>(currentActor)
                                                                         : nullptr;
    // This also takes over when the inspected actor is not an NPC. With no NPC in the level the
    // pointer stays null and nothing is drawn.
    if (!npc && !npcs.IsEmpty())
        npc = dynamic_cast<TFElementActorNPC*>(npcs[0]);
    if (!npc || !drawManager)
        return;
    const u16 level = npc->GetAmbientNoise();
    if (level == 0)
        return;
    // Both radii are cut to whole pixels, and the height is taken from the width already cut:
    // level 75 at zoom 0.5 gives 37, not 37.5.
    const float halfWidth = std::trunc(static_cast<float>(level) * zoom);
    const float halfHeight = std::trunc(halfWidth * TFPositionInterface::kIsometricFactor);
    const VXGeoPoint2D centre((npc->GetMapPoint().x - origin.x) * zoom, (npc->GetMapPoint().y - origin.y) * zoom);
    const VXGeoBoundingBox2D screenBox(0.0f, 0.0f, MapArea().x - 1.0f, MapArea().y - 1.0f);
    constexpr int kSegments = 16;
    auto rim = [&](int i)
    {
        // Each step is 22.5 degrees. The last segment asks for rim(16), a full turn, which falls
        // on rim(0) again and closes the ellipse.
        const double a = 2.0 * std::numbers::pi * i / kSegments;
        return VXGeoPoint2D(centre.x + halfWidth * static_cast<float>(std::cos(a)),
                            centre.y + halfHeight * static_cast<float>(std::sin(a)));
    };
    for (int i = 0; i < kSegments; ++i)
        TFShapePainter::PaintSegment(*drawManager, VXSURFACE_SCREEN, screenBox, 1.0f, VXGeoSegment2D(rim(i), rim(i + 1)),
                                     0x0000);
}

void TFEngine::DrawSeekPoints(VXSurfaceId surface)
{
    if (!showDebugMarkers || !drawManager)
        return;
    const VXGeoBoundingBox2D visible = GetVisibleBox();
    auto screen = [&](float x, float y) { return VXGeoPoint2D((x - origin.x) * zoom, (y - origin.y) * zoom); };
    for (const std::unique_ptr<TFSeekPoint>& point : TFTacticLists::SeekPoints())
    {
        const VXGeoBoundingBox2D around(point->x - 5.0f, point->y - 5.0f, point->x + 5.0f, point->y + 5.0f);
        // Two opposite corners are enough to test an upright box. A point whose box is partly
        // outside the view is skipped altogether, arrows included.
        if (!visible.Contains(around.min) || !visible.Contains(around.max))
            continue;
        drawManager->DrawRectangle(surface,
                                   VXGeoBoundingBox2D(screen(around.min.x, around.min.y), screen(around.max.x, around.max.y)),
                                   0xF456);
        // An arrow head of 10 pixels for each direction the point is watched in.
        const VXGeoPoint2D at = screen(point->x, point->y);
        for (const u16 d : point->directions)
        {
            // The arrow is added after the zoom, so it keeps its 10 pixels at any scale, while the
            // box around the point covers 10 map units and grows with the zoom.
            const VXGeoPoint2D tip = at + DirectionVector(d) * 10.0f;
            // The rear corners lie 7 steps, 157.5 degrees, to either side of the tip, which makes
            // a narrow triangle. For direction 0 the tip is at (0, -10) and the rear corners are
            // at about (3.8, 9.2) and (-3.8, 9.2).
            const VXGeoPoint2D left = at + DirectionVector(static_cast<u16>((d + 7) & 15)) * 10.0f;
            const VXGeoPoint2D right = at + DirectionVector(static_cast<u16>((d + 16 - 7) & 15)) * 10.0f;
            drawManager->DrawLine(surface, tip, left, 0x07FF);
            drawManager->DrawLine(surface, left, right, 0x07FF);
            drawManager->DrawLine(surface, right, tip, 0x07FF);
        }
        // The callback is optional. It gets the point in map coordinates, not screen ones, with
        // the number of watched directions.
        if (debugDrawn)
            debugDrawn(DebugPicture::SeekBox, VXGeoPoint2D(point->x, point->y),
                       static_cast<u32>(point->directions.size()));
    }
}

void TFEngine::DrawCompanyNumbers(const VXGeoBoundingBox2D& visible)
{
    TFTitbits* text = TFTitbits::GetInstance();
    if (!showCompanies || !text)
        return;
    for (TFElement* element : npcs)
    {
        const auto* soldier = dynamic_cast<const TFElementActorSoldier*>(element);
        if (!soldier)
            continue;
        const VXGeoPoint2D at = soldier->GetMapPoint();
        // The label box hangs below the soldier's map point, 40 units wide and 20 high, and the
        // number is left out unless the whole box is in view.
        const VXGeoBoundingBox2D box(at.x - 20.0f, at.y, at.x + 20.0f, at.y + 20.0f);
        if (!visible.Contains(box.min) || !visible.Contains(box.max))
            continue;
        const std::string digits = std::to_string(soldier->company);
        // Decimal digits and a minus sign are plain ASCII, so copying char by char gives correct
        // UTF-16. The box is converted to screen coordinates here; the visibility test above
        // needed it in map units.
        text->DrawText(std::u16string(digits.begin(), digits.end()),
                       VXGeoBoundingBox2D((box.min - origin) * zoom, (box.max - origin) * zoom), 2);
        if (debugDrawn)
            debugDrawn(DebugPicture::CompanyNumber, at, soldier->company);
    }
}

void TFEngine::DrawScriptZoneDisplay(const VXGeoBoundingBox2D& visible)
{
    if (showScriptZones)
        DrawSectorOutlines(0, TF_SECTOR_SCRIPT, 0xF000, visible);
}

// Works through the elements one at a time, so the marks of a later element cover those of an
// earlier one. Coordinates are passed to the painter in map units.
void TFEngine::DrawActorInfos(const TFShapePainter& painter)
{
    if (!drawManager)
        return;
    for (TFElement* element : allElements)
    {
        // Mobiles and elements out of the world are skipped, and of the effects only masked ones
        // and targets remain.
        const u32 cls = element->kind & ElementClassMask;
        if (!element->inWorld || cls == ElementMobile ||
            (cls == ElementEffect && (element->kind & 15) != ElementMaskedFX && (element->kind & 15) != ElementTarget))
            continue;
        const TFPositionInterface& p = element->GetPlacement();
        if (auto* human = dynamic_cast<TFElementActorHuman*>(element))
        {
            // These points are in space, so the height is subtracted from y to place them on the
            // picture: y 300 with z 40 is marked at 260.
            VXGeoVector3D centre, eye;
            human->GetCenterPoint(centre);
            human->GetEyePoint(eye);
            CentredBox(painter, VXGeoPoint2D(centre.x, centre.y - centre.z), 4.0f, 0xAFFA);
            CentredBox(painter, VXGeoPoint2D(eye.x, eye.y - eye.z), 2.0f, 0xFC00);
        }
        const auto* actor = dynamic_cast<const TFElementActor*>(element);
        if (actor)
            painter.DrawSegment(VXGeoSegment2D(actor->previousMapPoint, p.mapPoint), 0xFFFF);
        const VXGeoBoundingBox2D& box = p.GetBoundingBox();
        painter.DrawPolyline({box.min, VXGeoPoint2D(box.max.x, box.min.y), box.max, VXGeoPoint2D(box.min.x, box.max.y),
                              box.min},
                             0xFFFF);
        // What the element stands in the way with; a body lying in a doorway is walked through.
        // The circles are painted into the locked frame, and only they: the lines and boxes
        // take the lock themselves. Without the lock the display stops for this frame.
        if (!IsInDoorway(element))
        {
            // The call fills both lists, but only the posts are drawn; the walls are not used
            // here.
            TFIndexedList<TFObstacleLine*> posts;
            TFIndexedList<TFMotionEdgeLine*> walls;
            element->CollectObstacles(posts, walls, nullptr);
            if (!posts.IsEmpty())
            {
                VXViewport view;
                if (!drawManager->GetViewport(VXSURFACE_SCREEN, view))
                    return;
                for (const TFObstacleLine* post : posts)
                {
                    // Negative radii are raised to 0 before the cast to u16. The inner circle is
                    // painted first, so the outer one covers it where they meet.
                    painter.PaintCircle(view, post->point, static_cast<u16>(std::max(0.0f, post->inner)),
                                        0xFFFF);
                    painter.PaintCircle(view, post->point, static_cast<u16>(std::max(0.0f, post->outer)),
                                        0xDDDD);
                }
                // The lock has to be given back before the boxes and lines below, which take it
                // themselves.
                drawManager->ReleaseViewport(view);
            }
        }
        VXGeoPoint2D spriteOrigin;
        element->GetSpriteOrigin(spriteOrigin);
        CentredBox(painter, spriteOrigin, 4.0f, 0xFFFF);
        if (actor)
        {
            // The facing as the map shows it: flattened north and south.
            VXGeoVector2D facing;
            actor->GetFacingVector(facing);
            painter.DrawSegment(VXGeoSegment2D(p.mapPoint, p.mapPoint + facing * 10.0f), 0x0000);
        }
    }
}

void TFEngine::DrawDoorMarks(const TFShapePainter& painter)
{
    for (TFPassage* passage : grid.GetDoors())
    {
        if (passage->kind != TFPassage::kDoor)
            continue;
        // The kind check above is what makes this static cast valid, since the list of passages
        // can hold other kinds too.
        const auto* door = static_cast<const TFDoor*>(passage);
        if (door->type == 0)
            painter.DrawSegment(VXGeoSegment2D(door->pointA, door->pointB), 0x00FF);
        else
        {
            // Any type other than 0 is drawn as two segments that bend at the door's position,
            // with a box on the bend; type 0 is one straight line from end to end.
            painter.DrawSegment(VXGeoSegment2D(door->pointA, door->position), 0x00FF);
            painter.DrawSegment(VXGeoSegment2D(door->position, door->pointB), 0x00FF);
            CentredBox(painter, door->position, 4.0f, 0xFFFF);
        }
        CentredBox(painter, door->pointA, 4.0f, 0x0CC0);
        CentredBox(painter, door->pointB, 4.0f, 0xFA00);
    }
}

// The order of the blocks is the order of painting: later displays lie over earlier ones. Each
// block checks its own switch and the services it needs, so a missing painter or draw manager
// drops only the displays that depend on it.
void TFEngine::DrawDebugDisplays(const VXGeoBoundingBox2D& visible)
{
    const TFShapePainter* painter = TFShapePainter::GetInstance();
    const u16 layers = grid.GetLayerCount();
    if (showElevation && painter)
    {
        for (u16 layer = 0; layer < layers; ++layer)
            DrawObstacleLines(layer, 0x4, 0xDFF0, visible);
        for (TFElement* element : allElements)
        {
            const u32 kind = element->kind;
            // Of the effects only targets are shown; masked effects, which the actor display
            // includes, are left out here.
            const bool shown = (kind & ElementClassMask) != ElementEffect || (kind & 15) == ElementTarget;
            if (!element->inWorld || !shown)
                continue;
            if (const auto* object = dynamic_cast<const TFElementObject*>(element);
                object && object->GetSubtype() == kUnplacedObjectSubtype)
                continue;
            const TFPositionInterface& p = element->GetPlacement();
            CentredBox(*painter, p.mapPoint, 6.0f, 0xF800);
            // The line runs from the element's ground position up the picture by its height, so
            // its length is the elevation: world y 500 with z 60 gives a line from 500 to 440. At
            // height 0 it has no length.
            CentredBox(*painter, VXGeoPoint2D(p.worldPoint.x, p.worldPoint.y), 4.0f, 0x0000);
            painter->DrawSegment(VXGeoSegment2D(VXGeoPoint2D(p.worldPoint.x, p.worldPoint.y),
                                                VXGeoPoint2D(p.worldPoint.x, p.worldPoint.y - p.worldPoint.z)),
                                 0x00FF);
        }
    }
    if (showActorInfos && painter)
        DrawActorInfos(*painter);
    // The inspected NPC's AI history, while the AI information switch is on.
    if (TFArtificialIntelligence::Global().showAttributes && currentActor && (currentActor->kind & 15) == ElementNPC)
        if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(currentActor))
            mind->DumpEventHistory();
    DrawTeleportWarning();
    if (show3DObstacles)
        DrawSightObstacles(2, 0xFFFF, visible);
    if ((showMotionObstacles || showDoors) && painter)
        for (u16 layer = 0; layer < layers; ++layer)
            DrawObstacleLines(layer, 2, 0xDFF0, visible);
    if (showPathGraph && drawManager && pathFinder && !pcs.IsEmpty())
    {
        // The graph is shown for the movement class of the first PC, which is why an empty PC list
        // skips this display.
        const u16 movementClass = pcs[0]->GetPlacement().GetMovementClass(0);
        // Nodes are drawn after the portals and so stay visible where the two meet.
        pathFinder->DrawPortals(*drawManager, visible, zoom, movementClass);
        pathFinder->DrawNodes(*drawManager, visible, zoom, movementClass);
    }
    // The doors over the graph, whose portals run through them.
    if ((showMotionObstacles || showDoors) && painter)
        DrawDoorMarks(*painter);
    if (showProjectionAreas)
    {
        DrawSightObstacles(4, 0xFFFF, visible);
        // With no inspected actor the cast of a null pointer gives null, so only the outline of
        // that human's own sight obstacle is left out; the sector outlines below are still drawn.
        if (auto* human = dynamic_cast<TFElementActorHuman*>(currentActor); human && drawManager)
            human->sightObstacle.DrawOutline(*drawManager, 0xFA00, visible, zoom, 0);
        for (u16 layer = 0; layer < layers; ++layer)
            DrawSectorOutlines(layer, TF_SECTOR_SIGHT, 0x07D0, visible);
    }
    DrawCompanyNumbers(visible);
    if (showAnimationLines)
        DrawMaskedFxOutlines();
    // No debug switch governs this one: bolts are drawn whenever the list holds any.
    if (!lightningBolts.empty())
        DrawLightningBolts(0xFFFF, VXSURFACE_SCREEN, zoom);
    // Railroads are drawn for layer 0 only, unlike the light zones below, which go through every
    // layer.
    if (showRailroads)
    {
        DrawSectorOutlines(0, TF_SECTOR_EXTRA_OUTLINE, 0xFFFF, visible);
        DrawObstacleLines(0, 0x1000, 0xFA00, visible);
    }
    if (showLightZones)
        for (u16 layer = 0; layer < layers; ++layer)
            DrawSectorOutlines(layer, TF_SECTOR_DARK, 0xFFFF, visible);
}
