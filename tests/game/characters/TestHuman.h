#pragma once

// The least concrete human, for the human's tests and its record's fuzz target.

#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFHumanStatus.h"

// Life points of its own and a settable regeneration period.
class TestHuman : public TFElementActorHuman
{
public:
    TestHuman() : TFElementActorHuman(ElementCivilian, 1, &humanStatus) {}
    u16 GetRegenerationPeriod() const override { return period; }
    void StoreHealth(i16 value) override { life = value; }
    i16 GetHealth() const override { return life; }
    i16 GetMaxHealth() const override { return 100; }
    bool UseAmmunition(i32, u16, u8) override { return false; }
    i16 GetAmmunition(i32) override { return 0; }
    void AddAmmunition(i32, u16) override {}
    void SetAmmunition(i32, u16) override {}
    u32 GetWeaponMaterial() const override { return 0; }
    u32 GetArmourMaterial() const override { return 0; }
    void LeaveLevel(u32 argument) override { left = static_cast<i32>(argument); }

    TFHumanStatus humanStatus;
    i16 life = 100;
    u16 period = 0;
    i32 left = -1;
};
