/*
 * Carries out the orders that fall on one frame, in the order the list holds them. Give sorts each
 * by its words: the pointer and NPC orders are settled first, the latter taking the order's number
 * as a place in the NPC list, and the rest look up a PC by its start record. Deeds such as shots,
 * walks and meals end as a sequence element launched on the engine's sequence manager, while
 * posts, stocks, health and plain placing change the character at once. The sets of posted, weary
 * and armed NPCs are only ever added to, so they cover all frames given so far.
 */
#include "tools/run/PCOrders.h"

#include "VXLibNG/VXThreadedInput.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFProfileManager.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementProjectile.h"
#include "game/elements/TFElementTarget.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "tools/ThrowOrders.h"

#include <cmath>
#include <cstdio>
#include <deque>

namespace
{

// Matches on the start record, not on the place in the list. A null result is the caller's to
// handle: Give skips the order, while a heal falls back to the PC itself.
TFElement* FindPC(TFEngine& engine, u16 start)
{
    for (TFElement* e : engine.pcs.items)
        if (e->GetStartIndex() == start)
            return e;
    return nullptr;
}

// A bow shot as a script gives it: the element nearest the map point (within 60 units) is the target.
void ShootAt(TFEngine& engine, TFElementActor* pc, const VXGeoPoint2D& at, u16 start)
{
    TFElement* target = nullptr;
    // The limit doubles as the first best distance. With candidates at 45, 70 and 30 units, best
    // goes from 60 to 45, stays there, then drops to 30. The comparison is strict, so one at
    // exactly 60 is refused, and of two equally near the earlier in the list is kept.
    float best = 60.0f;
    for (TFElement* e : engine.allElements.items)
    {
        // The shooter is left out, or a point near its own feet would make it its own target. The
        // kind is compared on its low bits only, three for a human and four for a target, so its
        // higher bits play no part.
        if (e == pc || !e->inWorld || ((e->kind & 7) != ElementHuman && (e->kind & 15) != ElementTarget))
            continue;
        const VXGeoPoint2D p = e->GetPlacement().mapPoint;
        const float d = std::hypot(p.x - at.x, p.y - at.y);
        if (d < best)
            best = d, target = e;
    }
    if (!target)
    {
        std::printf("  pc %u finds nothing to shoot at\n", start);
        return;
    }
    u32 kind = 0;
    auto* human = dynamic_cast<TFElementActorHuman*>(pc);
    // The reach is asked for the trace alone: the shot is launched whatever the answer. An actor
    // that is no human cannot be asked and is printed as 2, and the kind is shown only beside a
    // reach of 0.
    const u32 reach = human ? human->CanReach(target, kind) : 2;
    std::printf("  pc %u shoots at serial %u: reach %u kind %u\n", start, target->serial, reach,
                reach == 0 ? kind : 0);
    engine.sequenceManager.LaunchElement(new TFSequenceElementTarget(1, 35, pc, target));
}

// The PC acts on the target nearest the map point (within 60 units) where it stands, with the
// action a click on the target would give it (a walk there comes first in the input file).
void UseTarget(TFEngine& engine, TFElementActor* pc, const VXGeoPoint2D& at, u16 start)
{
    TFElementTarget* target = nullptr;
    float best = 60.0f;
    for (TFElement* e : engine.allElements.items)
    {
        auto* candidate = (e->kind & 15) == ElementTarget ? dynamic_cast<TFElementTarget*>(e) : nullptr;
        if (!candidate || !candidate->inWorld)
            continue;
        const VXGeoPoint2D p = candidate->GetPlacement().mapPoint;
        const float d = std::hypot(p.x - at.x, p.y - at.y);
        if (d < best)
            best = d, target = candidate;
    }
    // Only a PC can pick a thing up or be given an action code. For another actor this stays null,
    // both steps below are passed over and the order ends with nothing to use.
    auto* member = dynamic_cast<TFElementActorPC*>(pc);
    if (!target && member)
    {
        // A thing lying on the ground (a net, a coin) is clicked: the PC walks to it and picks it up.
        TFElementObject* object = nullptr;
        // best is still 60 here, because a target found above would have lowered it but also kept
        // this branch shut. Objects are therefore held to the same limit as targets.
        for (TFElement* e : engine.allElements.items)
        {
            auto* candidate = dynamic_cast<TFElementObject*>(e);
            auto* thrown = dynamic_cast<TFElementProjectile*>(e);
            // A projectile counts as a thing to pick up only when it is not in flight.
            if (!candidate || !candidate->inWorld || (thrown && thrown->IsInFlight()))
                continue;
            const VXGeoPoint2D p = candidate->GetPlacement().mapPoint;
            const float d = std::hypot(p.x - at.x, p.y - at.y);
            if (d < best)
                best = d, object = candidate;
        }
        // Interact does the work as well as answering: when it accepts, no element is launched
        // here. When it declines, target is still null, so the order ends below as nothing to use.
        if (object && object->Interact(at, 0, member))
        {
            std::printf("  pc %u goes for item %u serial %u\n", start, object->GetItemIndex(),
                        object->serial);
            return;
        }
    }
    // 0 covers three cases alike: no target in range, an actor that is no PC, and a target that
    // has no action for this PC.
    const u32 action = target && member ? target->GetActionCode(member) : 0;
    if (action == 0)
    {
        std::printf("  pc %u finds nothing to use\n", start);
        return;
    }
    std::printf("  pc %u uses serial %u: action %u\n", start, target->serial, action);
    engine.sequenceManager.LaunchElement(new TFSequenceElementTarget(1, action, pc, target));
}

// Sets a run up: the PC carries `action` on its portrait button `slot` (0-2) in place of its
// own, from a copy of its profile, so that the button arms it.
void EquipAction(TFElementActorPC& pc, u32 slot, u32 action)
{
    // The PCs point into this store, so it must outlive the call and must not move its elements. A
    // deque keeps the addresses of its elements when one is added at the end; a vector could move
    // them and leave earlier PCs with dangling profiles.
    static std::deque<TFCharacterProfile> s_equipped;
    if (slot > 2 || !pc.profile)
        return;
    // The copy is taken from the profile the PC has now, which may itself be an earlier copy.
    // Equipping button 0 and then button 2 thus keeps both changes, and other holders of the
    // original profile see neither.
    s_equipped.push_back(*pc.profile);
    s_equipped.back().actions[slot] = action;
    pc.profile = &s_equipped.back();
    // Each button has three messages in a row, so slot 2 owns entries 6, 7 and 8. They hold the
    // action in their own value, which the new profile does not alter; entries that are null are
    // skipped.
    for (u32 i = 0; i < 3; ++i)
        if (pc.portraitMessages[3 * slot + i])
            pc.portraitMessages[3 * slot + i]->value = action;
    pc.ShowAmmunition(static_cast<i32>(action));
    std::printf("  pc %u carries action %u on button %u\n", pc.GetStartIndex(), action, slot);
}

} // namespace

void PCOrders::Give(u32 frame, TFEngine& engine, const std::vector<Order>& orders)
{
    for (const Order& o : orders)
    {
        // Frames are compared for equality, so an order whose frame is never passed in is never
        // carried out, and a second call with the same frame would give its orders twice.
        if (o.frame != frame)
            continue;
        if (o.thrown == "hover")
        {
            // The pointer onto the map point where the camera shows it now.
            VXGeoPoint2D screen;
            engine.MapToScreen(VXGeoPoint2D(o.x, o.y), screen);
            VXThreadedInput::InjectMouseMove(screen);
            continue;
        }
        if (o.thrown == "post")
        {
            TFElement* npc = o.pc < engine.npcs.Size() ? engine.npcs[o.pc] : nullptr;
            // Only the number is noted for a named NPC. Writing the point again would overwrite
            // the place the savegame gave him.
            if (npc && o.named)
            {
                m_posted.insert(o.pc);
                continue;
            }
            if (!npc)
            {
                std::printf("  npc %u missing\n", o.pc);
                continue;
            }
            // Into the sector under the point, as a level puts him there: a post across a door
            // starts him on the far side's routes.
            const VXGeoPoint2D at(o.x, o.y);
            TFSector* sector = nullptr;
            u16 layer = 0;
            engine.grid.FindSectorUnderPoint(at, at, sector, layer);
            m_posted.insert(o.pc);
            TFPositionInterface& place = npc->GetPlacement();
            TFElementActor::SetPositionInterfacePoint(place, at);
            // The sector and layer go in before the two calls below, so that neither sees the new
            // point with the old sector. With no sector under the point both keep their old
            // values, and the trace prints sector -1 beside the old layer.
            if (sector)
            {
                place.sector = sector;
                place.layer = layer;
            }
            npc->SyncFromSprite();
            npc->TakePlaceAsMoveTarget();
            std::printf("  npc %u posted in sector %d on layer %u\n", o.pc,
                        sector ? static_cast<int>(sector->id) : -1, static_cast<unsigned>(place.layer));
            continue;
        }
        if (o.thrown == "weary")
        {
            auto* npc =
                o.pc < engine.npcs.Size() ? dynamic_cast<TFElementActorSoldier*>(engine.npcs[o.pc]) : nullptr;
            if (npc && npc->profile)
            {
                // x is the fatigue and y the recovery. Only the fatigue depends on the named flag;
                // the row below is written in both cases.
                if (!o.named)
                    npc->fatigue = static_cast<u16>(o.x);
                // The recovery is the profile row's, shared by every soldier of that row.
                for (TFSoldierProfile* row : TFProfileManager::GetInstance()->GetSoldiers())
                    if (row == npc->profile)
                        row->value11 = static_cast<u16>(o.y);
                m_weary.insert(o.pc);
            }
            if (!o.named)
                std::printf("  npc %u %s\n", o.pc, npc && npc->profile ? "is weary" : "is no soldier");
            continue;
        }
        if (o.thrown == "arrows")
        {
            // As the level script's property setter gives an NPC his arrows.
            auto* npc =
                o.pc < engine.npcs.Size() ? dynamic_cast<TFElementActorHuman*>(engine.npcs[o.pc]) : nullptr;
            if (npc)
            {
                // On a loaded run the count is left alone, as setting it again would undo whatever
                // the savegame recorded of his arrows. He still joins the armed set.
                if (!o.named)
                    npc->SetAmmunition(1, static_cast<u16>(o.x));
                m_armed.insert(o.pc);
            }
            if (!o.named)
                std::printf("  npc %u %s\n", o.pc, npc ? "has his arrows" : "missing");
            continue;
        }
        // From here on o.pc is a start record, where the NPC branches above used it as a list
        // index. An NPC order handled below this point would be dropped whenever no PC had that
        // number. The cast also turns a null from FindPC into null, so one test covers both
        // failures.
        auto* pc = dynamic_cast<TFElementActor*>(FindPC(engine, o.pc));
        if (!pc)
        {
            std::printf("  no pc %u to %s\n", o.pc, o.go ? "go" : o.walk ? "walk" : "place");
            continue;
        }
        const VXGeoPoint2D at(o.x, o.y);
        if (o.shoot)
        {
            if (o.npc >= 0)
            {
                TFElement* npc = static_cast<u32>(o.npc) < engine.npcs.Size()
                                     ? engine.npcs[static_cast<u32>(o.npc)]
                                     : nullptr;
                // The NPC only supplies the point: ShootAt still searches for the nearest element,
                // and finds him at distance 0 if he is in the world and of a fitting kind. A
                // number beyond the list falls back to the order's own point.
                ShootAt(engine, pc, npc ? npc->GetPlacement().mapPoint : at, o.pc);
                continue;
            }
            ShootAt(engine, pc, at, o.pc);
            continue;
        }
        if (o.supply == "arm")
        {
            // The PC is selected before the action is set pending, and both messages carry its
            // handle, so the action is armed on a PC that is already the selected one.
            TFButtonMessage select(BtnSelectOnly, pc->GetHandle());
            TFMessenger::Instance().Dispatch(select);
            TFButtonMessage armed(BtnSetPendingAction, pc->GetHandle(), static_cast<u32>(o.x));
            TFMessenger::Instance().Dispatch(armed);
            std::printf("  pc %u arms action %u\n", o.pc, static_cast<unsigned>(o.x));
            continue;
        }
        if (o.supply == "equip")
        {
            // Here x is the button and y the action, while a stock order below has the action in x
            // and the count in y.
            if (auto* member = dynamic_cast<TFElementActorPC*>(pc))
                EquipAction(*member, static_cast<u32>(o.x), static_cast<u32>(o.y));
            continue;
        }
        if (o.supply == "stock")
        {
            if (auto* member = dynamic_cast<TFElementActorPC*>(pc))
                member->SetAmmunition(static_cast<i32>(o.x), static_cast<u16>(o.y));
            continue;
        }
        if (o.supply == "ale")
        {
            // As the map command of the ale action: a walk to the point, then the ale laid out.
            TFSector* sector = nullptr;
            u16 layer = 0;
            engine.grid.FindWalkableSectorUnderPoint(at, sector, layer);
            auto* walk = new TFSequenceElementMovement(1, 21, pc, 6, at, nullptr, 0.0f, 0);
            walk->destinationSector = sector;
            walk->destinationLayer = layer;
            // The ale element hangs on the walk instead of being launched beside it, which would
            // start it before the PC had arrived. The held sequence belongs to the walk and must
            // be filled before the walk is launched.
            walk->heldSequence = std::make_unique<TFSequence>();
            (new TFSequenceElementGeneric(1, 104, pc))->AddToSequence(walk->heldSequence.get());
            engine.sequenceManager.LaunchElement(walk);
            std::printf("  pc %u goes to lay out ale\n", o.pc);
            continue;
        }
        if (o.supply == "health")
        {
            if (auto* human = dynamic_cast<TFElementActorHuman*>(pc))
                human->SetHealth(static_cast<i16>(o.x), 0, 0);
            continue;
        }
        // Takes whatever supply word is left, and anything but heal or eat becomes a drop. A new
        // supply word therefore needs its own branch above this one.
        if (!o.supply.empty())
        {
            // Each through the PC's own action code, as the action buttons give them.
            TFSequenceElement* element = nullptr;
            if (o.supply == "heal")
            {
                // x is the start record of the PC to heal, not a coordinate. If no PC has it, the
                // healer treats itself.
                TFElement* healed = FindPC(engine, static_cast<u16>(o.x));
                element = new TFSequenceElementTarget(1, 87, pc, healed ? healed : pc);
            }
            else
            {
                auto* generic = new TFSequenceElementGeneric(1, o.supply == "eat" ? 105 : 103, pc);
                // Eating and dropping differ only in the element's code; both carry the action
                // from x and the count from y.
                generic->SetParam(11, static_cast<u32>(o.x));
                generic->SetParam(25, static_cast<u32>(o.y));
                element = generic;
            }
            std::printf("  pc %u %s\n", o.pc,
                        o.supply == "heal"  ? "heals"
                        : o.supply == "eat" ? "eats"
                                            : "drops supplies");
            engine.sequenceManager.LaunchElement(element);
            continue;
        }
        // Must stay ahead of the next block, which would pass the word on to Throw as the name of
        // a thing to throw.
        if (o.thrown == "use")
        {
            UseTarget(engine, pc, at, o.pc);
            continue;
        }
        if (!o.thrown.empty())
        {
            // thrower stays in scope through the whole chain, so an actor that is no PC matches no
            // branch and the order lapses without a word. Strike reads x as a number, where the
            // others take the map point.
            if (auto* thrower = dynamic_cast<TFElementActorPC*>(pc); thrower && o.thrown == "rob")
                throw_orders::Rob(engine, *thrower, at, o.pc);
            else if (thrower && o.thrown == "fight")
                throw_orders::Fight(engine, *thrower, at, o.pc);
            else if (thrower && o.thrown == "blow")
                throw_orders::Blow(engine, *thrower, at, o.knock, o.pc);
            else if (thrower && o.thrown == "strike")
                throw_orders::Strike(engine, *thrower, static_cast<u32>(o.x), o.pc);
            else if (thrower)
                throw_orders::Throw(engine, *thrower, o.thrown, at, o.pc);
            continue;
        }
        if (o.go)
        {
            TFSector* sector = nullptr;
            u16 layer = 0;
            engine.grid.FindSectorUnderPoint(at, at, sector, layer);
            std::printf("  pc %u goes to sector %d on layer %u\n", o.pc,
                        sector ? static_cast<int>(sector->id) : -1, static_cast<unsigned>(layer));
            // Unlike the plain walk below, a route is told the sector and layer it ends in. With
            // no sector found it is launched all the same, with a null destination.
            auto* route = new TFSequenceElementMovement(1, 21, pc, o.run ? 10 : 6, at, nullptr, 0.0f, 0);
            route->destinationSector = sector;
            route->destinationLayer = layer;
            engine.sequenceManager.LaunchElement(route);
        }
        else if (o.walk)
            engine.sequenceManager.LaunchElement(
                new TFSequenceElementMovement(1, 20, pc, o.run ? 10 : 6, at, nullptr, 0.0f, 0));
        else
        {
            // Only the point changes here: sector and layer stay as they were, unlike a post,
            // which looks them up.
            TFElementActor::SetPositionInterfacePoint(pc->GetPlacement(), at);
            pc->SyncFromSprite();
        }
    }
}
