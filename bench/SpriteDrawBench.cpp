// 300 demo sprites (walking characters in span rows, item templates in dictionary blocks) drawn
// onto a 1024 x 768 16-bit back buffer the way the game draws them: each decodes its frame
// straight into the back buffer, clipped to the boxes of TFSprite::IsInView
// (TFSprite::DrawInView, no masks). In the same run the same decoded frames at the same places go
// through SDL_BlitSurface from colour-keyed RLE surfaces, and through memcpy of the same bytes;
// the earlier way (decoding into the sprite's own surface, then a keyed blit) is timed beside
// them. The ratios are printed as counters; the goal is at most 1.5x SDL's RLE blit, and
// goal_met says whether the run met it.

#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFSpriteScriptor.h"
#include "tools/DemoSprites.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "platform/FileSystem.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{

// The thread's own CPU time: on a shared machine the wall clock counts other programs' turns.
struct Clock
{
    using time_point = double;
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
};
constexpr u16 kWidth = 1024;
constexpr u16 kHeight = 768;
constexpr int kSprites = 300;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return to - from;
}

struct Scene
{
    Scene()
    {
        // The last argument 0 keeps a video driver that the environment already names; otherwise
        // the bench runs without a screen.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tf-spritebench-XXXXXX";
        folder = mkdtemp(pattern);
        previous = std::filesystem::current_path();
        // The demo files go to relative paths, so the working folder has to change before they are
        // written and loaded.
        std::filesystem::current_path(folder);
        std::filesystem::create_directories("Data/Characters");
        std::filesystem::create_directories("Data/Animations");
        platform::FileSystem::ForgetListings();
        demo::WriteDemoSprites();
        platform::FileSystem::ForgetListings();

        manager = std::make_unique<VXDrawManager>(false);
        manager->Initialize(kWidth, kHeight, 1);
        holder = std::make_unique<TFFrameHolder>();
        holder->SetDrawManager(manager.get());
        holder->Load();

        const std::vector<demo::ItemLook> items = demo::DemoItems();
        // A fixed seed gives the same places on each run with the same C library, so runs can be
        // compared.
        std::srand(7);
        for (int i = 0; i < kSprites; ++i)
        {
            auto sprite = std::make_unique<TFSprite>();
            const bool character = i % 2 == 0;
            if (character)
            {
                sprite->SetScriptProfile(0, "TavishFenn", "Tavish des landes", 0);
                // i is even here, so the direction takes the eight even values from 0 to 14.
                sprite->GetPosition().direction = static_cast<u16>(i % 16);
                sprite->SetAnimation(6, static_cast<u16>(i % 16));
                sprite->SetPlayPosition(sprite->GetSequence(), static_cast<u16>(i % demo::kWalkFrames), 0);
            }
            else
            {
                // i is odd here and i / 2 counts the items: 1, 3, 5 give 0, 1, 2, wrapping at the
                // end of the list, which must not be empty.
                const demo::ItemLook& item = items[size_t(i / 2) % items.size()];
                sprite->SetScriptProfile(3, item.file, item.profile, 0);
                sprite->SetAnimation(0, 0);
            }
            // x falls in 40 to 983 and y in 90 to 757, so the map point lies inside the view while
            // the sprite's box may still be cut at an edge.
            sprite->GetPosition().SetMapPoint(
                VXGeoPoint2D(float(40 + std::rand() % (kWidth - 80)), float(90 + std::rand() % (kHeight - 100))));
            sprite->GetPosition().Validate();
            // Surfaces and sprites are pushed together, so one index finds a sprite and its own
            // surface; the later loops rely on this.
            surfaces.push_back(manager->CreateSurface(sprite->GetSurfaceWidth(), sprite->GetSurfaceHeight()));
            sprites.push_back(std::move(sprite));
        }
        // Decode once so that every frame is in memory, and keep each sprite's boxes and pixels.
        const VXGeoBoundingBox2D view(0, 0, kWidth, kHeight);
        for (size_t i = 0; i < sprites.size(); ++i)
        {
            TFSpriteDrawParams params;
            params.surface = surfaces[i];
            sprites[i]->Draw(params);
            VXGeoBoundingBox2D s, d;
            sprites[i]->ComputeFrameBox(view, 1.0f);
            sprites[i]->IsInView(view, 1.0f, s, d);
            Placement p;
            // The max edge is exclusive: s from 3 to 35 gives a width of 32. Only the corner of d
            // is kept, because at scale 1.0 both boxes share one size.
            p.sx = int(s.min.x), p.sy = int(s.min.y), p.w = int(s.max.x - s.min.x), p.h = int(s.max.y - s.min.y);
            p.dx = int(d.min.x), p.dy = int(d.min.y);
            VXViewport v;
            if (!manager->GetViewport(surfaces[i], v))
                std::abort(); // without the sprite's pixels the bench would measure nothing
            // The rows are packed here without padding, as the viewport's rows may lie further
            // apart than its width.
            p.pixels.resize(size_t(v.width) * v.height);
            for (int y = 0; y < v.height; ++y)
                std::memcpy(p.pixels.data() + size_t(y) * v.width, v.Row(y), size_t(v.width) * 2);
            p.pitch = v.width;
            manager->ReleaseViewport(v);
            // SDL borrows this memory and copies nothing. Moving the placement into the vector
            // below works because a moved std::vector keeps its heap buffer; a copied placement
            // would leave the surface pointing at the old one.
            p.surface = SDL_CreateRGBSurfaceWithFormatFrom(p.pixels.data(), v.width, v.height, 16, v.width * 2,
                                                           SDL_PIXELFORMAT_RGB565);
            SDL_SetColorKey(p.surface, SDL_TRUE, 0x07C0);
            SDL_SetSurfaceRLE(p.surface, 1);
            placements.push_back(std::move(p));
        }
        target.resize(size_t(kWidth) * kHeight);
        targetSurface = SDL_CreateRGBSurfaceWithFormatFrom(target.data(), kWidth, kHeight, 16, kWidth * 2,
                                                           SDL_PIXELFORMAT_RGB565);
    }
    // The SDL surfaces go first, while the pixels they borrow still exist. The holder was given
    // the manager's raw pointer, so it goes before the manager. The working folder is restored
    // before the temporary one is removed.
    ~Scene()
    {
        for (Placement& p : placements)
            SDL_FreeSurface(p.surface);
        SDL_FreeSurface(targetSurface);
        sprites.clear();
        TFSpriteScriptor::Destroy();
        holder.reset();
        manager.reset();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    // A false result of ComputeFrameBox skips the sprite. The pixels go to the manager's back
    // buffer, not to target.
    double Ours()
    {
        const VXGeoBoundingBox2D view(0, 0, kWidth, kHeight);
        const auto start = Clock::now();
        for (size_t i = 0; i < sprites.size(); ++i)
        {
            TFSpriteDrawParams params;
            if (sprites[i]->ComputeFrameBox(view, 1.0f))
                sprites[i]->DrawInView(params, VXSURFACE_BACKBUFFER, view, 1.0f);
        }
        return Seconds(start, Clock::now());
    }
    // Each sprite is decoded on every pass, even one out of view, since the visibility test guards
    // only the blit.
    double ThroughSurface()
    {
        const VXGeoBoundingBox2D view(0, 0, kWidth, kHeight);
        const auto start = Clock::now();
        for (size_t i = 0; i < sprites.size(); ++i)
        {
            TFSpriteDrawParams params;
            params.surface = surfaces[i];
            sprites[i]->Draw(params);
            VXGeoBoundingBox2D s, d;
            if (sprites[i]->ComputeFrameBox(view, 1.0f) && sprites[i]->IsInView(view, 1.0f, s, d))
                manager->Blit(surfaces[i], &s, VXSURFACE_BACKBUFFER, &d, VXBLIT_SOURCECOLORKEY);
        }
        return Seconds(start, Clock::now());
    }
    double Rle()
    {
        const auto start = Clock::now();
        for (Placement& p : placements)
        {
            // SDL_BlitSurface writes the clipped rectangle back into d, so both are built anew
            // from the placement each time.
            SDL_Rect s{p.sx, p.sy, p.w, p.h};
            SDL_Rect d{p.dx, p.dy, p.w, p.h};
            SDL_BlitSurface(p.surface, &s, targetSurface, &d);
        }
        return Seconds(start, Clock::now());
    }
    // Copies whole boxes, key-coloured pixels included, and does no clipping: the boxes must
    // already lie inside target. A box at dx 10, dy 2 starts at pixel 2 * 1024 + 10 = 2058.
    double Memcpy()
    {
        const auto start = Clock::now();
        for (const Placement& p : placements)
            for (int y = 0; y < p.h; ++y)
                std::memcpy(target.data() + size_t(p.dy + y) * kWidth + p.dx,
                            p.pixels.data() + size_t(p.sy + y) * p.pitch + p.sx, size_t(p.w) * 2);
        benchmark::ClobberMemory();
        return Seconds(start, Clock::now());
    }

    // All sizes count pixels, the pitch too. Scene's destructor frees the surface, so moving a
    // placement never frees it twice.
    struct Placement
    {
        int sx = 0, sy = 0, w = 0, h = 0, dx = 0, dy = 0, pitch = 0;
        std::vector<u16> pixels;
        SDL_Surface* surface = nullptr;
    };
    std::string folder;
    std::filesystem::path previous;
    std::unique_ptr<VXDrawManager> manager;
    std::unique_ptr<TFFrameHolder> holder;
    std::vector<std::unique_ptr<TFSprite>> sprites;
    std::vector<VXSurfaceId> surfaces;
    std::vector<Placement> placements;
    std::vector<u16> target;
    SDL_Surface* targetSurface = nullptr;
};

void BM_DrawSprites(benchmark::State& state)
{
    Scene scene;
    double ours = 0, rle = 0, copy = 0, surface = 0;
    for (auto _ : state)
    {
        const double t = scene.Ours();
        ours += t;
        // Only the direct drawing sets the reported time; the other three ways run in the same
        // pass and reach the output through the counters.
        state.SetIterationTime(t);
        rle += scene.Rle();
        copy += scene.Memcpy();
        surface += scene.ThroughSurface();
    }
    constexpr double kGoal = 1.5;
    state.counters["ratio_vs_sdl_rle"] = ours / rle;
    state.counters["ratio_vs_memcpy"] = ours / copy;
    state.counters["surface_ratio_vs_sdl_rle"] = surface / rle;
    // Totals of 3.0 ms against 2.5 ms give 1.2 and count as met; exactly 1.5 is met too.
    state.counters["goal_met"] = ours / rle <= kGoal ? 1 : 0;
    state.SetLabel(ours / rle <= kGoal ? "goal <= 1.5x SDL RLE: met" : "goal <= 1.5x SDL RLE: NOT met");
}

} // namespace

// UseManualTime makes the library take the values given to SetIterationTime instead of timing the
// whole loop body.
BENCHMARK(BM_DrawSprites)->UseManualTime()->Unit(benchmark::kMicrosecond);
