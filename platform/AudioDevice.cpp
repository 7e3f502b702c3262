#include "platform/AudioDevice.h"

#include "platform/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace platform
{

namespace
{

// Two seconds of stereo samples.
constexpr size_t kQueueLimit = 2 * AudioDevice::kRate * 2;

bool StartSubsystem()
{
    return SDL_WasInit(SDL_INIT_AUDIO) != 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

} // namespace

AudioDevice::~AudioDevice()
{
    Close();
}

std::vector<std::string> AudioDevice::ListOutputDevices()
{
    std::vector<std::string> names;
    const bool started = SDL_WasInit(SDL_INIT_AUDIO) == 0;
    if (!StartSubsystem())
        return names;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 0))
            names.emplace_back(name);
    if (started)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

bool AudioDevice::Open(const std::string& name, AudioMixer* mixer, bool lockstep, std::string& error)
{
    Close();
    if (!StartSubsystem())
    {
        error = SDL_GetError();
        return false;
    }
    m_subsystem = true;
    m_mixer = mixer;
    m_lockstep = lockstep;
    m_released = false;
    m_delivered = 0;
    m_leadBytes = 0;
    m_filled = 0;
    m_bufferFrames = 0;
    m_queue.clear();
    SDL_AudioSpec wanted = {};
    wanted.freq = static_cast<int>(kRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained = {};
    m_device = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &wanted, &obtained, 0);
    if (m_device == 0)
    {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystem = false;
        return false;
    }
    m_diskFile.clear();
    if (const char* driver = SDL_GetCurrentAudioDriver(); driver && std::strcmp(driver, "disk") == 0)
    {
        const char* file = std::getenv("SDL_DISKAUDIOFILE");
        m_diskFile = file && *file ? file : "sdlaudio.raw";
    }
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void AudioDevice::Close()
{
    if (m_device != 0)
    {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            // Into a file, everything queued is written before the device lets go.
            if (m_lockstep && !m_diskFile.empty())
                m_ready.wait_for(lock, std::chrono::seconds(2), [this] { return m_queue.empty(); });
            m_released = true;
        }
        m_ready.notify_all();
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
        if (m_lockstep && !m_diskFile.empty())
            TrimDiskFile();
    }
    if (m_subsystem)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystem = false;
    }
    m_queue.clear();
}

// The disk driver writes silence of its own, without asking for it, while the device is paused:
// before the first buffer, and once more at the close when the thread comes round before it sees
// the end. The file keeps only the frames the game queued: the buffers asked for come after n
// buffers of silence, n being what the file holds beyond them, or n - 1 when the close added one.
// The latter shows as sound in the buffer before the n-th, unless the file already held n buffers
// at the first request.
void AudioDevice::TrimDiskFile()
{
    constexpr uint64_t kFrameBytes = 2 * sizeof(int16_t);
    std::error_code error;
    const uint64_t fileFrames = std::filesystem::file_size(m_diskFile, error) / kFrameBytes;
    if (error)
        return;
    std::vector<char> bytes(fileFrames * kFrameBytes);
    {
        std::ifstream in(m_diskFile, std::ios::binary);
        if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            return;
    }
    uint64_t lead = fileFrames > m_filled ? fileFrames - m_filled : 0;
    if (m_bufferFrames != 0 && lead >= m_bufferFrames && m_leadBytes / kFrameBytes < lead)
    {
        const uint64_t earlier = lead - m_bufferFrames;
        if (std::any_of(bytes.begin() + static_cast<std::ptrdiff_t>(earlier * kFrameBytes),
                        bytes.begin() + static_cast<std::ptrdiff_t>(lead * kFrameBytes), [](char b) { return b != 0; }))
            lead = earlier;
    }
    const uint64_t kept = std::min(m_delivered, fileFrames - lead);
    std::ofstream out(m_diskFile, std::ios::binary | std::ios::trunc);
    out.write(bytes.data() + lead * kFrameBytes, static_cast<std::streamsize>(kept * kFrameBytes));
}

void AudioDevice::Queue(const int16_t* frames, uint32_t count)
{
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // Into a file nothing may be lost: the game waits for the writer's thread, which a busy
        // machine can leave seconds behind, rather than drop what it has not yet written.
        if (m_lockstep && !m_diskFile.empty())
            m_ready.wait_for(lock, std::chrono::seconds(5), [&] {
                return m_released || m_queue.size() + static_cast<size_t>(count) * 2 <= kQueueLimit;
            });
        m_queue.insert(m_queue.end(), frames, frames + static_cast<size_t>(count) * 2);
        if (m_queue.size() > kQueueLimit)
            m_queue.erase(m_queue.begin(),
                          m_queue.begin() + static_cast<std::ptrdiff_t>(m_queue.size() - kQueueLimit));
    }
    m_ready.notify_all();
}

uint64_t AudioDevice::GetDeliveredFrames() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_delivered;
}

void AudioDevice::Callback(void* user, uint8_t* stream, int length)
{
    static_cast<AudioDevice*>(user)->Fill(reinterpret_cast<int16_t*>(stream),
                                          static_cast<uint32_t>(length) / (2 * sizeof(int16_t)));
}

void AudioDevice::Fill(int16_t* out, uint32_t frames)
{
    if (!m_lockstep)
    {
        if (m_mixer)
            m_mixer->Mix(out, frames);
        else
            std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
        return;
    }
    size_t wanted = static_cast<size_t>(frames) * 2;
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_filled == 0)
    {
        m_bufferFrames = frames;
        std::error_code error;
        if (!m_diskFile.empty())
            m_leadBytes = std::filesystem::file_size(m_diskFile, error);
        if (error)
            m_leadBytes = 0;
    }
    m_filled += frames;
    while (wanted > 0)
    {
        m_ready.wait(lock, [this] { return m_released || !m_queue.empty(); });
        if (m_queue.empty())
            break;
        const size_t n = std::min(wanted, m_queue.size());
        std::copy(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(n), out);
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(n));
        out += n;
        wanted -= n;
        m_delivered += n / 2;
        m_ready.notify_all();
    }
    std::memset(out, 0, wanted * sizeof(int16_t));
}

} // namespace platform
