#pragma once

#include "game/script/TFScriptProxy.h"

// Calls into the scripts of waypoints of paths by their fixed method names. Arguments and
// results are words: integers, codes or handles.
class TFWaypointScriptProxy : public TFScriptProxy
{
public:
    u32 Initialize() const;
    u32 ReachPoint(u32 element) const;
    // Reports the methods this proxy calls that the bound class lacks ("PostInitialize" is optional).
    bool ReportMissingMethods() const;
};
