#pragma once

#include "game/script/TFSequenceElement.h"

struct TFWeaponProfile;

// Tells a victim who hurts it and how (action codes 38 to 44).
class TFSequenceElementDamage : public TFSequenceElement
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFSequenceElementDamage(u16 level, u32 actionCode, TFElement* owner, TFElement* attacker);
    TFSequenceElementDamage(u16 level, u32 actionCode, TFElement* owner, TFElement* attacker, u16 amount,
                            u16 secondAmount);
    TFSequenceElementDamage(u16 level, u32 actionCode, TFElement* owner, TFElement* attacker, TFElement* projectile,
                            u16 amount);
    TFSequenceElementDamage(u16 level, u32 actionCode, TFElement* owner, u16 amount, u16 secondAmount);
    // Blows in an arc: the flag is set for mode 3.
    TFSequenceElementDamage(u16 level, u32 actionCode, TFElement* owner, TFElement* attacker, u16 secondAmount,
                            i32 mode);
    TFSequenceElementDamage(u16 level, u32 actionCode, TFElement* owner, TFElement* attacker, TFWeaponProfile* sword,
                            u32 damageKind);
    TFSequenceElementDamage();

    // Hurts an actor as a script's InflictPain does (action code 38, no attacker): the amount,
    // and 100 as the second value when the blow knocks out. Launched through the sequence
    // manager; nothing happens without one.
    static void InflictPain(TFElement* actor, u16 amount, bool knockOut);

    TFSequenceElement* Clone() const override;
    bool Serialize(VXFile& file, bool withLinks) override;

    TFElement* GetAttacker() const { return attacker; }
    TFWeaponProfile* GetSword() const { return sword; }
    TFElement* GetProjectile() const { return projectile; }
    u32 GetKind() const { return damageKind; }
    u8 GetFlag() const { return flag; }

    TFElement* attacker = nullptr;
    u16 amount = 0;
    u16 secondAmount = 0;
    u8 flag = 0;
    TFWeaponProfile* sword = nullptr;
    u32 damageKind = 11;
    TFElement* projectile = nullptr;
};
