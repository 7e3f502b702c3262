/*
 * Turns object addresses into 32-bit words that scripts can keep, and back. One table, made on
 * first use, holds the slots, the freed slot numbers and a map from address to handle, and the
 * three must change together. Acquire fills a slot and raises its generation, Release empties it,
 * and Resolve and KindOf compare the generation in the word with that in the slot. An object must
 * be released before its address serves another, or the new object would inherit the old handle.
 */
#include "game/script/TFScriptHandles.h"

#include "VirtualMachine/VMReport.h"

#include <unordered_map>
#include <vector>

namespace
{

struct Slot
{
    void* object = nullptr;
    u16 generation = 0;
    TFHandleKind kind = TFHandleKind::None;
};

struct Table
{
    std::vector<Slot> slots = std::vector<Slot>(1); // slot 0 is never used: handle 0 is null
    std::vector<u16> free;
    std::unordered_map<const void*, u32> byObject;
};

Table& Handles()
{
    static Table table;
    return table;
}

u32 MakeHandle(u32 index, u16 generation)
{
    // Generation 2 in slot 5 gives 0x00020005.
    return (static_cast<u32>(generation) << 16) | index;
}

} // namespace

u32 TFScriptHandles::Acquire(void* object, TFHandleKind kind)
{
    if (!object || kind == TFHandleKind::None)
        return 0;
    Table& table = Handles();
    auto found = table.byObject.find(object);
    // The kind is not compared: an object keeps the kind it was first acquired with.
    if (found != table.byObject.end())
        return found->second;
    u32 index;
    if (!table.free.empty())
    {
        index = table.free.back();
        table.free.pop_back();
    }
    else if (table.slots.size() <= kCapacity)
    {
        // The size is at most 65535 here, so the index fits 16 bits.
        index = static_cast<u32>(table.slots.size());
        table.slots.emplace_back();
    }
    else
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error: more than %u objects named by scripts", kCapacity);
        return 0;
    }
    Slot& slot = table.slots[index];
    slot.object = object;
    slot.kind = kind;
    // Generations start at 1 so that no live handle is ever 0 and skip 0 when they wrap.
    if (++slot.generation == 0)
        slot.generation = 1;
    u32 handle = MakeHandle(index, slot.generation);
    table.byObject.emplace(object, handle);
    return handle;
}

u32 TFScriptHandles::Find(const void* object)
{
    Table& table = Handles();
    auto found = table.byObject.find(object);
    return found == table.byObject.end() ? 0 : found->second;
}

void TFScriptHandles::Release(const void* object)
{
    Table& table = Handles();
    auto found = table.byObject.find(object);
    if (found == table.byObject.end())
        return;
    u32 index = found->second & 0xFFFF;
    table.byObject.erase(found);
    Slot& slot = table.slots[index];
    // The generation stays as it is. Until the slot is used again, the kind None is what makes the
    // old handle fail.
    slot.object = nullptr;
    slot.kind = TFHandleKind::None;
    table.free.push_back(static_cast<u16>(index));
}

void* TFScriptHandles::Resolve(u32 handle, TFHandleKind kind)
{
    Table& table = Handles();
    u32 index = handle & 0xFFFF;
    if (index == 0 || index >= table.slots.size())
        return nullptr;
    const Slot& slot = table.slots[index];
    if (slot.generation != (handle >> 16) || slot.kind != kind)
        return nullptr;
    return slot.object;
}

TFHandleKind TFScriptHandles::KindOf(u32 handle)
{
    Table& table = Handles();
    u32 index = handle & 0xFFFF;
    if (index == 0 || index >= table.slots.size() || table.slots[index].generation != (handle >> 16))
        return TFHandleKind::None;
    return table.slots[index].kind;
}

u32 TFScriptHandles::GetLiveCount()
{
    return static_cast<u32>(Handles().byObject.size());
}

void TFScriptHandles::ReleaseAll()
{
    Table& table = Handles();
    // The slots are kept for their generations: a new table would begin at 1 again, and old words
    // could match new objects.
    for (u32 index = 1; index < table.slots.size(); ++index)
    {
        Slot& slot = table.slots[index];
        if (slot.object)
        {
            slot.object = nullptr;
            slot.kind = TFHandleKind::None;
            table.free.push_back(static_cast<u16>(index));
        }
    }
    table.byObject.clear();
}
