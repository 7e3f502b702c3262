/*
 * Turns typed calls into calls by name on the bound script class, packing the arguments into a
 * word list. The last argument of Call is true where the method hands the script's result back and
 * false where nothing is returned.
 */
#include "game/script/TFEngineScriptProxy.h"
#include "game/script/TFVirtualMachine.h"

u32 TFEngineScriptProxy::Initialize(u32 zero) const
{
    return Call("Initialize", {zero}, true);
}

u32 TFEngineScriptProxy::Hourglass(u32 seconds) const
{
    return Call("Hourglass", {seconds}, true);
}

u32 TFEngineScriptProxy::CheckVictoryCondition(u32 seconds) const
{
    return Call("CheckVictoryCondition", {seconds}, true);
}

void TFEngineScriptProxy::ProcessMessage(u32 message, u32 argument1, u32 argument2) const
{
    Call("ProcessMessage", {message, argument1, argument2}, false);
}

void TFEngineScriptProxy::Finalize(u32 endKind) const
{
    Call("Finalize", {endKind}, false);
}

// Does not ask HasPostInitialize itself, so the caller has to.
void TFEngineScriptProxy::PostInitialize() const
{
    Call("PostInitialize", {}, false);
}

bool TFEngineScriptProxy::ReportMissingMethods() const
{
    return ReportMissing({"Initialize", "Hourglass", "CheckVictoryCondition", "ProcessMessage", "Finalize"});
}

bool TFEngineScriptProxy::HasPostInitialize() const
{
    return machine && machine->HasFunction("PostInitialize");
}
