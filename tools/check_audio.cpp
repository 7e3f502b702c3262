// Checks a recording of the game's sound against the sound trace of the same run: the recording
// is SDL's disk driver file (44,100 Hz, stereo, signed 16-bit), the trace run_level's
// --sound-trace output. It prints one line per check and ends with code 0 when all hold:
//   - the mix is not silent;
//   - every traced footstep is heard in its window (its attack stands out of what came before);
//   - the side that is louder follows the traced pan where |pan| > 0.2, for 90 % of the steps;
//   - the quiet music piece's fundamental is present in every second after the first;
//   - the mill wheel's creak is heard.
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
    unsigned steps = 0, heard = 0, panned = 0, following = 0;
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
        if (afterL + afterR > 2.0 * (beforeL + beforeR) + 1.0)
            ++heard;
        else
            std::printf("  footstep at %u ms not heard (%.3g against %.3g)\n", s.timeMs, afterL + afterR,
                        beforeL + beforeR);
        if (std::fabs(s.pan) > 0.2)
        {
            ++panned;
            const double grewL = afterL - beforeL, grewR = afterR - beforeR;
            if ((grewR - grewL > 0) == (s.pan > 0))
                ++following;
        }
    }
    std::snprintf(text, sizeof text, "every traced footstep is heard in its window (%u of %u)", heard, steps);
    report(steps > 0 && heard == steps, text);
    std::snprintf(text, sizeof text, "the louder side follows the pan for %u of %u footsteps panned past 0.2 (%.0f %%)",
                  following, panned, panned ? 100.0 * following / panned : 0.0);
    report(panned > 0 && following * 10 >= panned * 9, text);

    // 4. The quiet piece's fundamental in every second after the first.
    const Sound* quiet = nullptr;
    for (const Sound& m : music)
        if (m.name == demo_sounds::kMissionMusic[0])
            quiet = &m;
    double fundamental = 0.0;
    for (const demo_sounds::MusicPiece& piece : demo_sounds::kMusic)
        if (quiet && quiet->name == piece.name)
            fundamental = piece.fundamental;
    if (!quiet || fundamental == 0.0)
        report(false, "the quiet music piece plays");
    else
    {
        const size_t first = At(quiet->timeMs) + At(1000);
        unsigned seconds = 0, present = 0;
        double weakest = 1e30;
        for (size_t from = first; from + At(1000) <= rec.Frames(); from += At(1000))
        {
            ++seconds;
            const double p = Prominence(rec, fundamental, from, from + At(1000));
            weakest = std::min(weakest, p);
            if (p > 10.0)
                ++present;
        }
        std::snprintf(text, sizeof text,
                      "the quiet loop's fundamental (%.0f Hz) is present in every second after the first (%u of %u, "
                      "weakest %.0fx its neighbours)",
                      fundamental, present, seconds, seconds ? weakest : 0.0);
        report(seconds > 0 && present == seconds, text);
    }

    // 5. The mill wheel.
    const Sound* mill = nullptr;
    for (const Sound& s : sounds)
        if (s.kind == 1 && s.id == demo_sounds::kMillSound && !mill)
            mill = &s;
    if (!mill)
        report(false, "the mill wheel plays");
    else
    {
        const double p = Prominence(rec, demo_sounds::kMillTone, At(mill->timeMs), rec.Frames());
        std::snprintf(text, sizeof text, "the mill wheel is heard (its %.0f Hz creak %.0fx its neighbours)",
                      demo_sounds::kMillTone, p);
        report(p > 10.0, text);
    }

    std::printf("%s\n", ok ? "check_audio: all checks hold" : "check_audio: some checks failed");
    return ok ? 0 : 1;
}
