/*
 * Turns each waypoint event into a call by method name, with handles passed as plain words.
 */
#include "game/script/TFWaypointScriptProxy.h"

u32 TFWaypointScriptProxy::Initialize() const
{
    return Call("Initialize", {}, true);
}

u32 TFWaypointScriptProxy::ReachPoint(u32 element) const
{
    return Call("ReachPoint", {element}, true);
}

bool TFWaypointScriptProxy::ReportMissingMethods() const
{
    return ReportMissing({"Initialize", "ReachPoint"});
}
