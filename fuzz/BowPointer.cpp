// A saved weapon pointer as arrows and damage elements keep it: a presence byte, then the bow's
// reference to its shoot-weapon row.

#include "fuzz/FuzzTables.h"

#include "game/characters/TFBow.h"
#include "game/characters/TFHeldWeapon.h"

namespace
{
bool Transfer(TFHeldWeapon<TFBow>& bow, const std::string& path, u32 mode)
{
    return FuzzTransfer(
        path, mode, [&bow](VXFile& file) { return bow.Serialize(file); }, [] {});
}
} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    FuzzCampaign();
    TFHeldWeapon<TFBow> bow;
    Transfer(bow, WriteFuzzFile("bow.sav", data, size), VXFILE_READ);
    // A loaded bow answers from its row, or from none.
    if (bow.Get())
        bow.Get()->GetHitChance(50, 120);
}

std::vector<std::string> FuzzSeeds()
{
    FuzzCampaign();
    std::vector<std::string> seeds;
    TFBow strikers(0u);
    for (TFBow* pointer : {&strikers, static_cast<TFBow*>(nullptr)})
    {
        TFHeldWeapon<TFBow> bow(pointer);
        if (Transfer(bow, FuzzFolder() + "/seed.sav", VXFILE_WRITE))
            seeds.push_back(ReadFuzzFile("seed.sav"));
    }
    return seeds;
}
