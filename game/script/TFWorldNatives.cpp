/*
 * Answers script calls about gates, sound sources, points and the soldiers inside a sector. Each
 * native pops its words from the argument block, resolves handles to objects, and returns one
 * word: a handle, a number or a flag. Objects come from the running engine's grid or sound
 * manager, so the natives test for their absence first. Bind enters the functions into the native
 * table under fixed numbers.
 */
#include "game/script/TFWorldNatives.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFNativeChecks.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptHandles.h"
#include "game/sound/TFSound.h"
#include "game/sound/TFSoundSourceManager.h"
#include "game/world/TFDoor.h"
#include "game/world/TFLocation.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorDoor.h"
#include "game/world/TFSectorScript.h"

#include <cmath>

// Named, so that its helpers stay apart from other sources' in the unity build.
namespace world_natives
{

using C = TFNativeChecks;

// A script's -1 as an unsigned word, 4294967295. The natives that look up an index return it for
// "not found", since 0 is a valid index.
constexpr u32 kNoId = static_cast<u32>(-1);

// Null while there is no engine. The grid is a member of the engine, so the pointer is good only
// as long as the engine lives.
TFFastFindGrid* Grid()
{
    TFEngine* engine = TFEngine::GetInstance();
    return engine ? &engine->grid : nullptr;
}

// --- Gates and doors (4, 11, 182-191) ---

u32 GetGate(VMNativeArgs* args)
{
    auto [id] = TFNativeTable::Pop<1>(args);
    // Tested before the range check, which would report it: a script may pass on the "not found"
    // of GetGateID and quietly get the null handle.
    if (id == kNoId)
        return 0;
    TFFastFindGrid* grid = Grid();
    // The id is unsigned, so a negative number fails here too: -2 arrives as 4294967294.
    if (!grid || id >= grid->GetDoors().size())
    {
        C::Report("Script Error: Trying to acces an invalid gate ID.");
        return 0;
    }
    return TFScriptHandles::Acquire(grid->GetDoors()[id], TFHandleKind::Door);
}

// The handle kind is all that vouches for the cast, so door handles must be acquired from
// passages, as GetGate does.
TFPassage* PassageOf(u32 handle)
{
    return static_cast<TFPassage*>(TFScriptHandles::Resolve(handle, TFHandleKind::Door));
}

// Null both for a handle that does not resolve and for a passage that is not a door; the cast
// accepts a null pointer.
TFDoor* DoorOf(u32 handle)
{
    return dynamic_cast<TFDoor*>(PassageOf(handle));
}

u32 GetGateID(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFPassage* passage = PassageOf(handle);
    TFFastFindGrid* grid = Grid();
    if (!passage || !grid)
        return kNoId;
    const auto& doors = grid->GetDoors();
    // The reverse of GetGate: a gate's id is its position in the grid's door list, found by
    // comparing addresses.
    for (u32 i = 0; i < doors.size(); ++i)
        if (doors[i] == passage)
            return i;
    return kNoId;
}

// Flags 1-4 by their script number.
u8* DoorFlag(TFDoor& door, u32 flag)
{
    switch (flag)
    {
    case 1:
        return &door.pcLocked;
    case 2:
        return &door.closedToSoldiers;
    case 3:
        return &door.closedToCivilians;
    default:
        return &door.pcMayUnlock;
    }
}

// The flag is a template argument because the table takes a plain function for each number. A
// handle that is no door reads as 0.
template <u32 Flag> u32 GetDoorFlag(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFDoor* door = DoorOf(handle);
    return door && *DoorFlag(*door, Flag) ? 1 : 0;
}

template <u32 Flag> u32 SetDoorFlag(VMNativeArgs* args)
{
    auto [handle, value] = TFNativeTable::Pop<2>(args);
    if (TFDoor* door = DoorOf(handle))
    {
        // Only the low byte counts: 256 switches the flag off, 257 switches it on.
        const u8 on = static_cast<u8>(value & 0xFF) ? 1 : 0;
        *DoorFlag(*door, Flag) = on;
        // Clearing flag 1, 2 or 3 opens the door to someone; flag 4 only tells who may unlock.
        if (!on && Flag != 4)
            door->refresh = 1;
    }
    return 0;
}

u32 SetDoorFlag5(VMNativeArgs* args)
{
    // Three words are popped but only the handle matters. The call can set the bar, not lift it,
    // whatever the other two hold.
    auto [handle, unusedA, unusedB] = TFNativeTable::Pop<3>(args);
    if (TFDoor* door = DoorOf(handle))
        door->pcBarred = 1;
    return 0;
}

// Any non-zero word switches the door on (not only its low byte).
u32 SetDoorActive(VMNativeArgs* args)
{
    // The value comes first and the handle second, the reverse of SetDoorFlag.
    auto [active, handle] = TFNativeTable::Pop<2>(args);
    TFDoor* door = DoorOf(handle);
    if (!door)
    {
        C::Report("Door for activation not found !");
        return 0;
    }
    // A door without a sector of its own has nothing to switch and is passed over without a
    // report.
    if (door->doorSector)
        door->doorSector->active = active != 0 ? 1 : 0;
    return 0;
}

// --- Sound sources (7, 14) ---

TFSoundSourceManager* Sources()
{
    TFEngine* engine = TFEngine::GetInstance();
    return engine && engine->sound && engine->sound->levelActive ? engine->sound->sources.get() : nullptr;
}

// The last source found, kept as its handle so that a source removed since reads as null.
u32 g_lastSoundSource = 0;

u32 GetSoundSource(VMNativeArgs* args)
{
    auto [id] = TFNativeTable::Pop<1>(args);
    TFSoundSourceManager* sources = Sources();
    // With no active sound level the id is ignored: the script gets the last handle again while
    // that still resolves, otherwise 0.
    if (!sources)
        return TFScriptHandles::Resolve(g_lastSoundSource, TFHandleKind::SoundSource) ? g_lastSoundSource : 0;
    // The whole word is compared before it is cut to 16 bits; 65539 would otherwise be taken for
    // slot 3.
    TFSoundSource* source = id < sources->GetSlotCount() ? sources->GetSource(static_cast<u16>(id)) : nullptr;
    if (!source)
    {
        C::Report("Trying to get a sound source that has already been destroyed !");
        return 0;
    }
    g_lastSoundSource = TFScriptHandles::Acquire(source, TFHandleKind::SoundSource);
    return g_lastSoundSource;
}

u32 GetSoundSourceIndex(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFSoundSourceManager* sources = Sources();
    if (!sources)
        return kNoId;
    const auto* source = static_cast<const TFSoundSource*>(TFScriptHandles::Resolve(handle, TFHandleKind::SoundSource));
    // A handle that does not resolve gets the same -1 as a source the manager does not list, so
    // both end in one report.
    const i32 index = source ? sources->IndexOf(source) : -1;
    if (index < 0)
    {
        C::Report("ScriptError: unknow sound source in GetSoundSourceIndex !");
        return kNoId;
    }
    return static_cast<u32>(index);
}

// --- Points (213, 224, 227) ---

u32 ComputeLocationBetween(VMNativeArgs* args)
{
    auto [first, second, tBits] = TFNativeTable::Pop<3>(args);
    const TFLocation* a = C::Point(first);
    const TFLocation* b = C::Point(second);
    if (!a)
    {
        C::Report("Script Error: 1st argument of ComputeLocationBetween is no point");
        return 0;
    }
    if (!b)
    {
        C::Report("Script Error: 2nd argument of ComputeLocationBetween is no point");
        return 0;
    }
    // The result takes its layer and sector from the first point, which is right only if the
    // second shares them.
    if (a->layer != b->layer || a->sector != b->sector)
    {
        C::Report("Script Error: 1st and 2nd arguments of ComputeLocationBetween must have same sector / layer");
        return 0;
    }
    float t = 0.0f;
    if (!C::Finite(tBits, t, "Script Error: the factor of ComputeLocationBetween is no number"))
        return 0;
    auto* location = new TFLocation();
    // Linear blend: x from 100 to 300 with t = 0.25 gives 150. The factor is not clamped, so t =
    // 1.5 gives 400, beyond the second point.
    location->point = VXGeoPoint2D(a->point.x + (b->point.x - a->point.x) * t, a->point.y + (b->point.y - a->point.y) * t);
    location->layer = a->layer;
    location->sector = a->sector;
    // The location is not freed here: it is handed to TFScript, and the script receives only a
    // handle to it.
    TFScript::AddLocation(location);
    return TFScriptHandles::Acquire(location, TFHandleKind::Location);
}

u32 CreateRepulsivePoint(VMNativeArgs* args)
{
    auto [where, first, second, flags] = TFNativeTable::Pop<4>(args);
    const TFLocation* point = C::Point(where);
    TFFastFindGrid* grid = Grid();
    if (!point || !grid)
    {
        C::Report("Script Error: you can only create repulsive point with point location.");
        return 0;
    }
    // Both numbers are read as signed integers before the conversion, so 0xFFFFFFFF becomes -1.0.
    // Only the low four flag bits pass: 19 arrives as 3.
    return grid->AddStaticRepulsivePoint(*point, static_cast<float>(static_cast<i32>(first)),
                                         static_cast<float>(static_cast<i32>(second)), flags & 15);
}

u32 RemoveRepulsivePoint(VMNativeArgs* args)
{
    auto [id] = TFNativeTable::Pop<1>(args);
    TFFastFindGrid* grid = Grid();
    if (grid)
        grid->RemoveStaticRepulsivePoint(id);
    return 0;
}

// --- Enemies in a sector (231) ---

u32 AreAllEnemiesInsideHS(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    // The null handle is answered without a report, unlike a handle that resolves to something
    // other than a zone or building.
    if (handle == 0)
        return 0;
    TFSector* sector = C::Sector(handle);
    TFIndexedList<TFElement*>* inside = nullptr;
    if (auto* zone = dynamic_cast<TFSectorScript*>(sector))
        inside = &zone->actors;
    else if (auto* building = dynamic_cast<TFSectorBuilding*>(sector))
        inside = &building->occupants;
    if (!inside)
    {
        C::Report("Script Error: trying to call AreAllEnemiesInsideHS for location which is not a sector.");
        return 0;
    }
    // Looks only at those inside: the first soldier of side 1 who is still fit to act makes the
    // answer 0. An empty sector, or one holding only dead, knocked out or linked soldiers, gives
    // 1.
    for (i32 i = 0; i < inside->GetCount(); ++i)
    {
        TFElement* element = *inside->GetAt(i);
        // The class sits in the low five bits of the kind, so the higher bits are masked off
        // before comparing.
        if (!element || !element->inWorld || (element->kind & 31) != ElementSoldier || element->GetSide() != 1)
            continue;
        auto* soldier = dynamic_cast<TFElementActorHuman*>(element);
        if (soldier && !soldier->IsDead() && !soldier->knockedOut && soldier->posture != 18 && !soldier->linkedElement)
            return 0;
    }
    return 1;
}

} // namespace world_natives

void TFWorldNatives::Bind()
{
    using namespace world_natives;
    TFNativeTable::Bind(4, &GetGate);
    TFNativeTable::Bind(7, &GetSoundSource);
    TFNativeTable::Bind(11, &GetGateID);
    TFNativeTable::Bind(14, &GetSoundSourceIndex);
    // Getters and setters run in the same flag order, 1, 4, 3, 2, with each setter four numbers
    // above its getter: flag 4 is read by 183 and written by 187.
    TFNativeTable::Bind(182, &GetDoorFlag<1>);
    TFNativeTable::Bind(183, &GetDoorFlag<4>);
    TFNativeTable::Bind(184, &GetDoorFlag<3>);
    TFNativeTable::Bind(185, &GetDoorFlag<2>);
    TFNativeTable::Bind(186, &SetDoorFlag<1>);
    TFNativeTable::Bind(187, &SetDoorFlag<4>);
    TFNativeTable::Bind(188, &SetDoorFlag<3>);
    TFNativeTable::Bind(189, &SetDoorFlag<2>);
    TFNativeTable::Bind(190, &SetDoorFlag5);
    TFNativeTable::Bind(191, &SetDoorActive);
    TFNativeTable::Bind(213, &ComputeLocationBetween);
    TFNativeTable::Bind(224, &CreateRepulsivePoint);
    TFNativeTable::Bind(227, &RemoveRepulsivePoint);
    TFNativeTable::Bind(231, &AreAllEnemiesInsideHS);
}
