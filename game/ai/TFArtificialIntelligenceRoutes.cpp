// Walking a route of waypoints and running the programs (waypoint commands) its waypoints carry.
//
// A program, little-endian: u16 number of direction entries (1 or 2); per entry u8 direction
// (1 forward, 2 backward) and u16 offset of a branch table; a branch table: u16 number of
// branches, per branch u8 weight (a percentage) and u16 offset of a command list; a command
// list: u16 length in bytes, then the commands (one byte each, some with u16 operands).
// Offsets count from the start of the program. SetUpLevel checks every program once, so the
// readers below only ever touch checked bytes; they still read 0 past the end.

#include "game/ai/TFArtificialIntelligence.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFWaypointScript.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFWayPoint.h"
#include "VXLibNG/ReportError.h"

#include <algorithm>
#include <cstdio>

namespace
{

// Bounded reads of a program.
u8 ProgramU8(const std::vector<u8>& data, u32 offset)
{
    // A 0 read past the end works as an empty count or length, so the loops built on it simply do
    // not run.
    return offset < data.size() ? data[offset] : 0;
}

u16 ProgramU16(const std::vector<u8>& data, u32 offset)
{
    // Low byte first: 0x34 0x12 gives 0x1234.
    return static_cast<u16>(ProgramU8(data, offset) | (ProgramU8(data, offset + 1) << 8));
}

// Operand bytes of each command code (0 to 16); other codes end the list.
u32 OperandBytes(u8 code)
{
    // These sizes must match the number of ProgramWord calls per command in
    // ExecuteWaypointCommands, two bytes a word. The checker and IsCommandListRest step through
    // lists with them, so a wrong size would make them take operands for commands.
    switch (code)
    {
    case WaypointGoTo:
    case WaypointTurn:
    case WaypointWait:
    case WaypointSwitchPath:
    case WaypointBend:
    case WaypointPatrolDirection:
        return 2;
    case WaypointCheckFor:
        return 4;
    case WaypointCheckForSync:
        return 6;
    default:
        return 0;
    }
}

[[noreturn]] void IllegalCommand(const char* text)
{
    // Meant for what shows only while an NPC runs the list, such as a civilian meeting a soldier's
    // command.
    ReportError(1, "TFartificialintelligence", __LINE__, "%s", text);
    std::abort(); // not reached: a fatal report ends the program
}

} // namespace

// Follows the offsets from header to branch tables to command lists, testing each bound before
// reading what lies behind it. On failure why and offset describe the first fault; on success both
// are left as they were. A waypoint with a script or without data has no program to check and
// passes.
bool TFArtificialIntelligence::CheckWaypointProgram(const TFWayPoint& waypoint, u32 setSize, u32 setCount,
                                                    std::string& why, u32& offset)
{
    const std::vector<u8>& data = waypoint.data;
    const u32 size = static_cast<u32>(data.size());
    auto fail = [&](u32 at, const char* reason)
    {
        offset = at;
        why = reason;
        return false;
    };
    if (waypoint.hasScript || size == 0)
        return true;
    if (size < 2)
        return fail(0, "the direction count is cut short");
    const u16 entries = ProgramU16(data, 0);
    if (entries != 1 && entries != 2)
        return fail(0, "a program has 1 or 2 direction entries");
    // One direction entry needs 5 bytes, two need 8.
    if (2u + entries * 3u > size)
        return fail(2, "the direction entries run past the program");
    for (u32 e = 0; e < entries; ++e)
    {
        // Entry e starts at 2 + 3e with its direction byte, so the table offsets sit at 3 and 6.
        const u32 table = ProgramU16(data, 3 + e * 3);
        if (table + 2u > size)
            return fail(3 + e * 3, "a branch table lies outside the program");
        const u16 branches = ProgramU16(data, table);
        // A table at 5 with two branches takes 2 + 6 bytes, so the program must have at least 13.
        if (table + 2u + branches * 3u > size)
            return fail(table, "the branches run past the program");
        for (u32 b = 0; b < branches; ++b)
        {
            const u32 entry = table + 2 + b * 3;
            const u32 list = ProgramU16(data, entry + 1);
            if (list + 2u > size)
                return fail(entry + 1, "a command list lies outside the program");
            const u32 length = ProgramU16(data, list);
            // One past the last command byte: a list at 11 with length 4 has its commands at 13 to
            // 16 and ends at 17.
            const u32 end = list + 2 + length;
            if (end > size)
                return fail(list, "a command list runs past the program");
            for (u32 at = list + 2; at < end;)
            {
                const u8 code = data[at];
                // Bytes behind an ending code are not checked, since execution drops the rest of
                // the list there too.
                if (code == WaypointNext || code > WaypointLastCommand)
                    break; // the list ends here
                const u32 operands = OperandBytes(code);
                // Tested before the operand is used, against the end of the list and not of the
                // program, so a command cannot borrow bytes from the next list.
                if (at + 1 + operands > end)
                    return fail(at, "a command's operands run past its list");
                // Read for every code, but the tests below use it just for codes that have
                // operands.
                const u16 value = ProgramU16(data, at + 1);
                if (code == WaypointGoTo && value >= setSize)
                    return fail(at, "command 2 names a waypoint the set does not have");
                if (code == WaypointSwitchPath && value >= setCount)
                    return fail(at, "command 8 names a waypoint set the level does not have");
                if ((code == WaypointTurn || code == WaypointPatrolDirection) && value >= 16)
                    return fail(at, "a direction is not below 16");
                // The look-out period is a byte: L / 10 + 1 must stay below 256.
                if ((code == WaypointCheckFor || code == WaypointCheckForSync) &&
                    ProgramU16(data, at + 3) >= 2550)
                    return fail(at, "a look value is not below 2550");
                at += 1 + operands;
            }
        }
    }
    return true;
}

// Tells whether cursor and count describe a point at which one of this waypoint's lists can be
// resumed. ProgramByte moves both by one per byte, so their sum stays at the end of the list: a
// list at 11 with length 4 starts as 13 and 4, and after a three-byte Wait stands at 16 and 1,
// both adding up to 17.
bool TFArtificialIntelligence::IsCommandListRest(const TFWayPoint& waypoint, u32 cursor, u32 count)
{
    const std::vector<u8>& data = waypoint.data;
    const u32 size = static_cast<u32>(data.size());
    if (waypoint.hasScript || size < 2)
        return false;
    const u32 entries = std::min<u32>(ProgramU16(data, 0), 2);
    for (u32 e = 0; e < entries; ++e)
    {
        const u32 table = ProgramU16(data, 3 + e * 3);
        const u32 branches = ProgramU16(data, table);
        for (u32 b = 0; b < branches && table + 2 + b * 3 + 3 <= size; ++b)
        {
            const u32 list = ProgramU16(data, table + 3 + b * 3);
            const u32 end = list + 2 + ProgramU16(data, list);
            // The sum singles out the list; the walk below then makes sure the cursor is on a
            // command and not inside its operands.
            if (end > size || cursor + count != end)
                continue;
            // The commands as the list runs them, up to the code that ends it.
            for (u32 at = list + 2; at <= end;)
            {
                // Compared before the end test, so a list run to its end, with count 0, is
                // accepted as well.
                if (at == cursor)
                    return true;
                if (at == end || data[at] == WaypointNext || data[at] > WaypointLastCommand)
                    break;
                at += 1 + OperandBytes(data[at]);
            }
        }
    }
    return false;
}

// Runs over every waypoint of every set and reports the first fault found with set, waypoint and
// offset. Without a hiking guide there is nothing to check.
void TFArtificialIntelligence::CheckWaypointPrograms()
{
    const TFHikingGuide* guide = TFHikingGuide::GetInstance();
    if (!guide)
        return;
    for (u16 s = 0; s < guide->GetSetCount(); ++s)
    {
        const TFWayPointSet& set = *guide->GetSet(s);
        for (u32 w = 0; w < set.size(); ++w)
        {
            std::string why;
            u32 offset = 0;
            if (!CheckWaypointProgram(*set[w], static_cast<u32>(set.size()), guide->GetSetCount(), why, offset))
                ReportError(1, "TFartificialintelligence", __LINE__,
                            "Broken waypoint program: set %u, waypoint %u, offset %u: %s", static_cast<unsigned>(s),
                            static_cast<unsigned>(w), static_cast<unsigned>(offset), why.c_str());
        }
    }
}

VXGeoPoint2D TFArtificialIntelligence::GetWaypointPoint(const TFWayPoint* waypoint)
{
    return VXGeoPoint2D(static_cast<float>(waypoint->x), static_cast<float>(waypoint->y));
}

TFMapLocation TFArtificialIntelligence::GetWayPointLocation(const TFWayPoint* waypoint)
{
    TFMapLocation location;
    location.x = static_cast<float>(waypoint->x);
    location.y = static_cast<float>(waypoint->y);
    location.sector = waypoint->sector;
    location.layer = waypoint->layer;
    return location;
}

bool TFArtificialIntelligence::MoveToWaypoint(const TFWayPoint* waypoint, u16 flags)
{
    // Lets callers pass CurrentWayPoint() without testing it first.
    if (!waypoint)
        return false;
    return MoveTo(GetWayPointLocation(waypoint), flags, 1.0f);
}

// Leaves a waypoint that gave no command list. The path is stepped before CurrentWayPoint is
// asked, so the move goes to the following waypoint.
void TFArtificialIntelligence::StartRouteStep()
{
    SetState(AIStateDefault, SubstateDefaultEnRoute);
    if (WayPointCount() == 1)
    {
        // With a single waypoint there is nowhere to walk, so arrival is just marked as pending.
        reachedPending = 1;
        return;
    }
    path.Next();
    // 0x400 is added when the run bit is clear: walkingFlags 0 gives 0x404, 1 gives 5.
    MoveToWaypoint(CurrentWayPoint(), static_cast<u16>(walkingFlags | 4 | ((walkingFlags & 1) ? 0 : 0x400)));
}

void TFArtificialIntelligence::ReachPointScript(const TFWayPoint* waypoint)
{
    const TFEngine* engine = TFEngine::GetInstance();
    if (!engine || !engine->scriptsEnabled)
        return; // the NPC stays at the scripted waypoint
    if (TFWaypointScript* script = TFWaypointScript::Of(waypoint))
        script->ReachPoint(&Actor());
    // A script that has put the NPC into the script-driven substate keeps it; otherwise this event
    // lets the NPC go on, also when no script object was found.
    if (substate != SubstateDefaultScriptDriven)
        SendEvent(EventAfterScriptGoOn);
}

// Takes the next byte of the current list, moving cursor and count together. An exhausted list
// gives 0.
u8 TFArtificialIntelligence::ProgramByte()
{
    if (waypointCommandCount == 0)
        return 0;
    // Each byte taken lowers the count, even with no program to take it from: a list whose
    // waypoint is gone still comes to its end.
    --waypointCommandCount;
    if (!commandWaypoint)
        return 0;
    return ProgramU8(commandWaypoint->data, commandCursor++);
}

u16 TFArtificialIntelligence::ProgramWord()
{
    // Taken in a statement of its own, because C++ does not fix the order in which the two sides
    // of | are evaluated and both calls move the cursor.
    const u8 low = ProgramByte();
    return static_cast<u16>(low | (ProgramByte() << 8));
}

// Picks the list for the direction of travel and points the cursor at it. It returns false,
// leaving the current list alone, when no entry fits the direction or no branch is drawn; the
// caller then walks on.
bool TFArtificialIntelligence::ChooseCommandList(const TFWayPoint& waypoint)
{
    const std::vector<u8>& data = waypoint.data;
    const u16 entries = ProgramU16(data, 0);
    u32 table = 0;
    if (path.IsGoing(ProgramU8(data, 2)))
        table = ProgramU16(data, 3);
    else if (entries == 2 && path.IsGoing(ProgramU8(data, 5)))
        table = ProgramU16(data, 6);
    else
        return false;
    // The first branch whose weight reaches the draw is taken; the draw loses each weight passed.
    i32 r = TakeRandomPercent();
    // With weights 30 and 50 a draw of 60 fails the first, drops to 30 and takes the second. A
    // draw of 90 drops to 60, then to 10, and no list runs, so weights adding up to less than 100
    // leave room for doing nothing.
    const u16 branches = ProgramU16(data, table);
    for (u32 b = 0; b < branches; ++b)
    {
        const u8 weight = ProgramU8(data, table + 2 + b * 3);
        if (weight >= r)
        {
            const u16 list = ProgramU16(data, table + 3 + b * 3);
            commandWaypoint = &waypoint;
            waypointCommandCount = ProgramU16(data, list);
            // Skips the length word, so the cursor stands on the first command.
            commandCursor = static_cast<u16>(list + 2);
            return true;
        }
        r -= weight;
    }
    return false;
}

// Handles three moments by the substate at entry: reaching the route, where the NPC turns and
// regroups its patrol; the end of an action inside a command list, which resumes the list; and
// arrival at a waypoint. The substate is copied first because SetState changes it and the choice
// of move flags still needs the old one.
void TFArtificialIntelligence::ArriveAtWaypoint(const TFStimulus* event)
{
    const u32 id = event->eventId;
    const u32 was = substate;
    if (was == SubstateDefaultGoToRoute)
    {
        if (id != EventReachPoint)
            return;
        // Set before EventDone can be sent, since the arrival test below accepts that event in
        // this substate or en route.
        SetState(AIStateDefault, SubstateDefaultGoToRouteTurn);
        FormPatrolGroup();
        const TFWayPoint* current = CurrentWayPoint();
        // On a one-point route, or at a waypoint with neither script nor program, no turn is made
        // and EventDone is sent directly.
        if (WayPointCount() < 2 || !current || (!current->hasScript && current->data.empty()))
        {
            SendEvent(EventDone);
            return;
        }
        // Face along the route: from the waypoint before to where the NPC stands.
        const TFWayPoint* before = (*path.GetSet())[path.GetPrevious()].get();
        const TFMapLocation here = GetElementLocation(&Actor(), 0);
        const VXGeoVector2D along(here.x - before->x, here.y - before->y);
        LaunchAction(26, along.GetDirection16(1.0f));
        return;
    }
    if (was == SubstateDefaultInMacroWaitingForDone)
    {
        // The cursor still stands behind the command that was waited for, so the list goes on with
        // the next one.
        if (id == EventDone)
            ExecuteWaypointCommands(0);
        return;
    }
    if (!((was == SubstateDefaultGoToRouteTurn && id == EventDone) ||
          (was == SubstateDefaultEnRoute && (id == EventDone || id == EventReachPoint))))
        return;
    // Arrival at a waypoint.
    if (WayPointCount() == 0)
    {
        ReturnToDuty(0);
        return;
    }
    // Copied before the partners are told, so all of them hear the same waypoint index.
    const u16 reached = path.GetCurrent();
    for (i32 i = 0; i < npcsC.GetCount();)
    {
        TFArtificialIntelligence* partner = Of(npcsC.GetAt(i)->Get());
        if (partner && partner->substate == SubstateDefaultSynchronizing)
        {
            TFStimulus sync(EventSyncCharly);
            sync.parameterKind = 9;
            sync.SetU16(0, reached);
            partner->HandleEvent(&sync);
        }
        // Tested again after the event, which may have ended the partner's waiting. Partners gone
        // or no longer synchronizing are removed, and the index advances only past those that
        // stay.
        if (!partner || partner->substate != SubstateDefaultSynchronizing)
            npcsC.RemoveAt(i);
        else
            ++i;
    }
    const TFWayPoint* waypoint = CurrentWayPoint();
    if (!waypoint)
    {
        ReturnToDuty(0);
        return;
    }
    if (!waypoint->hasScript && waypoint->data.empty())
    {
        // Stepped before the idle action is tried, so if one starts the path already points at the
        // next waypoint.
        path.Next();
        if (TryIdleAction())
            return;
        if (WayPointCount() == 1)
        {
            onPath = 0;
            owner->CancelActionsFromAI();
            ReturnToDuty(0);
            return;
        }
        SetState(AIStateDefault, SubstateDefaultEnRoute);
        u16 flags = static_cast<u16>(walkingFlags | ((walkingFlags & 1) ? 0 : 0x400));
        // Flag 4 is added when the NPC arrived walking the route, not when it has just turned on
        // reaching it.
        if (was == SubstateDefaultEnRoute)
            flags |= 4;
        MoveToWaypoint(CurrentWayPoint(), flags);
        return;
    }
    if (waypoint->hasScript)
    {
        ReachPointScript(waypoint);
        return;
    }
    if (!ChooseCommandList(*waypoint))
    {
        StartRouteStep();
        return;
    }
    SetState(AIStateDefault, SubstateDefaultInMacro);
    // Stays 1 until a command that takes time clears it; a one-waypoint route reads it at the end
    // of the list.
    waypointCommandFlag = 1;
    ExecuteWaypointCommands(0);
}

// Runs commands in a loop until one takes time, then returns with cursor and count kept for the
// next call. A nonzero keepPosition means the path already stands on the target, so the end of the
// list does not step it.
void TFArtificialIntelligence::ExecuteWaypointCommands(u8 keepPosition)
{
    const bool civilian = IsCivilian();
    auto soldiersOnly = [&](const char* text)
    {
        if (civilian || !IsSoldier())
            IllegalCommand(text);
    };
    for (;;)
    {
        // Repeated each round, because a resumed list may come from the waiting substate. An NPC
        // that has left the default state is not pulled back.
        if (state == AIStateDefault)
            SetState(AIStateDefault, SubstateDefaultInMacro);
        eventWord = 0;
        if (waypointCommandCount < 1)
        {
            if (TryIdleAction())
            {
                AbortMacro();
                return;
            }
            if (WayPointCount() == 1)
            {
                // The flag is still set if no command that clears it, such as Wait or Bend, has
                // run. The pause then keeps a list of instant commands from restarting without a
                // break, and clearing the flag makes the next end take the other branch.
                if (waypointCommandFlag)
                {
                    // A one-waypoint route runs its list again every 100 ticks.
                    SetState(AIStateDefault, SubstateDefaultInMacro);
                    waypointCommandFlag = 0;
                    ArmTimer(100, 1);
                }
                else
                {
                    macroRunning = 0;
                    DisarmTimer(1);
                    SetState(AIStateDefault, SubstateDefaultEnRoute);
                    // In the en route substate this counts as an arrival in ArriveAtWaypoint,
                    // which draws a list afresh.
                    SendEvent(EventReachPoint);
                }
                return;
            }
            if (!keepPosition)
                path.Next();
            // The substate is set before the move, so that the reach event finds ArriveAtWaypoint
            // ready to take it.
            SetState(AIStateDefault, SubstateDefaultEnRoute);
            MoveToWaypoint(CurrentWayPoint(), static_cast<u16>(walkingFlags | ((walkingFlags & 1) ? 0 : 0x400)));
            macroRunning = 0;
            DisarmTimer(1);
            return;
        }
        const u8 code = ProgramByte();
        macroRunning = 1;
        // Cleared for each command, so a caller's request to keep the position holds only if the
        // list was already at its end.
        keepPosition = 0;
        switch (code)
        {
        case WaypointReverse:
            // The list goes on; the step at its end then uses the new direction.
            path.ReverseDirection();
            break;
        case WaypointNext:
            path.Next();
            waypointCommandCount = 0;
            break;
        case WaypointGoTo:
        {
            const u16 index = ProgramWord();
            // The index is known to lie in the set, but which waypoint is current shows only now.
            // Going to the same one ends the program with a report.
            if (index == path.GetCurrent())
                IllegalCommand("It's a crusade of the Good against the Evil ! : NPC going from a waypoint to the same "
                               "waypoint !");
            path.SetCurrentWayPoint(static_cast<u8>(index));
            // Drops the rest of the list. The next round finds it finished and, with keepPosition
            // set, heads for the chosen waypoint without stepping past it.
            waypointCommandCount = 0;
            keepPosition = 1;
            break;
        }
        case WaypointTurn:
        {
            const u16 direction = ProgramWord();
            // This substate is what lets the EventDone of the turn resume the list; set after the
            // turn, it could miss an early one.
            SetState(AIStateDefault, SubstateDefaultInMacroWaitingForDone);
            TurnToDirection(static_cast<u8>(direction), 0);
            return;
        }
        case WaypointWait:
            // The timer, not an event, ends this pause. Clearing the flag spares a one-waypoint
            // route the extra 100 ticks.
            ArmTimer(ProgramWord(), 1);
            waypointCommandFlag = 0;
            return;
        case WaypointCheckFor:
        case WaypointCheckForSync:
        {
            // Separate statements keep the operands in program order. CheckFor has no third word,
            // so c gets 65535.
            const u16 a = ProgramWord();
            const u16 b = ProgramWord();
            const u16 c = code == WaypointCheckForSync ? ProgramWord() : 65535;
            // The checker sees the program but not who walks the route, so kind and side are
            // tested here: only soldiers of side 1 may look out.
            if (!IsSoldier())
                IllegalCommand(code == WaypointCheckFor
                                   ? "Waypoint command 'CheckFor' is illegal for civilists"
                                   : "Waypoint command 'CheckForSync' is illegal for civilists");
            if (Actor().GetSide() != 1)
                IllegalCommand(code == WaypointCheckFor
                                   ? "Waypoint command 'CheckFor' is illegal for friendly soldiers"
                                   : "Waypoint command 'CheckForSync' is illegal for friendly soldiers");
            ExecuteWaypointCommand(a, b, c);
            waypointCommandFlag = 0;
            return;
        }
        case WaypointLeavePath:
            AssignPath(kNoSet);
            return;
        case WaypointSwitchPath:
            // The operand is taken while the list is still current; AbortMacro comes after it.
            AssignPath(ProgramWord());
            AbortMacro();
            ReturnToDuty(0);
            return;
        case WaypointRun:
        case WaypointWalk:
            if (code == WaypointRun)
                walkingFlags |= 1;
            else
                walkingFlags &= static_cast<u16>(~1u);
            // The nested call runs the rest of the list with the new pace, so this one must return
            // instead of looping.
            ExecuteWaypointCommands(0);
            if (civilian)
                walkingFlags &= 0x27FD;
            return;
        case WaypointLookLeft:
        case WaypointLookRight:
            soldiersOnly(
                code == WaypointLookLeft
                    ? "Waypoint command 'LookLeft' is illegal for civilists, even if they are called "
                      "Harrowby!"
                    : "Waypoint command 'LookRight' is illegal for civilists");
            // Ends through EventDone, as a turn does, and not through the timer.
            PlayLookSequence(code == WaypointLookLeft ? LookSequenceLeft : LookSequenceRight);
            SetState(AIStateDefault, SubstateDefaultInMacroWaitingForDone);
            waypointCommandFlag = 0;
            return;
        case WaypointBend:
            soldiersOnly("Waypoint command 'Bend' is illegal for civilists");
            PlayLookSequence(LookSequenceBend);
            // The operand is the length of the pause. The substate stays in the macro, since the
            // timer ends it.
            ArmTimer(ProgramWord(), 1);
            waypointCommandFlag = 0;
            return;
        case WaypointPatrolStop:
            soldiersOnly("Waypoint command 'PatrolStop' is illegal for civilists");
            // LeadPatrol returns at once while this is 1, so followers get no new points; the
            // chief's own list goes on.
            patrolStopped = 1;
            if (GetRank() == RankOfficer)
                PlayRemark(RemarkPatrolHalt, 0);
            break;
        case WaypointPatrolDirection:
            soldiersOnly("Waypoint command 'PatrolDirection' is illegal for civilists");
            SetGroupFollowDirection(ProgramWord());
            break;
        case WaypointPatrolStart:
            soldiersOnly("Waypoint command 'PatrolStart' is illegal for civilists");
            // Lets LeadPatrol work again. FormPatrolGroup below then sorts the members anew by
            // where they stand now.
            patrolStopped = 0;
            if (GetRank() == RankOfficer)
                PlayRemark(RemarkForwardMarch, 0);
            FormPatrolGroup();
            return;
        default:
            waypointCommandCount = 0; // any other code ends the list
            break;
        }
    }
}
