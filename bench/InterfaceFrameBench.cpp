// The in-mission interface of one frame at 1024 x 768, headless.
//
// InterfaceFrame: five PC portraits in the party bar over the screen, the pointer moving across
// them. Per frame the widget manager takes the mouse, the party bar applies its queues and the
// widgets are drawn. Counter: the mean time of a frame's interface work as a share of the 40 ms
// frame budget; the goal is at most 0.05.
//
// InterfaceOverDemoLevel: the running game on the demo level with its whole bottom strip, five
// portraits, the minimap open and 1,000 elements on the level. Per frame: the widgets take the
// mouse, the game's interface pass and button update run, the party bar updates and the widgets
// (minimap included) are drawn; the engine's view is left out. Counters: that work as a share of
// the 40 ms budget (goal at most 0.05), and the minimap's draw against a keyed blit of its
// mini-map picture alone (minimap_ratio, goal at most 3; minimap_moving_ratio with a dot moved).

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXMouseState.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXViewport.h"
#include "VXLibNG/VXWidgetManager.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFMinimap.h"
#include "game/start/TFGame.h"
#include "game/start/TFGameDevices.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "platform/ManualClock.h"
#include "tools/DemoLevel.h"
#include "tools/DemoLevelPack.h"
#include "tools/DemoScripts.h"
#include "tools/StandInCharacter.h"
#include "game/interface/TFPartyBar.h"
#include "game/interface/TFWidgetPortrait.h"
#include "platform/DisplayDevice.h"
#include "tools/DemoInterfaceArt.h"
#include "tools/ResourceFileWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{

constexpr u16 kWidth = 1024;
constexpr u16 kHeight = 768;
constexpr double kFrameBudgetMs = 40.0;
constexpr u32 kPortraits = 5;
const u32 kFaces[kPortraits] = {71, 113, 114, 72, 73};

void InterfaceFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "tf-bench-interface.res";
    demo_menus::PictureStore store;
    ResourceFileWriter writer;
    demo_interface::AddPictures(writer, store);
    if (!writer.Save(file.string()))
    {
        state.SkipWithError("cannot write the interface pictures");
        return;
    }
    platform::DisplayDevice::SetDefaultFormat(platform::PixelFormat::Rgb565);
    VXDrawManager drawManager(false);
    if (!drawManager.Initialize(kWidth, kHeight, 1))
    {
        state.SkipWithError("no display");
        return;
    }
    VXResourceManager resources;
    resources.AddFile(file.string());
    TFPlayerProfileManager::Current().graphic.resolution = VXGeoVector2D(kWidth, kHeight);

    VXWidgetManager manager;
    manager.SetSurface(0);
    TFPartyBar bar(&manager);
    std::vector<std::unique_ptr<TFWidgetPortrait>> portraits;
    for (u32 i = 0; i < kPortraits; ++i)
    {
        portraits.push_back(std::make_unique<TFWidgetPortrait>(0, nullptr));
        portraits.back()->SetBarOrder(static_cast<u16>(10 - i));
        portraits.back()->SetGaugeResources(39, 40, 41);
        portraits.back()->SetPicture(kFaces[i]);
        bar.Add(portraits.back().get());
    }
    bar.Update();
    // A run that draws no face measures nothing.
    manager.Render(0);
    VXViewport view;
    u16 facePixel = 0;
    if (drawManager.GetViewport(0, view))
    {
        facePixel = view.At(80, 720);
        drawManager.ReleaseViewport(view);
    }
    if (facePixel == 0)
    {
        state.SkipWithError("the portraits were not drawn");
        return;
    }

    u8 keys[256] = {};
    u32 frame = 0;
    double totalMs = 0.0;
    u64 frames = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // The pointer sweeps along the bottom strip, over and between the portraits.
        VXMouseState mouse;
        mouse.x = static_cast<i16>(frame % 2 == 0 ? 7 : -7);
        manager.SetCursorPosition(VXGeoPoint2D(static_cast<float>((frame * 7) % kWidth), 720));
        benchmark::DoNotOptimize(manager.ProcessMouse(mouse, keys, false));
        if (frame % 50 == 0)
            portraits[frame / 50 % kPortraits]->ShowButtons();
        bar.Update();
        manager.Render(frame++);
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++frames;
    }
    state.counters["frame_ms"] = totalMs / static_cast<double>(frames ? frames : 1);
    state.counters["budget_share"] = totalMs / static_cast<double>(frames ? frames : 1) / kFrameBudgetMs;
    bar.Clear();
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

BENCHMARK(InterfaceFrame)->Unit(benchmark::kMicrosecond)->Iterations(500);

// A thing lying on the level with a marker of its own on the minimap.
class MarkedThing : public TFElement
{
public:
    MarkedThing(float atX, float atY, u32 marker) : TFElement(ElementObject)
    {
        x = atX;
        y = atY;
        minimapCode = static_cast<u16>(marker);
    }
};

constexpr u32 kElements = 1000;

void InterfaceOverDemoLevel(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tf-bench-interface-level";
    std::filesystem::create_directories(folder / "Data" / "Interface");
    std::filesystem::current_path(folder);
    platform::FileSystem::ForgetListings();
    demo_menus::PictureStore store;
    ResourceFileWriter pictures;
    demo_interface::AddPictures(pictures, store);
    if (!demo_level::Write() || !demo_level::WritePack() || !demo_scripts::Write(TF_SOURCE_DIR "/tools/scripts") ||
        !pictures.Save(platform::FileSystem::ToNative("Data\\Interface\\Default.res")))
    {
        state.SkipWithError("cannot write the demo level");
        return;
    }
    platform::ManualClock clock;
    g_startupRecord.Fill();
    TFEngine::ProfileGraphics().resolution = VXGeoVector2D(kWidth, kHeight);
    {
        TFGameDevices devices;
        devices.StartDisplay(kWidth, kHeight, false);
        devices.StartResources();
        devices.StartInput(true);
        TFMissionProfile profile;
        profile.levelName = demo_level::kLevelName;
        profile.missionName = demo_level::kMissionName;
        TFMission mission(&profile);
        TFGame::SetEngineHook(
            [](TFEngine& engine)
            {
                engine.placeGang = [](TFElementKindList& all, const std::vector<TFBeamMe>& starts)
                {
                    for (const TFBeamMe& start : starts)
                        all.Append(new demo_level::StandInCharacter(start));
                };
            });
        auto game = std::make_unique<TFGame>(&mission, devices.GetThreadedInput(), nullptr);
        TFGame::SetEngineHook(nullptr);
        TFEngine& engine = *game->GetEngine();
        // The level's own elements and markers spread over the map up to 1,000; the last one
        // crosses the map every other frame for the minimap's draw with a dot on the move.
        MarkedThing* mover = nullptr;
        for (u32 i = static_cast<u32>(engine.GetAllElements().size()); i < kElements; ++i)
        {
            mover = new MarkedThing(std::fmod(i * 37.0f, engine.mapSize.x), std::fmod(i * 53.0f, engine.mapSize.y),
                                    200 + i % 3);
            engine.AddElement(mover, false, true);
        }
        const float moverX = mover ? mover->x : 0.0f;
        std::vector<std::unique_ptr<TFWidgetPortrait>> portraits;
        for (u32 i = 0; i < kPortraits; ++i)
        {
            portraits.push_back(std::make_unique<TFWidgetPortrait>(0, nullptr));
            portraits.back()->SetBarOrder(static_cast<u16>(10 - i));
            portraits.back()->SetGaugeResources(39, 40, 41);
            portraits.back()->SetPicture(kFaces[i]);
            game->partyBar->Add(portraits.back().get());
        }
        game->partyBar->Update();
        TFMinimap& minimap = *game->minimap;
        minimap.Show(true, true);
        VXDrawManager& draw = *VXDrawManager::GetInstance();
        VXWidgetManager& manager = game->GetWidgetManager();
        manager.Render(0);
        if (engine.miniMapSurface == VXSURFACE_INVALID || engine.miniMapSurface == 0)
        {
            state.SkipWithError("the level has no mini-map picture");
            return;
        }
        VXGeoPoint2D mapSize;
        draw.GetSurfaceSize(engine.miniMapSurface, mapSize);
        const VXGeoBoundingBox2D mapBox(VXGeoPoint2D(kWidth - 83.0f - mapSize.x, 38.0f),
                                        VXGeoPoint2D(kWidth - 83.0f, 38.0f + mapSize.y));

        u8 keys[256] = {};
        u32 frame = 1;
        double frameMs = 0.0, minimapMs = 0.0, blitMs = 0.0, movingMs = 0.0;
        u64 frames = 0;
        using Clock = std::chrono::steady_clock;
        auto since = [](Clock::time_point start)
        { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
        for (auto _ : state)
        {
            const auto start = Clock::now();
            VXMouseState mouse;
            mouse.x = static_cast<i16>(frame % 2 == 0 ? 7 : -7);
            manager.SetCursorPosition(VXGeoPoint2D(static_cast<float>((frame * 7) % kWidth), 720));
            game->Update(manager.ProcessMouse(mouse, keys, false));
            game->UpdateInterfacePass();
            game->UpdateInterfaceButtons();
            game->partyBar->Update();
            game->partyBar->TickPortraits();
            manager.Render(frame++);
            frameMs += since(start);
            // The minimap alone against the blit of its picture.
            const auto drawStart = Clock::now();
            minimap.Draw();
            minimapMs += since(drawStart);
            const auto blitStart = Clock::now();
            draw.Blit(engine.miniMapSurface, nullptr, VXSURFACE_SCREEN, &mapBox, VXBLIT_SOURCECOLORKEY);
            blitMs += since(blitStart);
            // Again with one dot moved far across the minimap.
            if (mover)
                mover->x = frame % 2 == 0 ? moverX : std::fmod(moverX + 300.0f, engine.mapSize.x);
            const auto movingStart = Clock::now();
            minimap.Draw();
            movingMs += since(movingStart);
            ++frames;
        }
        const double n = frames ? static_cast<double>(frames) : 1.0;
        state.counters["frame_ms"] = frameMs / n;
        state.counters["budget_share"] = frameMs / n / kFrameBudgetMs;
        state.counters["minimap_ms"] = minimapMs / n;
        state.counters["minimap_ratio"] = blitMs > 0.0 ? minimapMs / blitMs : 0.0;
        state.counters["minimap_moving_ratio"] = blitMs > 0.0 ? movingMs / blitMs : 0.0;
        game->partyBar->Clear();
        game.reset();
        devices.Stop();
    }
    std::filesystem::current_path(previous);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

BENCHMARK(InterfaceOverDemoLevel)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
