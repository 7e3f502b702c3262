/*
 * Wraps three zone script calls, each returning the word that Call gives back, and passes the same
 * three names to ReportMissing.
 */
#include "game/script/TFSectorScriptProxy.h"

u32 TFSectorScriptProxy::Initialize() const
{
    return Call("Initialize", {}, true);
}

u32 TFSectorScriptProxy::EnterZone(u32 actor) const
{
    return Call("EnterZone", {actor}, true);
}

u32 TFSectorScriptProxy::ExitZone(u32 actor) const
{
    return Call("ExitZone", {actor}, true);
}

bool TFSectorScriptProxy::ReportMissingMethods() const
{
    return ReportMissing({"Initialize", "EnterZone", "ExitZone"});
}
