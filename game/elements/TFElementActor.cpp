/*
 * Holds the actor's small state rules and queries: sector and posture setters, tests on what it is
 * doing, and the arbitration between a running and an offered sequence element. The placement
 * behind the sprite supplies position, sector and facing, while posture and action state are words
 * of the actor itself and are set together where a stance needs both. The arbitration is a pure
 * table lookup on two priorities; its answers are the TFPriorityDecision values.
 */
#include "game/elements/TFElementActor.h"

#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequence.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"

namespace
{
// Rows: the running element's priority; columns: the offered element's.
constexpr u8 kDecisions[11][11] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 3, 2, 2, 2, 1, 1, 1, 1, 1}, {1, 1, 0, 2, 2, 2, 1, 1, 1, 1, 1},
    {0, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 3, 3, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 3, 1, 1, 3, 1, 1, 1, 1, 1},
    {1, 2, 3, 3, 3, 2, 1, 1, 1, 1, 1}, {3, 2, 3, 3, 3, 2, 3, 3, 3, 0, 0}, {2, 2, 3, 3, 3, 2, 3, 2, 3, 0, 0},
    {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
};
} // namespace

TFElementActor::TFElementActor(u32 kindWord, u8 blipFlag) : TFElement(kindWord, blipFlag)
{
    machine.InitializeExtensionsOnce();
    pathFinder = Services().pathFinder;
    // The running engine is asked only when the service record has no pathfinder. With neither,
    // the pointer stays null, which ExecuteMovement tests before it files a request.
    if (!pathFinder && TFEngine::GetInstance())
        pathFinder = TFEngine::GetInstance()->pathFinder.get();
}

TFElementActor::~TFElementActor() = default;

void TFElementActor::GetMotionVector(VXGeoVector2D& out)
{
    out = GetPlacement().mapDirection;
}

// A destination of (0, 0) counts as none. At map point (10, 20) a destination of (10, 20) or (0,
// 0) answers false, and (10, 21) answers true.
bool TFElementActor::IsMoving()
{
    const TFPositionInterface& p = GetPlacement();
    const VXGeoPoint2D& d = p.destination;
    return !(d.x == p.mapPoint.x && d.y == p.mapPoint.y) && !(d.x == 0.0f && d.y == 0.0f);
}

void TFElementActor::SetSector(u16 newLayer, TFSector* sector)
{
    TFPositionInterface& p = GetPlacement();
    p.layer = newLayer;
    p.sector = sector;
}

void TFElementActor::SetPostureAndActionState(u32 newPosture, u32 state)
{
    SetPosture(newPosture);
    actionState = state;
}

void TFElementActor::GetFacingVector(VXGeoVector2D& out) const
{
    out.SetDirection16(static_cast<u8>(GetPlacement().direction & 15), TFPositionInterface::kIsometricFactor);
}

void TFElementActor::SetPositionInterfacePoint(TFPositionInterface& placement, const VXGeoPoint2D& point)
{
    placement.SetMapPoint(point);
}

VXGeoPoint2D TFElementActor::GetPostureExtent(u32) const
{
    return GetPlacement().GetFootprint(0).max;
}

// slowDown matters only to the two fast states and fast only to the others, so StateMovingFast
// with both flags set becomes 2. States not listed keep their value.
void TFElementActor::NormaliseActionState(bool slowDown, bool fast)
{
    switch (actionState)
    {
    case StateRelaxed:
    case StateIdle:
    case StateMoving:
    case StateFlatAim:
    case StateHighAim:
    case StateAlertAim:
    case StateAlert:
    case StateListening:
        actionState = fast ? 3 : 2;
        break;
    case StateMovingFast:
        actionState = slowDown ? 2 : 3;
        break;
    case StateFight:
    case StateFightMoving:
    case StateGuard:
    case StateGuardCall:
    case StateAlertFight:
        actionState = fast ? 9 : 8;
        break;
    case StateFightMovingFast:
        actionState = slowDown ? 8 : 9;
        break;
    case StateHelpStance:
    case StateHelpStanceLow:
    case StateHelpMoving:
        actionState = 14;
        break;
    default:
        break;
    }
}

u32 TFElementActor::ComparePriorities(u32 currentPriority, u32 offeredPriority)
{
    if (currentPriority > 10)
        return PriorityReplace;
    if (offeredPriority > 10)
    {
        switch (currentPriority)
        {
        case 3: case 4: return PriorityRefuse;
        case 7: case 8: case 9: case 10: return PriorityReplace;
        default: return PriorityQueue;
        }
    }
    // Both priorities are 0 to 10 here, as the tests above require. Running 7 against offered 9
    // reads 0, refuse; running 9 against offered 7 reads 3, replace.
    return kDecisions[currentPriority][offeredPriority];
}

bool TFElementActor::IsIncapacitated() const
{
    if (posture == PostureOnLift || posture == PostureOnLiftLow || posture == PostureFalling)
        return true;
    const u32 code = GetCurrentActionCode();
    return code == ActionCrossDoor || code == ActionCarriedNoMore;
}

bool TFElementActor::IsCrossingDoor() const
{
    return GetCurrentActionCode() == ActionCrossDoor;
}
