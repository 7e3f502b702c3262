// A whole savegame file loaded in place into the running demo mission. The demo data is written
// once per process by make_demo_data and the mission is started once; each input is then loaded
// as the player's "QuickSave". A refused load must leave the game as it was: the game then saves
// to the bytes of its snapshot, so nothing leaks from one input into the next.
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzDemoData.h"
#include "fuzz/FuzzPlayerProfile.h"

#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveGame.h"
#include "tests/DemoGameRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace
{

struct RunningDemo
{
    std::unique_ptr<DemoGameRun> run;
    TFGame* game = nullptr;
    TFPlayerProfile* profile = nullptr;
    std::string snapshot;
};

std::string Bytes(const std::string& path)
{
    std::ifstream in(platform::FileSystem::ToNative(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Save(RunningDemo& demo, const std::string& name)
{
    return demo.game->SerializeGame(demo.game->CurrentMissionId(), demo.profile->AddSaveGame(u"fuzz", name), true);
}

// The demo data, the running mission after a few frames of its gang walking, and the game's own
// savegame of that moment.
RunningDemo& Demo()
{
    // Kept to the end of the process: the game goes after the script machine's own statics would.
    static RunningDemo& demo = *new RunningDemo;
    if (demo.game)
        return demo;
    const std::string folder = FuzzFolder() + "/game";
    if (!FuzzWriteDemoGame(folder))
        std::abort();
    demo.run = std::make_unique<DemoGameRun>(folder);
    demo.profile = FuzzCurrentProfile();
    demo.game = demo.run->StartDemoMission();
    if (!demo.profile || !demo.game)
        std::abort();
    demo.game->frameHook = [](TFGame& g)
    {
        TFEngine& engine = *g.GetEngine();
        engine.waitForPaths = 1;
        if (g.GetActiveFrameCount() == 2)
            engine.MoveGroupTo(VXGeoPoint2D(900, 950), 6, 0, nullptr, nullptr);
        if (g.GetActiveFrameCount() >= 20)
            g.requestCode = GameRequestLeave;
    };
    demo.game->Run();
    demo.game->frameHook = nullptr;
    if (!Save(demo, "Savegame_000"))
        std::abort();
    demo.snapshot = Bytes(demo.profile->FindSaveGame("Savegame_000")->GetFilePath());
    return demo;
}

} // namespace

bool FuzzFatalFails()
{
    return true;
}

void FuzzStart()
{
    Demo();
}

void FuzzOneInput(const uint8_t* data, size_t size)
{
    RunningDemo& demo = Demo();
    TFSaveGame* quick = demo.profile->AddSaveGame(u"fuzz", "QuickSave");
    {
        std::ofstream out(platform::FileSystem::ToNative(quick->GetFilePath()), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (demo.game->SerializeGame(demo.game->CurrentMissionId(), quick, false))
    {
        // An input the game accepts becomes the state the next inputs are measured against.
        if (Save(demo, "Savegame_000"))
            demo.snapshot = Bytes(demo.profile->FindSaveGame("Savegame_000")->GetFilePath());
        return;
    }
    if (!Save(demo, "Savegame_001") || Bytes(demo.profile->FindSaveGame("Savegame_001")->GetFilePath()) != demo.snapshot)
        std::abort();
}

std::vector<std::string> FuzzSeeds()
{
    RunningDemo& demo = Demo();
    return {demo.snapshot, demo.snapshot.substr(0, demo.snapshot.size() / 2)};
}
