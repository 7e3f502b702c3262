#pragma once

#include "game/script/TFScriptProxy.h"

// Calls into the scripts of script zones by their fixed method names. Arguments and
// results are words: integers, codes or handles.
class TFSectorScriptProxy : public TFScriptProxy
{
public:
    u32 Initialize() const;
    u32 EnterZone(u32 actor) const;
    u32 ExitZone(u32 actor) const;
    // Reports the methods this proxy calls that the bound class lacks ("PostInitialize" is optional).
    bool ReportMissingMethods() const;
};
