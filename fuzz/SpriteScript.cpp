// Sprite scripts (".tfs"): the bank stamp, the walk to a named profile, its header and its
// sequences, read against the demo's sprite bank.

#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzDemoData.h"

#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSpriteScriptor.h"
#include "platform/FileSystem.h"
#include "tools/DemoSprites.h"

#include <memory>

namespace
{

// The demo's bank, loaded once: the scripts are checked against its stamp.
TFFrameHolder& Holder()
{
    static std::unique_ptr<TFFrameHolder> holder = []
    {
        VXFile::CreateDirectory("Data\\Characters");
        demo::WriteDemoSprites(FuzzPaintedData());
        auto made = std::make_unique<TFFrameHolder>();
        made->Load(TFFrameHolder::kBankName, TFFrameHolder::kIndexName, false);
        return made;
    }();
    return *holder;
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    Holder();
    WriteFuzzFile(platform::FileSystem::ToNative("Data\\Characters\\Fuzz.tfs"), data, size);
    TFSpriteScriptor::Destroy();
    for (const char* profile : {"Tavish des landes"})
    {
        TFSpriteProfile out;
        TFSpriteScriptor::Instance()->GetProfile(out, TFSpriteScriptor::kCharacters, "Fuzz", profile);
    }
    TFSpriteScriptor::Destroy();
}

std::vector<std::string> FuzzSeeds()
{
    Holder();
    std::vector<std::string> seeds;
    for (const char* file : {"Data\\Characters\\TavishFenn.tfs", "Data\\Characters\\blip00.tfs"})
        seeds.push_back(ReadFuzzFile(platform::FileSystem::ToNative(file)));
    return seeds;
}
