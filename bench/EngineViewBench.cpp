// The engine's view at 1024 x 768: one frame of UpdateView at rest and while scrolling, against
// memcpy of the view's bytes once per copy such a frame needs (the limit: within 1.5 x); and the
// per-frame draw list of 1,000 drawables whose depths move a little every frame, against
// std::sort of the same list from scratch (the aim: at most half). Each benchmark times both
// sides in the same run and prints the ratio as a counter.

#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/start/TFMessenger.h"
#include "VXLibNG/VXDrawManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr u16 kWidth = 1024;
constexpr u16 kHeight = 768;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// An engine on a headless screen with a 2048 x 1536 map.
struct View
{
    View()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        TFEngine::ProfileGraphics().resolution = VXGeoVector2D(kWidth, kHeight);
        manager = std::make_unique<VXDrawManager>(false);
        manager->Initialize(kWidth, kHeight, 1);
        engine = std::make_unique<TFEngine>(manager.get(), nullptr);
        engine->mapSurface = manager->CreateSurface(2048, 1536);
        engine->mapSize = VXGeoVector2D(2048, 1536);
        VXViewport view;
        if (!manager->GetViewport(engine->mapSurface, view))
            std::abort(); // without its map picture the bench would measure nothing
        for (i32 y = 0; y < 1536; ++y)
            for (i32 x = 0; x < 2048; ++x)
                view.At(x, y) = static_cast<u16>(x * 3 + y * 7);
        manager->ReleaseViewport(view);
        engine->SetOrigin(VXGeoPoint2D(400, 300));
        engine->UpdateView();
        source.resize(static_cast<size_t>(kWidth) * kHeight);
        target.resize(source.size());
    }
    ~View()
    {
        engine.reset();
        manager.reset();
        TFMessenger::DestroyInstance();
    }
    double Memcpy(int copies)
    {
        const auto start = Clock::now();
        for (int i = 0; i < copies; ++i)
        {
            std::memcpy(target.data(), source.data(), source.size() * 2);
            benchmark::ClobberMemory();
        }
        return Seconds(start, Clock::now());
    }

    std::unique_ptr<VXDrawManager> manager;
    std::unique_ptr<TFEngine> engine;
    std::vector<u16> source, target;
};

void BM_UpdateViewAtRest(benchmark::State& state)
{
    View v;
    double view = 0, limit = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        v.engine->UpdateView();
        const double t = Seconds(start, Clock::now());
        view += t;
        state.SetIterationTime(t);
        limit += v.Memcpy(1); // the view buffer to the back buffer
    }
    state.counters["ratio_vs_memcpy"] = view / limit;
}

void BM_UpdateViewScrolling(benchmark::State& state)
{
    View v;
    double view = 0, limit = 0;
    bool right = true;
    for (auto _ : state)
    {
        // Back and forth across the map at full speed.
        if (v.engine->origin.x >= 2048 - kWidth)
            right = false;
        if (v.engine->origin.x <= 0)
            right = true;
        const auto start = Clock::now();
        right ? v.engine->ScrollRight() : v.engine->ScrollLeft();
        v.engine->UpdateView();
        const double t = Seconds(start, Clock::now());
        view += t;
        state.SetIterationTime(t);
        limit += v.Memcpy(2); // moving the view buffer, then the view buffer to the back buffer
    }
    state.counters["ratio_vs_memcpy"] = view / limit;
}

// A drawable with a depth only.
class Drawable : public TFElement
{
public:
    Drawable() : TFElement(ElementObject) {}
};

void BM_BuildDrawList(benchmark::State& state)
{
    View v;
    constexpr int kCount = 1000;
    std::vector<Drawable*> drawables;
    for (int i = 0; i < kCount; ++i)
    {
        auto* d = new Drawable();
        d->depth = static_cast<float>(i * 10);
        v.engine->AddElement(d, false, true);
        drawables.push_back(d);
    }
    double build = 0, sort = 0;
    u32 frame = 0;
    std::vector<TFElement*> copy;
    for (auto _ : state)
    {
        // Characters move: every depth sways by up to 15 around its place, 10 apart.
        ++frame;
        for (int i = 0; i < kCount; ++i)
            drawables[i]->depth = static_cast<float>(i * 10) + 15.0f * std::sin(frame * 0.05f + i * 0.7f);
        copy = v.engine->drawables.items;
        auto start = Clock::now();
        v.engine->BuildDrawList();
        const double t = Seconds(start, Clock::now());
        build += t;
        state.SetIterationTime(t);
        start = Clock::now();
        std::sort(copy.begin(), copy.end(), [](const TFElement* a, const TFElement* b) { return TFElement::CompareDepth(a, b); });
        benchmark::DoNotOptimize(copy.data());
        sort += Seconds(start, Clock::now());
    }
    state.counters["ratio_vs_std_sort"] = build / sort;
}

} // namespace

BENCHMARK(BM_UpdateViewAtRest)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateViewScrolling)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildDrawList)->UseManualTime()->Unit(benchmark::kMicrosecond);
