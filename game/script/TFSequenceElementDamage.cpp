/*
 * Carries a blow to its victim, the owner, as a sequence element: who struck, with what, and two
 * amounts. The constructors each fill in the values for one kind of blow and delegate the rest to
 * the four-argument one, which also sets the kind tag. InflictPain builds such an element and
 * launches it through the manager. Clone and Serialize both go through the fields one by one, so a
 * new field has to be added to each.
 */
#include "game/script/TFSequenceElementDamage.h"

#include "VXLibNG/VXFile.h"
#include "game/campaign/TFProfileManager.h"
#include "game/campaign/TFSaveFields.h"
#include "game/script/TFSequenceManager.h"
#include "game/script/TFSequenceReferences.h"

TFSequenceElementDamage::TFSequenceElementDamage(u16 level_, u32 code, TFElement* owner_, TFElement* attacker_)
    : TFSequenceElement(level_, code, owner_), attacker(attacker_)
{
    kindTag = ElementKindDamage;
}

// The type of the last argument chooses between this constructor and the one with a mode: a u16
// comes here, while a plain int such as a literal 3 is taken as the mode.
TFSequenceElementDamage::TFSequenceElementDamage(u16 level_, u32 code, TFElement* owner_, TFElement* attacker_,
                                                 u16 amount_, u16 secondAmount_)
    : TFSequenceElementDamage(level_, code, owner_, attacker_)
{
    amount = amount_;
    secondAmount = secondAmount_;
}

TFSequenceElementDamage::TFSequenceElementDamage(u16 level_, u32 code, TFElement* owner_, TFElement* attacker_,
                                                 TFElement* projectile_, u16 amount_)
    : TFSequenceElementDamage(level_, code, owner_, attacker_)
{
    projectile = projectile_;
    amount = amount_;
}

TFSequenceElementDamage::TFSequenceElementDamage(u16 level_, u32 code, TFElement* owner_, u16 amount_,
                                                 u16 secondAmount_)
    : TFSequenceElementDamage(level_, code, owner_, nullptr, amount_, secondAmount_)
{
}

// The first number is the second amount here, and amount stays 0. The mode itself is not kept,
// just whether it was 3.
TFSequenceElementDamage::TFSequenceElementDamage(u16 level_, u32 code, TFElement* owner_, TFElement* attacker_,
                                                 u16 secondAmount_, i32 mode)
    : TFSequenceElementDamage(level_, code, owner_, attacker_)
{
    secondAmount = secondAmount_;
    flag = mode == 3 ? 1 : 0;
}

TFSequenceElementDamage::TFSequenceElementDamage(u16 level_, u32 code, TFElement* owner_, TFElement* attacker_,
                                                 TFWeaponProfile* sword_, u32 damageKind_)
    : TFSequenceElementDamage(level_, code, owner_, attacker_)
{
    sword = sword_;
    damageKind = damageKind_;
}

// For loading: the tag is set here because the base default would mark it as a plain element.
TFSequenceElementDamage::TFSequenceElementDamage()
{
    kindTag = ElementKindDamage;
}

void TFSequenceElementDamage::InflictPain(TFElement* actor, u16 amount, bool knockOut)
{
    // The element is created only once there is a manager to take it. An amount of 30 with a
    // knock-out gives amount 30, second amount 100 and a null attacker.
    if (TFSequenceManager* manager = TFSequenceManager::GetInstance())
        manager->LaunchElement(new TFSequenceElementDamage(1, 38, actor, amount, knockOut ? 100 : 0));
}

TFSequenceElement* TFSequenceElementDamage::Clone() const
{
    auto* copy = new TFSequenceElementDamage(level, actionCode, owner, attacker);
    copy->amount = amount;
    copy->secondAmount = secondAmount;
    // Copied directly, since the mode it came from is no longer known.
    copy->flag = flag;
    copy->sword = sword;
    copy->damageKind = damageKind;
    copy->projectile = projectile;
    CopyBaseInto(*copy);
    return copy;
}

// The base part comes first, then flag, kind, second amount, amount, attacker, sword and
// projectile. Changing this order would make existing saves unreadable.
bool TFSequenceElementDamage::Serialize(VXFile& file, bool withLinks)
{
    using R = TFSequenceReferences;
    TFSaveFields f(file);
    if (!TFSequenceElement::Serialize(file, withLinks) || !f.Flag("TFSequenceElementDamage flag", flag) ||
        !f.Plain("TFSequenceElementDamage damageKind", damageKind) ||
        !f.Plain("TFSequenceElementDamage secondAmount", secondAmount) ||
        !f.Plain("TFSequenceElementDamage amount", amount) ||
        !R::SerializeElement(file, attacker, "TFSequenceElementDamage attacker"))
        return false;
    if (TFProfileManager* profiles = TFProfileManager::GetInstance())
    {
        if (!profiles->SerializeWeaponReference(file, sword))
            return false;
    }
    else
    {
        // Without the tables no sword can be named.
        u32 none = 0xFFFFFFFFu;
        // A four-byte value still goes through the file in the sword's place, so that the
        // projectile after it is read from the right position. On reading, the value is dropped.
        if (!f.Plain("TFSequenceElementDamage sword", none))
            return false;
        sword = nullptr;
    }
    return R::SerializeElement(file, projectile, "TFSequenceElementDamage projectile");
}
