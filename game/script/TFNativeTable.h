#pragma once

#include "VirtualMachine/VMQuad.h"

#include <array>

// The program-wide native table: one slot per catalogue row. A slot whose target has not
// landed yet takes its arguments, gives its failure value and logs
// "native %d (%s) not available yet" once per game. The table is static, so it stays valid
// whatever the number of machines.
class TFNativeTable
{
public:
    static const VMNativeEntry* Entries();
    static u32 Count();
    // Puts a native's body into its slot and marks it available.
    static void Bind(u32 id, VMNativeFunction function);
    static bool IsAvailable(u32 id);
    // Puts the "not available yet" stub back (tests that bind fakes restore the table so).
    static void Unbind(u32 id);
    // Swaps a slot's function and leaves its availability (a tracer wrapping the table); returns
    // the function it replaced, null for an id outside the table.
    static VMNativeFunction Replace(u32 id, VMNativeFunction function);

    // A boolean argument is its word's low byte: 256 is false.
    static bool Flag(u32 word) { return (word & 0xFF) != 0; }

    // Takes a native's N argument words off the block, in script order.
    template <u32 N> static std::array<u32, N> Pop(VMNativeArgs* args)
    {
        std::array<u32, N> words{};
        if (args->top < 4 * N)
        {
            args->top = 0;
            return words;
        }
        args->top -= 4 * N;
        for (u32 i = 0; i < N; ++i)
            words[i] = args->base[args->top / 4 + i];
        return words;
    }
};
