// A human with nothing to draw, a fixed health and no stores: what the benchmarks' actors share.
#pragma once

#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFHumanStatus.h"

class BenchHuman : public TFElementActorHuman
{
public:
    // The base is constructed before status, so its constructor may keep this address but must not
    // read through it.
    explicit BenchHuman(u32 kindWord, u16 sideValue = 0, i16 ammunitionValue = 0)
        : TFElementActorHuman(kindWord, 1, &status), side(sideValue), ammunition(ammunitionValue)
    {
    }
    u16 GetRegenerationPeriod() const override { return 0; }
    // Not clamped: storing 150 makes GetHealth return 150 while the maximum stays 100.
    void StoreHealth(i16 value) override { life = value; }
    i16 GetHealth() const override { return life; }
    i16 GetMaxHealth() const override { return 100; }
    // Use refuses every request, and Add and Set discard theirs, so GetAmmunition returns the
    // constructor's value for any first argument until the public field is written directly.
    bool UseAmmunition(i32, u16, u8) override { return false; }
    i16 GetAmmunition(i32) override { return ammunition; }
    void AddAmmunition(i32, u16) override {}
    void SetAmmunition(i32, u16) override {}
    u32 GetWeaponMaterial() const override { return 0; }
    u32 GetArmourMaterial() const override { return 0; }
    u16 GetSide() const override { return side; }

    TFHumanStatus status;
    i16 life = 100;
    u16 side;
    i16 ammunition;
};
