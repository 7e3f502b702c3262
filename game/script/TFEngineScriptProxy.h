#pragma once

#include "game/script/TFScriptProxy.h"

// Calls into the level's mission script (class "StartUp") by its fixed method names. Arguments and
// results are words: integers, codes or handles.
class TFEngineScriptProxy : public TFScriptProxy
{
public:
    u32 Initialize(u32 zero) const;
    u32 Hourglass(u32 seconds) const;
    u32 CheckVictoryCondition(u32 seconds) const;
    void ProcessMessage(u32 message, u32 argument1, u32 argument2) const;
    void Finalize(u32 endKind) const;
    void PostInitialize() const;
    // Reports the methods this proxy calls that the bound class lacks ("PostInitialize" is optional).
    bool ReportMissingMethods() const;
    // "PostInitialize" is called only when the class has it.
    bool HasPostInitialize() const;
};
