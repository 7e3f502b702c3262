#pragma once

#include "game/elements/TFElementProjectile.h"

// What a PC throws by hand at a soldier or a target: an apple marks and distracts a soldier, a
// stone stuns. Both lie for their lying animation once they came down and then go.
class TFElementThrownStone : public TFElementProjectile
{
public:
    static constexpr u32 kFlying = 196, kLying = 197;

    // Item 4 (apple, thrown by action 11) or 6 (stone, action 5).
    TFElementThrownStone(u32 item, TFElementActorHuman* owner);

    // From the item's template, showing the flying look; false without a template.
    bool InitFromTemplate(u8 activeByte);

    bool IsApple() const { return itemIndex == ItemApple; }
    i32 GetImpactSound() override { return IsApple() ? 509 : 508; }
    bool HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode) override;
    bool OnHitCharacter(TFElementActorHuman* human) override;
    bool OnHitTarget(TFElement* target) override;
    void Land() override;
    bool Update() override;

private:
    // Shows an animation the sprite has (a bank without it keeps the current look).
    void Show(u32 animationNumber);
    // The AI event of a thrown thing (EVENT-APPLE) with the launch origin.
    void TellThrowEvent(TFElementActorHuman* human);
};
