#pragma once

#include "game/script/TFScriptProxy.h"

// Calls into the scripts of scripted targets by their fixed method names. Arguments and
// results are words: integers, codes or handles.
class TFTargetScriptProxy : public TFScriptProxy
{
public:
    u32 Initialize() const;
    u32 ActivatedByApple(u32 actor) const;
    u32 ActivatedByArrow(u32 actor) const;
    u32 ActivatedByHand(u32 actor) const;
    u32 ActivatedByHeal(u32 actor) const;
    u32 ActivatedByLever(u32 actor) const;
    u32 ActivatedByMoney(u32 actor) const;
    u32 ActivatedBySearch(u32 actor) const;
    u32 ActivatedByStone(u32 actor) const;
    u32 ActivatedBySword(u32 actor) const;
    u32 ActivatedByListenable(u32 actor) const;
    // Reports the methods this proxy calls that the bound class lacks ("PostInitialize" is optional).
    bool ReportMissingMethods() const;
};
