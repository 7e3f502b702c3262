// Saving and loading the running demo mission: the walk of save_walk.txt (the gang sent across
// the fair), stopped at frame 80, then saved and loaded in place 50 times into the profile's
// "QuickSave". Counters: the bytes of the level records, the median times of writing and reading
// them (the level file, thumbnail apart) with their MB/s, the median quick save with its thumbnail
// and the median whole load in place; beside them, on the same bytes, zlib's compress2 at level 1,
// uncompress, and one fwrite with a rename (the floor). The ratios hold the goals: saving and
// loading the level each no slower than zlib level 1 compressing it (ratio <= 1), and a quick save
// with its thumbnail under 20 ms. The records (the archive's work between opening and closing the
// file) are given apart from the whole, whose opening and closing the floor bounds.

#include "VXLibNG/TFFontManager.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveGame.h"
#include "game/characters/TFElementActorPC.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/start/TFGame.h"
#include "game/start/TFGameDevices.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "platform/ManualClock.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr u16 kWidth = 1024;
constexpr u16 kHeight = 768;
constexpr u32 kSaveFrame = 80;
constexpr u32 kRounds = 50;
constexpr double kQuickSaveGoalMs = 20.0;
constexpr u32 kArchiveVersion = 48;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The demo game folder written by make_demo_data beside this program, its devices and campaign.
struct SaveProgram
{
    SaveProgram()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        char pattern[] = "/tmp/tf-savegamebench-XXXXXX";
        folder = mkdtemp(pattern);
        const std::filesystem::path tool =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "make_demo_data";
        const std::string command = "'" + tool.string() + "' '" + folder + "' >/dev/null";
        ok = std::system(command.c_str()) == 0;
        if (!ok)
            return;
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        platform::FileSystem::ForgetListings();
        TFRandom::Seed(1);
        TFFontManager::Instance();
        frameHolder = std::make_unique<TFFrameHolder>();
        g_startupRecord.Fill();
        g_startupRecord.scriptsEnabled = 1;
        TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
        platform::FileSystem::CreateDirectory(profiles.GetBaseFolder());
        profiles.Load();
        if (!profiles.GetCurrentProfile() && profiles.GetCount() > 0)
            profiles.SetCurrentProfileAt(0);
        TFEngine::ProfileGraphics().resolution = VXGeoVector2D(kWidth, kHeight);
        devices.StartDisplay(kWidth, kHeight, false);
        devices.StartResources();
        campaign = std::make_unique<TFCampaign>();
        devices.StartInput(true);
    }
    ~SaveProgram()
    {
        game.reset();
        campaign.reset();
        if (ok)
        {
            devices.Stop();
            frameHolder.reset();
            std::filesystem::current_path(previous);
        }
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    TFGame* StartDemoMission()
    {
        TFMission* mission = nullptr;
        for (TFMission& record : campaign->GetMissions())
            if (record.profile && record.profile->missionName == "HarrowdaleFair")
                mission = &record;
        if (!mission)
            return nullptr;
        campaign->ForceMission(mission->profile->missionName, mission->profile->levelName, false);
        campaign->SelectNextMission();
        game = TFGame::Create(mission);
        return game.get();
    }

    bool ok = false;
    std::string folder;
    std::filesystem::path previous;
    platform::ManualClock clock;
    std::unique_ptr<TFFrameHolder> frameHolder;
    TFGameDevices devices;
    std::unique_ptr<TFCampaign> campaign;
    std::unique_ptr<TFGame> game;
};

struct Times
{
    std::vector<double> levelSave, levelLoad, recordsSave, recordsLoad, quickSave, loadInPlace, compress, uncompress, floor;
    size_t bytes = 0;
    bool failed = false;
};

// The level records alone, written to or read from a file of their own. The archive gathers a
// written file in memory and reads one whole at its opening, so the time between opening and
// closing is that of the records; the whole includes the file's opening and closing.
bool LevelFile(TFEngine& engine, const std::string& path, bool saving, std::vector<double>& whole,
               std::vector<double>& records)
{
    // Written beside the file and renamed over it, as the game writes its savegames.
    const std::string temporary = path + ".tmp";
    const double start = Now();
    VXFile file;
    if (file.Open(saving ? temporary : path, saving ? VXFILE_WRITE : VXFILE_READ) != VXFILE_OK)
        return false;
    file.SetVersion(kArchiveVersion);
    const double opened = Now();
    const bool done = engine.SerializeLevel(file);
    records.push_back(Now() - opened);
    const bool closed = file.Close() == VXFILE_OK && (!saving || std::rename(temporary.c_str(), path.c_str()) == 0);
    whole.push_back(Now() - start);
    return closed && done;
}

void OneRound(TFGame& game, TFSaveGame& quickSave, Times& times)
{
    TFEngine& engine = *game.GetEngine();
    const std::string levelPath = "level.bin";

    times.failed |= !LevelFile(engine, levelPath, true, times.levelSave, times.recordsSave);
    times.failed |= !LevelFile(engine, levelPath, false, times.levelLoad, times.recordsLoad);

    // The player's quick save: campaign images, level and thumbnail; then the load in place.
    double start = Now();
    engine.CaptureThumbnail();
    times.failed |= !game.SerializeGame(game.CurrentMissionId(), &quickSave, true);
    times.quickSave.push_back(Now() - start);
    start = Now();
    times.failed |= !game.SerializeGame(game.CurrentMissionId(), &quickSave, false);
    times.loadInPlace.push_back(Now() - start);

    const std::string bytes = ReadAll(levelPath);
    times.bytes = bytes.size();
    std::vector<Bytef> packed(compressBound(static_cast<uLong>(bytes.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    start = Now();
    times.failed |= compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(bytes.data()),
                              static_cast<uLong>(bytes.size()), 1) != Z_OK;
    times.compress.push_back(Now() - start);
    std::vector<Bytef> unpacked(bytes.size());
    uLongf unpackedSize = static_cast<uLongf>(unpacked.size());
    start = Now();
    times.failed |= uncompress(unpacked.data(), &unpackedSize, packed.data(), packedSize) != Z_OK;
    times.uncompress.push_back(Now() - start);

    start = Now();
    if (FILE* out = std::fopen("floor.tmp", "wb"))
    {
        times.failed |= std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size();
        times.failed |= std::fclose(out) != 0;
        times.failed |= std::rename("floor.tmp", "floor.bin") != 0;
    }
    else
        times.failed = true;
    times.floor.push_back(Now() - start);
}

void BM_SaveAndLoadInPlace(benchmark::State& state)
{
    SaveProgram program;
    if (!program.ok)
    {
        state.SkipWithError("make_demo_data did not write the game folder");
        return;
    }
    TFPlayerProfile* profile = TFPlayerProfileManager::Instance().GetCurrentProfile();
    TFGame* game = program.StartDemoMission();
    if (!game || !profile)
    {
        state.SkipWithError("the demo mission or the player profile is missing");
        return;
    }
    Times times;
    bool measured = false;
    game->frameHook = [&](TFGame& g)
    {
        const u32 frame = g.GetActiveFrameCount();
        TFEngine& engine = *g.GetEngine();
        // Each path is answered on its tick, so that saved and loaded runs agree.
        engine.waitForPaths = 1;
        program.clock.Advance(40);
        if (frame == 2 && !engine.pcs.items.empty())
            engine.MoveGroupTo(VXGeoPoint2D(812, 484), 6, 0, nullptr, nullptr);
        if (frame < kSaveFrame || measured)
            return;
        measured = true;
        TFSaveGame& quickSave = profile->PrepareQuickSave();
        for (auto _ : state)
            OneRound(g, quickSave, times);
        g.requestCode = GameRequestLeave;
    };
    game->Run();
    if (!measured || times.failed)
    {
        state.SkipWithError(measured ? "a save, a load or zlib failed" : "the mission ended before the save frame");
        return;
    }
    const double megabytes = static_cast<double>(times.bytes) / (1024.0 * 1024.0);
    const double save = Median(times.levelSave), load = Median(times.levelLoad);
    const double compress = Median(times.compress);
    state.counters["bytes"] = static_cast<double>(times.bytes);
    state.counters["save_ms"] = save * 1e3;
    state.counters["load_ms"] = load * 1e3;
    state.counters["save_MBps"] = save > 0 ? megabytes / save : 0.0;
    state.counters["load_MBps"] = load > 0 ? megabytes / load : 0.0;
    state.counters["quicksave_ms"] = Median(times.quickSave) * 1e3;
    state.counters["load_in_place_ms"] = Median(times.loadInPlace) * 1e3;
    state.counters["zlib1_ms"] = compress * 1e3;
    state.counters["unzip_ms"] = Median(times.uncompress) * 1e3;
    state.counters["fwrite_rename_ms"] = Median(times.floor) * 1e3;
    state.counters["save_vs_zlib1"] = compress > 0 ? save / compress : 0.0;
    state.counters["load_vs_zlib1"] = compress > 0 ? load / compress : 0.0;
    const double recordsSave = Median(times.recordsSave), recordsLoad = Median(times.recordsLoad);
    const double floor = Median(times.floor);
    state.counters["records_save_ms"] = recordsSave * 1e3;
    state.counters["records_load_ms"] = recordsLoad * 1e3;
    state.counters["records_save_vs_zlib1"] = compress > 0 ? recordsSave / compress : 0.0;
    state.counters["records_load_vs_zlib1"] = compress > 0 ? recordsLoad / compress : 0.0;
    state.counters["save_vs_floor"] = floor > 0 ? save / floor : 0.0;
    state.counters["quicksave_vs_goal"] = Median(times.quickSave) * 1e3 / kQuickSaveGoalMs;
}

} // namespace

BENCHMARK(BM_SaveAndLoadInPlace)->Iterations(kRounds)->Unit(benchmark::kMillisecond);
