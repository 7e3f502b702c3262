/*
 * Checks how the campaign's profile tables travel from CSV files, through TFProfileManager, into a
 * binary cache and back. A typical test lets TableFolder lay out the demo tables in a temporary
 * folder, replaces one or two of them, builds a manager on that folder and inspects its records
 * and reports. The manager's second argument decides whether profile.cpf takes part: with true a
 * usable cache is read and a missing or bad one is written anew, with false the CSV files are
 * read. The Fields overloads turn records into comparable tuples, and ExpectSameTables uses them
 * to hold one manager's tables against another's. The remaining tests cover single cache blocks,
 * saved references, name lookup, the current instance and failures to read or write.
 */
#include "ChildProcess.h"
#include "TableFolder.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFProfileManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

namespace
{

// Every stored field of each record, so that two loads compare field by field.
auto Fields(const TFWeaponThrust& t)
{
    // The arrays are copied into vectors because a tuple built from a raw array would store a
    // pointer, and two equal records would then differ by address.
    return std::tuple(t.target, t.kind, t.side, std::vector<u16>(t.value, t.value + 4),
                      std::vector<u16>(t.angle, t.angle + 3), t.value5, t.value6, t.value7);
}
auto Fields(const TFWeaponProfile& w)
{
    // The element type comes from the thrust overload above, whose return type is deduced, so that
    // overload must be defined before this one.
    std::vector<decltype(Fields(w.thrusts[0]))> thrusts;
    for (const TFWeaponThrust& t : w.thrusts)
        thrusts.push_back(Fields(t));
    return std::tuple(std::vector<u16>(w.parameters, w.parameters + 11), w.flagA, w.flagB, w.parameter11,
                      w.parameter12, thrusts);
}
auto Fields(const TFShootWeaponProfile& w)
{
    // Flattens the ranges into one list: range, value, then six numbers for each curve. Both sides
    // are flattened in the same order, so equal lists mean equal ranges.
    std::vector<u16> numbers;
    for (const TFShootRange& r : w.ranges)
    {
        numbers.push_back(r.range);
        numbers.push_back(r.value);
        for (const auto& curve : r.curves)
            numbers.insert(numbers.end(), curve, curve + 6);
    }
    return std::tuple(numbers, w.longRange);
}
auto Box(const VXGeoBoundingBox2D& b)
{
    // The valid flag is compared along with the corners, so a box that was never filled in differs
    // from a real box whose corners happen to be equal.
    return std::tuple(b.min.x, b.min.y, b.max.x, b.max.y, b.valid);
}
auto Fields(const TFCharacterProfile& c)
{
    return std::tuple(c.index, c.typeName, c.lookupName, c.replacementProfile, c.replacementGiven, c.hero,
                      c.skill1Level, c.skill0Level, c.value6, c.voice, c.handToHandWeapon, c.shootWeapon,
                      std::vector<u32>(c.actions, c.actions + 3), std::vector<u16>(c.actionCounts, c.actionCounts + 3),
                      std::vector<u32>(c.abilities, c.abilities + 4), c.offsetIndex, Box(c.box), c.point.x, c.point.y,
                      c.orderWeight, c.regenerationPeriod, c.value31, c.value30, c.weaponMaterial, c.armourMaterial);
}
auto Fields(const TFSoldierProfile& s)
{
    return std::tuple(s.spriteScript, s.spriteProfile, s.thirdName, std::vector<u16>(s.values3To7, s.values3To7 + 5),
                      s.flag8, s.skill1Level, s.skill0Level, s.value11, s.value14, s.voice, s.handToHandWeapon,
                      s.shootWeapon, s.value22, s.value21, s.value20, s.value23, s.rank, s.flags, s.offsetIndex,
                      Box(s.box), s.point.x, s.point.y, s.regenerationPeriod, s.weaponMaterial, s.armourMaterial);
}
// The tenth ARES flag is not cached; the scan results are compared only for scanned profiles.
auto Fields(const TFMissionProfile& m)
{
    // Only the number of required characters goes in, because the pointers lead into each
    // manager's own character table and would differ between two equal loads. ExpectSameTables
    // compares their positions instead.
    return std::tuple(m.id, m.levelName, m.missionName, m.title, m.type, m.hubFlag, m.location, m.moneyMinimum,
                      m.moneyMaximum, m.gangMinimum, m.gangMaximum, m.ageLimit, m.offerChance, m.priority, m.value9,
                      m.aresRule, std::vector<u8>(m.aresFlags, m.aresFlags + 9), m.obligatory, m.aresOnWin,
                      m.aresOnLoss, m.aresOnExpiry, m.recruitsMinimum, m.recruitsMaximum, m.blazonTotal,
                      m.blazonOffset, m.blazonPrice, m.value39, m.peasantsPerBlazon, m.requiredCharacters.size(),
                      m.requiredMissions, m.forbiddenMissions, m.texts[0], m.texts[1], m.texts[2]);
}
auto Fields(const TFCivilianProfile& c)
{
    return std::tuple(c.spriteScript, c.spriteProfile, c.thirdName, c.kind, c.attitude, c.voice);
}

// Compares two tables record by record through the matching Fields overload. A new record type
// needs such an overload before it can be passed here.
template <class T> void ExpectSameTable(const std::vector<T*>& a, const std::vector<T*>& b, const char* table)
{
    // A fatal assertion leaves only this function: the loop below is skipped when the sizes
    // differ, but the caller goes on to its next table.
    ASSERT_EQ(a.size(), b.size()) << table;
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(Fields(*a[i]) == Fields(*b[i])) << table << " record " << i;
}

void ExpectSameTables(const TFProfileManager& a, const TFProfileManager& b)
{
    ExpectSameTable(a.GetWeapons(), b.GetWeapons(), "weapons");
    ExpectSameTable(a.GetShootWeapons(), b.GetShootWeapons(), "shoot weapons");
    ExpectSameTable(a.GetCharacters(), b.GetCharacters(), "characters");
    ExpectSameTable(a.GetSoldiers(), b.GetSoldiers(), "soldiers");
    ExpectSameTable(a.GetMissions(), b.GetMissions(), "missions");
    ExpectSameTable(a.GetCivilians(), b.GetCivilians(), "civilians");
    // Required characters are compared by their index in each manager's own table. The loop stops
    // at the shorter mission table because a size mismatch found above does not end this function.
    for (size_t i = 0; i < a.GetMissions().size() && i < b.GetMissions().size(); ++i)
        for (size_t c = 0; c < a.GetMissions()[i]->requiredCharacters.size(); ++c)
            EXPECT_EQ(a.IndexOfCharacter(a.GetMissions()[i]->requiredCharacters[c]),
                      b.IndexOfCharacter(b.GetMissions()[i]->requiredCharacters[c]));
}

// Missions with lists, required characters, the tenth ARES flag and a pseudo mission, after the
// demo's four.
constexpr size_t kListed = 4;
TableWriter MissionsWithLists()
{
    TableWriter t = demo::DemoMissions();
    // Columns 13 and 14 hold mission lists split at dashes, and the doubled dash in A1--B2 makes
    // an empty entry that is read as 0. Column 19 holds character names: one exact, one unknown,
    // one in other letter case. The ARES flags sit in columns 21 to 30, so column 24 sets flag 3
    // and column 30 sets the tenth, flag 9.
    t.Row(TableWriter::Cells(44, {{0, "R1"}, {1, "Hollow"}, {2, "Hollow"}, {4, "rescue"}, {5, "Dunmarch"},
                                  {13, "HF-WM"}, {14, "A1--B2"}, {19, "Paysan B-Nobody-TAVISH DES LANDES"},
                                  {20, "x"}, {24, "yes"}, {30, "x"}, {41, "first"}, {43, "third"}}));
    // The list in column 13 begins with its separator, which makes the whole list read as empty,
    // A1 included.
    t.Row(TableWriter::Cells(44, {{0, "PS"}, {1, "Hollow"}, {2, "Hollow"}, {4, "pseudo"}, {13, "-A1"}}));
    return t;
}

TEST(ProfileTables, DemoTablesReadWithoutReportsIntoTheirFields)
{
    TableFolder folder;
    TFProfileManager tables(folder.Path(), false);
    // The message indexes the first report, which works because the streamed part is evaluated
    // only when the check fails, and then there is at least one report.
    EXPECT_TRUE(tables.GetReports().empty()) << tables.GetReports()[0];
    ASSERT_EQ(tables.GetWeapons().size(), 3u);
    const TFWeaponProfile& sword = *tables.GetWeapons()[0];
    EXPECT_EQ(sword.parameters[0], 25); // the closest fighting distance
    EXPECT_EQ(sword.flagA, 1);
    EXPECT_EQ(sword.parameter12, 36);
    EXPECT_EQ(sword.thrusts[6].target, 1u);    // throat
    EXPECT_EQ(sword.thrusts[6].kind, 6u);      // false circle
    EXPECT_EQ(sword.thrusts[5].side, 2u);      // none
    EXPECT_EQ(sword.thrusts[2].angle[0], 30);  // -30 stored as its magnitude
    EXPECT_EQ(sword.thrusts[2].value7, 65534); // -2 in a value column keeps its low bits
    const TFShootWeaponProfile& bow = *tables.GetShootWeapons()[0];
    EXPECT_EQ(bow.ranges[1].range, 600);
    EXPECT_EQ(bow.longRange, 1);
    EXPECT_EQ(bow.ranges[0].curves[1][2], 95 - 10 - 12);

    ASSERT_EQ(tables.GetCharacters().size(), 4u);
    const TFCharacterProfile& town = *tables.GetCharacters()[1];
    EXPECT_EQ(town.typeName, "TavishTown");
    EXPECT_EQ(town.lookupName, "Tavish des villes");
    EXPECT_EQ(town.index, 1u);
    EXPECT_EQ(town.orderWeight, 9);
    EXPECT_EQ(town.hero, 1);
    EXPECT_EQ(town.replacementGiven, 0);
    EXPECT_EQ(town.actions[0], 1u);
    EXPECT_EQ(town.actionCounts[2], 12);
    EXPECT_EQ(town.abilities[2], 28u);
    EXPECT_TRUE(town.box.IsValid());
    EXPECT_EQ(town.box.min.y, -60.f);
    EXPECT_EQ(town.armourMaterial, 1u);
    EXPECT_EQ(tables.GetCharacters()[3]->weaponMaterial, 3u);

    const TFSoldierProfile& archer = *tables.GetSoldiers()[1];
    EXPECT_EQ(archer.rank, 2u);
    // The flags are single bits added together, here 1 + 8 + 32 = 41, so one wrong mark in the row
    // changes the sum.
    EXPECT_EQ(archer.flags, 1 | 8 | 32);
    EXPECT_EQ(archer.shootWeapon, 1u);
    EXPECT_EQ(archer.armourMaterial, 2u);

    ASSERT_EQ(tables.GetMissions().size(), 4u);
    const TFMissionProfile& hub = *tables.GetMissions()[0];
    EXPECT_EQ(hub.type, 4u);
    EXPECT_EQ(hub.location, 8u);
    EXPECT_EQ(hub.hubFlag, 1);
    const TFMissionProfile& demoMission = *tables.GetMissions()[1];
    // A mission id packs two characters with the first in the low byte: H is 0x48 and F is 0x46,
    // which gives 0x4648.
    EXPECT_EQ(demoMission.id, 0x4648u);
    EXPECT_EQ(demoMission.missionName, "HarrowdaleFair");
    EXPECT_EQ(demoMission.levelName, "Harrowdale");
    EXPECT_EQ(demoMission.moneyMaximum, 200000u);
    EXPECT_EQ(demoMission.aresOnExpiry, 255);

    EXPECT_EQ(tables.GetCivilians()[0]->kind, 1u);
    EXPECT_EQ(tables.GetCivilians()[1]->attitude, 0u);
    EXPECT_EQ(tables.GetCivilians()[1]->voice, 0u);
}

// Each number column holds 100 plus its column number, so a field read from a neighbouring
// column shows at once.
TEST(ProfileTables, EveryNumberColumnLandsInItsField)
{
    // Builds a row of count cells in which each listed column holds 100 plus its own number, so
    // column 4 holds "104". The cells passed in more carry the words for columns that do not take
    // a plain number; the list is taken by value, so appending to it leaves the caller's data
    // alone.
    auto numbers = [](size_t count, std::initializer_list<size_t> columns,
                      std::vector<std::pair<size_t, std::string>> more = {})
    {
        for (size_t column : columns)
            more.emplace_back(column, std::to_string(100 + column));
        return TableWriter::Cells(count, more);
    };
    TableFolder folder;
    TableWriter characters = demo::DemoCharacters();
    // In columns 10 to 15 an action word and its count alternate, so the words are given as "none"
    // and only 11, 13 and 15 carry numbers.
    characters.Row(numbers(32, {4, 5, 6, 8, 9, 11, 13, 15, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31},
                           {{0, "Numbered"},
                            {10, "none"},
                            {12, "none"},
                            {14, "none"},
                            {16, "none"},
                            {17, "none"},
                            {18, "none"},
                            {19, "none"},
                            {28, "wood"},
                            {29, "leather"}}));
    folder.Write("characters.csv", characters);
    TableWriter soldiers = demo::DemoSoldiers();
    soldiers.Row(
        numbers(37, {3, 4, 5, 6, 7, 9, 10, 11, 14, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34},
                {{0, "Numbered"}, {16, "x"}, {24, "x"}, {35, "wood"}, {36, "leather"}}));
    folder.Write("soldiers.csv", soldiers);
    TableWriter missions = demo::DemoMissions();
    missions.Row(numbers(44, {7, 9, 11, 12, 15, 16, 17, 18, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40},
                         {{0, "NB"},
                          {1, "Hollow"},
                          {2, "Hollow"},
                          {4, "pseudo"},
                          {5, "Dunmarch"},
                          {22, "x"},
                          {42, "second"}}));
    folder.Write("Missions.csv", missions);
    TFProfileManager tables(folder.Path(), false);
    EXPECT_TRUE(tables.GetReports().empty()) << tables.GetReports()[0];

    // The numbered row was appended after the demo rows, so it is the last record; the same holds
    // for the soldier and the mission below.
    const TFCharacterProfile& c = *tables.GetCharacters().back();
    EXPECT_EQ(std::tuple(c.skill1Level, c.skill0Level, c.value6, c.handToHandWeapon, c.shootWeapon),
              std::tuple(104, 105, 106, 108u, 109u));
    EXPECT_EQ(std::vector<u16>(c.actionCounts, c.actionCounts + 3), (std::vector<u16>{111, 113, 115}));
    EXPECT_EQ(c.offsetIndex, 120);
    EXPECT_EQ(std::tuple(c.box.min.x, c.box.min.y, c.box.max.x, c.box.max.y, c.point.x, c.point.y),
              std::tuple(121.f, 122.f, 123.f, 124.f, 125.f, 126.f));
    EXPECT_EQ(std::tuple(c.regenerationPeriod, c.value30, c.value31), std::tuple(127, 130, 131));

    const TFSoldierProfile& s = *tables.GetSoldiers().back();
    EXPECT_EQ(std::vector<u16>(s.values3To7, s.values3To7 + 5), (std::vector<u16>{103, 104, 105, 106, 107}));
    EXPECT_EQ(std::tuple(s.skill1Level, s.skill0Level, s.value11, s.value14), std::tuple(109, 110, 111, 114));
    EXPECT_EQ(std::tuple(s.value20, s.value21, s.value22, s.value23), std::tuple(120, 121, 122, 123));
    EXPECT_EQ(std::tuple(s.handToHandWeapon, s.shootWeapon, s.offsetIndex), std::tuple(125u, 126u, 127));
    EXPECT_EQ(std::tuple(s.box.min.x, s.box.min.y, s.box.max.x, s.box.max.y, s.point.x, s.point.y),
              std::tuple(128.f, 129.f, 130.f, 131.f, 132.f, 133.f));
    EXPECT_EQ(s.regenerationPeriod, 134);
    // The two x marks in columns 16 and 24 of the soldier row give these two bits and no others.
    EXPECT_EQ(s.flags, 2 | 32);

    const TFMissionProfile& m = *tables.GetMissions().back();
    EXPECT_EQ(std::tuple(m.ageLimit, m.value9, m.moneyMinimum, m.moneyMaximum),
              std::tuple(107, 109, 111u, 112u));
    EXPECT_EQ(std::tuple(m.gangMinimum, m.gangMaximum, m.offerChance, m.priority),
              std::tuple(115, 116, 117, 118));
    EXPECT_EQ(std::tuple(m.aresOnWin, m.aresOnLoss, m.aresOnExpiry, m.recruitsMinimum, m.recruitsMaximum),
              std::tuple(131, 132, 133, 134, 135));
    EXPECT_EQ(std::tuple(m.blazonTotal, m.blazonOffset, m.blazonPrice, m.value39, m.peasantsPerBlazon),
              std::tuple(136, 137, 138, 139, 140));
    // The single x in column 22 must land in the second flag, because the flags start at column
    // 21. A reader that is off by one column would set the first or the third.
    EXPECT_EQ(std::vector<u8>(m.aresFlags, m.aresFlags + 3), (std::vector<u8>{0, 1, 0}));
    EXPECT_EQ(m.texts[1], "second");
}

// Damaged rows must still give records. Rows with an empty first cell vanish, short rows keep
// defaults for the cells they lack, and rows that are too wide are loaded and reported.
TEST(ProfileTables, CommonRulesSkipEmptyRowsAndReportColumnsPastTheTable)
{
    TableFolder folder;
    TableWriter characters;
    // The first row is taken as headings, so the two empty rows and the two real ones after it
    // should leave exactly two records.
    characters.Row({"type"});
    characters.Row({"", "a row whose first cell is empty"});
    characters.Row({});
    characters.Row({"Short", "Short one", "", "x"});
    // A character row has 32 columns, so the 33rd cell, at index 32, is the first one outside the
    // table.
    std::vector<std::string> wide(33, "1");
    wide[0] = "Wide";
    characters.Row(wide);
    folder.Write("characters.csv", characters);

    std::vector<std::string> weapon(146, "0");
    TableWriter weapons = demo::DemoHandToHandWeapons();
    weapons.Row(weapon);
    weapons.Row(std::vector<std::string>(15, "3"));
    folder.Write("Hand To Hand Weapon.csv", weapons);
    TableWriter shoot = demo::DemoShootWeapons();
    // A negative number in a curve is stored as its magnitude, so each "-5" is expected back as 5.
    shoot.Row(std::vector<std::string>(50, "-5"));
    folder.Write("Shoot Weapon.csv", shoot);
    TableWriter civilians = demo::DemoCivilians();
    // This row ends before the attitude column, while the next one fills that column with a word
    // that is no attitude. Only the second may be reported.
    civilians.Row({"Girl", "Girl A", "Girl"});
    civilians.Row(std::vector<std::string>(7, "child"));
    folder.Write("civilians.csv", civilians);

    TFProfileManager tables(folder.Path(), false);
    ASSERT_EQ(tables.GetCharacters().size(), 2u);
    const TFCharacterProfile& shortRow = *tables.GetCharacters()[0];
    EXPECT_EQ(shortRow.hero, 1);
    EXPECT_FALSE(shortRow.box.IsValid());
    EXPECT_EQ(shortRow.actions[0], 0u);
    EXPECT_EQ(tables.GetWeapons()[3]->thrusts[9].side, 2u); // "0" is no side word
    // The row of fifteen cells leaves its first thrust at zero, side included, unlike the side
    // value 2 that an unmatched word produced in the row before.
    const TFWeaponThrust& untouched = tables.GetWeapons()[4]->thrusts[0];
    EXPECT_EQ(std::tuple(untouched.target, untouched.kind, untouched.side), std::tuple(0u, 0u, 0u));
    EXPECT_EQ(tables.GetShootWeapons()[1]->ranges[1].curves[2][5], 5);
    // The demo rows come first; the two written here follow them.
    ASSERT_GE(tables.GetCivilians().size(), 2u);
    // Counting back from the end keeps the check independent of how many civilians the demo table
    // has.
    const size_t girl = tables.GetCivilians().size() - 2;
    EXPECT_EQ(tables.GetCivilians()[girl]->attitude, 0u); // missing, not bad: no report
    EXPECT_EQ(tables.GetCivilians()[girl]->kind, 0u);
    const std::string childLine = std::to_string(girl + 2);

    // Row numbers count the rows left after the empty ones went; the shoot table says nothing.
    std::vector<std::string> expected = {
        "In Weapon Profile: column out of bound at line 6\n",
        "In Character Profile: column out of bound at line 2\n",
        "In civilian profile at (" + childLine + ",4) : unknow attitude descriptor (child), defaulting to friendly\n",
        "In Civilian Profile: column out of bound at line " + childLine + "\n",
    };
    // Other reports may appear for these odd rows, so only the two kinds under test are kept.
    // Their order is compared too, and it follows the order in which the tables are read.
    std::vector<std::string> reports;
    for (const std::string& report : tables.GetReports())
        if (report.find("out of bound") != std::string::npos || report.find("attitude") != std::string::npos)
            reports.push_back(report);
    EXPECT_EQ(reports, expected);
}

TEST(ProfileTables, ATableOfHeadingsOnlyIsEmptyAndCachesACountOfZero)
{
    TableFolder folder;
    TableWriter soldiers;
    soldiers.Row({"heading only"});
    folder.Write("soldiers.csv", soldiers);
    {
        // The first manager finds no cache and writes one from the CSV files. It is gone before
        // the second one starts, which then meets a soldier block with a count of zero.
        TFProfileManager tables(folder.Path(), true);
        EXPECT_TRUE(tables.GetSoldiers().empty());
    }
    TFProfileManager cached(folder.Path(), true);
    EXPECT_TRUE(cached.GetSoldiers().empty());
    EXPECT_EQ(cached.GetCharacters().size(), 4u);
}

TEST(ProfileTables, CacheGivesBackTheTablesFieldByField)
{
    TableFolder folder;
    folder.Write("Missions.csv", MissionsWithLists());
    // One entry in the mission file accounts for the slot count of 1 expected below. The slot
    // count and the needed actions come from scanning this file, not from the CSV row.
    folder.WriteMissionFile("Hollow", {{true, false, false, true}});
    TFProfileManager fromCsv(folder.Path(), true);
    ASSERT_TRUE(std::filesystem::exists(folder.File("profile.cpf")));
    // The cache is written under a temporary name and then renamed, so nothing may remain under
    // that name after a successful write.
    EXPECT_FALSE(std::filesystem::exists(folder.File("profile.cpf.tmp")));
    TFProfileManager fromCache(folder.Path(), true);
    ExpectSameTables(fromCsv, fromCache);

    const TFMissionProfile& csv = *fromCsv.GetMissions()[kListed];
    // HF gives 0x4648 and WM gives 0x4D57, the first letter in the low byte each time. The order
    // of the list is kept.
    EXPECT_EQ(csv.requiredMissions, (std::vector<u32>{0x4648, 0x4D57}));
    EXPECT_EQ(csv.forbiddenMissions, (std::vector<u32>{0x3141, 0, 0x3242}));
    // Three names were listed, but Nobody matches no character and is dropped without leaving a
    // null entry.
    ASSERT_EQ(csv.requiredCharacters.size(), 2u);
    EXPECT_EQ(csv.requiredCharacters[0], fromCsv.GetCharacters()[3]);
    EXPECT_EQ(csv.requiredCharacters[1], fromCsv.GetCharacters()[0]); // names match ignoring case
    EXPECT_EQ(csv.aresFlags[3], 1);
    EXPECT_EQ(csv.aresFlags[9], 1);
    EXPECT_EQ(fromCache.GetMissions()[kListed]->aresFlags[9], 0); // not part of the cache
    EXPECT_EQ(csv.texts[0], "first");
    EXPECT_EQ(csv.pcSlotCount, 1u);
    // An ordinary mission has its file scanned again after a cache load, so these actions are
    // present although they are not stored in the cache.
    EXPECT_EQ(fromCache.GetMissions()[kListed]->neededActions, (std::vector<u32>{21, 1}));

    // The pseudo mission's file is scanned from the table only.
    const TFMissionProfile& pseudo = *fromCsv.GetMissions()[kListed + 1];
    EXPECT_TRUE(pseudo.requiredMissions.empty()); // a list starting with a separator
    EXPECT_EQ(pseudo.pcSlotCount, 1u);
    EXPECT_EQ(fromCache.GetMissions()[kListed + 1]->pcSlotCount, 0u);
    EXPECT_TRUE(fromCache.GetMissions()[kListed + 1]->neededActions.empty());
}

// Pins the size of the blocks on disk. A field added, dropped or changed in width makes an
// existing cache unreadable or misread, and these sums show it at once.
TEST(ProfileTables, CacheRecordsHaveTheirFixedWidths)
{
    TableFolder folder;
    TFProfileManager tables(folder.Path(), false);
    // Writes one block to a file of its own through a pointer to the member function and returns
    // the file's size. The file must be closed before it is measured, since buffered bytes are not
    // yet counted.
    auto blockSize = [&](bool (TFProfileManager::*block)(VXFile&))
    {
        const std::string path = folder.File("block.bin");
        VXFile file;
        EXPECT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        EXPECT_TRUE((tables.*block)(file));
        EXPECT_EQ(file.Close(), VXFILE_OK);
        return std::filesystem::file_size(path);
    };
    // A string is stored as a two-byte length followed by its characters, so "TavishTown" takes 2
    // + 10 = 12 bytes.
    auto strings = [](std::initializer_list<const std::string*> texts)
    {
        size_t total = 0;
        for (const std::string* text : texts)
            total += 2 + text->size();
        return total;
    };
    // Each block starts with a four-byte record count. Three weapons of 348 bytes therefore make 4
    // + 1044 = 1048 bytes.
    EXPECT_EQ(blockSize(&TFProfileManager::SerializeWeapons), 4u + 3 * 348);
    EXPECT_EQ(blockSize(&TFProfileManager::SerializeShootWeapons), 4u + 81);
    // These records contain strings, so their size varies: the total is the count, plus the
    // strings of each record, plus a fixed 94, 80 or 12 bytes for its other fields.
    size_t characters = 4, soldiers = 4, civilians = 4;
    for (const TFCharacterProfile* c : tables.GetCharacters())
        characters += strings({&c->typeName, &c->lookupName, &c->replacementProfile}) + 94;
    for (const TFSoldierProfile* s : tables.GetSoldiers())
        soldiers += strings({&s->spriteScript, &s->spriteProfile, &s->thirdName}) + 80;
    for (const TFCivilianProfile* c : tables.GetCivilians())
        civilians += strings({&c->spriteScript, &c->spriteProfile, &c->thirdName}) + 12;
    EXPECT_EQ(blockSize(&TFProfileManager::SerializeCharacters), characters);
    EXPECT_EQ(blockSize(&TFProfileManager::SerializeSoldiers), soldiers);
    EXPECT_EQ(blockSize(&TFProfileManager::SerializeCivilians), civilians);
}

TEST(ProfileTables, ReferencesSaveAsIndicesAndLoadPastTheTableAsNull)
{
    TableFolder folder;
    TFProfileManager tables(folder.Path(), false);
    const std::string path = folder.File("references.bin");
    // This character belongs to no table, so it has no index and must be saved just like a null
    // reference.
    TFCharacterProfile outsider;
    {
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        TFCharacterProfile* none = nullptr;
        TFCharacterProfile* stranger = &outsider;
        TFCharacterProfile* third = tables.GetCharacters()[2];
        TFMissionProfile* mission = tables.GetMissions()[1];
        // The table has four characters with indices 0 to 3, so 4 is the first index that leads
        // nowhere. It is written raw because no valid pointer would save as this number.
        u32 pastTheTable = 4;
        ASSERT_TRUE(tables.SerializeCharacterReference(file, none));
        ASSERT_TRUE(tables.SerializeCharacterReference(file, stranger));
        ASSERT_TRUE(tables.SerializeCharacterReference(file, third));
        ASSERT_TRUE(tables.SerializeMissionReference(file, mission));
        ASSERT_EQ(file.Serialize(&pastTheTable, 4), VXFILE_OK);
    }
    // The block above has ended and closed the writer, so all five references, 20 bytes in total,
    // can be read from disk.
    const std::string bytes = TempDir::Read(path);
    // Null and the outsider are each saved as four bytes of 0xFF, an index that no table entry
    // has.
    EXPECT_EQ(bytes.substr(0, 8), std::string(8, '\xFF'));
    VXFile file;
    ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
    // Each slot starts with the opposite of its expected result, so a load that leaves the pointer
    // untouched fails the checks below.
    TFCharacterProfile* loaded[4] = {&outsider, &outsider, nullptr, &outsider};
    TFMissionProfile* mission = nullptr;
    ASSERT_TRUE(tables.SerializeCharacterReference(file, loaded[0]));
    ASSERT_TRUE(tables.SerializeCharacterReference(file, loaded[1]));
    ASSERT_TRUE(tables.SerializeCharacterReference(file, loaded[2]));
    // References carry no type mark, so they must be read in the order they were written, with the
    // mission between the third and the fourth character.
    ASSERT_TRUE(tables.SerializeMissionReference(file, mission));
    ASSERT_TRUE(tables.SerializeCharacterReference(file, loaded[3]));
    EXPECT_EQ(loaded[0], nullptr);
    EXPECT_EQ(loaded[1], nullptr);
    EXPECT_EQ(loaded[2], tables.GetCharacters()[2]);
    EXPECT_EQ(mission, tables.GetMissions()[1]);
    EXPECT_EQ(loaded[3], nullptr);
    // The five loads used up the file. Running out of data returns false, whereas an index past
    // the table loads as null and still returns true.
    EXPECT_FALSE(tables.SerializeCharacterReference(file, loaded[3])); // nothing left to read
}

TEST(ProfileTables, FindCharacterByNameFallsBackToTheFirstWithAReport)
{
    TableFolder folder;
    TFProfileManager tables(folder.Path(), false);
    EXPECT_EQ(tables.FindCharacterByName("Paysan B"), tables.GetCharacters()[3]);
    EXPECT_TRUE(tables.GetReports().empty());
    // This lookup respects letter case, unlike the names in a mission's required characters. The
    // miss returns the first character and adds one report.
    EXPECT_EQ(tables.FindCharacterByName("paysan b"), tables.GetCharacters()[0]);
    EXPECT_EQ(tables.GetReports().size(), 1u);
    TFProfileManager empty;
    // With no characters there is no first one to fall back to, so the result is null.
    EXPECT_EQ(empty.FindCharacterByName("Paysan B"), nullptr);
}

TEST(ProfileTables, TheNewestManagerIsTheCurrentOne)
{
    TableFolder folder;
    {
        TFProfileManager tables(folder.Path(), false);
        EXPECT_EQ(TFProfileManager::GetInstance(), &tables);
    }
    // After the current manager is destroyed the instance is not null but an empty manager, so
    // callers can still ask it for tables.
    TFProfileManager* standIn = TFProfileManager::GetInstance();
    ASSERT_NE(standIn, nullptr);
    EXPECT_TRUE(standIn->GetCharacters().empty());
    EXPECT_TRUE(standIn->GetMissions().empty());
    TFProfileManager tables(folder.Path(), false);
    EXPECT_EQ(TFProfileManager::GetInstance(), &tables);
}

TEST(ProfileTables, ForcedProfilesAreAppendedUnscanned)
{
    TFProfileManager tables;
    // The manager has no folder here, so nothing can come from a table or a mission file. The
    // table stores pointers, which is why outro stays usable after the second profile is appended.
    TFMissionProfile* outro = tables.AddForcedMissionProfile("Wendmoor", "WendmoorOutro", "Epilogue");
    TFMissionProfile* other = tables.AddForcedMissionProfile("Wendmoor", "wendmooroutro", "Other");
    EXPECT_EQ(tables.GetMissions().back(), other);
    EXPECT_EQ(outro->type, 7u);
    // The mission name is matched with its exact spelling: WendmoorOutro gets 11 for a win and a
    // loss, while the lower-case name gets zeros.
    EXPECT_EQ(std::tuple(outro->aresOnWin, outro->aresOnLoss, outro->aresOnExpiry), std::tuple(11, 11, 0));
    EXPECT_EQ(std::tuple(other->aresOnWin, other->aresOnLoss, other->aresOnExpiry), std::tuple(0, 0, 0));
    EXPECT_EQ(outro->pcSlotCount, 0u);
}

TEST(ProfileCache, ATruncatedCacheIsRebuiltFromTheTables)
{
    TableFolder folder;
    { TFProfileManager first(folder.Path(), true); }
    const std::string cache = TempDir::Read(folder.File("profile.cpf"));
    // The cuts leave an empty file, a file too short for the first four-byte count, one that
    // breaks off midway, and one that lacks only its last byte.
    for (size_t cut : {size_t(0), size_t(3), cache.size() / 2, cache.size() - 1})
    {
        folder.WriteBytes("profile.cpf", cache.substr(0, cut));
        TFProfileManager rebuilt(folder.Path(), true);
        TFProfileManager fromCsv(folder.Path(), false);
        ExpectSameTables(rebuilt, fromCsv);
        // Rebuilding must write back the same bytes as the first run, which also shows that the
        // output depends on nothing but the tables.
        EXPECT_EQ(TempDir::Read(folder.File("profile.cpf")), cache) << cut;
    }
    // Surplus bytes count as damage too: a cache is accepted only if it ends where its last table
    // ends.
    folder.WriteBytes("profile.cpf", cache + "extra");
    TFProfileManager trailing(folder.Path(), true);
    EXPECT_EQ(TempDir::Read(folder.File("profile.cpf")), cache);
}

TEST(ProfileCache, AWildCountIsRefusedBeforeAnythingIsMade)
{
    TableFolder folder;
    // Read as a little-endian number these bytes are 0x7FFFFFFF, over two billion, in the place of
    // the weapon count that opens the cache. The load must give up on it and read the three
    // weapons from the CSV file.
    folder.WriteBytes("profile.cpf", std::string("\xFF\xFF\xFF\x7F", 4));
    TFProfileManager tables(folder.Path(), true);
    EXPECT_EQ(tables.GetWeapons().size(), 3u);
}

TEST(ProfileCache, AFailedWriteKeepsTheOldCache)
{
    // Each case puts an obstacle at the temporary file's path before the manager runs. The lambdas
    // capture nothing, so they convert to plain function pointers.
    struct Case
    {
        const char* name;
        void (*spoil)(const std::string& temporary);
    } cases[] = {
        {"a folder in the temporary file's place",
         [](const std::string& temporary) { std::filesystem::create_directory(temporary); }},
        // Every byte fits the stream's buffer, so the write fails only when the file is closed.
        {"a full disk", [](const std::string& temporary) { std::filesystem::create_symlink("/dev/full", temporary); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TableFolder folder;
        // These three bytes are no valid cache, so the manager has to read the CSV files and then
        // try to replace the file.
        folder.WriteBytes("profile.cpf", "old");
        c.spoil(folder.File("profile.cpf.tmp"));
        TFProfileManager tables(folder.Path(), true);
        // Failing to save the cache must not cost the tables that were just read.
        EXPECT_EQ(tables.GetCharacters().size(), 4u);
        // Read only a plain file: one renamed from the link would read the device's endless zeros.
        const auto type = std::filesystem::symlink_status(folder.File("profile.cpf")).type();
        EXPECT_EQ(type, std::filesystem::file_type::regular);
        if (type == std::filesystem::file_type::regular)
        {
            EXPECT_EQ(TempDir::Read(folder.File("profile.cpf")), "old");
        }
    }
}

// Builds a cache whose missions refer to characters that its own character block does not contain,
// by mixing the blocks of two managers.
TEST(ProfileCache, ACachedCharacterIndexOutsideTheTableIsSkipped)
{
    TableFolder folder;
    folder.Write("Missions.csv", MissionsWithLists());
    TFProfileManager full(folder.Path(), false);
    TableWriter two;
    two.Row({"type"});
    two.Row({"TavishFenn", "Tavish des landes", "", "x"});
    two.Row({"TavishTown", "Tavish des villes", "", "x"});
    TableFolder small;
    small.Write("characters.csv", two);
    TFProfileManager fewCharacters(small.Path(), false);
    {
        VXFile file;
        ASSERT_EQ(file.Open(folder.File("profile.cpf"), VXFILE_WRITE), VXFILE_OK);
        // The blocks must be written in the order the loader reads them, because nothing in the
        // file names them. Characters come before missions, whose saved indices are resolved
        // against the characters already loaded.
        ASSERT_TRUE(full.SerializeWeapons(file) && full.SerializeShootWeapons(file) &&
                    fewCharacters.SerializeCharacters(file) && full.SerializeSoldiers(file) &&
                    full.SerializeMissions(file) && full.SerializeCivilians(file));
    }
    // The cache file appeared after a manager had already read this folder, so remembered listings
    // are dropped before the next one looks for it.
    platform::FileSystem::ForgetListings();
    TFProfileManager cached(folder.Path(), true);
    ASSERT_EQ(cached.GetCharacters().size(), 2u);
    const TFMissionProfile& mission = *cached.GetMissions()[kListed];
    // The mission was saved with indices 3 and 0. Only 0 fits a table of two, so one entry is
    // left, and the bad index does not cause the cache to be rejected.
    ASSERT_EQ(mission.requiredCharacters.size(), 1u); // "Paysan B" (index 3) is gone
    EXPECT_EQ(mission.requiredCharacters[0], cached.GetCharacters()[0]);
    bool reported = false;
    for (const std::string& report : cached.GetReports())
        reported = reported || report.find("outside the character table") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST(ProfileCache, TheDemoTablesReplaceAStaleCache)
{
    TableFolder folder;
    // A cache left beside new tables could be read in place of them, so writing the demo tables
    // has to remove it.
    folder.WriteBytes("profile.cpf", "stale");
    EXPECT_TRUE(demo::WriteDemoTables(folder.Path()));
    EXPECT_FALSE(std::filesystem::exists(folder.File("profile.cpf")));
}

TEST(TableWriterTest, RefusesCellsTheReaderWouldSplit)
{
    TableWriter table;
    EXPECT_TRUE(table.Row({"a", "b c"}));
    // Commas and semicolons both separate cells for the reader. A row containing either is refused
    // whole, so the text below still holds just the first row, with its CRLF ending.
    EXPECT_FALSE(table.Row({"a,b"}));
    EXPECT_FALSE(table.Row({"a;b"}));
    EXPECT_EQ(table.Text(), "a,b c\r\n");
    EXPECT_TRUE(table.Refused());
}

// The DISABLED_ prefix keeps this out of a normal run, where the missing table would end the whole
// test program. The test below starts it by name in a child process, so the two names must change
// together.
TEST(ProfileTablesChild, DISABLED_MissingTableFile)
{
    TFProfileManager tables("NoSuchFolder", false);
}

TEST(ProfileTables, AMissingTableFileEndsTheProgramNamingIt)
{
    TempDir folder;
    std::string errors;
    // The child works in an empty folder, so the first table it asks for is already missing. The
    // exit code and the error text are all that the parent can observe.
    EXPECT_EQ(RunTestInFolder(folder.Path(), "ProfileTablesChild.DISABLED_MissingTableFile", &errors), 255);
    EXPECT_NE(errors.find("Csv file not found: NoSuchFolder\\Hand To Hand Weapon.csv"), std::string::npos) << errors;
}

} // namespace
