#pragma once

#include "game/elements/TFElementObject.h"

// The coat object: only a savegame brings it back; nobody clicks it.
class TFElementCoat : public TFElementObject
{
public:
    static constexpr u32 kItemIndex = 13;
    static constexpr u32 kAnimation = 190;

    TFElementCoat();
    bool InitFromTemplate(u8 active);
    bool HitTest(const VXGeoPoint2D&, TFElement*, u32) override { return false; }
    bool Update() override;
};
