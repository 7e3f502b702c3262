#pragma once

// The demo's sounds, all synthesised here from tones, noise and envelopes with seeded draws, so
// that every run writes the same bytes:
//   Data\Sounds\tavish fenn.fxg  effect 1: footsteps, one colour of filtered noise per ground
//                                material (step_0.wav .. step_8.wav); the sprites' footfall code
//   Data\Sounds\*.wav            the 84 clash and impact files the clash set names
//   Data\Sounds\menu\menu.fxg    menu groups 2, 11, 20 and 42, two blips each (Menu\*.wav)
//   Data\Sounds\Exclamations     a speech set per voice code of the demo tables ("actor%s.dat"),
//                                babble of vowel formants at a pitch per speaker; the waves are
//                                named by actors.res (resource kWaveResource)
//   Data\Sounds\snd_001..003.wav the level's sources: a mill wheel, a brook, birds
//   Data\Musics                  menu.wav and the quiet, alert and fight pieces of Missions.csv
//   Data\Sounds\Jingle_01..08.wav
// Music and jingles are 22,050 Hz mono 16-bit; the effects mix rates and widths (clashes 11,025 Hz
// 8-bit, blips 22,050 Hz 8-bit, birds 44,100 Hz) as real banks do.

#include "game/campaign/TFRandom.h"
#include "game/sound/TFExclamationFileWriter.h"
#include "game/sound/TFSoundBankWriter.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace demo_sounds
{

constexpr double kPi = 3.14159265358979323846;

// The effect the sprites' footfall frames post, and the sources of the demo level.
constexpr uint32_t kFootstepEffect = 1;
constexpr uint32_t kMillSound = 1;
constexpr uint32_t kBrookSound = 2;
constexpr uint32_t kBirdsSound = 3;
// The mill wheel's creak: a steady tone the mix can be searched for.
constexpr double kMillTone = 770.0;
// The wave-name resource of actors.res that the speech sets draw on.
constexpr uint32_t kWaveResource = 3000;
constexpr int kWavesPerSpeaker = 6;
// Every exclamation has as many variants as the NPCs' variant counter reaches (0, 1 and 2); a
// remark asked for in a variant its set lacks would be silent.
constexpr int kVariantsPerExclamation = 3;

// The music pieces and the fundamental each is built on.
struct MusicPiece
{
    const char* name;
    double fundamental;
};
inline const MusicPiece kMusic[] = {
    {"menu", 131.0}, {"harrow_quiet", 110.0}, {"harrow_alert", 147.0}, {"harrow_fight", 196.0}};
// Missions.csv's green, yellow and red pieces (columns 41-43).
inline const char* const kMissionMusic[3] = {"harrow_quiet", "harrow_alert", "harrow_fight"};

// The demo tables' voice codes, each speaker's pitch and the number of exclamations its set
// holds: every remark its speakers can be asked for. The PCs say remarks 0-25; a soldier says
// remarks 0-77 under their own numbers; a civilian says 78-105 as 0-27 (a VIP civilian's 106-119
// are 0-13 of the same set).
struct Speaker
{
    const char* code;
    double pitch;
    int exclamations;
};
inline const Speaker kSpeakers[] = {
    {"TAVI", 118.0, 26}, {"PEAS", 152.0, 26}, {"SOLD", 98.0, 78}, {"VILL", 214.0, 28}};

struct Wave
{
    std::vector<float> samples; // -1 to 1
    uint32_t rate = 22050;
    uint32_t bits = 16;
};

// A RIFF WAVE file of plain samples (8-bit unsigned or 16-bit signed, mono).
inline bool SaveWave(const std::string& gamePath, const Wave& wave)
{
    std::vector<uint8_t> data;
    for (float s : wave.samples)
    {
        const float c = std::clamp(s, -1.0f, 1.0f);
        if (wave.bits == 8)
            data.push_back(static_cast<uint8_t>(std::lround(c * 127.0f) + 128));
        else
        {
            const int16_t v = static_cast<int16_t>(std::lround(c * 32767.0f));
            data.push_back(static_cast<uint8_t>(v & 0xFF));
            data.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
    }
    std::vector<uint8_t> out;
    auto u32 = [&out](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&out](uint16_t v)
    {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    const uint32_t bytesPerSample = wave.bits / 8;
    tag("RIFF");
    u32(static_cast<uint32_t>(36 + data.size()));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(wave.rate);
    u32(wave.rate * bytesPerSample);
    u16(static_cast<uint16_t>(bytesPerSample));
    u16(static_cast<uint16_t>(wave.bits));
    tag("data");
    u32(static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    std::FILE* f = std::fopen(platform::FileSystem::ToNative(gamePath).c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

// Seeded noise in -1..1 through the game's generator.
class Noise
{
public:
    explicit Noise(uint32_t seed) { TFRandom::Seed(seed); }
    float Next() { return static_cast<float>(TFRandom::Next()) / 16383.5f - 1.0f; }
};

// A two-pole resonator (band-pass) at a centre frequency with a bandwidth, both in hertz.
class Resonator
{
public:
    Resonator(double centre, double bandwidth, uint32_t rate)
    {
        const double r = std::exp(-kPi * bandwidth / rate);
        m_a1 = 2.0 * r * std::cos(2.0 * kPi * centre / rate);
        m_a2 = -r * r;
        m_gain = 1.0 - r;
    }
    float Step(float in)
    {
        const double y = m_gain * in + m_a1 * m_y1 + m_a2 * m_y2;
        m_y2 = m_y1;
        m_y1 = y;
        return static_cast<float>(y);
    }

private:
    double m_a1 = 0, m_a2 = 0, m_gain = 0, m_y1 = 0, m_y2 = 0;
};

inline void Normalise(Wave& w, float peak)
{
    float top = 0.0f;
    for (float s : w.samples)
        top = std::max(top, std::fabs(s));
    if (top > 0.0f)
        for (float& s : w.samples)
            s *= peak / top;
}

// A footfall on one ground material: a short burst of noise, darker for soft ground (grass,
// earth) and brighter for hard ground (stone, planks), with a knock in the material's own pitch.
inline Wave Footstep(int material)
{
    Wave w;
    const uint32_t n = w.rate * 14 / 100;
    Noise noise(1000 + static_cast<uint32_t>(material));
    const double brightness[9] = {500, 900, 700, 2600, 1800, 1300, 3400, 1100, 2200};
    const double knock[9] = {90, 120, 110, 260, 200, 170, 320, 140, 230};
    Resonator body(brightness[material], brightness[material] * 0.8, w.rate);
    Resonator thud(knock[material], 40, w.rate);
    for (uint32_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / w.rate;
        const double envelope = std::min(1.0, t / 0.004) * std::exp(-t / 0.035);
        const float x = noise.Next();
        w.samples.push_back(static_cast<float>(envelope * (body.Step(x) * 3.0 + thud.Step(x) * 6.0)));
    }
    Normalise(w, 0.9f);
    return w;
}

// A clash of blades or a blow: inharmonic partials ringing down over a noise burst; the id
// chooses the pitch and the ring.
inline Wave Clash(uint32_t id)
{
    Wave w;
    w.rate = 11025;
    w.bits = 8;
    const uint32_t n = w.rate * 30 / 100;
    Noise noise(2000 + id);
    const double base = id >= 60 ? 180.0 + 9.0 * (id - 60) : 520.0 + 23.0 * (id % 20) + 140.0 * (id / 20);
    const double ratios[4] = {1.0, 2.76, 5.40, 8.93};
    for (uint32_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / w.rate;
        double s = noise.Next() * std::exp(-t / 0.01) * 0.6;
        for (int k = 0; k < 4; ++k)
            if (base * ratios[k] < w.rate / 2.2)
                s += std::sin(2 * kPi * base * ratios[k] * t) * std::exp(-t * (6.0 + 5.0 * k)) / (1 + k);
        w.samples.push_back(static_cast<float>(s));
    }
    Normalise(w, 0.8f);
    return w;
}

// A menu blip: a short tone gliding up (the pointer arrives) or down (a click).
inline Wave Blip(uint32_t group, uint32_t variant)
{
    Wave w;
    w.bits = 8;
    const uint32_t n = w.rate * 7 / 100;
    const double from = 600.0 + 40.0 * group, to = variant ? from * 1.5 : from / 1.5;
    double phase = 0.0;
    for (uint32_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / n;
        phase += 2 * kPi * (from + (to - from) * t) / w.rate;
        w.samples.push_back(static_cast<float>(0.6 * std::sin(phase) * std::sin(kPi * t)));
    }
    return w;
}

// Babble: a pulse train at the speaker's pitch through two vowel formants that move from syllable
// to syllable.
inline Wave Babble(double pitch, uint32_t seed)
{
    static const double kVowels[5][2] = {{730, 1090}, {530, 1840}, {270, 2290}, {570, 840}, {300, 870}};
    Wave w;
    TFRandom::Seed(3000 + seed);
    // Two to four short syllables (a quarter to half a second): a remark ends well within the
    // 20-frame waits that the soldiers keep while another speaks to them.
    const int syllables = 2 + static_cast<int>(TFRandom::Below(3));
    const double syllable = 0.12;
    const uint32_t n = static_cast<uint32_t>(w.rate * syllable * syllables);
    double phase = 0.0;
    int vowel = -1;
    Resonator f1(500, 90, w.rate), f2(1500, 120, w.rate);
    for (uint32_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / w.rate;
        const int s = static_cast<int>(t / syllable);
        if (s != vowel)
        {
            vowel = s;
            const auto& v = kVowels[TFRandom::Below(5)];
            f1 = Resonator(v[0], 90, w.rate);
            f2 = Resonator(v[1], 120, w.rate);
        }
        const double within = t / syllable - s;
        const double inflection = 1.0 + 0.08 * std::sin(2 * kPi * t * 1.3 + seed);
        phase += pitch * inflection / w.rate;
        const float pulse = static_cast<float>(phase - std::floor(phase) < 0.08 ? 1.0 : -0.087);
        const double envelope = std::sin(kPi * std::min(1.0, within * 1.15));
        w.samples.push_back(static_cast<float>((f1.Step(pulse) * 2.0 + f2.Step(pulse)) * envelope));
    }
    Normalise(w, 0.8f);
    return w;
}

// The mill wheel: two seconds that loop, a rumble, a knock three times round, and the creak.
inline Wave Mill()
{
    Wave w;
    const uint32_t n = w.rate * 2;
    Noise noise(4001);
    Resonator rumble(70, 40, w.rate);
    for (uint32_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / w.rate;
        const double beat = std::fmod(t, 2.0 / 3.0);
        const double knock = std::sin(2 * kPi * 95 * beat) * std::exp(-beat / 0.03);
        const double creak = 0.22 * std::sin(2 * kPi * kMillTone * t) * (0.75 + 0.25 * std::sin(2 * kPi * 1.5 * t));
        w.samples.push_back(static_cast<float>(rumble.Step(noise.Next()) * 6.0 + 0.5 * knock + creak));
    }
    Normalise(w, 0.7f);
    return w;
}

// The brook: three seconds of bubbling water, its ends faded into each other so it loops.
inline Wave Brook()
{
    Wave w;
    const uint32_t n = w.rate * 3, fade = w.rate / 5;
    Noise noise(5001);
    Resonator water(900, 700, w.rate);
    std::vector<float> raw(n + fade);
    double bubble = 0.0, pitch = 400.0, left = 0.0;
    for (uint32_t i = 0; i < n + fade; ++i)
    {
        if (left <= 0.0)
        {
            pitch = 350.0 + 500.0 * (noise.Next() + 1.0) / 2.0;
            left = 0.03 + 0.05 * (noise.Next() + 1.0) / 2.0;
        }
        left -= 1.0 / w.rate;
        pitch *= 1.00004;
        bubble += 2 * kPi * pitch / w.rate;
        raw[i] = static_cast<float>(water.Step(noise.Next()) * 2.0 + 0.15 * std::sin(bubble) * (left * 20.0));
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        float s = raw[i];
        if (i < fade)
        {
            const float a = static_cast<float>(i) / fade;
            s = raw[i] * a + raw[n + i] * (1.0f - a);
        }
        w.samples.push_back(s);
    }
    Normalise(w, 0.5f);
    return w;
}

// Birds: a few quick chirps sweeping high, far off.
inline Wave Birds()
{
    Wave w;
    w.rate = 44100;
    const uint32_t n = w.rate * 12 / 10;
    double phase = 0.0;
    for (uint32_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / w.rate;
        const double chirp = std::fmod(t, 0.2);
        const bool on = chirp < 0.09 && t < 1.0;
        phase += 2 * kPi * (3400.0 + 20000.0 * chirp) / w.rate;
        w.samples.push_back(on ? static_cast<float>(0.08 * std::sin(phase) * std::sin(kPi * chirp / 0.09)) : 0.0f);
    }
    return w;
}

// A piece of about twenty seconds: a drone on its fundamental (with two harmonics) under a slow
// tune on the notes of its scale.
inline Wave Music(double fundamental, uint32_t seed, double seconds = 20.0)
{
    static const double kScale[8] = {2.0, 2.25, 2.5, 3.0, 10.0 / 3.0, 4.0, 4.5, 5.0};
    Wave w;
    const uint32_t n = static_cast<uint32_t>(w.rate * seconds);
    TFRandom::Seed(6000 + seed);
    std::vector<double> notes;
    for (int i = 0; i < static_cast<int>(seconds * 2); ++i)
        notes.push_back(fundamental * kScale[TFRandom::Below(8)]);
    for (uint32_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / w.rate;
        double s = 0.3 * std::sin(2 * kPi * fundamental * t) + 0.12 * std::sin(2 * kPi * 2 * fundamental * t) +
                   0.06 * std::sin(2 * kPi * 3 * fundamental * t);
        const size_t note = static_cast<size_t>(t * 2.0);
        const double within = t * 2.0 - static_cast<double>(note);
        if (note < notes.size())
            s += 0.2 * std::sin(2 * kPi * notes[note] * t) * std::exp(-within * 3.0) * std::min(1.0, within * 40);
        // The ends fade in and out over a few milliseconds, so a piece starts and ends cleanly.
        const double edge = std::min(1.0, std::min(t, seconds - t) / 0.01);
        w.samples.push_back(static_cast<float>(s * edge));
    }
    return w;
}

// A jingle: a rising or falling run of notes and a held last one.
inline Wave Jingle(uint32_t index)
{
    static const double kRoots[8] = {262, 392, 220, 330, 294, 349, 440, 247};
    static const double kSteps[5] = {1.0, 1.25, 1.5, 2.0, 2.5};
    Wave w;
    const double root = kRoots[index];
    const bool falling = index == 2;
    const uint32_t n = w.rate * 2;
    for (uint32_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / w.rate;
        const int step = std::min(4, static_cast<int>(t / 0.18));
        const double f = root * kSteps[falling ? 4 - step : step];
        const double local = step == 4 ? t - 0.72 : std::fmod(t, 0.18);
        const double envelope = std::exp(-local * (step == 4 ? 1.6 : 6.0)) * std::min(1.0, (2.0 - t) / 0.05);
        w.samples.push_back(static_cast<float>(0.5 * envelope * (std::sin(2 * kPi * f * t) +
                                                                 0.3 * std::sin(2 * kPi * 2 * f * t))));
    }
    return w;
}

inline std::string SpeakerWave(int speaker, int k)
{
    std::string code = kSpeakers[speaker].code;
    std::transform(code.begin(), code.end(), code.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    return code + "_" + std::to_string(k) + ".wav";
}

// actors.res's wave names, in index order: kWavesPerSpeaker per speaker.
inline std::vector<std::string> WaveNames()
{
    std::vector<std::string> names;
    for (int s = 0; s < static_cast<int>(std::size(kSpeakers)); ++s)
        for (int k = 0; k < kWavesPerSpeaker; ++k)
            names.push_back(SpeakerWave(s, k));
    return names;
}

// Writes every demo sound below the current folder; false when a file cannot be written.
inline bool Write()
{
    std::error_code ec;
    for (const char* folder : {"Data\\Sounds\\Menu", "Data\\Sounds\\Exclamations", "Data\\Musics"})
        std::filesystem::create_directories(platform::FileSystem::ToNative(folder), ec);
    platform::FileSystem::ForgetListings();
    bool ok = !ec;
    auto save = [&ok](const std::string& path, const Wave& wave) { ok = SaveWave(path, wave) && ok; };

    TFSoundBankWriter effects;
    std::vector<std::string> steps;
    for (int m = 0; m < 9; ++m)
    {
        steps.push_back("step_" + std::to_string(m));
        save("Data\\Sounds\\step_" + std::to_string(m) + ".wav", Footstep(m));
    }
    effects.AddMaterialGroup(kFootstepEffect, steps);
    ok = effects.Save("Data\\Sounds\\tavish fenn.fxg") && ok;

    static const char* const kFamilies[3] = {"ssw", "slp", "shp"};
    static const char* const kPairs[10] = {"wowo", "wost", "woci", "wosw", "stst",
                                           "stci", "stsw", "cici", "cisw", "swsw"};
    static const char* const kImpacts[12] = {"wolt", "wocm", "wopl", "stlt", "stcm", "stpl",
                                             "cilt", "cicm", "cipl", "swlt", "swcm", "swpl"};
    for (uint32_t f = 0; f < 3; ++f)
        for (uint32_t p = 0; p < 10; ++p)
            for (uint32_t v = 0; v < 2; ++v)
                save(std::string("Data\\Sounds\\") + kFamilies[f] + char('1' + v) + kPairs[p] + ".wav",
                     Clash(20 * f + 2 * p + v));
    for (uint32_t i = 0; i < 12; ++i)
    {
        save(std::string("Data\\Sounds\\ila_") + kImpacts[i] + ".wav", Clash(60 + i));
        save(std::string("Data\\Sounds\\iha_") + kImpacts[i] + ".wav", Clash(72 + i));
    }

    TFSoundBankWriter menu;
    for (uint32_t group : {2u, 11u, 20u, 42u})
    {
        std::vector<std::string> blips;
        for (uint32_t v = 0; v < 2; ++v)
        {
            const std::string name = "blip_" + std::to_string(group) + "_" + std::to_string(v) + ".wav";
            blips.push_back(name);
            save("Data\\Sounds\\Menu\\" + name, Blip(group, v));
        }
        menu.AddMaterialGroup(group, blips);
    }
    ok = menu.Save("Data\\Sounds\\Menu\\menu.fxg") && ok;

    for (int s = 0; s < static_cast<int>(std::size(kSpeakers)); ++s)
    {
        for (int k = 0; k < kWavesPerSpeaker; ++k)
            save("Data\\Sounds\\Exclamations\\" + SpeakerWave(s, k),
                 Babble(kSpeakers[s].pitch, static_cast<uint32_t>(s * kWavesPerSpeaker + k)));
        TFExclamationFileWriter set(kWaveResource);
        const uint32_t first = static_cast<uint32_t>(s * kWavesPerSpeaker);
        // Each exclamation's variants are different waves of the speaker's own.
        for (int e = 0; e < kSpeakers[s].exclamations; ++e)
        {
            std::vector<uint32_t> variants;
            for (int v = 0; v < kVariantsPerExclamation; ++v)
                variants.push_back(first + static_cast<uint32_t>((e + 2 * v) % kWavesPerSpeaker));
            set.AddExclamation(variants);
        }
        ok = set.Save(std::string("Data\\Sounds\\Exclamations\\actor") + kSpeakers[s].code + ".dat") && ok;
    }

    save("Data\\Sounds\\snd_001.wav", Mill());
    save("Data\\Sounds\\snd_002.wav", Brook());
    save("Data\\Sounds\\snd_003.wav", Birds());

    for (size_t i = 0; i < std::size(kMusic); ++i)
        save(std::string("Data\\Musics\\") + kMusic[i].name + ".wav",
             Music(kMusic[i].fundamental, static_cast<uint32_t>(i)));
    for (uint32_t i = 0; i < 8; ++i)
    {
        char name[64];
        std::snprintf(name, sizeof name, "Data\\Sounds\\Jingle_%02u.wav", i + 1);
        save(name, Jingle(i));
    }
    return ok;
}

// The intro movie's sound: a soft chord swelling and fading over the movie, 22,050 Hz mono.
inline std::vector<int16_t> IntroTone(double seconds)
{
    const uint32_t rate = 22050;
    const uint32_t n = static_cast<uint32_t>(rate * seconds);
    std::vector<int16_t> out;
    for (uint32_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / rate;
        const double envelope = std::sin(kPi * t / seconds);
        const double s = std::sin(2 * kPi * 220 * t) + 0.6 * std::sin(2 * kPi * 277.2 * t) +
                         0.5 * std::sin(2 * kPi * 329.6 * t);
        out.push_back(static_cast<int16_t>(std::lround(6000.0 * envelope * s)));
    }
    return out;
}

} // namespace demo_sounds
