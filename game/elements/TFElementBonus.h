#pragma once

#include "game/elements/TFElementObject.h"

class VXFile;

// A bonus or relic lying on the map until a PC takes it: supply piles, the four-leaved clover,
// the ransom gold, the shield and the relics. Its state is the pile's count, the shield's look or
// the gold's amount.
class TFElementBonus : public TFElementObject
{
public:
    static constexpr u32 kKindWord = 3;
    static constexpr u16 kBonusKindCount = 19; // bonus kinds 0 to 18
    static constexpr u32 kClover = 14, kShield = 18, kRansomGold = 23;

    // Subtype and item index come from the caller; use the factories below.
    TFElementBonus(u32 itemIndexValue, u32 subtypeValue, u8 blipFlag, u16 stateValue);

    // From a PC action whose supplies the pile refills, a bonus kind of the mission file, or an
    // item index; null when the item has no template.
    static TFElementBonus* FromAction(u32 action, u8 blipFlag, u16 count);
    static TFElementBonus* FromKind(u16 bonusKind, u8 blipFlag, u16 stateValue);
    static TFElementBonus* FromItem(u32 itemIndexValue, u8 blipFlag, u16 stateValue);

    // The conversion tables (0 for values they do not list).
    static u32 ItemOfKind(u16 bonusKind);
    static u32 SubtypeOfKind(u16 bonusKind);
    static u32 SubtypeOfItem(u32 itemIndexValue);
    static u32 ItemOfAction(u32 action);

    // Reads one 'ZORG' record, builds the bonus and places it.
    static TFElementBonus* LoadBonusRecord(VXFile& file);
    static constexpr u32 kRecordSize = 22;

    bool InitFromTemplate(u32 itemIndexValue, u16 stateValue);
    bool IsRelic() const { return itemIndex >= 26 && itemIndex <= 32; }

    bool HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode) override;
    bool Update() override;
    bool CanBePickedUpBy(TFElementActorPC* pc) override;
    void SetState(u16 value) override;
    // A PC that sees the bonus clears its blip.
    void CheckDiscovery();
};
