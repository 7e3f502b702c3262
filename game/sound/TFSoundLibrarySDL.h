#pragma once

#include "game/sound/TFSoundLibrary.h"
#include "platform/AudioDevice.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform
{
class AudioClip;
class AudioFileStream;
class AudioMixer;
class AudioPushStream;
} // namespace platform

// The sound library over our own mixer and an SDL output device. Drivers are the output devices:
// 0 the system's default, then each device SDL lists. No driver has capabilities or hardware
// channels, so 3D sound is never in use. Files are read through the game's file layer; samples
// are converted once to the output rate when they load and keep their own length, rate and
// width; streams are decoded block by block while they play and are ready as soon as they open.
//
// In lockstep (chosen at construction: a virtual clock drives the game) nothing is mixed until
// Advance: the game's thread mixes up to the game's time and queues it for the device.
class TFSoundLibrarySDL : public TFSoundLibrary
{
public:
    explicit TFSoundLibrarySDL(bool lockstep);
    ~TFSoundLibrarySDL() override;

    float GetVersion() override { return 3.60f; }
    bool SetOutput(i32) override { return true; }
    bool SetHWND(void*) override { return true; }
    bool SetDriver(i32 driver) override;
    bool SetMixer(i32 mixer) override;
    bool SetMinHardwareChannels(i32) override { return true; }
    bool SetMaxHardwareChannels(i32) override { return true; }
    bool SetBufferSize(i32) override { return true; }
    bool Init(i32 rate, i32 channels, u32 flags) override;
    void Close() override;
    i32 GetNumDrivers() override;
    std::string GetDriverName(i32 driver) override;
    bool GetDriverCaps(i32 driver, u32& caps) override;
    i32 GetMaxChannels() override;
    i32 GetNumHardwareChannels() override { return 0; }
    u32 GetOutputHandle() override { return m_device.GetId(); }
    std::string GetLastError() override { return m_lastError; }

    bool SetDistanceFactor(float) override { return true; }
    bool SetRolloffFactor(float) override { return true; }
    void SetListenerAttributes(const float[3], const float[3], float, float, float, float, float, float) override {}
    bool Set3DAttributes(i32, const float[3], const float[3]) override { return true; }
    void Update3D() override {}

    u32 SampleLoad(i32 index, const std::string& path, u32 mode) override;
    bool SampleSetMinMaxDistance(u32, float, float) override { return true; }
    u32 SampleGetMode(u32 sample) override;
    u32 SampleGetLength(u32 sample) override;
    bool SampleGetDefaults(u32 sample, i32& frequency) override;
    void SampleFree(u32 sample) override;

    i32 PlaySoundEx(i32 channel, u32 sample, bool paused, i32 priority) override;
    i32 PlaySound(i32 channel, u32 sample, i32 priority) override
    {
        return PlaySoundEx(channel, sample, false, priority);
    }
    bool SetPaused(i32 channel, bool paused) override;
    bool SetCurrentPosition(i32 channel, u32 position) override;
    bool SetVolume(i32 channel, i32 volume) override;
    bool SetPan(i32 channel, i32 pan) override;
    bool SetPriority(i32 channel, i32 priority) override;
    bool StopSound(i32 channel) override;
    bool IsPlaying(i32 channel) override;
    bool GetCurrentLevels(i32 channel, float& left, float& right) override;

    u32 StreamOpenFile(const std::string& path, u32 mode) override;
    i32 StreamGetLengthMs(u32 stream) override;
    bool StreamSetTime(u32 stream, i32 milliseconds) override;
    i32 StreamGetTime(u32 stream) override;
    bool StreamSetEndCallback(u32 stream, EndCallback callback, void* user) override;
    i32 StreamPlay(i32 channel, u32 stream) override;
    bool StreamStop(u32 stream) override;
    bool StreamClose(u32 stream) override;

    void Advance(u32 now) override;
    void PushMovieSound(const i16* samples, u32 frames, u32 channels, u32 rate) override;
    void EndMovieSound() override;

    // The mixer while the library is initialised (tests and benchmarks look at it).
    platform::AudioMixer* GetMixer() { return m_mixer.get(); }

private:
    struct Sample
    {
        std::shared_ptr<platform::AudioClip> clip;
        u32 mode = 0;
    };
    struct Stream
    {
        std::shared_ptr<platform::AudioFileStream> source;
        u32 mode = 0;
        u64 startFrame = 0;
        i32 channel = -1;
        EndCallback callback = nullptr;
        void* user = nullptr;
    };

    const std::vector<std::string>& Drivers();
    // The channel index of a handle, -1 when out of range or closed.
    i32 Index(i32 channel) const;
    // The stream's channel while that channel still plays it, else -1.
    i32 PlayingChannel(const Stream& stream) const;

    bool m_lockstep;
    platform::AudioDevice m_device;
    std::unique_ptr<platform::AudioMixer> m_mixer;
    bool m_highQuality = true;
    i32 m_driver = 0;
    std::vector<std::string> m_drivers;
    bool m_driversListed = false;
    std::map<u32, Sample> m_samples;
    std::map<u32, Stream> m_streams;
    u32 m_nextHandle = 1;
    std::vector<u32> m_generations;
    std::shared_ptr<platform::AudioPushStream> m_movie;
    i32 m_movieChannel = -1;
    u32 m_startTick = 0;
    u64 m_mixedFrames = 0;
    std::vector<i16> m_lockstepBuffer;
    std::string m_lastError;
};
