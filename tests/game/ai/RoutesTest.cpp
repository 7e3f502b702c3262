// Routes and the programs their waypoints carry: branches by weight, the commands in order,
// one-waypoint routes, waits, scripted waypoints, the look-ahead for action commands, and the
// programs that a level must not hold (fatal, in child processes).

#include "AITestKit.h"

#include "ChildProcess.h"

#include "tools/DemoPatrols.h"

#include <fstream>

namespace wp = waypoint_program;

namespace
{

using AIRoutes = AIFixture;

// Builds a waypoint without a script. With the default empty program it carries no commands, which
// several tests rely on.
rail::WayPoint At(int16_t x, int16_t y, std::string program = "")
{
    return rail::WayPoint{x, y, 0, 0, false, std::move(program)};
}

// A soldier at the route's first waypoint, arriving there.
TestSoldier* ArriveAtFirst(AIFixture& fixture, TFEngine& engine, u16 set, u8 percent = 0)
{
    // Reads the waypoint back from the engine, so the level must be loaded before this helper is
    // called.
    const TFWayPoint& first = *(*engine.hikingGuide.GetSet(set))[0];
    TestSoldier* soldier = fixture.AddSoldier(first.x, first.y);
    soldier->onPath = 1;
    soldier->path.SetWayPointSetById(set);
    soldier->SetState(AIStateDefault, SubstateDefaultEnRoute);
    // Stores the draw that picks the branch, so that the outcome is fixed. Zero means leave it
    // random, so a draw of 0 cannot be asked for here.
    if (percent)
        soldier->storedPercent = percent, soldier->percentStored = 1;
    // The program starts inside this call: on return the commands up to the first one that has to
    // wait have already run, and the tests check their effects without a tick.
    soldier->SendEvent(EventReachPoint);
    return soldier;
}

// The weights are added up in order, and the first branch whose sum reaches the draw is taken.
// With 30 and 70, a draw of 30 still takes the first branch and 31 the second. With 30 and 20 the
// sum is only 50, so a draw of 60 takes neither.
TEST_F(AIRoutes, ABranchIsTakenByItsWeight)
{
    struct Case
    {
        u8 weightA, weightB, percent;
        i32 waited; // the wait of the branch taken; -1 none (the NPC walks on)
    };
    const Case cases[] = {{30, 70, 31, 22}, {30, 70, 30, 11}, {30, 20, 60, -1}, {100, 0, 100, 11}};
    for (const Case& c : cases)
    {
        const std::string program = wp::Write(
            {{1, {{c.weightA, {wp::Wait(11)}}, {c.weightB, {wp::Wait(22)}}}}});
        LoadLevel({{At(200, 200, program), At(600, 200)}});
        TestSoldier* soldier = ArriveAtFirst(*this, *engine, 0, c.percent);
        if (c.waited < 0)
        {
            EXPECT_EQ(soldier->substate, u32(SubstateDefaultEnRoute)) << int(c.percent);
            EXPECT_EQ(soldier->path.GetCurrent(), 1) << "it walks on to the next waypoint";
        }
        else
        {
            EXPECT_EQ(soldier->substate, u32(SubstateDefaultInMacro)) << int(c.percent);
            // The wait is read from the time left on the timer, which tells the branches apart
            // without running the clock.
            EXPECT_EQ(soldier->timer1Due - engine->tick, u32(c.waited)) << int(c.percent);
        }
        // Gives the next row a new fixture. Ending on SetUp leaves one standing for the
        // framework's own TearDown after the test.
        TearDown();
        SetUp();
    }
}

// The list is left and resumed in two ways: turns and looks wait for EventDone, while the bend and
// the wait go by the timer. Running on needs neither, so the turn is already launched when the
// soldier has arrived.
TEST_F(AIRoutes, CommandsRunInOrderAndResumeOnTheirCompletions)
{
    const std::string program =
        wp::Always({wp::RunOn(), wp::Turn(4), wp::LookLeft(), wp::Bend(5), wp::LookRight(), wp::Wait(3)});
    LoadLevel({{At(200, 200, program), At(600, 200)}});
    TestSoldier* soldier = ArriveAtFirst(*this, *engine, 0, 50);
    EXPECT_EQ(soldier->walkingFlags & 1, 1) << "run on";
    EXPECT_EQ(soldier->substate, u32(SubstateDefaultInMacroWaitingForDone)) << "turning";
    EXPECT_EQ(LaunchedCodes(soldier), (std::vector<u32>{26}));
    // Ends what was launched, so that the next check sees only the code of the command that
    // follows.
    EndAllElements();
    soldier->SendEvent(EventDone);
    EXPECT_EQ(LaunchedCodes(soldier), (std::vector<u32>{135})) << "look left";
    EndAllElements();
    soldier->SendEvent(EventDone);
    EXPECT_EQ(LaunchedCodes(soldier), (std::vector<u32>{134})) << "bend, and wait its ticks";
    EXPECT_TRUE(soldier->timer1Armed);
    EndAllElements();
    // The bend lasts 5 ticks and then goes on by itself; no EventDone is sent for it.
    Tick(5);
    EXPECT_EQ(LaunchedCodes(soldier), (std::vector<u32>{136})) << "look right";
    EndAllElements();
    soldier->SendEvent(EventDone);
    // EventDone ended the look and began the last command, a wait of 3 ticks. When that runs out
    // the list is empty and the soldier leaves for waypoint 1.
    Tick(3);
    EXPECT_EQ(soldier->substate, u32(SubstateDefaultEnRoute)) << "the list is done: on to the next waypoint";
    EXPECT_EQ(soldier->path.GetCurrent(), 1);
    EXPECT_EQ(soldier->macroRunning, 0);
}

// With no second waypoint to walk to, the soldier stays in the macro state and the timer starts
// the list again. The patrol stop itself takes no time, so the 100 ticks come from the route
// having one waypoint.
TEST_F(AIRoutes, AOneWaypointRouteRunsItsListEvery100Ticks)
{
    LoadLevel({{At(300, 300, wp::Always({wp::PatrolStop()}))}});
    TestSoldier* soldier = ArriveAtFirst(*this, *engine, 0);
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_EQ(soldier->substate, u32(SubstateDefaultInMacro)) << round;
        ASSERT_TRUE(soldier->timer1Armed) << round;
        EXPECT_EQ(soldier->timer1Due - engine->tick, 100u) << round;
        // Lets the timer run out exactly, so that the next round finds it armed afresh with the
        // full 100 ticks.
        Tick(100);
    }
    EXPECT_EQ(soldier->patrolStopped, 1);
}

// Commands counted with no program to take them from still come to an end: each lowers the
// count, and the soldier walks on when it is done.
TEST_F(AIRoutes, ACountWithoutItsProgramComesToAnEnd)
{
    LoadLevel({{At(200, 200), At(600, 200)}});
    TestSoldier* soldier = AddSoldier(200, 200);
    soldier->onPath = 1;
    soldier->path.SetWayPointSetById(0);
    soldier->SetState(AIStateDefault, SubstateDefaultInMacro);
    // The count is set by hand while neither waypoint has a program. A loop that lowered it only
    // after reading a command would never end.
    soldier->waypointCommandCount = 5;
    // One call has to bring the count from 5 to 0 and send the soldier on, as no tick follows it.
    soldier->ExecuteWaypointCommands(0);
    EXPECT_EQ(soldier->waypointCommandCount, 0);
    EXPECT_EQ(soldier->substate, u32(SubstateDefaultEnRoute));
}

TEST_F(AIRoutes, AnOfficerSaysHisPatrolOrders)
{
    LoadLevel({{At(300, 300, wp::Always({wp::PatrolStop(), wp::Wait(20), wp::PatrolStart()}))}});
    const TFWayPoint& only = *(*engine->hikingGuide.GetSet(0))[0];
    audio.endAtOnce = true; // each order is over before the next
    TestSoldier* officer = AddSoldier(only.x, only.y);
    // The rank must be set before the arrival, because the first order is spoken as soon as
    // EventReachPoint is handled. That is why the steps of ArriveAtFirst are written out here.
    officer->row.rank = 1;
    officer->onPath = 1;
    officer->path.SetWayPointSetById(0);
    officer->SetState(AIStateDefault, SubstateDefaultEnRoute);
    officer->SendEvent(EventReachPoint);
    // Only the halt is heard so far; the wait of 20 ticks holds back the order to march.
    ASSERT_EQ(audio.speeches.size(), 1u);
    EXPECT_EQ(audio.speeches[0].index, 59u) << "Halte !";
    Tick(20);
    ASSERT_EQ(audio.speeches.size(), 2u);
    EXPECT_EQ(audio.speeches[1].index, 60u) << "En avant, marche !";
    EXPECT_EQ(officer->patrolStopped, 0);
}

// There is neither a program to repeat nor another waypoint to go to, so the soldier gives up the
// route instead of arriving at the same place again and again.
TEST_F(AIRoutes, AOneWaypointRouteWithoutAProgramReturnsToThePost)
{
    LoadLevel({{At(300, 300)}});
    TestSoldier* soldier = ArriveAtFirst(*this, *engine, 0);
    EXPECT_EQ(soldier->onPath, 0);
    EXPECT_EQ(soldier->substate, u32(SubstateDefaultGoToPost));
}

TEST_F(AIRoutes, AWaitOfNothingResumesOnTheNextFreeTick)
{
    LoadLevel({{At(200, 200, wp::Always({wp::Wait(0), wp::LookLeft()})), At(600, 200)}});
    TestSoldier* soldier = ArriveAtFirst(*this, *engine, 0, 50);
    // Even a wait of 0 goes through the timer, so the look does not follow within the arrival
    // itself.
    EXPECT_TRUE(soldier->timer1Armed);
    // While the soldier is busy the timer that is due is held back, not lost: three ticks launch
    // nothing, and the first tick after he is free launches the look.
    soldier->busyFlags = 1;
    Tick(3);
    EXPECT_TRUE(LaunchedCodes(soldier).empty());
    soldier->busyFlags = 0;
    Tick();
    EXPECT_EQ(LaunchedCodes(soldier), (std::vector<u32>{135}));
}

TEST_F(AIRoutes, AScriptedWaypointWithoutScriptsKeepsTheNPCThere)
{
    rail::WayPoint scripted = At(200, 200, "GateKeeper");
    // With this flag the waypoint's data is the name of a script, not a program, and must not be
    // read as commands.
    scripted.script = true;
    LoadLevel({{scripted, At(600, 200)}});
    // With scripts off nothing handles the arrival. The soldier must stay en route at waypoint 0,
    // with no command launched and no step to the next waypoint.
    engine->scriptsEnabled = 0;
    TestSoldier* soldier = ArriveAtFirst(*this, *engine, 0);
    EXPECT_EQ(soldier->substate, u32(SubstateDefaultEnRoute));
    EXPECT_EQ(soldier->path.GetCurrent(), 0);
    EXPECT_TRUE(LaunchedCodes(soldier).empty());
}

// Two ways for a program to end its own route: moving to set 1, or dropping the route and taking
// the present position as the post. Each runs on its own level.
TEST_F(AIRoutes, ChangingRouteAndLeavingIt)
{
    LoadLevel({{At(200, 200, wp::Always({wp::ChangeRoute(1)})), At(600, 200)},
               {At(900, 500), At(900, 800)}});
    TestSoldier* soldier = ArriveAtFirst(*this, *engine, 0, 50);
    EXPECT_EQ(soldier->path.GetSetId(), 1);
    EXPECT_EQ(soldier->substate, u32(SubstateDefaultGoToRoute)) << "back to duty on the new route";
    TearDown();
    SetUp();
    LoadLevel({{At(200, 200, wp::Always({wp::LeaveRoute()})), At(600, 200)}});
    soldier = ArriveAtFirst(*this, *engine, 0, 50);
    EXPECT_EQ(soldier->onPath, 0);
    EXPECT_EQ(soldier->postPoint, VXGeoPoint2D(200, 200)) << "its post is where it left the route";
}

// The answer depends on which commands the list holds, not on whether it holds some: a patrol stop
// with a step-on counts as no action, just like an empty list.
TEST_F(AIRoutes, ActionCommandLookAhead)
{
    struct Case
    {
        std::vector<wp::Command> commands;
        bool expected;
    };
    const Case cases[] = {{{wp::RunOn(), wp::Wait(4)}, true},
                          {{wp::ChangeRoute(0)}, false},
                          {{wp::PatrolDirection(3), wp::LookRight()}, true},
                          {{wp::PatrolStop(), wp::StepOn()}, false},
                          {{}, false}};
    for (const Case& c : cases)
    {
        LoadLevel({{At(200, 200, wp::Always(c.commands)), At(600, 200)}});
        TestSoldier* soldier = AddSoldier(200, 200);
        soldier->path.SetWayPointSetById(0);
        EXPECT_EQ(soldier->WaypointHasActionCommand(), c.expected) << c.commands.size();
        // The look-ahead must pick a branch to answer, so it draws the percent and stores it. If
        // the program later drew afresh, it could run a different branch from the one the answer
        // was about.
        const u8 peeked = soldier->storedPercent;
        EXPECT_EQ(soldier->TakeRandomPercent(), peeked) << "the program later takes the same draw";
        TearDown();
        SetUp();
    }
    TestSoldier* loose = AddSoldier(200, 200);
    EXPECT_TRUE(loose->WaypointHasActionCommand()) << "without a route";
}

// --- Programs a level must not hold ---

TEST(AIProgramCheck, BreachesAreFoundWithTheirOffsets)
{
    // Builds the string byte by byte, because the programs contain zero bytes, at which a string
    // made from a plain literal would end.
    auto bytes = [](std::initializer_list<int> values)
    {
        std::string s;
        for (int v : values)
            s.push_back(static_cast<char>(v));
        return s;
    };
    struct Case
    {
        const char* what;
        std::string program;
        // Where the checker must place the breach; 0 means that the offset is not compared.
        u32 offset;
        const char* reason;
    };
    // Both operands are the highest allowed: waypoint 1 in a set of 2, and direction 15. The check
    // further down therefore also proves that the limits themselves pass.
    const std::string good = wp::Always({wp::GoTo(1), wp::Turn(15)});
    std::string cut = good;
    cut.pop_back();
    // The hand-made rows break the program at ever later places, so their offsets rise from 0 to
    // 12. The rows written with the program writer test operands out of range and leave the offset
    // unchecked.
    const Case cases[] = {
        {"three direction entries", bytes({3, 0, 1, 5, 0}), 0, "1 or 2 direction entries"},
        {"entries cut short", bytes({2, 0, 1, 8, 0}), 2, "direction entries run past"},
        {"branch table outside", bytes({1, 0, 1, 40, 0}), 3, "branch table lies outside"},
        {"branches past the end", bytes({1, 0, 1, 5, 0, 3, 0, 100, 0}), 5, "branches run past"},
        {"list outside", bytes({1, 0, 1, 5, 0, 1, 0, 100, 90, 0}), 8, "command list lies outside"},
        {"list past the end", bytes({1, 0, 1, 5, 0, 1, 0, 100, 10, 0, 9, 0, 4}), 10, "command list runs past"},
        {"operand cut off", bytes({1, 0, 1, 5, 0, 1, 0, 100, 10, 0, 2, 0, 4, 5}), 12, "operands run past"},
        {"waypoint past the set", wp::Always({wp::GoTo(2)}), 0, "command 2 names a waypoint"},
        {"set past the level", wp::Always({wp::ChangeRoute(4)}), 0, "command 8 names a waypoint set"},
        {"direction 16", wp::Always({wp::Turn(16)}), 0, "not below 16"},
        {"patrol direction 20", wp::Always({wp::PatrolDirection(20)}), 0, "not below 16"},
        {"last byte missing", cut, 0, "past"},
    };
    for (const Case& c : cases)
    {
        TFWayPoint waypoint;
        waypoint.data.assign(c.program.begin(), c.program.end());
        std::string why;
        u32 offset = 0;
        // The 2 is the number of waypoints in the set and the 3 the number of sets in the level,
        // so waypoint 2 and set 4 are both out of range.
        EXPECT_FALSE(TFArtificialIntelligence::CheckWaypointProgram(waypoint, 2, 3, why, offset)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        if (c.offset)
        {
            EXPECT_EQ(offset, c.offset) << c.what;
        }
    }
    TFWayPoint fine;
    fine.data.assign(good.begin(), good.end());
    std::string why;
    u32 offset = 0;
    EXPECT_TRUE(TFArtificialIntelligence::CheckWaypointProgram(fine, 2, 3, why, offset)) << why;
    // Adds one stray byte behind a complete program. The check follows the counts and offsets, not
    // the length of the data, so it must accept this.
    const std::string stops = wp::Always({wp::StepOn()}) + std::string("\x02", 1);
    fine.data.assign(stops.begin(), stops.end());
    EXPECT_TRUE(TFArtificialIntelligence::CheckWaypointProgram(fine, 2, 3, why, offset))
        << "bytes after a list's end are never read";
}

// The child: a level whose sets are in "rail.bin", checked as the level's start checks them,
// then the case of "case.txt" run by a soldier (or a civilian) at the first waypoint of set 0.
class AIRoutesChild : public AIFixture
{
};

// Disabled so that an ordinary run passes it by; the fatal test below starts it by name in a
// process of its own. It takes its input from the working folder, and a return from here means
// that the fatal error did not come.
TEST_F(AIRoutesChild, DISABLED_RunsTheCase)
{
    std::ifstream in("case.txt");
    std::string kind;
    in >> kind;
    // Binary mode and the stream buffer iterators keep every byte, including zeros and those that
    // look like line ends or blanks. The file supplies only the first waypoint's program; the rest
    // of the level is fixed here.
    std::ifstream rail("rail.bin", std::ios::binary);
    std::string program((std::istreambuf_iterator<char>(rail)), std::istreambuf_iterator<char>());
    LoadLevel({{At(200, 200, program), At(600, 200)}, {At(900, 500)}});
    // Runs for every kind, but only the "check" case is meant to end here. The other programs are
    // well formed and must pass, so that their error comes from running them.
    TFArtificialIntelligence::CheckWaypointPrograms();
    if (kind == "check")
        return;
    if (kind == "start-route" || kind == "start-alert-route")
    {
        TestSoldier* soldier = AddSoldier(200, 200);
        // Value 0 names the ordinary route and value 1 the alert route. Set 2 is the first number
        // past the end, and Start must refuse it in both.
        soldier->missionValues[kind == "start-route" ? 0 : 1] = 2; // the level has sets 0 and 1
        soldier->Start();
        return;
    }
    if (kind == "illegal-path")
    {
        AddSoldier(200, 200)->AssignPath(2);
        return;
    }
    TFArtificialIntelligence* mind = nullptr;
    if (kind == "civilian")
        mind = Place(std::make_unique<TestCivilian>(), 200, 200);
    else
        mind = AddSoldier(200, 200, kind == "friend" ? 0 : 1);
    // The same steps as in ArriveAtFirst, written out because the NPC may also be a civilian. The
    // draw is fixed at 50.
    mind->onPath = 1;
    mind->path.SetWayPointSetById(0);
    mind->storedPercent = 50, mind->percentStored = 1;
    mind->SetState(AIStateDefault, SubstateDefaultEnRoute);
    TFStimulus arrived(EventReachPoint);
    // The civilian test mind handles nothing: it is handed the route's arrival directly.
    mind->HandleDefaultSubstate(&arrived);
    mind->HandleEvent(&arrived);
}

// An error that ends the program would take the test runner with it, so each case runs in a child
// process. The parent then checks the exit code 255 and the text the child left behind.
TEST(AIRoutesFatal, BrokenProgramsAndIllegalCommandsEndTheProgram)
{
    struct Case
    {
        // Chooses the branch the child takes, and for the command cases also which NPC walks the
        // route.
        const char* kind;
        std::string program;
        const char* message;
    };
    const Case cases[] = {
        {"check", wp::Always({wp::Turn(17)}), "Broken waypoint program: set 0, waypoint 0, offset 20: a direction is not below 16"},
        {"soldier", wp::Always({wp::GoTo(0)}),
         "It's a crusade of the Good against the Evil ! : NPC going from a waypoint to the same waypoint !"},
        {"civilian", wp::Always({wp::LookLeft()}),
         "Waypoint command 'LookLeft' is illegal for civilists, even if they are called Harrowby!"},
        {"civilian", wp::Always({wp::PatrolStart()}), "Waypoint command 'PatrolStart' is illegal for civilists"},
        {"civilian", wp::Always({wp::CheckFor(0, 10)}), "Waypoint command 'CheckFor' is illegal for civilists"},
        {"friend", wp::Always({wp::CheckForSync(0, 10, 1)}),
         "Waypoint command 'CheckForSync' is illegal for friendly soldiers"},
        {"illegal-path", "", "Assigned illegal path on point (200.000000,200.000000) !"},
        {"start-route", "", "Assigned illegal path on point (200.000000,200.000000) !"},
        {"start-alert-route", "", "Assigned illegal path on point (200.000000,200.000000) !"},
    };
    for (const Case& c : cases)
    {
        // A new folder for each case, so that no child can read the files of the one before. It
        // has to last until the child has ended.
        TempDir dir;
        dir.Write("case.txt", c.kind);
        dir.Write("rail.bin", c.program);
        std::string errors;
        EXPECT_EQ(RunTestInFolder(dir.Path(), "AIRoutesChild.DISABLED_RunsTheCase", &errors), 255) << c.kind << ": " << c.message;
        // Looks for the message anywhere in the child's output, so a row may give only the
        // beginning of a longer message.
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.message << "\n" << errors;
    }
}

} // namespace

namespace
{

// Puts the demo's route data through the same checker as the broken programs above, with the real
// numbers of waypoints and sets as limits. Waypoints without a program must pass too.
TEST(AIProgramCheck, TheDemoRoutesPassTheLevelCheck)
{
    const std::vector<rail::Set> sets = demo_patrols::Sets();
    u32 programs = 0;
    for (size_t s = 0; s < sets.size(); ++s)
        for (size_t w = 0; w < sets[s].size(); ++w)
        {
            TFWayPoint waypoint;
            waypoint.data.assign(sets[s][w].data.begin(), sets[s][w].data.end());
            // Counts the waypoints that carry a program. Without the count at the end, the test
            // would also pass if all the programs had been lost.
            programs += !waypoint.data.empty();
            std::string why;
            u32 offset = 0;
            EXPECT_TRUE(TFArtificialIntelligence::CheckWaypointProgram(waypoint, static_cast<u32>(sets[s].size()),
                                                                       static_cast<u32>(sets.size()), why, offset))
                << s << "/" << w << ": " << why;
        }
    EXPECT_EQ(programs, 5u) << "the hamlet round's corners and the officer's post";
}

} // namespace
