/*
 * Lets scripts steer the minds of NPCs and ask about deaths, alert levels, AI states and routes. A
 * native that takes arguments pops them, resolves the element handle, checks that the element is
 * registered and of the right kind, and then reads or calls the mind behind it. MindOf and
 * SoldierMindOf hold that check for many natives; others repeat it inline because they need
 * different messages or accept other actors. A failed check is normally reported and answered with
 * 0. The minds hold the state, so nothing is kept here between calls. Bind has to run before a
 * script can reach these functions by number.
 */
#include "game/script/TFAINatives.h"

#include "VirtualMachine/VMReport.h"
#include "game/ai/TFArtificialIntelligence.h"
#include "game/ai/TFArtificialMalignity.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptAIState.h"
#include "game/script/TFScriptHandles.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFLocation.h"

#include <algorithm>

#include <cstdio>

namespace
{
// Named within the file's anonymous namespace: the library is built as unity sources.
namespace ai_natives
{

// The AI's states in the order scripts number them: sleeping, default, wondering, seeking,
// menacing, fleeing, attacking.
constexpr u32 kAIStateOfScriptState[7] = {0, 1, 2, 3, 5, 6, 4};
// The inverse of the table above, so the two have to be changed together. Script state 4 is AI
// state 5, and entry 5 here gives 4 again; in the same way 5 becomes 6 and returns as 5, and 6
// becomes 4 and returns as 6.
constexpr u32 kScriptStateOfAIState[7] = {0, 1, 2, 3, 6, 4, 5};
// Remark numbers run from 0 to 119; ForbidNPCRemark turns away 120 and above before the mind sees
// them.
constexpr u32 kRemarkCount = 120;

// Control comes back to the caller after the message, so a failed check still needs its own
// return.
void Report(const char* message)
{
    VMReport::Emit(0, "TFScript", 0, message);
}

// Asking Resolve for the Element kind is what justifies the static_cast. The result still has to
// pass AINativeIsRegistered before its fields are read.
TFElement* AINativeElement(u32 handle)
{
    return static_cast<TFElement*>(TFScriptHandles::Resolve(handle, TFHandleKind::Element));
}

// Null counts as not registered, so the result of AINativeElement can be passed straight in.
bool AINativeIsRegistered(const TFElement* element)
{
    return element && TFScript::IsRegisteredElement(element);
}

// Compares the low five bits of kind, one bit more than the NPC tests use. Null is simply not a
// soldier.
bool AINativeIsSoldier(const TFElement* element)
{
    return element && (element->kind & 31) == ElementSoldier;
}

// The NPC's mind, or null (with the report) when the handle names no registered NPC.
TFArtificialIntelligence* MindOf(u32 handle, const char* invalid, const char* notNPC)
{
    TFElement* element = AINativeElement(handle);
    // This comes before the kind test because kind may be read only from an element that is known
    // to be registered.
    if (!AINativeIsRegistered(element))
    {
        Report(invalid);
        return nullptr;
    }
    // An NPC for which Of gives no mind ends in the same notNPC report as a PC or an object.
    TFArtificialIntelligence* mind = (element->kind & 15) == ElementNPC ? TFArtificialIntelligence::Of(element) : nullptr;
    if (!mind)
        Report(notNPC);
    return mind;
}

// The counterpart of MindOf for natives that use members only a soldier's mind has. The cast gives
// null for a mind of another type, which is reported as notSoldier, so a caller only has to test
// the result for null.
TFArtificialMalignity* SoldierMindOf(u32 handle, const char* invalid, const char* notSoldier)
{
    TFElement* element = AINativeElement(handle);
    if (!AINativeIsRegistered(element))
    {
        Report(invalid);
        return nullptr;
    }
    auto* mind = AINativeIsSoldier(element) ? dynamic_cast<TFArtificialMalignity*>(TFArtificialIntelligence::Of(element))
                                            : nullptr;
    if (!mind)
        Report(notSoldier);
    return mind;
}

// Whether an NPC of the level (soldier or not) is dead.
u32 AnyNPCDead(bool soldiers)
{
    // Comparing the soldier test with the flag lets one loop serve both questions: with false, a
    // dead civilian matches and a dead soldier does not. The search ends at the first match, empty
    // entries are skipped, and without an engine the answer is 0.
    if (const TFEngine* engine = TFEngine::GetInstance())
        for (TFElement* npc : engine->npcs.items)
            if (npc && npc->IsDead() && AINativeIsSoldier(npc) == soldiers)
                return 1;
    return 0;
}

// The dead are left out, so a level they still hold cannot keep the result up. With living
// soldiers at 0 and 1 and a dead one at 2, the answer is 1. It is 0 when nobody matches.
u32 HighestAlertLevel(bool soldiers)
{
    u32 highest = 0;
    if (const TFEngine* engine = TFEngine::GetInstance())
        for (TFElement* npc : engine->npcs.items)
            if (npc && !npc->IsDead() && AINativeIsSoldier(npc) == soldiers)
                if (const TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(npc))
                    highest = std::max(highest, mind->alertLevel);
    return highest;
}

u32 IsAnyCivilianDead(VMNativeArgs*) { return AnyNPCDead(false); }
u32 IsAnySoldierDead(VMNativeArgs*) { return AnyNPCDead(true); }
u32 GetSoldiersAlertLevel(VMNativeArgs*) { return HighestAlertLevel(true); }
u32 GetCiviliansAlertLevel(VMNativeArgs*) { return HighestAlertLevel(false); }

u32 SetAlertState(VMNativeArgs* args)
{
    auto [handle, level] = TFNativeTable::Pop<2>(args);
    TFElement* element = AINativeElement(handle);
    if (!AINativeIsRegistered(element))
    {
        Report("Script Error: Trying to set alert state of an invalid actor element.");
        return 0;
    }
    // The lookup is done inline instead of through MindOf because a PC gets a message of its own
    // here.
    TFArtificialIntelligence* mind = (element->kind & 15) == ElementNPC ? TFArtificialIntelligence::Of(element) : nullptr;
    if (!mind)
    {
        Report((element->kind & 15) == ElementPC ? "Script Error: Trying to set alert state of a PC."
                                                 : "Script Error: Trying to set alert state of a non-NPC.");
        return 0;
    }
    // Levels 0, 1 and 2 are legal. The value is unsigned, so a script's -1 arrives as a huge
    // number and fails the same test.
    if (level > 2)
    {
        Report("Script Error: Trying to set an illegal alert state.");
        return 0;
    }
    mind->SetAlertLevel(level, 0);
    return 1;
}

u32 GetAlertState(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    const TFArtificialIntelligence* mind = MindOf(handle, "Script Error: Trying to get alert state of an invalid actor element.",
                                                  "Script Error: Trying to get alert state of a non-NPC.");
    // A failed lookup also answers 0, the same as a real level 0; only the report tells them
    // apart.
    return mind ? mind->alertLevel : 0;
}

u32 SetAIState(VMNativeArgs* args)
{
    auto [handle, scriptState] = TFNativeTable::Pop<2>(args);
    TFArtificialIntelligence* mind = MindOf(handle, "Script Error: Trying to set AI state of an invalid actor element.",
                                            "Script Error: Trying to set AI state of a non-NPC.");
    if (!mind)
        return 0;
    // Besides choosing the messages, this switch is the range check for the table lookup at the
    // end: an unknown number stops in the default case and does not index the seven entries.
    switch (scriptState)
    {
    case ScriptAIStateSleeping:
        Report("Script Error: Sleeping state cannot be set by script.");
        return 0;
    case ScriptAIStateWondering:
        Report("Script Error: Illegal AI substate");
        return 0;
    case ScriptAIStateSeeking:
        // Seeking is open to soldiers only; a civilian's mind is refused before anything changes.
        if (!mind->IsSoldier())
        {
            Report("Script Error: Seeking not implemented for civilists");
            return 0;
        }
        break;
    case ScriptAIStateMenacing:
        Report("Script Error: Menacing state cannot be set by script. (Menace whom?)");
        return 0;
    case ScriptAIStateAttacking:
        Report("Script Error: Attacking state cannot be set by script. (Attack whom?)");
        return 0;
    case ScriptAIStateScriptDriven:
        // Script-driven is a substate of the default state and has no entry in the table, so it is
        // set directly and returns before the lookup.
        mind->SetState(AIStateDefault, SubstateDefaultScriptDriven);
        return 1;
    case ScriptAIStateDefault:
    case ScriptAIStateFleeing:
        break;
    default:
        Report("Script Error: Illegal AI substate");
        return 0;
    }
    // Only default, seeking and fleeing get this far. Fleeing, script number 5, is passed on as AI
    // state 6, while default and seeking keep their numbers.
    mind->ApplyScriptState(kAIStateOfScriptState[scriptState], 0);
    return 1;
}

u32 GetAIState(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    const TFArtificialIntelligence* mind = MindOf(handle, "Script Error: Trying to get AI state of an invalid actor element.",
                                                  "Script Error: Trying to get AI state of a non-NPC.");
    // The test against 7 keeps the lookup inside the table. The answer 0 stands for sleeping, for
    // a state out of range and for a failed lookup alike.
    return mind && mind->state < 7 ? kScriptStateOfAIState[mind->state] : 0;
}

u32 SetAIAttitude(VMNativeArgs* args)
{
    // The arguments are taken off although nothing uses them. A script that calls this number gets
    // the report and 0, and no NPC changes.
    TFNativeTable::Pop<2>(args);
    Report("Script Error: SetAIAttitude does no more exist! Attitudes are now fix in the profiles and cannot be "
           "changed.");
    return 0;
}

u32 GetAIAttitude(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    const TFArtificialIntelligence* mind = MindOf(handle, "Script Error: Trying to get attitude of an invalid actor element.",
                                                  "Script Error: Trying to get attitude of a non-NPC.");
    // The attitude is derived from the actor's side: side 1 answers 1, while any other side and a
    // failed lookup answer 0.
    return mind && mind->Actor().GetSide() == 1 ? 1 : 0;
}

u32 SetAILevel(VMNativeArgs* args)
{
    auto [handle, level, value] = TFNativeTable::Pop<3>(args);
    return MindOf(handle, "Script Error: Trying to set an AI level of an invalid actor element.",
                  "Script Error: Trying to set an AI level of a non-NPC.")
               ? 1
               : 0;
}

u32 StareAtActor(VMNativeArgs* args)
{
    auto [handle, target, flag] = TFNativeTable::Pop<3>(args);
    TFElement* npc = AINativeElement(handle);
    if (!AINativeIsRegistered(npc))
        Report("Script Error: Trying to get stare actor command for an invalid actor element.");
    else if (!AINativeIsRegistered(AINativeElement(target)))
        Report("Script Error: Trying to get stare actor command for an invalid target actor element.");
    else if ((npc->kind & 15) != ElementNPC)
        Report("Script Error: Trying to stare actor command for a non-NPC.");
    return 0;
}

u32 StareAtLocation(VMNativeArgs* args)
{
    auto [handle, locationHandle, flag] = TFNativeTable::Pop<3>(args);
    if (!MindOf(handle, "Script Error: Trying to get stare location command for an invalid actor element.",
                "Script Error: Trying to stare location command for a non-NPC."))
        return 0;
    if (!TFScriptHandles::Resolve(locationHandle, TFHandleKind::Location))
        Report("Script Error: You tried to stare at an illegal location type");
    return 0;
}

// The level's routes by their index in the waypoint-set list; all ones is no route, and an index
// the level does not have gives null without a report.
u32 GetPath(VMNativeArgs* args)
{
    auto [id] = TFNativeTable::Pop<1>(args);
    const TFHikingGuide* guide = TFHikingGuide::GetInstance();
    if (id == 0xFFFFFFFFu || !guide)
        return 0;
    const TFWayPointSet* set = guide->GetSet(static_cast<u16>(id & 0xFFFF));
    // The const_cast is there only to hand the pointer to Acquire; the route is not changed here.
    return set ? TFScriptHandles::Acquire(const_cast<TFWayPointSet*>(set), TFHandleKind::Path) : 0;
}

u32 GetPathID(VMNativeArgs* args)
{
    auto [pathHandle] = TFNativeTable::Pop<1>(args);
    const TFHikingGuide* guide = TFHikingGuide::GetInstance();
    const auto* set = static_cast<const TFWayPointSet*>(TFScriptHandles::Resolve(pathHandle, TFHandleKind::Path));
    // Undoes GetPath: the handle obtained for index 3 gives 3 again. Failure is kNoSet and not 0,
    // because 0 can be the index of a route.
    return guide && set ? guide->IndexOfSet(set) : TFHikingGuide::kNoSet;
}

// The two special values are tested before Resolve because they are commands and not handles.
// GetPath answers 0 for a route it cannot find, so passing that result on unchecked posts the NPC
// where it stands. Another handle that does not resolve leaves the patrol as it was, without a
// report.
u32 SetPatrolPath(VMNativeArgs* args)
{
    auto [handle, pathHandle] = TFNativeTable::Pop<2>(args);
    TFArtificialIntelligence* mind = MindOf(handle, "Script Error: Trying to set patrol path for invalid actor element.",
                                            "Script Error: Trying to set patrol path for non-NPC.");
    if (!mind)
        return 0;
    // 0 posts the NPC where it stands, all ones posts it there low; anything else names a route.
    if (pathHandle == 0 || pathHandle == 0xFFFFFFFFu)
        mind->SetPatrolPath(nullptr, pathHandle != 0);
    else if (const auto* set = static_cast<const TFWayPointSet*>(TFScriptHandles::Resolve(pathHandle, TFHandleKind::Path)))
        mind->SetPatrolPath(set, false);
    return 0;
}

u32 SetPost(VMNativeArgs* args)
{
    auto [handle, locationHandle, flag] = TFNativeTable::Pop<3>(args);
    TFArtificialIntelligence* mind = MindOf(handle, "Script Error: Trying to set post for invalid actor element.",
                                            "Script Error: Trying to set post for non-NPC.");
    // MindOf has already reported a bad NPC, but a location that does not resolve is passed over
    // silently and the old post stays. Sector and layer go along with the point, since x and y
    // alone do not carry them.
    const auto* location = static_cast<const TFLocation*>(TFScriptHandles::Resolve(locationHandle, TFHandleKind::Location));
    if (mind && location)
        mind->SetPost(location->point.x, location->point.y, location->sector, location->layer, flag);
    return 0;
}

u32 LockAI(VMNativeArgs* args)
{
    auto [handle, flag] = TFNativeTable::Pop<2>(args);
    TFElement* element = AINativeElement(handle);
    // Accepts actors of every sort at first, so that an animal is not reported as illegal; the
    // branches below sort out NPCs, PCs and the rest.
    if (!AINativeIsRegistered(element) || (element->kind & ElementClassMask) != ElementActor)
    {
        Report("Script Error: You tried to lock the AI of an illegal actor");
        return 0;
    }
    if (TFArtificialIntelligence* mind = (element->kind & 15) == ElementNPC ? TFArtificialIntelligence::Of(element) : nullptr)
        mind->LockAI(static_cast<u8>(flag));
    else if ((element->kind & 7) == ElementHuman)
        Report("Script Error: You tried to lock the AI of a PC.");
    // Actors that are not human (animals) keep their own lock with their behaviour.
    return 0;
}

u32 UnlockAI(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* element = AINativeElement(handle);
    if (!AINativeIsRegistered(element) || (element->kind & ElementClassMask) != ElementActor)
    {
        Report("Script Error: You tried to unlock the AI of an illegal actor");
        return 0;
    }
    if (TFArtificialIntelligence* mind = (element->kind & 15) == ElementNPC ? TFArtificialIntelligence::Of(element) : nullptr)
    {
        // Locks and unlocks have to be paired by the script: unlocking an NPC that is not locked
        // is reported and does not reach the mind.
        if (mind->locked)
            mind->UnlockAI();
        else
            Report("Script Error: You tried to unlock the AI a NPC which is not locked.");
    }
    else if ((element->kind & 7) == ElementHuman)
        Report("Script Error: You tried to unlock the AI of a PC.");
    return 0;
}

u32 Freeze(VMNativeArgs* args)
{
    auto [handle, frozen] = TFNativeTable::Pop<2>(args);
    TFElement* element = AINativeElement(handle);
    if (!AINativeIsRegistered(element))
    {
        Report("Script Error: Trying to freeze invalid actor element.");
        return 0;
    }
    if ((element->kind & 7) != ElementHuman)
    {
        Report("Script Error: Trying to freeze a non-human. (Fried chicken not allowed)");
        return 0;
    }
    // Only the low byte counts, so 1 freezes while 256 (0x100) gives 0 and releases.
    const u8 flag = (frozen & 0xFF) ? 1 : 0;
    // NPCs and PCs keep the flag in different members. The static_casts rest on the kind tests:
    // the element is human, and a human who is no NPC is taken to be a PC.
    if ((element->kind & 15) == ElementNPC)
        static_cast<TFElementActor*>(element)->freezeFlag = flag;
    else
        static_cast<TFElementActorPC*>(element)->frozen = flag;
    return 0;
}

u32 SetPathWalkingStyle(VMNativeArgs* args)
{
    auto [handle, style] = TFNativeTable::Pop<2>(args);
    TFArtificialIntelligence* mind = MindOf(handle, "Script Error: Trying to set path walking style of an invalid actor element.",
                                            "Script Error: Trying to set path walking style of a non-NPC.");
    // Only walking (0) and running (1) are styles; other values are ignored.
    if (mind && style <= 1)
        mind->SetWalkingStyle(style);
    return 0;
}

u32 SetAlwaysAttentive(VMNativeArgs* args)
{
    auto [handle, attentive] = TFNativeTable::Pop<2>(args);
    if (TFArtificialMalignity* soldier = SoldierMindOf(handle, "Script Error: SetAlwaysAttentive with invalid actor.",
                                                       "Script Error: Trying to set attentive mode of a non-soldier."))
        soldier->SetAlwaysAttentive(TFNativeTable::Flag(attentive) ? 1 : 0);
    return 0;
}

u32 ForceBattleDecision(VMNativeArgs* args)
{
    auto [handle, decision] = TFNativeTable::Pop<2>(args);
    TFElement* element = AINativeElement(handle);
    if (!AINativeIsRegistered(element))
    {
        Report("Script Error: You tried to force battle decision of an illegal actor");
        return 0;
    }
    // Adding 100 to a decision names the same decision but leaves decisionReady at 0. So 5 gives a
    // score of 8 with ready 1, and 105 gives a score of 8 with ready 0. Both 99 and 199 set the
    // score to 0.
    const u32 d = decision >= 100 ? decision - 100 : decision;
    if (d > 16 && d != 99)
    {
        char message[80];
        // The number shown is the one after the 100 has been taken off, so a script that passed
        // 120 reads 20 in the report.
        std::snprintf(message, sizeof message, "Script Error: Illegal identifier %u for battle decision.", d);
        Report(message);
        return 0;
    }
    // The soldier test follows the number test, so a bad number given for a civilian is reported
    // as a bad number.
    auto* soldier = AINativeIsSoldier(element) ? dynamic_cast<TFArtificialMalignity*>(TFArtificialIntelligence::Of(element))
                                               : nullptr;
    if (!soldier)
    {
        Report("Script Error: You tried to force battle decisions of a non-Soldier.");
        return 0;
    }
    // Script decisions 0-16 are the soldier's 3-19; 99 takes the forced decision away.
    soldier->decisionScore = d == 99 ? 0 : d + 3;
    soldier->decisionReady = decision < 100 ? 1 : 0;
    return 0;
}

u32 SwitchToAlertPath(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    if (TFArtificialMalignity* soldier = SoldierMindOf(handle, "Script Error: Trying to call SwitchToAlertPath with invalid soldier.",
                                                       "Script Error: Trying to SwitchToAlertPath with non-soldier."))
        soldier->SwitchToAlertPath();
    return 0;
}

u32 SetEmoticon(VMNativeArgs* args)
{
    auto [handle, emoticon, duration] = TFNativeTable::Pop<3>(args);
    TFArtificialIntelligence* mind = MindOf(handle, "Script Error: Trying to set emoticon of an invalid actor element.",
                                            "Script Error: Trying to set emoticon of a non-NPC.");
    if (!mind)
        return 0;
    // Script numbers 1 to 7 go to the mind one higher, as 2 to 8. Number 0 goes through
    // SetEmoticon unshifted, and its duration is ignored.
    if (emoticon > 7)
        Report("Script Error: Trying to set emoticon with invalid ID.");
    else if (emoticon == 0)
        mind->SetEmoticon(0);
    else
        mind->SetEmoticonFor(emoticon + 1, duration);
    return 0;
}

u32 ForbidNPCRemark(VMNativeArgs* args)
{
    auto [handle, remark, forbid] = TFNativeTable::Pop<3>(args);
    TFArtificialIntelligence* mind = MindOf(handle, "Script Error: trying to forbid NPC remark on an invalid actor.",
                                            "Script Error: trying to forbid NPC remark to a non-NPC.");
    if (!mind)
        return 0;
    if (remark >= kRemarkCount)
    {
        char message[96];
        std::snprintf(message, sizeof message, "Script Error: ID for ForbidNPCRemark is %u, must be < %u.", remark,
                      kRemarkCount);
        Report(message);
        return 0;
    }
    mind->ForbidRemark(remark, TFNativeTable::Flag(forbid) ? 1 : 0);
    return 0;
}

// --- Patrol groups: a chief's subordinates ---

u32 AddAsSubordinate(VMNativeArgs* args)
{
    auto [chiefHandle, subordinateHandle] = TFNativeTable::Pop<2>(args);
    TFArtificialIntelligence* subordinate =
        MindOf(subordinateHandle, "Script Error: Trying to call AddAsSubordinate with invalid subordinate.",
               "Script Error: Trying to AddAsSubordinate with non-NPC as subordinate.");
    if (!subordinate)
        return 0;
    // Together with the next check and the one on the chief, this keeps groups one level deep: a
    // new member may have neither a chief nor subordinates, and a chief may not have a chief.
    if (subordinate->groupChief.IsSet())
    {
        Report("Script Error: Trying to AddAsSubordinate with subordinate who already is in a patrol.");
        return 0;
    }
    // Somebody who already leads others cannot become a subordinate, or his own members would hang
    // below a second chief.
    if (!subordinate->groupListC.IsEmpty())
    {
        Report("Script Error: Trying to AddAsSubordinate with chief who is himself in a patrol.");
        return 0;
    }
    TFArtificialIntelligence* chief = MindOf(chiefHandle, "Script Error: Trying to call AddAsSubordinate with invalid chief.",
                                             "Script Error: Trying to AddAsSubordinate with non-NPC as chief.");
    if (!chief)
        return 0;
    if (chief->groupChief.IsSet())
    {
        Report("Script Error: Trying to AddAsSubordinate with chief who is himself in a patrol.");
        return 0;
    }
    // The two handles are compared through their minds, so the same NPC is caught however the
    // script obtained them.
    if (chief == subordinate)
    {
        Report("Script Error: Trying to add a guy as his own subordinate!!! T'es rigolo toi...");
        return 0;
    }
    // The list stores element handles, not pointers to minds, so the subordinate's element is
    // wrapped here.
    const TFElementHandle member(AINativeElement(subordinateHandle));
    // A member already in the list is left alone quietly: there is no second entry and the group
    // is not formed anew.
    if (chief->groupListC.Find(member, 1) >= 0)
        return 0;
    chief->groupListC.Append(member);
    // Follows Append so that the new member is already in the list when the group is formed.
    chief->FormPatrolGroup();
    return 0;
}

u32 RemoveAllSubordinates(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    if (TFArtificialIntelligence* chief = MindOf(handle, "Script Error: Trying to call RemoveAllSubordinates with invalid chief.",
                                                 "Script Error: Trying to RemoveAllSubordinates with non-NPC as chief."))
        chief->DisbandGroup();
    return 0;
}

} // namespace ai_natives
} // namespace

// The numbers are what scripts call by, so a function may be renamed freely but has to keep its
// number. The functions share one signature, so the compiler does not notice when two of them are
// swapped.
void TFAINatives::Bind()
{
    using namespace ai_natives;
    TFNativeTable::Bind(9, &GetPath);
    TFNativeTable::Bind(16, &GetPathID);
    TFNativeTable::Bind(119, &IsAnyCivilianDead);
    TFNativeTable::Bind(120, &IsAnySoldierDead);
    TFNativeTable::Bind(121, &GetSoldiersAlertLevel);
    TFNativeTable::Bind(122, &GetCiviliansAlertLevel);
    TFNativeTable::Bind(123, &SetAlertState);
    TFNativeTable::Bind(124, &GetAlertState);
    TFNativeTable::Bind(125, &SetAIState);
    TFNativeTable::Bind(126, &GetAIState);
    TFNativeTable::Bind(127, &SetAIAttitude);
    TFNativeTable::Bind(128, &GetAIAttitude);
    TFNativeTable::Bind(129, &SetAILevel);
    TFNativeTable::Bind(130, &StareAtActor);
    TFNativeTable::Bind(131, &StareAtLocation);
    TFNativeTable::Bind(132, &SetPatrolPath);
    TFNativeTable::Bind(133, &SetPost);
    TFNativeTable::Bind(134, &LockAI);
    TFNativeTable::Bind(135, &UnlockAI);
    TFNativeTable::Bind(136, &ForceBattleDecision);
    TFNativeTable::Bind(138, &Freeze);
    TFNativeTable::Bind(140, &SetPathWalkingStyle);
    TFNativeTable::Bind(177, &SetAlwaysAttentive);
    TFNativeTable::Bind(218, &AddAsSubordinate);
    TFNativeTable::Bind(219, &RemoveAllSubordinates);
    TFNativeTable::Bind(220, &SwitchToAlertPath);
    TFNativeTable::Bind(228, &SetEmoticon);
    TFNativeTable::Bind(264, &ForbidNPCRemark);
}
