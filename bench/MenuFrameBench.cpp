// Two menu frames at 1024 x 768 on the demo game folder (written by make_demo_data beside this
// program): a pass of the campaign map while the pointer moves over a marker, so that the
// mission's description popup follows it, and a frame of the credits roll. Each pass is timed on
// the thread's CPU clock and set against a memcpy of the screen's bytes it can change (the whole
// 16-bit screen) and against its period (40 ms for the map's game frame, 20 ms for the credits).
// Goal: each share of its period below 0.1.

#include "VXLibNG/TFFontManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/engine/TFFrameHolder.h"
#include "game/menus/TFCreditsRoll.h"
#include "game/menus/TFMenuCampaignMap.h"
#include "game/menus/TFMenuLayout.h"
#include "game/start/TFGameDevices.h"
#include "game/start/TFPassHook.h"
#include "game/start/TFStartupRecord.h"
#include "platform/ManualClock.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr u16 kWidth = 1024;
constexpr u16 kHeight = 768;
constexpr u32 kMapPasses = 400;
constexpr u32 kCreditFrames = 400;

double ThreadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The seconds a memcpy of the whole 16-bit screen takes, as a pass could change all of it.
double ScreenCopySeconds()
{
    const size_t bytes = size_t(kWidth) * kHeight * 2;
    std::vector<u8> from(bytes, 1), to(bytes);
    const int rounds = 200;
    const double start = ThreadSeconds();
    for (int i = 0; i < rounds; ++i)
    {
        from[size_t(i)] = static_cast<u8>(i);
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    return (ThreadSeconds() - start) / rounds;
}

// The demo game folder, its devices at 1024 x 768 and a campaign: the program's start-up without
// the intro, as the game driver does it.
struct Program
{
    Program()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        char pattern[] = "/tmp/tf-menuframebench-XXXXXX";
        folder = mkdtemp(pattern);
        const std::filesystem::path tool =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "make_demo_data";
        const std::string command = "'" + tool.string() + "' '" + folder + "' >/dev/null";
        ok = std::system(command.c_str()) == 0;
        if (!ok)
            return;
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        TFRandom::Seed(1);
        TFFontManager::Instance();
        frameHolder = std::make_unique<TFFrameHolder>();
        g_startupRecord.Fill();
        if (!VXFile::Exists(g_startupRecord.savegameFolder))
            VXFile::CreateDirectory(g_startupRecord.savegameFolder);
        TFPlayerProfileManager::Instance().SetBaseFolder(g_startupRecord.savegameFolder);
        TFPlayerProfileManager::Instance().Load();
        devices.StartDisplay(kWidth, kHeight, false);
        devices.StartResources();
        campaign = std::make_unique<TFCampaign>();
        devices.StartInput(true);
    }
    ~Program()
    {
        TFPassHook::Set(nullptr);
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

    bool ok = false;
    std::string folder;
    std::filesystem::path previous;
    platform::ManualClock clock;
    std::unique_ptr<TFFrameHolder> frameHolder;
    TFGameDevices devices;
    std::unique_ptr<TFCampaign> campaign;
};

// Times the passes between the pass hook's calls, from the given pass on, and ends the loop
// after 'passes' of them as a destroyed window does.
struct PassTimer
{
    explicit PassTimer(u32 passes, u32 advanceMs, platform::ManualClock& clock, VXGeoPoint2D marker)
    {
        TFPassHook::Set(
            [=, this, &clock](TFPassHook::Kind)
            {
                const double now = ThreadSeconds();
                if (count > kWarmUp)
                    total += now - last;
                last = now;
                ++count;
                clock.Advance(advanceMs);
                // Over the marker and off it in turn: the description opens, follows and closes.
                const float dx = static_cast<float>((count % 16) * 3);
                if (marker.x > 0)
                    VXThreadedInput::InjectMouseMove(VXGeoPoint2D(marker.x - 24 + dx, marker.y + (count % 2)));
                if (count >= passes + kWarmUp)
                    g_windowDestroyed = 1;
            });
    }
    ~PassTimer()
    {
        TFPassHook::Set(nullptr);
        g_windowDestroyed = 0;
    }
    double PerPass() const { return count > kWarmUp + 1 ? total / (count - kWarmUp - 1) : 0.0; }

    static constexpr u32 kWarmUp = 10;
    u32 count = 0;
    double last = 0.0;
    double total = 0.0;
};

void Report(benchmark::State& state, double perPass, double periodMs)
{
    const double copy = ScreenCopySeconds();
    state.counters["pass_ms"] = perPass * 1e3;
    state.counters["share_of_period"] = perPass / (periodMs * 1e-3);
    state.counters["vs_screen_memcpy"] = copy > 0 ? perPass / copy : 0.0;
}

void BM_CampaignMapPass(benchmark::State& state)
{
    Program program;
    if (!program.ok)
    {
        state.SkipWithError("make_demo_data did not write the game folder");
        return;
    }
    double perPass = 0.0;
    for (auto _ : state)
    {
        // The fair's marker, where the 640 x 480 map stands centred on the screen.
        PassTimer timer(kMapPasses, 20, program.clock, VXGeoPoint2D(622, 489));
        TFMenuLayout layout(0, 0, true, false, nullptr);
        TFMenuCampaignMap map(nullptr, &layout);
        map.Initialize();
        map.Open(true, true);
        map.ReleaseBackground();
        perPass = timer.PerPass();
    }
    Report(state, perPass, 40.0);
}

void BM_CreditsFrame(benchmark::State& state)
{
    Program program;
    if (!program.ok)
    {
        state.SkipWithError("make_demo_data did not write the game folder");
        return;
    }
    double perPass = 0.0;
    for (auto _ : state)
    {
        PassTimer timer(kCreditFrames, 0, program.clock, VXGeoPoint2D(-1, -1));
        TFCreditsRoll::Run();
        perPass = timer.PerPass();
    }
    Report(state, perPass, static_cast<double>(TFCreditsRoll::kFramePeriod));
}

} // namespace

BENCHMARK(BM_CampaignMapPass)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreditsFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
