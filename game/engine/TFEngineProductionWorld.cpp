/*
 * Turns production results into changes of the level's elements and reads stock and workers back
 * from them. Floors leave this class as 16-bit indexes into the grid's sight obstacle list:
 * GetZoneOccupants hands them out, and PutBack and AddBonus resolve them again through FloorAt, so
 * an index holds only while that list keeps its order. PutBack moves a PC without touching the
 * zones' actor lists; ReenterZones rebuilds those from where the actors stand.
 */
#include "game/engine/TFEngineProductionWorld.h"

#include "game/campaign/TFSectorProduction.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFElementBonus.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFSectorScript.h"

#include <algorithm>

namespace
{
// The item code of an arrow lying on the ground.
constexpr u16 kGroundArrowCode = 5;
// The bonus id under which arrows lying loose are counted together with bonus piles.
constexpr u32 kArrowBonusId = 1;
// The ceiling Heal applies to each PC.
constexpr i16 kFullHealth = 100;
} // namespace

u16 TFEngineProductionWorld::FloorIndexOf(const TFSightObstacle* floor) const
{
    if (!floor)
        return TFProductionDropPoint::kNoFloor;
    const auto& floors = m_engine.grid.GetSightObstacles();
    const auto at = std::find(floors.begin(), floors.end(), floor);
    // An index of 65535 would read as the no-floor marker, and the cast below would wrap 65536 to
    // 0, a wrong floor.
    if (at == floors.end() || at - floors.begin() >= TFProductionDropPoint::kNoFloor)
        return TFProductionDropPoint::kNoFloor;
    return static_cast<u16>(at - floors.begin());
}

TFSightObstacle* TFEngineProductionWorld::FloorAt(u16 index) const
{
    const auto& floors = m_engine.grid.GetSightObstacles();
    return index < floors.size() ? floors[index] : nullptr;
}

u16 TFEngineProductionWorld::FloorIndexUnder(const VXGeoPoint2D& point, TFSector* sector) const
{
    // The cast also yields null for a null sector, which then gives the no-floor marker.
    auto* area = dynamic_cast<TFSectorMotionArea*>(sector);
    return area ? FloorIndexOf(area->GetFloorAt(point)) : TFProductionDropPoint::kNoFloor;
}

u32 TFEngineProductionWorld::CountItems(u32 bonusId)
{
    u32 count = 0;
    for (TFElement* element : m_engine.GetAllElements())
    {
        if (!element || !element->inWorld)
            continue;
        // A bonus adds its state, a ground arrow adds one: an arrow bonus with state 12 and three
        // loose arrows make 15.
        if (element->kind == TFElementBonus::kKindWord)
        {
            const auto* bonus = dynamic_cast<const TFElementBonus*>(element);
            if (bonus && bonus->GetSubtype() == bonusId)
                count += bonus->GetState();
        }
        else if (bonusId == kArrowBonusId && (element->kind & 15) == ElementProjectile &&
                 element->code == kGroundArrowCode)
            ++count;
    }
    return count;
}

std::vector<TFProductionWorld::Occupant> TFEngineProductionWorld::GetZoneOccupants(TFSectorScript* zone)
{
    std::vector<Occupant> occupants;
    if (!zone)
        return occupants;
    for (i32 i = 0; i < zone->actors.GetCount(); ++i)
    {
        TFElement* element = *zone->actors.GetAt(i);
        if (!element || (element->kind & 15) != ElementPC)
            continue;
        auto* pc = dynamic_cast<TFElementActorPC*>(element);
        if (!pc)
            continue;
        const TFPositionInterface& p = pc->GetPlacement();
        occupants.push_back({pc->GetGangMember(), p.mapPoint, FloorIndexOf(p.carrier),
                             pc->HasAction(TFSectorProduction::kBowAction)});
    }
    return occupants;
}

void TFEngineProductionWorld::AddBonus(TFElementBonus* bonus, const TFProductionDropPoint& at)
{
    if (!bonus)
        return;
    TFPositionInterface& p = bonus->GetPlacement();
    p.SetMapPoint(at.position);
    // The footprint is relative to the map point, so it is shifted there to give the box in map
    // coordinates.
    p.boundingBox = p.footprint + VXGeoVector2D(at.position.x, at.position.y);
    p.layer = at.layer;
    p.sector = at.sector ? at.sector : m_engine.grid.GetFallbackMotionArea();
    p.SetCarrier(FloorAt(at.floorIndex));
    p.Validate();
    if (bonus->sprite)
        bonus->sprite->SetDepthNextTo(nullptr, 1);
    bonus->SyncFromSprite();
    // Comes last, so the engine receives a bonus whose placement is already complete.
    m_engine.AddElement(bonus, true, true);
}

void TFEngineProductionWorld::PlaceItems(u32 bonusId, u16 count, const TFProductionDropPoint& at)
{
    // Only the first kind that matches the id and has an item is placed; without a match nothing
    // appears.
    for (u16 kind = 0; kind < TFElementBonus::kBonusKindCount; ++kind)
        if (TFElementBonus::SubtypeOfKind(kind) == bonusId && TFElementBonus::ItemOfKind(kind) != 0)
        {
            AddBonus(TFElementBonus::FromKind(kind, 0, count), at);
            return;
        }
}

void TFEngineProductionWorld::PlaceRelic(u32 itemCode, const TFProductionDropPoint& at)
{
    AddBonus(TFElementBonus::FromItem(itemCode, 0, 1), at);
}

TFElementActorPC* TFEngineProductionWorld::FindPC(const TFGangMember* member) const
{
    return m_engine.FindPCByProfile(member);
}

bool TFEngineProductionWorld::Heal(TFGangMember* member, u32 amount)
{
    TFElementActorPC* pc = FindPC(member);
    if (!pc)
        return false;
    // The amount is capped before the cast, as a huge unsigned value would turn negative. Health
    // 70 with 50 gives 120, stored as 100.
    const i32 health = std::min<i32>(kFullHealth, pc->GetHealth() + static_cast<i32>(std::min<u32>(amount, 1000)));
    pc->StoreHealth(static_cast<i16>(health));
    return true;
}

bool TFEngineProductionWorld::PutBack(TFGangMember* member, const VXGeoPoint2D& position, u16 floorIndex,
                                      TFSectorScript* zone, u32 kind)
{
    TFElementActorPC* pc = FindPC(member);
    if (!pc)
        return false;
    TFPositionInterface& p = pc->GetPlacement();
    // The layer must be set before the sector search, which reads it; without a zone layer the PC
    // keeps its own.
    if (zone && zone->layer >= 0)
        p.layer = static_cast<u16>(zone->layer);
    TFSector* sector = nullptr;
    // Results from 65534 up count as no sector found, and the PC then keeps its former one.
    if (m_engine.grid.FindSectorOnLayer(position, position, p.layer, sector) < 65534 && sector)
        p.sector = sector;
    p.SetMapPoint(position);
    p.SetCarrier(FloorAt(floorIndex));
    p.Validate();
    pc->SyncFromSprite();
    pc->zone = kind;
    return true;
}

void TFEngineProductionWorld::ReenterZones()
{
    TFFastFindGrid& grid = m_engine.grid;
    std::vector<TFSectorScript*> zones;
    for (u32 id = 0; id < grid.GetSectorSlotCount(); ++id)
        if (auto* zone = dynamic_cast<TFSectorScript*>(grid.GetSector(static_cast<u16>(id))))
        {
            // Every list is emptied before any actor is placed, so no stale or double entries
            // remain.
            zone->actors.Clear();
            zones.push_back(zone);
        }
    // An actor standing in overlapping zones is placed in each of them.
    for (TFElement* actor : m_engine.actors.items)
        for (TFSectorScript* zone : zones)
            if (actor && actor->inWorld && zone->Contains(actor))
                zone->Place(actor);
}
