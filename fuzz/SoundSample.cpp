// Sample and stream files: decoding and the one conversion to the output rate.
#include "fuzz/FuzzTarget.h"

#include "platform/AudioClip.h"
#include "platform/AudioFileStream.h"
#include "platform/AudioMemorySource.h"

#include <memory>
#include <tuple>

// Opens the input as an audio file from memory and decodes it twice: once whole through
// AudioClip::Load at 44,100 Hz, then block by block until Read returns nothing more. Input that
// does not open ends there. The seeds are small WAV files built by hand, one below the output rate
// and one at it.
void FuzzOneInput(const uint8_t* data, size_t size)
{
    platform::AudioFileStream file;
    if (!file.Open(std::make_unique<platform::AudioMemorySource>(data, size)))
        return;
    platform::AudioClip::Load(file, 44100);
    // Load has already read from this stream, so it must be rewound for the second pass to start
    // at the beginning.
    file.Seek(0);
    int16_t block[512];
    while (file.Read(block, 256) > 0)
    {
    }
}

std::vector<std::string> FuzzSeeds()
{
    // A short mono 8-bit file at 11,025 Hz and a stereo 16-bit one at 44,100 Hz.
    std::vector<std::string> seeds;
    for (const auto& [rate, channels, bits] : {std::tuple<uint32_t, uint16_t, uint16_t>{11025, 1, 8}, {44100, 2, 16}})
    {
        // 64 frames make 64 * 1 * 8 / 8 = 64 bytes for the first file and 64 * 2 * 16 / 8 = 256
        // for the second.
        const uint32_t frames = 64, bytes = frames * channels * bits / 8;
        std::string out;
        auto u32 = [&out](uint32_t v)
        {
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<char>(v >> (8 * i)));
        };
        auto u16 = [&out](uint16_t v)
        {
            out.push_back(static_cast<char>(v));
            out.push_back(static_cast<char>(v >> 8));
        };
        out += "RIFF";
        // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk
        // and 8 for the data header make 36, plus the samples.
        u32(36 + bytes);
        out += "WAVEfmt ";
        u32(16);
        u16(1);
        u16(channels);
        u32(rate);
        u32(rate * channels * bits / 8);
        u16(static_cast<uint16_t>(channels * bits / 8));
        u16(bits);
        out += "data";
        u32(bytes);
        for (uint32_t i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>(i * 13));
        seeds.push_back(out);
    }
    return seeds;
}
