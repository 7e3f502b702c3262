/*
 * Settles what a hand-thrown apple or stone does from its impact until it vanishes. The projectile
 * base class moves it, and Update lets that run first. Both hit handlers switch to the lying look
 * before they act: an apple changes the soldier directly, while a stun or a target activation is
 * handed to the sequence manager as a new element. Once inFlight is clear, Update plays out the
 * lying animation and takes the object out of the world.
 */
#include "game/elements/TFElementThrownStone.h"

#include "game/ai/TFArtificialIntelligence.h"
#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/characters/TFSword.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFElementArrow.h"
#include "game/elements/TFElementObjectTemplate.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"

namespace
{
constexpr u32 kEventApple = 28;

void LaunchThrowElement(TFSequenceElement* element)
{
    // Callers give their new element away here and must not use it afterwards; with no manager to
    // take it over, it is freed on the spot.
    if (TFSequenceManager* manager = TFSequenceManager::GetInstance())
        manager->LaunchElement(element);
    else
        delete element;
}
} // namespace

TFElementThrownStone::TFElementThrownStone(u32 item, TFElementActorHuman* thrower)
    : TFElementProjectile(item == ItemApple ? 11u : 5u, thrower)
{
    // Any item other than the apple is stored as a stone, so IsApple alone separates the two cases
    // from here on.
    itemIndex = item == ItemApple ? ItemApple : ItemStone;
}

bool TFElementThrownStone::InitFromTemplate(u8 activeByte)
{
    return InitThrownFromTemplate(activeByte, kFlying);
}

void TFElementThrownStone::Show(u32 animationNumber)
{
    if (sprite->GetSequenceLength(animationNumber) != 0)
    {
        animation = animationNumber;
        // The mask keeps the direction within 0 to 15, so 17 would show as 1.
        sprite->SetAnimation(animationNumber, GetPlacement().direction & 15);
    }
}

bool TFElementThrownStone::HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode)
{
    return IsApple() ? false : TFElementProjectile::HitTest(point, actor, mode);
}

void TFElementThrownStone::TellThrowEvent(TFElementActorHuman* human)
{
    if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(human))
    {
        u32 words[6];
        TFElementArrow::PackOrigin(launchOrigin, words);
        mind->SendEventWithData(kEventApple, words);
    }
}

bool TFElementThrownStone::OnHitCharacter(TFElementActorHuman* human)
{
    Show(kLying);
    const bool soldier = TFElementActorNPC::IsSoldier(human);
    if (IsApple())
    {
        // On anyone but a soldier an apple has no effect, yet the hit still counts; the check also
        // makes the cast below valid.
        if (!soldier)
            return true;
        static_cast<TFElementActorSoldier*>(human)->SetAppleHit(true);
        TellThrowEvent(human);
        return true;
    }
    // A stone stuns, unless the soldier's guard (sword word 10, in percent) wards it off.
    bool stunned = !human->IsVIP();
    if (stunned && soldier)
    {
        // A guard of 30 wards off rolls 0 to 29 and lets 30 to 99 stun; without a sword the guard
        // is 0 and every roll stuns.
        const u16 guard = human->GetSword() ? human->GetSword()->GetWeaponParameter(10) : 0;
        stunned = TFRandom::Below(100) >= guard;
    }
    if (stunned)
    {
        LaunchThrowElement(new TFSequenceElementDamage(1, ActionFixedStrongHit, human, owner, 10, 100));
        return true;
    }
    // VIPs and soldiers who warded the stone off end up here and only notice the throw.
    if (TFElementActorNPC::IsNPC(human))
        TellThrowEvent(human);
    return true;
}

bool TFElementThrownStone::OnHitTarget(TFElement* target)
{
    Show(kLying);
    // The bits are AcceptsApples and AcceptsStones of the target's interaction mask.
    if (!TargetAccepts(target, IsApple() ? 0x40 : 0x20))
        return false;
    LaunchThrowElement(new TFSequenceElementTarget(1, IsApple() ? 153 : 152, target, owner));
    return true;
}

void TFElementThrownStone::Land()
{
    Show(kLying);
    TFElementProjectile::Land();
}

bool TFElementThrownStone::Update()
{
    if (!TFElementProjectile::Update())
        return false;
    if (inFlight)
        return true;
    // Lying: the lying animation plays once (a bank without it has nothing to play) and it goes.
    const TFSpritePlayResult step = sprite->Animate(0);
    if (step == 3 || step == 4 || sprite->GetSequenceLength(kLying) == 0)
    {
        inWorld = 0;
        return false;
    }
    return true;
}
