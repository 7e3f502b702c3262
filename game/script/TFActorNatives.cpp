/*
 * Lets scripts read and change actors: their condition, posture, direction, place, current action,
 * ammunition, money and experience. A native pops its arguments, turns the handle into an element
 * through TFNativeChecks, narrows it by the low bits of kind and a dynamic_cast, and then works on
 * the object. PostureCode and SetPosture translate between the game's postures and the scripts'
 * numbers and have to be kept in step, and GetProperty and SetProperty share one table. Refusals
 * are mostly reported; setters then answer 0, while several getters answer -1 because 0 is a real
 * value for them.
 */
#include "game/script/TFActorNatives.h"

#include "VXLibNG/WinToolbox.h"
#include "game/ai/TFArtificialIntelligence.h"
#include "game/campaign/TFCampaign.h"
#include "game/characters/TFBow.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFHumanStatus.h"
#include "game/characters/TFPCStatus.h"
#include "game/elements/TFElementActor.h"
#include "game/elements/TFElementMobile.h"
#include "game/elements/TFElementObject.h"
#include "game/elements/TFElementTarget.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFNativeChecks.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScript.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFLocation.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFSectorMotionArea.h"

// Named, so that its helpers stay apart from other sources' in the unity build.
namespace actor_natives
{

using C = TFNativeChecks;

// HumanState tests for this posture and SetPosture writes it for script code 7, so both have to go
// through the same constant.
constexpr u32 kTied = 18;
// The first of three consecutive interface texts: name 0, 1 or 2 in SetProperty picks text 250,
// 251 or 252.
constexpr u32 kNameTexts = 250;

// Null in gives null out, so an unchecked lookup may be passed. The kind bits are tested first,
// and the cast then supplies the typed pointer.
TFElementActorHuman* HumanOf(TFElement* element)
{
    return element && (element->kind & 7) == ElementHuman ? dynamic_cast<TFElementActorHuman*>(element) : nullptr;
}

// A registered human, else the row's one message.
TFElementActorHuman* RegisteredHuman(u32 handle, const char* message)
{
    TFElement* element = C::ElementOf(handle);
    TFElementActorHuman* human = TFScript::IsRegisteredElement(element) ? HumanOf(element) : nullptr;
    if (!human)
        C::Report(message);
    return human;
}

// A registered human after the row's two messages (not registered, not human).
TFElementActorHuman* CheckedHuman(u32 handle, const char* unregistered, const char* notHuman)
{
    // Registered issues the first message itself, so the early return below adds none and a bad
    // handle is reported once.
    TFElement* element = C::Registered(handle, unregistered);
    if (!element)
        return nullptr;
    TFElementActorHuman* human = HumanOf(element);
    if (!human)
        C::Report(notHuman);
    return human;
}

// Reads kind without a null test, unlike HumanOf, so callers have to check the element first. The
// same holds for IsNPC and MobileOf.
bool IsPC(const TFElement* element)
{
    return (element->kind & 15) == ElementPC;
}

bool IsNPC(const TFElement* element)
{
    return (element->kind & 15) == ElementNPC;
}

// The low two bits give the element's broad class. The result is null for everything that is not a
// mobile, which Activate and Deactivate use to choose their branch.
TFElementMobile* MobileOf(TFElement* element)
{
    return (element->kind & 3) == ElementMobile ? dynamic_cast<TFElementMobile*>(element) : nullptr;
}

// --- Human states (87-90) ---

template <int Which> u32 HumanState(VMNativeArgs* args)
{
    // The order has to match the template argument: Bind instantiates 0 to 3 for natives 87 to 90,
    // and each picks its message here and its answer in the switch.
    static const char* const kMessages[] = {
        "Script error: parameter of function IsActorDead is not an actor (at least not an human)",
        "Script error: parameter of function IsActorKO is not an actor (at least not an human)",
        "Script error: parameter of function IsActorTied is not an actor (at least not an human)",
        "Script error: parameter of function IsActorHS is not an actor (at least not an human)"};
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElementActorHuman* human = RegisteredHuman(handle, kMessages[Which]);
    if (!human)
        return 0;
    const bool dead = human->IsDead(), out = human->knockedOut != 0, tied = human->posture == kTied;
    switch (Which)
    {
    case 0:
        return dead;
    case 1:
        return out;
    case 2:
        return tied;
    default:
        // The fourth question joins the other three. A human who is tied but alive and conscious
        // answers 0, 0 and 1 to them, and 1 here.
        return dead || out || tied;
    }
}

// --- Activation (66, 113, 114) ---

u32 FreezeAnimation(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* animation = C::RegisteredKind(handle, 3, ElementEffect,
                                             "ACHTUNG : Script error (\"SetAnimationState\") : invalid animation !",
                                             "ACHTUNG : Script error (\"SetAnimationState\") : invalid animation !");
    if (!animation)
        return 0;
    // An effect without a sprite has no frame to hold, yet the native still answers 1, since the
    // handle itself was good.
    if (TFSprite* sprite = animation->GetSprite())
        sprite->HoldFrame(0);
    return 1;
}

u32 Deactivate(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* element = C::Registered(handle, "Script Error: You tried to deactivate an illegal actor");
    if (!element)
        return 0;
    TFEngine* engine = TFEngine::GetInstance();
    // A PC goes through the engine's availability and not through inWorld, so this branch has to
    // come before the general ones.
    if (auto* pc = IsPC(element) ? dynamic_cast<TFElementActorPC*>(element) : nullptr)
    {
        if (engine)
            engine->SetCharacterAvailable(pc, false);
        // Clears the sequences of all three slots. Activate does not put them back, so a script
        // that wants them has to set them again.
        for (u32 slot = 0; slot < 3; ++slot)
            pc->SetSlotSequences(nullptr, nullptr, slot, -1);
        return 1;
    }
    // A cart takes its riders and obstacles out with it.
    if (TFElementMobile* mobile = MobileOf(element))
        mobile->SetActive(0);
    else
        element->inWorld = 0;
    return 1;
}

u32 Activate(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* element = C::Registered(handle, "Script Error \"Activate\" : illegal actor");
    if (!element)
        return 0;
    TFEngine* engine = TFEngine::GetInstance();
    // Mirrors the three branches of Deactivate, so an element is brought back by the same means
    // that took it out.
    if (IsPC(element))
    {
        if (engine)
            engine->SetCharacterAvailable(element, true);
    }
    else if (TFElementMobile* mobile = MobileOf(element))
        mobile->SetActive(1);
    else
        element->inWorld = 1;
    return 1;
}

// --- Posture and action state (91, 92, 100, 259, 260) ---

u32 PostureCode(const TFElementActorHuman& human)
{
    // Most postures map to one code, but two depend on the human's condition. Lying knocked out is
    // 17 while knockedOut is set and 2 once it is 0; being carried is 6 with health left and 15,
    // the code for dead, with health below 1. A posture without a case answers 666.
    switch (human.posture)
    {
    case PostureStanding:
        return 0;
    case PostureKnockedOut:
        return human.knockedOut ? 17 : 2;
    case PostureOnLift:
        return 4;
    case PostureOnLiftLow:
        return 9;
    case PostureStandingPC:
        return 5;
    case PostureCarried:
        return human.GetHealth() < 1 ? 15 : 6;
    case PostureSitting:
        return 16;
    case PostureFalling:
        return 8;
    case PostureCrouched:
        return 10;
    case PostureCarrying:
        return 11;
    case PostureDead:
        return 15;
    default:
        return 666;
    }
}

u32 GetPosture(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElementActorHuman* human = CheckedHuman(handle, "Script Error: Trying to get the posture of an invalid actor.",
                                              "Script Error: You can only get the posture of a human.");
    // Failure is -1 because 0 already means standing.
    return human ? PostureCode(*human) : static_cast<u32>(-1);
}

// Does nothing for a PC, since the cast to an NPC gives null. For an NPC the event to himself goes
// out before the broadcast.
void Incapacitate(TFElementActorHuman& human)
{
    if (auto* npc = dynamic_cast<TFElementActorNPC*>(&human))
    {
        npc->SendEvent(EventLoseConsciousness);
        npc->BroadcastIncapacitated();
    }
}

u32 SetPosture(VMNativeArgs* args)
{
    auto [handle, code] = TFNativeTable::Pop<2>(args);
    TFElementActorHuman* human = CheckedHuman(handle, "Script Error: Trying to set the posture of an invalid actor.",
                                              "Script Error: You can only set the posture of a human.");
    if (!human)
        return 0;
    auto* npc = dynamic_cast<TFElementActorNPC*>(human);
    // Accepted codes leave the switch by break and go on to the idle element at the end; refused
    // ones return from inside it and change nothing.
    switch (code)
    {
    case 0:
        // A human who carries somebody only changes to standing. The break skips the knock-out
        // reset that the other postures get.
        if (human->posture == PostureCarrying)
        {
            human->SetPosture(PostureStanding);
            break;
        }
        // Has to look at the posture before SetPosture overwrites it, as the broadcast is meant
        // only for an NPC who was lying knocked out.
        if (human->posture == PostureKnockedOut && npc)
            npc->BroadcastForgetAll(human);
        human->SetPosture(PostureStanding);
        human->KnockOut(0, nullptr, 1);
        break;
    case 2:
        // Uses the same posture as code 17 but with a knock-out of 0, so the human lies there
        // awake. PostureCode tells the two apart by knockedOut.
        human->SetPosture(PostureKnockedOut);
        human->KnockOut(0, nullptr, 1);
        break;
    case 7:
        Incapacitate(*human);
        human->SetPosture(kTied);
        break;
    case 10:
        human->SetPostureAndActionState(PostureCrouched, 0);
        break;
    case 15:
        // Health is taken to 0 along with the posture, so that a human shown as dead does not keep
        // life points.
        human->SetHealth(0, 0, 1);
        human->SetPostureAndActionState(PostureDead, 0);
        break;
    case 16:
        human->SetPosture(PostureSitting);
        human->KnockOut(0, nullptr, 1);
        break;
    case 17:
        // Running actions are cancelled first, then the posture and the longest knock-out are set,
        // and an NPC's loss of consciousness is announced last.
        human->CancelActions(5);
        human->SetPosture(PostureKnockedOut);
        human->KnockOut(TFElementActorHuman::kMaxKnockOut, nullptr, 1);
        Incapacitate(*human);
        break;
    case 100:
        human->SetPostureAndActionState(23, 0);
        if (TFEngine* engine = TFEngine::GetInstance())
            engine->titbits.AddTitbit(VXGeoVector3D(human->x, human->y, human->z), human->layer, 15, human, 0, 0, 0,
                                      -1);
        break;
    // GetPosture can answer these codes, but a script may not set them. They have their own
    // message, so the author can tell them from numbers that do not exist.
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 11:
        C::Reportf("Script Error: Actually you cannot set posture %u", code);
        return 0;
    default:
        C::Reportf("Script Error: Illegal ID %u for setting posture", code);
        return 0;
    }
    // Launched after the posture has been set, so the idle element starts from the new posture and
    // not from the old one.
    human->LaunchIdleElement();
    return 0;
}

u32 GetMovementStyle(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    auto* actor = dynamic_cast<TFElementActor*>(
        C::Registered(handle, "ACHTUNG : Script error (\"GetMovementStyle\") : invalid actor !"));
    // Action state 3 answers 1 and every other state 0. The cast also turns a failed lookup or an
    // element that is no actor into null, which answers 0 as well.
    return actor && actor->GetActionState() == 3 ? 1 : 0;
}

u32 GetActionState(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElementActorHuman* human =
        CheckedHuman(handle, "SO NICHT ! Script Error: Trying to get the action state of an invalid actor.",
                     "NEIN ! Script Error: You can only get the action state of a human.");
    if (!human)
        return static_cast<u32>(-1);
    // States 0 to 17 are passed on unchanged and higher ones become 666, so a script can tell an
    // unlisted state from the -1 of a failed lookup.
    return human->GetActionState() <= 17 ? human->GetActionState() : 666;
}

u32 SetActionState(VMNativeArgs* args)
{
    auto [handle, state] = TFNativeTable::Pop<2>(args);
    TFElementActorHuman* human =
        CheckedHuman(handle, "SO NICHT ! Script Error: Trying to set the action state of an invalid actor.",
                     "NEIN ! Script Error: You can only set the action state of a human.");
    // A state above 17 is ignored without a report, unlike a bad posture code.
    if (!human || state > 17)
        return 0;
    human->SetActionState(state);
    human->LaunchIdleElement();
    return 0;
}

// --- Direction and location (93, 94, 96) ---

u32 GetActorDirection(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* element = C::Registered(handle, "Script Error: Trying to get the direction of an invalid actor.");
    if (!element || !element->GetSprite())
        return 0;
    // The casts keep the sign: a stored 0xFFFF becomes -1 and reaches the script as 0xFFFFFFFF,
    // not as 65535.
    return static_cast<u32>(static_cast<i32>(static_cast<i16>(element->GetPlacement().direction)));
}

u32 SetActorDirection(VMNativeArgs* args)
{
    auto [handle, direction] = TFNativeTable::Pop<2>(args);
    TFElement* element = C::Registered(handle, "Script Error: Trying to set the direction of an invalid actor.");
    if (!element)
        return 0;
    // Comes before the sprite test because a mobile takes the direction through its own method,
    // with the value unmasked.
    if (TFElementMobile* mobile = MobileOf(element))
    {
        mobile->SetDirection(direction);
        return 1;
    }
    if (!element->GetSprite())
        return 0;
    TFPositionInterface& placement = element->GetPlacement();
    // Keeps the low four bits, so directions run from 0 to 15 and 18 becomes 2.
    placement.direction = static_cast<u16>(direction & 15);
    // The target is set along with the direction, so that no turn towards an older target is left
    // over.
    placement.targetDirection = placement.direction;
    if (auto* target = (element->kind & 15) == ElementTarget ? dynamic_cast<TFElementTarget*>(element) : nullptr)
        target->directionSet = 1;
    return 1;
}

u32 SetActorLocation(VMNativeArgs* args)
{
    auto [handle, where] = TFNativeTable::Pop<2>(args);
    TFElement* element = C::Registered(handle, "Script Error: Trying to set the location of an invalid actor.");
    if (!element || !element->GetSprite())
        return 0;
    TFEngine* engine = TFEngine::GetInstance();
    // Location 0 takes the element off the map. A human also gives up his links and his mark, a PC
    // becomes unavailable and an NPC's AI is locked.
    if (where == 0)
    {
        element->inWorld = 0;
        element->offMap = 1;
        if (TFElementActorHuman* human = HumanOf(element))
        {
            human->ReleaseLinks();
            if (engine)
                engine->titbits.RemoveActorMark(human);
        }
        if (IsPC(element) && engine && element->available)
            engine->SetCharacterAvailable(element, false);
        // The lock is set only when there is none yet, so a lock the script placed earlier is not
        // set a second time.
        if (auto* npc = IsNPC(element) ? dynamic_cast<TFElementActorNPC*>(element) : nullptr)
            if (!TFElementActorNPC::IsAILocked(npc))
                npc->LockAI(0);
        return 1;
    }
    TFLocation* point = C::Point(where);
    if (!point)
    {
        C::Report("Script Error: Trying to set the actor position using a wrong location type.");
        return 0;
    }
    // Only an element that was taken off the map is put back into the world; one that was merely
    // deactivated moves but stays inactive. The AI lock and the PC's availability are not restored
    // here, so the script does that with UnlockAI and Activate.
    if (element->offMap)
    {
        element->inWorld = 1;
        element->offMap = 0;
    }
    TFPositionInterface& placement = element->GetPlacement();
    TFElementActor::SetPositionInterfacePoint(placement, point->point);
    placement.layer = point->layer;
    placement.sector = point->sector;
    // The kind test comes first because the sector may be null or of another sort; the cast then
    // gives access to the area's floor.
    auto* area = point->sector && point->sector->HasKind(kWalkableMotionArea)
                     ? dynamic_cast<TFSectorMotionArea*>(point->sector)
                     : nullptr;
    if (!area)
    {
        C::Reportf("VERBOTEN SCRIPT : Character not lying on motion area (%f,%f) !", point->point.x, point->point.y);
        return 0;
    }
    // The floor is looked up at the new point, so the element stands on what lies there and not on
    // its former carrier.
    placement.SetCarrier(area->GetFloorAt(point->point));
    placement.Validate();
    element->GetSprite()->SetDepthNextTo(nullptr, 1);
    // Runs last, when point, layer, sector and carrier are all in place.
    element->SyncFromSprite();
    return 1;
}

// --- Actions (101, 102, 103) ---

u32 GetAction(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* element = C::Registered(handle, "Script Error: Trying to get animation of an invalid actor element.");
    if (!element)
        return 0;
    const u32 cls = element->kind & 3;
    // Objects have no sequence element and answer with their animation number; only actors go on
    // to the code of their current element.
    if (auto* object = cls == ElementObject ? dynamic_cast<TFElementObject*>(element) : nullptr)
        return object->animation;
    auto* actor = cls == ElementActor ? dynamic_cast<TFElementActor*>(element) : nullptr;
    if (!actor)
    {
        C::Report("Script Error: GetAction only available for real actors.");
        return 0;
    }
    // The actor's own reading answers idle without an element; a script is told 283.
    return actor->currentElement ? actor->currentElement->actionCode : 283;
}

u32 InflictPain(VMNativeArgs* args)
{
    auto [handle, damage, full] = TFNativeTable::Pop<3>(args);
    TFElement* element = C::ElementOf(handle);
    auto* actor = TFScript::IsRegisteredElement(element) && (element->kind & 3) == ElementActor
                      ? dynamic_cast<TFElementActor*>(element)
                      : nullptr;
    if (!actor)
    {
        C::Report("Script Error: You can only inflict pain to actor");
        return 0;
    }
    // Damage is cut to 16 bits, so 65541 arrives as 5, and only the low byte of the last argument
    // decides whether it counts as set.
    TFSequenceElementDamage::InflictPain(actor, static_cast<u16>(damage), (full & 0xFF) != 0);
    return 0;
}

u32 StopActor(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* element = C::Registered(handle, "Script Error: Trying to stop an invalid actor.");
    if (!element)
        return 0;
    // Elements that are not actors have no actions to cancel and get the second message.
    auto* actor = (element->kind & 3) == ElementActor ? dynamic_cast<TFElementActor*>(element) : nullptr;
    if (!actor)
    {
        C::Report("Script Error: Trying to stop an 'actor' who has no legs.");
        return 0;
    }
    actor->CancelActions(6);
    return 1;
}

// --- Properties (117, 118) ---

struct Property
{
    const char* name;
    u32 who; // 0 human, 1 NPC, 2 PC
    // The ammunition number handed to GetAmmunition and SetAmmunition, or -1 where the property is
    // handled by a case of its own.
    i32 item;
};

// A row's position is the property number scripts use, so rows may not be reordered. Number 6, for
// example, is apples, held by PCs as ammunition 11. New rows also need the limits in GetProperty
// and SetProperty raised.
const Property kProperties[] = {
    {"arrows", 0, 1},   {"money", 1, -1},  {"life points", 0, -1}, {"concussion", 0, -1}, {"purses", 2, 4},
    {"stones", 2, 5},   {"apples", 2, 11}, {"ales", 2, 12},        {"legs", 2, 13},       {"plants", 2, 16},
    {"nets", 2, 17},    {"wasp nests", 2, 19}, {"name", 2, -1},
};

bool IsOfKind(const TFElement* element, u32 who)
{
    switch (who)
    {
    case 0:
        return (element->kind & 7) == ElementHuman;
    case 1:
        return IsNPC(element);
    default:
        return IsPC(element);
    }
}

const char* KindName(u32 who)
{
    return who == 0 ? "human" : who == 1 ? "NPC" : "PC";
}

u32 GetProperty(VMNativeArgs* args)
{
    auto [handle, index] = TFNativeTable::Pop<2>(args);
    constexpr u32 kFailed = static_cast<u32>(-1);
    TFElement* element = C::Registered(handle, "Script Error: Trying to set the property of an invalid actor.");
    if (!element)
        return kFailed;
    // The limit is 11 here and 12 in SetProperty because the last row, the name, can be set but
    // not read.
    if (index > 11)
    {
        C::Report("Script Error: Trying to get invalid property.");
        return kFailed;
    }
    const Property& property = kProperties[index];
    TFElementActorHuman* human = HumanOf(element);
    // Tests the element against the row's owner before anything is read: asking a PC for money is
    // refused, since that row belongs to NPCs.
    if (!IsOfKind(element, property.who) || !human)
    {
        C::Reportf("Script Error: Trying to get the property '%s' of a non-%s.", property.name, KindName(property.who));
        return kFailed;
    }
    switch (index)
    {
    case 0:
        // Without a bow the answer is 0 arrows, which is not an error and is not reported.
        return human->GetBow() ? static_cast<u32>(static_cast<u16>(human->GetAmmunition(1))) : 0;
    case 1:
        return dynamic_cast<TFElementActorNPC*>(human) ? dynamic_cast<TFElementActorNPC*>(human)->money : kFailed;
    case 2:
        // Health is widened with its sign, so a negative value stays negative for the script.
        return static_cast<u32>(static_cast<i32>(human->GetHealth()));
    case 3:
        return human->regenerationCountdown;
    default:
        // Serves properties 4 to 11, whose rows carry an ammunition number. Property 4, purses,
        // reads ammunition 4, and property 9, plants, reads ammunition 16.
        return static_cast<u16>(human->GetAmmunition(property.item));
    }
}

u32 SetProperty(VMNativeArgs* args)
{
    auto [handle, index, value] = TFNativeTable::Pop<3>(args);
    TFElement* element = C::Registered(handle, "Script Error: Trying to set the property of an invalid actor.");
    if (!element)
        return 0;
    if (index > 12)
    {
        C::Report("Script Error: Trying to set invalid property.");
        return 0;
    }
    const Property& property = kProperties[index];
    TFElementActorHuman* human = HumanOf(element);
    if (!IsOfKind(element, property.who) || !human)
    {
        C::Reportf("Script Error: Trying to set the property '%s' of a non-%s.", property.name, KindName(property.who));
        return 0;
    }
    switch (index)
    {
    case 0:
        // Arrows can be given only to somebody with a bow. The refusal is silent, and the 0 is the
        // script's only sign of it.
        if (!human->GetBow())
            return 0;
        human->SetAmmunition(1, static_cast<u16>(value));
        return 1;
    case 1:
        if (auto* npc = dynamic_cast<TFElementActorNPC*>(human))
            npc->money = value;
        return 1;
    case 2:
        // The value is cut to a signed 16-bit number, so 65535 arrives as -1.
        human->SetHealth(static_cast<i16>(value), 0, 0);
        return 1;
    case 3:
        // Concussion is set through KnockOut and not by writing the countdown that GetProperty
        // reads, so the human reacts to it as to a knock-out.
        human->KnockOut(static_cast<u16>(value), nullptr, 1);
        return 1;
    case 12:
        // Checked before the addition, so only the texts 250 to 252 can be reached.
        if (value > 2)
        {
            C::Report("Script Error: Trying to set the property 'name' with invalid name ID.");
            return 0;
        }
        // The PC is now called by one of the interface's three names.
        if (auto* pc = dynamic_cast<TFElementActorPC*>(human); pc && pc->GetPCStatus())
            pc->GetPCStatus()->SetName(::GetText(kNameTexts + value));
        return 1;
    default:
        // The counterpart of the default case in GetProperty. The count is cut to 16 bits, so
        // 65536 becomes 0.
        human->SetAmmunition(property.item, static_cast<u16>(value));
        return 1;
    }
}

// --- Soldiers, money, experience (141, 221, 229, 242) ---

u32 GetSoldierRank(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* element = C::ElementOf(handle);
    auto* mind = element && (element->kind & 31) == ElementSoldier ? dynamic_cast<TFArtificialIntelligence*>(element)
                                                                   : nullptr;
    if (!mind)
    {
        C::Report("Script error: Trying to get the rank of an actor which is not a soldier");
        return 0;
    }
    return mind->GetRank();
}

u32 IsActorRider(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    // Handle 0 is answered quietly, so a script may ask about an actor it does not have without
    // causing a report.
    if (handle == 0)
        return 0;
    TFElement* element = C::Registered(handle, "Script Error: Trying to call IsActorRider with invalid actor.");
    TFElementActorHuman* human = element && (element->kind & 31) == ElementSoldier ? HumanOf(element) : nullptr;
    return human && human->IsRider() ? 1 : 0;
}

u32 ConfiscateMoney(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElementActorHuman* human = CheckedHuman(handle, "Script Error: Trying to confiscate money of invalid actor.",
                                              "Script Error: Trying to confiscate money of non-human.");
    // A PC passes CheckedHuman but is dropped here without a message, so his money is not touched.
    auto* npc = human && !IsPC(human) ? dynamic_cast<TFElementActorNPC*>(human) : nullptr;
    if (!npc)
        return 0;
    // The sum has to be credited before it is cleared below. Without a campaign the NPC still
    // loses the money and nobody receives it.
    if (TFCampaign* campaign = TFCampaign::GetInstance())
        campaign->AddValue(1, static_cast<i32>(npc->money));
    npc->money = 0;
    return 0;
}

u32 SetExperiences(VMNativeArgs* args)
{
    auto [handle, level0, level1] = TFNativeTable::Pop<3>(args);
    TFElement* element = C::Registered(handle, "Script Error: in SetExperiences the supplied actor is invalid.");
    TFElementActorHuman* human = element && IsPC(element) ? HumanOf(element) : nullptr;
    // An unregistered handle has already been reported by Registered; testing element here keeps
    // it from being reported twice.
    if (element && !human)
        C::Report("Script Error: in SetExperiences the supplied actor is invalid.");
    // A PC without a status is left unchanged, without a report.
    if (!human || !human->GetStatus())
        return 0;
    human->GetStatus()->SetLevel(0, level0);
    human->GetStatus()->SetLevel(1, level1);
    return 0;
}

} // namespace actor_natives

// Each number is the one scripts call the function by. HumanState is bound four times, once per
// question, and its template arguments have to stay in the order of its messages.
void TFActorNatives::Bind()
{
    using namespace actor_natives;
    TFNativeTable::Bind(66, &FreezeAnimation);
    TFNativeTable::Bind(87, &HumanState<0>);
    TFNativeTable::Bind(88, &HumanState<1>);
    TFNativeTable::Bind(89, &HumanState<2>);
    TFNativeTable::Bind(90, &HumanState<3>);
    TFNativeTable::Bind(91, &GetPosture);
    TFNativeTable::Bind(92, &SetPosture);
    TFNativeTable::Bind(93, &GetActorDirection);
    TFNativeTable::Bind(94, &SetActorDirection);
    TFNativeTable::Bind(96, &SetActorLocation);
    TFNativeTable::Bind(100, &GetMovementStyle);
    TFNativeTable::Bind(101, &GetAction);
    TFNativeTable::Bind(102, &InflictPain);
    TFNativeTable::Bind(103, &StopActor);
    TFNativeTable::Bind(113, &Deactivate);
    TFNativeTable::Bind(114, &Activate);
    TFNativeTable::Bind(117, &SetProperty);
    TFNativeTable::Bind(118, &GetProperty);
    TFNativeTable::Bind(141, &GetSoldierRank);
    TFNativeTable::Bind(221, &IsActorRider);
    TFNativeTable::Bind(229, &ConfiscateMoney);
    TFNativeTable::Bind(242, &SetExperiences);
    TFNativeTable::Bind(259, &GetActionState);
    TFNativeTable::Bind(260, &SetActionState);
}
