#pragma once

#include "game/script/TFScriptProxy.h"

// Calls into the scripts of actors (NPCs and PCs) by their fixed method names. Arguments and
// results are words: integers, codes or handles.
class TFActorScriptProxy : public TFScriptProxy
{
public:
    u32 Initialize() const;
    u32 ActionChange(u32 newAction, u32 previousAction) const;
    u32 FilterAIEvent(u32 parameter, u32 code) const;
    void ProcessMessage(u32 message, u32 argument1, u32 argument2) const;
    // Reports the methods this proxy calls that the bound class lacks ("PostInitialize" is optional).
    bool ReportMissingMethods() const;
};
