#pragma once

// run_level's throw and rob lines: a PC throws an apple or a stone at what stands nearest a map
// point, or a purse, a net or a wasps' nest onto the point; the NPC nearest a map point is robbed by a PC and drops a coin;
// a PC goes at the NPC nearest a point with the sword and strikes at its partner.

#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFElementProjectile.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/world/TFPositionInterface.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace throw_orders
{

inline TFElement* NearestTo(TFEngine& engine, const VXGeoPoint2D& at, const TFElement* skip, u32 kindMask, u32 kindValue)
{
    TFElement* found = nullptr;
    float best = 60.0f;
    for (TFElement* e : engine.allElements.items)
    {
        if (e == skip || !e->inWorld || (e->kind & kindMask) != kindValue)
            continue;
        const VXGeoPoint2D p = e->GetPlacement().mapPoint;
        const float d = std::hypot(p.x - at.x, p.y - at.y);
        if (d < best)
            best = d, found = e;
    }
    return found;
}

inline bool IsThrowable(const std::string& item)
{
    return item == "apple" || item == "stone" || item == "purse" || item == "net" || item == "nest";
}

inline void Throw(TFEngine& engine, TFElementActorPC& pc, const std::string& item, const VXGeoPoint2D& at, u16 start)
{
    TFElementProjectile* thrown = nullptr;
    if (item == "purse")
        thrown = pc.ThrowPurse(at);
    else if (item == "net")
        thrown = pc.ThrowNet(at);
    else if (item == "nest")
        thrown = pc.ThrowWaspNest(at);
    else
    {
        TFElement* target = NearestTo(engine, at, &pc, 7, ElementHuman);
        if (!target)
        {
            std::printf("  pc %u finds nobody to throw the %s at\n", start, item.c_str());
            return;
        }
        thrown = item == "apple" ? pc.ThrowApple(target) : pc.ThrowStone(target);
    }
    if (!thrown)
        std::printf("  pc %u cannot throw the %s\n", start, item.c_str());
    else
        std::printf("  pc %u throws the %s: serial %u\n", start, item.c_str(), thrown->serial);
}

inline void Rob(TFEngine& engine, TFElementActorPC& pc, const VXGeoPoint2D& at, u16 start)
{
    auto* npc = dynamic_cast<TFElementActorNPC*>(NearestTo(engine, at, &pc, 15, ElementNPC));
    if (!npc)
    {
        std::printf("  pc %u finds nobody to rob\n", start);
        return;
    }
    const u32 before = engine.allElements.Size();
    npc->Rob(&pc);
    std::printf("  pc %u robs serial %u: %s\n", start, npc->serial,
                engine.allElements.Size() > before ? "a coin drops" : "nothing drops");
}

// The PC goes at the NPC nearest the point and takes up the sword fight, as a click on it does.
inline void Fight(TFEngine& engine, TFElementActorPC& pc, const VXGeoPoint2D& at, u16 start)
{
    TFElement* npc = NearestTo(engine, at, &pc, 15, ElementNPC);
    if (!npc)
    {
        std::printf("  pc %u finds nobody to fight\n", start);
        return;
    }
    const bool taken = npc->Interact(at, 0, &pc);
    std::printf("  pc %u goes at serial %u: %s\n", start, npc->serial, taken ? "taken" : "refused");
}

// The NPC nearest the point takes a blow of that knock-out weight from the PC.
inline void Blow(TFEngine& engine, TFElementActorPC& pc, const VXGeoPoint2D& at, u16 knock, u16 start)
{
    auto* npc = dynamic_cast<TFElementActorNPC*>(NearestTo(engine, at, &pc, 15, ElementNPC));
    if (!npc)
    {
        std::printf("  pc %u finds nobody to strike\n", start);
        return;
    }
    npc->TakeDamage(static_cast<i16>(knock), &pc);
    std::printf("  pc %u strikes serial %u: %s\n", start, npc->serial, npc->knockedOut ? "down" : "still up");
}

// A sword order at the PC's partner in the fight, as a pad gesture gives it.
inline void Strike(TFEngine& engine, TFElementActorPC& pc, u32 order, u16 start)
{
    if (pc.links.empty() || !pc.links.front().opponent)
    {
        std::printf("  pc %u has nobody to strike at\n", start);
        return;
    }
    engine.sequenceManager.LaunchElement(new TFSequenceElementTarget(1, order, &pc, pc.links.front().opponent));
}

} // namespace throw_orders
