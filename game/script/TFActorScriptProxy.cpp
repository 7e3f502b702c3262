/*
 * Forwards four actor events to the bound script class by method name, passing the arguments as
 * words. A name changed in one of the calls must change in ReportMissingMethods too, or the check
 * looks for the wrong method.
 */
#include "game/script/TFActorScriptProxy.h"

u32 TFActorScriptProxy::Initialize() const
{
    return Call("Initialize", {}, true);
}

u32 TFActorScriptProxy::ActionChange(u32 newAction, u32 previousAction) const
{
    return Call("ActionChange", {newAction, previousAction}, true);
}

u32 TFActorScriptProxy::FilterAIEvent(u32 parameter, u32 code) const
{
    return Call("FilterAIEvent", {parameter, code}, true);
}

void TFActorScriptProxy::ProcessMessage(u32 message, u32 argument1, u32 argument2) const
{
    Call("ProcessMessage", {message, argument1, argument2}, false);
}

bool TFActorScriptProxy::ReportMissingMethods() const
{
    return ReportMissing({"Initialize", "ActionChange", "FilterAIEvent", "ProcessMessage"});
}
