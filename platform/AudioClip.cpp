/*
 * Turns a sound stream or ready-made samples into a clip of interleaved 16-bit frames held in
 * memory. Loading reads the stream in blocks and converts the whole clip at once if its rate
 * differs from the output rate. Failure gives a null pointer, and the source's own rate, depth and
 * length are kept beside the result.
 */
#include "platform/AudioClip.h"

#include "platform/AudioFileStream.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>

namespace platform
{

namespace
{

struct StreamDeleter
{
    void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};

// SDL's converter, once over the whole clip; false when it fails.
bool Convert(std::vector<int16_t>& frames, uint32_t channels, uint32_t fromRate, uint32_t toRate)
{
    std::unique_ptr<SDL_AudioStream, StreamDeleter> stream(
        SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), static_cast<int>(fromRate), AUDIO_S16SYS,
                           static_cast<Uint8>(channels), static_cast<int>(toRate)));
    if (!stream)
        return false;
    // SDL counts in bytes, not samples. The flush makes the converter release the tail it holds
    // back for more input; without it the end of the clip would be missing.
    if (SDL_AudioStreamPut(stream.get(), frames.data(), static_cast<int>(frames.size() * sizeof(int16_t))) != 0 ||
        SDL_AudioStreamFlush(stream.get()) != 0)
        return false;
    std::vector<int16_t> out(static_cast<size_t>(SDL_AudioStreamAvailable(stream.get())) / sizeof(int16_t));
    const int got = SDL_AudioStreamGet(stream.get(), out.data(), static_cast<int>(out.size() * sizeof(int16_t)));
    if (got < 0)
        return false;
    // Cuts to what was really delivered, in whole frames: 7 stereo samples become 6.
    out.resize(static_cast<size_t>(got) / sizeof(int16_t) / channels * channels);
    frames.swap(out);
    return true;
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::Load(AudioFileStream& file, uint32_t outputRate)
{
    const uint32_t channels = file.Channels();
    const uint64_t expected = file.FrameCount();
    // The limit applies to the length after conversion: 44100 frames at 22050 Hz, played at 44100
    // Hz, count as 88200. The zero checks come first because the rate is a divisor.
    if (channels == 0 || expected == 0 || file.Rate() == 0 ||
        expected * outputRate / file.Rate() > kMaxFrames)
        return nullptr;
    // Block by block: a header may promise more frames than the file holds.
    std::vector<int16_t> frames;
    std::vector<int16_t> block(16384 * channels);
    uint64_t got = 0;
    while (got < expected)
    {
        const uint64_t want = std::min<uint64_t>(expected - got, block.size() / channels);
        const uint32_t n = file.Read(block.data(), static_cast<uint32_t>(want));
        if (n == 0)
            break;
        frames.insert(frames.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n * channels));
        got += n;
    }
    if (got == 0)
        return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->m_channels = channels;
    // Counts the frames actually read, before conversion, not the number the header promised.
    clip->m_sourceFrames = static_cast<uint32_t>(got);
    clip->m_sourceRate = file.Rate();
    clip->m_sourceBits = file.BitsPerSample();
    clip->m_rate = file.Rate();
    if (file.Rate() != outputRate)
    {
        if (!Convert(frames, channels, file.Rate(), outputRate) || frames.empty())
            return nullptr;
        clip->m_rate = outputRate;
    }
    clip->m_frames = std::move(frames);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromFrames(std::vector<int16_t> frames, uint32_t channels, uint32_t rate,
                                                 uint32_t bits)
{
    if (channels < 1 || channels > 2 || frames.size() < channels || rate == 0)
        return nullptr;
    auto clip = std::make_shared<AudioClip>();
    // Drops a trailing partial frame: 5 stereo samples become 4, which is 2 frames.
    frames.resize(frames.size() / channels * channels);
    clip->m_channels = channels;
    clip->m_rate = rate;
    clip->m_sourceFrames = static_cast<uint32_t>(frames.size() / channels);
    clip->m_sourceRate = rate;
    clip->m_sourceBits = bits;
    clip->m_frames = std::move(frames);
    return clip;
}

} // namespace platform
