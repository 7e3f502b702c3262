// The sound's cost. Mixing: 8, 32 and 64 voices of the demo's samples (11,025 Hz 8-bit clashes,
// 22,050 Hz 16-bit footsteps, the mill and the brook, 44,100 Hz birds; every other one looping,
// each panned its own way) plus a music stream, 20 s of output, through our mixer and through
// SDL_mixer fed the same decoded samples. Both play through SDL's disk driver into /dev/null at
// delay 0 and are timed on the audio thread's CPU clock, read in their callbacks; each prints its
// share of real time, and SDL_mixer's run the ratio of the two. Goal at 32 voices: our mixer at
// 1.0x SDL_mixer or better, and under 1 % of real time.
// Game logic: TFSound::Update with 64 voices and 20 sources, the listener moving every frame, as a
// share of the 40 ms frame. Goal: under 0.5 %.

#include "VXLibNG/VXFile.h"
#include "game/sound/TFSound.h"
#include "game/sound/TFSoundBankWriter.h"
#include "game/sound/TFSoundLibrarySDL.h"
#include "game/start/TFStartupRecord.h"
#include "platform/AudioClip.h"
#include "platform/AudioFileStream.h"
#include "platform/AudioMemorySource.h"
#include "platform/AudioMixer.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoSounds.h"
#include "tools/LevelWriter.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace
{

// Both mixers are timed over the same length of output. 20 s at 44,100 Hz gives 882,000 frames,
// the count at which CallbackClock stops.
constexpr double kSeconds = 20.0;
constexpr uint64_t kFrames = static_cast<uint64_t>(kSeconds * 44100);

// The demo's samples, decoded and converted once to the output rate, and the music file.
struct Samples
{
    std::vector<std::shared_ptr<platform::AudioClip>> clips;
    std::vector<uint8_t> music;
};

// Goes through a temporary file because SaveWave writes to a path. The bytes returned are a whole
// WAV file, header included, so each user has to decode them again.
std::vector<uint8_t> WaveBytes(const demo_sounds::Wave& wave)
{
    const std::string path = (std::filesystem::temp_directory_path() / "tf-bench-sample.wav").string();
    demo_sounds::SaveWave(path, wave);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator keep this line from being parsed as a
    // function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

// Built on the first call and kept until the program ends. The music sources of both mixers are
// given a pointer into these bytes, so the vector must not change or move while a benchmark runs.
const Samples& DemoSamples()
{
    static Samples samples = []
    {
        Samples s;
        // There are eight clips, and voice v plays clip v % 8. 8, 32 and 64 voices therefore play
        // each clip 1, 4 and 8 times. As 8 is even, a clip has the same looping setting in each
        // voice that plays it.
        const demo_sounds::Wave waves[] = {demo_sounds::Clash(3),     demo_sounds::Footstep(1), demo_sounds::Mill(),
                                           demo_sounds::Brook(),      demo_sounds::Birds(),     demo_sounds::Clash(70),
                                           demo_sounds::Footstep(6),  demo_sounds::Blip(2, 1)};
        for (const demo_sounds::Wave& wave : waves)
        {
            const std::vector<uint8_t> bytes = WaveBytes(wave);
            platform::AudioFileStream file;
            file.Open(std::make_unique<platform::AudioMemorySource>(bytes.data(), bytes.size()));
            s.clips.push_back(platform::AudioClip::Load(file, 44100));
        }
        s.music = WaveBytes(demo_sounds::Music(110.0, 1));
        return s;
    }();
    return samples;
}

// Counts the CPU time of the calling thread alone. Two readings can be subtracted only if the same
// thread took both, which is why the clocks are read inside the audio callbacks.
double ThreadCpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The audio thread's CPU time between the first callback and the one that completes the output.
struct CallbackClock
{
    // The audio thread writes and the benchmark's thread waits. The times are plain doubles: they
    // are written before done is set, so a thread that has seen done as true may read them.
    std::atomic<uint64_t> frames{0};
    // A negative first means that no callback has come yet.
    double first = -1.0, last = 0.0;
    std::atomic<bool> done{false};

    // Called once a buffer has been mixed, so the first buffer's own mixing falls before the
    // measured span, alike for both mixers.
    void Tick(uint64_t produced)
    {
        const double now = ThreadCpuSeconds();
        if (first < 0.0)
            first = now;
        // fetch_add returns the count before the addition, hence the second + produced. With
        // buffers of 1,024 frames, 861 of them make 881,664, and the 862nd reaches 882,688 and
        // ends the run. Later callbacks find done set and leave last alone.
        if (frames.fetch_add(produced) + produced >= kFrames && !done)
        {
            last = now;
            done = true;
        }
    }
    // Returns only when Tick has counted all the frames, so the device must already be running.
    // The sleep costs the measurement nothing, since only the audio thread's CPU time counts.
    void Wait() const
    {
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Valid only after Wait has returned. 0.2 s of CPU time for the 20 s of output gives 0.01, or
    // 1 % of real time.
    double Share() const { return (last - first) / kSeconds; }
};

// Must run before the audio subsystem is initialised, because SDL picks its driver from the
// environment at that point.
void UseDiskDriver()
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
}

// 53 and 256 have no common factor, so 64 voices get 64 different pans. Voice 5 gets 265 % 256 =
// 9.
uint8_t PanOf(int voice)
{
    return static_cast<uint8_t>((voice * 53) % 256);
}

// Our mixer's share by voice count, left here by BM_OurMixer for BM_SDLMixer to form the ratio.
// This relies on the benchmarks running in the order they are registered.
std::map<int, double> g_ours;

// --- Our mixer -----------------------------------------------------------------------------------

struct OurRun
{
    platform::AudioMixer* mixer;
    CallbackClock clock;
};

void OurCallback(void* user, Uint8* stream, int length)
{
    auto* run = static_cast<OurRun*>(user);
    // A frame is two channels of 16 bits, thus 4 bytes: a buffer of 4,096 bytes holds 1,024
    // frames.
    const uint32_t frames = static_cast<uint32_t>(length) / 4;
    run->mixer->Mix(reinterpret_cast<int16_t*>(stream), frames);
    run->clock.Tick(frames);
}

void BM_OurMixer(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    const Samples& samples = DemoSamples();
    UseDiskDriver();
    for (auto _ : state)
    {
        // One channel more than the voices, for the music, which is played on channel 0.
        platform::AudioMixer mixer(static_cast<uint32_t>(voices + 1));
        for (int v = 0; v < voices; ++v)
        {
            const int channel = mixer.PlayClip(v + 1, samples.clips[static_cast<size_t>(v) % samples.clips.size()],
                                               v % 2 == 0, false);
            mixer.SetPan(channel, PanOf(v));
            // At most 128 + 63 = 191, which fits the byte. The SDL_mixer run halves these volumes,
            // as its full volume is 128.
            mixer.SetVolume(channel, static_cast<uint8_t>(128 + v));
        }
        auto music = std::make_shared<platform::AudioFileStream>();
        music->Open(std::make_unique<platform::AudioMemorySource>(samples.music.data(), samples.music.size()));
        mixer.PlayStream(0, music, true, {}, false);
        mixer.SetVolume(0, 105);
        // The callback gets a pointer to this local. All voices are set up before the device
        // opens, so this thread does not change the mixer while the audio thread mixes.
        OurRun run{&mixer, {}};
        SDL_InitSubSystem(SDL_INIT_AUDIO);
        SDL_AudioSpec want = {};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = OurCallback;
        want.userdata = &run;
        // With no place given for an obtained format, SDL converts if the device differs. The
        // callback thus sees the format asked for, and its 4 bytes a frame hold.
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (!device)
        {
            state.SkipWithError(SDL_GetError());
            return;
        }
        // A device opens paused; the callbacks start here.
        SDL_PauseAudioDevice(device, 0);
        run.clock.Wait();
        // Closing ends the callbacks, so run and mixer may go out of scope after it.
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        state.SetIterationTime(run.clock.last - run.clock.first);
        g_ours[voices] = run.clock.Share();
        state.counters["share_of_real_time_%"] = 100.0 * run.clock.Share();
    }
}
// One iteration is enough, as it already covers 20 s of output. The time reported is the audio
// thread's CPU time, not the wall time.
BENCHMARK(BM_OurMixer)->Arg(8)->Arg(32)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- SDL_mixer ---------------------------------------------------------------------------------------

CallbackClock* g_sdlClock = nullptr;

// SDL_mixer calls this on the audio thread after mixing a buffer, the same point at which
// OurCallback ticks.
void PostMix(void*, Uint8*, int length)
{
    g_sdlClock->Tick(static_cast<uint64_t>(length) / 4);
}

// A WAV in memory of a clip's frames, so that SDL_mixer loads the very samples ours plays.
std::vector<uint8_t> ClipWave(const platform::AudioClip& clip)
{
    demo_sounds::Wave wave;
    wave.rate = clip.Rate();
    // Takes the first channel of each frame and scales it so that 32767 becomes 1.0.
    for (uint32_t i = 0; i < clip.FrameCount(); ++i)
        wave.samples.push_back(static_cast<float>(clip.Data()[i * clip.Channels()]) / 32767.0f);
    return WaveBytes(wave);
}

void BM_SDLMixer(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    const Samples& samples = DemoSamples();
    UseDiskDriver();
    for (auto _ : state)
    {
        SDL_InitSubSystem(SDL_INIT_AUDIO);
        if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0)
        {
            state.SkipWithError(Mix_GetError());
            return;
        }
        std::vector<Mix_Chunk*> chunks;
        for (const auto& clip : samples.clips)
        {
            const std::vector<uint8_t> bytes = ClipWave(*clip);
            // The WAV is decoded into the chunk's own memory, so bytes may go at the end of the
            // pass. The 1 makes SDL_mixer free the reader.
            chunks.push_back(Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1));
        }
        Mix_AllocateChannels(voices);
        CallbackClock clock;
        g_sdlClock = &clock;
        Mix_Pause(-1);
        for (int v = 0; v < voices; ++v)
        {
            // -1 loops without end and 0 plays once, matching the even and odd voices of our run.
            Mix_PlayChannel(v, chunks[static_cast<size_t>(v) % chunks.size()], v % 2 == 0 ? -1 : 0);
            const uint8_t pan = PanOf(v);
            // Turns one pan value into two side volumes, the nearer side staying full. Pan 0 gives
            // 255 and 0, pan 53 gives 255 and 106, pan 128 gives 254 and 255. The min keeps the
            // doubled value within a byte.
            Mix_SetPanning(v, static_cast<Uint8>(std::min(255, 2 * (255 - pan))),
                           static_cast<Uint8>(std::min(255, 2 * pan)));
            Mix_Volume(v, (128 + v) / 2);
        }
        Mix_Music* music =
            Mix_LoadMUS_RW(SDL_RWFromConstMem(samples.music.data(), static_cast<int>(samples.music.size())), 1);
        Mix_VolumeMusic(52);
        Mix_PlayMusic(music, -1);
        // Hooked in last, so the clock starts only when the voices and the music have been
        // started.
        Mix_SetPostMix(PostMix, nullptr);
        Mix_Resume(-1);
        clock.Wait();
        // Unhooked before clock goes out of scope, since PostMix reaches it through a global
        // pointer. Playback is then halted before the music and chunks are freed.
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        for (Mix_Chunk* chunk : chunks)
            Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        state.SetIterationTime(clock.last - clock.first);
        state.counters["share_of_real_time_%"] = 100.0 * clock.Share();
        // Without a run of ours at this voice count, as when a filter leaves it out, no ratio is
        // given.
        if (g_ours.count(voices))
        {
            // Below 1 means ours is cheaper: 0.006 against 0.008 gives 0.75.
            const double ratio = g_ours[voices] / clock.Share();
            state.counters["ours_over_sdl_mixer"] = ratio;
            if (voices == 32)
                state.SetLabel(ratio <= 1.0 && g_ours[voices] < 0.01 ? "goal met (<= 1.0x SDL_mixer, < 1 %)"
                                                                     : "goal missed (<= 1.0x SDL_mixer, < 1 %)");
        }
    }
}
BENCHMARK(BM_SDLMixer)->Arg(8)->Arg(32)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- The game's update ---------------------------------------------------------------------------

void BM_SoundUpdate(benchmark::State& state)
{
    // The process id keeps runs at the same time in separate folders.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("tf-bench-sound-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder + "/Data/Sounds/Menu");
    const std::string previous = std::filesystem::current_path().string();
    // The sound files are named by relative paths, so the process works inside the folder until
    // the end.
    std::filesystem::current_path(folder);
    // Replaces the disk driver that the mixer benchmarks left in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    g_startupRecord.Fill();
    demo_sounds::SaveWave("Data\\Sounds\\snd_001.wav", demo_sounds::Mill());
    demo_sounds::SaveWave("Data\\Sounds\\snd_002.wav", demo_sounds::Brook());
    TFSoundBankWriter effects;
    effects.AddSingle(5, "snd_001.wav");
    effects.Save("Data\\Sounds\\tavish fenn.fxg");
    TFSoundBankWriter menu;
    menu.AddMaterialGroup(2, {"snd_002.wav", "snd_002.wav"});
    menu.Save("Data\\Sounds\\Menu\\menu.fxg");
    {
        // The inner block destroys sound before the working directory is put back and its files
        // are removed.
        TFSound sound(nullptr, std::make_unique<TFSoundLibrarySDL>(false));
        std::string error;
        sound.Initialize(error);
        std::vector<level::SoundSourceRecord> sources;
        for (int i = 0; i < 20; ++i)
        {
            level::SoundSourceRecord r;
            r.soundId = 1 + i % 2;
            r.nearDistance = 100;
            r.farDistance = 900;
            // Each source is a short segment, the sources 100 apart in x and in five rows. Source
            // 7 runs from (700, 100) to (760, 130) with sound 2.
            r.points = {{static_cast<int16_t>(100 * i), static_cast<int16_t>(50 * (i % 5))},
                        {static_cast<int16_t>(100 * i + 60), static_cast<int16_t>(50 * (i % 5) + 30)}};
            sources.push_back(r);
        }
        ChunkWriter w;
        level::WriteLoud(w, sources);
        w.SaveTo("loud.bin");
        VXFile file;
        if (file.Open("loud.bin", VXFILE_READ) != VXFILE_OK)
            std::abort(); // the level's sources were just written there
        sound.LoadSoundSources(file, 1);
        sound.ActivateLevel(nullptr, false);
        u32 frame = 0;
        double total = 0.0;
        for (auto _ : state)
        {
            // Voices of long effects come and go; the listener pans across the sources.
            while (sound.GetVoices().size() < 64)
                sound.PlayEffect(5, VXGeoPoint2D(static_cast<float>((frame * 37) % 2000), 120.0f), 0);
            // Moves one unit a frame and wraps at 2,000, just past the last source's end at 1,960.
            // Refilling the voices and moving the listener happen before the clock starts, so only
            // Update is timed.
            sound.SetListener(VXGeoPoint2D(static_cast<float>(frame % 2000), 100.0f), 1.0f);
            const auto start = std::chrono::steady_clock::now();
            sound.Update();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(seconds);
            total += seconds;
            ++frame;
        }
        // The mean over the frames of this run, by wall time: 0.1 ms a frame gives 0.0025, or 0.25
        // %. The test avoids dividing by zero when no frame ran.
        const double share = frame ? total / frame / 0.040 : 0.0;
        state.counters["share_of_40ms_frame_%"] = 100.0 * share;
        state.SetLabel(share < 0.005 ? "goal met (< 0.5 % of the frame)" : "goal missed (< 0.5 % of the frame)");
    }
    // Leaves the folder before deleting it, so that the process is not left in a directory that no
    // longer exists.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}
// With no fixed iteration count, the library chooses it from the measured time and may call the
// function several times, repeating the whole setup each time.
BENCHMARK(BM_SoundUpdate)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
