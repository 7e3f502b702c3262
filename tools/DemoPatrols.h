#pragma once

// The demo mission's patrol routes on the open meadow (its first motion area, sector 0): a round
// of the pond, a walk along the lane south of the seek spot, the hamlet's round about the hall,
// whose waypoints carry programs both ways (waits, turns, looks, a bend, running, a weighted
// choice, a jump back and a change of route), and a one-waypoint post that halts and restarts
// its patrol. All keep clear of every obstacle for the widest body class.

#include "tools/RailWriter.h"
#include "tools/WaypointProgramWriter.h"

#include <string>
#include <vector>

namespace demo_patrols
{

constexpr uint16_t kHamletRound = 2;
constexpr uint16_t kOfficerPost = 3;
// The guard on post west of the hamlet's round and the round's patroller, by their places among
// the level's soldiers.
constexpr uint16_t kPostGuard = 2;
constexpr uint16_t kRoundPatroller = 3;
// The round's south-west corner, the nearest to the captain's post.
constexpr uint16_t kRoundSouthWest = 3;

// The programs of the hamlet round's four corners, north-west first, walked clockwise.
inline std::vector<std::string> HamletRoundPrograms()
{
    namespace wp = waypoint_program;
    using wp::Branch;
    using wp::Entry;
    return {
        // North-west: face south, look left and right, then stand a while.
        wp::Always({wp::Turn(4), wp::LookLeft(), wp::LookRight(), wp::Wait(40)}),
        // North-east: half of the time a bend to peer under the eaves, else break into a run.
        wp::Write({Entry{1, {Branch{50, {wp::Bend(30)}}, Branch{50, {wp::RunOn()}}}},
                   Entry{2, {Branch{100, {wp::Wait(25)}}}}}),
        // South-east: back to a walk and a short wait.
        wp::Always({wp::RunOff(), wp::Wait(20)}),
        // South-west: on the way round, jump back to the first corner, or now and then take the
        // round afresh; coming back, just walk on.
        wp::Write({Entry{1, {Branch{80, {wp::GoTo(0)}}, Branch{20, {wp::ChangeRoute(kHamletRound)}}}},
                   Entry{2, {Branch{100, {wp::StepOn()}}}}}),
    };
}

inline std::vector<rail::Set> Sets()
{
    auto on = [](int16_t x, int16_t y, std::string program = "")
    { return rail::WayPoint{x, y, 0, 0, false, std::move(program)}; };
    const std::vector<std::string> round = HamletRoundPrograms();
    namespace wp = waypoint_program;
    return {
        {on(150, 560), on(370, 560), on(370, 740), on(150, 740), on(150, 560)},
        {on(300, 900), on(640, 920), on(860, 900), on(1000, 930)},
        {on(1290, 250, round[0]), on(1550, 250, round[1]), on(1550, 500, round[2]), on(1290, 500, round[3])},
        // The captain's post: his footmen face north with him, he halts his patrol, waits, checks
        // on the guard posted west of the round (the level's third soldier), waits for the
        // patroller to come round to the round's south-west corner and restarts his patrol.
        {on(1250, 720,
            wp::Always({wp::PatrolDirection(0), wp::PatrolStop(), wp::Wait(200), wp::CheckFor(kPostGuard, 100),
                        wp::CheckForSync(kRoundPatroller, 0, kRoundSouthWest), wp::PatrolStart()}))},
    };
}

inline void WriteRail(ChunkWriter& w)
{
    rail::WriteRail(w, Sets());
}

} // namespace demo_patrols
