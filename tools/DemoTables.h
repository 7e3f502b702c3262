#pragma once

// The six game data tables of the demo: a few rows each, our own names and numbers. The game
// compiles them into "profile.cpf" at its first start; a stale cache is deleted here so that the
// next start reads these tables.

#include "VXLibNG/VXFile.h"
#include "game/campaign/TFCampaign.h"
#include "game/characters/TFGangMember.h"
#include "platform/FileSystem.h"
#include "tools/DemoSounds.h"
#include "tools/TableWriter.h"

#include <string>
#include <vector>

namespace demo
{

// The demo mission's level and mission name (the demo level's files, Data\Levels\Harrowdale.tfp
// and HarrowdaleFair.tfm), the same mission by night (HarrowdaleNight.tfm), and the hub's level.
inline const char* const kDemoMissionLevel = "Harrowdale";
inline const char* const kDemoMission = "HarrowdaleFair";
inline const char* const kDemoNightMission = "HarrowdaleNight";
inline const char* const kHubLevel = "Wendmoor";

// A sword, a staff and a shield bearer's sword; between them every thrust target, kind and side
// word is used.
inline TableWriter DemoHandToHandWeapons()
{
    static const char* const kTargets[] = {"head", "throat", "chest", "back", "legs"};
    static const char* const kKinds[] = {"straight",    "lateral",           "push aside",  "true half circle",
                                         "true circle", "false half circle", "false circle"};
    static const char* const kSides[] = {"left", "right", "none"};
    TableWriter table;
    table.Row({"Hand to hand weapons"});
    table.Row({"Parameters", "", "", "", "Thrust picks", "", "", "", "", "", "", "Flags", "", "More", "",
               "Thrusts: target", "values", "", "", "", "kind", "side", "angles", "", "", "values"});
    table.Row({"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10", "A", "B", "p11", "p12"});
    // The shield bearer's sword fights as the sword; its second flag lets him raise a shield.
    for (int line = 0; line < 3; ++line)
    {
        const bool shieldSword = line == 2;
        const int weapon = shieldSword ? 0 : line;
        std::vector<std::string> row;
        const int base = weapon == 0 ? 12 : 8;
        // The closest distance, reach and break-off distance keep a fight going: a link breaks
        // only beyond 150 (a staff whose link broke at 11 could never be fought).
        static const int kFightWords[] = {25, 30, 45, 150};
        for (int p = 0; p < 11; ++p)
            row.push_back(std::to_string(p >= 4 && p <= 8 ? (p + weapon) % 10
                                         : p < 4 ? kFightWords[p]
                                                 : base + p));
        row.push_back(weapon == 0 ? "x" : "");
        row.push_back(weapon == 0 && !shieldSword ? "" : "yes");
        row.push_back(std::to_string(base * 2));
        row.push_back(std::to_string(base * 3));
        for (int t = 0; t < 10; ++t)
        {
            const int shift = weapon * 3;
            row.push_back(kTargets[(t + shift) % 5]);
            // The sword's thrusts: damage, knock-out, nearest and farthest start, so that about
            // ten landed blows knock a footman out.
            const int swordValues[] = {4 + t % 3, 8, 25 + t, 38 + t / 2};
            for (int v = 0; v < 4; ++v)
                row.push_back(std::to_string(weapon == 0 ? swordValues[v] : base + t * 2 + v));
            row.push_back(kKinds[(t + shift) % 7]);
            row.push_back(kSides[(t + weapon) % 3]);
            row.push_back(std::to_string(-(20 + t * 5)));
            row.push_back(std::to_string(40 + t * 5));
            row.push_back(std::to_string(90 - t * 3));
            row.push_back(std::to_string(t * 7));
            row.push_back(std::to_string(100 - t));
            row.push_back(std::to_string(-t));
        }
        table.Row(row);
    }
    return table;
}

// One bow with a short and a long reach.
inline TableWriter DemoShootWeapons()
{
    TableWriter table;
    table.Row({"Shoot weapons"});
    table.Row({"short range", "curve 1", "", "", "", "", "", "curve 2", "", "", "", "", "", "curve 3", "", "", "",
               "", "", "value", "long", "long range"});
    std::vector<std::string> row;
    for (int block = 0; block < 2; ++block)
    {
        row.push_back(block == 0 ? "300" : "600");
        for (int curve = 0; curve < 3; ++curve)
            for (int point = 0; point < 6; ++point)
                row.push_back(std::to_string(95 - curve * 10 - point * (block + 1) * 6));
        row.push_back(block == 0 ? "2" : "4");
        if (block == 0)
            row.push_back("x");
    }
    table.Row(row);
    return table;
}

// The demo gang: the hero and one recruit of each peasant kind, all sent on the next mission, so
// that the start records hold three PCs to select, drag round and move as a group.
inline void RecruitDemoGang(TFCampaign& campaign)
{
    for (u16 peasant = 0; peasant < 2; ++peasant)
        if (TFGangMember* member = campaign.RecruitMember(peasant))
            campaign.AddToNextMissionTeam(member);
}

// The hero, its town variant and two kinds of peasant recruit. The town variant leads the demo
// gang (the campaign's first member, the one that starts with supplies) and carries two jugs of
// ale to lay out for soldiers.
inline TableWriter DemoCharacters()
{
    TableWriter table;
    table.Row({"type", "name", "replacement", "hero", "skill 1", "skill 0", "value 6", "voice", "sword", "bow",
               "action 1", "count", "action 2", "count", "action 3", "count", "ability 1", "ability 2", "ability 3",
               "ability 4", "offset", "box x1", "box y1", "box x2", "box y2", "point x", "point y", "regeneration",
               "weapon", "armour", "value 30", "value 31"});
    struct Character
    {
        const char* type;
        const char* name;
        const char* hero;
        const char* skills[2];
        const char* voice;
        const char* weapons[2];
        const char* actions[6];
        const char* abilities[4];
        const char* regeneration;
        const char* materials[2];
    };
    static const Character kCharacters[] = {
        {"TavishFenn", "Tavish des landes", "x", {"60", "70"}, "TAVI", {"1", "1"},
         {"bow", "6", "hit hard", "0", "stone", "12"}, {"climb", "jump", "lockpick", "search"}, "40",
         {"steel", "leather"}},
        {"TavishTown", "Tavish des villes", "x", {"55", "65"}, "TAVI", {"1", "1"},
         {"bow", "6", "ale", "2", "purse", "12"}, {"climb", "jump", "lockpick", "search"}, "40",
         {"steel", "chainmail"}},
        {"FellHandA", "Paysan A", "", {"20", "25"}, "PEAS", {"2", "0"}, {"net", "3", "apple", "6", "help to climb", "0"},
         {"farmer carry", "tie", "lever", "none"}, "80", {"wood", "leather"}},
        {"FellHandB", "Paysan B", "", {"25", "20"}, "PEAS", {"2", "0"}, {"wasp", "2", "eat", "6", "stone", "12"},
         {"bramwell carry", "climb", "search", "none"}, "80", {"steel and wood", "leather"}},
    };
    for (const Character& c : kCharacters)
    {
        std::vector<std::string> row = {c.type, c.name, "", c.hero, c.skills[0], c.skills[1], "0", c.voice,
                                        c.weapons[0], c.weapons[1]};
        for (const char* action : c.actions)
            row.push_back(action);
        for (const char* ability : c.abilities)
            row.push_back(ability);
        for (const char* cell : {"0", "-12", "-60", "12", "0", "0", "-30"})
            row.push_back(cell);
        row.push_back(c.regeneration);
        row.push_back(c.materials[0]);
        row.push_back(c.materials[1]);
        // How well NPCs notice the character (0 would hide it from every NPC).
        row.push_back("50");
        row.push_back("100");
        table.Row(row);
    }
    return table;
}

// A footman and an archer knight of one side and a watchman of the other, read once soldiers
// are placed; a captain and a sleeper for the hamlet's watch; a shield bearer and a rider; the
// captain's footmen.
inline TableWriter DemoSoldiers()
{
    TableWriter table;
    table.Row({"sprite", "profile", "name", "v3", "v4", "v5", "v6", "v7", "f8", "skill 1", "skill 0", "v11", "rank",
               "voice", "v14", "side", "rider", "f17", "colours", "f19", "v20", "v21", "v22", "v23", "f24", "sword",
               "bow", "offset", "box x1", "box y1", "box x2", "box y2", "point x", "point y", "regeneration",
               "weapon", "armour"});
    // The footman brawls until half of those about are down, chases children three steps, drinks.
    table.Row({"Sentry", "Sentry A", "Footman", "400", "10", "20", "30", "40", "x", "30", "35", "5", "",
               "SOLD", "6", "x", "", "", "", "", "50", "6", "1", "4", "", "1", "0", "0", "-12", "-60", "12",
               "0", "0", "-30", "60", "steel", "chainmail"});
    table.Row({"Sentry", "Sentry B", "Archer", "600", "12", "22", "32", "42", "", "50", "45", "7", "knight",
               "SOLD", "8", "x", "", "", "x", "", "1", "2", "3", "4", "x", "1", "1", "0", "-12", "-60", "12",
               "0", "0", "-30", "60", "cast iron", "plate"});
    // A watchman of the other side (the side column empty).
    table.Row({"Sentry", "Sentry C", "Watchman", "300", "8", "18", "28", "38", "", "25", "30", "4", "",
               "SOLD", "5", "", "", "", "", "", "1", "2", "3", "4", "", "1", "0", "0", "-12", "-60", "12",
               "0", "0", "-30", "60", "steel", "leather"});
    // The hamlet's captain, an officer, and a heavy sleeper who comes to within a few ticks.
    table.Row({"Sentry", "Sentry B", "Captain", "500", "14", "24", "34", "44", "", "45", "40", "6", "officer",
               "SOLD", "7", "x", "", "", "", "", "1", "2", "3", "4", "", "1", "0", "0", "-12", "-60", "12",
               "0", "0", "-30", "60", "steel", "chainmail"});
    table.Row({"Sentry", "Sentry A", "Dozer", "380", "9", "19", "29", "39", "x", "20", "25", "3", "",
               "SOLD", "6", "x", "", "", "", "", "1", "2", "3", "4", "", "1", "0", "0", "-12", "-60", "12",
               "0", "0", "-30", "2", "steel", "leather"});
    // The patroller: a plain soldier who never gives way (bravery 100), with a sword, fighting far
    // worse than the hero and slow to come to, so once down he stays down for a run.
    table.Row({"Sentry", "Sentry A", "Patroller", "400", "10", "100", "30", "40", "x", "15", "20", "5", "",
               "SOLD", "6", "x", "", "", "", "", "1", "2", "3", "4", "", "1", "0", "0", "-12", "-60", "12",
               "0", "0", "-30", "3000", "steel", "chainmail"});
    // The shield bearer, a knight of the archer's retinue (no officer calls him to his watch): the
    // shield sword (the weapon table's third row) and the sprite with the raised shield make him
    // one; of little daring, he keeps by the archer and watches while comrades close with an enemy.
    table.Row({"Sentry", "Sentry Shield", "Shieldman", "450", "10", "0", "30", "40", "", "35", "35", "5", "knight",
               "SOLD", "6", "x", "", "", "", "", "1", "2", "3", "4", "", "3", "0", "0", "-12", "-60", "12",
               "0", "0", "-30", "60", "steel", "chainmail"});
    // The rider (the rider column set), a knight too: charges past his enemy on horseback. He is
    // the junior (grade 0), never too proud to close with an enemy.
    table.Row({"Rider", "Rider A", "Rider", "500", "12", "80", "32", "0", "", "40", "40", "6", "knight",
               "SOLD", "7", "x", "x", "", "", "", "1", "2", "3", "4", "", "1", "0", "0", "-24", "-84", "24",
               "0", "0", "-40", "60", "steel", "chainmail"});
    // The captain's footman: the plain footman, but searching the widest round when sent out.
    table.Row({"Sentry", "Sentry A", "Footman", "400", "10", "20", "30", "40", "x", "30", "35", "5", "",
               "SOLD", "100", "x", "", "", "", "", "50", "6", "1", "4", "", "1", "0", "0", "-12", "-60", "12",
               "0", "0", "-30", "60", "steel", "chainmail"});
    return table;
}

// The hub, the demo mission and a pseudo mission at the first crossroads, all offered as soon as a
// campaign starts, so a new campaign begins in the hub; the demo mission by night is offered once
// the fair has been played. Each fair and the crossroads are played once (each forbids itself once
// played, so that its won record stays won and counts in the campaign's share; a mission offered
// again starts afresh); a fair leaves the story state as it was,
// so after it the band goes back to the camp, where the fair's production value of 20 makes the
// camp's work yield. The crossroads have no level: all three of their blazons are bought for 50
// crowns (25 more each time) or traded for a peasant each, so that the band the fairs recruit can
// hold them (a blazon offset would leave the target short of the total and the crossroads unwon).
inline const char* const kCrossroadsMission = "Crossroads";

inline TableWriter DemoMissions()
{
    TableWriter table;
    table.Row({"Missions"});
    table.Row({"id", "level", "mission", "title", "type", "location", "hub", "age limit", "obligatory", "value 9",
               "unused", "money min", "money max", "required", "forbidden", "gang min", "gang max", "chance",
               "priority", "characters", "ARES rule", "flag 0", "flag 1", "flag 2", "flag 3", "flag 4", "flag 5",
               "flag 6", "flag 7", "flag 8", "flag 9", "on win", "on loss", "on expiry", "recruits min",
               "recruits max", "blazons", "blazon offset", "blazon price", "value 39", "per blazon", "text 41",
               "text 42", "text 43"});
    auto mission = [](const char* id, const char* level, const char* name, const char* title, const char* type,
                      const char* location, const char* hub,
                      std::vector<std::pair<size_t, std::string>> extra = {})
    {
        std::vector<std::pair<size_t, std::string>> cells = {
            {0, id},      {1, level},    {2, name},     {3, title},    {4, type},      {5, location},
            {6, hub},     {7, "1000"},   {9, "0"},      {11, "0"},     {12, "200000"}, {15, "1"},
            {16, "10"},   {17, "100"},   {18, "1"},     {31, "255"},   {32, "255"},    {33, "255"},
            {34, "1"},    {35, "2"},     {36, "3"},     {37, "0"},     {38, "150"},    {39, "0"},
            {40, "1"}};
        // The green, yellow and red music pieces.
        for (size_t mood = 0; mood < 3; ++mood)
            cells.emplace_back(41 + mood, demo_sounds::kMissionMusic[mood]);
        for (const auto& cell : extra)
            for (auto& existing : cells)
                if (existing.first == cell.first)
                    existing.second = cell.second;
        for (const auto& cell : extra)
        {
            bool found = false;
            for (const auto& existing : cells)
                found = found || existing.first == cell.first;
            if (!found)
                cells.push_back(cell);
        }
        return TableWriter::Cells(44, cells);
    };
    table.Row(mission("WM", kHubLevel, kHubLevel, "The Camp", "hq", "Wendmoor", "x"));
    table.Row(mission("HF", kDemoMissionLevel, kDemoMission, "The Harrowdale Fair", "historical", "Leyholt", "x",
                      {{9, "20"}, {14, "HF"}}));
    table.Row(mission("HN", kDemoMissionLevel, kDemoNightMission, "Harrowdale by Night", "historical",
                      "Leyholt", "", {{13, "HF"}, {14, "HN"}}));
    table.Row(mission("CR", kCrossroadsMission, kCrossroadsMission, "The First Crossroads", "pseudo",
                      "Cross 1", "x", {{14, "CR"}, {36, "3"}, {37, "0"}, {38, "50"}, {39, "25"}, {40, "1"}}));
    return table;
}

// A miller's wife, a beggar and a child of the hamlet.
inline TableWriter DemoCivilians()
{
    TableWriter table;
    table.Row({"sprite", "profile", "name", "kind", "attitude", "voice"});
    table.Row({"Villager", "Villager A", "Miller's wife", "woman", "friendly", "VILL"});
    table.Row({"Villager", "Villager A", "Beggar", "beggar", "hostile", "NONE"});
    table.Row({"Villager", "Villager A", "Pond child", "child", "friendly", "NONE"});
    return table;
}

// Writes the six tables into the folder (backslashes allowed) and removes a stale cache.
inline bool WriteDemoTables(const std::string& folder)
{
    const std::pair<const char*, TableWriter> tables[] = {
        {"Hand To Hand Weapon.csv", DemoHandToHandWeapons()},
        {"Shoot Weapon.csv", DemoShootWeapons()},
        {"characters.csv", DemoCharacters()},
        {"soldiers.csv", DemoSoldiers()},
        {"Missions.csv", DemoMissions()},
        {"civilians.csv", DemoCivilians()},
    };
    bool ok = true;
    for (const auto& [file, table] : tables)
        ok = table.Save(folder + "\\" + file) && ok;
    const std::string cache = folder + "\\profile.cpf";
    if (VXFile::Exists(cache))
        ok = VXFile::DeleteFile(cache) && ok;
    platform::FileSystem::ForgetListings();
    return ok;
}

} // namespace demo
