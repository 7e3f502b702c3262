// A soldier who gives way in a fight runs to a building full of comrades to fetch them: the count
// of those who could answer and the choice of the building.

#include "game/ai/TFArtificialMalignity.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorBuilding.h"

#include <algorithm>
#include <cmath>

u16 TFArtificialMalignity::CountAlertableSoldiers(const TFSectorBuilding* house)
{
    if (!house || house->buildingType != 1)
        return 0;
    const u16 side = Actor().GetSide();
    u16 count = 0;
    for (TFElement* element : house->occupants)
    {
        TFArtificialMalignity* mind = SoldierMindOf(element);
        TFElementActorHuman* human = HumanOf(element);
        if (mind && human && human->GetSide() == side && mind->GetRank() == 0 && human->IsAvailableToAI() &&
            count < 65535)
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
    const auto* user = dynamic_cast<const TFPassageUser*>(&actor);
    double best = 4294967296.0;
    TFSectorBuilding* chosen = nullptr;
    TFMapLocation entrance{0.0f, 0.0f, nullptr, 0};
    for (TFSectorBuilding* house : grid->GetBuildings())
    {
        if (!house || house->buildingType != 1 || (user && !house->CanEnter(*user)))
            continue;
        // Two soldiers are not worth the run.
        const u16 alertable = CountAlertableSoldiers(house);
        if (alertable <= 2)
            continue;
        for (TFPassage* passage : house->doors)
        {
            if (!passage || passage->kind != TFPassage::kDoor || static_cast<TFDoor*>(passage)->type != 1)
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
                entrance = TFMapLocation{outer.x, outer.y, aOutside ? passage->sectorA : passage->sectorB,
                                         aOutside ? passage->layerA : passage->layerB};
            }
        }
    }
    if (!chosen)
        return false;
    building = chosen;
    SetState(AIStateFleeing, 229);
    MoveTo(entrance, 1, 1.0f);
    return true;
}
