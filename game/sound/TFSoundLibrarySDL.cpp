/*
 * Plays the game's sounds through a platform mixer that the output device is given when Init opens
 * it. Samples and streams sit in two maps keyed by handles from one counter, and a channel handle
 * joins a mixer channel index with a per-channel play count. Playing needs a successful Init;
 * calls on channels turn the handle into an index first and fail when there is no mixer. A stopped
 * stream remembers its frame, so time queries and the next play go on from there. In lockstep,
 * Advance does the mixing on the caller's thread.
 */
#include "game/sound/TFSoundLibrarySDL.h"

#include "game/sound/TFSoundFileSource.h"
#include "platform/AudioClip.h"
#include "platform/AudioFileStream.h"
#include "platform/AudioMixer.h"
#include "platform/AudioPushStream.h"
#include "platform/Clock.h"

#include <algorithm>

namespace
{

// Frames mixed at a time in lockstep.
constexpr u32 kLockstepBlock = 4096;

// Pins values to the byte range before narrowing, so 300 becomes 255 instead of wrapping to 44,
// and -5 becomes 0.
u8 Clamp255(i32 value)
{
    return static_cast<u8>(std::clamp(value, 0, 255));
}

// Shared by samples and streams; null when the path cannot be opened or its content is not
// readable as audio, which both callers turn into handle 0.
std::shared_ptr<platform::AudioFileStream> OpenFile(const std::string& path)
{
    auto source = std::make_unique<TFSoundFileSource>();
    if (!source->Open(path))
        return nullptr;
    auto file = std::make_shared<platform::AudioFileStream>();
    if (!file->Open(std::move(source)))
        return nullptr;
    return file;
}

} // namespace

TFSoundLibrarySDL::TFSoundLibrarySDL(bool lockstep) : m_lockstep(lockstep)
{
}

TFSoundLibrarySDL::~TFSoundLibrarySDL()
{
    Close();
}

const std::vector<std::string>& TFSoundLibrarySDL::Drivers()
{
    // The list is built once and then kept, so a driver number means the same device for the
    // object's whole life.
    if (!m_driversListed)
    {
        m_drivers = {"Default output"};
        for (const std::string& name : platform::AudioDevice::ListOutputDevices())
            m_drivers.push_back(name.empty() ? "Output device" : name);
        m_driversListed = true;
    }
    return m_drivers;
}

// Only stores the choice: an open device stays as it is until the next Init.
bool TFSoundLibrarySDL::SetDriver(i32 driver)
{
    if (driver < 0 || driver >= GetNumDrivers())
        return false;
    m_driver = driver;
    return true;
}

bool TFSoundLibrarySDL::SetMixer(i32 mixer)
{
    // 4 is the quality mixer, 0 the library's default.
    m_highQuality = mixer != 0;
    // Before Init there is no mixer yet; the stored flag is applied when Init creates one.
    if (m_mixer)
        m_mixer->SetHighQuality(m_highQuality);
    return true;
}

bool TFSoundLibrarySDL::Init(i32 rate, i32 channels, u32)
{
    // A repeated Init starts from nothing: samples and streams loaded before it are gone. The
    // handle counter is not reset, so their old handles do not match newly loaded ones.
    Close();
    // Nothing here converts to another output rate, so only the mixer's own is accepted. The
    // channel limit keeps each index within the handle's low 12 bits.
    if (rate != static_cast<i32>(platform::AudioMixer::kOutputRate) || channels < 1 ||
        channels > TFSoundLibrary::kChannelMask)
        return false;
    m_mixer = std::make_unique<platform::AudioMixer>(static_cast<u32>(channels));
    m_mixer->SetHighQuality(m_highQuality);
    m_generations.assign(static_cast<size_t>(channels), 0);
    // Entry 0 is a label for the list, not a device name, so an empty name is passed for it.
    const std::string name = m_driver == 0 ? std::string() : Drivers()[static_cast<size_t>(m_driver)];
    if (!m_device.Open(name, m_mixer.get(), m_lockstep, m_lastError))
    {
        // A missing mixer is how the other methods know that the library is not initialised.
        m_mixer.reset();
        return false;
    }
    m_startTick = platform::Clock::TickCount();
    m_mixedFrames = 0;
    return true;
}

void TFSoundLibrarySDL::Close()
{
    // The device was given a raw pointer to the mixer, so it closes first and the mixer goes last.
    // Calling this twice does no harm, which Init and the destructor rely on.
    m_device.Close();
    m_streams.clear();
    m_samples.clear();
    m_movie.reset();
    m_movieChannel = -1;
    m_mixer.reset();
}

i32 TFSoundLibrarySDL::GetNumDrivers()
{
    return static_cast<i32>(Drivers().size());
}

std::string TFSoundLibrarySDL::GetDriverName(i32 driver)
{
    if (driver < 0 || driver >= GetNumDrivers())
        return std::string();
    return Drivers()[static_cast<size_t>(driver)];
}

bool TFSoundLibrarySDL::GetDriverCaps(i32 driver, u32& caps)
{
    caps = 0;
    return driver >= 0 && driver < GetNumDrivers();
}

i32 TFSoundLibrarySDL::GetMaxChannels()
{
    return m_mixer ? static_cast<i32>(m_mixer->GetChannelCount()) : 0;
}

u32 TFSoundLibrarySDL::SampleLoad(i32, const std::string& path, u32 mode)
{
    std::shared_ptr<platform::AudioFileStream> file = OpenFile(path);
    if (!file)
        return 0;
    Sample sample;
    sample.clip = platform::AudioClip::Load(*file, platform::AudioMixer::kOutputRate);
    if (!sample.clip)
        return 0;
    // Only the loop bits of the request are kept; width and channels come from the file. A 16-bit
    // mono file asked to loop gets 0x2 | 0x10 | 0x20 = 0x32.
    sample.mode = (mode & (kLoopOff | kLoopNormal)) | (sample.clip->SourceBits() == 16 ? k16Bits : 0) |
                  (sample.clip->Channels() == 2 ? kStereo : kMono);
    // Counting starts at 1, which leaves 0 free to mean failure.
    const u32 handle = m_nextHandle++;
    m_samples[handle] = std::move(sample);
    return handle;
}

u32 TFSoundLibrarySDL::SampleGetMode(u32 sample)
{
    auto it = m_samples.find(sample);
    return it == m_samples.end() ? 0 : it->second.mode;
}

u32 TFSoundLibrarySDL::SampleGetLength(u32 sample)
{
    auto it = m_samples.find(sample);
    return it == m_samples.end() ? 0 : it->second.clip->SourceFrames();
}

bool TFSoundLibrarySDL::SampleGetDefaults(u32 sample, i32& frequency)
{
    auto it = m_samples.find(sample);
    if (it == m_samples.end())
        return false;
    frequency = static_cast<i32>(it->second.clip->SourceRate());
    return true;
}

void TFSoundLibrarySDL::SampleFree(u32 sample)
{
    m_samples.erase(sample);
}

i32 TFSoundLibrarySDL::Index(i32 channel) const
{
    // Negative values must go before the mask: -1 & 0xFFF would be 4095. A result of 0 or more
    // also tells the callers that the mixer exists.
    if (!m_mixer || channel < 0)
        return -1;
    // The play count is dropped, so a full handle and a bare index reach the same channel: 0x3005
    // and 5 both give 5.
    const i32 index = channel & kChannelMask;
    return index < static_cast<i32>(m_mixer->GetChannelCount()) ? index : -1;
}

i32 TFSoundLibrarySDL::PlaySoundEx(i32 channel, u32 sample, bool paused, i32 priority)
{
    auto it = m_samples.find(sample);
    if (!m_mixer || it == m_samples.end())
        return -1;
    const i32 wanted = channel < 0 ? -1 : Index(channel);
    // A channel asked for by number but out of range fails; it does not fall back to a free one.
    if (channel >= 0 && wanted < 0)
        return -1;
    const int chosen =
        m_mixer->PlayClip(wanted, it->second.clip, (it->second.mode & kLoopNormal) != 0, paused, Clamp255(priority));
    if (chosen < 0)
        return -1;
    // The count is cut to 20 bits to fit above the 12-bit index. The first play on channel 5 gives
    // (1 << 12) | 5 = 4101.
    const u32 generation = ++m_generations[static_cast<size_t>(chosen)] & 0xFFFFF;
    return static_cast<i32>((generation << 12) | static_cast<u32>(chosen));
}

bool TFSoundLibrarySDL::SetPaused(i32 channel, bool paused)
{
    if (!m_mixer)
        return false;
    // Both special values are negative, so they are handled before Index, which would reject them.
    if (channel == kWholeOutput)
    {
        m_mixer->SetOutputPaused(paused);
        return true;
    }
    if (channel == kAllChannels)
    {
        m_mixer->SetAllPaused(paused);
        return true;
    }
    const i32 index = Index(channel);
    return index >= 0 && m_mixer->SetPaused(index, paused);
}

bool TFSoundLibrarySDL::SetCurrentPosition(i32 channel, u32 position)
{
    const i32 index = Index(channel);
    if (index < 0)
        return false;
    const platform::AudioClip* clip = m_mixer->GetClip(index);
    if (!clip)
        return false;
    // The game counts in the sample's own frames; the clip holds them at the output rate.
    const u64 frame = static_cast<u64>(position) * clip->Rate() / clip->SourceRate();
    // A position past the end lands on the last frame. For a 22050 Hz sample held at 44100 Hz,
    // position 1000 becomes frame 2000.
    return m_mixer->SetPosition(index, std::min<u64>(frame, clip->FrameCount() - 1));
}

bool TFSoundLibrarySDL::SetVolume(i32 channel, i32 volume)
{
    const i32 index = Index(channel);
    return index >= 0 && m_mixer->SetVolume(index, Clamp255(volume));
}

bool TFSoundLibrarySDL::SetPan(i32 channel, i32 pan)
{
    const i32 index = Index(channel);
    return index >= 0 && m_mixer->SetPan(index, Clamp255(pan));
}

bool TFSoundLibrarySDL::SetPriority(i32 channel, i32 priority)
{
    const i32 index = Index(channel);
    return index >= 0 && m_mixer->SetPriority(index, Clamp255(priority));
}

bool TFSoundLibrarySDL::StopSound(i32 channel)
{
    const i32 index = Index(channel);
    return index >= 0 && m_mixer->Stop(index);
}

bool TFSoundLibrarySDL::IsPlaying(i32 channel)
{
    const i32 index = Index(channel);
    return index >= 0 && m_mixer->IsPlaying(index);
}

bool TFSoundLibrarySDL::GetCurrentLevels(i32 channel, float& left, float& right)
{
    const i32 index = Index(channel);
    return index >= 0 && m_mixer->GetLevels(index, left, right);
}

u32 TFSoundLibrarySDL::StreamOpenFile(const std::string& path, u32 mode)
{
    if (!m_mixer)
        return 0;
    Stream stream;
    stream.source = OpenFile(path);
    if (!stream.source)
        return 0;
    stream.mode = mode;
    const u32 handle = m_nextHandle++;
    m_streams[handle] = std::move(stream);
    return handle;
}

i32 TFSoundLibrarySDL::PlayingChannel(const Stream& stream) const
{
    // The mixer may have given the channel to another sound since this stream started, so the
    // stored number counts only while the mixer still holds this stream's source there.
    if (!m_mixer || stream.channel < 0 || m_mixer->GetStream(stream.channel) != stream.source.get())
        return -1;
    return stream.channel;
}

i32 TFSoundLibrarySDL::StreamGetLengthMs(u32 stream)
{
    auto it = m_streams.find(stream);
    if (it == m_streams.end())
        return 0;
    const platform::AudioFileStream& source = *it->second.source;
    // Multiplying before dividing keeps the milliseconds: 66150 frames at 44100 Hz give 1500.
    return static_cast<i32>(source.FrameCount() * 1000 / source.Rate());
}

bool TFSoundLibrarySDL::StreamSetTime(u32 stream, i32 milliseconds)
{
    auto it = m_streams.find(stream);
    if (it == m_streams.end() || milliseconds < 0)
        return false;
    Stream& s = it->second;
    const u64 frame = static_cast<u64>(milliseconds) * s.source->Rate() / 1000;
    if (frame > s.source->FrameCount())
        return false;
    const i32 channel = PlayingChannel(s);
    // A playing stream is moved through the mixer. One that is not playing is sought directly, and
    // the frame is kept for StreamPlay and StreamGetTime.
    if (channel >= 0)
        return m_mixer->SetPosition(channel, frame);
    if (!s.source->Seek(frame))
        return false;
    s.startFrame = frame;
    return true;
}

i32 TFSoundLibrarySDL::StreamGetTime(u32 stream)
{
    auto it = m_streams.find(stream);
    if (it == m_streams.end())
        return 0;
    const Stream& s = it->second;
    const i32 channel = PlayingChannel(s);
    const u64 frame = channel >= 0 ? m_mixer->GetPosition(channel) : s.startFrame;
    return static_cast<i32>(frame * 1000 / s.source->Rate());
}

// Only stores the pair. StreamPlay copies it into the mixer's end handler, so it has to be set
// before playing to take effect.
bool TFSoundLibrarySDL::StreamSetEndCallback(u32 stream, EndCallback callback, void* user)
{
    auto it = m_streams.find(stream);
    if (it == m_streams.end())
        return false;
    it->second.callback = callback;
    it->second.user = user;
    return true;
}

i32 TFSoundLibrarySDL::StreamPlay(i32 channel, u32 stream)
{
    auto it = m_streams.find(stream);
    if (!m_mixer || it == m_streams.end())
        return -1;
    Stream& s = it->second;
    const i32 wanted = channel < 0 ? -1 : Index(channel);
    if (channel >= 0 && wanted < 0)
        return -1;
    platform::AudioMixer::EndCallback onEnd;
    // Captures copies rather than a reference to the map entry, which StreamClose erases. What
    // 'user' points to must outlive the playing.
    if (s.callback)
        onEnd = [callback = s.callback, user = s.user, stream] { callback(stream, user); };
    const int chosen =
        m_mixer->PlayStream(wanted, s.source, (s.mode & kLoopNormal) != 0, std::move(onEnd), false);
    if (chosen < 0)
        return -1;
    // PlayStream is given no start position, so one left by StreamSetTime or StreamStop is applied
    // straight after the start.
    if (s.startFrame != 0)
        m_mixer->SetPosition(chosen, s.startFrame);
    s.channel = chosen;
    const u32 generation = ++m_generations[static_cast<size_t>(chosen)] & 0xFFFFF;
    return static_cast<i32>((generation << 12) | static_cast<u32>(chosen));
}

bool TFSoundLibrarySDL::StreamStop(u32 stream)
{
    auto it = m_streams.find(stream);
    if (it == m_streams.end())
        return false;
    const i32 channel = PlayingChannel(it->second);
    if (channel >= 0)
    {
        // Read before the stop, while the channel still belongs to the stream; a later StreamPlay
        // resumes from this frame.
        it->second.startFrame = m_mixer->GetPosition(channel);
        m_mixer->Stop(channel);
    }
    it->second.channel = -1;
    return true;
}

bool TFSoundLibrarySDL::StreamClose(u32 stream)
{
    // Stopping fails only for an unknown handle, so this is also the check that the stream exists.
    if (!StreamStop(stream))
        return false;
    m_streams.erase(stream);
    return true;
}

void TFSoundLibrarySDL::Advance(u32 now)
{
    if (!m_lockstep || !m_mixer || !m_device.IsOpen())
        return;
    // Frames are counted from Init's tick rather than from the last call, so rounding does not add
    // up. 'now' must not lie before that tick, or the unsigned difference becomes huge.
    const u64 due = static_cast<u64>(now - m_startTick) * platform::AudioMixer::kOutputRate / 1000;
    m_lockstepBuffer.resize(static_cast<size_t>(kLockstepBlock) * 2);
    while (m_mixedFrames < due)
    {
        // Long gaps are mixed in blocks: 10000 frames due go out as 4096, 4096 and 1808.
        const u32 n = static_cast<u32>(std::min<u64>(due - m_mixedFrames, kLockstepBlock));
        m_mixer->Mix(m_lockstepBuffer.data(), n);
        m_device.Queue(m_lockstepBuffer.data(), n);
        m_mixedFrames += n;
    }
}

void TFSoundLibrarySDL::PushMovieSound(const i16* samples, u32 frames, u32 channels, u32 rate)
{
    if (!m_mixer)
        return;
    if (!m_movie)
        m_movie = std::make_shared<platform::AudioPushStream>(channels, rate);
    // Pushed before the channel starts, so the stream already has sound to give.
    m_movie->Push(samples, frames, channels, rate);
    // True for the first block, and again if the channel was refused or has since gone to another
    // sound; the movie then asks for a new one.
    if (m_movieChannel < 0 || m_mixer->GetStream(m_movieChannel) != m_movie.get())
    {
        m_movieChannel = m_mixer->PlayStream(-1, m_movie, false, {}, false);
        m_mixer->SetOutsideOutput(m_movieChannel, true);
    }
}

void TFSoundLibrarySDL::EndMovieSound()
{
    // Kept, the channel would stay the movie's for the rest of the run: the next menu pauses it
    // with the game's channels, and every later movie would push into a paused channel.
    if (m_mixer && m_movieChannel >= 0 && m_mixer->GetStream(m_movieChannel) == m_movie.get())
        m_mixer->Stop(m_movieChannel);
    // The next movie gets a fresh stream in its own format, without leftovers from this one.
    m_movie.reset();
    m_movieChannel = -1;
}
