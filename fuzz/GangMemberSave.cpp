// A gang member's savegame record: the human's levels and experience, the PC's health, knock-out
// and ammunition counters, its name, start slot, character reference and in-level flag.

#include "fuzz/FuzzTarget.h"

#include "VXLibNG/VXFile.h"
#include "game/campaign/TFProfileManager.h"
#include "game/characters/TFGangMember.h"
#include "tools/DemoTables.h"

#include <memory>

namespace
{
// The character references resolve against the game tables, read once for the run.
TFProfileManager& Tables()
{
    static std::unique_ptr<TFProfileManager> tables = []
    {
        demo::WriteDemoTables("Data\\Configuration");
        return std::make_unique<TFProfileManager>("Data\\Configuration");
    }();
    return *tables;
}

bool Transfer(TFGangMember& member, const std::string& path, u32 mode)
{
    VXFile file;
    return file.Open(path, mode) == VXFILE_OK && member.Serialize(file);
}
} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    Tables();
    TFGangMember member;
    Transfer(member, WriteFuzzFile("member.sav", data, size), VXFILE_READ);
}

std::vector<std::string> FuzzSeeds()
{
    TFProfileManager& tables = Tables();
    if (tables.GetCharacters().size() < 3)
        return {};
    TFGangMember member;
    member.profile = tables.GetCharacters()[2];
    member.SetLevel(0, 12);
    member.AddExperience(1, 78);
    member.SetHealth(61);
    member.SetAmmunition(12, 4);
    member.SetName(u"Orrin Vale");
    member.SetStartSlot(3);
    member.placed = 1;
    if (!Transfer(member, FuzzFolder() + "/seed.sav", VXFILE_WRITE))
        return {};
    return {ReadFuzzFile("seed.sav")};
}
