#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>

// The sound library as the sound system drives it: one call per operation it needs, with the
// library's own values. Channel handles carry the channel index in their low 12 bits; -1 means
// none (or, where a channel is asked for, any free one). SetPaused takes -1000 for the whole
// output and -3 for all channels. Samples and streams are handles, 0 for none. Levels are 0-1.
// The game uses the SDL form; tests put a recording one in its place.
class TFSoundLibrary
{
public:
    // Sample and stream modes.
    static constexpr u32 kLoopOff = 0x1;
    static constexpr u32 kLoopNormal = 0x2;
    static constexpr u32 k16Bits = 0x10;
    static constexpr u32 kMono = 0x20;
    static constexpr u32 kStereo = 0x40;
    static constexpr u32 kHardware3D = 0x1000;
    static constexpr u32 k2D = 0x2000;
    // Channel arguments.
    static constexpr i32 kFreeChannel = -1;
    static constexpr i32 kAllChannels = -3;
    static constexpr i32 kWholeOutput = -1000;
    static constexpr i32 kChannelMask = 0xFFF;

    // Runs on the library's own thread when a stream ends; returns 0.
    using EndCallback = i32 (*)(u32 stream, void* user);

    virtual ~TFSoundLibrary() = default;

    // Set-up.
    virtual float GetVersion() = 0;
    virtual bool SetOutput(i32 output) = 0;
    virtual bool SetHWND(void* window) = 0;
    virtual bool SetDriver(i32 driver) = 0;
    virtual bool SetMixer(i32 mixer) = 0;
    virtual bool SetMinHardwareChannels(i32 count) = 0;
    virtual bool SetMaxHardwareChannels(i32 count) = 0;
    virtual bool SetBufferSize(i32 milliseconds) = 0;
    virtual bool Init(i32 rate, i32 channels, u32 flags) = 0;
    virtual void Close() = 0;
    virtual i32 GetNumDrivers() = 0;
    // Empty when there is no such driver.
    virtual std::string GetDriverName(i32 driver) = 0;
    virtual bool GetDriverCaps(i32 driver, u32& caps) = 0;
    virtual i32 GetMaxChannels() = 0;
    virtual i32 GetNumHardwareChannels() = 0;
    virtual u32 GetOutputHandle() = 0;
    // What the output layer said when the last set-up call failed.
    virtual std::string GetLastError() = 0;

    // 3D sound.
    virtual bool SetDistanceFactor(float factor) = 0;
    virtual bool SetRolloffFactor(float factor) = 0;
    virtual void SetListenerAttributes(const float position[3], const float velocity[3], float forwardX,
                                       float forwardY, float forwardZ, float upX, float upY, float upZ) = 0;
    virtual bool Set3DAttributes(i32 channel, const float position[3], const float velocity[3]) = 0;
    virtual void Update3D() = 0;

    // Samples.
    virtual u32 SampleLoad(i32 index, const std::string& path, u32 mode) = 0;
    virtual bool SampleSetMinMaxDistance(u32 sample, float minimum, float maximum) = 0;
    virtual u32 SampleGetMode(u32 sample) = 0;
    virtual u32 SampleGetLength(u32 sample) = 0;
    virtual bool SampleGetDefaults(u32 sample, i32& frequency) = 0;
    virtual void SampleFree(u32 sample) = 0;

    // Channels. A sound asks for its channel with a priority (0-255): when no channel is free it
    // takes the one of the lowest priority below its own, or none (-1). Streams ask with the
    // highest. Channel 0, which the level music asks for by number, is the last free one given.
    virtual i32 PlaySoundEx(i32 channel, u32 sample, bool paused, i32 priority) = 0;
    virtual i32 PlaySound(i32 channel, u32 sample, i32 priority) = 0;
    virtual bool SetPaused(i32 channel, bool paused) = 0;
    virtual bool SetCurrentPosition(i32 channel, u32 position) = 0;
    virtual bool SetVolume(i32 channel, i32 volume) = 0;
    virtual bool SetPan(i32 channel, i32 pan) = 0;
    virtual bool SetPriority(i32 channel, i32 priority) = 0;
    virtual bool StopSound(i32 channel) = 0;
    virtual bool IsPlaying(i32 channel) = 0;
    virtual bool GetCurrentLevels(i32 channel, float& left, float& right) = 0;

    // Streams. A stream is ready once its length is known; until then length is 0, setting the
    // time fails and playing gives -1.
    virtual u32 StreamOpenFile(const std::string& path, u32 mode) = 0;
    virtual i32 StreamGetLengthMs(u32 stream) = 0;
    virtual bool StreamSetTime(u32 stream, i32 milliseconds) = 0;
    virtual i32 StreamGetTime(u32 stream) = 0;
    virtual bool StreamSetEndCallback(u32 stream, EndCallback callback, void* user) = 0;
    virtual i32 StreamPlay(i32 channel, u32 stream) = 0;
    virtual bool StreamStop(u32 stream) = 0;
    virtual bool StreamClose(u32 stream) = 0;

    // Beyond the library's calls: the game's time has reached 'now' (milliseconds of the game's
    // clock); a library that mixes in lockstep mixes up to it.
    virtual void Advance(u32 now) = 0;
    // A movie's sound, as it is decoded. It plays outside the game's output: a paused output
    // (the callers pause it for the movie) does not silence it.
    virtual void PushMovieSound(const i16* samples, u32 frames, u32 channels, u32 rate) = 0;
    // The movie has ended: its sound stops and gives its channel back.
    virtual void EndMovieSound() = 0;
};
