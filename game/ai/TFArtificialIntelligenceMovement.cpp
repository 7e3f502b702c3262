// The AI's movements and turns (always through sequence elements), the shared default
// substates (post, hiding, panic), the common return to duty and the places of a flight.

#include "game/ai/TFArtificialIntelligence.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFOrder.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/characters/TFActorPassageUser.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSeekPoint.h"
#include "game/world/TFTacticLists.h"

#include <cmath>

namespace
{

// Every heading computed from a map vector in these functions uses this scale, so the resulting
// sixteenths can be compared with one another.
constexpr float kMapY = TFPositionInterface::kIsometricFactor;
// The action code of a path's checkpoint: the place at which each leg of a path begins.
constexpr u32 kPathCheckpoint = 2;

float PlaneDistance(const TFMapLocation& a, const TFMapLocation& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Movement flags of the AI to the movement element's own.
u32 ElementFlagsOf(u16 flags)
{
    // Bits without a test here are dropped, and MoveTo adds 0x200 and 0x1000 itself. Flags 0x415,
    // for instance, give 0x01 for 0x04 and 0x40 for 0x400, so 0x41.
    u32 element = 0;
    if (flags & 0x04)
        element |= 0x01;
    if (flags & 0x02)
        element |= 0x10;
    if (flags & 0x400)
        element |= 0x40;
    if (flags & 0x4000)
        element |= 0x4000;
    return element;
}

// A route through the level's passages leads from the actor to the target.
bool CanReachFrom(TFElement& actor, const TFMapLocation& from, const TFMapLocation& target)
{
    // Matching sectors settle the question before the grid is asked, so this answer holds even
    // when there is no grid.
    if (from.sector == target.sector)
        return true;
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    // A start sector that is null or no motion area leaves this null, and the target then counts
    // as unreachable.
    const auto* area = dynamic_cast<const TFSectorMotionArea*>(from.sector);
    const TFActorPassageUser passer(dynamic_cast<const TFElementActorHuman*>(&actor));
    const TFPassageUser* user = &passer;
    if (!grid || !area || !user)
        return false;
    TFIndexedList<TFPassage*> route;
    // Just the verdict is used; the route is dropped on return, and MoveTo has the sequence work
    // out its own path afterwards.
    return grid->FindRoute(route, *user, VXGeoPoint2D(from.x, from.y), *area, VXGeoPoint2D(target.x, target.y),
                           target.sector, 0);
}

} // namespace

// Null gives a default location. With useMovementTarget set, a walking actor is placed at the end
// of his walk, so callers that need the spot where he stands pass 0.
TFMapLocation TFArtificialIntelligence::GetElementLocation(TFElement* element, u8 useMovementTarget)
{
    TFMapLocation location;
    if (!element)
        return location;
    auto* actor = dynamic_cast<TFElementActor*>(element);
    if (useMovementTarget && actor && actor->IsMoving())
    {
        // Where its walk leads: the destination of the running walk, else of its order.
        if (auto* walk = dynamic_cast<TFSequenceElementMovement*>(actor->currentElement))
        {
            location.x = walk->destination.x;
            location.y = walk->destination.y;
            // A walk without a destination sector keeps its x and y but borrows both sector and
            // layer from the present placement, so that the two still belong together.
            location.sector = walk->destinationSector ? walk->destinationSector : actor->GetPlacement().sector;
            location.layer = walk->destinationSector ? walk->destinationLayer : actor->GetPlacement().layer;
            return location;
        }
    }
    TFElement* place = element;
    // In posture 16 with a carrier set, the carrier's placement is used in place of the human's
    // own.
    if (auto* human = dynamic_cast<TFElementActorHuman*>(element); human && human->posture == 16 && human->carrier)
        place = human->carrier;
    place->GetPlacement().GetLocation(location);
    // The layer is unsigned, so a negative one appears as a huge value: 0xFFFF reads as -1 here
    // and becomes 0. MoveTo would refuse such a layer in a target.
    if (static_cast<i16>(location.layer) < 0)
        location.layer = 0;
    return location;
}

VXGeoVector2D TFArtificialIntelligence::GetFacingVector(TFElement* actor)
{
    VXGeoVector2D facing;
    facing.SetDirection16(static_cast<u8>(actor->GetPlacement().direction & 15), kMapY);
    return facing;
}

// Shifts the target to where the owner's footprint fits. On failure the target keeps its old
// value, and MoveTo reports it as out of reach.
bool TFArtificialIntelligence::MoveTargetToFreeGround(TFMapLocation& target)
{
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    if (!grid)
        return false;
    // The footprint is laid around the target, the grid pushes that box clear of obstacles, and
    // its centre becomes the new target: x from 90 to 110 gives 100.
    VXGeoBoundingBox2D box = Actor().GetPlacement().GetFootprint(0) + VXGeoVector2D(target.x, target.y);
    if (!grid->ExtractBoxFromObstacles(box, target.layer))
        return false;
    target.x = (box.min.x + box.max.x) * 0.5f;
    target.y = (box.min.y + box.max.y) * 0.5f;
    return true;
}

// True means that he is on his way or has already arrived, not that the walk is over. Each false
// return sets couldntReachPending, so a caller with a fallback of its own must clear that flag, as
// Flee and GoBackToDuty do.
bool TFArtificialIntelligence::MoveTo(const TFMapLocation& requested, u16 flags, float speedFactor)
{
    TFMapLocation target = requested;
    // Target and flags are remembered as requested, before the shift to free ground and the
    // civilian mask below alter the working copies.
    movementTarget = target;
    movementValueA = flags;
    TFElementActorHuman& actor = Actor();
    if ((flags & 0x200) && !MoveTargetToFreeGround(target))
    {
        couldntReachPending = 1;
        return false;
    }
    // The mask clears 0x02, 0x800, 0x1000, 0x4000 and 0x8000, so a civilian always takes the
    // branch without 0x800 further down.
    if (IsCivilian())
        flags &= 0x27FD;
    // MoveNear's mark is good for one move: it is read and cleared here, so that a later plain
    // MoveTo does not inherit the stop distance.
    const u8 nearRadius = speedOverride;
    speedOverride = 0;
    // Already there: the arrival comes at once, or after the handling that asked for it.
    auto arrived = [&]()
    {
        // Outside any handling nobody would look at the pending flag, so the event is handled
        // right here, before MoveTo returns. Callers must therefore set their new state before
        // they call MoveTo, or the arrival would be judged by the old one.
        if (Global().nesting == 0)
        {
            TFStimulus reached(EventReachPoint);
            HandleEvent(&reached);
        }
        else
            reachedPending = 1;
        return true;
    };
    const TFMapLocation here = GetElementLocation(&actor, 1);
    const float d = PlaneDistance(here, target);
    // An actor without an order is given code 283, which the next test accepts.
    const u32 order = actor.currentOrder ? actor.currentOrder->code : 283;
    // A post with a low or standing posture is excluded: he may be on the spot already and still
    // need the turn and posture elements appended below for flag 0x20.
    if (d < 5.0f && !postLowState && !postStandState && (order == 3 || order == 140 || order == 283))
        return arrived();
    // Near enough is measured from where the owner stands: a walk already heading for the target
    // has not brought him within the radius yet, and a new approach to the same point would
    // otherwise count as arrived from anywhere on the way.
    const float fromStand = PlaneDistance(GetElementLocation(&actor, 0), target);
    // Comparing squares avoids a root: with a radius of 70 and 60 still to go, 4900 >= 3600 counts
    // as arrived. The layer must match too, since a point directly above or below is close on the
    // map alone.
    if ((flags & 0x80) && static_cast<float>(speedValue) * speedValue >= fromStand * fromStand &&
        target.layer == here.layer)
        return arrived();
    const TFEngine* engine = TFEngine::GetInstance();
    const float width = engine ? engine->mapSize.x : 0.0f;
    const float height = engine ? engine->mapSize.y : 0.0f;
    // The condition is written as a negated "inside", so a coordinate that is not a number is
    // refused as well. The borders count as outside, and without an engine the size is 0 and no
    // target passes.
    if (!(target.x > 0.0f && target.y > 0.0f && target.x < width && target.y < height) || !target.sector ||
        static_cast<i16>(target.layer) < 0)
    {
        couldntReachPending = 1;
        return false;
    }
    // Flag 0x10 asks for the route check before anything is built, so an unreachable target fails
    // at once.
    if ((flags & 0x10) && !CanReachFrom(actor, here, target))
    {
        couldntReachPending = 1;
        return false;
    }
    // Without that check, a target in another sector or layer loses 0x04, and ElementFlagsOf then
    // leaves 0x01 out of the element flags.
    if (!(flags & 0x10) && (here.sector != target.sector || here.layer != target.layer))
        flags &= ~0x04;
    TFSequenceManager* manager = Manager();
    if (!manager)
    {
        couldntReachPending = 1;
        return false;
    }
    auto* sequence = new TFSequence();
    u16 level = 1;
    u32 elementFlags = ElementFlagsOf(flags);
    const u32 stance = actor.actionState;
    auto add = [&](TFSequenceElement* element)
    {
        // Each element added gets the next level, starting at 1, which replaces the 0 given to its
        // constructor.
        element->level = level++;
        element->AddToSequence(sequence);
    };
    if (!(flags & 0x800))
    {
        // The action state decides what must come before the walk: states 7 to 11 get action 51
        // first, state 15 gets 139, and others need neither.
        if (stance >= 7 && stance <= 11)
            add(new TFSequenceElementGeneric(0, 51, &actor));
        else if (stance == 15)
            add(new TFSequenceElementGeneric(0, 139, &actor));
    }
    else
    {
        // With 0x800 the rule is reversed: states 7 to 11 are kept as they are, and any other
        // state is brought there by action 50 first.
        if (stance < 7 || stance > 11)
        {
            auto* draw = new TFSequenceElementGeneric(0, 50, &actor);
            draw->SetParam(0x21, 0);
            draw->SetParam(0x18, 0);
            draw->SetParamBool(0x22, false);
            add(draw);
        }
        elementFlags |= 0x200;
    }
    if (flags & 0x1000)
        elementFlags |= 0x1000;
    // States 12 to 14 get action 107 whether or not 0x800 is set, after any element added above
    // and before the walk.
    if (stance >= 12 && stance <= 14)
        add(new TFSequenceElementGeneric(0, 107, &actor));
    const u32 walkStyle = (flags & 1) ? WalkStyleRun : WalkStyleWalk;
    // The distance is the radius that MoveNear left in speedValue; a plain move has 0 and goes to
    // the point itself.
    const float stop = (flags & 0x80) || nearRadius ? static_cast<float>(speedValue) : 0.0f;
    const VXGeoPoint2D destination(target.x, target.y);
    // One straight walk is enough within a sector and layer; anything else goes through passages
    // and is left to the sequence's path building.
    if (here.sector == target.sector && here.layer == target.layer)
    {
        auto* walk = new TFSequenceElementMovement(0, 20, &actor, walkStyle, destination, nullptr, stop, elementFlags);
        walk->destinationSector = target.sector;
        walk->destinationLayer = target.layer;
        walk->speedFactor = speedFactor;
        add(walk);
    }
    else
    {
        TFPathMovementRequest request;
        request.actor = &actor;
        request.walkStyle = walkStyle;
        request.start.point = VXGeoPoint2D(here.x, here.y);
        request.start.sector = here.sector;
        request.start.layer = here.layer;
        request.destination.point = destination;
        request.destination.sector = target.sector;
        request.destination.layer = target.layer;
        request.stopDistance = stop;
        request.flags = elementFlags;
        request.speedFactor = speedFactor;
        // The sequence has not been launched yet, so it still belongs to this function and must be
        // freed here along with what was added to it.
        if (!sequence->AddPathMovement(level, request))
        {
            delete sequence;
            couldntReachPending = 1;
            return false;
        }
    }
    if (flags & 0x20)
    {
        // He faces along the last stretch of his way: from the far side of the last passage a
        // path crosses (its last checkpoint), from where he is within one sector.
        VXGeoPoint2D from(here.x, here.y);
        for (const TFSequenceElement* element : sequence->elements)
            if (const auto* leg = dynamic_cast<const TFSequenceElementMovement*>(element);
                leg && leg->actionCode == kPathCheckpoint)
                from = leg->destination;
        VXGeoVector2D stretch(target.x - from.x, target.y - from.y);
        // The turn and the posture action come after the walk in the sequence, so he takes up his
        // post facing the way he came.
        auto* turn = new TFSequenceElementGeneric(0, 26, &actor);
        turn->SetParam(0, stretch.GetDirection16(kMapY));
        add(turn);
        add(new TFSequenceElementGeneric(0, postStandState ? 144 : 122, &actor));
    }
    // After Launch the sequence is the manager's and is not touched again here; an empty one is
    // freed instead of launched.
    if (sequence->elements.empty())
        delete sequence;
    else
        manager->Launch(sequence);
    // An action with code 23 would otherwise keep running in front of the sequence just launched.
    if (actor.GetCurrentActionCode() == 23)
        actor.InterruptCurrentAction();
    return true;
}

// Sets the one-shot mark and the radius, then lets MoveTo do the work. Flag 0x80 makes MoveTo both
// accept him as arrived inside the radius and stop the walk at that distance.
bool TFArtificialIntelligence::MoveNear(const TFMapLocation& target, u16 radius, u16 flags)
{
    speedOverride = 1;
    walkOverride = (flags & 0x40) ? 0 : 1;
    // Deep in a chain of events the approach narrows; it never becomes negative.
    const u32 nesting = Global().nesting;
    // Up to 9 the radius is kept; from 10 on it shrinks by one percent per level, so 70 becomes 63
    // at 10 and 35 at 50. From 100 on it is 0, because the unsigned difference would wrap around.
    if (nesting > 9)
        radius = nesting >= 100 ? 0 : static_cast<u16>(radius * (100 - nesting) / 100);
    speedValue = radius;
    return MoveTo(target, static_cast<u16>(flags | 0x80), 1.0f);
}

bool TFArtificialIntelligence::TurnTowardVector(const VXGeoVector2D& vector, u8 run)
{
    return TurnToDirection(vector.GetDirection16(kMapY), run);
}

// Compares in sixteenths of a circle and always returns true; completion is reported by EventDone,
// at once, through donePending or after the launched turn.
bool TFArtificialIntelligence::TurnToDirection(u8 direction, u8 run)
{
    TFElementActorHuman& actor = Actor();
    if ((actor.GetPlacement().direction & 15) == (direction & 15) && actor.actionState <= 1)
    {
        // Nothing to turn: done after the handling that asked, or at once outside any handling
        // (a program step on its timer), where no completion would ever follow.
        if (Global().nesting == 0)
        {
            TFStimulus done(EventDone);
            HandleEvent(&done);
        }
        else
            donePending = 1;
        return true;
    }
    // A walk still running would go on steering him, so it is ended before the turn is launched.
    if (dynamic_cast<TFSequenceElementMovement*>(actor.currentElement))
        owner->CancelActionsFromAI();
    LaunchAction(run ? 28 : 26, direction & 15);
    return true;
}

bool TFArtificialIntelligence::TurnTowardPoint(float x, float y, u8 run)
{
    const TFMapLocation here = GetElementLocation(&Actor(), 0);
    return TurnTowardVector(VXGeoVector2D(x - here.x, y - here.y), run);
}

// The location is a copy, so the changes to y stay in here. Height -1 has the height computed from
// the place; any other value is added to y, so y 200 with height 30 aims at 230.
bool TFArtificialIntelligence::TurnToward(TFMapLocation location, i16 height, u8 run)
{
    if (height == -1)
    {
        const VXGeoVector3D lifted = ComputeLocationHeight(location);
        location.y = lifted.y;
    }
    else
        location.y += static_cast<float>(height);
    const VXGeoVector3D& me = Actor().GetPlacement().worldPoint;
    return TurnTowardVector(VXGeoVector2D(location.x - me.x, location.y - me.y), run);
}

// Turns him and then plays action 119 in the same direction, as two levels of one sequence. Unlike
// TurnToDirection it launches even when he already faces that way, and it does nothing without a
// manager.
void TFArtificialIntelligence::LookAt(const TFMapLocation& location)
{
    TFSequenceManager* manager = Manager();
    if (!manager)
        return;
    const TFMapLocation here = GetElementLocation(&Actor(), 0);
    const u8 direction = VXGeoVector2D(location.x - here.x, location.y - here.y).GetDirection16(kMapY);
    auto* sequence = new TFSequence();
    auto* turn = new TFSequenceElementGeneric(1, 26, &Actor());
    turn->SetParam(0, direction);
    turn->AddToSequence(sequence);
    auto* look = new TFSequenceElementGeneric(2, 119, &Actor());
    look->SetParam(0, direction);
    look->AddToSequence(sequence);
    manager->Launch(sequence);
}

void TFArtificialIntelligence::LookAtActor(TFElement* actor, u32 mode)
{
    if (!actor)
        return;
    // For a walking actor this is the end of his walk, so the owner turns to where the actor is
    // heading.
    const TFMapLocation location = GetElementLocation(actor, 1);
    TurnToward(location, static_cast<i16>(actor->z), static_cast<u8>(mode));
}

// The danger point must be stored before Flee runs, because the search for a hiding place and the
// later panic steps read it from the member.
u8 TFArtificialIntelligence::FleeFrom(float x, float y, u8 panicRuns, u32 level)
{
    dangerPoint = VXGeoPoint2D(x, y);
    return Flee(panicRuns, 1, level);
}

// Tries a building first, away from the danger if asked, then one in any direction, and falls back
// to panic runs when none can be reached.
u8 TFArtificialIntelligence::Flee(u8 panicRuns, u8 away, u32 level)
{
    // Must be read before SetState below changes the substate; it decides later whether a new
    // panic begins.
    const bool alreadyFleeing = substate == SubstateFleeingPanic || substate == SubstateFleeingRunToDoor;
    fleeFromDanger = away;
    TFMapLocation entrance;
    TFSectorBuilding* hiding = nullptr;
    if (away)
    {
        hiding = FindHidingPlace(&dangerPoint, 0, entrance);
        if (!hiding)
        {
            // With no building away from the danger, direction stops mattering for the search and
            // for the panic steps that may follow.
            fleeFromDanger = 0;
            hiding = FindHidingPlace(nullptr, 0, entrance);
        }
    }
    else
        hiding = FindHidingPlace(nullptr, 0, entrance);
    AbortMacro();
    SetEmoticon(3);
    if (hiding)
    {
        if (IsCivilian())
            PlayRemark(RemarkHelp, 0);
        SetState(AIStateFleeing, SubstateFleeingRunToDoor);
        SetAlertLevel(level, 0);
        panicRunsLeft = 0;
        bool moved = MoveTo(entrance, 1, 1.0f);
        // The failure is dealt with here, so the flag is cleared before it can turn into an event.
        // If the first choice was limited to the side away from the danger, a second search
        // without that limit follows.
        if (couldntReachPending)
        {
            couldntReachPending = 0;
            moved = false;
            if (fleeFromDanger)
            {
                fleeFromDanger = 0;
                if (FindHidingPlace(nullptr, 0, entrance))
                {
                    moved = MoveTo(entrance, 1, 1.0f);
                    if (couldntReachPending)
                        couldntReachPending = 0, moved = false;
                    else
                        return moved ? 1 : 0;
                }
            }
        }
        else
            return moved ? 1 : 0;
    }
    bool panic = !alreadyFleeing;
    if (away)
    {
        const TFMapLocation here = GetElementLocation(&Actor(), 0);
        const VXGeoVector2D toDanger(dangerPoint.x - here.x, dangerPoint.y - here.y);
        // A positive dot product means less than a quarter turn between his facing and the danger,
        // so even a flight already under way starts over as panic.
        if (GetFacingVector(&Actor()).DotProduct(toDanger) > 0.0f)
            panic = true; // the danger lies ahead
    }
    if (panic)
    {
        SetState(AIStateFleeing, SubstateFleeingPanic);
        PlayRemark(IsCivilian() ? RemarkHelp : RemarkLetUsFetchHelp, 0);
        SetAlertLevel(level, 0);
        // The reach-point event sent below makes PanicStep count one run off at once. The extra
        // one makes up for it: 3 asked is stored as 4 and stands at 3 when the first run starts.
        panicRunsLeft = static_cast<u8>(panicRuns + 1);
        TFStimulus start(EventReachPoint);
        return HandleEvent(&start) ? 1 : 0;
    }
    // The flight under way goes on, and its remaining runs can be raised but not cut: 3 left with
    // 2 asked stays 3, with 5 asked becomes 5.
    panicRunsLeft = std::max(panicRunsLeft, panicRuns);
    return panicRuns;
}

// Returns the building with the cheapest door, or null. A null point turns the danger test off;
// entrance, and inside if given, are written just when a door is accepted.
TFSectorBuilding* TFArtificialIntelligence::FindHidingPlace(const VXGeoPoint2D* point, u8 restrict,
                                                            TFMapLocation& entrance, TFMapLocation* inside)
{
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    if (!grid)
        return nullptr;
    // Levels mark no building as a refuge or store of its own: with the restrict flag (an archer
    // fetching arrows) any other building serves, as without it; the current one never does.
    (void)restrict;
    const TFMapLocation here = GetElementLocation(&Actor(), 0);
    const TFActorPassageUser passer(&Actor());
    const TFPassageUser* user = &passer;
    TFSectorBuilding* best = nullptr;
    u32 bestCost = 65432;
    for (TFSectorBuilding* house : grid->GetBuildings())
    {
        // Entered through its doors of type 1, whatever the building's own type (no level sets it).
        if (house == here.sector || (user && !house->CanEnter(*user)))
            continue;
        // For side 1 a building with a PC among its occupants is no refuge.
        if (Actor().GetSide() == 1)
        {
            bool pcInside = false;
            for (TFElement* occupant : house->occupants)
                pcInside = pcInside || (occupant && (occupant->kind & 15) == ElementPC);
            if (pcInside)
                continue;
        }
        for (TFPassage* passage : house->doors)
        {
            if (passage->kind != TFPassage::kDoor || static_cast<TFDoor*>(passage)->type != 1)
                continue;
            // The outer side is the one not inside the building.
            const bool aOutside = passage->sectorA != house;
            const VXGeoPoint2D outer = aOutside ? passage->pointA : passage->pointB;
            // A door in the half plane of the danger is skipped: from (0,0) with the danger at
            // (100,0), a door at (50,50) gives 5000 and drops out, while (0,80) gives 0 and stays.
            if (point && VXGeoVector2D(outer.x - here.x, outer.y - here.y)
                                 .DotProduct(VXGeoVector2D(point->x - here.x, point->y - here.y)) > 0.0f)
                continue; // toward the danger
            TFSector* outerSector = aOutside ? passage->sectorA : passage->sectorB;
            const u16 outerLayer = aOutside ? passage->layerA : passage->layerB;
            u32 cost = static_cast<u32>(std::hypot(outer.x - here.x, outer.y - here.y));
            // Straight distance hides the detour through passages, so another sector or layer
            // costs 300 more: a door 200 away there costs 500 and loses to one 450 away in his own
            // sector.
            if (outerSector != here.sector || outerLayer != here.layer)
                cost += 300;
            if (static_cast<u16>(cost) < bestCost)
            {
                bestCost = static_cast<u16>(cost);
                best = house;
                entrance = TFMapLocation{outer.x, outer.y, outerSector, outerLayer};
                if (inside)
                    *inside = aOutside ? TFMapLocation{passage->pointB.x, passage->pointB.y, passage->sectorB,
                                                       passage->layerB}
                                       : TFMapLocation{passage->pointA.x, passage->pointA.y, passage->sectorA,
                                                       passage->layerA};
            }
        }
    }
    return best;
}

// Takes the cheapest seek point. Another sector and the direction of the danger add to the cost
// but exclude nothing, so a poor refuge is still found when there is no better one.
TFSeekPoint* TFArtificialIntelligence::FindFleeSeekPoint()
{
    const TFMapLocation here = GetElementLocation(&Actor(), 0);
    TFSeekPoint* best = nullptr;
    u32 bestCost = 65535;
    for (const auto& point : TFTacticLists::SeekPoints())
    {
        u32 cost = static_cast<u32>(std::hypot(point->x - here.x, point->y - here.y));
        if (point->sector != here.sector)
            cost += 1000;
        if (fleeFromDanger && VXGeoVector2D(point->x - here.x, point->y - here.y)
                                      .DotProduct(VXGeoVector2D(dangerPoint.x - here.x, dangerPoint.y - here.y)) > 0.0f)
            cost += 5000;
        if (cost < bestCost)
        {
            bestCost = cost;
            best = point.get();
        }
    }
    return best;
}

// Replaces the location with a random seek point that lies nearer to it than the owner does; with
// none it returns false and leaves the location alone.
bool TFArtificialIntelligence::PickSeekPointNear(TFMapLocation& location)
{
    const TFMapLocation here = GetElementLocation(&Actor(), 0);
    const float d = PlaneDistance(here, location);
    std::vector<TFSeekPoint*> nearer;
    for (const auto& point : TFTacticLists::SeekPoints())
    {
        float to = std::hypot(point->x - location.x, point->y - location.y);
        // Another layer counts as 100 farther: with the owner 250 away, a point at 180 qualifies
        // on the same layer but not on another, where it counts as 280.
        if (point->layer != location.layer)
            to += 100.0f;
        if (to < d)
            nearer.push_back(point.get());
    }
    if (nearer.empty())
        return false;
    location = nearer[TFRandom::Below(static_cast<u32>(nearer.size()))]->GetLocation();
    return true;
}

// Needs low <= high, since the clamp below is undefined otherwise.
i16 TFArtificialIntelligence::RandomSpread(u32 mode, i16 low, i16 high)
{
    const i32 span = high - low;
    const i32 centre = low + span / 2;
    auto spread = [&](float share, float back)
    {
        const i32 k = static_cast<i32>(static_cast<float>(span) * share);
        i32 r = 0;
        // A narrow span gives k = 0, and the remainder by zero must be avoided; a span of 5 in
        // mode 1 then yields a fixed value. Adding three draws makes middle values more frequent
        // than the ends.
        if (k >= 1)
            for (int i = 0; i < 3; ++i)
                r += TFRandom::Next() % k;
        const i32 value = centre - static_cast<i32>(static_cast<float>(span) * back) + r;
        return static_cast<i16>(std::clamp<i32>(value, low, high));
    };
    switch (mode)
    {
    case 0:
        // High itself is not reached, and an empty span returns low because a remainder by 0 is
        // undefined.
        return span == 0 ? low : static_cast<i16>(low + TFRandom::Next() % span);
    case 1:
        // For 0 to 100, k is 16 and the base 50 - 25, so results run from 25 up to 70.
        return spread(0.166f, 0.25f);
    case 2:
        // For 0 to 100, k is 33 and the base 0, so results reach up to 96.
        return spread(0.333f, 0.5f);
    case 3:
        return static_cast<i16>(centre);
    default:
        return 0;
    }
}

// Drops the alert and what was being tracked, then picks one duty in this order: follow the chief,
// stand at the post, resume the route. Bit 1 of flags keeps the emoticon.
void TFArtificialIntelligence::GoBackToDuty(u32 flags)
{
    SetAlertLevel(0, 0);
    if (!(flags & 1))
        SetEmoticon(0);
    path.ClearTrack();
    reconReport.Clear();
    if (owner->listCounter == 0)
        thirdPerson.Clear();
    if (TFElement* chief = groupChief.Get())
    {
        auto* chiefAI = Of(chief);
        if (chiefAI && chiefAI->owner->IsFreeToFollow() && owner->IsFreeToFollow())
        {
            SetState(AIStateDefault, SubstateDefaultGoToChief);
            if (MoveNear(GetElementLocation(chief, 1), 70, 0))
                return;
            // The chief cannot be reached, so the failure is cleared and he goes on to his own
            // duty as if he had no chief.
            couldntReachPending = 0;
        }
    }
    if (!onPath)
    {
        const TFMapLocation post = owner->GetPost();
        const TFMapLocation here = GetElementLocation(&Actor(), 0);
        const u32 stand = Actor().posture;
        // Already on the spot in the posture the post asks for, he stays as he is; a new MoveTo
        // would take him through turn and posture again.
        if (((postLowState && stand == 8) || (postStandState && stand == 24)) && PlaneDistance(here, post) < 3.0f)
        {
            SetState(AIStateDefault, SubstateDefaultOnPost);
            SetAITimer(static_cast<u32>(GetRandomDutyDelay()));
            return;
        }
        // The state comes before the move because MoveTo may deliver the arrival before it
        // returns. Flag 0x20 adds the final turn and posture for posts that need one.
        SetState(AIStateDefault, SubstateDefaultGoToPost);
        MoveTo(post, (postLowState || postStandState) ? 0x20 : 0, 1.0f);
        return;
    }
    ResumeRouteAtNearest();
}

void TFArtificialIntelligence::ResumeRouteAtNearest()
{
    // The route goes on at its waypoint nearest to the owner.
    const TFWayPointSet* set = path.GetSet();
    // With no waypoints he counts as arrived, and the pending flag lets the route's arrival
    // handling decide what follows.
    if (!set || set->empty())
    {
        SetState(AIStateDefault, SubstateDefaultGoToRoute);
        reachedPending = 1;
        return;
    }
    const TFMapLocation here = GetElementLocation(&Actor(), 0);
    u32 nearest = 0;
    float best = 0.0f;
    for (u32 i = 0; i < set->size(); ++i)
    {
        const float d = PlaneDistance(here, GetWayPointLocation((*set)[i].get()));
        // The first waypoint seeds the comparison, and on a tie the lower index wins. The distance
        // is straight and ignores sectors.
        if (i == 0 || d < best)
            best = d, nearest = i;
    }
    path.SetCurrentWayPoint(static_cast<u8>(nearest));
    SetState(AIStateDefault, SubstateDefaultGoToRoute);
    MoveToWaypoint((*set)[nearest].get(), walkingFlags);
}

// Runs the shared substates as a chain, for instance walk to post, turn, stand, wait on the timer.
// It returns true for each event, including those the present substate ignores.
bool TFArtificialIntelligence::HandleDefaultSubstate(const TFStimulus* event)
{
    const u32 id = event->eventId;
    switch (substate)
    {
    case SubstateDefaultGoToPost:
        if (id == EventReachPoint)
        {
            SetState(AIStateDefault, SubstateDefaultGoToPostTurn);
            TurnTowardVector(owner->postDirection, 0);
        }
        return true;
    case SubstateDefaultGoToPostTurn:
        if (id == EventDone)
        {
            // The posture is taken up only once the turn is done.
            if (postLowState)
                Actor().SetPosture(8);
            else if (postStandState)
                Actor().SetPosture(24);
            SetState(AIStateDefault, SubstateDefaultOnPost);
            SetAITimer(static_cast<u32>(GetRandomDutyDelay()));
        }
        return true;
    case SubstateDefaultOnPost:
        // The timer is set again only if no idle action started.
        if (id == EventTimer && !TryIdleAction())
            SetAITimer(static_cast<u32>(GetRandomDutyDelay()));
        return true;
    case SubstateDefaultGoToRoute:
    case SubstateDefaultGoToRouteTurn:
    case SubstateDefaultEnRoute:
    case SubstateDefaultInMacroWaitingForDone:
        ArriveAtWaypoint(event);
        return true;
    case SubstateFleeingRunToHide:
    case SubstateFleeingRunToDoor:
        if (id == EventReachPoint)
        {
            // The flight ends here: he faces the danger point, all marks are cleared so that
            // actors can be noticed anew, and a timer of 500 or more brings him back to duty.
            SetState(AIStateFleeing, SubstateFleeingHiding);
            SetAlertLevel(1, 0);
            SetEmoticon(0);
            TurnTowardPoint(dangerPoint.x, dangerPoint.y, 0);
            owner->ClearDetectableMarks(nullptr);
            SetAITimer(500 + static_cast<u32>(TFRandom::Next() % 500));
        }
        return true;
    case SubstateFleeingHiding:
        if (id == EventTimer)
            ReturnToDuty(0);
        return true;
    case SubstateFleeingPanic:
        // PanicStep tells the two events apart: an arrival leads to the next run, a failure to a
        // seek point.
        if (id == EventReachPoint || id == EventCouldntReachPoint)
            PanicStep(event);
        return true;
    default:
        return true;
    }
}

// Each arrival uses up one run and starts the next in a fresh direction; at zero he hides and
// waits for the timer that ends the flight.
void TFArtificialIntelligence::PanicStep(const TFStimulus* event)
{
    if (panicRunsLeft == 0)
    {
        SetState(AIStateFleeing, SubstateFleeingHiding);
        if (fleeFromDanger)
            TurnTowardPoint(dangerPoint.x, dangerPoint.y, 0);
        else
            TurnToDirection(static_cast<u8>(TFRandom::Next() % 16), 0);
        SetEmoticon(0);
        SetAlertLevel(1, 0);
        owner->ClearDetectableMarks(nullptr);
        SetAITimer(500 + static_cast<u32>(TFRandom::Next() % 500));
        return;
    }
    const TFMapLocation here = GetElementLocation(&Actor(), 0);
    if (event->eventId == EventReachPoint)
    {
        --panicRunsLeft;
        i32 direction;
        if (!fleeFromDanger)
            direction = TFRandom::Next() % 16;
        else
        {
            direction = VXGeoVector2D(here.x - dangerPoint.x, here.y - dangerPoint.y).GetDirection16(kMapY);
            // The first run swerves by a quarter turn, to the side given by the flag bit, with up
            // to 3 sixteenths of scatter; later runs head away from the danger with up to 2.
            if (!panicRunStarted)
            {
                direction += (Actor().flagBytes[0] & 1) ? 4 : -4;
                direction += TFRandom::Next() % 7 - 3;
            }
            else
                direction += TFRandom::Next() % 5 - 2;
        }
        VXGeoVector2D run;
        // The sum can leave 0 to 15 on either side, and the remainder of a negative number is
        // negative: -5 becomes 11 here.
        run.SetDirection16(static_cast<u8>(((direction % 16) + 16) % 16), 1.0f);
        run = run * static_cast<float>(50 + TFRandom::Next() % 120);
        panicRunStarted = 1;
        TFMapLocation target = here;
        target.x += run.x;
        target.y += run.y;
        // Flag 0x10 is in both values, so a blocked run fails at once and comes back as a failure
        // that sends him to a seek point. The last run goes without 0x400.
        MoveTo(target, panicRunsLeft ? 0x415 : 0x15, 1.0f);
        return;
    }
    // Cleared so that the next run in the open swerves like a first one.
    panicRunStarted = 0;
    TFSeekPoint* refuge = FindFleeSeekPoint();
    if (!refuge)
    {
        SendEvent(EventReachPoint);
        return;
    }
    MoveTo(refuge->GetLocation(), panicRunsLeft ? 0x401 : 1, 1.0f);
    if (couldntReachPending)
    {
        couldntReachPending = 0;
        // At least one run is left here, since zero returned above. Using one up for the failure
        // keeps repeated failures from going on without end: they lead to hiding.
        --panicRunsLeft;
        SendEvent(EventReachPoint);
    }
}
