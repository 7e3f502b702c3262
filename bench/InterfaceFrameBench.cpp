// The in-mission interface of one frame at 1024 x 768, headless: five PC portraits in the party
// bar over the screen, the pointer moving across them. Per frame the widget manager takes the
// mouse, the party bar applies its queues and the widgets are drawn. Counter: the mean time of a
// frame's interface work as a share of the 40 ms frame budget; the goal is at most 0.05.

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXMouseState.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXViewport.h"
#include "VXLibNG/VXWidgetManager.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/interface/TFPartyBar.h"
#include "game/interface/TFWidgetPortrait.h"
#include "platform/DisplayDevice.h"
#include "tools/DemoInterfaceArt.h"
#include "tools/ResourceFileWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

} // namespace
