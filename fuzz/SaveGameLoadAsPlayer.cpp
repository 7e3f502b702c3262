// A whole savegame loaded the way a player loads it from the main menu: the outer loop reads its
// campaign, builds the game for its mission, the game loads it in place and runs a few frames,
// then the loop goes back to the main menu. A damaged file is refused with the file, the record
// and the reason, never ends the program, and leaves no game running after the refusal.
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzDemoData.h"
#include "fuzz/FuzzPlayerProfile.h"

#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveGame.h"
#include "tests/DemoGameRun.h"
#include "tools/SavegameSweep.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace
{

struct PlayerDemo
{
    std::unique_ptr<DemoGameRun> run;
    TFPlayerProfile* profile = nullptr;
    std::vector<std::string> seeds;
};

// The demo data, and the seeds: quick saves of the fair and of the home camp after a few frames.
PlayerDemo& Player()
{
    // Kept to the end of the process: the games go after the script machine's own statics would.
    static PlayerDemo& demo = *new PlayerDemo;
    if (demo.run)
        return demo;
    const std::string folder = FuzzFolder() + "/game";
    if (!FuzzWriteDemoGame(folder))
        std::abort();
    demo.run = std::make_unique<DemoGameRun>(folder);
    demo.profile = FuzzCurrentProfile();
    if (!demo.profile)
        std::abort();
    TFCampaign& campaign = *demo.run->campaign;
    for (bool camp : {false, true})
    {
        TFMission* mission = nullptr;
        for (TFMission& record : campaign.GetMissions())
            if (record.profile && (camp ? record.profile->location == TFCampaign::kHomeCampLocation
                                        : record.profile->missionName == "HarrowdaleFair"))
                mission = &record;
        if (!mission)
            std::abort();
        campaign.ForceMission(mission->profile->missionName, mission->profile->levelName, false);
        campaign.SelectNextMission();
        std::unique_ptr<TFGame> game = TFGame::Create(mission);
        TFSaveGame* quick = demo.profile->AddSaveGame(u"fuzz", "QuickSave");
        bool saved = false;
        game->frameHook = [&](TFGame& g)
        {
            g.GetEngine()->waitForPaths = 1;
            if (g.GetActiveFrameCount() == 2)
                g.GetEngine()->MoveGroupTo(VXGeoPoint2D(900, 950), 6, 0, nullptr, nullptr);
            if (g.GetActiveFrameCount() == 10)
                saved = g.SerializeGame(g.CurrentMissionId(), quick, true);
            if (g.GetActiveFrameCount() >= 11)
                g.requestCode = GameRequestLeave;
        };
        game->Run();
        game.reset();
        if (!saved)
            std::abort();
        std::ifstream in(platform::FileSystem::ToNative(quick->GetFilePath()), std::ios::binary);
        demo.seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return demo;
}

} // namespace

bool FuzzFatalFails()
{
    return true;
}

void FuzzOneInput(const uint8_t* data, size_t size)
{
    PlayerDemo& demo = Player();
    TFSaveGame* quick = demo.profile->AddSaveGame(u"fuzz", "QuickSave");
    {
        std::ofstream out(platform::FileSystem::ToNative(quick->GetFilePath()), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const savegame_sweep::Outcome outcome =
        savegame_sweep::LoadAsAPlayer(*quick, *demo.run->campaign, demo.run->clock, savegame_sweep::Way::kLoad, 3);
    if (outcome.kind == savegame_sweep::Outcome::kFault)
    {
        std::fprintf(stderr, "load as a player: %s\n", outcome.text.c_str());
        std::abort();
    }
}

std::vector<std::string> FuzzSeeds()
{
    PlayerDemo& demo = Player();
    std::vector<std::string> seeds = demo.seeds;
    seeds.push_back(demo.seeds.front().substr(0, demo.seeds.front().size() / 2));
    return seeds;
}
