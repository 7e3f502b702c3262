// Checks a recording of the game's sound against the sound trace of the same run: the recording
// is SDL's disk driver file (44,100 Hz, stereo, signed 16-bit), the trace run_level's
// --sound-trace output. It prints one line per check and ends with code 0 when all hold:
//   - the mix is not silent, and no quarter second of it is: every screen of the demo has its sound;
//   - no sample reaches full scale (the mixer's limiter keeps the loudest moments below it);
//   - every traced footstep that the mix leaves room for is heard: the recording, projected on the
//     demo footstep sample at the step's start and traced volume and pan, holds at least half of
//     what the step adds alone. A step that the rest of the mix could match or hide by chance (its
//     share under five times what the mix adds to the projection where the step is not) is masked
//     and only counted;
//   - the side that is louder follows the traced pan where |pan| > 0.2, for 90 % of the heard
//     steps that start alone in their 15 ms (when any of them is panned so far);
//   - the quiet music piece's fundamental is present in every second after the first, each time
//     it plays, until the next piece starts;
//   - the menu music is silent meanwhile (it gives way when a game runs);
//   - the mill wheel's creak is heard while its level plays.
// The trace may hold several games (run_game's): each music piece and the mill are judged until
// the next piece starts.
//
//   check_audio <recording.raw> <trace.txt>

#include "tools/DemoSounds.h"

#include <algorithm>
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

// The demo data's footstep sample of a material at the output rate, as the mixer plays it (linear
// between the file's 16-bit frames).
const std::vector<double>& FootstepAtOutputRate(int material)
{
    static std::vector<double> cached[9];
    if (material < 0 || material >= 9)
        material = 1;
    std::vector<double>& out = cached[material];
    if (!out.empty())
        return out;
    const demo_sounds::Wave wave = demo_sounds::Footstep(material);
    auto frame = [&wave](size_t k)
    { return k < wave.samples.size() ? std::round(std::clamp(wave.samples[k], -1.0f, 1.0f) * 32767.0) : 0.0; };
    const size_t span = static_cast<size_t>(static_cast<double>(wave.samples.size()) * kRate / wave.rate);
    for (size_t i = 0; i < span; ++i)
    {
        const double at = static_cast<double>(i) * wave.rate / kRate;
        const size_t k = static_cast<size_t>(at);
        out.push_back(frame(k) + (frame(k + 1) - frame(k)) * (at - static_cast<double>(k)));
    }
    return out;
}

// A footstep held against the mix by its own sample (a matched filter): the recording from the
// step's start, both sides weighted by their traced gains, projected on the sample, both taken as
// their first differences so that the music's low notes weigh little. A step that plays adds its
// whole energy to the projection; the rest of the mix adds only what happens to resemble the
// sample, which the same projection shows where the step is not: at 16 starts 150 to 450 ms before
// it (their median size, which another footfall among them does not move). The start is searched
// a few frames either side of the traced one, where the converter's delay may put it.
struct StepMatch
{
    double expected = 0.0; // what the step adds to the projection
    double found = 0.0;    // the projection at the best start
    double noise = 0.0;    // what the rest of the mix adds by chance
    double left = 0.0, right = 0.0; // each side's projection at the best start
};

StepMatch MatchStep(const Recording& rec, size_t start, int material, double gl, double gr)
{
    const std::vector<double>& ref = FootstepAtOutputRate(material);
    std::vector<double> slope(ref.size());
    double refEnergy = 0.0;
    for (size_t i = 0; i < ref.size(); ++i)
    {
        slope[i] = ref[i] - (i > 0 ? ref[i - 1] : 0.0);
        refEnergy += slope[i] * slope[i];
    }
    auto project = [&](size_t from, double& cl, double& cr)
    {
        cl = cr = 0.0;
        for (size_t i = 0; i < slope.size() && from + i < rec.Frames(); ++i)
        {
            const size_t at = from + i;
            const double dl = at > 0 ? rec.left[at] - rec.left[at - 1] : rec.left[at];
            const double dr = at > 0 ? rec.right[at] - rec.right[at - 1] : rec.right[at];
            cl += dl * slope[i];
            cr += dr * slope[i];
        }
        return gl * cl + gr * cr;
    };
    StepMatch m;
    m.expected = (gl * gl + gr * gr) * refEnergy;
    constexpr size_t kSearch = 88; // 2 ms
    m.found = -1e300;
    for (size_t from = start > kSearch ? start - kSearch : 0; from <= start + kSearch; ++from)
    {
        double cl = 0.0, cr = 0.0;
        const double c = project(from, cl, cr);
        if (c > m.found)
        {
            m.found = c;
            m.left = cl;
            m.right = cr;
        }
    }
    std::vector<double> elsewhere;
    for (unsigned ms = 150; ms <= 450; ms += 20)
        if (start >= At(ms))
        {
            double cl = 0.0, cr = 0.0;
            elsewhere.push_back(std::fabs(project(start - At(ms), cl, cr)));
        }
    if (!elsewhere.empty())
    {
        std::nth_element(elsewhere.begin(), elsewhere.begin() + elsewhere.size() / 2, elsewhere.end());
        m.noise = elsewhere[elsewhere.size() / 2] * 1.48; // a median absolute value, as a deviation
    }
    return m;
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
    // Quarter seconds from the start; a last part shorter than that is left out.
    double quietest = 1e30;
    size_t quietAt = 0, silentQuarters = 0, fullScale = 0;
    const size_t quarter = At(250);
    for (size_t from = 0; from + quarter <= rec.Frames(); from += quarter)
    {
        double e = 0.0;
        for (size_t i = from; i < from + quarter; ++i)
            e += rec.left[i] * rec.left[i] + rec.right[i] * rec.right[i];
        const double quarterRms = std::sqrt(e / (2.0 * static_cast<double>(quarter)));
        if (quarterRms < quietest)
        {
            quietest = quarterRms;
            quietAt = from;
        }
        if (quarterRms < 20.0)
            ++silentQuarters;
    }
    std::snprintf(text, sizeof text,
                  "no quarter second is silent (%zu silent; the quietest, at %.2f s, rms %.0f)", silentQuarters,
                  static_cast<double>(quietAt) / kRate, quietest);
    report(silentQuarters == 0, text);
    double peak = 0.0;
    for (size_t i = 0; i < rec.Frames(); ++i)
    {
        for (double v : {rec.left[i], rec.right[i]})
        {
            peak = std::max(peak, std::fabs(v));
            if (v >= 32767.0 || v <= -32768.0)
                ++fullScale;
        }
    }
    std::snprintf(text, sizeof text, "no sample reaches full scale (%zu do; the peak is %.0f)", fullScale, peak);
    report(fullScale == 0, text);

    // 2-3. Footsteps: each held against its own sample; a step the mix could hide by chance (its
    // share under five times what the rest adds) is counted as masked: at five, the rest moves the
    // projection by a fifth of the step's share, so a step that plays stays well above half of it
    // and a missing one well below. The side whose projection is larger follows the pan.
    unsigned steps = 0, clear = 0, masked = 0, heard = 0, panned = 0, following = 0;
    for (const Sound& s : sounds)
    {
        if (s.kind != 2 || s.id != demo_sounds::kFootstepEffect)
            continue;
        ++steps;
        const size_t start = At(s.timeMs);
        if (start + FootstepAtOutputRate(static_cast<int>(s.material)).size() > rec.Frames())
            continue;
        double gl = 0.0, gr = 0.0;
        SideGains(s.volume, s.pan, gl, gr);
        const StepMatch m = MatchStep(rec, start, static_cast<int>(s.material), gl, gr);
        if (m.expected < 5.0 * m.noise)
        {
            ++masked;
            continue;
        }
        ++clear;
        if (m.found >= 0.5 * m.expected)
            ++heard;
        else
            std::printf("  footstep at %u ms not heard (%.2f of what it adds alone)\n", s.timeMs,
                        m.found / m.expected);
        // Another step starting in the same window of the same sample moves the sides too.
        bool aloneInWindow = true;
        for (const Sound& other : sounds)
            if (&other != &s && other.timeMs + 15 > s.timeMs && other.timeMs < s.timeMs + 15)
                aloneInWindow = false;
        if (std::fabs(s.pan) > 0.2 && aloneInWindow && m.found >= 0.5 * m.expected)
        {
            ++panned;
            if ((m.right > m.left) == (s.pan > 0))
                ++following;
        }
    }
    std::snprintf(text, sizeof text,
                  "every traced footstep that the mix leaves room for is heard (%u of %u; %u of the %u traced masked "
                  "by the mix)",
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
