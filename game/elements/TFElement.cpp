/*
 * Holds what the elements of a level have in common: identity by serial number, placement, drawing
 * of marks, references and saving. The sprite owns the position record, which placement calls
 * change before SyncFromSprite copies the result into the element's own coordinates. Pointers to
 * elements are saved as serials and looked up again on loading, through a map while a level is
 * being read and by scanning a list otherwise. Serials are handed out in order of construction, so
 * loading relies on the elements being created in the same order as before.
 */
#include "game/elements/TFElement.h"

#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFSaveFields.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFTitbits.h"
#include "game/script/TFScriptHandles.h"
#include "game/start/TFGraphicConfig.h"
#include "game/world/TFBondLine.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFGridCell.h"
#include "game/world/TFSector.h"
#include "game/world/TFSightObstacle.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include <unordered_map>

namespace
{
bool Failed(VXFile& file, const char* field = "element field")
{
    return TFSaveFields(file).Failed(field);
}
} // namespace

// Takes the next serial and copies the shared services as they are now; a later change to them
// does not reach elements that already exist. The sprite is made here because GetPlacement and
// most functions built on it use it without a null check.
TFElement::TFElement(u32 kindWord, u8 blipFlag) : kind(kindWord), serial(SerialCounter()++)
{
    const TFElementServices& shared = Services();
    blip = shared.suppressBlips ? 0 : blipFlag;
    highlightColor = shared.ambianceColour;
    sequenceManager = shared.sequenceManager;
    drawManager = shared.drawManager;
    grid = shared.grid ? shared.grid : TFFastFindGrid::GetInstance();
    frameHolder = shared.frameHolder;
    sprite = std::make_unique<TFSprite>(this);
}

TFElement::~TFElement()
{
    // A script word naming the element goes stale with it.
    TFScriptHandles::Release(this);
    // Marks that follow it or wait for its selection would point at nothing.
    if (TFTitbits* titbits = TFTitbits::GetInstance())
        titbits->ForgetElement(this);
    // The element owns both surfaces, and -1 means that none was made. They can be deleted only
    // through the draw manager, so nothing is freed when there is none.
    if (drawManager)
    {
        if (outlineSurface != -1)
            drawManager->DeleteSurface(static_cast<VXSurfaceId>(outlineSurface));
        if (renderSurface != -1)
            drawManager->DeleteSurface(static_cast<VXSurfaceId>(renderSurface));
    }
}

TFElementSignal* TFElement::Animate(VXSurfaceId, float, const VXGeoBoundingBox2D&, u32)
{
    return nullptr;
}

bool TFElement::HitTest(const VXGeoPoint2D&, TFElement*, u32)
{
    return false;
}

float TFElement::GetHeight()
{
    return sprite->GetSequenceValue();
}

void TFElement::GetCenterPoint(VXGeoVector3D& out)
{
    out = sprite->GetPosition().worldPoint;
}

// Returns a reference, so the empty default has to outlive the call; the static vector does that
// without an allocation per element.
const std::vector<VXGeoPoint2D>& TFElement::GetMaskLine() const
{
    static const std::vector<VXGeoPoint2D> none;
    return none;
}

const std::vector<TFElement*>& TFElement::GetParts() const
{
    static const std::vector<TFElement*> none;
    return none;
}

// Handed out by reference, so a caller can also set the counter and thereby choose the serial the
// next element gets.
u32& TFElement::SerialCounter()
{
    static u32 counter = 0;
    return counter;
}

TFElementServices& TFElement::Services()
{
    static TFElementServices services;
    return services;
}

// --- Placement ------------------------------------------------------------------------------------

TFPositionInterface& TFElement::GetPlacement() const
{
    return sprite->GetPosition();
}

// Brings the element's coordinates, layer and depth up to date with the sprite's position record.
// Call it after changing the placement, or code reading x, y and z sees the old place.
void TFElement::SyncFromSprite()
{
    TFPositionInterface& p = GetPlacement();
    p.Validate();
    x = p.worldPoint.x;
    y = p.worldPoint.y;
    z = p.worldPoint.z;
    // A layer of 65535 is not taken over; the element keeps the last one it had.
    if (p.layer != 65535)
        layer = p.layer;
    depth = sprite->GetDepth();
}

void TFElement::TakePlaceAsMoveTarget()
{
    TFPositionInterface& p = GetPlacement();
    p.Validate();
    moveTarget3D = p.worldPoint;
    moveTarget2D = p.mapPoint;
}

// Compares floats exactly, with no tolerance: an element a fraction of a unit away has not
// arrived. A mover has to be set onto the stored point itself, as TakePlaceAsMoveTarget records
// it.
bool TFElement::IsAtMoveTarget() const
{
    TFPositionInterface& p = GetPlacement();
    p.Validate();
    const VXGeoVector3D& at = p.worldPoint;
    return at.x == moveTarget3D.x && at.y == moveTarget3D.y && at.z == moveTarget3D.z;
}

VXGeoVector3D TFElement::GetSpriteHotSpot() const
{
    return GetPlacement().spritePoint3D;
}

bool TFElement::ComposeOutline(const VXGeoBoundingBox2D& visible, float zoom, VXGeoBoundingBox2D& source,
                               VXGeoBoundingBox2D& destination)
{
    VXDrawManager* draw = VXDrawManager::GetInstance();
    if (!sprite || !draw || outlineSurface < 0 || sprite->GetOutline().empty())
        return false;
    // The surface is first filled with its colour key, which wipes the outline drawn there before.
    draw->Fill(outlineSurface, nullptr, draw->GetColorKey(outlineSurface));
    VXGeoVector2D offset;
    // An index past the five colours falls back to the first one instead of reading beyond the
    // array.
    const u16 colour = outlineColors[outlineColorIndex < 5 ? outlineColorIndex : 0];
    return sprite->DrawOutline(static_cast<u32>(outlineSurface), colour, outlineWidth, offset, 1) &&
           sprite->ComputeOutlineBlitBoxes(visible, zoom, source, destination, offset);
}

// Draws the sprite, then blends the render surface onto the target in the highlight colour. The
// tests run from left to right, so the view test comes only after a successful Draw, and a failure
// returns before the target is touched. Without a frame holder the translucency is 40.
bool TFElement::DrawHighlighted(TFSpriteDrawParams& params, VXSurfaceId surface, float zoom,
                                const VXGeoBoundingBox2D& visible)
{
    VXDrawManager* draw = drawManager ? drawManager : VXDrawManager::GetInstance();
    VXGeoBoundingBox2D source, destination;
    if (!sprite || !draw || renderSurface < 0 || !sprite->Draw(params) ||
        !sprite->IsInView(visible, zoom, source, destination))
        return false;
    draw->BlendBlit(static_cast<VXSurfaceId>(renderSurface), &source, surface, &destination, highlightColor,
                    frameHolder ? frameHolder->GetMarkTranslucency() : 40, VXBLIT_SOURCECOLORKEY);
    return true;
}

void TFElement::GetSpriteOrigin(VXGeoPoint2D& out) const
{
    // The ground point of the figure as the current frame draws it: the sprite's own point, moved
    // as far as the frame's hot spot moves the frame. The drawing point alone is the top-left
    // corner of the profile's frames, a figure's height away from where it stands.
    const VXGeoPoint2D hot = sprite->GetCurrentFrameHotSpot();
    const TFPositionInterface& p = GetPlacement();
    out = VXGeoPoint2D(p.mapPoint.x + hot.x, p.mapPoint.y + hot.y);
}

u16 TFElement::GetSectorId() const
{
    const TFSector* sector = GetPlacement().sector;
    return sector ? sector->id : 0xFFFF;
}

// Without a grid the sector stays as it was. With one, the result of the lookup is stored as it
// comes, and GetSectorId reports a null sector as 0xFFFF.
void TFElement::SetSectorById(u16 id)
{
    if (grid)
        GetPlacement().sector = grid->GetSector(id);
}

void TFElement::SetPosture(u32 newPosture)
{
    // An element in either dead posture ignores every new posture but 7.
    if (newPosture != 7 && (posture == PostureDead || posture == PostureDeadPutDown))
        return;
    previousPosture = posture;
    posture = newPosture;
    TFPositionInterface& p = GetPlacement();
    // The box is validated after the new posture is stored, and the map point is then set to
    // itself so that the placement is worked out again with it. Setting the posture field alone
    // would skip both.
    p.ValidateBoundingBox();
    p.SetMapPoint(p.mapPoint);
}

// Puts this element where the other stands: same carrier, layer, sector and facing. With
// atSpriteOrigin the point comes from the other's GetSpriteOrigin instead of its map point.
void TFElement::CopyPlacement(const TFElement& other, bool atSpriteOrigin)
{
    TFPositionInterface& mine = GetPlacement();
    const TFPositionInterface& theirs = other.GetPlacement();
    mine.SetCarrier(theirs.carrier);
    mine.layer = theirs.layer;
    mine.sector = theirs.sector;
    mine.direction = theirs.direction & 15;
    // The target is the other's present direction, not its target, so this element has no turn
    // left to make. The mask keeps directions in 0-15; 17 would become 1.
    mine.targetDirection = theirs.direction & 15;
    VXGeoPoint2D point = theirs.mapPoint;
    if (atSpriteOrigin)
        other.GetSpriteOrigin(point);
    mine.SetMapPoint(point);
    // Marking only the map point as valid makes Validate derive the rest from it. This has to come
    // before SyncFromSprite, which copies the derived world point.
    mine.positionFlags = TFPositionInterface::kMapValid;
    mine.Validate();
    SyncFromSprite();
}

// Moves the element from the obstacle on one side of the bond to the one on the other side. If it
// stands on neither, the crossing is reported and a projection area under its point is searched
// for instead. When that fails too, the carrier stays as it was, though the bond is already marked
// as crossed.
void TFElement::CrossBond(TFBondLine& bond)
{
    bond.MarkCrossed();
    TFPositionInterface& p = GetPlacement();
    // The null test matters when a side of the bond has no obstacle: an element without a carrier
    // would otherwise match that side.
    if (p.carrier == bond.obstacleB && bond.obstacleB)
    {
        p.SetCarrierAndGround(bond.obstacleA);
        p.Validate();
        return;
    }
    if (p.carrier == bond.obstacleA && bond.obstacleA)
    {
        p.SetCarrierAndGround(bond.obstacleB);
        p.Validate();
        return;
    }
    const VXGeoPoint2D a = bond.segment.p1, b = bond.segment.p2;
    ReportError(0, __FILE__, __LINE__, "VERBOTEN : Illegal bond crossing : (%f,%f) - (%f,%f) !\n",
                static_cast<double>(a.x), static_cast<double>(a.y), static_cast<double>(b.x), static_cast<double>(b.y));
    const VXGeoPoint2D here = p.mapPoint;
    // The argument only picks the grid cell; the area found must still contain the element's
    // present point and lie on its layer.
    auto search = [&](const VXGeoPoint2D& cellPoint) -> TFSightObstacle* {
        if (!grid)
            return nullptr;
        const TFGridCell* cell = grid->GetCell(grid->GetCellIndex(cellPoint, p.layer));
        if (!cell)
            return nullptr;
        for (TFSightObstacle* area : cell->sightObstacles)
            if (area && area->layer == p.layer && area->ContainsGround(here))
                return area;
        return nullptr;
    };
    TFSightObstacle* found = search(here);
    if (!found && (p.flag37 & 1))
    {
        ReportError(0, __FILE__, __LINE__,
                    "STRENG VERBOTEN !: No projection area was found for this bond : (%f,%f) - (%f,%f) !\n",
                    static_cast<double>(a.x), static_cast<double>(a.y), static_cast<double>(b.x),
                    static_cast<double>(b.y));
        // The second try, made only when the low bit of flag37 is set, looks in the cell two
        // direction lengths ahead. From (100, 50) with direction (1, 0) that is the cell of (102,
        // 50), which helps when the area under the element is listed only in the neighbouring
        // cell.
        const VXGeoPoint2D ahead(here.x + 2.0f * p.mapDirection.x, here.y + 2.0f * p.mapDirection.y);
        found = search(ahead);
    }
    if (!found)
    {
        ReportError(0, __FILE__, __LINE__,
                    "ABSOLUT VERBOTEN !: No projection area was found for this bond at second try : (%f,%f) - (%f,%f) !\n",
                    static_cast<double>(a.x), static_cast<double>(a.y), static_cast<double>(b.x),
                    static_cast<double>(b.y));
        return;
    }
    p.SetCarrierAndGround(found);
    p.Validate();
}

// Serves as a strict order for sorting: equal depths are settled by serial, so two elements at the
// same depth keep the same order from frame to frame, and an element never sorts before itself.
bool TFElement::CompareDepth(const TFElement& other) const
{
    const float mine = sprite->GetDepth(), theirs = other.sprite->GetDepth();
    if (mine == theirs)
        return serial < other.serial;
    return mine < theirs;
}

void TFElement::SetHighlightMode(const TFGraphicConfig& options)
{
    highlightMode = options.highlightMode;
}

// --- References -----------------------------------------------------------------------------------

namespace
{
struct SerialIndex
{
    // A null list means that no index is active. Serialize and SerializeElementPointer also take a
    // set list as the sign that a level is being read, and are stricter then.
    const std::vector<TFElement*>* list = nullptr;
    std::unordered_map<u32, TFElement*> bySerial;
};
SerialIndex g_serialIndex;
} // namespace

// Keeps the address of the list, not a copy. The vector must stay in place until EndSerialIndex,
// and each element added or removed meanwhile has to be passed to NoteListed, or lookups give
// stale results.
void TFElement::BeginSerialIndex(const std::vector<TFElement*>& elements)
{
    g_serialIndex.list = &elements;
    g_serialIndex.bySerial.clear();
    g_serialIndex.bySerial.reserve(elements.size());
    // The first of equal serials wins, as a scan of the list would find it.
    for (TFElement* element : elements)
        if (element)
            g_serialIndex.bySerial.emplace(element->serial, element);
}

void TFElement::EndSerialIndex()
{
    g_serialIndex.list = nullptr;
    g_serialIndex.bySerial.clear();
}

void TFElement::NoteListed(TFElement* element, bool listed)
{
    if (!g_serialIndex.list || !element)
        return;
    if (listed)
    {
        // emplace does not overwrite, so an element already indexed under this serial keeps its
        // place.
        g_serialIndex.bySerial.emplace(element->serial, element);
        return;
    }
    auto found = g_serialIndex.bySerial.find(element->serial);
    // Of two elements with the same serial only one is in the map; removing the other must not
    // take that entry away.
    if (found == g_serialIndex.bySerial.end() || found->second != element)
        return;
    g_serialIndex.bySerial.erase(found);
    // Another element of that serial may still be listed.
    for (TFElement* other : *g_serialIndex.list)
        if (other && other != element && other->serial == element->serial)
        {
            g_serialIndex.bySerial.emplace(other->serial, other);
            break;
        }
}

TFElement* TFElement::FindElementBySerial(u32 wanted, const std::vector<TFElement*>& elements)
{
    // The index serves only the very list it was built from, compared by address. Another list,
    // even one with equal contents, is scanned, and there too the first match wins.
    if (g_serialIndex.list == &elements)
    {
        auto found = g_serialIndex.bySerial.find(wanted);
        return found == g_serialIndex.bySerial.end() ? nullptr : found->second;
    }
    for (TFElement* element : elements)
        if (element && element->serial == wanted)
            return element;
    return nullptr;
}

// The list that saved references are resolved against. While it is null, SerializeElementPointer
// falls back to the engine's list of all elements.
const std::vector<TFElement*>*& TFElement::ReferenceList()
{
    static const std::vector<TFElement*>* list = nullptr;
    return list;
}

// Saves a pointer as the serial of its element, with 0xFFFFFFFF for null, and turns it back into a
// pointer on loading. The element must already be in the list by then, as nothing is resolved
// later. With no indexed level being read, an unknown serial gives a null slot and still counts as
// success.
bool TFElement::SerializeElementPointer(VXFile& file, TFElement*& slot, const char* field)
{
    u32 value = !file.IsReading() && slot ? slot->serial : 0xFFFFFFFFu;
    if (!TFSaveFields(file).Plain(field, value))
        return false;
    if (!file.IsReading())
        return true;
    if (value == 0xFFFFFFFFu)
    {
        slot = nullptr;
        return true;
    }
    const std::vector<TFElement*>* list = ReferenceList();
    if (!list && TFEngine::GetInstance())
        list = &TFEngine::GetInstance()->allElements.items;
    slot = list ? FindElementBySerial(value, *list) : nullptr;
    // No element of a level is ever deleted while it runs: a saved reference names one of them,
    // and one that names none while the level is read is damage.
    if (!slot && list && list == g_serialIndex.list)
        return TFSaveFields::Refuse(field, "a serial no element of the level carries");
    return true;
}

// --- Savegame -------------------------------------------------------------------------------------

bool TFElement::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFElement"))
        return Failed(file, "TFElement signature");
    TFSaveFields f(file);
    u32 saved = serial;
    if (!f.Plain("TFElement serial", saved))
        return false;
    // While a level is read, a body read into an element it does not belong to would give that
    // element another's state and leave its own without one. (An element read alone, outside a
    // level, may take a body saved from another.)
    if (file.IsReading() && saved != serial && g_serialIndex.list)
        return TFSaveFields::Refuse("TFElement serial", "a body whose directory entry names another element");
    // Only a mismatch outside an indexed level gets here. It is reported and the body is read all
    // the same; the element keeps its own serial, since the saved one is never assigned.
    if (file.IsReading() && saved != serial)
        ReportError(0, __FILE__, __LINE__, "STRENG VERBOTEN ! Creation order error !");
    // The outline colour is picked by its index among the five (the timed marks use 0 to 4).
    if (!f.Plain("TFElement outlineColors", outlineColors) ||
        !f.Range("TFElement outlineColorIndex", outlineColorIndex, 0u, 4u) ||
        !f.Plain("TFElement outlineWidth", outlineWidth) || !f.Plain("TFElement minimapCode", minimapCode) ||
        !f.Plain("TFElement inWorld", inWorld) || !f.Flag("TFElement moveTo2DPending", moveTo2DPending) ||
        !f.Flag("TFElement moveTo3DPending", moveTo3DPending) || !f.Plain("TFElement code", code) ||
        !f.Coordinate("TFElement moveTarget2D", moveTarget2D.x) ||
        !f.Coordinate("TFElement moveTarget2D", moveTarget2D.y) ||
        !f.Coordinate("TFElement moveTarget3D", moveTarget3D.x) ||
        !f.Coordinate("TFElement moveTarget3D", moveTarget3D.y) ||
        !f.Coordinate("TFElement moveTarget3D", moveTarget3D.z) || !f.Flag("TFElement offMap", offMap) ||
        !f.Plain("TFElement registryIndex", registryIndex))
        return false;
    // Older files hold one more word here. It is read and dropped, because otherwise each field
    // after it would be taken from the wrong place.
    if (file.IsReading() && file.GetVersion() < ArchiveWithoutLegacyBlocks)
    {
        u16 dropped = 0;
        if (!f.Plain("TFElement legacy word", dropped))
            return false;
    }
    // The blip and the in-world byte come from the level's records as they stand.
    if (!f.Plain("TFElement blip", blip))
        return false;
    // The version test holds for saving as well as loading, so both agree on whether the byte is
    // there.
    if (file.GetVersion() >= ArchiveElementPortal && !f.Flag("TFElement inPortal", inPortal))
        return false;
    // Older files keep the availability the level load gives.
    if (file.GetVersion() >= ArchiveAvailableUnmaskedInterrupted && !f.Flag("TFElement available", available))
        return false;
    // The sprite carries the position record, so it has to be read before the bounding box and the
    // coordinates are refreshed below.
    if (!sprite->Serialize(file))
        return false;
    // The posture and the one before it: a level loaded afresh stands its elements in the
    // postures they start in, and an actor that lay at the start would get up again.
    u32 postures[2] = {posture, previousPosture};
    if (!f.Range("TFElement posture", postures[0], 0u, kLastPosture) ||
        !f.Range("TFElement previousPosture", postures[1], 0u, kLastPosture))
        return false;
    if (file.IsReading())
    {
        // Assigned directly, since SetPosture would refuse to change an element that is already
        // dead and would overwrite previousPosture with the posture from before the load.
        posture = postures[0];
        previousPosture = postures[1];
        GetPlacement().ValidateBoundingBox();
        SyncFromSprite();
    }
    return true;
}
