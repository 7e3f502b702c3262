/*
 * Loads doors that join two sectors, decides who may pass them, and saves their changing state.
 * Load resolves both ends, lets an owning building or lift take the place of end B, registers the
 * door with both sectors and works out its cost. CanPass then combines the door's type and lock
 * flags with the owner's own rules. SwapFlagBanks exchanges the lock flags CanPass reads for a
 * second set from the level file.
 */
#include "game/world/TFDoor.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFSaveFields.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorDoor.h"
#include "game/world/TFSectorLift.h"

#include <algorithm>
#include <cmath>

TFDoor::~TFDoor() = default;

u32 TFDoor::Load(VXFile& file, TFFastFindGrid& grid, TFSectorMotionArea* ownerSector)
{
    TFHunkReader in(file);
    in.CheckCount(1, kMinRecordSize, "door records");
    type = in.U8();
    enabled = in.U8();
    pcLocked = in.U8();
    pcMayUnlock = in.U8();
    closedToSoldiers = in.U8();
    closedToCivilians = in.U8();
    // The file order matches the first bank's (locked, may unlock, soldiers, civilians), but the
    // slots follow SwapFlagBanks, so the second byte goes to slot 3.
    secondBank[0] = in.U8();
    secondBank[3] = in.U8();
    secondBank[1] = in.U8();
    secondBank[2] = in.U8();
    auto* sector = new TFSectorDoor();
    u32 bytes = 10 + sector->LoadPolygon(file, false);

    const u16 layers = grid.GetLayerCount();
    auto readEnd = [&](VXGeoPoint2D& point, TFSector*& end, u16& endLayer) {
        const float x = in.U16();
        const float y = in.U16();
        point = VXGeoPoint2D(x, y);
        end = grid.ResolveSectorId(in.U16(), true, true, "door end");
        endLayer = in.U16();
        TFHunkReader::CheckLayer(endLayer, layers, "door end");
    };
    readEnd(pointA, sectorA, layerA);
    const float px = in.U16();
    const float py = in.U16();
    position = VXGeoPoint2D(px, py);
    readEnd(pointB, sectorB, layerB);
    // Two ends of 8 bytes each and the 4-byte position between them.
    bytes += 20;

    owner = ownerSector;
    if (owner)
    {
        // With no layers, the layer count minus 1 below would wrap to 65535.
        if (layers == 0)
            ReportError(1, __FILE__, __LINE__, "Broken level: a door of a building or lift in a level without layers");
        sectorB = owner;
        layerB = static_cast<u16>(layers - 1);
    }
    // The owner is told, not the end B the record names: that one is replaced.
    static_cast<TFSectorMotionArea*>(sectorA)->AddDoor(this, 1);
    static_cast<TFSectorMotionArea*>(sectorB)->AddDoor(this, 0);

    if (sector->polygon.GetCount() > 0)
    {
        // A door with a polygon gets its own sector in the grid, linked both ways; without one the
        // temporary sector is dropped.
        sector->door = this;
        doorSector = sector;
        // A layer B equal to the layer count is one past the last index, so end A's layer is
        // taken; otherwise the higher one, as 5 for layers 2 and 5.
        const u16 onLayer = layerB == layers ? layerA : std::max(layerA, layerB);
        sector->layer = static_cast<i16>(onLayer);
        grid.AddSector(sector, onLayer, true);
    }
    else
        delete sector;

    const auto* building = dynamic_cast<const TFSectorBuilding*>(owner);
    const bool shift = type == 2 || ((type == 4 || type == 6) && building && building->buildingType == 3);
    if (shift)
    {
        // Moves end B along its direction from the door's position to a fixed distance. With the
        // position at (100, 100) and B at (130, 140), the length is 50 and a reach of 60 puts B at
        // (136, 148). A zero length gives no direction, so B stays.
        VXGeoVector2D toB(position, pointB);
        const float length = std::hypot(toB.x, toB.y);
        if (length > 0.0f)
        {
            const float reach = type == 6 ? 65.0f : 60.0f;
            pointB = VXGeoPoint2D(position.x + toB.x / length * reach, position.y + toB.y / length * reach);
        }
    }
    // Must follow the move of end B, as it measures to the final point. Ends 60 apart cost 160 for
    // types 1 and 2, and 110 for the others.
    cost = std::hypot(pointB.x - pointA.x, pointB.y - pointA.y) + (type == 1 || type == 2 ? 100.0f : 50.0f);
    return bytes;
}

bool TFDoor::OwnerAdmits(const TFPassageUser& user) const
{
    if (const auto* building = dynamic_cast<const TFSectorBuilding*>(owner))
        return building->CanEnter(user);
    if (const auto* lift = dynamic_cast<const TFSectorLift*>(owner))
        return lift->CanBeUsedBy(user);
    // Without an owner both casts give null, and the door itself adds no restriction.
    return true;
}

bool TFDoor::IsBuildingFull(u8 direction) const
{
    const auto* building = dynamic_cast<const TFSectorBuilding*>(owner);
    // Direction 0 is never held up by a full building.
    return direction != 0 && building && building->IsFull();
}

bool TFDoor::CanPass(u8 direction, const TFPassageUser& user, u8, u32, u32 mode) const
{
    const bool pc = user.IsPlayerCharacter();
    if (mode == 0 && type == 8)
        return false;
    // A barred lock comes before the ability test below, so ability 28 does not help here.
    if (pcLocked && pcBarred && pc)
        return false;
    if (!enabled)
        return false;
    if (type > 8)
        return true;

    // A locked door needs both: the user's ability 28 and the door's permission to unlock it.
    const bool pcResult = !pcLocked || (user.HasAbility(28) && pcMayUnlock);
    const bool object259 = user.GetKindWord() == 259;
    const bool civilian = user.IsCivilian();
    const bool soldier = user.IsSoldier();
    const bool animal7 = user.IsAnimal() && user.GetActorType() == 7;
    switch (type)
    {
    case 0:
    case 3:
    case 7:
    case 8:
        if (pc)
            return pcResult;
        if (object259 || civilian || animal7)
            return !closedToCivilians;
        if (soldier)
            return !closedToSoldiers;
        return false;
    case 1:
    case 2:
        // Player characters are answered before the capacity test, so a full building does not
        // stop them. Type 2 admits no civilians.
        if (pc)
            return pcResult;
        if (soldier)
            return !IsBuildingFull(direction) && !user.IsRider() && !closedToSoldiers;
        if (civilian && type == 1)
            return !IsBuildingFull(direction) && !closedToCivilians;
        return false;
    default: // 4, 5, 6
        // These types do not consult pcResult or the closed flags; apart from the checks at the
        // top, the owner decides.
        if (user.IsHuman() && user.IsRider())
            return false;
        return OwnerAdmits(user);
    }
}

bool TFDoor::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFDoor"))
        return TFSaveFields(file).Failed("door");
    // The locks are the level's bytes, taken as it gives them. A door is shut (0), open (1) or
    // opening (2): any other word is a damaged savegame and is refused before the door takes it.
    TFSaveFields f(file);
    // The order of these fields is the savegame's layout, so saving and loading must keep it.
    if (!f.Plain("TFDoor pcLocked", pcLocked) || !f.Plain("TFDoor closedToSoldiers", closedToSoldiers) ||
        !f.Plain("TFDoor closedToCivilians", closedToCivilians) ||
        !f.Plain("TFDoor pcMayUnlock", pcMayUnlock) || !f.Plain("TFDoor pcBarred", pcBarred))
        return false;
    // Both words are checked in copies first, so a bad second word leaves state1 unchanged too.
    u16 words[2] = {state1, state2};
    if (!f.Range("door", words[0], u16(0), u16(kLastDoorState)) ||
        !f.Range("door", words[1], u16(0), u16(kLastDoorState)))
        return false;
    state1 = words[0];
    state2 = words[1];
    return true;
}

bool TFDoor::IsNearDoor(float x, float y, const TFSector* sector) const
{
    auto near = [&](const VXGeoPoint2D& p) {
        const float dx = p.x - x, dy = p.y - y;
        // Compares squares to avoid a root: the limit is 20 units, inclusive. An offset of (12,
        // 16) gives 144 + 256 = 400 and still counts.
        return dx * dx + dy * dy <= 400.0f;
    };
    // Distance alone is not enough; the sector must be that of the same end.
    return (sector == sectorB && near(pointB)) || (sector == sectorA && near(pointA));
}

// A second call restores the first set. The enabled and pcBarred flags are not part of the
// exchange.
void TFDoor::SwapFlagBanks()
{
    std::swap(pcLocked, secondBank[0]);
    std::swap(closedToSoldiers, secondBank[1]);
    std::swap(closedToCivilians, secondBank[2]);
    std::swap(pcMayUnlock, secondBank[3]);
}
