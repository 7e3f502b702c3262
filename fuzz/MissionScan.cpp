// The campaign's scan of a mission file (".tfm"): the start slot records that give a mission its
// PC slot count and the actions it needs.

#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzDemoData.h"

#include "VXLibNG/VXChunk.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFProfileManager.h"
#include "platform/FileSystem.h"
#include "tools/DemoLevel.h"
#include "tools/DemoTables.h"

#include <memory>

namespace
{

// The demo tables, so that slot records can name their characters.
TFProfileManager& Tables()
{
    static std::unique_ptr<TFProfileManager> tables = []
    {
        demo::WriteDemoTables("Data\\Configuration");
        return std::make_unique<TFProfileManager>("Data\\Configuration", false);
    }();
    return *tables;
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    // A fatal report leaves the chunks of the last input open.
    ChunkStack::Entries().clear();
    TFProfileManager& tables = Tables();
    WriteFuzzFile(platform::FileSystem::ToNative("Data\\Levels\\Fuzz.tfm"), data, size);
    TFMissionProfile profile;
    profile.missionName = "Fuzz";
    tables.ScanMissionFile(profile);
}

std::vector<std::string> FuzzSeeds()
{
    Tables();
    if (!demo_level::Write({}, {}, {}, {}, false, {}, FuzzPaintedData()))
        return {};
    return {ReadFuzzFile(platform::FileSystem::ToNative(std::string("Data\\Levels\\") + demo_level::kMissionName +
                                                        ".tfm"))};
}
