/*
 * Lets level scripts query and steer the player's characters and a few screen and input functions.
 * Each native with arguments pops them first, so the block is left balanced on the early returns
 * too, then resolves handles or slots to PCs and reports bad input through TFNativeChecks. Reads
 * go straight to TFEngine's pcs and selection lists, while changes to selection, action
 * availability and the user lock are sent as messages through TFMessenger. Bind has to run before
 * a script can reach these bodies instead of the table's stubs.
 */
#include "game/script/TFPlayerNatives.h"

#include "VXLibNG/VXDrawManager.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFElementScroll.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFNativeChecks.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScript.h"
#include "game/script/TFScreenFade.h"
#include "game/start/TFGraphicConfig.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFLocation.h"
#include "game/world/TFPositionInterface.h"

#include <cstring>

// Named, so that its helpers stay apart from other sources' in the unity build.
namespace player_natives
{

using C = TFNativeChecks;

// The low four bits of kind are compared first, so the dynamic_cast runs only on elements marked
// as PCs. Null gives null.
TFElementActorPC* PCOf(TFElement* element)
{
    return element && (element->kind & 15) == ElementPC ? dynamic_cast<TFElementActorPC*>(element) : nullptr;
}

// A registered PC after the row's two messages (not registered, not a PC).
TFElementActorPC* RegisteredPC(u32 handle, const char* unregistered, const char* notPC)
{
    // At most one of the two texts is reported for a call: an unregistered handle returns before
    // the PC test.
    TFElement* element = C::Registered(handle, unregistered);
    if (!element)
        return nullptr;
    TFElementActorPC* pc = PCOf(element);
    if (!pc)
        C::Report(notPC);
    return pc;
}

// A null element is sent as handle 0, which Select and SelectPC use to address no single PC.
void Button(u32 code, TFElement* element, u32 value = 0)
{
    TFButtonMessage message(code, element ? element->GetHandle() : 0, value);
    TFMessenger::Instance().Dispatch(message);
}

bool IsSelected(TFElement* pc)
{
    // Find gives a position in the selection, where 0 is a hit; only -1 means absent.
    TFEngine* engine = TFEngine::GetInstance();
    return engine && engine->selection.Find(pc, 1) != -1;
}

// Script action ids 0-21 name codes 1-22, 23-29 themselves; 22 names none.
bool ActionCode(u32 action, u32& code)
{
    // Letting 22 through would yield code 22, which action 21 already has (21 + 1). On false, code
    // is left as the caller set it.
    if (action == 22 || action > 29)
        return false;
    code = action <= 21 ? action + 1 : action;
    return true;
}

bool HasCode(const TFElementActorPC& pc, u32 code)
{
    // Codes for actions and skills share one number range here, so a PC counts as having the code
    // if either lookup knows it.
    return pc.HasAction(code) || pc.HasSkill(code);
}

// --- Finding PCs (201, 175, 245, 256) ---

TFElementActorPC* PCOfSlot(u32 slot)
{
    const TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return nullptr;
    // The slot is matched against startSlot, not the position in pcs, so the answer does not
    // depend on the order of that list.
    for (u32 i = 0; i < engine->pcs.Size(); ++i)
        if (TFElementActorPC* pc = PCOf(engine->pcs[i]); pc && pc->startSlot == slot)
            return pc;
    return nullptr;
}

u32 GetBeamMe(VMNativeArgs* args)
{
    auto [slot] = TFNativeTable::Pop<1>(args);
    const TFEngine* engine = TFEngine::GetInstance();
    // Only a slot at or beyond startRecordCount is reported. A slot within it that no PC holds
    // goes on quietly, with null passed to HandleOf.
    if (!engine || slot >= engine->startRecordCount)
    {
        C::Report("Script Error : Trying to access non existing beam-me !");
        return 0;
    }
    return C::HandleOf(PCOfSlot(slot));
}

u32 MoveBeamMeTo(VMNativeArgs* args)
{
    auto [slot, where] = TFNativeTable::Pop<2>(args);
    const TFLocation* point = C::Point(where);
    // No range check on the slot: one that no PC holds gives null and the call ends without moving
    // anything.
    TFElementActorPC* pc = point ? PCOfSlot(slot) : nullptr;
    if (!pc || !pc->GetSprite())
        return 0;
    TFPositionInterface& placement = pc->GetPlacement();
    // Point, layer and sector are all written before Validate, so that it sees the complete new
    // position and not a mix of old and new.
    TFElementActor::SetPositionInterfacePoint(placement, point->point);
    placement.layer = point->layer;
    placement.sector = point->sector;
    placement.Validate();
    pc->GetSprite()->SetDepthNextTo(nullptr, 1);
    // Runs last, after the placement and the sprite's depth have both been changed.
    pc->SyncFromSprite();
    return 0;
}

u32 GetNumberOfLivingPCs(VMNativeArgs*)
{
    const TFEngine* engine = TFEngine::GetInstance();
    u32 living = 0;
    if (engine)
        for (u32 i = 0; i < engine->pcs.Size(); ++i)
            living += engine->pcs[i]->IsDead() ? 0 : 1;
    return living;
}

u32 GetPCType(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    // Ten names give nine types, 0 to 8: the first two share type 0, so a type does not always
    // lead back to one name.
    static const struct
    {
        const char* name;
        u32 type;
    } kTypes[] = {{"TavishTown", 0}, {"TavishFenn", 0}, {"Bramwell", 1},   {"Friar Hobb", 2}, {"Wystan", 3},
                  {"OrrinAshby", 4}, {"LadyElsbeth", 5}, {"FellHandA", 6}, {"FellHandB", 7},  {"FellHandC", 8}};
    TFElementActorPC* pc = RegisteredPC(handle, "Script Error: Trying to get the PC type of an invalid actor!",
                                        "Script Error: Trying to get the PC type of a non-PC!");
    // Failure is -1, seen as 0xFFFFFFFF in the unsigned result, because 0 is a real type.
    if (!pc)
        return static_cast<u32>(-1);
    // A PC without a profile falls through to the same report as one whose type name is not in the
    // list.
    if (pc->GetProfile())
        for (const auto& entry : kTypes)
            if (pc->GetProfile()->typeName == entry.name)
                return entry.type;
    C::Report("Script Error: PC with unknown type!");
    return static_cast<u32>(-1);
}

// --- Selection (112, 257, 248-250, 252, 258) ---

u32 Select(VMNativeArgs* args)
{
    auto [code] = TFNativeTable::Pop<1>(args);
    if (code == 31)
        Button(BtnSelectOnly, nullptr);
    else if (code == 0)
        Button(BtnDeselect, nullptr);
    else
        C::Report("Script Error: For the method Select, currently only codes 31 (select all) and 0 (select none) are "
                  "supported.");
    // The result is 1 for each code, including one that was only reported.
    return 1;
}

u32 SelectPC(VMNativeArgs* args)
{
    auto [handle, select] = TFNativeTable::Pop<2>(args);
    // Only the low byte decides: 1 selects, while 256 has a zero low byte and deselects.
    const u32 code = (select & 0xFF) ? BtnSelectOnly : BtnDeselect;
    // Handled ahead of the registration check, because handle 0 stands for no element and is valid
    // here.
    if (handle == 0)
    {
        Button(code, nullptr);
        return 0;
    }
    if (TFElementActorPC* pc =
            RegisteredPC(handle, "Script Error: Trying to select an invalid actor!", "Script Error: Trying to select a non-PC!"))
        Button(code, pc);
    return 0;
}

u32 IsPCSelected(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    // One text serves both failures, so the log does not tell an unregistered handle from a
    // non-PC.
    constexpr char kInvalid[] = "Script Error: The Actor in IsPCSelected is invalid.";
    TFElementActorPC* pc = RegisteredPC(handle, kInvalid, kInvalid);
    return pc && IsSelected(pc) ? 1 : 0;
}

u32 GetNumberOfSelectedPCs(VMNativeArgs*)
{
    const TFEngine* engine = TFEngine::GetInstance();
    return engine ? static_cast<u32>(engine->selection.GetCount()) : 0;
}

u32 GetSelectedPC(VMNativeArgs* args)
{
    auto [index] = TFNativeTable::Pop<1>(args);
    TFEngine* engine = TFEngine::GetInstance();
    // The index is unsigned, so a script's -1 becomes 4294967295 and fails this test. It has to
    // come before GetAt, whose result is dereferenced.
    if (!engine || index >= static_cast<u32>(engine->selection.GetCount()))
    {
        C::Report("Script Error: The index of GetSelectedPC is out of range.");
        return 0;
    }
    return C::HandleOf(*engine->selection.GetAt(static_cast<i32>(index)));
}

u32 MakePCCrouched(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    if (TFElementActorPC* pc = RegisteredPC(handle, "Script Error: Trying to call MakePCCrouched for invalid actor element.",
                                            "Script Error: Trying to call MakePCCrouched for non-PC."))
        pc->Crouch();
    return 0;
}

u32 HasAnyActionSelected(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElementActorPC* pc = RegisteredPC(handle, "Script Error: Trying to call HasAnyActionSelected for invalid actor!",
                                        "Script Error: Trying to call HasAnyActionSelected for a non-PC!");
    // Only the low 16 bits of selectedAction are tested: 0x10000 counts as no action. A PC outside
    // the selection gives 0 whatever its action is.
    return pc && IsSelected(pc) && (pc->selectedAction & 0xFFFF) != 0 ? 1 : 0;
}

// --- Actions (115, 116, 209, 210, 253, 255) ---

constexpr char kNotPlayable[] = "Script Error: Trying to set the availability of an actor who is not a playable one";

u32 SetActionAvailable(VMNativeArgs* args)
{
    auto [handle, slot, available] = TFNativeTable::Pop<3>(args);
    TFElement* element = C::ElementOf(handle);
    // Null, unregistered and non-PC elements all end as null here and share one message.
    TFElementActorPC* pc = TFScript::IsRegisteredElement(element) ? PCOf(element) : nullptr;
    if (!pc)
    {
        C::Report(kNotPlayable);
        return 0;
    }
    if (!C::Range(static_cast<i32>(slot), 0, 5,
                  "Script Error: Trying to set the availability of an action that doesn't exist"))
        return 0;
    // The PC's own flags are not written here; the slot travels as the message's value, and the
    // low byte of the argument picks which of the two messages is sent.
    Button((available & 0xFF) ? BtnScriptAvailabilityB : BtnScriptAvailability, pc, slot);
    return 1;
}

u32 IsActionAvailable(VMNativeArgs* args)
{
    auto [handle, slot] = TFNativeTable::Pop<2>(args);
    TFElement* element = C::ElementOf(handle);
    TFElementActorPC* pc = TFScript::IsRegisteredElement(element) ? PCOf(element) : nullptr;
    if (!pc)
    {
        C::Report(kNotPlayable);
        return 0;
    }
    // Three action buttons: another slot is none, so not available.
    if (slot >= 3)
        return 0;
    // Two separate flags can block a slot, and both must be clear: a slot that is enabled but
    // locked still gives 0.
    return !pc->actionDisabled[slot] && !pc->actionLocked[slot] ? 1 : 0;
}

u32 HasPCAction(VMNativeArgs* args)
{
    auto [handle, action] = TFNativeTable::Pop<2>(args);
    TFElementActorPC* pc = RegisteredPC(handle, "Script Error: Trying to call HasPCAction for invalid actor element.",
                                        "Script Error: Trying to call HasPCAction for non-PC.");
    u32 code = 0;
    // The PC is judged before the action id, so a call with both wrong reports only the handle.
    if (!pc)
        return 0;
    if (!ActionCode(action, code))
    {
        C::Report("Script Error: Trying to call HasPCAction with bad action ID.");
        return 0;
    }
    return HasCode(*pc, code) ? 1 : 0;
}

// Which PCs count for the "any" rows.
enum class Among
{
    All,
    Selectable,
    Usable
};

// Narrows the PCs that HasAnyPCAction looks at; the action itself is tested afterwards by HasCode.
bool Counts(TFElementActorPC& pc, Among among)
{
    switch (among)
    {
    case Among::All:
        return true;
    case Among::Selectable:
        return pc.IsSelectable();
    case Among::Usable:
    {
        // A living PC counts at once. A dead one counts only if its profile is not a hero's, its
        // portrait is still shown and the campaign has that profile free in the gang, so with no
        // campaign the dead never count.
        if (!pc.IsDead())
            return true;
        const TFCampaign* campaign = TFCampaign::GetInstance();
        return pc.GetProfile() && !pc.GetProfile()->hero && pc.IsPortraitShown() && campaign &&
               campaign->IsProfileFreeInGang(pc.GetProfile());
    }
    }
    return false;
}

// The filter is a template argument because the native's signature has no room for it; Bind gives
// each instance its own id. The id is checked before the engine, so a bad one is reported even
// when no engine exists.
template <Among Which> u32 HasAnyPCAction(VMNativeArgs* args)
{
    auto [action] = TFNativeTable::Pop<1>(args);
    u32 code = 0;
    if (!ActionCode(action, code))
    {
        C::Report("Script Error: Trying to call HasAnyPCAction with bad action ID.");
        return 0;
    }
    const TFEngine* engine = TFEngine::GetInstance();
    // Stops at the first PC that passes both the filter and the action test; an empty list gives
    // 0.
    if (engine)
        for (u32 i = 0; i < engine->pcs.Size(); ++i)
            if (TFElementActorPC* pc = PCOf(engine->pcs[i]); pc && Counts(*pc, Which) && HasCode(*pc, code))
                return 1;
    return 0;
}

// --- Flag, user lock, console, scroll, fade (254, 106, 107, 23, 192, 262) ---

// Only the level's registered elements carry the flag; any other word is left alone.
u32 SetScriptObjectFlag(VMNativeArgs* args)
{
    auto [handle, value] = TFNativeTable::Pop<2>(args);
    TFElement* element = C::ElementOf(handle);
    // The value is cut to one byte: 255 is stored whole, 256 becomes 0.
    if (TFScript::IsRegisteredElement(element))
        element->scriptFlag = static_cast<u8>(value & 0xFF);
    return 0;
}

u32 IsUserLocked(VMNativeArgs*)
{
    return TFMessenger::Instance().pointerBlocked ? 1 : 0;
}

u32 SetUserLock(VMNativeArgs* args)
{
    auto [locked] = TFNativeTable::Pop<1>(args);
    const bool lock = (locked & 0xFF) != 0;
    // A message goes out only when the state would change, so repeated calls with the same value
    // send nothing.
    if (lock == (TFMessenger::Instance().pointerBlocked != 0))
        return 0;
    TFCommandMessage message(lock ? CmdBlockPointer : CmdUnblockPointer, 0);
    TFMessenger::Instance().Dispatch(message);
    return 0;
}

u32 ShowConsole(VMNativeArgs*)
{
    TFEngine* engine = TFEngine::GetInstance();
    // Showing and flipping need the draw manager, but the command below is dispatched even without
    // an engine.
    if (engine && engine->drawManager)
    {
        engine->drawManager->ShowConsole(true);
        engine->drawManager->Flip();
    }
    TFCommandMessage message(CmdOpenCodeConsole, 0);
    TFMessenger::Instance().Dispatch(message);
    return 0;
}

u32 FadeOutAndIn(VMNativeArgs* args)
{
    auto [steps] = TFNativeTable::Pop<1>(args);
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine || !engine->drawManager)
        return 0;
    // The fade's copy is sized from the resolution in the graphics profile, not measured from the
    // screen surface.
    const VXGeoVector2D& screen = TFEngine::ProfileGraphics().resolution;
    // A negative count becomes signed again here and Run clamps it to 0. The result is 1 only if
    // Run could create its copy and its final Reset succeeded.
    return TFScreenFade::Run(*engine->drawManager, static_cast<i32>(steps), static_cast<u16>(screen.x),
                             static_cast<u16>(screen.y))
               ? 1
               : 0;
}

u32 GetActiveScroll(VMNativeArgs*)
{
    return C::HandleOf(TFElementScroll::RunningScroll());
}

} // namespace player_natives

// Each number selects a slot whose arity and name come from the catalogue and stay as they are;
// only the function and the availability change. A native's Pop count should therefore equal its
// row's arity, the count its stub takes. Ids 210, 253 and 255 share one body and differ only in
// the Among filter.
void TFPlayerNatives::Bind()
{
    using namespace player_natives;
    TFNativeTable::Bind(23, &ShowConsole);
    TFNativeTable::Bind(106, &IsUserLocked);
    TFNativeTable::Bind(107, &SetUserLock);
    TFNativeTable::Bind(112, &Select);
    TFNativeTable::Bind(115, &SetActionAvailable);
    TFNativeTable::Bind(116, &IsActionAvailable);
    TFNativeTable::Bind(175, &MoveBeamMeTo);
    TFNativeTable::Bind(192, &GetActiveScroll);
    TFNativeTable::Bind(201, &GetBeamMe);
    TFNativeTable::Bind(209, &HasPCAction);
    TFNativeTable::Bind(210, &HasAnyPCAction<Among::All>);
    TFNativeTable::Bind(245, &GetNumberOfLivingPCs);
    TFNativeTable::Bind(248, &IsPCSelected);
    TFNativeTable::Bind(249, &GetNumberOfSelectedPCs);
    TFNativeTable::Bind(250, &GetSelectedPC);
    TFNativeTable::Bind(252, &MakePCCrouched);
    TFNativeTable::Bind(253, &HasAnyPCAction<Among::Usable>);
    TFNativeTable::Bind(254, &SetScriptObjectFlag);
    TFNativeTable::Bind(255, &HasAnyPCAction<Among::Selectable>);
    TFNativeTable::Bind(256, &GetPCType);
    TFNativeTable::Bind(257, &SelectPC);
    TFNativeTable::Bind(258, &HasAnyActionSelected);
    TFNativeTable::Bind(262, &FadeOutAndIn);
}
