/*
 * Script functions that question and steer NPCs and soldiers. Each takes its arguments off the
 * script's stack first, then turns handles into elements, checks their kind and only then acts, so
 * a failed check leaves the element untouched. Wrong handles or kinds are reported as script
 * errors and the function still returns normally, with 0 or, for a custom value that cannot be
 * read, -1. Bind enters the functions in the native table, and nothing here can be called from a
 * script before that.
 */
#include "game/script/TFAIControlNatives.h"

#include "game/ai/TFArtificialIntelligence.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/elements/TFElementObject.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFNativeChecks.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScript.h"

// Named, so that its helpers stay apart from other sources' in the unity build.
namespace ai_control_natives
{

using C = TFNativeChecks;

constexpr u32 kCustomValues = 10, kScrollItem = 12;

// Compares only the low four bits of the kind, so elements that differ in higher bits still count
// as NPCs. The cast then confirms the class, and null comes back when either test fails.
TFElementActorNPC* NPCOf(TFElement* element)
{
    return element && (element->kind & 15) == ElementNPC ? dynamic_cast<TFElementActorNPC*>(element) : nullptr;
}

// One bit more than the NPC test takes part, which makes this the narrower check.
TFElementActorSoldier* SoldierOf(TFElement* element)
{
    return element && (element->kind & 31) == ElementSoldier ? dynamic_cast<TFElementActorSoldier*>(element) : nullptr;
}

// A registered NPC after the row's two messages.
TFElementActorNPC* RegisteredNPC(u32 handle, const char* unregistered, const char* notNPC)
{
    TFElement* element = C::Registered(handle, unregistered);
    if (!element)
        return nullptr;
    TFElementActorNPC* npc = NPCOf(element);
    if (!npc)
        C::Report(notNPC);
    return npc;
}

// The two messages keep the failures apart: a handle without a registered element gets the first,
// a registered element of another kind the second.
TFElementActorSoldier* RegisteredSoldier(u32 handle, const char* unregistered, const char* notSoldier)
{
    TFElement* element = C::Registered(handle, unregistered);
    if (!element)
        return nullptr;
    TFElementActorSoldier* soldier = SoldierOf(element);
    if (!soldier)
        C::Report(notSoldier);
    return soldier;
}

u32 CanNPCSee(VMNativeArgs* args)
{
    auto [npcHandle, targetHandle] = TFNativeTable::Pop<2>(args);
    TFElementActorNPC* npc =
        RegisteredNPC(npcHandle, "Script Error: Trying to test if an invalid actor element sees another actor.",
                      "Script Error: Trying to test if a non-NPC element sees another actor.");
    if (!npc)
        return 0;
    // The target is looked up only once the observer has passed, so a call with two bad handles
    // reports just the first. The 0 returned for a bad handle looks the same to the script as an
    // NPC that sees nothing.
    TFElement* target = C::Registered(targetHandle, "Script Error: Trying to test if a NPC sees an invalid actor element.");
    if (!target || !C::Kind(target, 7, ElementHuman, "Script Error: Trying to test if a NPC sees an non-human."))
        return 0;
    return npc->CanSee(target) ? 1 : 0;
}

u32 EnableViewCone(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* element = C::ElementOf(handle);
    if (!C::Kind(element, 15, ElementNPC,
                 "Script Error: Trying to enable the view cone of an element which is not a NPC."))
        return 0;
    // The cone is switched on by selecting the NPC in the engine; without an engine the call does
    // nothing and reports nothing.
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->SelectActor(element, false);
    return 0;
}

u32 SetCompanyNumber(VMNativeArgs* args)
{
    auto [handle, company] = TFNativeTable::Pop<2>(args);
    TFElementActorSoldier* soldier = SoldierOf(C::ElementOf(handle));
    if (!soldier)
    {
        C::Report("Script Error: Trying to set company number of a non-soldier.");
        return 0;
    }
    // Only the low 16 bits are kept: 65537 is stored as company 1.
    soldier->company = static_cast<u16>(company);
    return 0;
}

// The index is tested before the element.
TFElementActorNPC* CustomValueHolder(u32 handle, u32 index)
{
    // Valid indexes are 0 to 9. The cast makes a huge unsigned index negative, so 4294967295
    // becomes -1 and fails the lower bound. Both custom value functions index the array without a
    // further test and rely on this one.
    if (!C::Range(static_cast<i32>(index), 0, kCustomValues - 1,
                  "Script error: trying to access an invalid NPC custom value."))
        return nullptr;
    return RegisteredNPC(handle, "Script error: trying to access a NPC custom value on an object that is not a valid actor.",
                         "Script error: trying to access a NPC custom value on an object that is not a valid NPC.");
}

u32 GetNPCCustomValue(VMNativeArgs* args)
{
    auto [handle, index] = TFNativeTable::Pop<2>(args);
    TFElementActorNPC* npc = CustomValueHolder(handle, index);
    // A stored value of 4294967295 reads the same as this failure result.
    return npc ? npc->reservedWords[index] : static_cast<u32>(-1);
}

u32 SetNPCCustomValue(VMNativeArgs* args)
{
    auto [handle, index, value] = TFNativeTable::Pop<3>(args);
    if (TFElementActorNPC* npc = CustomValueHolder(handle, index))
        npc->reservedWords[index] = value;
    return 0;
}

u32 DeclareAsCombatTrainer(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    if (TFElementActorSoldier* soldier = RegisteredSoldier(handle, "Script Error: DeclareAsCombatTrainer with invalid actor.",
                                                           "Script Error: DeclareAsCombatTrainer with non-soldier."))
    {
        // A combat trainer is also made invulnerable; both flags are set together, and nothing in
        // these functions clears them.
        soldier->combatTrainer = 1;
        soldier->invulnerable = 1;
    }
    return 0;
}

u32 SetNPCSightRange(VMNativeArgs* args)
{
    auto [range] = TFNativeTable::Pop<1>(args);
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return 0;
    // ResetSightRange gets no argument, so the new range is stored in the engine before the loop
    // calls it. It is cut to 16 bits: 65536 becomes 0.
    engine->sightRange = static_cast<u16>(range);
    // The range applies to all NPCs in the engine's list, not to a single one; entries the cast
    // rejects are skipped.
    for (u32 i = 0; i < engine->npcs.Size(); ++i)
        if (TFElementActorNPC* npc = dynamic_cast<TFElementActorNPC*>(engine->npcs[i]))
            npc->ResetSightRange();
    return 0;
}

u32 AttachScrollToNPC(VMNativeArgs* args)
{
    auto [npcHandle, scrollHandle] = TFNativeTable::Pop<2>(args);
    TFElement* scroll = C::ElementOf(scrollHandle);
    auto* object = scroll && (scroll->kind & 3) == ElementObject ? dynamic_cast<TFElementObject*>(scroll) : nullptr;
    // Handle 0 passes without a scroll. Any other handle must name an object whose item index is
    // 12, otherwise the NPC keeps what it has.
    if (scrollHandle != 0 && (!object || object->GetItemIndex() != kScrollItem))
    {
        C::Report("Script Error: Trying to attach invalid scroll to NPC");
        return 0;
    }
    TFElement* element = C::ElementOf(npcHandle);
    // Unlike the scroll, the NPC must also be registered; an unregistered one gets the same
    // message as an element of the wrong kind.
    TFElementActorNPC* npc = TFScript::IsRegisteredElement(element) ? NPCOf(element) : nullptr;
    if (!npc)
    {
        C::Report("Script Error: Trying to attach a scroll to invalid NPC");
        return 0;
    }
    npc->AttachScroll(object);
    return 0;
}

} // namespace ai_control_natives

// The numbers are slots of the native table, so changing one moves the function away from whatever
// calls that slot.
void TFAIControlNatives::Bind()
{
    using namespace ai_control_natives;
    TFNativeTable::Bind(104, &CanNPCSee);
    TFNativeTable::Bind(105, &EnableViewCone);
    TFNativeTable::Bind(176, &SetCompanyNumber);
    TFNativeTable::Bind(197, &GetNPCCustomValue);
    TFNativeTable::Bind(198, &SetNPCCustomValue);
    TFNativeTable::Bind(214, &DeclareAsCombatTrainer);
    TFNativeTable::Bind(225, &SetNPCSightRange);
    TFNativeTable::Bind(233, &AttachScrollToNPC);
}
