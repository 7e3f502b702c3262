#pragma once

#include "VXLibNG/VXTypes.h"

#include <vector>

class TFElement;

// The registry through which scripts name elements by position; null entries keep positions of
// start records without a PC. The script glue takes it over when it lands.
class TFScriptElementRegistry
{
public:
    static std::vector<TFElement*>& Entries();
    // Appends the element (or null) and stores its position in it.
    static void Register(TFElement* element);
    static void Unregister(TFElement* element);
    static u32 Size() { return static_cast<u32>(Entries().size()); }
    static void Clear() { Entries().clear(); }
};
