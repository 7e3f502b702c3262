// The rider's charge: he picks an enemy whose corridor is free, gallops past him, runs out on free
// ground and turns back for the next pass.

#include "game/ai/TFArtificialMalignity.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

// Keeps the present target while he is fit to be charged, otherwise takes the first seen enemy
// with a free corridor. On false neither state, target nor movement has changed, and the caller
// must choose another attack.
bool TFArtificialMalignity::StartRiderCharge()
{
    TFMapLocation out{0.0f, 0.0f, nullptr, 0};
    u8 close = 0;
    TFElement* enemy = personTarget.Get();
    const bool current = enemy && !enemy->IsDead() && !TFElementActorHuman::IsDown(enemy) &&
                         enemy->GetPosture() != 18 && IsChargeCorridorFree(enemy, out, close);
    if (!current)
    {
        TFElement* chosen = nullptr;
        for (const TFElementHandle& handle : seenEnemies)
        {
            TFElement* e = handle.Get();
            // The present target has just failed the test above and is not tried again.
            if (!e || e == enemy)
                continue;
            if (IsChargeCorridorFree(e, out, close))
            {
                chosen = e;
                break;
            }
        }
        if (!chosen)
            return false;
        enemy = chosen;
        personTarget.Set(enemy);
    }
    targetLocation = GetElementLocation(enemy, 0);
    owner->LookAt(enemy);
    // close is set when the passing point is under 80 units away; the approach is then skipped and
    // the pass begins at once, with the remark. Both branches ride to the same end point.
    if (!close)
    {
        SetState(AIStateAttacking, SubstateAttackingRiderChargingApproaching);
        MoveTo(out, 0x4001, 1.0f);
    }
    else
    {
        owner->LookAt(nullptr);
        PlayRemark(RemarkCharge, 0);
        SetState(AIStateAttacking, SubstateAttackingRiderChargingPassing);
        MoveTo(out, 0xC001, 1.0f);
    }
    return true;
}

bool TFArtificialMalignity::FindGallopDirection(TFMapLocation& out)
{
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    if (!grid)
        return false;
    TFPositionInterface& placement = Actor().GetPlacement();
    const TFMapLocation here = GetElementLocation(&Actor(), 0);
    // Length counts before direction: a free run of 500 one step to the side beats 490 straight
    // ahead. Only at equal length does straight ahead come first.
    for (int length = 500; length >= 20; length -= 10)
        for (int k : {0, 1, -1})
        {
            VXGeoVector2D v;
            // The mask wraps the sixteen directions, so 0 - 1 becomes 15.
            v.SetDirection16(static_cast<u8>((placement.direction + k) & 15), kIso);
            const VXGeoPoint2D to(here.x + v.x * static_cast<float>(length), here.y + v.y * static_cast<float>(length));
            if (grid->CanMoveStraight(placement.mapPoint, to, placement.layer, placement.GetFootprint(0)))
            {
                out = here;
                out.x = to.x;
                out.y = to.y;
                return true;
            }
        }
    return false;
}

// With no enemy in view he rides to targetLocation, where StartRiderCharge last recorded the
// target. The refresh must come first, or the choice would rest on the old list.
void TFArtificialMalignity::ContinueRiderCharge()
{
    RefreshSeenEnemies();
    if (seenEnemies.IsEmpty())
    {
        SetState(AIStateAttacking, SubstateAttackingRiderChargingApproachingBlindly);
        MoveTo(targetLocation, 1, 1.0f);
    }
    else
        TakeCombatDecision();
}
