/*
 * Handles a building's doors, entry rules and occupants. Enter and Leave keep the list and each
 * actor's inWorld flag in step: those inside are normally off the map, but a player character
 * going in brings dead or knocked-out humans lying there into view, though they stay in the list.
 * Neither method asks CanEnter or IsFull, so those checks are left to the caller.
 */
#include "game/world/TFSectorBuilding.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorPC.h"
#include "game/world/TFBuildingType.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFSectorDoor.h"

u32 TFSectorBuilding::LoadDetails(VXFile& file, TFFastFindGrid& grid)
{
    TFHunkReader in(file);
    const u16 doorCount = in.U16();
    in.CheckCount(doorCount, TFDoor::kMinRecordSize, "building doors");
    u32 bytes = 2;
    for (u16 i = 0; i < doorCount; ++i)
    {
        auto* door = new TFDoor();
        bytes += door->Load(file, grid, this);
        grid.AddDoor(door);
    }
    return bytes;
}

bool TFSectorBuilding::CanEnter(const TFPassageUser& user) const
{
    switch (buildingType)
    {
    case BuildingTypeNoStrayAnimals:
        return !(user.IsAnimal() && user.GetActorType() != 1);
    case BuildingTypeCivilians:
        return user.IsHuman() && user.IsCivilian();
    case BuildingTypeSkilledPC:
        return user.IsPlayerCharacter() && user.HasAbility(21);
    default:
        return true;
    }
}

void TFSectorBuilding::PaintDetails(u32, i32, u32, u32, u32)
{
    // The kind test must come before the static cast, as the list holds plain passage pointers.
    for (TFPassage* passage : doors)
        if (passage && passage->kind == TFPassage::kDoor)
            if (const auto* door = static_cast<TFDoor*>(passage); door->doorSector)
                door->doorSector->Paint(kDoorPaintColour, kDoorPaintLevel, 0);
}

namespace
{
bool IsBuildingPC(const TFElement* e)
{
    // Only the low four bits count: 0x1C passes, 0x1D does not.
    return e && (e->kind & 15) == 12;
}

TFElement* CarriedBy(TFElement* e)
{
    auto* pc = dynamic_cast<TFElementActorPC*>(e);
    return pc ? pc->heldActor : nullptr;
}
} // namespace

void TFSectorBuilding::Enter(TFElement* actor)
{
    if (!actor)
        return;
    occupants.Append(actor);
    actor->inWorld = 0;
    if (!IsBuildingPC(actor))
        return;
    // The body goes in before the loop below, so it is already listed by then; the comparison with
    // actor stops endless recursion.
    if (TFElement* body = CarriedBy(actor); body && body != actor)
        Enter(body);
    // Bodies shown here remain occupants; one that still has a carrier stays hidden.
    for (TFElement* other : occupants)
    {
        const auto* human = dynamic_cast<const TFElementActorHuman*>(other);
        if (human && (human->IsDead() || human->knockedOut) && !human->carrier)
            other->inWorld = 1;
    }
}

void TFSectorBuilding::Leave(TFElement* actor)
{
    if (!actor)
        return;
    // The actor is removed first so that the search below for remaining player characters does not
    // find it. One that was not listed still returns to the map.
    if (const i32 at = occupants.Find(actor, 1); at >= 0)
        occupants.RemoveAt(at);
    actor->inWorld = 1;
    if (!IsBuildingPC(actor))
        return;
    if (TFElement* body = CarriedBy(actor); body && body != actor)
        Leave(body);
    // The test looks at kind alone, so even a dead player character left inside keeps the bodies
    // shown.
    for (TFElement* other : occupants)
        if (IsBuildingPC(other))
            return;
    for (TFElement* other : occupants)
        if (other->inWorld)
            other->inWorld = 0;
}

bool TFSectorBuilding::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFSectorBuilding"))
        return TFSaveFields(file).Failed("building");
    TFSaveFields f(file);
    u16 count = static_cast<u16>(occupants.GetCount());
    bool ok = f.Count("TFSectorBuilding occupants", count, 4);
    // The old list is cleared only once the count has been read. A failed count takes the other
    // branch, whose loop ends at once because ok is false.
    if (ok && file.IsReading())
    {
        occupants.Clear();
        for (u16 i = 0; ok && i < count; ++i)
        {
            TFElement* occupant = nullptr;
            ok = TFElement::SerializeElementPointer(file, occupant);
            // A serial no element carries is no occupant.
            if (ok && occupant)
                occupants.Append(occupant);
        }
    }
    else
        for (i32 i = 0; ok && i < occupants.GetCount(); ++i)
            ok = TFElement::SerializeElementPointer(file, *occupants.GetAt(i));
    // The flag is the level's byte, taken as it gives it.
    ok = ok && f.Plain("TFSectorBuilding savedFlag", savedFlag);
    // A building the script took out of the queries (its blip) stays out after a load.
    if (ok && (!file.IsReading() || file.GetVersion() >= ArchiveScriptSetValues))
        ok = f.Plain("TFSectorBuilding active", active);
    // An archive older than ArchiveScriptSetValues leaves active as it was before loading.
    return ok;
}
