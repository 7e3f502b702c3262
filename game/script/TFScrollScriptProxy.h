#pragma once

#include "game/script/TFScriptProxy.h"

// Calls into the scripts of readable scrolls by their fixed method names. Arguments and
// results are words: integers, codes or handles.
class TFScrollScriptProxy : public TFScriptProxy
{
public:
    void Initialize() const;
    u32 IsTaken(u32 reader) const;
    void Hourglass(u32 zero) const;
    // Reports the methods this proxy calls that the bound class lacks ("PostInitialize" is optional).
    bool ReportMissingMethods() const;
};
