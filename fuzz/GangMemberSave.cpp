// A gang member's savegame record: the human's levels and experience, the PC's health, knock-out
// and ammunition counters, its name, start slot, character reference and in-level flag.

#include "fuzz/FuzzTables.h"

#include "game/characters/TFGangMember.h"

namespace
{
bool Transfer(TFGangMember& member, const std::string& path, u32 mode)
{
    return FuzzTransfer(
        path, mode, [&member](VXFile& file) { return member.Serialize(file); }, [] {});
}
} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    FuzzCampaign();
    TFGangMember member;
    Transfer(member, WriteFuzzFile("member.sav", data, size), VXFILE_READ);
}

std::vector<std::string> FuzzSeeds()
{
    const auto& characters = FuzzCampaign().GetProfiles().GetCharacters();
    if (characters.size() < 3)
        return {};
    TFGangMember member;
    member.profile = characters[2];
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
