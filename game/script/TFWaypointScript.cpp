/*
 * Keeps one script instance for each bound waypoint in a table keyed by the waypoint's address.
 * BindAll empties the table and fills it again, and SerializeFor looks instances up in it through
 * Of. A call such as ReachPoint goes through the instance's proxy to its own machine.
 */
#include "game/script/TFWaypointScript.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFSaveFields.h"
#include "game/script/TFScriptHandles.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFWayPoint.h"

#include <memory>
#include <unordered_map>

namespace
{
std::unordered_map<const TFWayPoint*, std::unique_ptr<TFWaypointScript>>& Instances()
{
    // Built on first use, so it does not depend on the order in which static objects of other
    // sources are constructed.
    static std::unordered_map<const TFWayPoint*, std::unique_ptr<TFWaypointScript>> instances;
    return instances;
}
} // namespace

TFWaypointScript::TFWaypointScript()
{
    machine.InitializeExtensionsOnce();
    // The proxy points into this very object, so an instance must stay at its address. The table
    // holds it by unique_ptr, which keeps it in place when the map grows.
    proxy.machine = &machine;
}

void TFWaypointScript::BindAll(const TFHikingGuide& guide, bool scriptsEnabled)
{
    ClearAll();
    if (!scriptsEnabled)
        return;
    for (u16 id = 0; id < guide.GetSetCount(); ++id)
        for (const auto& waypoint : *guide.GetSet(id))
        {
            if (!waypoint->hasScript)
                continue;
            auto script = std::make_unique<TFWaypointScript>();
            if (!script->machine.Bind(waypoint->scriptClass))
            {
                ReportError(
                    1, __FILE__, __LINE__,
                    "Structural error in TFD, a Waypoint has got a script reference that does not exist !");
                // If the report returns, the unbound instance is destroyed here and the waypoint
                // stays without a script.
                continue;
            }
            script->proxy.ReportMissingMethods();
            TFWaypointScript& bound = *script;
            Instances()[waypoint.get()] = std::move(script);
            // Runs after the instance is in the table, so a lookup through Of during the script's
            // "Initialize" already finds it.
            bound.proxy.Initialize();
        }
}

TFWaypointScript* TFWaypointScript::Of(const TFWayPoint* waypoint)
{
    auto found = Instances().find(waypoint);
    return found != Instances().end() ? found->second.get() : nullptr;
}

u32 TFWaypointScript::GetCount()
{
    return static_cast<u32>(Instances().size());
}

void TFWaypointScript::ClearAll()
{
    Instances().clear();
}

bool TFWaypointScript::SerializeFor(const TFWayPoint* waypoint, VXFile& file)
{
    TFWaypointScript* script = Of(waypoint);
    if (!script)
        return true;
    if (script->machine.SerializeVariables(&file))
        return true;
    TFSaveFields(file).Failed("waypoint script");
    return false;
}

u32 TFWaypointScript::ReachPoint(TFElement* element)
{
    return proxy.ReachPoint(TFScriptHandles::Acquire(element, TFHandleKind::Element));
}
