/*
 * Writes small mission files into a TableFolder and checks what ScanMissionFile reads back from
 * them. The scan finds the file by the profile's mission name and fills in that same profile's
 * slot count and needed actions, while complaints collect in the manager's reports. The cases run
 * from well-formed files through old and missing ones to refused names and counts larger than
 * their chunk.
 */
#include "TableFolder.h"
#include "game/campaign/TFProfileManager.h"

#include <gtest/gtest.h>

namespace
{

TFMissionProfile Mission(const std::string& name)
{
    TFMissionProfile profile;
    profile.missionName = name;
    return profile;
}

TEST(MissionFileScan, SlotsGiveTheirCountAndNeededActionsInFlagOrder)
{
    TableFolder folder;
    // climb + bow, nothing, bow; then every flag once.
    folder.WriteMissionFile("Ridge", {{true, false, false, true}, {}, {false, false, false, true}});
    folder.WriteMissionFile("All", {std::vector<bool>(10, true)});
    TFProfileManager tables;
    TFMissionProfile ridge = Mission("Ridge"), all = Mission("All");
    tables.ScanMissionFile(ridge);
    tables.ScanMissionFile(all);
    EXPECT_EQ(ridge.pcSlotCount, 3u);
    // The slots' actions are joined in one list with repeats kept: the first slot gives 21 and 1,
    // the second nothing, the third 1 again.
    EXPECT_EQ(ridge.neededActions, (std::vector<u32>{21, 1, 1}));
    EXPECT_EQ(all.neededActions, (std::vector<u32>{21, 22, 28, 1, 25, 27, 2, 9, 13, 23}));
    EXPECT_TRUE(tables.GetReports().empty());
}

TEST(MissionFileScan, OutOfDateChunksGiveFiveSlots)
{
    TableFolder folder;
    // The trailing numbers are chunk versions, and each file lowers one of the two.
    folder.WriteMissionFile("OldSlots", {{true}}, 3, 3);
    folder.WriteMissionFile("OldTeam", {{true}}, 4, 2);
    TFProfileManager tables;
    for (const char* name : {"OldSlots", "OldTeam"})
    {
        TFMissionProfile mission = Mission(name);
        tables.ScanMissionFile(mission);
        EXPECT_EQ(mission.pcSlotCount, 5u) << name;
        // The flag written in the file is not read, so the five slots come without needs.
        EXPECT_TRUE(mission.neededActions.empty()) << name;
    }
}

TEST(MissionFileScan, AMissingFileLeavesNoSlots)
{
    TableFolder folder;
    TFProfileManager tables;
    TFMissionProfile mission = Mission("Nowhere");
    tables.ScanMissionFile(mission);
    // A missing file gives 0, unlike the five slots of an outdated one.
    EXPECT_EQ(mission.pcSlotCount, 0u);
    EXPECT_TRUE(mission.neededActions.empty());
}

TEST(MissionFileScan, NamesThatAreNoPlainFileNameAreNotOpened)
{
    TableFolder folder;
    folder.WriteMissionFile("Ridge", {{true}});
    TFProfileManager tables;
    for (const char* name : {"../Ridge", "Ridge.tfm\\..", "/etc/Ridge", "Ri:dge", ""})
    {
        TFMissionProfile mission = Mission(name);
        tables.ScanMissionFile(mission);
        EXPECT_EQ(mission.pcSlotCount, 0u) << name;
    }
    // One manager scans all five names, so its reports add up to one for each.
    EXPECT_EQ(tables.GetReports().size(), 5u);
    TFMissionProfile plain = Mission("Ridge");
    tables.ScanMissionFile(plain);
    // The plain name still opens the file, which shows that the zeros above come from the names
    // and not from a missing file.
    EXPECT_EQ(plain.pcSlotCount, 1u);
}

TEST(MissionFileScan, SlotCountsAndNamesAreBoundedByTheirChunk)
{
    TableFolder folder;
    // Writes the bytes of exactly one slot with a four-letter name, whatever slots and nameLength
    // claim, so either number can be made to run past its chunk.
    auto write = [&folder](const std::string& name, uint16_t slots, uint16_t nameLength)
    {
        ChunkWriter w;
        w.Begin("DUTY", 2);
        w.Begin("BOYZ", 3);
        w.U16(1);
        w.Begin("SCOT", 4);
        w.U16(slots);
        w.FixedString("", 22);
        for (int i = 0; i < 10; ++i)
            w.U8(1);
        w.U8(1);
        w.U16(nameLength);
        w.Bytes("Gate", 4);
        w.U8(0);
        // Closes SCOT, and the next End closes BOYZ, which leaves TAIL beside BOYZ inside DUTY.
        w.End();
        w.End();
        w.Begin("TAIL", 1); // a later chunk is still reached
        w.End();
        w.End();
        w.SaveTo(folder.File(name + ".tfm"));
    };
    write("TooManySlots", 60000, 4);
    write("LongName", 1, 50000);
    TFProfileManager tables;
    TFMissionProfile many = Mission("TooManySlots"), longName = Mission("LongName");
    tables.ScanMissionFile(many);
    tables.ScanMissionFile(longName);
    // A count of 60000 that the chunk cannot hold is dropped whole, not cut down to the one slot
    // present.
    EXPECT_EQ(many.pcSlotCount, 0u);
    EXPECT_TRUE(many.neededActions.empty());
    // Here the slot count itself fits, so it stands although the name's length does not.
    EXPECT_EQ(longName.pcSlotCount, 1u);
    EXPECT_EQ(tables.GetReports().size(), 2u);
}

} // namespace
