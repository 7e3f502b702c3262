// The AI's level start: the program-wide values, every NPC's start, and the level data the AI
// reads later (waypoint programs, bushes, seek points at building doors, NPCs inside buildings);
// the seek points of the 'HOLE' records; the height of a map location; the initial actions.

#include "game/characters/TFElementActorNPC.h"
#include "game/ai/TFArtificialIntelligence.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFBushMarker.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFSeekLocation.h"
#include "game/world/TFSeekPoint.h"
#include "game/world/TFSightObstacle.h"
#include "game/world/TFTacticLists.h"

#include <algorithm>
#include <cmath>

namespace
{

// The end of a building door that lies inside the building, and the other one.
bool InnerIsB(const TFPassage& door, const TFSector* building)
{
    // When sectorA is not the building, B is taken as the inner end without checking sectorB. A
    // door with the building on both sides counts A as inner.
    return door.sectorA != building;
}

// The height of the floor of a motion area under a point (0 without one).
float FloorHeightAt(TFSector* sector, float x, float y)
{
    auto* area = dynamic_cast<TFSectorMotionArea*>(sector);
    // The cast also yields null for a null sector, so callers may pass a location without a sector
    // and get 0.
    if (!area)
        return 0.0f;
    TFSightObstacle* floor = area->GetFloorAt(VXGeoPoint2D(x, y));
    return floor ? TFPositionInterface::FloorHeight(&floor->topPlane, x, y) : 0.0f;
}

} // namespace

// The result puts the floor height into both y and z: a location at (100, 200) over a floor of
// height 30 comes back as (100, 230, 30). Without a usable floor the height is 0 and y is
// unchanged. The second parameter is ignored.
VXGeoVector3D TFArtificialIntelligence::ComputeLocationHeight(const TFMapLocation& location, u8)
{
    float h = 0.0f;
    TFSector* sector = location.sector;
    // The whole mask must be present; a sector with only some of its bits keeps height 0.
    if (sector && (sector->kind & kWalkableMotionArea) == kWalkableMotionArea)
    {
        if (sector->kind & TF_SECTOR_BUILDING)
        {
            // Inside a building the floor is the one outside its door, taken at the point.
            if (auto* house = dynamic_cast<TFSectorMotionArea*>(sector))
                for (TFPassage* door : house->doors)
                {
                    const bool innerB = InnerIsB(*door, sector);
                    const VXGeoPoint2D& inner = innerB ? door->pointB : door->pointA;
                    // The larger of the two axis distances is compared, so the test is a square
                    // and not a circle. With the inner end at (100, 100), a point at (115, 119)
                    // matches and one at (121, 100) does not.
                    if (std::max(std::fabs(inner.x - location.x), std::fabs(inner.y - location.y)) < 20.0f)
                    {
                        TFSector* outer = innerB ? door->sectorA : door->sectorB;
                        const VXGeoPoint2D& at = innerB ? door->pointA : door->pointB;
                        auto* area = dynamic_cast<TFSectorMotionArea*>(outer);
                        TFSightObstacle* floor = area ? area->GetFloorAt(at) : nullptr;
                        // The floor is looked up at the door's outer end, because the location
                        // itself lies in the building's sector. The first matching door decides,
                        // even if it has no floor and leaves the height at 0.
                        h = floor ? TFPositionInterface::FloorHeight(&floor->topPlane, location.x, location.y) : 0.0f;
                        break;
                    }
                }
        }
        else
            h = FloorHeightAt(sector, location.x, location.y);
    }
    return VXGeoVector3D(location.x, location.y + h, h);
}

// Existing points are offered the record first, newest to oldest, and the first one whose MoveTo
// accepts it ends the search. A new point is made only when every one refuses.
void TFArtificialIntelligence::AddSeekPoint(const TFSeekLocation& record)
{
    auto& points = TFTacticLists::SeekPoints();
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        if ((*it)->MoveTo(record))
            return;
    auto point = std::make_unique<TFSeekPoint>(record);
    // The id is taken before the push, so it equals the point's position in the list, starting at
    // 0.
    point->id = static_cast<u32>(points.size());
    points.push_back(std::move(point));
}

void TFArtificialIntelligence::SetUpLevel()
{
    Globals& g = Global();
    TFEngine* engine = TFEngine::GetInstance();
    const u16 n = engine ? static_cast<u16>(engine->npcs.Size()) : 0;
    g.viewConeColours[0] = 0x64FF96;
    g.viewConeColours[1] = 0x00C8FF;
    g.viewConeColours[2] = 0x0050FF;
    TFElementActorNPC::SetViewConeColours(g.viewConeColours[0], g.viewConeColours[1], g.viewConeColours[2]);
    g.nesting = 0;
    g.levelsPastNesting = 0;
    g.sideFlags[0] = g.sideFlags[1] = 0;
    g.invisibility = 0;
    // Cleared ahead of the NPC starts because ApplyInitialAction adds buildings to this list; the
    // loop near the end of this method then empties it.
    g.buildingSetUp.Clear();
    TFFastFindGrid* grid = engine ? &engine->grid : TFFastFindGrid::GetInstance();
    if (TFHikingGuide* guide = engine ? &engine->hikingGuide : nullptr; guide && grid)
        guide->LinkToBuildings(*grid);
    // The waypoint programs are level data: each is checked once before any NPC runs one.
    CheckWaypointPrograms();
    // Without an engine n is 0, so the loop body never touches the null pointer. Elements without
    // an AI are skipped.
    for (u16 i = 0; i < n; ++i)
        if (TFArtificialIntelligence* ai = Of(engine->npcs[i]))
            ai->Start();
    g.levelValueA = g.levelValueB = 0;
    g.showAttributes = 0;
    auto& bushes = TFTacticLists::Bushes();
    for (size_t i = 0; i < bushes.size(); ++i)
    {
        TFBushMarker& bush = *bushes[i];
        TFMapLocation place{bush.point.x, bush.point.y, bush.sector,
                            bush.sector ? static_cast<u16>(bush.sector->layer) : static_cast<u16>(0)};
        const VXGeoVector3D lifted = ComputeLocationHeight(place);
        // Only z gets the extra 32, while y already carries the floor height. A bush on a floor of
        // height 10 is displayed at z 42.
        bush.displayPoint = VXGeoVector3D(lifted.x, lifted.y, lifted.z + 32.0f);
        bush.index = static_cast<u16>(i);
    }
    while (!g.buildingSetUp.IsEmpty())
    {
        TFSectorBuilding* house = *g.buildingSetUp.GetAt(0);
        // The pointer was copied out first, so removing the entry is harmless to the numbering
        // below. Numbers restart at 0 for each building, and only NPCs with an AI use one up: a
        // hero followed by two such NPCs gives 0 and 1.
        g.buildingSetUp.RemoveAt(0);
        u16 number = 0;
        for (TFElement* occupant : house->occupants)
            if (occupant && (occupant->kind & 15) == ElementNPC)
                if (TFArtificialIntelligence* ai = Of(occupant))
                    ai->buildingIndex = number++;
    }
    if (!grid)
        return;
    for (const auto& point : TFTacticLists::SeekPoints())
        for (TFPassage* passage : grid->GetDoors())
        {
            // The kind is tested before the cast, which is what makes reading the door's type
            // valid.
            if (passage->kind != TFPassage::kDoor || static_cast<TFDoor*>(passage)->type != 1)
                continue;
            if (std::max(std::fabs(passage->pointA.x - point->x), std::fabs(passage->pointA.y - point->y)) > 5.0f)
                continue;
            point->x = passage->pointB.x;
            point->y = passage->pointB.y;
            point->sector = passage->sectorB;
            point->layer = passage->layerB;
            // Stopping here matters, because the point now has new coordinates and a later door
            // near them would move it a second time. Example: a point at (203, 98) is within 5 of
            // pointA (200, 100) and takes over pointB with its sector and layer.
            break;
        }
}

// Returns true when the NPC may go on to its route, which PlaceAtStart uses to decide whether to
// set it walking. Special postures and NPCs in buildings return false.
bool TFArtificialIntelligence::ApplyInitialAction()
{
    postLowState = postStandState = pathFlagC = 0;
    TFElementActorHuman& actor = Actor();
    TFSector* sector = actor.GetPlacement().sector;
    // Tested before the switch, so the initial action has no effect on an NPC that starts in a
    // building.
    if (sector && (sector->kind & TF_SECTOR_BUILDING))
    {
        pathFlagC = 1;
        SetState(AIStateDefault, SubstateDefaultHomeSweetHome);
        if (auto* house = dynamic_cast<TFSectorBuilding*>(sector))
            Global().buildingSetUp.AddUnique(house);
        return false;
    }
    auto dutyDelay = [this]() { SetAITimer(static_cast<u32>(GetRandomDutyDelay())); };
    auto posture = [&actor](u32 stance, u32 word)
    {
        actor.SetPostureAndActionState(stance, word);
        actor.LaunchIdleElement();
    };
    switch (initialAction)
    {
    case 0:
    case 1:
    case 3:
        SetState(AIStateDefault, SubstateDefaultOnPost);
        dutyDelay();
        return true;
    case 45:
    case 47:
        SetState(AIStateSleeping, SubstateSleepingForever);
        actor.StoreHealth(0);
        posture(initialAction == 45 ? 13 : 12, 0);
        owner->deadAtStart = 1;
        return false;
    case 48:
        SetState(AIStateSleeping, SubstateSleepingUnconscious);
        actor.KnockOut(300, nullptr, 0);
        posture(3, 0);
        return false;
    case 159:
        SetState(AIStateDefault, SubstateDefaultOnPost);
        dutyDelay();
        posture(8, 0);
        // This flag, like postStandState for action 270, makes TryIdleAction refuse, so the NPC
        // does not break its posture to look around.
        postLowState = 1;
        return false;
    case 162:
        SetState(AIStateSleeping, SubstateSleepingNapping);
        owner->ResetViewMode();
        posture(16, 1);
        SetEmoticon(4);
        return false;
    case 270:
        SetState(AIStateDefault, SubstateDefaultOnPost);
        posture(24, 0);
        postStandState = 1;
        return false;
    default:
        SetState(AIStateDefault, SubstateDefaultOnPost);
        dutyDelay();
        // An unknown action is logged but treated like 0, 1 and 3, so the NPC still gets a post, a
        // timer and its route. Only the low 16 bits of the number are printed.
        Report("Actor at (%f, %f): Initial action %u not supported by AI.", static_cast<double>(actor.x),
               static_cast<double>(actor.y), initialAction & 0xFFFF);
        return true;
    }
}
