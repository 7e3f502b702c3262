/*
 * Tells scripts what kind of element a handle names and reads or changes whether it is blipped or
 * in the world. The kind natives are one template, IsKind, instantiated with a constant row of
 * mask and value, apart from IsActorAnimation. The remaining natives go through Registered or
 * Animation, which report a bad handle and return null, and null then becomes a 0 for the script.
 */
#include "game/script/TFNativeKinds.h"

#include "VirtualMachine/VMReport.h"
#include "game/elements/TFElement.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptHandles.h"

namespace
{

TFElement* ElementOf(u32 handle)
{
    return static_cast<TFElement*>(TFScriptHandles::Resolve(handle, TFHandleKind::Element));
}

// A kind test of a registered element: the kind word masked, compared. Null answers false
// quietly except where the row says otherwise.
struct KindTest
{
    const char* name;
    u32 mask;
    u32 value;
    // When true, a null element goes on to the registry test and its report instead of answering 0
    // quietly.
    bool reportNull;
};

// The row is a template argument, so each one yields a separate function with the plain native
// signature that Bind needs. Rows must therefore be constants with static storage.
template <const KindTest& test> u32 IsKind(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* element = ElementOf(handle);
    if (!element && !test.reportNull)
        return 0;
    // Reached by a non-null element whatever the row says, so an unregistered one is reported for
    // every kind.
    if (!TFScript::IsRegisteredElement(element))
    {
        VMReport::Emit(0, "TFScript", 0, "ACHTUNG : Script error (\"%s\") : invalid actor !", test.name);
        return 0;
    }
    return (element->kind & test.mask) == test.value ? 1 : 0;
}

// The low two bits split the elements: 0 character, 1 animation, 2 cart, 3 object.
constexpr KindTest kObject{"IsActorObject", 3, 3, false};
constexpr KindTest kCharacter{"IsActorCharacter", 3, 0, false};
// Wider masks refine the character group, so the tests overlap. Kind 12 is a PC and, as 12 & 3 is
// 0, also a character.
constexpr KindTest kPC{"IsActorPC", 15, 12, false};
constexpr KindTest kNPC{"IsActorNPC", 15, 4, false};
// Kind 20 is a soldier; 20 & 15 is 4, so it passes as an NPC too. A civilian's 4 does the same but
// differs in bit 4.
constexpr KindTest kSoldier{"IsActorSoldier", 31, 20, false};
constexpr KindTest kCivilian{"IsActorCivilian", 31, 4, false};
// Animals are characters with bit 2 clear, the bit that PCs and NPCs both have set.
constexpr KindTest kAnimal{"IsActorAnimal", 7, 0, true};
constexpr KindTest kCart{"IsActorCart", 3, 2, false};

// No registry test: the kind word of whatever the handle names.
u32 IsActorAnimation(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* element = ElementOf(handle);
    return element && (element->kind & 3) == 1 ? 1 : 0;
}

// The registered element, or null after the row's report.
TFElement* Registered(u32 handle, const char* message)
{
    TFElement* element = ElementOf(handle);
    if (TFScript::IsRegisteredElement(element))
        return element;
    VMReport::Emit(0, "TFScript", 0, "%s", message);
    return nullptr;
}

u32 IsUnblipped(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* element = Registered(handle, "ACHTUNG : Script error (\"IsUnblipped\") : invalid actor !");
    // An invalid element gives 0 just as a blipped one does, but with a report.
    return element && !element->blip ? 1 : 0;
}

// Shows a blipped element as itself (its UnBlip); false when it was shown already.
u32 UnBlip(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* element = Registered(handle, "ACHTUNG : Script error (\"UnBlip\") : invalid actor !");
    // The result tells the script whether this call made the change, so a second call on the same
    // shown element gives 0.
    if (!element || !element->blip)
        return 0;
    element->UnBlip();
    return 1;
}

u32 IsActorActive(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* element =
        Registered(handle, "ACHTUNG : Script error (\"IsActorActive\") : invalid animation !");
    return element && element->inWorld ? 1 : 0;
}

// A registered animation (kind & 3 = 1), or null after the row's report.
TFElement* Animation(u32 handle, const char* native)
{
    TFElement* element = ElementOf(handle);
    // The registry test comes first, so the kind word is read only from a registered element. Both
    // failures share one report.
    if (TFScript::IsRegisteredElement(element) && (element->kind & 3) == 1)
        return element;
    VMReport::Emit(0, "TFScript", 0, "ACHTUNG : Script error (\"%s\") : invalid animation !", native);
    return nullptr;
}

u32 IsAnimationActive(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* animation = Animation(handle, "IsAnimationActive");
    return animation && animation->inWorld ? 1 : 0;
}

u32 SetAnimationState(VMNativeArgs* args)
{
    auto [handle, active] = TFNativeTable::Pop<2>(args);
    TFElement* animation = Animation(handle, "SetAnimationState");
    if (!animation)
        return 0;
    // Keeps the low byte of the word, and the activity natives treat any nonzero byte as active.
    // The 1 returned means the state was stored, not that it changed.
    animation->inWorld = static_cast<u8>(active & 0xFF);
    return 1;
}

} // namespace

void TFNativeKinds::Bind()
{
    TFNativeTable::Bind(76, &IsActorAnimation);
    TFNativeTable::Bind(77, &IsKind<kObject>);
    TFNativeTable::Bind(78, &IsKind<kCharacter>);
    TFNativeTable::Bind(79, &IsKind<kPC>);
    TFNativeTable::Bind(80, &IsKind<kNPC>);
    TFNativeTable::Bind(81, &IsKind<kSoldier>);
    TFNativeTable::Bind(82, &IsKind<kCivilian>);
    TFNativeTable::Bind(83, &IsKind<kAnimal>);
    TFNativeTable::Bind(84, &IsKind<kCart>);
    TFNativeTable::Bind(99, &UnBlip);
    TFNativeTable::Bind(142, &IsAnimationActive);
    TFNativeTable::Bind(143, &SetAnimationState);
    TFNativeTable::Bind(222, &IsUnblipped);
    TFNativeTable::Bind(240, &IsActorActive);
}
