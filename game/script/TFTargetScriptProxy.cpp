/*
 * Each call hands a fixed method name and its argument words to Call, inherited through
 * TFScriptProxy, and returns the resulting word unchanged. The activation calls pass one word, the
 * actor, and Initialize passes none. Methods are found by their text, so the compiler can't notice
 * a misspelt name.
 */
#include "game/script/TFTargetScriptProxy.h"

u32 TFTargetScriptProxy::Initialize() const
{
    return Call("Initialize", {}, true);
}

u32 TFTargetScriptProxy::ActivatedByApple(u32 actor) const
{
    return Call("ActivatedByApple", {actor}, true);
}

u32 TFTargetScriptProxy::ActivatedByArrow(u32 actor) const
{
    return Call("ActivatedByArrow", {actor}, true);
}

u32 TFTargetScriptProxy::ActivatedByHand(u32 actor) const
{
    return Call("ActivatedByHand", {actor}, true);
}

u32 TFTargetScriptProxy::ActivatedByHeal(u32 actor) const
{
    return Call("ActivatedByHeal", {actor}, true);
}

u32 TFTargetScriptProxy::ActivatedByLever(u32 actor) const
{
    return Call("ActivatedByLever", {actor}, true);
}

u32 TFTargetScriptProxy::ActivatedByMoney(u32 actor) const
{
    return Call("ActivatedByMoney", {actor}, true);
}

u32 TFTargetScriptProxy::ActivatedBySearch(u32 actor) const
{
    return Call("ActivatedBySearch", {actor}, true);
}

u32 TFTargetScriptProxy::ActivatedByStone(u32 actor) const
{
    return Call("ActivatedByStone", {actor}, true);
}

u32 TFTargetScriptProxy::ActivatedBySword(u32 actor) const
{
    return Call("ActivatedBySword", {actor}, true);
}

u32 TFTargetScriptProxy::ActivatedByListenable(u32 actor) const
{
    return Call("ActivatedByListenable", {actor}, true);
}

// The list repeats the names used by the calls above and must change with them: a method called
// there but left out here would not be checked for in the bound class.
bool TFTargetScriptProxy::ReportMissingMethods() const
{
    return ReportMissing({"Initialize", "ActivatedByApple", "ActivatedByArrow", "ActivatedByHand",
                          "ActivatedByHeal", "ActivatedByLever", "ActivatedByMoney", "ActivatedBySearch",
                          "ActivatedByStone", "ActivatedBySword", "ActivatedByListenable"});
}
