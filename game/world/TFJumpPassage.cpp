/*
 * Joins two paired jump lines into a passage and registers it with the motion areas at its ends.
 * The constructor copies owners and layers from the lines, so both must be set before it runs.
 */
#include "game/world/TFJumpPassage.h"

#include "game/world/TFJumpLine.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFSectorMotionArea.h"

#include <cmath>

TFJumpPassage::TFJumpPassage(TFJumpLine* b, TFJumpLine* a) : lineB(b), lineA(a)
{
    kind = kJump;
    pointB = lineB->GetMiddle();
    pointA = lineA->GetMiddle();
    sectorB = lineB->GetStartArea();
    layerB = lineB->layer;
    sectorA = lineA->GetStartArea();
    layerA = lineA->layer;
    // A line without a start area leaves its end unregistered.
    if (sectorB)
        lineB->GetStartArea()->AddDoor(this, 0);
    if (sectorA)
        lineA->GetStartArea()->AddDoor(this, 1);
    // Middles 30 and 40 units apart on the axes cost 50 + 200 = 250; even the shortest jump costs
    // 200.
    cost = std::hypot(pointB.x - pointA.x, pointB.y - pointA.y) + 200.0f;
}

bool TFJumpPassage::CanPass(u8 direction, const TFPassageUser& user, u8 firstHop, u32 defaultResult, u32) const
{
    if (!user.IsPlayerCharacter() || !user.HasAbility(22))
        return false;
    // A nonzero direction tests the deepDrop flag of lineB, 0 that of lineA.
    const TFJumpLine* line = direction ? lineB : lineA;
    if (!line->deepDrop)
        return true;
    return firstHop ? user.GetMovementType() == 16 : defaultResult != 0;
}
