/*
 * Drives a campaign through its cycle and checks the mission records, values and lists it leaves
 * behind. A test builds a campaign from mission rows or the demo tables, has the offered missions
 * worked out, chooses or forces one, lets SelectNextMission move the band, and reports a result.
 * Record(0) is the hub and Record(n) the nth row after it, and building another campaign destroys
 * the one before, with its records. Later tests write campaigns to images and files and read them
 * back. Cases that could end the program are disabled here and run by name in a child process.
 */
#include "CampaignFixture.h"
#include "ChildProcess.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFSaveGame.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>

namespace
{

using Campaign = CampaignFixture;

TEST_F(Campaign, ANewCampaignHasOneMemberTheRansomAndNothingOnOffer)
{
    TFCampaign& c = MakeDemo();
    EXPECT_EQ(TFCampaign::GetInstance(), &c);
    EXPECT_EQ(TFProfileManager::GetInstance(), &c.GetProfiles());
    // Value 1 is the money the availability conditions compare, so a new campaign can pay a
    // minimum of up to 100.
    for (u32 i = 0; i < TFCampaign::kValueCount; ++i)
        EXPECT_EQ(c.GetValue(i), i == 1 ? 100 : 0) << i;
    EXPECT_EQ(c.GetARES(), 255);
    ASSERT_EQ(c.GetGang().size(), 1u);
    // The first member comes from character row 1, not row 0, so a character table needs at least
    // two rows; the last test in this file covers a shorter one.
    EXPECT_EQ(c.GetGang()[0]->profile, c.GetProfiles().GetCharacters()[1]);
    EXPECT_EQ(c.GetNextMissionTeam(), c.GetGang());
    EXPECT_EQ(c.IndexInRoster(c.GetGang()[0]), 0);
    EXPECT_TRUE(c.GetAccessibleMissions().empty());
    EXPECT_TRUE(c.GetHistory().empty());
    EXPECT_EQ(c.GetMissions().size(), 4u);
    EXPECT_EQ(Record(1).cost, 150);
}

// The candidate filter's two orderings take a record without a profile (a default record) last.
TEST_F(Campaign, MissionsWithoutAProfileSortLast)
{
    MakeDemo();
    TFMission none;
    // Both orderings are plain functions with one signature, so a single loop can hand either to
    // the sort.
    for (auto* ordering : {&TFMission::ObligatoryFirst, &TFMission::ByLevelThenPriority})
    {
        // The records without a profile stand before and between the others, so the sort has to
        // move them to reach the expected end.
        std::vector<TFMission*> list = {&none, &Record(1), &none, &Record(0)};
        std::stable_sort(list.begin(), list.end(), ordering);
        EXPECT_EQ(std::vector<TFMission*>(list.begin() + 2, list.end()), (std::vector<TFMission*>{&none, &none}));
        // A sort needs a strict ordering: an element that came before itself would make
        // std::stable_sort's behaviour undefined. Two records without a profile therefore count as
        // equivalent.
        EXPECT_FALSE(ordering(&none, &none));
        EXPECT_FALSE(ordering(&none, &Record(1)));
    }
}

TEST_F(Campaign, ValueIndicesOutsideTheTableReadZeroAndChangeNothing)
{
    TFCampaign& c = MakeDemo();
    // 27 is the first index outside the table and 26, used below, the last inside. 0xFFFFFFFF
    // would be -1 if the index were treated as signed.
    c.SetValue(27, 5);
    c.AddValue(0xFFFFFFFFu, 5);
    c.SubtractValue(100, 5);
    EXPECT_EQ(c.GetValue(27), 0);
    for (u32 i = 0; i < TFCampaign::kValueCount; ++i)
        EXPECT_EQ(c.GetValue(i), i == 1 ? 100 : 0) << i;
    // 100 + 25 - 5 = 120, which shows that indices inside the table still work after the refused
    // ones.
    c.AddValue(1, 25);
    c.SubtractValue(1, 5);
    c.SetValue(26, -3);
    EXPECT_EQ(c.GetValue(1), 120);
    EXPECT_EQ(c.GetValue(26), -3);
    c.SetValue(2, 0x7FFFFFFF);
    c.AddValue(2, 1); // wraps instead of overflowing
    EXPECT_EQ(c.GetValue(2), static_cast<i32>(0x80000000u));
    // 255 as an argument means no change. On a new campaign that cannot be told from storing it,
    // so the state is set to 0 first and 255 is then shown to leave the 0 standing.
    c.SetARES(255);
    EXPECT_EQ(c.GetARES(), 255);
    c.SetARES(0);
    c.SetARES(255);
    EXPECT_EQ(c.GetARES(), 0);
}

TEST_F(Campaign, ASingleMissionWithoutTheHubFlagStartsDirectly)
{
    TFCampaign& c = Make({MissionRow("A1", "historical", "Dunmarch")});
    // The only mission on offer is taken at once, without a choice on the map, and leaves the
    // accessible list as it becomes current.
    TFMission* next = c.SelectNextMission();
    ASSERT_EQ(next, &Record(1));
    EXPECT_TRUE(c.GetAccessibleMissions().empty());
    EXPECT_EQ(c.GetHistory().size(), 1u);
    // The one history entry is the mission now being played, so there is nothing before it.
    EXPECT_EQ(c.GetPreviousMission(), nullptr);
}

// The fair and the crossroads are on offer at once; the fair by night (record 2) waits for the fair.
TEST_F(Campaign, TheDemoCampaignStartsInTheHubWithTheCrossroadsAsItsSpecialMission)
{
    TFCampaign& c = MakeDemo();
    EXPECT_EQ(c.SelectNextMission(), &Record(0));
    EXPECT_THAT(c.GetAccessibleMissions(), testing::UnorderedElementsAre(&Record(1), &Record(3)));
    EXPECT_EQ(c.GetSpecialMission(), &Record(3));
    EXPECT_EQ(Record(1).profile->missionName, demo::kDemoMission);
    // Choosing the demo mission on the map sends the band there next; winning it leaves the story
    // state and sends the band back to the camp, where the fair by night is offered and the fair is
    // not: it stays won, so the camp's production yields by its value.
    c.ChooseMission(&Record(1));
    EXPECT_EQ(c.SelectNextMission(), &Record(1));
    // A null record stands for the current mission, here the fair just selected; its state is
    // checked as won below.
    c.SetMissionResult(true, nullptr);
    EXPECT_EQ(c.GetARES(), 255);
    EXPECT_EQ(c.SelectNextMission(), &Record(0));
    EXPECT_THAT(c.GetAccessibleMissions(), testing::UnorderedElementsAre(&Record(2), &Record(3)));
    // The hub does not enter the history, so from the camp the previous mission is the one just
    // played. During a mission it is the one before that.
    EXPECT_EQ(c.GetPreviousMission(), &Record(1));
    EXPECT_EQ(Record(1).state, TFMission::kWon);
    EXPECT_GT(Record(1).profile->value9, 0u);
}

// After both fairs only the crossroads are left, and the campaign's share counts both fairs won
// (the camp and the crossroads count too): a fair offered again would lose its won record. The
// crossroads are held by blazons alone, so their target is all of their blazons, one a peasant.
TEST_F(Campaign, BothFairsStayWonInTheShareAndTheCrossroadsCanBeHeld)
{
    TFCampaign& c = MakeDemo();
    // The first selection brings the band to the camp and fills the list the fairs are chosen
    // from.
    c.SelectNextMission();
    for (TFMission* fair : {&Record(1), &Record(2)})
    {
        c.ChooseMission(fair);
        // Each round goes from camp to fair and back. The second fair can be chosen only because
        // the first was won in the round before.
        ASSERT_EQ(c.SelectNextMission(), fair);
        c.SetMissionResult(true, nullptr);
        EXPECT_EQ(c.SelectNextMission(), &Record(0));
    }
    EXPECT_THAT(c.GetAccessibleMissions(), testing::ElementsAre(&Record(3)));
    EXPECT_EQ(Record(2).state, TFMission::kWon);
    // Two won out of four records: the camp, two fairs and the crossroads. Winning the crossroads
    // below makes it three of four, 75.
    EXPECT_EQ(c.GetCompletionPercent(), 50u);

    const TFMissionProfile& crossroads = *Record(3).profile;
    ASSERT_EQ(c.GetSpecialMission(), &Record(3));
    EXPECT_EQ(c.GetSpecialBlazonTarget(), crossroads.blazonTotal);
    EXPECT_EQ(crossroads.peasantsPerBlazon, 1);
    // Held in the camp, as the blazons reach the target: won, taken off the map, not offered again.
    c.SetMissionResult(true, &Record(3));
    // Setting the result does not replace this step: the record is taken off the offered list by
    // itself, and the update that follows shows that the won mission does not come back.
    c.TakeFromAccessible(&Record(3));
    c.UpdateAccessibleMissions();
    EXPECT_TRUE(c.GetAccessibleMissions().empty());
    EXPECT_EQ(c.GetCompletionPercent(), 75u);
}

TEST_F(Campaign, SeveralMissionsOrAHubFlagSendTheBandToTheHub)
{
    TFCampaign& c = Make({MissionRow("A1", "historical", "Dunmarch"), MissionRow("A2", "rescue", "Leyholt")});
    EXPECT_EQ(c.SelectNextMission(), &Record(0));
    EXPECT_EQ(c.GetAccessibleMissions().size(), 2u);
    EXPECT_TRUE(c.GetHistory().empty());

    // Make destroys the first campaign, so c must not be used from here on. Column 6 is the hub
    // flag, which sends the band to the hub even for a single mission.
    TFCampaign& single = Make({MissionRow("A1", "historical", "Dunmarch", {{6, "x"}})});
    EXPECT_EQ(single.SelectNextMission(), &Record(0));
    EXPECT_EQ(single.GetAccessibleMissions().size(), 1u);
}

TEST_F(Campaign, TheHistoryKeepsTheLastThreeMissions)
{
    TFCampaign& c = Make({MissionRow("A1", "historical", "Dunmarch"), MissionRow("A2", "rescue", "Leyholt"),
                          MissionRow("A3", "rescue", "Caldmere"), MissionRow("A4", "rescue", "Yarrowby")});
    for (const char* id : {"A1", "A2", "A3", "A4"})
    {
        // MissionRow builds these names from the id, so A1 becomes MissionA1 in LevelA1. Forcing
        // skips the offer, which lets the test play the four missions in a fixed order.
        c.ForceMission(std::string("Mission") + id, std::string("Level") + id, false);
        EXPECT_EQ(c.SelectNextMission()->profile->missionName, std::string("Mission") + id);
    }
    // The fourth mission pushes out the first, leaving records 2, 3 and 4. The last entry is the
    // current mission, so the previous one is record 3.
    ASSERT_EQ(c.GetHistory().size(), 3u);
    EXPECT_EQ(c.GetHistory().front(), &Record(2));
    EXPECT_EQ(c.GetHistory().back(), &Record(4));
    EXPECT_EQ(c.GetPreviousMission(), &Record(3));
}

// One condition to try: setUp receives the campaign and the profile and record of the mission
// under test and changes what the case needs. The name also becomes part of the test's name, so it
// must be unique and hold only letters, digits or underscores.
struct AvailabilityCase
{
    const char* name;
    std::function<void(TFCampaign&, TFMissionProfile&, TFMission&)> setUp;
    const char* reason;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of
// AvailabilityCase. Without it, parameters are printed as raw bytes.
void PrintTo(const AvailabilityCase& c, std::ostream* os)
{
    *os << c.name;
}

class Availability : public CampaignFixture, public ::testing::WithParamInterface<AvailabilityCase>
{
};

TEST_P(Availability, FirstFailedConditionDecides)
{
    // The two rescue missions are there for the cases that require or forbid another mission. Ids
    // are two characters packed with the first in the low byte: R1 is 0x3152 and R2 is 0x3252.
    TFCampaign& c = Make({MissionRow("A1", "historical", "Dunmarch"), MissionRow("R1", "rescue", "Leyholt"),
                          MissionRow("R2", "rescue", "Caldmere")});
    GetParam().setUp(c, Profile(1), Record(1));
    std::string reason;
    // The report fills reason as it returns, so this line has to come before the two that read it.
    EXPECT_EQ(Record(1).GetAvailabilityReport(reason), std::string(GetParam().reason) == "OK");
    EXPECT_EQ(reason, GetParam().reason);
    EXPECT_EQ(Record(1).IsAvailable(), reason == "OK");
}

// Each case starts from a mission that passes, with money 100 and a gang of one, and alters just
// what it names. Limits on money and gang are inclusive: a minimum of 100 passes and 101 fails.
INSTANTIATE_TEST_SUITE_P(
    Conditions, Availability,
    ::testing::Values(
        AvailabilityCase{"AllHold", [](TFCampaign&, TFMissionProfile&, TFMission&) {}, "OK"},
        AvailabilityCase{"MoneyEqualsMinimum", [](TFCampaign&, TFMissionProfile& p, TFMission&) { p.moneyMinimum = 100; },
                         "OK"},
        AvailabilityCase{"MoneyShort", [](TFCampaign&, TFMissionProfile& p, TFMission&) { p.moneyMinimum = 101; },
                         "Not enough money"},
        AvailabilityCase{"NoMaximum",
                         [](TFCampaign& c, TFMissionProfile&, TFMission&) { c.SetValue(1, 2000000000); }, "OK"},
        AvailabilityCase{"OverMaximum",
                         [](TFCampaign& c, TFMissionProfile& p, TFMission&)
                         {
                             // The row's own maximum of 200000 counts as no limit, which is why
                             // the case above passes with two thousand million. One below it,
                             // 199999, is a real limit and refuses 200000.
                             p.moneyMaximum = 199999;
                             c.SetValue(1, 200000);
                         },
                         "Too much money"},
        AvailabilityCase{"GangAtBothLimits",
                         [](TFCampaign&, TFMissionProfile& p, TFMission&) { p.gangMinimum = p.gangMaximum = 1; }, "OK"},
        AvailabilityCase{"GangTooSmall", [](TFCampaign&, TFMissionProfile& p, TFMission&) { p.gangMinimum = 2; },
                         "Not enough gang members"},
        AvailabilityCase{"GangTooLarge", [](TFCampaign&, TFMissionProfile& p, TFMission&) { p.gangMaximum = 0; },
                         "Too many gang members"},
        AvailabilityCase{"AgeAtLimit",
                         [](TFCampaign&, TFMissionProfile& p, TFMission& m)
                         {
                             // The age limit is exclusive: age 4 under limit 4 is already too old,
                             // and a limit of 0 refuses even a mission of age 0.
                             p.ageLimit = 4;
                             m.age = 4;
                         },
                         "Age limit exceeded"},
        AvailabilityCase{"AgeLimitZero", [](TFCampaign&, TFMissionProfile& p, TFMission&) { p.ageLimit = 0; },
                         "Age limit exceeded"},
        AvailabilityCase{"AresUnset", [](TFCampaign&, TFMissionProfile& p, TFMission&) { p.aresRule = 1; }, "OK"},
        AvailabilityCase{"AresFlagSet",
                         [](TFCampaign& c, TFMissionProfile& p, TFMission&)
                         {
                             // With the rule on, the current state indexes the flags, and the flag
                             // for state 3 must be set. State 255, the unset one, passes with no
                             // flag at all, as the case above shows.
                             p.aresRule = 1;
                             p.aresFlags[3] = 1;
                             c.SetARES(3);
                         },
                         "OK"},
        AvailabilityCase{"AresFlagClear",
                         [](TFCampaign& c, TFMissionProfile& p, TFMission&)
                         {
                             p.aresRule = 1;
                             p.aresFlags[2] = 1;
                             c.SetARES(3);
                         },
                         "Incompatible with ARES state"},
        AvailabilityCase{"AresIgnoredWithoutRule", [](TFCampaign& c, TFMissionProfile&, TFMission&) { c.SetARES(3); },
                         "OK"},
        AvailabilityCase{"Ares10ReadsObligatory",
                         [](TFCampaign& c, TFMissionProfile& p, TFMission&)
                         {
                             p.aresRule = 1;
                             p.aresOnWin = 1;
                             c.SetARES(10);
                         },
                         "Incompatible with ARES state"},
        AvailabilityCase{"Ares11ReadsAresOnWin",
                         [](TFCampaign& c, TFMissionProfile& p, TFMission&)
                         {
                             // State 11 passes because aresOnWin is 1. The same value does not
                             // help state 10 in the case before, so the two states are answered by
                             // different fields.
                             p.aresRule = 1;
                             p.aresOnWin = 1;
                             c.SetARES(11);
                         },
                         "OK"},
        AvailabilityCase{"RequiredLostCountsAsPlayed",
                         [](TFCampaign& c, TFMissionProfile& p, TFMission&)
                         {
                             // A required mission needs to have been played, not won, so a loss
                             // satisfies it.
                             p.requiredMissions = {0x3152};
                             c.FindMission(0x3152)->state = TFMission::kLost;
                         },
                         "OK"},
        AvailabilityCase{"RequiredNotPlayed",
                         [](TFCampaign&, TFMissionProfile& p, TFMission&) { p.requiredMissions = {0x3152, 0x3232}; },
                         "Some missions are required to be played"},
        AvailabilityCase{"ForbiddenWon",
                         [](TFCampaign& c, TFMissionProfile& p, TFMission&)
                         {
                             // FindMission takes the same packed id. An id that no row has, such
                             // as 0x5A5A in the next case, forbids nothing.
                             p.forbiddenMissions = {0x3252};
                             c.FindMission(0x3252)->state = TFMission::kWon;
                         },
                         "Some missions are required not to be played"},
        AvailabilityCase{"ForbiddenUnknownId",
                         [](TFCampaign&, TFMissionProfile& p, TFMission&) { p.forbiddenMissions = {0x5A5A}; }, "OK"}),
    [](const ::testing::TestParamInfo<AvailabilityCase>& info) { return info.param.name; });

TEST_F(Campaign, AHistoricalMissionOneStepBeforeItsLimitIsOfferedAlone)
{
    TFCampaign& c = Make({MissionRow("A1", "rescue", "Dunmarch"), MissionRow("A2", "historical", "Leyholt", {{7, "3"}}),
                          MissionRow("A3", "rescue", "Caldmere")});
    // The historical mission's limit is 3, so age 2 is the last step at which it can still be
    // offered. It pushes the others off the list, and a mission pushed off has its age put back
    // from 5 to 0.
    Record(1).age = 5;
    Record(2).age = 2;
    c.UpdateAccessibleMissions();
    EXPECT_EQ(c.GetAccessibleMissions(), std::vector<TFMission*>{&Record(2)});
    EXPECT_EQ(Record(1).age, 0);
}

TEST_F(Campaign, AMissionAtItsLimitLeavesAndASpecialOneIsLost)
{
    TFCampaign& c = Make({MissionRow("A1", "rescue", "Dunmarch"), MissionRow("A2", "attack", "Leyholt", {{7, "3"}}),
                          MissionRow("A3", "rescue", "Caldmere", {{7, "3"}})});
    // All three are offered while young; the ages are then raised by hand, so the second update
    // finds missions on offer that have reached their limit of 3.
    c.UpdateAccessibleMissions();
    ASSERT_EQ(c.GetAccessibleMissions().size(), 3u);
    Record(2).age = 3;
    // Losing the attack mission sets the campaign to its loss state, 6. The rescue mission of the
    // same age just drops out and stays available, with no effect on the state.
    Profile(2).aresOnLoss = 6;
    Record(3).age = 3;
    c.UpdateAccessibleMissions();
    EXPECT_EQ(Record(2).state, TFMission::kLost);
    EXPECT_EQ(c.GetARES(), 6);
    EXPECT_EQ(Record(3).state, TFMission::kAvailable);
    EXPECT_EQ(c.GetAccessibleMissions(), std::vector<TFMission*>{&Record(1)});
}

TEST_F(Campaign, AnObligatoryMissionIsOfferedAlone)
{
    TFCampaign& c = Make({MissionRow("A1", "rescue", "Dunmarch"), MissionRow("A2", "rescue", "Leyholt", {{8, "x"}}),
                          MissionRow("A3", "rescue", "Caldmere")});
    // An age of 4 makes the reset visible: the obligatory mission, flagged in column 8, pushes
    // this one off the list and its age returns to 0.
    Record(1).age = 4;
    c.UpdateAccessibleMissions();
    EXPECT_EQ(c.GetAccessibleMissions(), std::vector<TFMission*>{&Record(2)});
    EXPECT_EQ(Record(1).age, 0);
}

TEST_F(Campaign, ASpecialMissionSetsItsCompanionsAside)
{
    TFCampaign& c = Make({MissionRow("A1", "rescue", "Dunmarch"), MissionRow("T1", "tactical", "Leyholt"),
                          MissionRow("S1", "attack", "Caldmere"), MissionRow("S2", "pseudo", "Yarrowby")});
    c.UpdateAccessibleMissions();
    // The attack mission becomes the special one. The tactical mission moves to a list of its own,
    // and the second special candidate, the pseudo mission, is in neither list.
    EXPECT_EQ(c.GetSpecialMission(), &Record(3));
    EXPECT_EQ(c.GetAccessibleMissions(), (std::vector<TFMission*>{&Record(1), &Record(3)}));
    EXPECT_EQ(c.GetTacticalMissions(), std::vector<TFMission*>{&Record(2)});
    EXPECT_TRUE(c.CanWinSpecialBlazon(Record(3)));
    // Merging brings the tactical mission back beside the other two, making three; the pseudo
    // mission stays out.
    c.MergeTacticalMissions();
    EXPECT_TRUE(c.GetTacticalMissions().empty());
    EXPECT_EQ(c.GetAccessibleMissions().size(), 3u);
}

TEST_F(Campaign, RecentMissionsAndHigherPrioritiesGiveWay)
{
    TFCampaign& c = Make({MissionRow("A1", "rescue", "Dunmarch"), MissionRow("A2", "rescue", "Leyholt"),
                          MissionRow("A3", "rescue", "Leyholt", {{18, "2"}})});
    // Forcing and selecting A1 puts it in the history, so it gives way as recently played. A2 and
    // A3 share a location, and priority 1 beats 2, which leaves A2 alone.
    c.ForceMission("MissionA1", "LevelA1", false);
    c.SelectNextMission();
    c.UpdateAccessibleMissions();
    EXPECT_EQ(c.GetAccessibleMissions(), std::vector<TFMission*>{&Record(2)});
}

TEST_F(Campaign, OfferChancesNeverEmptyTheList)
{
    TFCampaign& c = Make({MissionRow("A1", "rescue", "Dunmarch", {{17, "0"}}),
                          MissionRow("A2", "rescue", "Leyholt", {{17, "0"}}),
                          MissionRow("A3", "rescue", "Caldmere", {{17, "0"}})});
    // A chance of 0 in column 17 would drop all three missions. The draw is random, so it is
    // repeated; the fixture's fixed seed makes the twenty rounds the same on each run.
    for (int round = 0; round < 20; ++round)
    {
        c.UpdateAccessibleMissions();
        EXPECT_FALSE(c.GetAccessibleMissions().empty());
        // Passing null ages the missions without choosing one. The limit of 1000 is far beyond
        // twenty rounds, so age does not remove them.
        c.ChooseMission(nullptr);
    }
}

TEST_F(Campaign, ChoosingAgesTheOthersAndTheChosenMissionsExpiryChangesAres)
{
    TFCampaign& c = Make({MissionRow("A1", "rescue", "Dunmarch", {{7, "2"}, {33, "4"}}),
                          MissionRow("A2", "rescue", "Leyholt"),
                          MissionRow("A3", "rescue", "Caldmere", {{7, "5"}, {33, "6"}})});
    c.UpdateAccessibleMissions();
    ASSERT_EQ(c.GetAccessibleMissions().size(), 3u);
    Record(2).age = 0;
    // The chosen mission is compared with its own limit when it is chosen. At age 0 with a limit
    // of 5 it is in time, so its expiry state 6 in column 33 is not applied.
    c.ChooseMission(&Record(3));
    EXPECT_EQ(c.GetChosenMission(), &Record(3));
    EXPECT_EQ(Record(1).age, 1);
    EXPECT_EQ(Record(2).age, 0); // fresh, with a limit of 1000
    EXPECT_EQ(c.GetARES(), 255);
    // Null ages the first mission again, to its limit of 2, yet leaves the earlier choice
    // standing: the selection below still returns record 3 and clears the choice.
    c.ChooseMission(nullptr);
    EXPECT_EQ(Record(1).age, 2);
    // A passed-over mission at its own limit changes nothing: the chosen one is in time.
    EXPECT_EQ(c.GetARES(), 255);
    EXPECT_EQ(c.SelectNextMission(), &Record(3));
    EXPECT_EQ(c.GetChosenMission(), nullptr);

}

TEST_F(Campaign, AMissionChosenPastItsLimitSetsItsExpiryState)
{
    TFCampaign& c = Make({MissionRow("A1", "rescue", "Dunmarch", {{7, "2"}, {33, "4"}}),
                          MissionRow("A2", "rescue", "Leyholt", {{7, "5"}, {33, "6"}})});
    c.UpdateAccessibleMissions();
    ASSERT_EQ(c.GetAccessibleMissions(), (std::vector<TFMission*>{&Record(1), &Record(2)}));
    // The ages are set after the update, which would otherwise have dropped the second mission,
    // already past its limit of 5.
    Record(1).age = 1;
    Record(2).age = 6;
    // The first mission reaches its own limit, which changes nothing; the chosen one is past its.
    c.ChooseMission(&Record(2));
    EXPECT_EQ(Record(1).age, 2);
    EXPECT_EQ(c.GetARES(), 6);
}

TEST_F(Campaign, ResultsSetAresAndLosingTheSpecialMissionCostsTheBlazons)
{
    TFCampaign& c = Make({MissionRow("A1", "rescue", "Dunmarch", {{31, "2"}, {32, "3"}}),
                          MissionRow("S1", "pseudo", "Leyholt", {{31, "255"}, {32, "255"}})});
    c.UpdateAccessibleMissions();
    ASSERT_EQ(c.GetSpecialMission(), &Record(2));
    // Value 3 counts the blazons won. Losing the ordinary mission leaves the 4 alone, while losing
    // the special one below sets it to 0.
    c.SetValue(3, 4);
    // Columns 31 and 32 hold the states set by a win and by a loss, so this loss gives 3 and the
    // win that follows gives 2. The special mission has 255 in both, and its loss leaves the 2 in
    // place.
    c.SetMissionResult(false, &Record(1));
    EXPECT_EQ(c.GetARES(), 3);
    EXPECT_EQ(c.GetValue(3), 4);
    c.SetMissionResult(true, &Record(1));
    EXPECT_EQ(c.GetARES(), 2);
    EXPECT_EQ(Record(1).state, TFMission::kWon);
    c.SetMissionResult(false, &Record(2));
    EXPECT_EQ(c.GetValue(3), 0);
    EXPECT_EQ(c.GetARES(), 2);
    // The pseudo result is 2 after a loss and 1 after a win, and 0 once cleared. The id next to it
    // is S1 packed low byte first.
    EXPECT_EQ(c.GetPseudoResult(), 2);
    EXPECT_EQ(c.GetPseudoMissionId(), 0x3153u);
}

TEST_F(Campaign, APseudoMissionWithoutBlazonsIsWonWhenOffered)
{
    TFCampaign& c = Make({MissionRow("A1", "rescue", "Dunmarch"), MissionRow("P1", "pseudo", "Leyholt", {{36, "0"}})});
    // Column 36 is the number of blazons. With 0 there is nothing to hold, so the pseudo mission
    // is won as the offer is made, and no SetMissionResult call is needed.
    c.SelectNextMission();
    EXPECT_EQ(Record(2).state, TFMission::kWon);
    EXPECT_EQ(Record(1).state, TFMission::kAvailable);
    EXPECT_EQ(c.GetPseudoResult(), 1);
    c.ClearPseudoResult();
    EXPECT_EQ(c.GetPseudoResult(), 0);
}

TEST_F(Campaign, CompletionCountsWinsAndKnowsTheLastTwoMissions)
{
    TFCampaign& c = Make({MissionRow("A1", "rescue", "Dunmarch"), MissionRow("AM", "ambush", "Leyholt"),
                          MissionRow("DD", "rescue", "Caldmere"), MissionRow("HI", "rescue", "Yarrowby")});
    EXPECT_EQ(c.GetCompletionPercent(), 0u);
    Record(1).state = TFMission::kWon;
    Record(2).state = TFMission::kWon; // ambushes do not count
    // The hub counts and the ambush does not, so one win out of hub, A1, DD and HI is 25.
    EXPECT_EQ(c.GetCompletionPercent(), 25u);
    Record(3).state = TFMission::kWon;
    // A plain share would be 50 here. Winning DD gives 95 whatever the share, and HI gives 100.
    EXPECT_EQ(c.GetCompletionPercent(), 95u);
    Record(4).state = TFMission::kWon;
    EXPECT_EQ(c.GetCompletionPercent(), 100u);
}

TEST_F(Campaign, ForcingAnUnknownMissionAddsItsRecordAndKeepsTheLists)
{
    TFCampaign& c = Make({MissionRow("A1", "rescue", "Dunmarch"), MissionRow("A2", "rescue", "Leyholt")});
    c.UpdateAccessibleMissions();
    // This pointer is used again after a record has been added, so adding must not move the
    // records that already exist.
    TFMission* offered = c.GetAccessibleMissions()[0];
    const u16 offeredAge = offered->age;
    c.ForceMission("WendmoorOutro", "Wendmoor", true);
    ASSERT_EQ(c.GetMissions().size(), 4u);
    EXPECT_EQ(c.GetChosenMission(), &c.GetMissions().back());
    EXPECT_EQ(c.GetChosenMission()->profile->aresOnWin, 11);
    EXPECT_EQ(c.GetAccessibleMissions()[0], offered);
    EXPECT_EQ(offered->age, offeredAge);
    // With the last argument false, an unknown name adds no record; the call above passed true and
    // got one.
    c.ForceMission("Nothing", "Nowhere", false);
    EXPECT_EQ(c.GetMissions().size(), 4u);
}

// A forced mission's profile exists only in the run that forced it: a campaign built afresh finds
// it again by the names the record keeps, once however often the image is restored.
TEST_F(Campaign, AForcedMissionLoadsInACampaignBuiltAfresh)
{
    TFCampaign& forcing = Make({MissionRow("A1", "rescue", "Dunmarch")});
    forcing.ForceMission("WendmoorOutro", "Wendmoor", true);
    // Forcing only sets the choice; selecting makes it the current mission, which is what the
    // image has to bring back.
    forcing.SelectNextMission();
    ASSERT_NE(forcing.GetCurrentMission(), nullptr);
    // The image is a copy of its own, so it outlives the campaign, which the next MakeDemo
    // destroys.
    const std::vector<u8> image = forcing.SaveImage();
    ASSERT_FALSE(image.empty());
    TFCampaign& fresh = MakeDemo();
    const size_t tables = fresh.GetProfiles().GetMissions().size();
    for (int load = 0; load < 2; ++load)
    {
        ASSERT_TRUE(fresh.RestoreImage(image)) << load;
        const TFMission* current = fresh.GetCurrentMission();
        ASSERT_TRUE(current && current->profile);
        EXPECT_EQ(std::tuple(current->profile->levelName, current->profile->missionName,
                             current->profile->aresOnWin),
                  std::tuple(std::string("Wendmoor"), std::string("WendmoorOutro"), u8(11)));
        // The first load adds the forced profile to the tables and the second finds it there, so
        // the count grows by one, not two.
        EXPECT_EQ(fresh.GetProfiles().GetMissions().size(), tables + 1);
    }
    // A forced name that could not be a mission's files is refused.
    TFCampaign& climbing = MakeDemo();
    // The name steps out to a parent folder. Saving such a campaign succeeds; the refusal comes
    // when the image is read.
    climbing.ForceMission("..\\Outro", "Wendmoor", true);
    climbing.SelectNextMission();
    const std::vector<u8> climbingImage = climbing.SaveImage();
    ASSERT_FALSE(climbingImage.empty());
    EXPECT_FALSE(MakeDemo().RestoreImage(climbingImage));
}

TEST_F(Campaign, MissionRecordsSaveTheirProfileAsAnIndex)
{
    TFCampaign& c = MakeDemo();
    const std::string path = m_folder.File("mission.bin");
    // A copy, so changing age and state leaves the campaign's own record alone, and its profile
    // can be compared with the loaded one below.
    TFMission saved = Record(1);
    saved.age = 7;
    saved.state = TFMission::kLost;
    TFMission none;
    {
        // The inner scope ends the writer before the file's size is taken and the file is opened
        // for reading.
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(TFSaveGame::kArchiveVersion);
        ASSERT_TRUE(saved.Serialize(file));
        ASSERT_TRUE(none.Serialize(file));
    }
    // The index, then the byte that tells a forced mission's profile (none here).
    EXPECT_EQ(std::filesystem::file_size(path), 2u * (16 + 2 + 2 + 4 + 4 + 4 + 1));
    VXFile file;
    ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
    file.SetVersion(TFSaveGame::kArchiveVersion);
    // The second record starts with a profile, so the null checked at the end must have come from
    // the file.
    TFMission loaded, loadedNone(c.GetProfiles().GetMissions()[0]);
    ASSERT_TRUE(loaded.Serialize(file));
    ASSERT_TRUE(loadedNone.Serialize(file));
    EXPECT_EQ(loaded.profile, Record(1).profile);
    EXPECT_EQ(std::tuple(loaded.age, loaded.cost, loaded.state), std::tuple(u16(7), u16(150), u32(2)));
    EXPECT_EQ(loadedNone.profile, nullptr);
}

// Run in a child: the put-back once read the campaign's own image again, and a campaign its reader
// refuses (a forced mission whose name could not be a mission's files) ended the program there.
// A savegame refused after its first campaign record replaced the campaign leaves it as it stood.
TEST_F(Campaign, DISABLED_ARefusedLoadPutsBackACampaignItsOwnReaderRefuses)
{
    // The file gets a header and one campaign record and then stops, so a load gets as far as
    // replacing the campaign before it runs out of data.
    const std::string path = m_folder.File("cut.sav");
    {
        TFCampaign& good = MakeDemo();
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        TFSaveGameHeader header;
        ASSERT_TRUE(TFSaveGame::SerializeHeader(file, header));
        ASSERT_TRUE(good.Serialize(file));
    }
    TFCampaign& climbing = MakeDemo();
    climbing.ForceMission("..\\Outro", "Wendmoor", true);
    climbing.SelectNextMission();
    // Taken before the load, as the measure of whether everything was put back.
    const std::vector<u8> before = climbing.SaveImage();
    ASSERT_FALSE(before.empty());
    EXPECT_FALSE(climbing.LoadSaveGameFile(path));
    EXPECT_EQ(climbing.GetLoadRefusal().rfind("load refused: " + path + ": campaign: ", 0), 0u)
        << climbing.GetLoadRefusal();
    EXPECT_TRUE(climbing.SaveImage() == before) << "the refused load changed the campaign";
    ASSERT_TRUE(climbing.GetCurrentMission() && climbing.GetCurrentMission()->profile);
    EXPECT_EQ(climbing.GetCurrentMission()->profile->missionName, "..\\Outro");
    // The current mission must point into the campaign's own records again, not at a copy left
    // from the attempted load.
    EXPECT_EQ(climbing.GetCurrentMission(), &climbing.GetMissions().back());
}

TEST(CampaignLoad, ARefusedLoadNeverEndsTheProgram)
{
    TempDir folder;
    std::string errors;
    EXPECT_EQ(RunTestInFolder(folder.Path(),
                              "Campaign.DISABLED_ARefusedLoadPutsBackACampaignItsOwnReaderRefuses", &errors,
                              120),
              0)
        << errors;
    EXPECT_EQ(errors.find("Fatal Exception"), std::string::npos) << errors;
}

// Meant for the child process started below: the campaign's constructor is expected to end the
// program, so nothing is asserted here.
TEST(CampaignChild, DISABLED_ResetWithOneCharacterRow)
{
    TableFolder folder;
    TableWriter characters;
    characters.Row({"type"});
    // The header is not counted, so this is row 0, and row 1, which the first gang member needs,
    // does not exist.
    characters.Row({"TavishFenn", "Tavish des landes", "", "x"});
    folder.Write("characters.csv", characters);
    TFCampaign campaign(folder.Path(), false);
}

TEST(CampaignReset, UnderTwoCharacterRowsIsAFatalDataError)
{
    TempDir folder;
    std::string errors;
    // The exit code shows that the child ended on the fatal path, and the message that it was for
    // the character table and not for another error.
    EXPECT_EQ(RunTestInFolder(folder.Path(), "CampaignChild.DISABLED_ResetWithOneCharacterRow", &errors), 255);
    EXPECT_NE(errors.find("the first gang member needs row 1"), std::string::npos) << errors;
}

} // namespace
