// Full-screen blits of the software display at 1024 x 768 in 16 bits, against a plain memcpy of the
// same bytes and against SDL's own surface blit with a colour key on the same pixels.
#include "VXLibNG/VXSpanBlitters.h"
#include "platform/Surface.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

constexpr u16 kWidth = 1024;
constexpr u16 kHeight = 768;
constexpr u16 kKey = 0x07C0;

// A picture where about a third of the pixels are the key, in runs of varying length as sprites have.
void Paint(platform::Surface& s)
{
    // The fixed start value gives each benchmark the same picture.
    u32 state = 1;
    for (int y = 0; y < s.Height(); ++y)
    {
        u16* row = s.Row(y);
        for (int x = 0; x < s.Width(); ++x)
        {
            // The generator also steps for key pixels, and the unsigned product wraps at 32 bits.
            // The first step gives 1015568748, whose upper half is 15496.
            state = state * 1664525U + 1013904223U;
            // Row 0 has the key at x 0 to 6 and 21 to 27; from row 5 the runs shift to 14 to 20,
            // because y / 5 adds one to the sum.
            row[x] = ((x / 7 + y / 5) % 3 == 0) ? kKey : static_cast<u16>(state >> 16);
        }
    }
}

struct Surfaces
{
    platform::Surface source{kWidth, kHeight, platform::PixelFormat::Rgb565};
    platform::Surface destination{kWidth, kHeight, platform::PixelFormat::Rgb565};
    Surfaces()
    {
        Paint(source);
        source.SetColorKey(kKey);
    }
};

void BM_Memcpy(benchmark::State& state)
{
    Surfaces s;
    // The pitch counts bytes per row with any padding, and the single copy needs the rows to lie
    // one after another from Row(0).
    const size_t bytes = static_cast<size_t>(s.source.Pitch()) * kHeight;
    for (auto _ : state)
    {
        std::memcpy(s.destination.Row(0), s.source.Row(0), bytes);
        benchmark::ClobberMemory();
    }
    // One pass counts 1024 * 768 * 2 = 1572864 bytes. The cast comes first so that the product is
    // 64 bits wide; 2000 passes would already overflow a 32-bit int.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 2);
}

void BM_SurfaceOpaqueBlit(benchmark::State& state)
{
    Surfaces s;
    for (auto _ : state)
    {
        // The null rectangles mean whole surfaces and false leaves the colour key out.
        // DoNotOptimize keeps the result in use, so the compiler cannot drop it.
        benchmark::DoNotOptimize(platform::Surface::Blit(s.destination, nullptr, s.source, nullptr, false));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 2);
}

void BM_SurfaceKeyedBlit(benchmark::State& state)
{
    Surfaces s;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(platform::Surface::Blit(s.destination, nullptr, s.source, nullptr, true));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 2);
}

// SDL surfaces over the same pixel memory as our surfaces.
struct SdlSurfaces
{
    // SDL only borrows these pixels, so they must outlive both SDL surfaces: the destructor body
    // frees those first, and this member goes afterwards.
    Surfaces s;
    SDL_Surface* source;
    SDL_Surface* destination;
    SdlSurfaces()
    {
        source = SDL_CreateRGBSurfaceWithFormatFrom(s.source.Row(0), kWidth, kHeight, 16, s.source.Pitch(),
                                                    SDL_PIXELFORMAT_RGB565);
        destination = SDL_CreateRGBSurfaceWithFormatFrom(s.destination.Row(0), kWidth, kHeight, 16,
                                                         s.destination.Pitch(), SDL_PIXELFORMAT_RGB565);
    }
    ~SdlSurfaces()
    {
        SDL_FreeSurface(source);
        SDL_FreeSurface(destination);
    }
};

void BM_SdlOpaqueBlit(benchmark::State& state)
{
    SdlSurfaces s;
    // With no blending and no key on the SDL surface, each pixel is copied as it is.
    SDL_SetSurfaceBlendMode(s.source, SDL_BLENDMODE_NONE);
    for (auto _ : state)
    {
        SDL_BlitSurface(s.source, nullptr, s.destination, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 2);
}

void BM_SdlKeyedBlit(benchmark::State& state)
{
    SdlSurfaces s;
    SDL_SetSurfaceBlendMode(s.source, SDL_BLENDMODE_NONE);
    // SDL needs the key on its own surface, as it knows nothing of the one set in Surfaces. RLE is
    // not switched on here.
    SDL_SetColorKey(s.source, SDL_TRUE, kKey);
    for (auto _ : state)
    {
        SDL_BlitSurface(s.source, nullptr, s.destination, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 2);
}

// The per-pixel blends for comparison: the cursor and widget darkening and the alpha picture blit.
void BM_BlendBlitTransparent16(benchmark::State& state)
{
    Surfaces s;
    for (auto _ : state)
    {
        // The blitter gets the bytes left at the end of a row, not the pitch: a pitch of 2048
        // gives 0, one of 2056 gives 8.
        BlendBlitTransparent16(s.source.Row(0), s.destination.Row(0), kWidth, kHeight,
                               s.source.Pitch() - 2 * kWidth, s.destination.Pitch() - 2 * kWidth, 128,
                               0x001F);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 2);
}

void BM_BlitBlueAlphaTransparent16(benchmark::State& state)
{
    Surfaces s;
    for (auto _ : state)
    {
        BlitBlueAlphaTransparent16(s.source.Row(0), s.destination.Row(0), s.source.Row(0), kWidth, kHeight,
                                   s.source.Pitch() - 2 * kWidth, s.destination.Pitch() - 2 * kWidth,
                                   s.source.Pitch() - 2 * kWidth);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 2);
}

} // namespace

// PrintRatios looks up three of these benchmarks by name, so renaming a function needs the same
// change there.
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_SurfaceOpaqueBlit);
BENCHMARK(BM_SdlOpaqueBlit);
BENCHMARK(BM_SurfaceKeyedBlit);
BENCHMARK(BM_SdlKeyedBlit);
BENCHMARK(BM_BlendBlitTransparent16);
BENCHMARK(BM_BlitBlueAlphaTransparent16);

namespace
{

// Prints the usual table, then how the opaque blit compares with memcpy of the same bytes and with
// SDL's opaque blit in the same run (goal: at most 1.05 x memcpy, at most 1.0 x SDL).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregate rows and runs without iterations are left out; a repeated name keeps its last
        // time.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_cpuTime[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const
    {
        // A benchmark that a filter left out gives 0.0, so its ratio line is not printed and
        // nothing is divided by zero.
        auto time = [this](const char* name)
        {
            auto found = m_cpuTime.find(name);
            return found == m_cpuTime.end() ? 0.0 : found->second;
        };
        const double opaque = time("BM_SurfaceOpaqueBlit"), memcpyTime = time("BM_Memcpy"),
                     sdl = time("BM_SdlOpaqueBlit");
        if (opaque > 0 && memcpyTime > 0)
            std::printf("opaque blit / memcpy: %.3f\n", opaque / memcpyTime);
        if (opaque > 0 && sdl > 0)
            std::printf("opaque blit / SDL opaque blit: %.3f\n", opaque / sdl);
    }

private:
    std::map<std::string, double> m_cpuTime;
};

} // namespace

int main(int argc, char** argv)
{
    // Initialize comes first, as it takes the benchmark flags out of argv. The ratios wait until
    // after the run, because ReportRuns fills the map during it.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
