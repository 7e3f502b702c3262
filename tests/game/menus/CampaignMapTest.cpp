// The campaign map between missions: which markers, icons, city and story pictures each campaign
// state shows, the delayed report of the special mission, and the mission screen a marker opens.

#include "MenuFixture.h"
#include "game/campaign/CampaignFixture.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/menus/TFMenuCampaignMap.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuMissionInfo.h"
#include "game/menus/TFTextPages.h"
#include "platform/ManualClock.h"

#include <algorithm>
#include <set>
#include <string>

namespace
{

constexpr u32 kHistorical = 0, kAttack = 1, kRescue = 2, kPseudo = 5, kTactical = 6;
constexpr u32 kMarkerLocations[] = {1, 2, 3, 4, 5, 6, 7, 9};

std::u16string InterfaceText(u32 id)
{
    std::u16string text = u"T";
    for (char c : std::to_string(id))
        text.push_back(static_cast<char16_t>(c));
    return text;
}

// A campaign of two missions waiting in the hub, interface texts "T<id>" and a menu layout.
class CampaignMapTest : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        m_randomState = TFRandom::GetState();
        TFRandom::Seed(20261215);
        std::vector<std::u16string> texts;
        for (u32 id = 0; id < 300; ++id)
            texts.push_back(InterfaceText(id));
        ResourceFileWriter writer;
        writer.AddTexts(1000507, texts);
        ASSERT_TRUE(writer.Save(dir / "texts.res"));
        ASSERT_TRUE(resources->AddFile(dir / "texts.res"));

        folder.Write("Missions.csv", MissionTable({MissionRow("A1", "pseudo", "Leyholt"),
                                                   MissionRow("A2", "rescue", "Dunmarch")}));
        Start();
    }
    // A new campaign in the hub and a new layout.
    void Start()
    {
        layout.reset();
        campaign.reset();
        campaign = std::make_unique<TFCampaign>(folder.Path(), false);
        campaign->SelectNextMission();
        ASSERT_EQ(campaign->GetAccessibleMissions().size(), 2u);
        first = campaign->GetAccessibleMissions()[0];
        second = campaign->GetAccessibleMissions()[1];
        layout = std::make_unique<TFMenuLayout>(0, kPanel, 0x0001, nullptr);
    }
    void TearDown() override
    {
        TFTextPages::Set(nullptr);
        layout.reset();
        campaign.reset();
        TFRandom::Seed(m_randomState);
        MenuFixture::TearDown();
    }

    static void Place(TFMission* mission, u32 location, u32 type, u16 age = 0, u16 ageLimit = 1000)
    {
        mission->profile->location = location;
        mission->profile->type = type;
        mission->age = age;
        mission->profile->ageLimit = ageLimit;
    }

    std::set<u32> ShownCities(TFMenuCampaignMap& map)
    {
        std::set<u32> shown;
        for (u32 location : kMarkerLocations)
            if (map.HasChild(&map.GetLocation(location).takenCity) &&
                !map.IsWidgetHidden(&map.GetLocation(location).takenCity))
                shown.insert(location);
        return shown;
    }
    std::set<u32> ShownAresPictures(TFMenuCampaignMap& map)
    {
        std::set<u32> shown;
        for (u32 state = 0; state < 10; ++state)
            if (!map.IsWidgetHidden(&map.GetAresPicture(state)))
                shown.insert(state);
        return shown;
    }

    TableFolder folder;
    std::unique_ptr<TFCampaign> campaign;
    std::unique_ptr<TFMenuLayout> layout;
    TFMission* first = nullptr;
    TFMission* second = nullptr;

private:
    u32 m_randomState = 0;
};

// The story state's picture shows only where its own location holds an attack or pseudo mission;
// the cities fall in their fixed order, two story states per city.
TEST_F(CampaignMapTest, TheStoryStateShowsItsPictureAndTheCitiesTakenSoFar)
{
    struct Case
    {
        u8 ares;
        u32 location, type; // of the first mission; the second waits at Cross 1 as a rescue
        std::set<u32> pictures, cities;
    };
    const Case cases[] = {
        {255, 5, kAttack, {}, {}},
        {0, 5, kAttack, {}, {}},
        {1, 5, kAttack, {1}, {5}},
        {2, 6, kPseudo, {2}, {5}},
        {3, 6, kRescue, {}, {5, 6}},
        {4, 4, kTactical, {}, {5, 6}},
        {5, 4, kAttack, {5}, {5, 6, 4}},
        {6, 4, kAttack, {}, {5, 6, 4}},
        {7, 9, kPseudo, {7}, {5, 6, 4, 9}},
        {8, 7, kAttack, {8}, {5, 6, 4, 9}},
        {9, 7, kAttack, {}, {5, 6, 4, 9, 7}},
        {10, 7, kAttack, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.ares));
        Place(first, c.location, c.type);
        Place(second, 1, kRescue);
        campaign->SetARES(255);
        campaign->SetARES(c.ares);
        TFMenuCampaignMap map(nullptr, layout.get());
        ASSERT_TRUE(map.Initialize());
        EXPECT_EQ(ShownAresPictures(map), c.pictures);
        EXPECT_EQ(ShownCities(map), c.cities);
    }
}

// Each waiting mission lights the marker of its location; attack and tactical missions add the
// attack icon, a mission on its last try blinks, and places without a marker stay dark.
TEST_F(CampaignMapTest, WaitingMissionsLightTheirMarkers)
{
    struct Case
    {
        u32 location, type;
        u16 age, ageLimit;
        bool marker, icon, lastTry;
    };
    const Case cases[] = {
        {9, kAttack, 0, 1000, true, true, false},   {2, kTactical, 2, 3, true, true, true},
        {7, kRescue, 3, 3, true, false, false},     {3, kHistorical, 0, 1, true, false, true},
        {6, kPseudo, 0, 1000, true, false, false},  {8, kAttack, 0, 1000, false, false, false},
        {0, kRescue, 0, 1000, false, false, false}, {10, kRescue, 0, 1000, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.location * 100 + c.type);
        Place(first, c.location, c.type, c.age, c.ageLimit);
        Place(second, 1, kRescue);
        TFMenuCampaignMap map(nullptr, layout.get());
        ASSERT_TRUE(map.Initialize());
        EXPECT_FALSE(map.HasOkButton());
        for (u32 location : kMarkerLocations)
        {
            TFCampaignMapLocation& place = map.GetLocation(location);
            const bool own = c.marker && location == c.location;
            if (location == 1)
            {
                EXPECT_EQ(place.mission, second);
                continue;
            }
            EXPECT_EQ(place.marker.IsEnabled(), own) << location;
            EXPECT_EQ(place.mission, own ? first : nullptr) << location;
            EXPECT_EQ(!map.IsWidgetHidden(&place.attackIcon), own && c.icon) << location;
            EXPECT_EQ(place.attackIcon.IsEnabled(), own && c.icon) << location;
            EXPECT_EQ(place.marker.lastTry != 0, own && c.lastTry) << location;
        }
    }
}

TEST_F(CampaignMapTest, ALaterMissionAtTheSamePlaceTakesTheMarker)
{
    Place(first, 4, kAttack);
    Place(second, 4, kRescue, 0, 1);
    TFMenuCampaignMap map(nullptr, layout.get());
    ASSERT_TRUE(map.Initialize());
    TFCampaignMapLocation& place = map.GetLocation(4);
    EXPECT_EQ(place.mission, second);
    EXPECT_TRUE(map.IsWidgetHidden(&place.attackIcon));
    EXPECT_FALSE(place.attackIcon.IsEnabled());
    EXPECT_EQ(place.marker.lastTry, 1);
}

// A marker on its last try alternates between its rest and hover pictures once a second while
// the pointer is away; the others rest.
TEST_F(CampaignMapTest, ALastTryMarkerBlinksOnceASecond)
{
    platform::ManualClock clock;
    Place(first, 5, kAttack, 4, 5);
    Place(second, 6, kRescue);
    TFMenuCampaignMap map(nullptr, layout.get());
    ASSERT_TRUE(map.Initialize());
    TFCampaignMapMarker& blinking = map.GetLocation(5).marker;
    TFCampaignMapMarker& resting = map.GetLocation(6).marker;
    blinking.lastToggle = resting.lastToggle = platform::Clock::TickCount();
    const std::pair<u32, u32> steps[] = {{0, 1}, {999, 1}, {1, 2}, {500, 2}, {500, 1}, {1000, 2}};
    for (const auto& [advance, picture] : steps)
    {
        clock.Advance(advance);
        blinking.Update(0);
        resting.Update(0);
        EXPECT_EQ(blinking.GetState(), picture) << advance;
        EXPECT_EQ(resting.GetState(), 1u);
    }
    blinking.SetEnabled(false);
    EXPECT_EQ(blinking.GetState(), 0u);
}

TEST_F(CampaignMapTest, WithoutWaitingMissionsTheMapOffersOnlyItsOkButton)
{
    campaign->TakeFromAccessible(first);
    campaign->TakeFromAccessible(second);
    ASSERT_TRUE(campaign->GetAccessibleMissions().empty());
    TFMenuCampaignMap map(nullptr, layout.get());
    ASSERT_TRUE(map.Initialize());
    EXPECT_TRUE(map.HasOkButton());
    for (u32 location : kMarkerLocations)
        EXPECT_FALSE(map.GetLocation(location).marker.IsEnabled()) << location;
}

// The camp holds the last special mission with blazons while the map is open: the map shows the
// campaign again, with its OK button as the way out, once and only once.
TEST_F(CampaignMapTest, AMapRefreshedWithoutWaitingMissionsOffersItsOkButton)
{
    campaign->TakeFromAccessible(first);
    TFMenuCampaignMap map(nullptr, layout.get());
    ASSERT_TRUE(map.Initialize());
    ASSERT_FALSE(map.HasOkButton());
    map.Refresh();
    EXPECT_FALSE(map.HasOkButton());
    campaign->TakeFromAccessible(second);
    map.Refresh();
    map.Refresh();
    EXPECT_TRUE(map.HasOkButton());
    EXPECT_EQ(std::count(map.GetChildren().begin(), map.GetChildren().end(), &map.GetOkButton()), 1);
}

// The special mission's outcome waits half a second with the map taking no input, is told once
// (the interface's fallback text, as there is no level description here) and, when it ended the
// story, closes the map.
TEST_F(CampaignMapTest, TheSpecialMissionsOutcomeIsToldOnceAfterTheReportTimer)
{
    struct Case
    {
        bool won;
        u8 aresAfter;
        const char16_t* text;
        bool closes;
    };
    const Case cases[] = {{true, 3, u"T260", false}, {false, 3, u"T259", false}, {false, 0, u"T259", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.aresAfter * 10 + c.won);
        Start();
        ASSERT_EQ(campaign->GetSpecialMission(), first);
        first->profile->aresOnWin = first->profile->aresOnLoss = c.aresAfter;
        campaign->SetMissionResult(c.won, first);
        ASSERT_EQ(campaign->GetPseudoResult(), c.won ? 1 : 2);
        std::vector<std::pair<std::u16string, bool>> told;
        TFTextPages::Set([&](TFMenuLayout&, const std::u16string& text, bool won) { told.emplace_back(text, won); });

        // Timer ids are handed out in order and never reused: the map's is the next one.
        const u32 before = layout->AddTimer(100000);
        layout->RemoveTimer(before);
        TFMenuCampaignMap map(nullptr, layout.get());
        ASSERT_TRUE(map.Initialize());
        EXPECT_FALSE(map.IsEnabled());
        EXPECT_TRUE(told.empty());

        VXWidgetEvent timer;
        timer.kind = VXEVENT_TIMER;
        timer.sender = reinterpret_cast<void*>(static_cast<uintptr_t>(before + 1));
        map.OnEvent(&timer);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].first, c.text);
        EXPECT_EQ(told[0].second, c.won);
        EXPECT_TRUE(map.IsEnabled());
        EXPECT_EQ(campaign->GetPseudoResult(), 0);
        EXPECT_EQ(layout->IsClosed(), c.closes);

        // The timer is gone: a late firing tells nothing again.
        map.OnEvent(&timer);
        EXPECT_EQ(told.size(), 1u);
    }
}

TEST_F(CampaignMapTest, TheStatusLineShowsMoneyScoreAndTheShareOfSoldiersSpared)
{
    struct Case
    {
        i32 money, score, spared, killed;
        const char16_t* line;
    };
    // Text 244 has no format of its own here, so the money shows only through the other values.
    const Case cases[] = {
        {100, 7, 0, 0, u"T244 -  T64 : 7  -  T243 : 0%"},
        {100, 40, 1, 2, u"T244 -  T64 : 40  -  T243 : 33%"},
        {100, -5, 3, 0, u"T244 -  T64 : -5  -  T243 : 100%"},
    };
    for (const Case& c : cases)
    {
        campaign->SetValue(1, c.money);
        campaign->SetValue(2, c.score);
        campaign->SetValue(4, c.spared);
        campaign->SetValue(5, c.killed);
        EXPECT_EQ(TFMenuCampaignMap::StatusLine(), c.line);
    }
}

// The mission screen by the mission's type: who may start it, who gets the blazon buttons, and
// what each button tells the map.
TEST_F(CampaignMapTest, TheMissionScreenFitsTheMissionsType)
{
    struct Case
    {
        u32 type;
        u16 peasantsPerBlazon;
        bool start, blazonButtons, tradeAllowed;
    };
    const Case cases[] = {
        {kHistorical, 1, true, false, false}, {kRescue, 1, true, false, false},  {kTactical, 1, true, false, false},
        {kAttack, 1, true, true, true},       {kAttack, 0, true, true, true},    {kPseudo, 1, false, true, true},
        {kPseudo, 0, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type * 10 + c.peasantsPerBlazon);
        first->profile->type = c.type;
        first->profile->peasantsPerBlazon = c.peasantsPerBlazon;
        TFMenuMissionInfo screen(nullptr, layout.get(), first);
        ASSERT_TRUE(screen.Initialize());
        EXPECT_EQ(screen.HasStartButton(), c.start);
        EXPECT_EQ(screen.HasBlazonButtons(), c.blazonButtons);
        EXPECT_EQ(screen.HasChild(&screen.GetTradeButton()), c.blazonButtons);
        EXPECT_EQ(screen.HasChild(&screen.GetRevealButton()), c.blazonButtons);
        EXPECT_TRUE(screen.HasChild(&screen.GetCloseButton()));
        if (!c.tradeAllowed && c.blazonButtons)
        {
            EXPECT_FALSE(screen.GetTradeButton().IsEnabled());
            EXPECT_FALSE(screen.GetRevealButton().IsEnabled());
        }
        // Without a level description the texts say so instead of showing nothing.
        EXPECT_EQ(screen.GetDescription().GetText(), u"Unable to find the mission resource...");
    }
}

TEST_F(CampaignMapTest, TheMissionScreensButtonsDecideWhatTheMapDoesNext)
{
    struct Case
    {
        u32 type;
        TFWidgetMenuButton& (TFMenuMissionInfo::*button)();
        u32 result;
        bool chosen;
    };
    const Case cases[] = {
        {kRescue, &TFMenuMissionInfo::GetStartButton, TFMenuMissionInfo::kChosen, true},
        {kAttack, &TFMenuMissionInfo::GetStartButton, TFMenuMissionInfo::kChosen, true},
        {kAttack, &TFMenuMissionInfo::GetRevealButton, TFMenuMissionInfo::kReveal, false},
        {kPseudo, &TFMenuMissionInfo::GetTradeButton, TFMenuMissionInfo::kChosen, true},
        {kRescue, &TFMenuMissionInfo::GetCloseButton, TFMenuMissionInfo::kClosed, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type * 10 + c.result);
        Start();
        first->profile->type = c.type;
        TFMenuMissionInfo screen(nullptr, layout.get(), first);
        ASSERT_TRUE(screen.Initialize());
        EXPECT_EQ(screen.GetResult(), TFMenuMissionInfo::kClosed);
        VXWidgetEvent click;
        click.kind = VXEVENT_CLICK;
        click.sender = static_cast<VXWidget*>(&(screen.*c.button)());
        screen.OnEvent(&click);
        EXPECT_EQ(screen.GetResult(), c.result);
        EXPECT_EQ(campaign->GetChosenMission(), c.chosen ? first : nullptr);
        // Picking only marks the mission: it stays on the map until the band sets off, so a
        // player who opens the map again and picks another has lost none.
        const auto& open = campaign->GetAccessibleMissions();
        EXPECT_NE(std::find(open.begin(), open.end(), first), open.end());
    }
}

} // namespace
