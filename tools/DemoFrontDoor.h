#pragma once

// What the front door needs of the demo data: the interface pictures and texts of the menus, the
// campaign map and the home camp's buttons; the missions' texts and pictures in the level
// resources; and the missions' resource descriptions ("TFLevel<id>.red") in the text folder.

#include "game/script/TFLevelRecord.h"
#include "tools/DemoMenuArt.h"
#include "tools/DemoMissionTexts.h"
#include "tools/LevelDatabaseWriter.h"
#include "tools/ResourceFileWriter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace demo_front_door
{

using demo::Rgb;
using demo_menus::PictureStore;

// The missions of the demo table with a description: the demo mission by day and by night, the
// pseudo mission at the first crossroads, and the home camp (its note on recruits).
constexpr u32 kDemoMissionId = 'H' | 'F' << 8;
constexpr u32 kNightMissionId = 'H' | 'N' << 8;
constexpr u32 kCrossroadsId = 'C' | 'R' << 8;
// Their texts and pictures in the level resources.
constexpr u32 kDemoMissionTexts = 2000;
constexpr u32 kDemoMissionPicture = 2100;
constexpr u32 kNightMissionPicture = 2101;
constexpr u32 kCrossroadsTexts = 2010;
constexpr u32 kCrossroadsPicture = 2110;
constexpr u32 kCrossroadsWon = 2020;
constexpr u32 kCrossroadsLost = 2021;
constexpr u32 kFairBriefings = 2022;
constexpr u32 kNightMissionTexts = 2040;
constexpr u32 kNightBriefings = 2041;
constexpr u32 kNightWonTexts = 2042;
constexpr u32 kNightLostTexts = 2043;
// The home camp's note and short briefing on taking recruits along.
constexpr u32 kHubId = 'W' | 'M' << 8;
constexpr u32 kHubPopups = 2050;
constexpr u32 kHubBriefings = 2051;

// Interface texts by index (the menus' captions, questions, tooltips and formats).
inline std::map<u32, const char16_t*> Texts()
{
    return {
        {5, u"Select"},
        {6, u"New"},
        {7, u"Rename"},
        {8, u"Delete"},
        {62, u"Outlaw"},
        {63, u"Ransom: %i crowns"},
        {64, u"Score"},
        {65, u"Spared"},
        {66, u"Campaign"},
        {67, u"Difficulty"},
        {235, u"The mission is won. Go home to the camp?"},
        {238, u"Give up the mission?"},
        {239, u"Buy a blazon?"},
        {240, u"Price: %i crowns"},
        {241, u"Trade the band's peasants for blazons?"},
        {243, u"Spared"},
        {244, u"Ransom: %i crowns"},
        {245, u"Amulets: %i"},
        {246, u"Continue"},
        {247, u"Restart"},
        {248, u"Quick save"},
        {249, u"Previous quick save"},
        {253, u"Set out on the chosen mission?"},
        {254, u"Delete this player for good?"},
        {255, u"Look at the map again?"},
        {256, u"Game saved"},
        {257, u"Game loaded"},
        {258, u"Time played"},
        {259, u"The band's tale ends here, for now."},
        {260, u"The crossroads are held."},
        {261, u"This quick save is of another mission. Leave this one for it?"},
        {263, u"Do you really want to quit?"},
        {292, u"Leave the mission"},
        {293, u"End the mission"},
        {297, u"News from the valley: the blinking \"!\" at the top right opens the campaign map"},
        {298, u"Start the chosen mission"},
        {299, u"Set off with the chosen band"},
        {300, u"Back to the map"},
        {320, u"A blazon still to win"},
        {321, u"A blazon the mission itself gives"},
        {322, u"A blazon won"},
        {323, u"Start this mission"},
        {325, u"Trade peasants for blazons"},
        {326, u"Buy a blazon with ransom money"},
        {327, u"Show the missions this opens"},
        {330, u"Yes"},
        {331, u"No"},
        {333, u"Close"},
    };
}

inline void AddPictures(ResourceFileWriter& w, PictureStore& store)
{
    using namespace demo_menus;
    // Pages and sheets.
    w.AddPicture(187, 0, store.Keep(CampPage(false)));
    w.AddPicture(188, 0, store.Keep(Page(640, 480)));
    w.AddPicture(161, 0, store.Keep(QuestionBoard()));
    w.AddPicture(147, 0, store.Keep(Sheet(496, 463)));
    w.AddPicture(237, 0, store.Keep(Sheet(400, 200)));
    w.AddPicture(133, 0, store.Keep(Sheet(220, 100)));
    w.AddPicture(123, 0, store.Keep(CampaignMap()));
    // The yes, no and offer buttons of the popups and the mission screen.
    const demo::Colour red = Rgb(140, 30, 26), green = Rgb(40, 110, 50), brown = Rgb(110, 70, 36);
    w.AddMasked(VXRESOURCE_BTTN, 145, 0, 0x0F, RoundButtonLooks(store, 40, green, Tick()));
    w.AddMasked(VXRESOURCE_BTTN, 146, 0, 0x0F, RoundButtonLooks(store, 40, red, Cross()));
    w.AddMasked(VXRESOURCE_BTTN, 157, 0, 0x0F, RoundButtonLooks(store, 40, brown, Letter(u"$")));
    w.AddMasked(VXRESOURCE_BTTN, 158, 0, 0x0F, RoundButtonLooks(store, 40, brown, Letter(u"P")));
    w.AddMasked(VXRESOURCE_BTTN, 159, 0, 0x0F, RoundButtonLooks(store, 40, brown, Letter(u"?")));
    w.AddMasked(VXRESOURCE_BTTN, 160, 0, 0x0F, RoundButtonLooks(store, 40, red, Letter(u"!")));
    w.AddMasked(VXRESOURCE_BTTN, 124, 0, 0x0F, RoundButtonLooks(store, 21, green, Dot(0.15f)));
    // The home camp's bottom strip: the alert button blinks between pictures 1 and 2; the mission
    // buttons start and leave.
    w.AddMasked(VXRESOURCE_BTTN, 251, 0, 0x0F,
                {store.Keep(RoundButton(40, 0, brown, Letter(u"!"))), store.Keep(RoundButton(40, 1, red, Letter(u"!"))),
                 store.Keep(RoundButton(40, 2, Rgb(230, 170, 40), Letter(u"!"))),
                 store.Keep(RoundButton(40, 3, red, Letter(u"!")))});
    w.AddMasked(VXRESOURCE_BTTN, 281, 0, 0x0F, RoundButtonLooks(store, 40, green, Letter(u">")));
    w.AddMasked(VXRESOURCE_BTTN, 282, 0, 0x0F, RoundButtonLooks(store, 40, red, Letter(u"x")));
    // Difficulty toggles: disabled, unchecked, unchecked under the pointer, checked, checked under
    // the pointer.
    w.AddMasked(VXRESOURCE_TOGL, 211, 0, 0x1F,
                {store.Keep(RoundButton(36, 0, brown, Dot(0.1f))), store.Keep(RoundButton(36, 1, brown, Dot(0.1f))),
                 store.Keep(RoundButton(36, 2, brown, Dot(0.1f))), store.Keep(RoundButton(36, 1, green, Dot(0.25f))),
                 store.Keep(RoundButton(36, 2, green, Dot(0.25f)))});
    // The input field of names.
    std::vector<VXPicture16*> field;
    for (auto& picture : InputField())
        field.push_back(store.Keep(std::move(picture)));
    w.AddMasked(VXRESOURCE_NPTF, 191, 0, 0x3F, field);
    // The campaign map's markers, one resource per location, and its small pictures.
    for (u32 id = 125; id <= 132; ++id)
        w.AddMasked(VXRESOURCE_BTTN, id, 0, 0x0F,
                    {store.Keep(Marker(0)), store.Keep(Marker(1)), store.Keep(Marker(2)), store.Keep(Marker(3))});
    w.AddPicture(225, 0, store.Keep(Emblem(24, Rgb(60, 60, 140), false)));
    w.AddPicture(238, 0, store.Keep(Emblem(14, Rgb(150, 30, 26), true)));
    w.AddPicture(239, 0, store.Keep(Emblem(18, Rgb(150, 30, 26), true)));
    for (u32 state = 0; state < 10; ++state)
        w.AddPicture(state == 0 ? 235 : state == 9 ? 236 : 226 + state, 0,
                     store.Keep(Emblem(28, Rgb(60 + 18 * int(state), 120, 60), false)));
    w.AddPictureList(134, 0, {store.Keep(Blazon(32, 42, 0)), store.Keep(Blazon(32, 42, 1)), store.Keep(Blazon(32, 42, 2))});
    w.AddPictureList(135, 0, {store.Keep(Blazon(9, 14, 0)), store.Keep(Blazon(9, 14, 1)), store.Keep(Blazon(9, 14, 2))});
    std::vector<VXPicture16*> tries;
    for (int frame = 0; frame < 5; ++frame)
        tries.push_back(store.Keep(Tries(frame)));
    w.AddPictureList(279, 0, tries);
    // A mission without a description shows this.
    w.AddPicture(164, 0, store.Keep(Emblem(120, Rgb(80, 70, 60), false)));
    // The credits and their background.
    w.AddPicture(308, 0, store.Keep(CreditsPicture()));
    w.AddPicture(309, 0, store.Keep(CreditsBackground()));
}

// The crossroads' signpost for its mission screen.
inline std::unique_ptr<VXPicture16> CrossroadsPicture()
{
    demo::Canvas c(200, 150);
    c.VerticalGradient({{0.f, Rgb(120, 160, 210)}, {0.6f, Rgb(200, 210, 220)}, {1.f, Rgb(90, 130, 70)}});
    c.FillRect(0, 100, 200, 50, Rgb(80, 120, 60));
    c.FillRect(96, 40, 8, 70, Rgb(90, 60, 36));
    c.FillPolygon({{104, 44}, {150, 52}, {104, 60}}, Rgb(180, 150, 100));
    c.FillPolygon({{96, 70}, {50, 78}, {96, 86}}, Rgb(180, 150, 100));
    return demo::KeyedPicture(c, demo::RoundedRect(0, 0, 200, 150, 10));
}

// The fair's plan for its mission screen, the picture's size: the level's own map (by day or by night)
// shrunk, with the place the mission names ringed in red, so that a player picking the mission sees
// where the band must go. `goal` is that place in map pixels.
inline std::unique_ptr<VXPicture16> FairPlan(VXPicture16& map, demo::Point goal)
{
    constexpr int kWidth = 200, kHeight = 150;
    demo::Canvas c(kWidth, kHeight);
    if (map.GetFormat() == VXPICTURE_16BIT || map.ConvertTo(VXPICTURE_16BIT))
    {
        const int w = static_cast<int>(map.GetWidth()), h = static_cast<int>(map.GetHeight());
        const u8* pixels = map.GetPixels();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                // The mean of the map pixels under this one.
                const int x0 = x * w / kWidth, x1 = std::max(x0 + 1, (x + 1) * w / kWidth);
                const int y0 = y * h / kHeight, y1 = std::max(y0 + 1, (y + 1) * h / kHeight);
                float r = 0, g = 0, b = 0;
                for (int my = y0; my < y1; ++my)
                    for (int mx = x0; mx < x1; ++mx)
                    {
                        const u8* at = pixels + size_t(my) * map.GetPitch() + size_t(mx) * 2;
                        const u16 word = static_cast<u16>(at[0] | at[1] << 8);
                        r += float(word >> 11) * (255.f / 31);
                        g += float(word >> 5 & 63) * (255.f / 63);
                        b += float(word & 31) * (255.f / 31);
                    }
                const float n = float((x1 - x0) * (y1 - y0));
                c.At(x, y) = demo::Colour{r / n, g / n, b / n};
            }
        goal = {goal.x * kWidth / float(w), goal.y * kHeight / float(h)};
    }
    // A red ring with a pale rim, readable on grass and on roofs alike.
    constexpr float kTurn = 6.2831853f;
    auto ring = [&c, goal](float outer, float inner, const demo::Colour& colour)
    {
        for (int i = 0; i < 32; ++i)
        {
            const float a0 = kTurn * i / 32, a1 = kTurn * (i + 1) / 32;
            c.FillPolygon({{goal.x + outer * std::cos(a0), goal.y + outer * std::sin(a0)},
                           {goal.x + outer * std::cos(a1), goal.y + outer * std::sin(a1)},
                           {goal.x + inner * std::cos(a1), goal.y + inner * std::sin(a1)},
                           {goal.x + inner * std::cos(a0), goal.y + inner * std::sin(a0)}},
                          colour);
        }
    };
    ring(12, 6, Rgb(250, 244, 228));
    ring(11, 7, Rgb(200, 24, 24));
    c.FillCircle(goal.x, goal.y, 2, Rgb(200, 24, 24));
    return demo::KeyedPicture(c, demo::RoundedRect(0, 0, kWidth, kHeight, 10));
}

// The fair's plans by day and by night, for the mission screens of both fairs.
inline void AddFairPlans(ResourceFileWriter& w, PictureStore& store, VXPicture16& day, VXPicture16& night,
                         demo::Point goal)
{
    w.AddPicture(kDemoMissionPicture, 0, store.Keep(FairPlan(day, goal)));
    w.AddPicture(kNightMissionPicture, 0, store.Keep(FairPlan(night, goal)));
}

inline void AddLevelResources(ResourceFileWriter& w, PictureStore& store)
{
    w.AddTexts(kDemoMissionTexts,
               {u"Harrowdale Fair", u"The reeve keeps a prisoner at the fair. Bring him out.",
                u"Harrowdale holds its summer fair, and the reeve has put a miller in the stocks for a debt he never "
                u"owed. Walk into the crowd to the place marked by the stalls, ringed on the plan, and the valley will "
                u"know that Tavish is back."});
    w.AddTexts(kCrossroadsTexts,
               {u"The First Crossroads", u"Hold the crossroads with blazons, ransom or peasants.",
                u"The roads north meet at the first crossroads. Whoever holds the signpost holds the valley's "
                u"trade: win its blazons by ransom or by the band's peasants."});
    w.AddPicture(kCrossroadsPicture, 0, store.Keep(CrossroadsPicture()));
    w.AddTexts(kFairBriefings, {u"Walk into the fair and find the place marked by the stalls.",
                                u"Stay by the stalls: the miller's friends will know the band has come."});
    w.AddTexts(
        kNightMissionTexts,
        {u"Harrowdale by Night", u"The fair sleeps. Open the paddock gate and free the miller.",
         u"After the day's uproar the reeve had the miller taken out of the stocks and penned in the byre "
         u"behind the paddock's gate, which only the lever beside the archery butt opens. The stalls are "
         u"shut and the reeve's men doze by the cider barrels: slip across the dark hamlet and pull the "
         u"lever, and the miller walks out through the open gate."});
    w.AddTexts(kNightBriefings, {u"Pull the lever beside the archery butt: it opens the paddock gate."});
    w.AddTexts(
        kNightWonTexts,
        {u"The paddock gate swung open in the dark and the miller walked out past the dozing watch. By "
         u"first light he was in the woods with the band.",
         u"The reeve found an empty byre in the morning and a gate that nobody remembers opening."});
    // The night's script names what happened, as the day's does: 0 the band was overcome, 1 a
    // villager died.
    w.AddTexts(
        kNightLostTexts,
        {u"Tavish went down in the dark lanes and the reeve's men dragged the band to the lock-up. The "
         u"miller stays penned in the byre.",
         u"A villager lies dead in the hamlet, and Harrowdale will not hide outlaws who bring death to its "
         u"doors. The band will have to try again."});
    w.AddTexts(
        kHubPopups,
        {u"Recruits wait in the camp. The next mission takes the hero and whoever stands on the way out "
         u"of the camp, where the path leaves it to the west: select a recruit and send him there, and his "
         u"portrait fills a place in the row at the top of the screen. A recruit who steps off the way out "
         u"stays behind."});
    w.AddTexts(kHubBriefings,
               {u"Send the recruits who go along onto the way out, where the path leaves the camp "
                u"to the west."});
    w.AddTexts(kCrossroadsWon, {u"The crossroads are ours. The carters raise their caps to the band."});
    w.AddTexts(kCrossroadsLost, {u"The reeve's men hold the crossroads again."});
}

inline std::vector<TFLevelRecord> LevelDescriptions()
{
    TFLevelRecord fair(kDemoMissionId);
    fair.missionText = kDemoMissionTexts;
    fair.missionPicture = kDemoMissionPicture;
    fair.briefingCount = 2;
    fair.briefingText = kFairBriefings;
    demo_mission_texts::Describe(fair);
    // The fair by night has a goal of its own: no talk at the mark and no carter's note, and its
    // own debriefings.
    TFLevelRecord night(kNightMissionId);
    night.missionText = kNightMissionTexts;
    night.missionPicture = kNightMissionPicture;
    night.briefingCount = 1;
    night.briefingText = kNightBriefings;
    night.wonTextCount = 2;
    night.wonText = kNightWonTexts;
    night.lostTextCount = 2;
    night.lostText = kNightLostTexts;
    TFLevelRecord crossroads(kCrossroadsId);
    crossroads.missionText = kCrossroadsTexts;
    crossroads.missionPicture = kCrossroadsPicture;
    crossroads.wonTextCount = 1;
    crossroads.wonText = kCrossroadsWon;
    crossroads.lostTextCount = 1;
    crossroads.lostText = kCrossroadsLost;
    // The camp tells how recruits are taken along.
    TFLevelRecord hub(kHubId);
    hub.popupText = kHubPopups;
    hub.popupPictures = {0};
    hub.briefingCount = 1;
    hub.briefingText = kHubBriefings;
    return {fair, night, crossroads, hub};
}

// Writes every description into the native text folder.
inline bool WriteLevelDescriptions(const std::string& nativeTextFolder)
{
    for (const TFLevelRecord& record : LevelDescriptions())
        if (!level_database::Write(nativeTextFolder, record))
            return false;
    return true;
}

} // namespace demo_front_door
