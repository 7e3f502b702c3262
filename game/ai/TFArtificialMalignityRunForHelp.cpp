// A soldier who gives way in a fight runs to a building full of comrades to fetch them: the count
// of those who could answer and the choice of the building.

#include "game/ai/TFArtificialMalignity.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/characters/TFActorPassageUser.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorBuilding.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace run_for_help
{

// A building is entered through its own doors of type 1; the building's type has no say in it.
TFSectorBuilding* BuildingBehind(const TFPassage* entrance)
{
    if (!entrance || entrance->kind != TFPassage::kDoor)
        return nullptr;
    const auto* door = static_cast<const TFDoor*>(entrance);
    return door->type == 1 ? dynamic_cast<TFSectorBuilding*>(door->owner) : nullptr;
}

} // namespace run_for_help
} // namespace

u16 TFArtificialMalignity::CountAlertableSoldiers(const TFPassage* entrance)
{
    const TFSectorBuilding* house = run_for_help::BuildingBehind(entrance);
    if (!house)
        return 0;
    const u16 side = Actor().GetSide();
    u16 count = 0;
    for (TFElement* element : house->occupants)
    {
        TFArtificialMalignity* mind = SoldierMindOf(element);
        TFElementActorHuman* human = HumanOf(element);
        if (mind && human && human->GetSide() == side && mind->GetRank() == RankSoldier &&
            human->IsAvailableToAI() && count < 65535)
            ++count;
    }
    return count;
}

bool TFArtificialMalignity::RunToAlertSoldiers(const TFMapLocation& danger)
{
    owner->LookAt(nullptr);
    targetLocation = danger;
    const TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    if (!grid)
        return false;
    TFElementActorHuman& actor = Actor();
    const TFPositionInterface& here = actor.GetPlacement();
    const TFActorPassageUser passer(&actor);
    const TFPassageUser* user = &passer;
    double best = 4294967296.0;
    TFSectorBuilding* chosen = nullptr;
    TFPassage* chosenDoor = nullptr;
    TFMapLocation entrance{0.0f, 0.0f, nullptr, 0};
    for (TFSectorBuilding* house : grid->GetBuildings())
    {
        if (!house || (user && !house->CanEnter(*user)))
            continue;
        for (TFPassage* passage : house->doors)
        {
            if (run_for_help::BuildingBehind(passage) != house)
                continue;
            // Two soldiers are not worth the run.
            const u16 alertable = CountAlertableSoldiers(passage);
            if (alertable <= 2)
                continue;
            if (user && !passage->CanPass(1, *user, 0, 0, 0))
                continue;
            const bool aOutside = passage->sectorA != house;
            const VXGeoPoint2D outer = aOutside ? passage->pointA : passage->pointB;
            const u16 innerLayer = aOutside ? passage->layerB : passage->layerA;
            double cost = std::max(std::fabs(outer.x - here.mapPoint.x), std::fabs(outer.y - here.mapPoint.y));
            if (innerLayer != here.layer)
                cost += 1000.0;
            // The more soldiers wait inside, the farther the run is worth.
            const double score = cost / alertable;
            if (score < best)
            {
                best = score;
                chosen = house;
                chosenDoor = passage;
                entrance = TFMapLocation{outer.x, outer.y, aOutside ? passage->sectorA : passage->sectorB,
                                         aOutside ? passage->layerA : passage->layerB};
            }
        }
    }
    if (!chosen)
        return false;
    building = chosen;
    buildingEntry = chosenDoor;
    SetState(AIStateFleeing, SubstateFleeingRunToAlertSoldiers);
    MoveTo(entrance, 1, 1.0f);
    return true;
}
