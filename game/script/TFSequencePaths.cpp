// The path builders of a sequence: a walk to a place becomes the legs between the passages of
// the route to it, with checkpoints that cancel the rest when the walker strays.

#include "game/script/TFSequence.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFActorPassageUser.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/elements/TFElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceOwnerCalls.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpPassage.h"
#include "game/world/TFKindPassageUser.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFSectorLift.h"
#include "game/world/TFSectorDoor.h"
#include "game/world/TFSectorMotionArea.h"
#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXGeoVector2D.h"

namespace
{
// Action codes of the legs.
constexpr u32 kCheckpoint = 2;
constexpr u32 kPickLock = 10;
constexpr u32 kPassPassage = 19;
constexpr u32 kWalk = 20;
constexpr u32 kMoveInBuilding = 25;
constexpr u32 kTurnTo = 26;
constexpr u32 kPassDoorLeaves = 83;
constexpr u32 kWait = 160;
constexpr u32 kIdle = 161;
constexpr u32 kUseLift = 169;
// Remark of a PC that finds no way.
constexpr u16 kRemarkNoWay = 14;
// The PC ability that opens locked passages.
constexpr u32 kAbilityPickLock = 28;
// A checkpoint at a passage lets the walker be this far off (plus 5).
constexpr float kPassageStop = 10.0f;

bool IsBuilding(const TFSector* sector)
{
    return sector && (sector->kind & TF_SECTOR_BUILDING);
}

// The door whose floor sector this is, or null.
const TFDoor* DoorOf(const TFSector* sector)
{
    const auto* floor = sector && (sector->kind & TF_SECTOR_DOOR) ? dynamic_cast<const TFSectorDoor*>(sector) : nullptr;
    return floor ? floor->door : nullptr;
}

float SquareDistance(const VXGeoPoint2D& a, const VXGeoPoint2D& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}
} // namespace

void TFSequence::Add(TFSequenceElement* element, u16& level)
{
    element->level = level++;
    element->AddToSequence(this);
}

bool TFSequence::AddPathMovement(u16& level, const TFPathMovementRequest& request)
{
    return AddPath(level, request, false, VXGeoBoundingBox2D(), nullptr);
}

bool TFSequence::AddPathMovementVia(u16& level, const TFPathMovementRequest& request, const VXGeoBoundingBox2D& box,
                                    TFLine* boxObject)
{
    TFPathMovementRequest toBox = request;
    toBox.destination.point = VXGeoPoint2D((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2);
    toBox.approach = nullptr;
    return AddPath(level, toBox, true, box, boxObject);
}

bool TFSequence::AddPath(u16& level, const TFPathMovementRequest& request, bool viaBox, const VXGeoBoundingBox2D& box,
                         TFLine* boxObject)
{
    TFElement* actor = request.actor;
    auto finalWalk = [&](const VXGeoPoint2D& point) {
        TFSequenceElementMovement* walk =
            viaBox ? new TFSequenceElementMovement(0, kWalk, actor, request.walkStyle, box, boxObject,
                                                   request.stopDistance, request.flags)
                   : new TFSequenceElementMovement(0, kWalk, actor, request.walkStyle, point, request.approach,
                                                   request.stopDistance, request.flags);
        walk->speedFactor = request.speedFactor;
        Add(walk, level);
    };
    auto movement = [&](TFSequenceElementMovement* leg) {
        leg->speedFactor = request.speedFactor;
        Add(leg, level);
    };
    auto checkpoint = [&](TFSector* sector, const VXGeoPoint2D& point, float stop) {
        movement(new TFSequenceElementMovement(0, kCheckpoint, actor, sector, point, actor, stop, 0));
    };
    auto noWay = [&] {
        TFSequenceOwnerCalls::SpeakRemark(actor, kRemarkNoWay);
        return false;
    };

    // Standing on a passage, the walk starts from the end of it the actor stands at.
    TFSequencePlace start = request.start;
    if (const TFDoor* standing = DoorOf(start.sector))
    {
        const bool atA = SquareDistance(start.point, standing->pointA) <= SquareDistance(start.point, standing->pointB);
        start = atA ? TFSequencePlace{standing->pointA, standing->sectorA, standing->layerA}
                    : TFSequencePlace{standing->pointB, standing->sectorB, standing->layerB};
    }
    TFSector* current = start.sector;
    if (current != request.destination.sector)
        checkpoint(current, start.point, 0.0f);
    if (current == request.destination.sector)
    {
        finalWalk(request.destination.point);
        return true;
    }

    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    const auto* startArea = dynamic_cast<const TFSectorMotionArea*>(current);
    // A human meets the passages as itself (a PC's abilities open its jumps and locks); any other
    // element by its kind alone.
    const auto* human = dynamic_cast<const TFElementActorHuman*>(actor);
    const TFActorPassageUser humanUser(human);
    TFKindPassageUser kindUser(actor ? actor->kind : 0);
    const TFPassageUser* user = dynamic_cast<const TFPassageUser*>(actor);
    if (!user)
        user = human ? static_cast<const TFPassageUser*>(&humanUser) : &kindUser;
    TFIndexedList<TFPassage*> route;
    // The box walks let the search use what bit 1 of their flags allows. A door's own sector is
    // reached by the route through that door, which ends on its far side.
    const u32 mode = viaBox ? (request.flags & MoveDirect) : 0u;
    const TFDoor* goalDoor = viaBox ? nullptr : DoorOf(request.destination.sector);
    const bool found =
        grid && startArea &&
        (goalDoor ? grid->FindRouteToDoor(route, *user, start.point, *startArea, *goalDoor, mode)
                  : grid->FindRoute(route, *user, start.point, *startArea, request.destination.point,
                                    request.destination.sector, mode));
    if (!found)
        return noWay();

    const u16 firstLevel = level;
    // The legs up to the first jump of the route, that jump's included, say so.
    bool beforeJump = true;
    for (i32 i = 0; i < route.GetCount(); ++i)
    {
        TFPassage* passage = *route.GetAt(i);
        const bool fromA = passage->sectorA == current;
        const VXGeoPoint2D& nearPoint = fromA ? passage->pointA : passage->pointB;
        const VXGeoPoint2D& farPoint = fromA ? passage->pointB : passage->pointA;
        TFSector* nextSector = fromA ? passage->sectorB : passage->sectorA;
        const u32 flags = request.flags | (beforeJump ? static_cast<u32>(MoveBeforeJump) : 0u);
        if (passage->kind == TFPassage::kJump)
            beforeJump = false;
        if (!IsBuilding(current))
        {
            movement(new TFSequenceElementMovement(0, kWalk, actor, request.walkStyle, nearPoint, nullptr, 0.0f,
                                                   flags));
            checkpoint(nullptr, nearPoint, kPassageStop);
        }
        else
        {
            const u32 waitCode = viaBox ? kIdle : kWait;
            if (level > firstLevel)
            {
                auto* wait = new TFSequenceElementGeneric(0, waitCode, actor);
                wait->SetParam(2, 50);
                Add(wait, level);
            }
            auto* wait = new TFSequenceElementGeneric(0, waitCode, actor);
            wait->SetParam(2, TFRandom::Below(16) + TFRandom::Below(16));
            Add(wait, level);
            const VXGeoVector2D way(farPoint.x - nearPoint.x, farPoint.y - nearPoint.y);
            movement(new TFSequenceElementMovement(0, kMoveInBuilding, actor, nearPoint, current,
                                                   way.GetDirection16(1.0f), flags));
        }
        if (passage->kind == TFPassage::kDoor)
        {
            const auto* door = static_cast<const TFDoor*>(passage);
            if (user->IsPlayerCharacter() && door->pcLocked && user->HasAbility(kAbilityPickLock))
            {
                auto* turn = new TFSequenceElementGeneric(0, kTurnTo, actor);
                turn->SetParamPoint(8, farPoint);
                Add(turn, level);
                auto* pick = new TFSequenceElementGeneric(0, kPickLock, actor);
                pick->SetParamPassage(36, passage);
                Add(pick, level);
                return true;
            }
            if (nextSector && (nextSector->kind & TF_SECTOR_LIFT) && static_cast<TFSectorLift*>(nextSector)->liftType == 2)
            {
                auto* lift = new TFSequenceElementMovement(0, kUseLift, actor, nextSector, nearPoint, nullptr, 0.0f, 0);
                lift->passage = passage;
                movement(lift);
            }
            auto* pass = new TFSequenceElementMovement(0, kPassPassage, actor, request.walkStyle, flags);
            pass->passage = passage;
            movement(pass);
            checkpoint(nullptr, farPoint, kPassageStop);
        }
        else if (passage->kind == TFPassage::kJump)
        {
            // Over a jump: the line the walker leaves from, then the one it lands on.
            const auto* jump = static_cast<const TFJumpPassage*>(passage);
            auto* over = new TFSequenceElementGeneric(0, kPassDoorLeaves, actor);
            over->SetParamLayerObject(23, fromA ? jump->lineA : jump->lineB);
            over->SetParamLayerObject(24, fromA ? jump->lineB : jump->lineA);
            Add(over, level);
        }
        current = nextSector;
    }
    if (goalDoor)
        return true; // the route ends through the door: no leg beyond it
    if (!IsBuilding(current))
        finalWalk(request.destination.point);
    else if ((request.flags & MoveSeekTurnedWalk) && route.GetCount() > 0)
    {
        TFPassage* last = *route.GetAt(route.GetCount() - 1);
        const VXGeoPoint2D& end = last->sectorA == current ? last->pointA : last->pointB;
        finalWalk(end);
    }
    return true;
}
