/*
 * Keeps pushed sound as interleaved samples in one deque, which Push fills at the back and Read
 * drains from the front. Both hold the stream's own lock, as do the getters. Callers count in
 * frames, the deque in samples, and the current channel count converts between them.
 */
#include "platform/AudioPushStream.h"

#include <algorithm>

namespace platform
{

// A channel count of at least 1 keeps the divisions in Queued and Read valid.
AudioPushStream::AudioPushStream(uint32_t channels, uint32_t rate)
    : m_channels(std::clamp<uint32_t>(channels, 1, 2)), m_rate(std::max<uint32_t>(rate, 1))
{
}

void AudioPushStream::Push(const int16_t* samples, uint32_t frames, uint32_t channels, uint32_t rate)
{
    if (!samples || channels < 1 || channels > 2 || rate == 0)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (channels != m_channels || rate != m_rate)
    {
        m_samples.clear();
        m_channels = channels;
        m_rate = rate;
    }
    m_samples.insert(m_samples.end(), samples, samples + static_cast<size_t>(frames) * channels);
    // Counted in samples: 44,100 Hz stereo allows 882,000.
    const size_t limit = static_cast<size_t>(m_rate) * 10 * m_channels;
    if (m_samples.size() > limit)
        m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(m_samples.size() - limit));
}

uint32_t AudioPushStream::Queued() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<uint32_t>(m_samples.size() / m_channels);
}

uint32_t AudioPushStream::Channels() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_channels;
}

uint32_t AudioPushStream::Rate() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_rate;
}

uint32_t AudioPushStream::Read(int16_t* out, uint32_t frames)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Whole frames only: 5 frames asked with 6 stereo samples queued copies 6 samples and returns
    // 3.
    const size_t n = std::min<size_t>(frames, m_samples.size() / m_channels) * m_channels;
    std::copy(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(n), out);
    m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<uint32_t>(n / m_channels);
}

} // namespace platform
