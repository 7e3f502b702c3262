/*
 * Answers script calls about who is inside a sector, moves actors in and out of zones and
 * buildings, and handles patches, motion areas and scripted targets. Each native pops its words,
 * and small helpers turn handles into objects or null. Two different notions of "inside" are in
 * use: a geometric test of the actor's position, and the list of actors that a zone or building
 * keeps through its Enter and Leave. Most refused arguments are reported and answered with 0, so a
 * script goes on running. Bind enters the functions into the native table under fixed numbers.
 */
#include "game/script/TFZoneNatives.h"

#include "VirtualMachine/VMReport.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementFX.h"
#include "game/elements/TFElementTarget.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptHandles.h"
#include "game/world/TFPassage.h"
#include "game/world/TFPatch.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFSectorScript.h"

namespace
{

// Checks the handle only, not whether the element is registered. The result may be null and
// callers must test it.
TFElement* ZoneElementOf(u32 handle)
{
    return static_cast<TFElement*>(TFScriptHandles::Resolve(handle, TFHandleKind::Element));
}

// The stricter lookup, used before an actor is made to enter or leave a zone or leave a building.
TFElement* RegisteredZoneElementOf(u32 handle)
{
    TFElement* element = ZoneElementOf(handle);
    return TFScript::IsRegisteredElement(element) ? element : nullptr;
}

// Null becomes 0, the word scripts use for no object.
u32 ZoneHandleOf(TFElement* element)
{
    return element ? TFScriptHandles::Acquire(element, TFHandleKind::Element) : 0;
}

// A sector handle: a script zone's (named as a location) or a building's.
TFSector* SectorOf(u32 handle)
{
    // The two kinds are tried in turn because a building gets its handle under a kind of its own.
    // If neither matches, the result is null.
    if (void* sector = TFScriptHandles::Resolve(handle, TFHandleKind::Sector))
        return static_cast<TFSector*>(sector);
    return static_cast<TFSector*>(TFScriptHandles::Resolve(handle, TFHandleKind::Building));
}

// The actors a sector keeps inside: a zone's set, a building's occupants.
TFIndexedList<TFElement*>* InsideList(TFSector* sector)
{
    // The casts accept a null sector, so callers can pass the result of SectorOf unchecked and get
    // a null list.
    if (auto* zone = dynamic_cast<TFSectorScript*>(sector))
        return &zone->actors;
    if (auto* building = dynamic_cast<TFSectorBuilding*>(sector))
        return &building->occupants;
    return nullptr;
}

TFPatch* PatchOf(u32 handle)
{
    return static_cast<TFPatch*>(TFScriptHandles::Resolve(handle, TFHandleKind::Patch));
}

// The zone test for any sector: layer, current sector and outline.
bool Inside(const TFElement* actor, const TFSector* sector)
{
    // An element with both low kind bits set counts as outside while it is not in the world,
    // whatever its last position says.
    if ((actor->kind & 3) == 3 && !actor->inWorld)
        return false;
    if (const auto* zone = dynamic_cast<const TFSectorScript*>(sector))
        return zone->Contains(actor);
    const TFPositionInterface& p = actor->GetPlacement();
    return static_cast<i32>(actor->layer) == sector->layer && sector->Contains(p.mapPoint);
}

// IsCharacterInside's checks; 'ok' false when an argument failed.
bool CharacterInside(u32 actorHandle, u32 sectorHandle, bool& ok)
{
    // Stays false on each early return, which lets a caller tell a real "outside" from an argument
    // that failed.
    ok = false;
    TFElement* actor = ZoneElementOf(actorHandle);
    // A zero handle or an actor that does not resolve ends without a report. Only a sector handle
    // that resolves to nothing is reported.
    if (!actorHandle || !sectorHandle || !actor)
        return false;
    TFSector* sector = SectorOf(sectorHandle);
    if (!sector)
    {
        VMReport::Emit(0, "TFScript", 0,
                       "Script Error: trying to check if a character is inside a location which is not a sector.");
        return false;
    }
    ok = true;
    return Inside(actor, sector);
}

u32 IsCharacterInside(VMNativeArgs* args)
{
    auto [actor, sector] = TFNativeTable::Pop<2>(args);
    bool ok = false;
    // The failure mark is dropped here, so for the script a failed argument reads the same as
    // being outside.
    return CharacterInside(actor, sector, ok) ? 1 : 0;
}

u32 IsActorOnSector(VMNativeArgs* args)
{
    auto [handle, sectorHandle] = TFNativeTable::Pop<2>(args);
    TFElement* actor = ZoneElementOf(handle);
    if (!actor)
        return 0;
    // Compares the sector recorded in the actor's placement, with no test of position or outline.
    const TFSector* current = actor->GetPlacement().sector;
    // With no sector given the question becomes whether the actor is in a building at all.
    if (!sectorHandle)
        return current && (current->kind & TF_SECTOR_BUILDING) ? 1 : 0;
    // The null test matters: a bad handle also gives a null sector, and without the test it would
    // match an actor that has no sector.
    return current && current == SectorOf(sectorHandle) ? 1 : 0;
}

// The inside list of a sector argument, with the native's report for a handle that is no sector.
TFIndexedList<TFElement*>* ListArgument(u32 handle, const char* report)
{
    // A zero handle gives null without a report; callers answer 0 for it.
    if (!handle)
        return nullptr;
    TFIndexedList<TFElement*>* list = InsideList(SectorOf(handle));
    // The text is passed as an argument rather than as the format, so a percent sign in it would
    // be printed as it is.
    if (!list)
        VMReport::Emit(0, "TFScript", 0, "%s", report);
    return list;
}

u32 GetAnyCharacterInside(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    auto* list = ListArgument(
        handle, "Script Error: trying to check if any character is inside a location which is not a sector.");
    // The actor is simply the first in the list. The count is tested first because an empty list
    // has no entry 0.
    return list && list->GetCount() > 0 ? ZoneHandleOf(*list->GetAt(0)) : 0;
}

u32 GetNumberOfActorsInSector(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    auto* list = ListArgument(handle, "Script Error: trying to call GetNumberOfActorsInSector for a non-sector.");
    return list ? static_cast<u32>(list->GetCount()) : 0;
}

u32 GetActorInSector(VMNativeArgs* args)
{
    auto [handle, index] = TFNativeTable::Pop<2>(args);
    auto* list = ListArgument(handle, "Script Error: trying to call GetActorInSector for a non-sector.");
    if (!list)
        return 0;
    // The unsigned comparison also refuses negative numbers, as -1 arrives as 4294967295. An empty
    // list refuses even index 0.
    if (index >= static_cast<u32>(list->GetCount()))
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error: trying to call GetActorInSector with invalid index.");
        return 0;
    }
    return ZoneHandleOf(*list->GetAt(static_cast<i32>(index)));
}

// Stops at the first player character found outside. With no engine, no characters, or only dead
// ones under livingOnly, nobody is outside and the answer is 1.
u32 AllPCsInside(u32 sector, bool livingOnly)
{
    const TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return 1;
    for (TFElement* pc : engine->pcs)
    {
        if (livingOnly && pc->IsDead())
            continue;
        bool ok = false;
        // Goes through a handle so that the same checks apply as for IsCharacterInside. A bad
        // sector therefore counts as outside, and the loop ends after one report.
        if (!CharacterInside(ZoneHandleOf(pc), sector, ok))
            return 0;
    }
    return 1;
}

u32 AreAllPCsInside(VMNativeArgs* args)
{
    auto [sector] = TFNativeTable::Pop<1>(args);
    return AllPCsInside(sector, false);
}

u32 AreAllLivingPCsInside(VMNativeArgs* args)
{
    auto [sector] = TFNativeTable::Pop<1>(args);
    return AllPCsInside(sector, true);
}

u32 CleanActorFromBuilding(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* actor = RegisteredZoneElementOf(handle);
    if (!actor)
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error: You tried to clean an illegal actor from a building");
        return 0;
    }
    // The building is taken from the actor's own placement, so the script names only the actor. An
    // actor with no sector or one of another kind gives null.
    auto* building = dynamic_cast<TFSectorBuilding*>(actor->GetPlacement().sector);
    if (!building)
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error: You tried to clean an actor from a building who was on open air");
        return 0;
    }
    building->Leave(actor);
    return 1;
}

u32 ZoneEvent(u32 actorHandle, u32 zoneHandle, bool entering)
{
    if (!zoneHandle)
        return 0;
    // SectorOf also accepts buildings; the cast narrows the result to script zones, so a building
    // handle is refused here.
    auto* zone = dynamic_cast<TFSectorScript*>(SectorOf(zoneHandle));
    if (!zone)
    {
        VMReport::Emit(0, "TFScript", 0,
                       entering ? "Script Error: You tried to add an actor to an illegal script zone"
                                : "Script Error: You tried to clean an actor from an illegal script zone");
        return 0;
    }
    // Checked after the zone, so when both arguments are bad only the zone is reported.
    TFElement* actor = RegisteredZoneElementOf(actorHandle);
    if (!actor)
    {
        VMReport::Emit(0, "TFScript", 0,
                       entering ? "Script Error: You tried to add an illegal actor to a script zone"
                                : "Script Error: You tried to clean an illegal actor from a script zone");
        return 0;
    }
    // One inside is not entered twice, one outside does not leave (the zone's events would
    // run for nothing); the script hears of it.
    if ((zone->actors.Find(actor, 1) >= 0) == entering)
    {
        VMReport::Emit(0, "TFScript", 0,
                       entering ? "Script Error: You tried to add an actor to a script zone who wasn't inside"
                                : "Script Error: You tried to clean an actor from a script zone who wasn't inside");
        return 0;
    }
    // Membership and request differ at this point. An actor not in the list (index -1) may enter,
    // and one at index 2 may leave; the opposite cases have returned above.
    entering ? zone->Enter(actor) : zone->Leave(actor);
    return 1;
}

u32 CleanActorFromScriptZone(VMNativeArgs* args)
{
    auto [actor, zone] = TFNativeTable::Pop<2>(args);
    return ZoneEvent(actor, zone, false);
}

u32 AddActorToScriptZone(VMNativeArgs* args)
{
    auto [actor, zone] = TFNativeTable::Pop<2>(args);
    return ZoneEvent(actor, zone, true);
}

u32 PutActorInBuilding(VMNativeArgs* args)
{
    auto [handle, buildingHandle] = TFNativeTable::Pop<2>(args);
    TFElement* actor = ZoneElementOf(handle);
    auto* building = dynamic_cast<TFSectorBuilding*>(SectorOf(buildingHandle));
    // Zones and lists deal in plain elements, but only an actor can be put into a building, hence
    // the extra cast.
    if (!actor || !dynamic_cast<TFElementActor*>(actor))
    {
        VMReport::Emit(0, "TFScript", 0, "CA VA PAS LA TETE ? Trying to put actor NULL inside a building !");
        return 0;
    }
    if (!building)
        return 0;
    // The first door's building end is where the actor stands inside.
    VXGeoPoint2D entry = actor->GetPlacement().mapPoint;
    for (TFPassage* passage : building->doors)
        if (passage)
        {
            // A passage has two ends, and the one whose sector is this building is the inner one.
            // If the building has no passage, the actor keeps its present map point.
            entry = passage->sectorA == building ? passage->pointA : passage->pointB;
            break;
        }
    actor->inWorld = 0;
    TFPositionInterface& p = actor->GetPlacement();
    const TFEngine* engine = TFEngine::GetInstance();
    // The layer becomes the grid's layer count, for example 3 for a grid of three layers. Without
    // an engine the old layer stays.
    p.layer = engine ? engine->grid.GetLayerCount() : p.layer;
    p.sector = building;
    p.SetMapPoint(entry);
    p.Validate();
    // Comes after the placement is complete, so that the building receives an actor whose sector,
    // layer and point already agree with it.
    building->Enter(actor);
    // Applies to player characters alone; for other actors the cast gives null.
    if (auto* pc = dynamic_cast<TFElementActorPC*>(actor))
        pc->CommitSelectedAction();
    // Success returns 0 just as the refusals do, so a script cannot tell them apart by the result.
    return 0;
}

u32 SetBuildingBlip(VMNativeArgs* args)
{
    auto [handle, hidden] = TFNativeTable::Pop<2>(args);
    if (auto* building = dynamic_cast<TFSectorBuilding*>(SectorOf(handle)))
    {
        building->active = hidden ? 1 : 0;
        // Reaches only those inside at the time of the call; an actor who enters later is not
        // touched here.
        for (TFElement* occupant : building->occupants)
            occupant->blip = hidden ? 1 : 0;
    }
    return 0;
}

u32 ForceEmergencyBox(VMNativeArgs* args)
{
    auto [handle, value] = TFNativeTable::Pop<2>(args);
    TFSector* sector = SectorOf(handle);
    // The kind bits and the class must both fit. The null test comes first because HasKind is
    // called on the sector itself.
    auto* area = sector && sector->HasKind(kWalkableMotionArea) ? dynamic_cast<TFSectorMotionArea*>(sector) : nullptr;
    if (!area)
    {
        VMReport::Emit(0, "TFScript", 0,
                       "ESPECE DE PUNK : Trying to force emergency box on a sector that is not a motion area !");
        return 0;
    }
    // The word is read as a signed integer, so 0xFFFFFFF6 becomes -10.0 and not a huge positive
    // number.
    area->ForceEmergencyBox(static_cast<float>(static_cast<i32>(value)));
    return 0;
}

u32 IsPatchOpen(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    const TFPatch* patch = PatchOf(handle);
    // Hands back the state value itself, so a script should compare with 0 and not rely on 1. A
    // handle that is no patch reads as 0.
    return patch ? patch->state : 0;
}

u32 OpenPatch(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    if (TFPatch* patch = PatchOf(handle))
        patch->UpdateDisplay();
    // The full redraw is requested even if the handle named no patch, and the answer is 1 in
    // either case.
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->RaiseViewState(TFEngine::ViewFullRedraw);
    return 1;
}

u32 ClosePatch(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    if (TFPatch* patch = PatchOf(handle))
        patch->Close();
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->RaiseViewState(TFEngine::ViewFullRedraw);
    return 1;
}

u32 SetPatchElementActive(VMNativeArgs* args)
{
    auto [handle, active] = TFNativeTable::Pop<2>(args);
    // A patch may have no element to show, so both the patch and its element are tested; otherwise
    // nothing happens.
    if (TFPatch* patch = PatchOf(handle); patch && patch->GetElement())
        patch->GetElement()->inWorld = TFNativeTable::Flag(active) ? 1 : 0;
    return 0;
}

const TFFastFindGrid* LevelGrid()
{
    const TFEngine* engine = TFEngine::GetInstance();
    return engine ? &engine->grid : nullptr;
}

u32 GetPatch(VMNativeArgs* args)
{
    auto [id] = TFNativeTable::Pop<1>(args);
    // -1 stands for "no patch", as GetPatchID returns it, and is answered without a report.
    if (id == static_cast<u32>(-1))
        return 0;
    const TFFastFindGrid* grid = LevelGrid();
    if (!grid || id >= grid->GetPatches().size())
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error: Trying to acces an invalid Patch ID.");
        return 0;
    }
    return TFScriptHandles::Acquire(grid->GetPatches()[id], TFHandleKind::Patch);
}

u32 GetBuilding(VMNativeArgs* args)
{
    auto [id] = TFNativeTable::Pop<1>(args);
    const TFFastFindGrid* grid = LevelGrid();
    // An id out of range, -1 included, quietly gives 0 here, whereas GetPatch reports it.
    if (!grid || id >= grid->GetBuildings().size())
        return 0;
    return TFScriptHandles::Acquire(grid->GetBuildings()[id], TFHandleKind::Building);
}

u32 GetPatchID(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    const TFPatch* patch = PatchOf(handle);
    // The reverse of GetPatch: the id is the patch's position in the grid's list.
    if (const TFFastFindGrid* grid = LevelGrid(); grid && patch)
        for (size_t i = 0; i < grid->GetPatches().size(); ++i)
            if (grid->GetPatches()[i] == patch)
                return static_cast<u32>(i);
    return static_cast<u32>(-1);
}

u32 GetScriptZoneID(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    const auto* zone = dynamic_cast<const TFSectorScript*>(SectorOf(handle));
    const TFFastFindGrid* grid = LevelGrid();
    if (!zone || !grid)
        return static_cast<u32>(-1);
    // The zones in the grid's script object list, in their order.
    u32 index = 0;
    for (const TFScriptObject* object : grid->GetScriptObjects())
    {
        // Tested before counting, so a zone's own entry does not add to its number. With entries
        // of kinds 2, 1, 2, the last one is zone 1. Null entries and other kinds are skipped.
        if (object == &zone->script)
            return index;
        if (object && object->handleKind == 2)
            ++index;
    }
    return static_cast<u32>(-1);
}

u32 GetBuildingID(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    // Any sector handle is accepted, and one that is not a building falls through to -1.
    const auto* building = dynamic_cast<const TFSectorBuilding*>(SectorOf(handle));
    if (const TFFastFindGrid* grid = LevelGrid(); grid && building)
        for (size_t i = 0; i < grid->GetBuildings().size(); ++i)
            if (grid->GetBuildings()[i] == building)
                return static_cast<u32>(i);
    return static_cast<u32>(-1);
}

// --- Scripted targets (247, 263) ---

TFElementTarget* TargetOf(TFElement* element)
{
    // The low four bits of the kind must name a target before the cast is tried.
    return element && (element->kind & 15) == ElementTarget ? dynamic_cast<TFElementTarget*>(element) : nullptr;
}

u32 TransformHandleTargetToTakeTarget(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* element = ZoneElementOf(handle);
    // The registry is asked before TargetOf reads the element's kind, so an unregistered element
    // is not looked into.
    TFElementTarget* target = TFScript::IsRegisteredElement(element) ? TargetOf(element) : nullptr;
    if (!target)
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error: The target in TransformHandleTargetToTakeTarget is invalid.");
        return 0;
    }
    target->TransformHandleToTake();
    return 0;
}

// No registry test: a target's linked animations show and hide with the patch it is linked to.
u32 LinkTargetToPatch(VMNativeArgs* args)
{
    auto [targetHandle, fxHandle] = TFNativeTable::Pop<2>(args);
    TFElementTarget* target = TargetOf(ZoneElementOf(targetHandle));
    if (!target)
    {
        VMReport::Emit(0, "TFScript", 0, "HALT STEHENBLEIBEN ! Script error (LinkTargetToPatch) : Invalid target");
        return 0;
    }
    TFElement* fx = ZoneElementOf(fxHandle);
    if (!fx || (fx->kind & ElementClassMask) != ElementEffect)
    {
        VMReport::Emit(0, "TFScript", 0, "HALT STEHENBLEIBEN ! Script error (LinkTargetToPatch) : Invalid FX");
        return 0;
    }
    // Each call appends, so one target can gather several effects, and earlier links stay.
    target->linkedEffects.push_back(fx);
    return 0;
}

} // namespace

void TFZoneNatives::Bind()
{
    // The number is the key a native is stored under, so a changed number would give scripts
    // another function.
    TFNativeTable::Bind(5, &GetPatch);
    TFNativeTable::Bind(8, &GetBuilding);
    TFNativeTable::Bind(12, &GetPatchID);
    TFNativeTable::Bind(13, &GetScriptZoneID);
    TFNativeTable::Bind(15, &GetBuildingID);
    TFNativeTable::Bind(25, &ForceEmergencyBox);
    TFNativeTable::Bind(97, &IsCharacterInside);
    TFNativeTable::Bind(98, &IsActorOnSector);
    TFNativeTable::Bind(144, &IsPatchOpen);
    TFNativeTable::Bind(145, &OpenPatch);
    TFNativeTable::Bind(146, &ClosePatch);
    TFNativeTable::Bind(152, &CleanActorFromBuilding);
    TFNativeTable::Bind(153, &CleanActorFromScriptZone);
    TFNativeTable::Bind(154, &AddActorToScriptZone);
    TFNativeTable::Bind(156, &PutActorInBuilding);
    TFNativeTable::Bind(157, &SetBuildingBlip);
    TFNativeTable::Bind(158, &GetAnyCharacterInside);
    TFNativeTable::Bind(204, &GetNumberOfActorsInSector);
    TFNativeTable::Bind(205, &GetActorInSector);
    TFNativeTable::Bind(230, &AreAllPCsInside);
    TFNativeTable::Bind(244, &SetPatchElementActive);
    TFNativeTable::Bind(246, &AreAllLivingPCsInside);
    TFNativeTable::Bind(247, &TransformHandleTargetToTakeTarget);
    TFNativeTable::Bind(263, &LinkTargetToPatch);
}
