/*
 * Keeps one program-wide list of elements. Registering appends an entry, null included, and writes
 * its position into the element; unregistering erases the entry and sets the stored position to
 * 65535.
 */
#include "game/engine/TFScriptElementRegistry.h"

#include "game/elements/TFElement.h"

#include <algorithm>

std::vector<TFElement*>& TFScriptElementRegistry::Entries()
{
    static std::vector<TFElement*> entries;
    return entries;
}

void TFScriptElementRegistry::Register(TFElement* element)
{
    if (element)
        element->registryIndex = static_cast<u16>(Entries().size());
    Entries().push_back(element);
}

void TFScriptElementRegistry::Unregister(TFElement* element)
{
    auto& entries = Entries();
    auto at = std::find(entries.begin(), entries.end(), element);
    if (at == entries.end())
        return;
    entries.erase(at);
    element->registryIndex = 65535;
}
