// Checks a recording of the game's sound against the sound trace of the same run: the recording
// is SDL's disk driver file (44,100 Hz, stereo, signed 16-bit), the trace run_level's
// --sound-trace output. It prints one line per check and ends with code 0 when all hold:
//   - the mix is not silent;
//   - every traced footstep that the mix leaves room for is heard in its window: its attack adds
//     at least half the energy that the demo footstep sample at its traced volume and pan adds
//     alone. A step whose attack alone would hold less than the mix already holds in the band (a
//     far walker's under the music, a step on the tail of another) is masked and only counted;
//   - the side that is louder follows the traced pan where |pan| > 0.2, for 90 % of the steps
//     that are heard alone in their window (when any of them is panned so far);
//   - the quiet music piece's fundamental is present in every second after the first, each time
//     it plays, until the next piece starts;
//   - the menu music is silent meanwhile (it gives way when a game runs);
//   - the mill wheel's creak is heard while its level plays.
// The trace may hold several games (run_game's): each music piece and the mill are judged until
// the next piece starts.
//
//   check_audio <recording.raw> <trace.txt>

#include "tools/DemoSounds.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr double kRate = 44100.0;

struct Sound
{
    unsigned frame = 0, timeMs = 0, kind = 0, id = 0, material = 0, lengthMs = 0;
    double volume = 0.0, pan = 0.0;
    std::string name;
};

struct Recording
{
    std::vector<double> left, right;
    size_t Frames() const { return left.size(); }
};

bool ReadRecording(const std::string& path, Recording& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
    {
        auto sample = [&bytes](size_t at)
        { return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8); };
        out.left.push_back(sample(i));
        out.right.push_back(sample(i + 2));
    }
    return true;
}

// "sound frame F at T ms kind K id I material M volume V pan P length L ms NAME" and
// "music frame F at T ms NAME".
void ReadTrace(const std::string& path, std::vector<Sound>& sounds, std::vector<Sound>& music)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string what, skip;
        Sound s;
        words >> what;
        if (what == "sound")
        {
            words >> skip >> s.frame >> skip >> s.timeMs >> skip >> skip >> s.kind >> skip >> s.id >> skip >>
                s.material >> skip >> s.volume >> skip >> s.pan >> skip >> s.lengthMs >> skip >> s.name;
            if (words)
                sounds.push_back(s);
        }
        else if (what == "music")
        {
            words >> skip >> s.frame >> skip >> s.timeMs >> skip >> s.name;
            if (words)
                music.push_back(s);
        }
    }
}

// Energy of the footstep band over [from, to): a resonator around 1.2 kHz, about 1.6 kHz wide,
// so that neither the low notes nor the birds' high chirps count much.
double StepEnergy(const std::vector<double>& x, size_t from, size_t to)
{
    const double r = std::exp(-demo_sounds::kPi * 1600.0 / kRate);
    const double a1 = 2.0 * r * std::cos(2.0 * demo_sounds::kPi * 1200.0 / kRate), a2 = -r * r;
    const size_t warm = std::min<size_t>(from, 256);
    double y1 = 0.0, y2 = 0.0, e = 0.0;
    for (size_t i = from - warm; i < to && i < x.size(); ++i)
    {
        // Band-pass: the resonator over the first difference, which takes out what stands still.
        const double in = i > 0 ? x[i] - x[i - 1] : 0.0;
        const double y = (1.0 - r) * in + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        if (i >= from)
            e += y * y;
    }
    return e;
}

// Power of one frequency over [from, to) of the two channels summed (Goertzel).
double Power(const Recording& r, double frequency, size_t from, size_t to)
{
    const double w = 2.0 * demo_sounds::kPi * frequency / kRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < to && i < r.Frames(); ++i)
    {
        const double s0 = r.left[i] + r.right[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// How far a frequency stands out of its neighbourhood: its power over the mean power a few hertz
// to either side.
double Prominence(const Recording& r, double frequency, size_t from, size_t to)
{
    static const double kOffsets[] = {-17, -11, -7, 7, 11, 17};
    double around = 0.0;
    for (double d : kOffsets)
        around += Power(r, frequency + d, from, to);
    around /= std::size(kOffsets);
    return Power(r, frequency, from, to) / std::max(around, 1e-9);
}

size_t At(unsigned ms)
{
    return static_cast<size_t>(ms * kRate / 1000.0);
}

// The footstep band's energy of a footfall's attack (its first 15 ms) played alone at full volume
// on one side: the demo data's own footstep sample, at the output rate, as the mixer plays it.
double AttackEnergy(int material, size_t span)
{
    static double cached[16] = {};
    if (material < 0 || material >= 9)
        material = 1;
    if (cached[material] > 0.0)
        return cached[material];
    const demo_sounds::Wave wave = demo_sounds::Footstep(material);
    std::vector<double> played(span + 1, 0.0);
    // 256 silent frames first, which the band filter warms up on.
    std::vector<double> signal(256, 0.0);
    for (size_t i = 0; i < span; ++i)
    {
        const double at = static_cast<double>(i) * wave.rate / kRate;
        const size_t k = static_cast<size_t>(at);
        const double f = at - static_cast<double>(k);
        const double a = k < wave.samples.size() ? std::round(std::clamp(wave.samples[k], -1.0f, 1.0f) * 32767.0) : 0.0;
        const double b = k + 1 < wave.samples.size() ? std::round(std::clamp(wave.samples[k + 1], -1.0f, 1.0f) * 32767.0) : a;
        signal.push_back(a + (b - a) * f);
    }
    cached[material] = StepEnergy(signal, 256, signal.size());
    return cached[material];
}

// The two sides' shares of a traced volume and pan (-1 to 1): the centre keeps the whole volume
// on both sides, a hard pan silences the other side.
void SideGains(double volume, double pan, double& left, double& right)
{
    const double p = (pan + 1.0) / 2.0;
    left = volume * std::min(1.0, 2.0 * (1.0 - p));
    right = volume * std::min(1.0, 2.0 * p);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: check_audio <recording.raw> <trace.txt>\n");
        return 2;
    }
    Recording rec;
    if (!ReadRecording(argv[1], rec) || rec.Frames() == 0)
    {
        std::fprintf(stderr, "check_audio: cannot read the recording %s\n", argv[1]);
        return 2;
    }
    std::vector<Sound> sounds, music;
    ReadTrace(argv[2], sounds, music);
    bool ok = true;
    auto report = [&ok](bool pass, const std::string& text)
    {
        std::printf("%s: %s\n", pass ? "ok" : "FAILED", text.c_str());
        ok = ok && pass;
    };
    char text[256];

    // 1. Not silent.
    double sum = 0.0;
    for (size_t i = 0; i < rec.Frames(); ++i)
        sum += rec.left[i] * rec.left[i] + rec.right[i] * rec.right[i];
    const double rms = std::sqrt(sum / (2.0 * rec.Frames()));
    std::snprintf(text, sizeof text, "the mix is not silent (%.1f s, rms %.0f)", rec.Frames() / kRate, rms);
    report(rms > 50.0, text);

    // 2-3. Footsteps: the 15 ms after a step's start (its attack) against the 15 ms before it, in
    // the footstep band; and the side whose energy grew more.
    const size_t span = At(15);
    unsigned steps = 0, clear = 0, masked = 0, heard = 0, panned = 0, following = 0;
    for (const Sound& s : sounds)
    {
        if (s.kind != 2 || s.id != demo_sounds::kFootstepEffect)
            continue;
        ++steps;
        const size_t start = At(s.timeMs);
        if (start < span || start + span > rec.Frames())
            continue;
        const double beforeL = StepEnergy(rec.left, start - span, start);
        const double beforeR = StepEnergy(rec.right, start - span, start);
        const double afterL = StepEnergy(rec.left, start, start + span);
        const double afterR = StepEnergy(rec.right, start, start + span);
        double gl = 0.0, gr = 0.0;
        SideGains(s.volume, s.pan, gl, gr);
        const double alone = AttackEnergy(static_cast<int>(s.material), span) * (gl * gl + gr * gr);
        const double before = beforeL + beforeR, rise = afterL + afterR - before;
        if (alone < before)
        {
            ++masked;
            continue;
        }
        ++clear;
        if (rise >= 0.5 * alone)
            ++heard;
        else
            std::printf("  footstep at %u ms not heard (its attack added %.3g of the %.3g it adds alone)\n", s.timeMs,
                        rise, alone);
        // A sound starting in the same window moves the sides too: only a step alone in it shows its pan.
        bool aloneInWindow = true;
        for (const Sound& other : sounds)
            if (&other != &s && other.timeMs + 15 > s.timeMs && other.timeMs < s.timeMs + 15)
                aloneInWindow = false;
        if (std::fabs(s.pan) > 0.2 && aloneInWindow)
        {
            ++panned;
            const double grewL = afterL - beforeL, grewR = afterR - beforeR;
            if ((grewR - grewL > 0) == (s.pan > 0))
                ++following;
        }
    }
    std::snprintf(text, sizeof text,
                  "every traced footstep that the mix leaves room for is heard in its window (%u of %u; %u of the %u "
                  "traced masked by the mix)",
                  heard, clear, masked, steps);
    report(clear > 0 && heard == clear, text);
    std::snprintf(text, sizeof text, "the louder side follows the pan for %u of %u footsteps panned past 0.2 (%.0f %%)",
                  following, panned, panned ? 100.0 * following / panned : 0.0);
    report(following * 10 >= panned * 9, text);

    // 4. The quiet piece's fundamental in every second after the first, each time it plays.
    // Where a piece ends: the next piece's start, or the recording's end.
    auto pieceEnd = [&](unsigned fromMs)
    {
        for (const Sound& m : music)
            if (m.timeMs > fromMs)
                return std::min(At(m.timeMs), rec.Frames());
        return rec.Frames();
    };
    double fundamental = 0.0, menuFundamental = 0.0;
    for (const demo_sounds::MusicPiece& piece : demo_sounds::kMusic)
    {
        if (piece.name == std::string(demo_sounds::kMissionMusic[0]))
            fundamental = piece.fundamental;
        if (piece.name == std::string("menu"))
            menuFundamental = piece.fundamental;
    }
    unsigned plays = 0, seconds = 0, present = 0, menuHeard = 0;
    double weakest = 1e30, menuStrongest = 0.0;
    for (const Sound& m : music)
    {
        if (m.name != demo_sounds::kMissionMusic[0])
            continue;
        ++plays;
        const size_t end = pieceEnd(m.timeMs);
        for (size_t from = At(m.timeMs) + At(1000); from + At(1000) <= end; from += At(1000))
        {
            ++seconds;
            const double p = Prominence(rec, fundamental, from, from + At(1000));
            weakest = std::min(weakest, p);
            if (p > 10.0)
                ++present;
            const double menu = Prominence(rec, menuFundamental, from, from + At(1000));
            menuStrongest = std::max(menuStrongest, menu);
            if (menu > 10.0)
                ++menuHeard;
        }
    }
    if (plays == 0 || fundamental == 0.0)
        report(false, "the quiet music piece plays");
    else
    {
        std::snprintf(text, sizeof text,
                      "the quiet loop's fundamental (%.0f Hz) is present in every second after the first (%u of %u in "
                      "%u plays, weakest %.0fx its neighbours)",
                      fundamental, present, seconds, plays, seconds ? weakest : 0.0);
        report(seconds > 0 && present == seconds, text);
        // 6. The menu music gives way to the game's.
        std::snprintf(text, sizeof text,
                      "the menu music (%.0f Hz) is silent while the quiet loop plays (heard in %u of %u seconds, "
                      "strongest %.0fx its neighbours)",
                      menuFundamental, menuHeard, seconds, menuStrongest);
        report(menuHeard == 0, text);
    }

    // 5. The mill wheel, from its start until the next piece of music.
    const Sound* mill = nullptr;
    for (const Sound& s : sounds)
        if (s.kind == 1 && s.id == demo_sounds::kMillSound && !mill)
            mill = &s;
    if (!mill)
        report(false, "the mill wheel plays");
    else
    {
        const double p = Prominence(rec, demo_sounds::kMillTone, At(mill->timeMs), pieceEnd(mill->timeMs));
        std::snprintf(text, sizeof text, "the mill wheel is heard (its %.0f Hz creak %.0fx its neighbours)",
                      demo_sounds::kMillTone, p);
        report(p > 10.0, text);
    }

    std::printf("%s\n", ok ? "check_audio: all checks hold" : "check_audio: some checks failed");
    return ok ? 0 : 1;
}
