// A mission's resource description ".red", read into the level database as the engine and the
// campaign map read it.

#include "fuzz/FuzzTarget.h"

#include "game/script/CResDataBase.h"
#include "tools/LevelDatabaseWriter.h"

namespace
{

constexpr u32 kMission = 0x4648;

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    CResDataBase database;
    WriteFuzzFile("Data/Text/" + database.MakeFileName(kMission), data, size);
    if (database.Load(kMission, "Data\\Text"))
        database.Find(kMission);
}

std::vector<std::string> FuzzSeeds()
{
    TFLevelRecord record(kMission);
    record.missionText = 2000;
    record.missionPicture = 2100;
    record.dialogues.push_back({2200, 3100, {0, 1, 15, 2}});
    record.popupText = 2300;
    record.popupPictures = {2400};
    record.wonTextCount = 1;
    record.wonText = 2500;
    return {level_database::Bytes(TFLevelRecord(kMission)), level_database::Bytes(record)};
}
