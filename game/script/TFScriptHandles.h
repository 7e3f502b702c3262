#pragma once

#include "VXLibNG/VXTypes.h"

// What a script handle designates; a handle resolves only as the kind it was made for.
enum class TFHandleKind : u8
{
    None,
    Element,
    Location,
    Sector,
    Door,
    Patch,
    Building,
    Path,
    SoundSource,
};

// Script words never hold addresses: every object a script can name gets one 32-bit handle,
// the low 16 bits a slot index (from 1) and the high 16 bits the slot's generation. 0 is null.
// One handle per live object, so words compare by identity; releasing the object ages its slot,
// so an old word resolves to null, also across levels. The table is program-wide and capped.
class TFScriptHandles
{
public:
    static constexpr u32 kCapacity = 0xFFFF;

    // The object's handle, made on first use; 0 for null or when the table is full (reported).
    static u32 Acquire(void* object, TFHandleKind kind);
    // The object's handle if it has one, else 0.
    static u32 Find(const void* object);
    // Called when the object dies: its handle goes stale.
    static void Release(const void* object);
    // The object, or null for 0, a stale handle or one of another kind.
    static void* Resolve(u32 handle, TFHandleKind kind);
    static TFHandleKind KindOf(u32 handle);
    static u32 GetLiveCount();
    // Releases every handle (tests, and the end of the program).
    static void ReleaseAll();
};
