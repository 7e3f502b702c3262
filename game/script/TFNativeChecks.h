#pragma once

#include "VXLibNG/VXTypes.h"

class TFElement;
class TFLocation;
class TFSector;

// The argument checks every native makes before it acts, one per pattern: the element is one of
// the level's registered elements, its kind word matches, a number lies in its range. A failed
// check reports the row's message (source "TFScript", non-fatal) and answers false or null; a
// null message checks quietly.
class TFNativeChecks
{
public:
    static void Report(const char* message);
    static void Reportf(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // The element a handle names, registered or not (null for 0, stale or another kind).
    static TFElement* ElementOf(u32 handle);
    static u32 HandleOf(TFElement* element);

    // Registered: the element when the registry holds it.
    static TFElement* Registered(u32 handle, const char* message);
    // Kind: kind & mask == value.
    static bool Kind(const TFElement* element, u32 mask, u32 value, const char* message);
    // The registered element of that kind; 'unregistered' and 'wrongKind' are the two messages.
    static TFElement* RegisteredKind(u32 handle, u32 mask, u32 value, const char* unregistered, const char* wrongKind);
    // Range: low <= value <= high, both signed.
    static bool Range(i32 value, i32 low, i32 high, const char* message);
    // A finite float from its bits.
    static bool Finite(u32 bits, float& out, const char* message);

    // Locations: a point (kind 0) or a sector behind a "location" word.
    static TFLocation* Point(u32 handle);
    static TFSector* Sector(u32 handle);
};
