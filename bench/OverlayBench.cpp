// The map overlays of one frame on a 1024 x 768 16-bit back buffer: 300 titbits (icons,
// numbers, destination marks, dust) drawn interleaved with 100 humans' depths, as the frame
// render draws them, plus 10 actor markers and 30 ground marks, with their pictures from the
// demo interface resources. The frame's overlay time is printed as a share of the 40 ms frame
// budget (goal at most 0.02). Beside it, the titbits' depth sort of BeginFrame on 300 nearly
// sorted keys against std::stable_sort of the same keys (ratio printed, goal at most 1.0).

#include "game/engine/TFActorMarker.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFGroundMark.h"
#include "game/engine/TFTitbits.h"
#include "tools/DemoOverlayArt.h"
#include "tools/DemoSprites.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXResourceManager.h"
#include "platform/FileSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr u16 kWidth = 1024;
constexpr u16 kHeight = 768;
constexpr int kTitbits = 300;
constexpr int kHumans = 100;
constexpr int kMarkers = 10;
constexpr int kGroundMarks = 30;

struct Scene
{
    Scene()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        char pattern[] = "/tmp/tf-overlaybench-XXXXXX";
        folder = mkdtemp(pattern);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        std::filesystem::create_directories("Data/Characters");
        std::filesystem::create_directories("Data/Animations");
        std::filesystem::create_directories("Data/Interface");
        platform::FileSystem::ForgetListings();
        demo::WriteDemoSprites();
        {
            ResourceFileWriter writer;
            std::vector<std::unique_ptr<VXPicture16>> owned;
            demo::AddOverlayPictures(writer, owned);
            writer.Save(platform::FileSystem::ToNative("Data\\Interface\\Default.res"));
        }
        platform::FileSystem::ForgetListings();

        manager = std::make_unique<VXDrawManager>(false);
        manager->Initialize(kWidth, kHeight, 1);
        holder = std::make_unique<TFFrameHolder>();
        holder->SetDrawManager(manager.get());
        holder->Load();
        resources = std::make_unique<VXResourceManager>();
        resources->AddFile("Data\\Interface\\Default.res");
        titbits = std::make_unique<TFTitbits>();
        marker = std::make_unique<TFActorMarker>();
        groundMarks = std::make_unique<TFGroundMark>();
        titbits->LoadGraphics(*resources);
        marker->LoadGraphics(*resources);
        groundMarks->LoadGraphics(*resources);

        std::srand(11);
        const u32 kinds[4] = {TitbitKindIcon, TitbitKindNumber, TitbitKindDestination, TitbitKindRunDust};
        for (int i = 0; i < kTitbits; ++i)
        {
            const VXGeoVector3D at(float(40 + std::rand() % (kWidth - 80)), float(40 + std::rand() % (kHeight - 80)),
                                   0.0f);
            titbits->AddTitbit(at, 0, kinds[i % 4], nullptr, static_cast<u16>(1 + i % 30), nullptr, false, -1);
        }
        for (int i = 0; i < kMarkers; ++i)
            markerPoints.push_back(VXGeoPoint2D(float(60 + 90 * i), float(300 + 20 * (i % 3))));
    }
    ~Scene()
    {
        titbits.reset();
        marker.reset();
        groundMarks.reset();
        resources.reset();
        holder.reset();
        manager.reset();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    // One frame's overlays: the markers and ground marks under everything, then the titbits up to
    // each human's depth and the rest above all.
    void DrawFrame()
    {
        const VXGeoBoundingBox2D view(0, 0, kWidth, kHeight);
        // The ground marks live twelve ticks: keep thirty on the ground.
        while (groundMarks->GetMarks().size() < kGroundMarks)
            groundMarks->AddGroundMark(VXGeoPoint2D(float(50 + std::rand() % (kWidth - 100)),
                                                    float(50 + std::rand() % (kHeight - 100))),
                                       0);
        titbits->BeginFrame();
        for (const VXGeoPoint2D& at : markerPoints)
            marker->Draw(VXSURFACE_BACKBUFFER, 1.0f, view, at, 0, false);
        groundMarks->Draw(VXSURFACE_BACKBUFFER, 1.0f, view);
        for (int h = 1; h <= kHumans; ++h)
            titbits->DrawUpTo(VXSURFACE_BACKBUFFER, 1.0f, view, float(h) * (kHeight / float(kHumans)));
        titbits->DrawUpTo(VXSURFACE_BACKBUFFER, 1.0f, view, 1e9f);
    }

    std::filesystem::path folder, previous;
    std::unique_ptr<VXDrawManager> manager;
    std::unique_ptr<TFFrameHolder> holder;
    std::unique_ptr<VXResourceManager> resources;
    std::unique_ptr<TFTitbits> titbits;
    std::unique_ptr<TFActorMarker> marker;
    std::unique_ptr<TFGroundMark> groundMarks;
    std::vector<VXGeoPoint2D> markerPoints;
};

void BM_OverlayFrame(benchmark::State& state)
{
    Scene scene;
    scene.DrawFrame();
    double total = 0.0;
    for (auto _ : state)
    {
        const double from = ThreadSeconds();
        scene.DrawFrame();
        const double seconds = ThreadSeconds() - from;
        total += seconds;
        state.SetIterationTime(seconds);
    }
    const double perFrame = total / static_cast<double>(state.iterations());
    state.counters["budget_share"] = perFrame / 0.040;
    state.counters["goal_met"] = perFrame / 0.040 <= 0.02 ? 1 : 0;
}
BENCHMARK(BM_OverlayFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Nearly sorted depths: the order of the frame before, a few marks moved since.
std::vector<TFTitbit> NearlySorted()
{
    std::vector<TFTitbit> marks(kTitbits);
    for (size_t i = 0; i < marks.size(); ++i)
        marks[i].depth = static_cast<float>(i);
    for (size_t i = 3; i + 2 < marks.size(); i += 29)
        std::swap(marks[i].depth, marks[i + 2].depth);
    return marks;
}

void BM_TitbitSort(benchmark::State& state)
{
    const std::vector<TFTitbit> keys = NearlySorted();
    const bool ours = state.range(0) == 0;
    double total = 0.0;
    for (auto _ : state)
    {
        std::vector<TFTitbit> marks = keys;
        const double from = ThreadSeconds();
        if (ours)
            TFTitbits::SortByDepth(marks);
        else
            std::stable_sort(marks.begin(), marks.end(),
                             [](const TFTitbit& a, const TFTitbit& b) { return a.depth < b.depth; });
        const double seconds = ThreadSeconds() - from;
        total += seconds;
        state.SetIterationTime(seconds);
        benchmark::DoNotOptimize(marks.data());
    }
    static double stableSeconds = 0.0;
    const double perSort = total / static_cast<double>(state.iterations());
    if (!ours)
        stableSeconds = perSort;
    else if (stableSeconds > 0.0)
    {
        state.counters["ratio_to_stable_sort"] = perSort / stableSeconds;
        state.counters["goal_met"] = perSort / stableSeconds <= 1.0 ? 1 : 0;
    }
}
// std::stable_sort first, so that the ratio has its reference.
BENCHMARK(BM_TitbitSort)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kNanosecond);

} // namespace
