#include "CampaignFixture.h"
#include "game/start/TFLoadingScreen.h"

#include <map>

namespace
{

using Gang = CampaignFixture;

// Where the place hook put each member: team index order of the calls, as (profile lookup, slot name).
struct Placement
{
    TFGangMember* member;
    std::string slot;
    bool scatter;
};

class StartSlots : public CampaignFixture
{
protected:
    // The demo campaign outside the home camp, with a team of `size` (the first member, then peasants).
    TFCampaign& TeamOf(size_t size, bool homeCamp = false)
    {
        TFCampaign& c = MakeDemo();
        for (size_t i = 1; i < size; ++i)
            c.RecruitMember(static_cast<u16>((i + 1) % 2));
        if (homeCamp)
            c.ForceMission("Wendmoor", "Wendmoor", false);
        else
            c.ForceMission(demo::kDemoMission, demo::kDemoMissionLevel, false);
        c.SelectNextMission();
        c.SetPlaceHook([this](TFGangMember& member, const TFStartSlot& slot, bool scatter)
                       { m_placed.push_back({&member, slot.name, scatter}); });
        return c;
    }
    static std::vector<TFStartSlot> Slots(size_t count)
    {
        std::vector<TFStartSlot> slots(count);
        for (size_t i = 0; i < count; ++i)
        {
            slots[i].homeNumber = static_cast<u16>(i);
            slots[i].name = "slot" + std::to_string(i);
        }
        return slots;
    }
    std::vector<Placement> m_placed;
};

TEST_F(Gang, RecruitsWithoutAPoolAreNewPeasants)
{
    TFCampaign& c = MakeDemo();
    const auto& characters = c.GetProfiles().GetCharacters();
    EXPECT_EQ(c.RecruitMember(0)->profile, characters[2]);
    EXPECT_EQ(c.RecruitMember(1)->profile, characters[3]);
    for (u16 any : {u16(2), TFCampaign::kAnyRecruit})
    {
        TFGangMember* member = c.RecruitMember(any);
        ASSERT_NE(member, nullptr);
        EXPECT_FALSE(member->profile->hero);
    }
    EXPECT_EQ(c.GetGang().size(), 5u);
    EXPECT_EQ(c.CountPeasants(), 4u);
    EXPECT_FALSE(c.GetRecruitedFromPool());
    EXPECT_EQ(c.IndexInRoster(c.GetGang()[4]), 4);
}

TEST_F(Gang, WithoutPeasantProfilesNobodyIsRecruited)
{
    TableWriter heroes;
    heroes.Row({"type"});
    heroes.Row({"TavishFenn", "Tavish des landes", "", "x"});
    heroes.Row({"TavishTown", "Tavish des villes", "", "x"});
    m_folder.Write("characters.csv", heroes);
    TFCampaign& c = MakeDemo();
    EXPECT_EQ(c.RecruitMember(0), nullptr);
    EXPECT_EQ(c.GetGang().size(), 1u);
}

TEST_F(Gang, ACandidateComesBackStrongerAboutHalfTheTime)
{
    TFCampaign& c = MakeDemo();
    int fromPool = 0;
    for (u16 life : {u16(80), u16(60), u16(61)})
    {
        TFGangMember* member = c.RecruitMember(0);
        member->SetHealth(life);
        member->AddExperience(0, 10);
        member->SetAmmunition(1, 3);
        member->SetAmmunition(11, 4);
        member->SetStartSlot(2);
        c.MoveToCandidatePool(member);
        ASSERT_EQ(c.GetCandidatePool().size(), 1u);
        int tries = 0;
        c.ClearRecruitedFromPool();
        while (!c.GetRecruitedFromPool() && tries < 50)
        {
            ++tries;
            c.RecruitMember(TFCampaign::kAnyRecruit);
        }
        ASSERT_TRUE(c.GetRecruitedFromPool());
        fromPool += 1;
        EXPECT_EQ(c.GetGang().back(), member);
        EXPECT_TRUE(c.GetCandidatePool().empty());
        EXPECT_EQ(member->GetHealth(), life == 80 ? 100 : life * 3 / 2);
        EXPECT_EQ(member->GetProgress(0), 15u);
        EXPECT_EQ(*member->GetAmmunitionPtr(1) + *member->GetAmmunitionPtr(11), 0);
        EXPECT_EQ(member->GetStartSlot(), TFPCStatus::kNoStartSlot);
    }
    // Over many recruitments from a pool that always holds members, the coin takes about half.
    for (int i = 0; i < 20; ++i)
        c.MoveToCandidatePool(c.RecruitMember(0));
    int taken = 0;
    for (int i = 0; i < 400; ++i)
    {
        c.ClearRecruitedFromPool();
        TFGangMember* member = c.RecruitMember(0);
        taken += c.GetRecruitedFromPool() ? 1 : 0;
        c.MoveToCandidatePool(member);
    }
    EXPECT_GT(taken, 150);
    EXPECT_LT(taken, 250);
    EXPECT_EQ(fromPool, 3);
}

TEST_F(Gang, PickingPrefersTheProfileAmongFreePeasants)
{
    TFCampaign& c = MakeDemo();
    const auto& characters = c.GetProfiles().GetCharacters();
    EXPECT_EQ(c.PickGangMember(characters[2]), nullptr); // only the hero so far
    TFGangMember* a = c.RecruitMember(0);
    TFGangMember* b = c.RecruitMember(1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(c.PickGangMember(characters[3]), b);
    b->placed = 1;
    EXPECT_EQ(c.PickGangMember(characters[3]), a);
    EXPECT_TRUE(c.IsInGang(characters[3]));
    EXPECT_FALSE(c.IsProfileFreeInGang(characters[3]));
    EXPECT_EQ(c.FindMemberByProfile(characters[3]), b);
}

TEST_F(Gang, TeamActionsAcceptTheirStrongerForms)
{
    TFCampaign& c = MakeDemo();
    const std::vector<TFGangMember*> hero = c.GetGang(); // bow, ale, purse; climb, jump, lockpick, search
    TFGangMember* farmer = c.RecruitMember(0); // net, apple, help to climb; farmer carry, tie, lever
    TFGangMember* other = c.RecruitMember(1);  // wasp, eat, stone; bramwell carry, climb, search
    EXPECT_TRUE(TFCampaign::TeamHasAction(21, hero));
    EXPECT_FALSE(TFCampaign::TeamHasAction(27, hero));
    EXPECT_TRUE(TFCampaign::TeamHasAction(25, {farmer})); // farmer carry meets the carry ability
    EXPECT_FALSE(TFCampaign::TeamHasAction(26, {other}));
    EXPECT_TRUE(TFCampaign::TeamHasAction(13, {other}));
    EXPECT_FALSE(TFCampaign::TeamHasAction(14, {other}));
    EXPECT_TRUE(TFCampaign::IsProfileInTeam(farmer->profile, {farmer, other}));
    EXPECT_FALSE(TFCampaign::IsProfileInTeam(hero[0]->profile, {farmer, other}));
}

TEST_F(Gang, TheNextMissionTeamIsEditedMemberByMember)
{
    TFCampaign& c = MakeDemo();
    TFGangMember* a = c.RecruitMember(0);
    TFGangMember* b = c.RecruitMember(1);
    c.AddToNextMissionTeam(a);
    c.AddToNextMissionTeam(a);
    EXPECT_EQ(c.GetNextMissionTeam().size(), 2u);
    c.RemoveFromNextMissionTeam(c.GetGang()[0]);
    EXPECT_FALSE(c.IsInNextMissionTeam(c.GetGang()[0]));
    c.AddToNextMissionTeam(nullptr);
    EXPECT_EQ(c.GetNextMissionTeam(), std::vector<TFGangMember*>{c.GetGang()[0]});
    c.FillTeamWithGang();
    EXPECT_EQ(c.GetNextMissionTeam().size(), 3u);
    c.FillTeamWithHeroes();
    EXPECT_EQ(c.GetNextMissionTeam(), std::vector<TFGangMember*>{c.GetGang()[0]});
    c.RemoveGangMember(b);
    EXPECT_TRUE(c.IsInRoster(b));
    EXPECT_EQ(c.GetGang().size(), 2u);
    // One who left the gang (its PC may still stand in the level) joins no team.
    EXPECT_FALSE(c.AddToNextMissionTeam(b));
    c.MoveToCandidatePool(a);
    EXPECT_FALSE(c.AddToNextMissionTeam(a));
    EXPECT_EQ(c.GetNextMissionTeam(), std::vector<TFGangMember*>{c.GetGang()[0]});
}

// A member added to the gang a second time (a script's AddToGang, a recruit) stands in it once,
// and the team the gang fills gets one PC for it.
TEST_F(StartSlots, AMemberAddedTwiceGetsOnePC)
{
    TFCampaign& c = TeamOf(2);
    TFGangMember* peasant = c.GetGang()[1];
    c.AddGangMember(peasant);
    EXPECT_EQ(c.GetGang().size(), 2u);
    c.FillTeamWithGang();
    auto slots = Slots(4);
    c.ResetPlacedFlags(slots);
    ASSERT_EQ(m_placed.size(), 2u);
    EXPECT_NE(m_placed[0].member, m_placed[1].member);
}

TEST_F(Gang, BlazonRules)
{
    TFCampaign& c = MakeDemo();
    TFMission& mission = Record(1);
    TFMissionProfile& profile = Profile(1);
    for (int i = 0; i < 6; ++i)
        c.RecruitMember(0);
    c.ForceMission(demo::kDemoMission, demo::kDemoMissionLevel, false); // the team: all seven
    profile.peasantsPerBlazon = 3;
    profile.blazonTotal = 5;
    profile.blazonOffset = 1;
    struct
    {
        i32 blazons;
        u16 count;
    } trades[] = {{3, 3}, {2, 6}, {0, 6}, {4, 0}, {9, 0}}; // past the target: nothing, not a wrapped count
    for (const auto& t : trades)
    {
        c.SetValue(3, t.blazons);
        EXPECT_EQ(c.GetBlazonTradeCount(), t.count) << t.blazons;
    }
    // The count comes from the team's members still in the gang: two gone leave five, one blazon.
    c.SetValue(3, 0);
    const std::vector<TFGangMember*> team = c.GetNextMissionTeam();
    c.RemoveGangMember(team[1]);
    c.MoveToCandidatePool(team[2]);
    EXPECT_EQ(c.GetBlazonTradeCount(), 3u);
    for (TFGangMember* member : c.GetGang())
        member->placed = 1;
    mission.cost = 101;
    EXPECT_FALSE(c.CanBuyBlazon(mission));
    mission.cost = 100;
    EXPECT_TRUE(c.CanBuyBlazon(mission));
    c.SetValue(3, 4);
    EXPECT_FALSE(c.CanBuyBlazon(mission));
    c.SetValue(3, 3);
    EXPECT_TRUE(c.CanTradePeasantsForBlazon(mission));
    // The trade takes peasants who stand on the map: four placed are too few for five a blazon,
    // however many wait to be placed.
    profile.peasantsPerBlazon = 5;
    for (TFGangMember* waiting : {c.RecruitMember(0), c.RecruitMember(1)})
        waiting->placed = 0;
    EXPECT_EQ(c.CountPeasants(), 6u);
    EXPECT_FALSE(c.CanTradePeasantsForBlazon(mission));
    c.GetGang().back()->placed = 1;
    EXPECT_TRUE(c.CanTradePeasantsForBlazon(mission));
    profile.peasantsPerBlazon = 7;
    EXPECT_FALSE(c.CanTradePeasantsForBlazon(mission));
    // A mission that takes no peasants per blazon never trades (its quotation would divide by 0).
    profile.peasantsPerBlazon = 0;
    EXPECT_FALSE(c.CanTradePeasantsForBlazon(mission));
}

TEST_F(StartSlots, FiveOfASevenMemberTeamFillTheFirstSlotsInOrder)
{
    TFCampaign& c = TeamOf(7);
    const std::vector<TFGangMember*> team = c.GetNextMissionTeam();
    ASSERT_EQ(team.size(), 7u);
    auto slots = Slots(6);
    c.ResetPlacedFlags(slots);
    ASSERT_EQ(m_placed.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(m_placed[i].member, team[i]) << i;
        EXPECT_EQ(m_placed[i].slot, "slot" + std::to_string(i));
        EXPECT_EQ(team[i]->GetStartSlot(), TFPCStatus::kNoStartSlot);
    }
    EXPECT_FALSE(team[5]->placed || team[6]->placed);
}

TEST_F(StartSlots, NeedsChooseTheMemberThatCanMeetThem)
{
    TFCampaign& c = TeamOf(3); // the hero, a farmer (index 1), the other peasant (index 2)
    auto slots = Slots(3);
    slots[0].needFlags = 1 << 4 | 1 << 5; // carry and tie: only the farmer
    slots[1].needFlags = 1 << 3 | 1 << 2; // bow and lockpick: only the hero
    slots[2].needFlags = 1 << 8;          // eat: only the other peasant
    EXPECT_TRUE(c.MemberMeetsSlotNeeds(slots[1], 0));
    EXPECT_FALSE(c.MemberMeetsSlotNeeds(slots[1], 1));
    EXPECT_FALSE(c.MemberMeetsSlotNeeds(slots[0], 2));
    c.ResetPlacedFlags(slots);
    ASSERT_EQ(m_placed.size(), 3u);
    const auto& team = c.GetNextMissionTeam();
    EXPECT_EQ(m_placed[0].member, team[1]);
    EXPECT_EQ(m_placed[1].member, team[0]);
    EXPECT_EQ(m_placed[2].member, team[2]);
}

TEST_F(StartSlots, AnUnmetNeedStillGetsAMemberInTheForcedPass)
{
    TFCampaign& c = TeamOf(2);
    auto slots = Slots(2);
    slots[0].needFlags = 1 << 9 | 1 << 5; // search and tie: nobody
    slots[1].needFlags = 1 << 9 | 1 << 5;
    const float before = TFLoadingScreen::Instance().done;
    c.ResetPlacedFlags(slots);
    ASSERT_EQ(m_placed.size(), 2u);
    EXPECT_EQ(m_placed[0].slot, "slot0");
    EXPECT_EQ(m_placed[0].member, c.GetNextMissionTeam()[0]);
    // Each member forced in moves the loading screen by 10 over the team's size.
    EXPECT_FLOAT_EQ(TFLoadingScreen::Instance().done - before, 10.0f);
}

TEST_F(StartSlots, TheHeroSlotTakesEitherOfTheHerosNames)
{
    TFCampaign& c = TeamOf(3);
    auto slots = Slots(3);
    slots[2].requiredPC = 4;
    slots[0].requiredPC = 1; // nobody of that name: a warning, then an ordinary member
    c.ResetPlacedFlags(slots);
    ASSERT_EQ(m_placed.size(), 3u);
    EXPECT_EQ(m_placed[0].slot, "slot2");
    EXPECT_EQ(m_placed[0].member->profile->lookupName, "Tavish des villes");
}

TEST_F(StartSlots, InTheHomeCampMembersReturnToTheirSlot)
{
    TFCampaign& c = TeamOf(3, true);
    ASSERT_EQ(c.GetCurrentMission(), &Record(0));
    std::vector<TFGangMember*> team = c.GetNextMissionTeam();
    auto slots = Slots(4);
    c.ResetPlacedFlags(slots);
    ASSERT_EQ(m_placed.size(), 3u);
    for (const Placement& p : m_placed)
        EXPECT_FALSE(p.scatter); // a first stay in the camp has no slot of its own yet
    EXPECT_TRUE(c.GetNextMissionTeam().empty()); // the hub empties the team
    std::map<TFGangMember*, u16> homes;
    for (TFGangMember* member : team)
    {
        ASSERT_NE(member->GetStartSlot(), TFPCStatus::kNoStartSlot);
        homes[member] = member->GetStartSlot();
    }
    c.FillTeamWithGang();
    m_placed.clear();
    auto again = Slots(4);
    c.ResetPlacedFlags(again);
    ASSERT_EQ(m_placed.size(), 3u);
    for (const Placement& p : m_placed)
    {
        EXPECT_EQ(p.slot, "slot" + std::to_string(homes[p.member]));
        EXPECT_TRUE(p.scatter); // back on its own slot: the engine nudges it off the point
    }
}

} // namespace
