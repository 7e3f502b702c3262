// A recruit of the band who leaves the map instead of fighting on: the run to the nearest map
// exit and the walk out through it.

#include "game/ai/TFArtificialMalignity.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

#include <algorithm>
#include <cmath>

namespace
{

// Takes an actor to the nearest map exit and out through it. RunToLeaveMap stores the index of the
// chosen exit in leaveExit, where 65535 means none, and starts the run with a timer.
// ArriveAtMapExit launches the final walk once the actor is close enough, and otherwise renews the
// move and the timer. Both use the grid returned here, the engine's own if there is an engine.
const TFFastFindGrid* LeavingGrid()
{
    const TFEngine* engine = TFEngine::GetInstance();
    return engine ? &engine->grid : TFFastFindGrid::GetInstance();
}

// The larger axis distance, so (30, 40) gives 40.
float ExitDistance(const VXGeoPoint2D& a, float x, float y)
{
    return std::max(std::fabs(a.x - x), std::fabs(a.y - y));
}

} // namespace

bool TFArtificialMalignity::RunToLeaveMap()
{
    building = nullptr;
    buildingEntry = nullptr;
    leaveExit = 65535;
    const TFFastFindGrid* grid = LeavingGrid();
    if (!grid)
        return false;
    const VXGeoPoint2D at = Actor().GetPlacement().mapPoint;
    double best = 4294967296.0;
    const std::vector<TFMapExit>& exits = grid->GetMapExits();
    // The bound keeps a real index from equalling the mark for no exit.
    for (size_t i = 0; i < exits.size() && i < 65535; ++i)
    {
        const double d = ExitDistance(at, exits[i].place.x, exits[i].place.y);
        if (d < best)
        {
            best = d;
            leaveExit = static_cast<u16>(i);
        }
    }
    if (leaveExit == 65535)
        return false;
    SetState(AIStateFleeing, SubstateFleeingFellHandRunToLeaveMap);
    MoveTo(exits[leaveExit].place, 1, 1.0f);
    SetAITimer(30);
    // False here differs from the case without exits: the fleeing state and the timer are already
    // set.
    if (couldntReachPending)
    {
        couldntReachPending = 0;
        return false;
    }
    return true;
}

void TFArtificialMalignity::ArriveAtMapExit()
{
    const TFFastFindGrid* grid = LeavingGrid();
    if (!grid || leaveExit >= grid->GetMapExits().size())
    {
        // A loaded game does not keep the chosen exit: the nearest one is taken again.
        RunToLeaveMap();
        return;
    }
    const TFMapExit& exit = grid->GetMapExits()[leaveExit];
    TFElementActorHuman& actor = Actor();
    // Within a square reaching 10 units each way, the actor counts as arrived.
    if (ExitDistance(actor.GetPlacement().mapPoint, exit.place.x, exit.place.y) < 10.0f)
    {
        SetState(AIStateFleeing, SubstateFleeingFellHandLeaveMap);
        if (TFSequenceManager* manager = Manager())
            manager->LaunchElement(new TFSequenceElementMovement(1, 20, &actor, 10, exit.outerPoint, nullptr, 0.0f, 2));
        return;
    }
    MoveTo(movementTarget, 1, 1.0f);
    SetAITimer(30);
}
