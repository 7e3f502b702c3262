/*
 * Forwards each call by its method name to Call; the last argument is true only where the result
 * is returned.
 */
#include "game/script/TFScrollScriptProxy.h"

void TFScrollScriptProxy::Initialize() const
{
    Call("Initialize", {}, false);
}

u32 TFScrollScriptProxy::IsTaken(u32 reader) const
{
    return Call("IsTaken", {reader}, true);
}

void TFScrollScriptProxy::Hourglass(u32 zero) const
{
    Call("Hourglass", {zero}, false);
}

bool TFScrollScriptProxy::ReportMissingMethods() const
{
    return ReportMissing({"Initialize", "IsTaken", "Hourglass"});
}
