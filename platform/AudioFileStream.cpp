/*
 * Decodes a sound file to 16-bit frames through libsndfile, which reaches the bytes by the Virtual
 * callbacks and the byte source behind them. Read and Seek refuse until Open has succeeded.
 * Position and length are counted in frames, and Read stops at the length found by Open.
 */
#include "platform/AudioFileStream.h"

#include <sndfile.h>

namespace platform
{

struct AudioFileStream::State
{
    std::unique_ptr<AudioByteSource> source;
    SNDFILE* file = nullptr;
    uint64_t position = 0;

    // The file is closed in the body, while the source its callbacks use still exists; the members
    // go afterwards.
    ~State()
    {
        if (file)
            sf_close(file);
    }
};

namespace
{

AudioByteSource& SourceOf(void* user)
{
    return *static_cast<AudioByteSource*>(user);
}

sf_count_t VirtualSize(void* user)
{
    return SourceOf(user).Size();
}

sf_count_t VirtualSeek(sf_count_t offset, int whence, void* user)
{
    // The byte source counts 0 for the start, 1 for the current position and 2 for the end.
    return SourceOf(user).Seek(offset, whence == SEEK_SET ? 0 : whence == SEEK_CUR ? 1 : 2);
}

sf_count_t VirtualRead(void* buffer, sf_count_t count, void* user)
{
    return SourceOf(user).Read(buffer, count);
}

sf_count_t VirtualWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t VirtualTell(void* user)
{
    return SourceOf(user).Tell();
}

} // namespace

AudioFileStream::AudioFileStream() = default;
AudioFileStream::~AudioFileStream() = default;

bool AudioFileStream::Open(std::unique_ptr<AudioByteSource> source)
{
    m_state.reset();
    if (!source)
        return false;
    auto state = std::make_unique<State>();
    state->source = std::move(source);
    SF_VIRTUAL_IO io = {VirtualSize, VirtualSeek, VirtualRead, VirtualWrite, VirtualTell};
    SF_INFO info = {};
    // The callbacks get this raw pointer back as 'user'. It stays good when state moves into
    // m_state, as the source itself does not move.
    state->file = sf_open_virtual(&io, SFM_READ, &info, state->source.get());
    if (!state->file)
        return false;
    // Checked before m_state is set, so a refused file leaves the stream closed.
    if (info.channels < 1 || info.channels > 2 || info.samplerate < 1 ||
        static_cast<uint32_t>(info.samplerate) > kMaxRate || info.frames < 0 ||
        static_cast<uint64_t>(info.frames) > kMaxFrames)
        return false;
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    m_bits = subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8 ? 8 : 16;
    m_channels = static_cast<uint32_t>(info.channels);
    m_rate = static_cast<uint32_t>(info.samplerate);
    m_frames = static_cast<uint64_t>(info.frames);
    m_state = std::move(state);
    return true;
}

uint32_t AudioFileStream::Read(int16_t* out, uint32_t frames)
{
    if (!m_state || m_state->position >= m_frames)
        return 0;
    const uint64_t left = m_frames - m_state->position;
    // With 1000 frames and position 900, a request for 256 becomes 100.
    const sf_count_t wanted = static_cast<sf_count_t>(frames < left ? frames : left);
    const sf_count_t got = sf_readf_short(m_state->file, out, wanted);
    if (got <= 0)
        return 0;
    m_state->position += static_cast<uint64_t>(got);
    return static_cast<uint32_t>(got);
}

bool AudioFileStream::Seek(uint64_t frame)
{
    // The end itself may be sought; the next Read then gives 0.
    if (!m_state || frame > m_frames)
        return false;
    if (sf_seek(m_state->file, static_cast<sf_count_t>(frame), SEEK_SET) < 0)
        return false;
    m_state->position = frame;
    return true;
}

} // namespace platform
