// The mission statistics record of a savegame: nine counters and the recruits' names.
#include "fuzz/FuzzTarget.h"

#include "game/campaign/TFMissionStat.h"

void FuzzOneInput(const uint8_t* data, size_t size)
{
    TFMissionStat stat;
    // FuzzTransfer sets the archive version before the record is read; the empty last function is
    // its resolve step, called after a read.
    FuzzTransfer(
        WriteFuzzFile("stat.sav", data, size), VXFILE_READ, [&stat](VXFile& file) { return stat.Serialize(file); },
        [] {});
}

std::vector<std::string> FuzzSeeds()
{
    TFMissionStat stat;
    stat.moneyGained = 120;
    stat.soldiersInMission = 7;
    stat.recruitNames = {u"Wenna Marsh", u"Dunstan"};
    // FuzzTransfer's own VXFile is gone when it returns, before the seed is read back; a failed
    // open or record gives no seeds.
    if (!FuzzTransfer(
            FuzzFolder() + "/seed.sav", VXFILE_WRITE, [&stat](VXFile& file) { return stat.Serialize(file); }, [] {}))
        return {};
    return {ReadFuzzFile("seed.sav")};
}
