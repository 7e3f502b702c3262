/*
 * Maintains the list of elements that scripts address by number, and the locations created for
 * scripts, in one static Registry. An element's position in entries is its script id, so the
 * methods that add, remove or replace entries pass the new positions to the index writer.
 * IsRegisteredElement uses the index kept in the element as a shortcut and leaves its result for
 * GetFoundIndex. Elements registered before a writer is set are not told their index then, but the
 * full walk still finds them.
 */
#include "game/script/TFScript.h"

#include "VirtualMachine/VMReport.h"
#include "game/elements/TFElement.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScriptHandles.h"
#include "game/world/TFLocation.h"

#include <memory>

TFElement* TFScript::CurrentScriptActor = nullptr;

namespace
{

// The registry with the find cache of the engine's element lists.
struct Registry
{
    // Plain pointers that the registry does not own; null entries are allowed and keep their place
    // in the numbering.
    std::vector<TFElement*> entries;
    // Raised by each change to entries and lowered by the next lookup of a non-null element.
    u8 changed = 0;
    // Says that a lookup has run, not that it succeeded; foundIndex tells that.
    u8 found = 0;
    i32 foundIndex = -1;
    const TFElement* sought = nullptr;
    TFScript::ScriptIndexWriter writer = nullptr;
    std::vector<std::unique_ptr<TFLocation>> locations;
    u8 locationsChanged = 0;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

void WriteIndex(TFElement* element, size_t index)
{
    Registry& registry = TheRegistry();
    if (element && registry.writer)
        registry.writer(element, static_cast<u16>(index));
}

u32 GetCurrentActor(VMNativeArgs*)
{
    return TFScriptHandles::Acquire(TFScript::CurrentScriptActor, TFHandleKind::Element);
}

u32 GetNumberOfScriptElements(VMNativeArgs*)
{
    return TFScript::GetRegistrySize();
}

} // namespace

void TFScript::SetScriptIndexWriter(ScriptIndexWriter writer)
{
    TheRegistry().writer = writer;
}

bool TFScript::RegisterElement(TFElement* element)
{
    Registry& registry = TheRegistry();
    registry.entries.push_back(element);
    WriteIndex(element, registry.entries.size() - 1);
    registry.changed = 1;
    return true;
}

void TFScript::UnregisterElement(const TFElement* element)
{
    Registry& registry = TheRegistry();
    for (size_t i = 0; i < registry.entries.size(); ++i)
    {
        if (registry.entries[i] != element)
            continue;
        registry.entries.erase(registry.entries.begin() + static_cast<long>(i));
        // Starts at i because the erase has moved the next element there. Removing entry 1 of 4
        // rewrites the elements now at 1 and 2.
        for (size_t later = i; later < registry.entries.size(); ++later)
            WriteIndex(registry.entries[later], later);
        registry.changed = 1;
        return;
    }
}

bool TFScript::SetRegisteredElement(TFElement* element, i32 index)
{
    Registry& registry = TheRegistry();
    if (index < 0 || static_cast<u32>(index) >= registry.entries.size())
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error: registry index %d outside the %zu entries", index,
                       registry.entries.size());
        return false;
    }
    // The element replaced here is not told and keeps its old index, which is why a lookup
    // compares the entry with the pointer.
    registry.entries[static_cast<u32>(index)] = element;
    WriteIndex(element, static_cast<u32>(index));
    registry.changed = 1;
    return true;
}

bool TFScript::IsRegisteredElement(const TFElement* element)
{
    // Null returns before the find is recorded, so GetFoundIndex still gives the result of the
    // previous lookup.
    if (!element)
        return false;
    Registry& registry = TheRegistry();
    registry.sought = element;
    registry.found = 1;
    registry.changed = 0;
    registry.foundIndex = -1;
    // The element keeps its registry index: one look instead of a walk of the registry.
    if (element->registryIndex < registry.entries.size() && registry.entries[element->registryIndex] == element)
    {
        registry.foundIndex = element->registryIndex;
        return true;
    }
    for (size_t i = 0; i < registry.entries.size(); ++i)
        if (registry.entries[i] == element)
        {
            registry.foundIndex = static_cast<i32>(i);
            return true;
        }
    return false;
}

i32 TFScript::GetFoundIndex()
{
    return TheRegistry().foundIndex;
}

u32 TFScript::GetRegistrySize()
{
    return static_cast<u32>(TheRegistry().entries.size());
}

TFElement* TFScript::GetRegisteredElement(u32 index)
{
    Registry& registry = TheRegistry();
    return index < registry.entries.size() ? registry.entries[index] : nullptr;
}

void TFScript::ClearRegistry()
{
    Registry& registry = TheRegistry();
    // Drops the pointers without deleting the elements or resetting the indices they keep.
    registry.entries.clear();
    registry.changed = 1;
    registry.foundIndex = -1;
    registry.sought = nullptr;
}

void TFScript::AddLocation(TFLocation* location)
{
    Registry& registry = TheRegistry();
    // The list takes ownership, so the location must come from new, be added once and not be
    // deleted by the caller.
    registry.locations.emplace_back(location);
    registry.locationsChanged = 1;
}

u32 TFScript::GetLocationCount()
{
    return static_cast<u32>(TheRegistry().locations.size());
}

void TFScript::ClearLocations()
{
    Registry& registry = TheRegistry();
    // Handles are released while the locations still exist, because Release is given their
    // addresses; the clear below frees them.
    for (const auto& location : registry.locations)
        TFScriptHandles::Release(location.get());
    registry.locations.clear();
    registry.locationsChanged = 1;
}

void TFScript::BindNatives()
{
    TFNativeTable::Bind(74, &GetCurrentActor);
    TFNativeTable::Bind(75, &GetNumberOfScriptElements);
    BindMessageNatives();
    BindRecordingNatives();
    BindRecordedCameraNatives();
    BindRecordedActorNatives();
}
