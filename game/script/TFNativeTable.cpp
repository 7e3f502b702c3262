/*
 * Keeps the one array through which script native ids reach their C++ functions. Each slot starts
 * on a stub generated for its own id, so Unbind can put that stub back from kStubs without having
 * saved anything. Bind, Unbind and Replace edit the same array that Entries hands out, so a holder
 * of that pointer sees their changes at once.
 */
#include "game/script/TFNativeTable.h"

#include "VirtualMachine/VMCore.h"
#include "game/script/TFNativeCatalogue.h"

#include <utility>

namespace
{

// The id is a template parameter because a native receives only its argument block and could not
// tell which slot called it.
template <u32 Id> u32 Unavailable(VMNativeArgs* args)
{
    const TFNativeRow& row = TFNativeCatalogue::Row(Id);
    u32 bytes = 4u * row.arity;
    // top counts bytes: an arity of 3 takes 12. A shorter block is emptied, since the unsigned
    // subtraction would wrap.
    args->top = args->top >= bytes ? args->top - bytes : 0;
    VMCore::LogUnavailableNative(Id);
    return static_cast<u32>(row.failure);
}

template <u32... Ids>
constexpr std::array<VMNativeFunction, sizeof...(Ids)> MakeStubs(std::integer_sequence<u32, Ids...>)
{
    return {&Unavailable<Ids>...};
}

constexpr auto kStubs = MakeStubs(std::make_integer_sequence<u32, TFNativeCatalogue::kCount>());

std::array<VMNativeEntry, TFNativeCatalogue::kCount>& Table()
{
    // Local to the function, so it is filled on the first call, whichever method makes it.
    static std::array<VMNativeEntry, TFNativeCatalogue::kCount> table = []
    {
        std::array<VMNativeEntry, TFNativeCatalogue::kCount> entries{};
        for (u32 id = 0; id < TFNativeCatalogue::kCount; ++id)
        {
            const TFNativeRow& row = TFNativeCatalogue::Row(id);
            entries[id] = VMNativeEntry{kStubs[id], row.arity, row.name, 0};
        }
        return entries;
    }();
    return table;
}

} // namespace

const VMNativeEntry* TFNativeTable::Entries()
{
    return Table().data();
}

u32 TFNativeTable::Count()
{
    return TFNativeCatalogue::kCount;
}

void TFNativeTable::Bind(u32 id, VMNativeFunction function)
{
    if (id >= TFNativeCatalogue::kCount || !function)
        return;
    Table()[id].function = function;
    Table()[id].available = 1;
}

bool TFNativeTable::IsAvailable(u32 id)
{
    return id < TFNativeCatalogue::kCount && Table()[id].available;
}

void TFNativeTable::Unbind(u32 id)
{
    if (id >= TFNativeCatalogue::kCount)
        return;
    Table()[id].function = kStubs[id];
    Table()[id].available = 0;
}

VMNativeFunction TFNativeTable::Replace(u32 id, VMNativeFunction function)
{
    if (id >= TFNativeCatalogue::kCount || !function)
        return nullptr;
    VMNativeFunction previous = Table()[id].function;
    Table()[id].function = function;
    return previous;
}
