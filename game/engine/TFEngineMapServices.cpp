// Engine services around the map: the overlays' reset, passages that patches open and close,
// the savegame thumbnail and the whole-map picture, the view origin's clamp, the interactive
// places, the debug shapes and lines, the counters and the reinforcements.

#include "VXLibNG/VXWideFormat.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFGangMember.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFElementActor.h"
#include "game/elements/TFElementArrow.h"
#include "game/elements/TFElementFX.h"
#include "game/elements/TFElementNet.h"
#include "game/elements/TFElementProjectile.h"
#include "game/elements/TFElementTarget.h"
#include "game/elements/TFItemIndex.h"
#include "game/engine/TFBeamMe.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFShapePainter.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFDoor.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpZone.h"
#include "game/world/TFPatch.h"
#include "game/world/TFPath.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorDoor.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFWayPoint.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXOwnedSurface.h"
#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/WinToolbox.h"
#include "game/start/TFStartupRecord.h"

#include <algorithm>
#include <cmath>
#include <string>

// The result is true on every path, so it tells a caller nothing about what was cleared.
bool TFEngine::ClearOverlays()
{
    groundMarks.Clear();
    actorMarker.ResetPulse();
    titbits.Clear();
    return true;
}

// --- Passages ---------------------------------------------------------------------------------------

void TFEngine::SetPortalState(u16 layer, u16 sectorId, u32 doorIndex, bool evictActors)
{
    // Without a path finder the eviction is skipped too, since the affected sectors come from its
    // call.
    if (!pathFinder)
        return;
    // The graph changes only while the worker is stopped.
    const bool running = pathFinder->GetState() != TFPathFinder::kStop;
    // The state is read before the stop, so a worker that was already stopped on entry is not
    // started at the end.
    if (running)
        pathFinder->StopThread();
    TFIndexedList<TFSector*> affected;
    // The index is capped before the cast: 70000 becomes 65535, where a bare cast would wrap it to
    // 4464. The affected sectors come back in the list and feed the eviction below.
    pathFinder->SetPortalState(layer, sectorId, static_cast<u16>(std::min<u32>(doorIndex, 0xFFFF)), affected);
    if (running)
        pathFinder->StartThread();
    if (!evictActors)
        return;
    const TFSector* area = grid.GetSectorOrFallback(sectorId);
    for (TFElement* element : actors)
    {
        TFPositionInterface& p = element->GetPlacement();
        // Layer and sector both have to match, the sector by pointer, so an element standing in
        // another sector is left alone even if its box reaches over.
        if (p.layer != layer || p.sector != area)
            continue;
        p.Validate();
        const VXGeoBoundingBox2D box = p.GetBoundingBox();
        for (TFSector* sector : affected)
        {
            // The cheap box test goes first, and the polygon is tested only for sectors whose
            // boxes overlap.
            if (!sector->box.Intersects(box) || !sector->polygon.IntersectsBox(box))
                continue;
            // Only a TFElementActor carries the evicted mark, but the strong hit below is launched
            // for whatever element overlaps.
            if (auto* actor = dynamic_cast<TFElementActor*>(element))
                actor->evicted = 1;
            auto* leave = new TFSequenceElementGeneric(1, ActionStrongHit, element);
            leave->SetParam(0, 1000);
            leave->SetParam(1, 1000);
            sequenceManager.LaunchElement(leave);
            // One hit per element is enough: without the break, an element lying across two
            // affected sectors would be hit twice.
            break;
        }
    }
}

// --- Pictures of the map ------------------------------------------------------------------------

bool TFEngine::CaptureThumbnail()
{
    // With no draw manager the earlier thumbnail stays as it was, and the result is still true.
    if (!drawManager)
        return true;
    thumbnail.CopyFromSurface(drawManager, VXSURFACE_SCREEN);
    thumbnail.Resize(VXGeoPoint2D(160.0f, 120.0f), 1);
    return true;
}

// Each axis is held between 0 and the last origin that still fills the view. The result says
// whether the point came in with a negative coordinate, not whether it was moved: with a limit of
// 1200, an x of 1500 is pulled back to 1200 and the result can still be false.
bool TFEngine::ClampViewOrigin(VXGeoPoint2D& point) const
{
    // Taken before the clamp, which overwrites negative coordinates with 0 and would hide them
    // from the tests at the end.
    const bool negative = point.x < 0.0f || point.y < 0.0f;
    // Dividing by the zoom turns view pixels into map units: a view 800 wide at zoom 2 covers 400,
    // so on a map 2000 wide the origin may go up to 1600. The interface rows are taken off the
    // height first, as they show no map.
    const float limitX = mapSize.x - viewSize.x / zoom;
    const float limitY = mapSize.y - (viewSize.y - kInterfaceRows) / zoom;
    auto clamp = [&](float& v, float limit) -> bool
    {
        const bool below = v < 0.0f;
        if (below)
            v = 0.0f;
        if (v > limit)
        {
            // A negative limit is not assigned, as it would push the origin off the map. A
            // coordinate that was below 0 stays at the 0 set above.
            if (below || limit < 0.0f)
                return true; // the map is smaller than the view
            v = limit;
        }
        return false;
    };
    const bool smallX = clamp(point.x, limitX);
    const bool smallY = clamp(point.y, limitY);
    // One axis that is too small resets both: on a map narrower than the view, the point (-10,
    // 500) becomes (0, 0) and loses its y as well.
    if ((smallX && negative) || (smallY && negative))
        point = VXGeoPoint2D(0.0f, 0.0f);
    return negative;
}

// Walks the map in steps of one view, draws each piece to the screen through the normal UpdateView
// and copies it into an offscreen surface of the map's size, which is read into the picture at the
// end. The screen is overwritten on the way. The result is true even when nothing could be drawn,
// and the picture is then untouched.
bool TFEngine::RenderWholeMap(VXPicture16& picture)
{
    // A size below 1 would be cut to 0 by the casts to u16 that follow. For the same casts the
    // map's sides must stay below 65536.
    if (!drawManager || mapSize.x < 1.0f || mapSize.y < 1.0f)
        return true;
    const VXOwnedSurface owned = VXOwnedSurface::Create(drawManager, static_cast<u16>(mapSize.x),
                                                        static_cast<u16>(mapSize.y), VXSURFACE_SYSTEMMEMORY);
    const VXSurfaceId whole = owned.Get();
    if (whole == VXSURFACE_INVALID)
        return true;
    const VXGeoPoint2D savedOrigin = origin;
    const float savedZoom = zoom;
    // At zoom 1 a map unit is one pixel, which the steps and the target boxes below rely on.
    zoom = 1.0f;
    // The lower bound of 1 keeps the loops advancing, as a step of 0 would never reach the map's
    // edge.
    const float stepY = std::max(1.0f, viewSize.y - kInterfaceRows), stepX = std::max(1.0f, viewSize.x);
    for (float y = 0.0f; y < mapSize.y; y += stepY)
        for (float x = 0.0f; x < mapSize.x; x += stepX)
        {
            VXGeoPoint2D at(x, y);
            // The last column and row are pulled back to fit and overlap their neighbours. On a
            // map 2000 wide with a view of 800, x runs 0, 800, 1600, and the last piece is drawn
            // from 1200. The target box therefore uses the clamped point, not x and y.
            ClampViewOrigin(at);
            origin = at;
            // The origin jumps with each piece, so nothing kept from the previous one may be
            // reused.
            viewBufferValid = 0;
            viewState = ViewFullRedraw;
            UpdateView();
            const VXGeoBoundingBox2D source(0.0f, 0.0f, viewSize.x, viewSize.y - kInterfaceRows);
            const VXGeoBoundingBox2D target(at.x, at.y, at.x + viewSize.x, at.y + viewSize.y - kInterfaceRows);
            drawManager->Blit(VXSURFACE_SCREEN, &source, whole, &target, 0);
        }
    origin = savedOrigin;
    zoom = savedZoom;
    // The view still holds the last piece at zoom 1, so the next regular update has to redraw it
    // in full at the restored origin.
    viewBufferValid = 0;
    viewState = ViewFullRedraw;
    picture.CopyFromSurface(drawManager, whole);
    return true;
}

void TFEngine::SetThrowPreviewItem(u32 itemIndex)
{
    // Compared before the new index is stored. Setting the same item again keeps the flight
    // already worked out.
    if (spareProjectile->GetItemIndex() != itemIndex)
        throwPreviewValid = 0;
    spareProjectile->SetItemIndex(itemIndex);
}

// Works out the flight once and keeps it behind throwPreviewValid. A later call reuses it until
// the pointer moves, the item changes or a branch here clears the flag. The result says whether
// there is a preview to show.
bool TFEngine::UpdateThrowPreview(const VXGeoPoint2D& endPoint, const VXGeoPoint2D& targetPoint, TFElement* target)
{
    if (messenger && messenger->groupSlotMode != 0)
    {
        // Counts as valid without working out a flight. DrawThrowPreview tests the same mode and
        // draws nothing, so old flight points do not show.
        throwPreviewValid = 1;
        return true;
    }
    // The pointer must rest a moment before the flight is worked out.
    if (!messenger || messenger->stillFrames <= 1)
    {
        throwPreviewValid = 0;
        return false;
    }
    if (throwPreviewValid)
        return true;
    // The old flight and its blocked mark go before any branch can fail, so a failed attempt
    // leaves no earlier arc behind.
    spareProjectile->FreeFlightPoints();
    throwPreviewBlocked = 0;
    // A jump needs no thrower: its arc runs between the jump line and its partner.
    if (spareProjectile->GetItemIndex() == kPreviewJump)
        return UpdateJumpPreview(endPoint);
    // Only the first of the selection throws. An empty selection, or a first element that is not
    // human, ends the preview.
    auto* thrower = selection.IsEmpty() ? nullptr : dynamic_cast<TFElementActorHuman*>(*selection.GetAt(0));
    if (!thrower)
        return throwPreviewValid = 0, false;
    struct Arc
    {
        float height, gravityScale;
        u32 frames;
        u32 animation; // the throw's own animation, whose hand the flight leaves from
    };
    Arc arc{};
    VXGeoVector3D aim(targetPoint.x, targetPoint.y, 0.0f);
    TFElement* led = nullptr;
    switch (spareProjectile->GetItemIndex())
    {
    case TFElementProjectile::ItemArrow: return UpdateArrowPreview(*thrower, targetPoint, target);
    case TFElementProjectile::ItemApple: arc = {15.0f, 0.8f, 0, 218}; break;
    case TFElementProjectile::ItemStone:
        // The stone gets a height of 0.001, where the other thrown items get 15 to 50, so its path
        // is nearly flat.
        arc = {0.001f, 0.1f, 1, 220};
        if (target)
        {
            // An NPC is aimed at by its eye point for its present posture and is also handed to
            // the velocity computation. Other targets give a fixed aim point and no element.
            // Without a target the stone keeps the map point at height 0, as the floor lookup
            // below leaves it out.
            if (TFElementActorNPC::IsNPC(target))
            {
                static_cast<TFElementActorHuman*>(target)->GetEyePoint(aim, target->GetPosture());
                led = target;
            }
            else
                aim = TFElementTarget::GetAimPoint(*target);
        }
        break;
    case TFElementProjectile::ItemPurse: arc = {15.0f, 0.2f, 0, 124}; break;
    case TFElementProjectile::ItemNet: arc = {30.0f, 0.6f, 0, 168}; break;
    case TFElementProjectile::ItemNest: arc = {50.0f, 0.5f, 0, 243}; break;
    case ItemNone:
        throwPreviewValid = 0;
        return false;
    // The flag is already 0 here, since a valid preview returned earlier, so an unlisted item
    // yields false.
    default: return throwPreviewValid != 0;
    }
    if (spareProjectile->GetItemIndex() != TFElementProjectile::ItemStone)
    {
        // Thrown onto the ground: aimed at the floor under the point.
        TFSector* sector = nullptr;
        u16 layerAt = 0;
        // A result of 65534 or above, or a null sector, means no usable floor, and the aim stays
        // at height 0.
        if (grid.FindWalkableSectorUnderPoint(targetPoint, sector, layerAt) < 65534 && sector)
            aim = grid.LiftPointToFloor(targetPoint, sector);
    }
    // The thrower turns toward the point before the throw's animation plays out.
    const VXGeoPoint2D from = thrower->GetMapPoint();
    const u16 facing =
        VXGeoVector2D(targetPoint.x - from.x, targetPoint.y - from.y).GetDirection16(TFPositionInterface::kIsometricFactor);
    VXGeoVector3D start;
    // The start depends on both the animation and the facing, so the item's arc and the direction
    // have to be settled first.
    thrower->GetThrowPoint(start, arc.animation, facing);
    spareProjectile->Launch(start, TFElementProjectile::ComputeLaunchVelocity(aim - start, arc.height,
                                                                              arc.gravityScale, arc.frames, led));
    if (spareProjectile->GetItemIndex() == TFElementProjectile::ItemNet && difficulty == 0)
    {
        // Only on the easiest difficulty does a net show whether it would open wide where it
        // comes down; elsewhere the player judges the ground from the plain flight.
        TFElementNet test(nullptr);
        test.Launch(start, TFElementProjectile::ComputeLaunchVelocity(aim - start, arc.height, arc.gravityScale,
                                                                      arc.frames, nullptr));
        test.ComputeSpread();
        throwPreviewBlocked = test.IsNarrow() ? 1 : 0;
        spareProjectile->CopyTrajectoryFrom(test);
        // The landing mark and the purse's test below read this layer, so it has to follow the
        // flight taken from the test net.
        spareProjectile->GetPlacement().layer = test.GetPlacement().layer;
    }
    // A purse must come down on a floor.
    throwPreviewValid = spareProjectile->GetItemIndex() != TFElementProjectile::ItemPurse ||
                                spareProjectile->GetPlacement().layer != 0xFFFF
                            ? 1
                            : 0;
    // Only the purse is refused over layer 0xFFFF. Other items stay valid there, and
    // DrawThrowPreview puts their mark on layer 0.
    return throwPreviewValid != 0;
}

// Reached from UpdateThrowPreview after the old flight has been freed. The hovered sector must be
// a jump zone, and the end point helps to choose the line within it.
bool TFEngine::UpdateJumpPreview(const VXGeoPoint2D& endPoint)
{
    // The arc from the middle of the edge jumped from to the middle of the edge landed on, each
    // at the mean of its two heights.
    const auto* zone = dynamic_cast<const TFJumpZone*>(hoveredSector);
    const TFJumpLine* line = zone ? FindJumpLineForSelection(zone, endPoint) : nullptr;
    // A line without a partner has no edge to land on, so there is no arc to show.
    if (!line || !line->partner)
        return throwPreviewValid = 0, false;
    auto middle = [](const TFJumpLine& l)
    {
        // With end heights of 40 and 60, the point lies at 50.
        const VXGeoPoint2D m = l.GetMiddle();
        return VXGeoVector3D(m.x, m.y, (l.firstHeight + l.secondHeight) * 0.5f);
    };
    spareProjectile->ComputeTrajectory(middle(*line), middle(*line->partner));
    spareProjectile->GetPlacement().layer = hoveredLayer;
    throwPreviewValid = 1;
    return true;
}

bool TFEngine::UpdateArrowPreview(TFElementActorHuman& shooter, const VXGeoPoint2D& targetPoint, TFElement* target)
{
    // Unlike the thrown items, an arrow has no preview toward bare ground.
    if (!target)
        return throwPreviewValid = 0, false;
    // The high shot's arc from the bow at what the shot would aim at, flown by a test arrow.
    const VXGeoPoint2D from = shooter.GetMapPoint();
    const u16 facing = VXGeoVector2D(targetPoint.x - from.x, targetPoint.y - from.y)
                           .GetDirection16(TFPositionInterface::kIsometricFactor);
    VXGeoVector3D origin;
    shooter.GetShotOrigin(origin, 1, facing);
    VXGeoVector3D aim = target->GetPlacement().worldPoint;
    // Both parts of the kind have to match before the cast to a human is allowed.
    const bool human = (target->kind & 7) == ElementHuman && (target->kind & ElementClassMask) == ElementActor;
    if (human)
        static_cast<TFElementActorHuman*>(target)->GetTorsoPoint(aim);
    else
        aim = TFElementTarget::GetAimPoint(*target);
    const VXGeoVector3D d = aim - origin;
    const float length = static_cast<float>(std::sqrt(d.Dot(d)));
    const bool actor = (target->kind & ElementClassMask) == ElementActor;
    TFElementArrow test(&shooter, nullptr);
    test.noCollision = levelFlag ? 1 : 0;
    // The height is a tenth of the distance but at least 1: 300 units give 30, and 5 units give 1
    // rather than 0.5. Only an actor is passed on as the element to be led.
    test.Launch(origin, TFElementProjectile::ComputeLaunchVelocity(d, std::max(0.1f * length, 1.0f), 0.9f, 0,
                                                                   actor ? target : nullptr));
    // Blocked means that the test flight does not pass near the target. DrawThrowPreview draws an
    // arrow's line only in that case.
    throwPreviewBlocked = test.TrajectoryPassesNear(target) ? 0 : 1;
    // The flight is kept either way: a blocked shot shows where it would be stopped.
    spareProjectile->CopyTrajectoryFrom(test);
    spareProjectile->GetPlacement().layer = test.GetPlacement().layer;
    throwPreviewValid = 1;
    return true;
}

void TFEngine::DrawThrowPreview(VXSurfaceId surface, const VXGeoBoundingBox2D& visible)
{
    // The landing mark repeats every eleventh frame of a shown preview and comes with the first:
    // the count starts again whenever the preview goes, so a game loaded with its pointer resting
    // marks the landing when the game that saved did.
    if (!throwPreviewValid || spareProjectile->GetFlightPoints().empty())
    {
        throwPreviewFrame = 0;
        return;
    }
    // The early return below leaves throwPreviewFrame alone, so the count pauses there instead of
    // starting again.
    const u32 item = spareProjectile->GetItemIndex();
    // A shot that would reach its target needs no line; nothing shows while an order is prepared.
    if ((item == TFElementProjectile::ItemArrow && !throwPreviewBlocked) || (messenger && messenger->groupSlotMode))
        return;
    if (throwPreviewFrame == 0 && item != 2)
    {
        const VXGeoVector3D& landing = spareProjectile->lastPoint;
        const u16 layer = spareProjectile->GetPlacement().layer;
        // The height is taken off y to get the map point: y 300 at height 40 is marked at 260.
        // Layers from 0x8000 up, among them the 0xFFFF of a flight without a floor, go to layer 0.
        groundMarks.AddGroundMark(VXGeoPoint2D(landing.x, landing.y - landing.z), layer >= 0x8000 ? 0 : layer);
    }
    // The count runs from 0 to 10, so marks fall on frames 0, 11, 22 and so on. It advances before
    // the draw manager is tested, so it also runs when no line can be drawn.
    throwPreviewFrame = static_cast<u16>((throwPreviewFrame + 1) % 11);
    if (!drawManager)
        return;
    const int colour = throwPreviewBlocked ? drawManager->MakeColor(255, 100, 150) : drawManager->MakeColor(0, 231, 191);
    spareProjectile->DrawTrajectory(surface, visible, zoom, static_cast<u16>(colour), 0);
}

// --- Interactive places ---------------------------------------------------------------------------

void TFEngine::ShowInteractivePlaces(const VXGeoBoundingBox2D& visible)
{
    for (TFPassage* passage : grid.GetDoors())
    {
        if (passage->kind != TFPassage::kDoor)
            continue;
        const auto* door = static_cast<const TFDoor*>(passage);
        // Doors of types 4 and 5 are left out, and a polygon needs at least three points to
        // enclose an area.
        if (door->type != 4 && door->type != 5 && door->doorSector && door->doorSector->polygon.GetCount() > 2)
            door->doorSector->Paint(0x0060D0, 96, 0);
    }
    // Patches are only flagged here, and nothing in this method takes the flag back.
    for (TFPatch* patch : grid.GetPatches())
        patch->highlighted = 1;
    for (u32 id = 0; id < grid.GetSectorSlotCount(); ++id)
    {
        const TFSector* sector = grid.GetSector(static_cast<u16>(id));
        // Sector slots can be empty, hence the null test. Jump zones are the only places checked
        // against the visible box here.
        if (sector && (sector->kind & TF_SECTOR_JUMP_ZONE) && sector->box.Intersects(visible))
            sector->Paint(0xA5FF50, 64, 0);
    }
}

void TFEngine::DrawMaskedFxOutlines()
{
    const TFShapePainter* painter = TFShapePainter::GetInstance();
    if (!painter)
        return;
    for (TFElement* effect : maskedFx)
        painter->DrawPolyline(effect->GetMaskLine(), effect->inWorld ? 65535 : 64000);
    // The debug shapes lie over them: boxes that found no room and the faults of paths.
    for (const TFDebugShape& shape : debugShapes)
        for (const TFDebugShape::Segment& s : shape.segments)
            painter->DrawSegment(s.segment, s.colour ? s.colour : 0xFFFF);
}

void TFEngine::DrawCampaignCounters()
{
    const TFCampaign* campaign = TFCampaign::GetInstance();
    if (!campaign)
        return;
    auto line = [&](u32 text, i32 value, float y)
    {
        // The text is the line's format, with the value for its one number.
        const std::u16string format = GetText(text);
        // The text must hold exactly one integer conversion, as a single int is passed. A
        // translation with another conversion would read an argument that is not there.
        titbits.DrawOutlinedLine(VXFormatWide(format.c_str(), static_cast<int>(value)), VXGeoPoint2D(0.0f, y));
    };
    line(244, campaign->GetValue(1), 0.0f);
    line(245, campaign->GetValue(0), 15.0f);
}

// --- Debug shapes and lines ---------------------------------------------------------------------

void TFEngine::AddDebugBox(const VXGeoBoundingBox2D& box)
{
    TFDebugShape shape;
    // The corners run round the box, so each edge starts where the one before it ended and the
    // last closes the outline.
    const VXGeoPoint2D a = box.min, b(box.max.x, box.min.y), c = box.max, d(box.min.x, box.max.y);
    for (const VXGeoSegment2D& edge : {VXGeoSegment2D(a, b), VXGeoSegment2D(b, c), VXGeoSegment2D(c, d),
                                       VXGeoSegment2D(d, a)})
        shape.segments.push_back({edge, TFDebugShape::kHighlight});
    shape.box = box;
    debugShapes.push_back(shape);
}

void TFEngine::AddDebugPath(const TFPath* path, u32 index)
{
    if (!path)
        return;
    // A path is known by its address and gets one shape. Calling again for it adds a highlight to
    // the existing shape, and segments highlighted earlier keep theirs.
    for (TFDebugShape& shape : debugShapes)
        if (shape.path == path)
        {
            // Only an entry the shape has is recoloured.
            if (index < shape.segments.size())
                shape.segments[index].colour = TFDebugShape::kHighlight;
            return;
        }
    TFDebugShape shape;
    shape.path = path;
    const TFWayPointSet* set = path->GetSet();
    // A path with no set or fewer than two points gets no segments but is still stored, so the
    // next call finds it.
    if (set)
        for (size_t i = 1; i < set->size(); ++i)
        {
            const TFWayPoint& a = *(*set)[i - 1];
            const TFWayPoint& b = *(*set)[i];
            const VXGeoPoint2D from(static_cast<i16>(a.x), static_cast<i16>(a.y));
            const VXGeoPoint2D to(static_cast<i16>(b.x), static_cast<i16>(b.y));
            // The segment from point i - 1 to point i is stored at i - 1, so index 2 highlights
            // the stretch between points 2 and 3. Colour 0 stands for none, and
            // DrawMaskedFxOutlines replaces it with 0xFFFF.
            shape.segments.push_back({VXGeoSegment2D(from, to), i == index + 1 ? TFDebugShape::kHighlight : u16(0)});
            // The first segment has to create the box, and later ones widen it.
            if (shape.box.IsValid())
                shape.box.AddSegment(VXGeoSegment2D(from, to));
            else
                shape.box = VXGeoBoundingBox2D(VXGeoSegment2D(from, to));
        }
    debugShapes.push_back(shape);
}

void TFEngine::DrawLightningBolts(u16 colour, VXSurfaceId, float)
{
    const TFShapePainter* painter = TFShapePainter::GetInstance();
    if (!painter)
        return;
    for (TFLightningBolt& bolt : lightningBolts)
    {
        // Spent bolts stay in the list at 0. Skipping them also keeps the decrement below from
        // going past it.
        if (bolt.frames == 0)
            continue;
        --bolt.frames;
        // A jagged line: the segment halved three times, each middle pushed aside by up to 64,
        // 32 and 16 units.
        std::vector<VXGeoPoint2D> points{bolt.segment.p1, bolt.segment.p2};
        // The points grow from 2 to 3, 5 and 9. Seven middles with two draws each take 14 numbers
        // from TFRandom per bolt, and the bolt takes a new shape each time it is drawn.
        for (float reach : {64.0f, 32.0f, 16.0f})
        {
            // The points of the previous pass are carried over unchanged, so both ends of the bolt
            // stay fixed.
            std::vector<VXGeoPoint2D> finer{points.front()};
            for (size_t i = 1; i < points.size(); ++i)
            {
                const VXGeoPoint2D& a = points[i - 1];
                const VXGeoPoint2D& b = points[i];
                // The draw is mapped to -1 to 1: 0 gives -1, 1000 gives 0 and 1500 gives 0.5,
                // which at a reach of 64 is a shift of 32.
                const float dx = (static_cast<float>(TFRandom::Below(2001)) / 1000.0f - 1.0f) * reach;
                const float dy = (static_cast<float>(TFRandom::Below(2001)) / 1000.0f - 1.0f) * reach;
                finer.emplace_back((a.x + b.x) * 0.5f + dx, (a.y + b.y) * 0.5f + dy);
                finer.push_back(b);
            }
            points.swap(finer);
        }
        painter->DrawPolyline(points, colour);
    }
}

void TFEngine::DrawTeleportWarning()
{
    if (!(cheatFlags & 1))
        return;
    titbits.DrawText(u"Warning: The teleport cheat may mess up scripts!",
                     VXGeoBoundingBox2D(0.0f, 0.0f, ProfileGraphics().resolution.x, 30.0f), 0);
}

void TFEngine::ToggleRecording()
{
    // Flips vengeanceMode in the startup record: any nonzero value becomes 0, and 0 becomes 1.
    g_startupRecord.vengeanceMode = g_startupRecord.vengeanceMode ? 0 : 1;
}

// --- Reinforcements ---------------------------------------------------------------------------------

void TFEngine::CallReinforcement(TFElement* caller)
{
    const std::vector<TFDoor*>& doors = grid.GetReinforcementDoors();
    if (doors.empty())
    {
        ReportError(0, __FILE__, __LINE__,
                    "ACH DU DICKES SCHWEIN : Reinforcement cannot arrive because there is no reinforcement door !");
        return;
    }
    TFDoor* door = doors[TFRandom::Below(static_cast<u32>(doors.size()))];
    TFBeamMe start;
    // The newcomer starts on side A of the door and crosses to side B, where the free steps are
    // sought.
    start.position = door->pointA;
    start.layer = door->layerA;
    // 65535 stands for no sector, and likewise for no floor index in projectionArea.
    start.sectorId = door->sectorA ? door->sectorA->id : 65535;
    start.projectionArea = 65535;
    if (door->sectorA && door->sectorA->HasKind(kWalkableMotionArea))
        if (TFSightObstacle* floor = static_cast<TFSectorMotionArea*>(door->sectorA)->GetFloorAt(door->pointA))
        {
            // The start needs the floor's index, not its pointer, so the list is searched for it.
            // If it is not found, projectionArea stays 65535.
            auto& floors = static_cast<TFSectorMotionArea*>(door->sectorA)->floors;
            for (i32 i = 0; i < floors.GetCount(); ++i)
                if (*floors.GetAt(i) == floor)
                    start.projectionArea = static_cast<u16>(i);
        }
    start.material = static_cast<u16>(grid.GetDefaultMaterial());
    TFCampaign* campaign = TFCampaign::GetInstance();
    const auto* callerPC = dynamic_cast<const TFElementActorPC*>(caller);
    TFGangMember* member =
        campaign ? campaign->PickGangMember(callerPC ? callerPC->GetProfile() : nullptr) : nullptr;
    // Nothing has been changed up to here apart from the random draw for the door, so the call can
    // end without undoing anything.
    if (!member)
        return;

    if (auto* calling = dynamic_cast<TFElementActorPC*>(caller))
        calling->HidePortrait(false);
    auto* pc = new TFElementActorPC(member);
    // Used now, and placed at no start record of the level.
    member->placed = 1;
    member->SetStartSlot(TFPCStatus::kNoStartSlot);
    pc->PrepareForLevel();
    // The actor is prepared and put at the door before AddElement brings it into the engine, and
    // the NPCs are told of it only after that.
    pc->BeamTo(start);
    pc->code = 1;
    AddElement(pc, true, true);
    TFElementActorNPC::BroadcastDetectable(pc, 1);
    // Through the door, then a few steps into the level where the way is free.
    auto* sequence = new TFSequence();
    // Door mode 2: the newcomer reserves the door as a direct walk through it.
    auto* through = new TFSequenceElementMovement(1, ActionCrossDoor, pc, 6, 2);
    through->passage = door;
    through->AddToSequence(sequence);
    const VXGeoPoint2D extent = pc->GetPostureExtent(1);
    // If none of the ten points is free, the sequence holds only the door crossing and the
    // newcomer stops just inside.
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        // The draw becomes a whole offset of up to 50 units each way: 0 gives -50, 16384 gives 0
        // and 32767 gives 50.
        const VXGeoPoint2D target(door->pointB.x + static_cast<float>(TFRandom::Next() * 100 / 32767 - 50),
                                  door->pointB.y + static_cast<float>(TFRandom::Next() * 100 / 32767 - 50));
        // The corridor is tested with the extent of the newcomer's own posture, so a gap too
        // narrow for it does not count as free.
        if (grid.IsCorridorFree(door->pointB, target, door->layerB, VXGeoVector2D(extent.x, extent.y)))
        {
            auto* walk = new TFSequenceElementMovement(2, ActionWalk, pc, 6, target, nullptr, 0.0f, 0);
            walk->AddToSequence(sequence);
            break;
        }
    }
    sequenceManager.Launch(sequence);
}
