/*
 * Answers script questions about the running level and changes a few of its states. Arguments come
 * off the native call as words, handles are resolved to objects, and results go back as numbers or
 * freshly acquired handles. Most of the data is read from the live TFEngine or from the element
 * registry in TFScript, and GetActor and GetActorID share one numbering that spans both. Failures
 * give a null handle, an id of all ones or a plain number, with a report where the argument itself
 * is wrong.
 */
#include "game/script/TFEngineNatives.h"

#include "VirtualMachine/VMReport.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementScroll.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptHandles.h"
#include "game/world/TFLocation.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"

#include <cmath>

namespace
{

constexpr u32 kNull = 0;
// A script's -1 read as an unsigned word. GetActor and GetLocation turn it into a null handle
// without a report, and GetActorID returns it when it finds nothing.
constexpr u32 kNoId = static_cast<u32>(-1);

u32 HandleOf(TFElement* element)
{
    return TFScriptHandles::Acquire(element, TFHandleKind::Element);
}

TFElement* ElementOf(u32 handle)
{
    return static_cast<TFElement*>(TFScriptHandles::Resolve(handle, TFHandleKind::Element));
}

// The element behind a handle when it is still one of the level's registered elements.
TFElement* RegisteredElementOf(u32 handle)
{
    TFElement* element = ElementOf(handle);
    return TFScript::IsRegisteredElement(element) ? element : nullptr;
}

// Ids run through the registry first and then through the engine's mobiles. With 40 registered
// elements, id 39 is the last of them and id 42 is mobiles[2].
u32 GetActor(VMNativeArgs* args)
{
    auto [id] = TFNativeTable::Pop<1>(args);
    if (id == kNoId)
        return kNull;
    const u32 registered = TFScript::GetRegistrySize();
    if (id < registered)
        return HandleOf(TFScript::GetRegisteredElement(id));
    const TFEngine* engine = TFEngine::GetInstance();
    // Ids below the registry size have returned already, so the unsigned subtraction cannot wrap.
    if (engine && id - registered < engine->mobiles.Size())
        return HandleOf(engine->mobiles[id - registered]);
    VMReport::Emit(0, "TFScript", 0, "Script Error: Trying to access an invalid actor ID.");
    return kNull;
}

// The reverse of GetActor: a registered element gives its registry index, a mobile gives the
// registry size plus its position. A mobile's id therefore shifts when the registry grows or the
// mobiles are reordered, so both natives must keep the same layout.
u32 GetActorID(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* element = ElementOf(handle);
    if (TFScript::IsRegisteredElement(element))
        return static_cast<u32>(TFScript::GetFoundIndex());
    if (const TFEngine* engine = TFEngine::GetInstance(); engine && element)
        for (u32 i = 0; i < engine->mobiles.Size(); ++i)
            if (engine->mobiles[i] == element)
                return TFScript::GetRegistrySize() + i;
    return kNoId;
}

u32 GetLocation(VMNativeArgs* args)
{
    auto [id] = TFNativeTable::Pop<1>(args);
    // Tested before the mask below, which would turn -1 into index 65535 and end in a report.
    if (id == kNoId)
        return kNull;
    const TFEngine* engine = TFEngine::GetInstance();
    // The low 16 bits alone select the entry: 0x00030005 and 5 both name entry 5.
    const u32 index = id & 0xFFFF;
    if (!engine || index >= engine->locationTable.size() || !engine->locationTable[index].object)
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error: Trying to acces an invalid location ID.");
        return kNull;
    }
    const TFEngine::ScriptLocation& entry = engine->locationTable[index];
    // The table entry carries its own handle kind, so the handle can name something other than a
    // point. Later lookups must ask for that same kind.
    return TFScriptHandles::Acquire(entry.object, entry.kind);
}

u32 RequestVictoryCheck(VMNativeArgs*)
{
    // Only raises the flag; no victory condition is evaluated during this call.
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->victoryCheckRequested = 1;
    return 0;
}

u32 GetActorLocation(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* actor = RegisteredElementOf(handle);
    if (!actor)
    {
        VMReport::Emit(0, "TFScript", 0, "ACHTUNG : Script error (\"GetActorLocation\") : invalid actor !");
        return kNull;
    }
    // Where the actor's placement says it stands, carried or not: the grid is not asked again.
    const TFPositionInterface& placement = actor->GetPlacement();
    // Each call makes a new location holding a copy of the placement, so it does not follow the
    // actor when it moves on. It is handed to TFScript before the script receives its handle.
    auto* location = new TFLocation();
    location->point = placement.mapPoint;
    location->layer = placement.layer;
    location->sector = placement.sector;
    TFScript::AddLocation(location);
    return TFScriptHandles::Acquire(location, TFHandleKind::Location);
}

u32 GetDistance(VMNativeArgs* args)
{
    auto [first, second] = TFNativeTable::Pop<2>(args);
    const auto* a = static_cast<const TFLocation*>(TFScriptHandles::Resolve(first, TFHandleKind::Location));
    const auto* b = static_cast<const TFLocation*>(TFScriptHandles::Resolve(second, TFHandleKind::Location));
    if (!a)
    {
        VMReport::Emit(0, "TFScript", 0,
                       "GRANDE FOIRE AU POINTEUR NUL ! Script Error : 1st argument of GetDistance is no point");
        return 0;
    }
    if (!b)
    {
        VMReport::Emit(0, "TFScript", 0,
                       "GRANDE FOIRE AU POINTEUR NUL ! Script Error : 2nd argument of GetDistance is no point");
        return 0;
    }
    const float length = VXGeoVector2D(b->point.x - a->point.x, b->point.y - a->point.y).GetLength(1.0f);
    // Far beyond any map: the largest distance rather than an undefined conversion.
    return length < 2147483520.0f ? static_cast<u32>(static_cast<i32>(length)) : 0x7FFFFFFFu;
}

u32 GetHero(VMNativeArgs*)
{
    // The first PC in list order that calls itself a hero wins; without an engine or a hero the
    // answer is the null handle.
    if (const TFEngine* engine = TFEngine::GetInstance())
        for (TFElement* pc : engine->pcs)
            if (pc->IsHero())
                return HandleOf(pc);
    return kNull;
}

u32 GetNumberOfPCs(VMNativeArgs*)
{
    const TFEngine* engine = TFEngine::GetInstance();
    return engine ? engine->pcs.Size() & 0xFF : 0;
}

u32 GetPC(VMNativeArgs* args)
{
    auto [index] = TFNativeTable::Pop<1>(args);
    const TFEngine* engine = TFEngine::GetInstance();
    // Only the low byte counts, matching the byte GetNumberOfPCs returns: index 256 reads slot 0,
    // and -1 becomes 255, which is null unless that many PCs exist.
    const u32 slot = index & 0xFF;
    return engine && slot < engine->pcs.Size() ? HandleOf(engine->pcs[slot]) : kNull;
}

u32 GetDifficulty(VMNativeArgs*)
{
    const TFEngine* engine = TFEngine::GetInstance();
    return engine ? engine->difficulty : 0;
}

// Needs a non-null element, which both callers check first. The kind bits rule out non-objects
// before the cast decides whether the object is a scroll.
TFElementScroll* ScrollOf(TFElement* element)
{
    return (element->kind & 3) == ElementObject ? dynamic_cast<TFElementScroll*>(element) : nullptr;
}

u32 GetScrollStatus(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    // The registry is not consulted here or in SetScrollStatus, so a scroll outside it is accepted
    // as long as its handle resolves.
    TFElement* element = ElementOf(handle);
    if (!element)
    {
        VMReport::Emit(0, "TFScript", 0, "Script error in GetScrollStatus: trying to access a null-element.");
        return 0;
    }
    const TFElementScroll* scroll = ScrollOf(element);
    if (!scroll)
    {
        VMReport::Emit(0, "TFScript", 0,
                       "Script error in GetScrollStatus: trying to access an elemnt that is not a scroll.");
        return 0;
    }
    return scroll->GetStatus();
}

u32 SetScrollStatus(VMNativeArgs* args)
{
    auto [handle, status] = TFNativeTable::Pop<2>(args);
    TFElement* element = ElementOf(handle);
    if (!element)
    {
        VMReport::Emit(0, "TFScript", 0, "Script error in SetScrollStatus: trying to access a null-element.");
        return 0;
    }
    // The unsigned comparison also refuses negative values, and the cast in the report prints them
    // as the script wrote them. This comes before the scroll test, so a bad status on a non-scroll
    // reports the status.
    if (status > TFElementScroll::StatusReading)
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error in SetScrollStatus: '%i' is not a valid scroll status.",
                       static_cast<i32>(status));
        return 0;
    }
    TFElementScroll* scroll = ScrollOf(element);
    if (!scroll)
    {
        VMReport::Emit(0, "TFScript", 0,
                       "Script error in SetScrollStatus: trying to access an element that is not a scroll.");
        return 0;
    }
    scroll->SetStatus(status);
    return 0;
}

// Bonuses are plain objects: an object kind with further class bits (a scroll, an ale, a
// projectile) is no bonus item.
u32 IsBonusItemPickedUp(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* element = RegisteredElementOf(handle);
    const auto* object =
        element && (element->kind & 3) == ElementObject ? dynamic_cast<const TFElementObject*>(element) : nullptr;
    if (!object)
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error: in IsBonusItemPickedUp the supplied item is invalid.");
        return 0;
    }
    // Passes only when bits 2 and 3 of the kind word are clear. With low bits 3, a kind of 3
    // passes, while 7 fails because 7 & 15 is 7 but 7 & 3 is 3.
    if ((element->kind & 15) != (element->kind & 3))
    {
        VMReport::Emit(0, "TFScript", 0,
                       "Script error: in IsBonusItemPickedUp the supplied item is not a bonus item.");
        return 0;
    }
    return object->taken ? 1 : 0;
}

} // namespace

void TFEngineNatives::Bind()
{
    TFNativeTable::Bind(3, &GetActor);
    TFNativeTable::Bind(6, &GetLocation);
    TFNativeTable::Bind(10, &GetActorID);
    TFNativeTable::Bind(29, &RequestVictoryCheck);
    TFNativeTable::Bind(95, &GetActorLocation);
    TFNativeTable::Bind(160, &GetDistance);
    TFNativeTable::Bind(193, &GetScrollStatus);
    TFNativeTable::Bind(194, &SetScrollStatus);
    TFNativeTable::Bind(211, &GetHero);
    TFNativeTable::Bind(216, &GetNumberOfPCs);
    TFNativeTable::Bind(217, &GetPC);
    TFNativeTable::Bind(235, &IsBonusItemPickedUp);
    TFNativeTable::Bind(238, &GetDifficulty);
}
