/*
 * Creates the pickups lying on the map and decides when they are discovered, clicked or taken. The
 * factories turn an action, a bonus kind or an item index into an item and subtype, and refuse
 * items without a template. The constructor then fills the object through InitFromTemplate, which
 * hands the state to SetState. Level records go through the same kind tables but report an error
 * where the factories answer null. On every update CheckDiscovery looks for a PC that can see a
 * bonus still marked as a blip.
 */
#include "game/elements/TFElementBonus.h"

#include "game/campaign/TFCampaign.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFPCAction.h"
#include "game/elements/TFElementObjectTemplate.h"
#include "game/elements/TFHitTestMode.h"
#include "game/elements/TFItemIndex.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFPositionInterface.h"

#include "VXLibNG/ReportError.h"

#include <memory>

namespace
{
// The row's position is the bonus kind, so moving a row changes what a mission file's kind number
// yields.
struct KindRow
{
    u32 item;
    u32 subtype;
};

// Bonus kinds 0 to 11; 12 to 18 are the relics, items 26 to 32.
constexpr KindRow kKinds[12] = {{17, 1}, {24, 5}, {16, 11}, {15, 12}, {19, 13}, {21, 16},
                                {20, 17}, {25, 19}, {22, 4},  {23, 0},  {14, 0},  {18, 0}};
} // namespace

TFElementBonus::TFElementBonus(u32 itemIndexValue, u32 subtypeValue, u8 blipFlag, u16 stateValue)
    : TFElementObject(kKindWord, blipFlag, subtypeValue)
{
    // A constructor cannot answer false, and a missing template would leave little more than the
    // item index set, so the factories look the template up first.
    InitFromTemplate(itemIndexValue, stateValue);
}

u32 TFElementBonus::ItemOfKind(u16 bonusKind)
{
    if (bonusKind < 12)
        return kKinds[bonusKind].item;
    // Relic kinds map straight on: 12 gives 26, 15 gives 29 and 18 gives 32.
    return bonusKind < kBonusKindCount ? 26u + (bonusKind - 12u) : 0u;
}

u32 TFElementBonus::SubtypeOfKind(u16 bonusKind)
{
    return bonusKind < 12 ? kKinds[bonusKind].subtype : 0;
}

u32 TFElementBonus::SubtypeOfItem(u32 item)
{
    for (const KindRow& row : kKinds)
        if (row.item == item)
            return row.subtype;
    // Relics end here, but 0 does not prove an item unlisted, since three rows carry subtype 0
    // themselves.
    return 0;
}

u32 TFElementBonus::ItemOfAction(u32 action)
{
    switch (action)
    {
    case PCActionBow:
        return ItemBonusArrows;
    case PCActionPurse:
        return ItemBonusPurses;
    case PCActionStone:
        return ItemBonusStones;
    case PCActionApple:
        return ItemBonusApples;
    case PCActionAle:
        return ItemBonusAle;
    case PCActionEat:
    case PCActionGuzzle:
        return ItemBonusLegOfLamb;
    case PCActionHeal:
        return ItemBonusPlants;
    case PCActionNet:
        return ItemBonusNets;
    case PCActionWasp:
        return ItemBonusWaspNests;
    default:
        return ItemNone;
    }
}

TFElementBonus* TFElementBonus::FromAction(u32 action, u8 blipFlag, u16 count)
{
    const u32 item = ItemOfAction(action);
    if (!TFElementObjectTemplate::GetItemTemplate(static_cast<i32>(item)))
        return nullptr;
    // The action itself becomes the subtype, so piles for eating and guzzling stay distinct though
    // they share one item.
    return new TFElementBonus(item, action, blipFlag, count);
}

TFElementBonus* TFElementBonus::FromKind(u16 bonusKind, u8 blipFlag, u16 stateValue)
{
    const u32 item = ItemOfKind(bonusKind);
    if (!TFElementObjectTemplate::GetItemTemplate(static_cast<i32>(item)))
        return nullptr;
    return new TFElementBonus(item, SubtypeOfKind(bonusKind), blipFlag, stateValue);
}

TFElementBonus* TFElementBonus::FromItem(u32 item, u8 blipFlag, u16 stateValue)
{
    if (!TFElementObjectTemplate::GetItemTemplate(static_cast<i32>(item)))
        return nullptr;
    return new TFElementBonus(item, SubtypeOfItem(item), blipFlag, stateValue);
}

bool TFElementBonus::InitFromTemplate(u32 item, u16 stateValue)
{
    // Has to be set before SetState, which recognises the gold and the shield by it.
    itemIndex = item;
    const TFElementObjectTemplate* from = TFElementObjectTemplate::GetItemTemplate(static_cast<i32>(item));
    if (!from)
        return false;
    CopyFromTemplate(1, *from);
    SetState(stateValue);
    RandomizeFrame();
    return true;
}

void TFElementBonus::SetState(u16 value)
{
    if (itemIndex == kRansomGold)
    {
        static constexpr u16 kAmounts[5] = {100, 500, 1000, 2500, 5000};
        // For the gold, 1 to 5 choose a fixed amount, so 3 stores 1000; a value such as 700 is
        // taken as the amount itself.
        state = value >= 1 && value <= 5 ? kAmounts[value - 1] : value;
        return;
    }
    if (itemIndex == kShield)
    {
        // Looks 1 to 5 become animations 190 to 194; other values are used as the animation number
        // directly. The state below still keeps the value as given.
        animation = value >= 1 && value <= 5 ? 189u + value : value;
        PlayLook(animation);
    }
    state = value;
}

bool TFElementBonus::Update()
{
    sprite->Animate(0);
    CheckDiscovery();
    return true;
}

void TFElementBonus::CheckDiscovery()
{
    if (!blip || !inWorld)
        return;
    const TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return;
    const VXGeoVector3D b = GetPlacement().worldPoint;
    const u32 n = engine->pcs.Size() % 256;
    const float range = static_cast<float>(engine->sightRange);
    for (u32 i = 0; i < n; ++i)
    {
        auto* pc = dynamic_cast<TFElementActorHuman*>(engine->pcs[i]);
        // Dead, knocked-out or absent PCs discover nothing.
        if (!pc || pc->IsDead() || pc->IsKnockedOut() || !pc->inWorld)
            continue;
        VXGeoVector3D eye;
        pc->GetEyePoint(eye, 0);
        const float f = pc->GetPosture() == PostureOnLifter ? 1.3f : 1.0f;
        // The y distance is scaled back from the isometric view before it is combined with x and
        // z.
        const float dx = b.x - eye.x, dy = (b.y - eye.y) * TFPositionInterface::kInverseIsometricFactor,
                    dz = b.z - eye.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // The factor multiplies the squared range, so 1.3 lengthens the reach by about 14 percent:
        // a range of 100 becomes roughly 114. The line of sight is checked only for PCs within
        // range, and counts as free without a grid.
        if (range * range * f > d2 && (!grid || grid->IsLineOfSightFree(b, eye, 2)))
        {
            blip = 0;
            return;
        }
    }
}

bool TFElementBonus::HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode)
{
    if (!inWorld || !actor)
        return false;
    const TFEngine* engine = TFEngine::GetInstance();
    if (engine && engine->selection.GetCount() > 1)
        return false;
    if (mode == HitInteract && actor->GetFightWord() == 0)
    {
        if (itemIndex == kShield)
            return false;
        if (IsRelic())
            if (TFCampaign* campaign = TFCampaign::GetInstance())
                if (!campaign->GetMissions().empty() && campaign->GetCurrentMission() == &campaign->GetMissions().front())
                    return false;
    }
    return TFElementObject::HitTest(point, actor, mode);
}

bool TFElementBonus::CanBePickedUpBy(TFElementActorPC* pc)
{
    if (itemIndex == kClover)
        if (TFCampaign* campaign = TFCampaign::GetInstance())
            if (campaign->GetValue(0) >= 10)
                return false;
    return TFElementObject::CanBePickedUpBy(pc);
}

TFElementBonus* TFElementBonus::LoadBonusRecord(VXFile& file)
{
    TFHunkReader in(file);
    in.CheckCount(1, kRecordSize, "bonus records");
    // The reads must keep the record's order: kind, state, then placement.
    const u16 bonusKind = in.U16();
    const u16 stateValue = in.U16();
    const LevelPlacement at = ReadPlacement(in);
    if (bonusKind >= kBonusKindCount)
        ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Broken level, bonus (%d,%d) of unknown kind %u !", at.x,
                    at.y, bonusKind);
    const u32 item = ItemOfKind(bonusKind);
    if (!TFElementObjectTemplate::GetItemTemplate(static_cast<i32>(item)))
        ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Broken level, bonus (%d,%d): item %u has no template !",
                    at.x, at.y, item);
    // The bonus starts as a blip. The unique_ptr frees it if placing throws; after release the
    // caller owns it.
    auto bonus = std::make_unique<TFElementBonus>(item, SubtypeOfKind(bonusKind), 1, stateValue);
    bonus->PlaceOnLevel(at, "Bonus");
    return bonus.release();
}
