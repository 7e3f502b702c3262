// The route commands that check on a comrade: skips, the look-out's period and partner, sight of
// the comrade's post or route, the wait for a partner's waypoint, and the level errors that end
// the program (in child processes).

#include "AITestKit.h"

#include "ChildProcess.h"

#include <fstream>

namespace wp = waypoint_program;

namespace
{

// The checker walks set 0, whose every waypoint runs the command and then waits 77 ticks, so that
// going on with the list shows as that wait; the partner walks set 1 (eight waypoints).
class AICheckFor : public AIFixture
{
public:
    // Every test calls this first and then changes only what its case is about before calling
    // Arrive(). The two soldiers are created in a fixed order because the commands name them by
    // number: CheckFor(1, ...) means the partner and CheckFor(0, ...) the checker himself.
    void Build(const wp::Command& command)
    {
        const std::string program = wp::Always({command, wp::Wait(77)});
        std::vector<rail::WayPoint> own, other;
        // Both sets run along x from 100 to 800, so waypoint 7 is the only one beyond x = 750; the
        // sight cases below rely on that to single out the end of the route.
        for (int16_t i = 0; i < 8; ++i)
        {
            own.push_back(rail::WayPoint{static_cast<int16_t>(100 + 100 * i), 100, 0, 0, false, program});
            other.push_back(rail::WayPoint{static_cast<int16_t>(100 + 100 * i), 600, 0, 0, false, ""});
        }
        LoadLevel({own, other});
        // The clock starts well above zero so that a fight 3000 ticks back still has a non-zero
        // time (7000), since the skip test uses 0 for "never fought".
        engine->tick = 10000;
        checker = AddSoldier(100, 100); // soldier 0
        partner = AddSoldier(100, 600); // soldier 1
        partner->postPoint = VXGeoPoint2D(100, 600);
        partner->postSector = Ground();
        partner->onPath = 1;
        partner->path.SetWayPointSetById(1);
        partner->SetState(AIStateDefault, SubstateDefaultEnRoute);
        // Sight is unlimited by default; a test about sight replaces this function after Build()
        // and before Arrive().
        checker->seesPoint = [](const VXGeoVector3D&) { return true; };
    }
    // The checker arrives at his waypoint and runs its list.
    void Arrive(u8 at = 0, bool backward = false)
    {
        // Route, direction and waypoint are all in place before the event is sent, because the
        // event runs the list of whatever waypoint is current at that moment. The tests read the
        // outcome straight after, without advancing the tick.
        checker->onPath = 1;
        checker->path.SetWayPointSetById(0);
        if (backward)
            checker->path.ReverseDirection();
        checker->path.SetCurrentWayPoint(at);
        checker->SetState(AIStateDefault, SubstateDefaultEnRoute);
        checker->SendEvent(EventReachPoint);
    }
    // True only if the list got past the command to the wait behind it: he is still in his macro
    // and timer 1 is due exactly 77 ticks from now. The substate alone would not tell this wait
    // from another.
    bool WentOn() const
    {
        return checker->substate == SubstateDefaultInMacro && checker->timer1Armed &&
               checker->timer1Due - engine->tick == 77;
    }
    // Gives the next case of a loop a fresh fixture within one test. It ends in SetUp() because
    // gtest calls TearDown() once more after the test body. Build() must follow before checker or
    // partner is used again.
    void Reset()
    {
        TearDown();
        SetUp();
    }

    TestSoldier* checker = nullptr;
    TestSoldier* partner = nullptr;
};

// Two things make the checker pass over the command: the comrade is already in his checkList, or
// his own last fight is less than 3000 ticks old. The limit is exclusive: at tick 10000 a fight at
// 7001 skips the command and one at 7000 does not.
TEST_F(AICheckFor, ACheckedComradeOrARecentFightSkipsTheCommand)
{
    struct Case
    {
        const char* what;
        bool listed;
        u32 fightAgo; // 0: never fought
        bool skipped;
    };
    const Case cases[] = {
        {"never fought", false, 0, false},
        {"listed", true, 0, true},
        {"fought 2999 ticks ago", false, 2999, true},
        {"fought 3000 ticks ago", false, 3000, false},
    };
    for (const Case& c : cases)
    {
        Build(wp::CheckFor(1, 50));
        if (c.listed)
            checker->checkList.Append(TFElementHandle(partner));
        // crowdValue holds the tick of the last fight, not the time since, so the age is taken off
        // the present tick.
        checker->crowdValue = c.fightAgo ? engine->tick - c.fightAgo : 0;
        Arrive();
        EXPECT_EQ(WentOn(), c.skipped) << c.what;
        // 20 is the look-out substate: the next test expects the same CheckFor(1, 50) to end in
        // SubstateDefaultLookingSidewardsForCharly.
        EXPECT_EQ(checker->substate, c.skipped ? u32(SubstateDefaultInMacro) : 20u) << c.what;
        EXPECT_EQ(checker->watchedElement.Get(), c.skipped ? nullptr : partner) << c.what;
        Reset();
    }
}

// The expected numbers follow from the look value: the mark is look / 10 + 1 and the worry rate
// 1000 / mark, both in whole numbers. Look 50 gives 6 and 166, look 100 gives 11 and 90, and 2549
// gives 255, the largest mark a byte holds. A plain look-out has the count 65535. A synchronised
// one stores the waypoint to wait for: 3 as given, or 1002 from waypoint 4 as 4 + 2 = 6.
TEST_F(AICheckFor, ALookOutTakesItsPeriodAndPartnerFromTheCommand)
{
    struct Case
    {
        wp::Command command;
        u8 ownWaypoint;
        u8 mark;
        u16 worry;
        u16 count;
        bool partnerRecorded;
    };
    const Case cases[] = {
        {wp::CheckFor(1, 0), 0, 1, 1000, 65535, false},
        {wp::CheckFor(1, 9), 0, 1, 1000, 65535, false},
        {wp::CheckFor(1, 50), 0, 6, 166, 65535, false},
        {wp::CheckFor(1, 100), 0, 11, 90, 65535, false},
        {wp::CheckFor(1, 2549), 0, 255, 3, 65535, false},
        {wp::CheckForSync(1, 100, 1002), 4, 11, 90, 6, true},
        {wp::CheckForSync(1, 30, 3), 4, 4, 250, 3, true},
    };
    for (const Case& c : cases)
    {
        Build(c.command);
        // With a wrong element already there, a plain look-out passes only if it clears the field,
        // and a synchronised one only if it overwrites it with the partner.
        checker->combatElement.Set(checker); // left over from elsewhere
        Arrive(c.ownWaypoint);
        const std::string what = std::to_string(c.command.operands[1]);
        EXPECT_EQ(checker->substate, SubstateDefaultLookingSidewardsForCharly) << what;
        EXPECT_EQ(checker->watchedElement.Get(), partner) << what;
        EXPECT_EQ(checker->missionMark, c.mark) << what;
        EXPECT_EQ(checker->worryRate, c.worry) << what;
        EXPECT_EQ(checker->checkCount, c.count) << what;
        EXPECT_EQ(checker->combatElement.Get(), c.partnerRecorded ? partner : nullptr) << what;
        EXPECT_FALSE(LaunchedCodes(checker).empty()) << "he looks about: " << what;
        Reset();
    }
}

// A comrade on his route is looked for at his waypoints, and only at a raised height: seeing the
// ground there is not enough. One at his post is looked for at the post, where either the ground
// or the raised point will do. One visible waypoint is enough, as the first row shows with the
// last one alone. An empty function means that nothing is seen.
TEST_F(AICheckFor, TheComradesBeatMustBeInSight)
{
    struct Case
    {
        const char* what;
        bool onRoute;
        std::function<bool(const VXGeoVector3D&)> sees;
        bool looksOut;
    };
    const Case cases[] = {
        {"route, last waypoint seen from 15 up", true,
         [](const VXGeoVector3D& p) { return p.x > 750 && p.z >= 15; }, true},
        {"route at ground height only", true, [](const VXGeoVector3D& p) { return p.z < 1; }, false},
        {"route out of sight", true, nullptr, false},
        {"post seen from 15 up", false, [](const VXGeoVector3D& p) { return p.z >= 10; }, true},
        {"post seen at once", false, [](const VXGeoVector3D& p) { return p.z < 1; }, true},
        {"post out of sight", false, nullptr, false},
    };
    for (const Case& c : cases)
    {
        Build(wp::CheckFor(1, 100));
        partner->onPath = c.onRoute ? 1 : 0;
        checker->seesPoint = c.sees;
        Arrive();
        EXPECT_EQ(checker->substate, c.looksOut ? 20u : u32(SubstateDefaultInMacro)) << c.what;
        EXPECT_EQ(WentOn(), !c.looksOut) << c.what << ": an unseen route skips the command";
        Reset();
    }
}

// What the soldier sees and whether his comrade still walks a route are the game's as it runs,
// not the level's (a drunk soldier's sight is short; a comrade's post moves where he left his
// route): an unseen post, or a synchronised look-out at a comrade off his route, is skipped with
// a report, as an unseen route is, and never ends the program.
TEST_F(AICheckFor, AnUnseenPostOrAComradeOffHisRouteSkipsTheCommand)
{
    for (const bool sync : {false, true})
    {
        Build(sync ? wp::CheckForSync(1, 10, 3) : wp::CheckFor(1, 10));
        partner->onPath = 0;
        // Only the plain check loses its sight here. The synchronised one still sees everything,
        // so its skip can come only from the partner being off his route.
        if (!sync)
            checker->seesPoint = nullptr;
        Arrive();
        EXPECT_TRUE(WentOn()) << sync;
        Reset();
    }
}

// With a look value of 0 the synchronised command goes straight to the waiting. A small value such
// as 3 asks for that very waypoint, so a partner at 4 does not count. 1002 means two past the
// checker's own waypoint, and from 4 a partner at 6 or 7 has passed. For 500, beyond the route's
// end, the partner's direction decides: forward he has yet to reach it, backward he counts as past
// it. A partner who fights or is dead holds nobody up.
TEST_F(AICheckFor, ASynchronisationWaitsUntilThePartnerHasPassedTheWaypoint)
{
    enum Mode
    {
        InMacro,  // running the commands of his current waypoint
        Walking,  // on his way from his previous waypoint
        Standing, // in DEFAULT but neither
        Fighting,
        Dead,
    };
    struct Case
    {
        const char* what;
        u16 value;
        u8 own;
        u8 partnerAt;
        Mode mode;
        bool partnerBackward;
        bool ownBackward;
        bool goesOn;
    };
    const Case cases[] = {
        {"at 3", 3, 0, 3, InMacro, false, false, true},
        {"left 3", 3, 0, 3, Walking, false, false, true},
        {"at 2", 3, 0, 2, InMacro, false, false, false},
        {"at 4, not 3", 3, 0, 4, InMacro, false, false, false},
        {"standing at 3", 3, 0, 3, Standing, false, false, false},
        {"fighting", 3, 0, 0, Fighting, false, false, true},
        {"dead", 3, 0, 0, Dead, false, false, true},
        {"1002 from 4, partner at 7", 1002, 4, 7, InMacro, false, false, true},
        {"1002 from 4, partner at 6", 1002, 4, 6, InMacro, false, false, true},
        {"1002 from 4, partner at 5", 1002, 4, 5, InMacro, false, false, false},
        {"500 by order, forward", 500, 0, 7, InMacro, false, false, false},
        {"500 by order, both backward", 500, 5, 7, InMacro, true, true, true},
        {"500, partner backward", 500, 0, 7, InMacro, true, false, true},
        {"500, own backward", 500, 5, 7, InMacro, false, true, false},
    };
    for (const Case& c : cases)
    {
        Build(wp::CheckForSync(1, 0, c.value));
        // Set beforehand so that the null check below shows that the command itself lets go of the
        // watched comrade, whether he waits or goes on.
        checker->SetWatchedElement(partner);
        if (c.partnerBackward)
            partner->path.ReverseDirection();
        partner->path.SetCurrentWayPoint(c.partnerAt);
        switch (c.mode)
        {
        case InMacro:
            partner->SetState(AIStateDefault, SubstateDefaultInMacro);
            partner->macroRunning = 1;
            break;
        case Walking:
            // A walking partner's current waypoint is the one he is heading for, so having left 3
            // means that 4 is current. Build() has already put him en route.
            partner->path.SetCurrentWayPoint(static_cast<u8>(c.partnerAt + 1));
            break;
        case Standing:
            partner->SetState(AIStateDefault, SubstateDefaultOnPost);
            break;
        case Fighting:
            partner->SetState(AIStateAttacking, SubstateAttackingSwordFight);
            break;
        case Dead:
            partner->life = 0;
            break;
        }
        Arrive(c.own, c.ownBackward);
        EXPECT_EQ(WentOn(), c.goesOn) << c.what;
        EXPECT_EQ(checker->combatElement.Get(), partner) << c.what;
        EXPECT_EQ(checker->watchedElement.Get(), nullptr) << c.what;
        // npcsC is the partner's list of soldiers waiting for him. The checker must be in it
        // exactly when he waits, since with no timer armed the partner's arrival is what wakes
        // him.
        const bool listed = partner->npcsC.Find(TFElementHandle(checker), 1) >= 0;
        EXPECT_EQ(listed, !c.goesOn) << c.what;
        if (!c.goesOn)
        {
            EXPECT_EQ(checker->substate, u32(SubstateDefaultSynchronizing)) << c.what;
            EXPECT_FALSE(checker->timer0Armed) << "no timer is armed: " << c.what;
        }
        Reset();
    }
}

// The waiting soldier is woken from the partner's side: each arrival of the partner is held
// against the awaited waypoint. Reaching 2 leaves the checker waiting, reaching 3 sends him on to
// his 77-tick wait.
TEST_F(AICheckFor, TheWaitingSoldierGoesOnWhenThePartnerReachesTheWaypoint)
{
    Build(wp::CheckForSync(1, 0, 3));
    partner->path.SetCurrentWayPoint(1);
    Arrive();
    Arrive(); // a second wait does not list him twice
    ASSERT_EQ(checker->substate, u32(SubstateDefaultSynchronizing));
    EXPECT_EQ(partner->npcsC.GetCount(), 1);
    for (u8 reached : {2, 3})
    {
        partner->path.SetCurrentWayPoint(reached);
        // The partner is put back en route each time, because his arrival at 2 has already been
        // handled and may have changed his state.
        partner->SetState(AIStateDefault, SubstateDefaultEnRoute);
        partner->SendEvent(EventReachPoint);
        EXPECT_EQ(WentOn(), reached == 3) << int(reached);
    }
    EXPECT_EQ(partner->npcsC.GetCount(), 0) << "the partner forgets a soldier who no longer waits";
}

// The child: the case of "case.txt" arrives at a checking waypoint.
class AICheckForChild : public AICheckFor
{
};

// gtest passes over tests whose names begin with DISABLED_, so an ordinary run leaves this one
// alone. The test below starts it by name in a child process, because the level error ends the
// whole program.
TEST_F(AICheckForChild, DISABLED_RunsTheCase)
{
    // The path is relative, so the child must run in the folder where the parent wrote the file.
    std::ifstream in("case.txt");
    std::string kind;
    in >> kind;
    // The level has only soldiers 0 and 1, so number 2 names nobody. In the "not-npc" case the
    // same number is filled by an element of kind ElementPC.
    if (kind == "illegal")
        Build(wp::CheckFor(2, 10));
    else if (kind == "self")
        Build(wp::CheckFor(0, 10));
    else if (kind == "not-npc")
    {
        Build(wp::CheckFor(2, 10));
        engine->soldiers.Append(new TestNPC<TestCivilianMind>(ElementPC, 0));
    }
    Arrive();
}

// Each case must end with exit code 255 and its own message. The code alone would not tell the
// three errors apart, and (100, 100) in the text is waypoint 0 of the checker's route.
TEST(AICheckForFatal, BrokenChecksEndTheProgramNamingTheSoldiersPlace)
{
    const std::pair<const char*, const char*> cases[] = {
        {"illegal", "Waypoint command 'CheckFor' at (100, 100): Illegal ID for guy to check."},
        {"not-npc", "Waypoint command 'CheckFor' at (100, 100): Can only check NPCs!"},
        {"self", "CheckFor at (100, 100) applied on yourself? Funny idea... "},
    };
    for (const auto& [kind, message] : cases)
    {
        TempDir dir;
        dir.Write("case.txt", kind);
        std::string errors;
        EXPECT_EQ(RunTestInFolder(dir.Path(), "AICheckForChild.DISABLED_RunsTheCase", &errors), 255) << kind;
        EXPECT_NE(errors.find(message), std::string::npos) << message << "\n" << errors;
    }
}

// The bound comes from the mark, look / 10 + 1, which has to fit a byte: 2549 gives 255, while
// 2550 and 2559 give 256. 65535 gives 6554, which would wrap to 154 and look like an ordinary
// mark, so the check must refuse by range and not merely look for a zero.
TEST(AICheckForLevel, LookValuesWhosePeriodWrapsAreABrokenLevel)
{
    for (const u16 look : {2549, 2550, 2559, 5110, 65535})
        for (const wp::Command& command : {wp::CheckFor(0, look), wp::CheckForSync(0, look, 3)})
        {
            const std::string program = wp::Always({command});
            TFWayPoint waypoint;
            waypoint.data.assign(program.begin(), program.end());
            std::string why;
            u32 offset = 0;
            EXPECT_EQ(TFArtificialIntelligence::CheckWaypointProgram(waypoint, 2, 3, why, offset), look < 2550) << look;
            if (look >= 2550)
            {
                // The reason is checked only for refused values, and by a part of its text, so
                // that a program refused on other grounds does not pass for this error.
                EXPECT_NE(why.find("look value"), std::string::npos) << why;
            }
        }
}

} // namespace
