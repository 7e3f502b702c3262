/*
 * Keeps the state of a pretend mixer in maps and a vector that a test can set up and read.
 * SampleLoad and StreamOpenFile look up a declared file by the tail of the path and put a copy
 * under a new handle in loaded or open; the play calls pass through Take to choose a channel and
 * return its number with a generation count above it. Init must come first, as it sizes channels:
 * before that, nothing can play. Some calls also add a line to log, which keeps their order.
 */
#pragma once

// A sound library that plays nothing and records what the sound system asks of it. Its "files"
// are declared by the test: a sample's length, rate and mode bits, a stream's length and how many
// tries it takes to become ready. Channels play until the test finishes them; stream end
// callbacks run when the test fires them. Also used by the sound fuzz targets.

#include "game/sound/TFSoundLibrary.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RecordingSoundLibrary : public TFSoundLibrary
{
public:
    struct SampleFile
    {
        u32 length = 22050;
        i32 rate = 22050;
        u32 mode = k16Bits | kMono;
    };
    struct StreamFile
    {
        i32 lengthMs = 20000;
        // Tries of length, seek and play before the stream answers (the library opens in the
        // background); -1 never.
        i32 readyAfter = 0;
    };
    // -1 in volume, pan or priority means not set since the channel was last reset. Handles start
    // at 1, so 0 in sample or stream means none.
    struct Channel
    {
        bool playing = false;
        bool paused = false;
        u32 sample = 0;
        u32 stream = 0;
        i32 volume = -1, pan = -1, priority = -1;
        u32 position = 0;
    };
    struct Stream
    {
        std::string path;
        u32 mode = 0;
        i32 lengthMs = 0;
        i32 readyAfter = 0;
        i32 tries = 0;
        i32 time = 0;
        // A bare index into channels, without the generation that StreamPlay returns; -1 while the
        // stream has never played or was stopped.
        i32 channel = -1;
        EndCallback callback = nullptr;
        void* user = nullptr;
    };

    // What the test declares.
    std::vector<std::string> drivers = {"Default output"};
    // Keys are matched against the end of the path in sorted order and the first match wins: with
    // a.wav and ba.wav declared, x/ba.wav finds a.wav.
    std::map<std::string, SampleFile> samples;
    std::map<std::string, StreamFile> streams;
    u32 caps = 0;
    i32 hardwareChannels = 0;
    bool initFails = false;
    float version = 3.60f;

    // What the system did.
    std::vector<std::string> log;
    std::vector<Channel> channels;
    std::map<u32, SampleFile> loaded;
    std::map<u32, std::string> loadedPaths;
    std::map<u32, Stream> open;
    bool initialised = false;
    bool outputPaused = false;
    i32 mixer = -1;
    i32 driver = -1;
    u32 advancedTo = 0;
    u32 loads = 0;

    // The test's hands.
    void Finish(i32 channel)
    {
        // The other fields stay readable after the sound ends, unlike after StopSound, which
        // resets the channel. at() throws for an index that Init did not create.
        channels.at(static_cast<size_t>(channel & kChannelMask)).playing = false;
    }
    // The channel is silenced before the callback, so a callback that starts another sound can get
    // it. Nothing reads s afterwards, because the callback may close the stream and erase its
    // entry. A handle that is not open makes at() throw.
    void FireEnd(u32 stream)
    {
        Stream& s = open.at(stream);
        if (s.channel >= 0)
            channels[static_cast<size_t>(s.channel)].playing = false;
        if (s.callback)
            s.callback(stream, s.user);
    }
    u32 StreamNamed(const std::string& tail) const
    {
        for (const auto& [handle, s] : open)
            if (s.path.size() >= tail.size() && s.path.compare(s.path.size() - tail.size(), tail.size(), tail) == 0)
                return handle;
        return 0;
    }
    // Paused channels count too, since pausing leaves playing set.
    i32 CountPlaying() const
    {
        return static_cast<i32>(std::count_if(channels.begin(), channels.end(), [](const Channel& c) { return c.playing; }));
    }
    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

    float GetVersion() override { return version; }
    bool SetOutput(i32) override { return true; }
    bool SetHWND(void*) override { return true; }
    bool SetDriver(i32 d) override
    {
        driver = d;
        return d >= 0 && d < static_cast<i32>(drivers.size());
    }
    bool SetMixer(i32 m) override
    {
        mixer = m;
        return true;
    }
    bool SetMinHardwareChannels(i32) override { return true; }
    bool SetMaxHardwareChannels(i32) override { return true; }
    bool SetBufferSize(i32) override { return true; }
    bool Init(i32, i32 count, u32) override
    {
        if (initFails)
            return false;
        // With count 32 and 8 hardware channels this makes 40 fresh channels, while the log line
        // says 32. hardwareChannels must be set before Init to have this effect.
        channels.assign(static_cast<size_t>(count + hardwareChannels), Channel());
        initialised = true;
        log.push_back("Init " + std::to_string(count));
        return true;
    }
    void Close() override
    {
        // Channels, samples and streams are left as they were, so a test can still inspect them
        // after the close.
        initialised = false;
        log.push_back("Close");
    }
    i32 GetNumDrivers() override { return static_cast<i32>(drivers.size()); }
    std::string GetDriverName(i32 d) override
    {
        return d >= 0 && d < static_cast<i32>(drivers.size()) ? drivers[static_cast<size_t>(d)] : std::string();
    }
    bool GetDriverCaps(i32, u32& c) override
    {
        c = caps;
        return true;
    }
    i32 GetMaxChannels() override { return static_cast<i32>(channels.size()); }
    i32 GetNumHardwareChannels() override { return hardwareChannels; }
    u32 GetOutputHandle() override { return initialised ? 7 : 0; }
    std::string GetLastError() override { return "no device here"; }

    bool SetDistanceFactor(float) override { return true; }
    bool SetRolloffFactor(float) override { return true; }
    void SetListenerAttributes(const float[3], const float[3], float, float, float, float, float, float) override
    {
        log.push_back("Listener");
    }
    bool Set3DAttributes(i32 channel, const float[3], const float[3]) override
    {
        log.push_back("3D " + std::to_string(channel));
        return true;
    }
    void Update3D() override {}

    u32 SampleLoad(i32, const std::string& path, u32 mode) override
    {
        for (const auto& [name, file] : samples)
            if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
            {
                const u32 handle = m_next++;
                // A copy, so the loop bits added below do not change the declaration. Only those
                // bits come from the caller; the rest of the mode stays the file's.
                SampleFile f = file;
                f.mode |= mode & (kLoopOff | kLoopNormal);
                loaded[handle] = f;
                loadedPaths[handle] = path;
                ++loads;
                return handle;
            }
        return 0;
    }
    bool SampleSetMinMaxDistance(u32, float, float) override { return true; }
    u32 SampleGetMode(u32 s) override { return loaded.count(s) ? loaded[s].mode : 0; }
    u32 SampleGetLength(u32 s) override { return loaded.count(s) ? loaded[s].length : 0; }
    bool SampleGetDefaults(u32 s, i32& rate) override
    {
        if (!loaded.count(s))
            return false;
        rate = loaded[s].rate;
        return true;
    }
    void SampleFree(u32 s) override
    {
        loaded.erase(s);
        loadedPaths.erase(s);
    }

    i32 PlaySoundEx(i32 channel, u32 sample, bool paused, i32 priority) override
    {
        if (!loaded.count(sample))
            return -1;
        const i32 ch = Take(channel, priority);
        if (ch < 0)
            return -1;
        Channel& c = channels[static_cast<size_t>(ch)];
        c = Channel();
        c.playing = true;
        c.paused = paused;
        c.sample = sample;
        c.priority = priority;
        // The first play on channel 3 returns (1 << 12) | 3 = 4099. Each play raises the
        // generation, so two plays on one channel give different handles.
        return (++m_generation << 12) | ch;
    }
    i32 PlaySound(i32 channel, u32 sample, i32 priority) override
    {
        return PlaySoundEx(channel, sample, false, priority);
    }
    bool SetPaused(i32 channel, bool paused) override
    {
        // The two special values are handled before Valid, which judges only channel handles.
        // Pausing the whole output sets its own flag and leaves each channel's paused as it was.
        if (channel == kWholeOutput)
            return outputPaused = paused, true;
        if (channel == kAllChannels)
        {
            for (Channel& c : channels)
                c.paused = paused;
            return true;
        }
        if (!Valid(channel))
            return false;
        channels[static_cast<size_t>(channel & kChannelMask)].paused = paused;
        return true;
    }
    bool SetCurrentPosition(i32 channel, u32 position) override
    {
        if (!Valid(channel))
            return false;
        channels[static_cast<size_t>(channel & kChannelMask)].position = position;
        return true;
    }
    bool SetVolume(i32 channel, i32 v) override
    {
        if (!Valid(channel))
            return false;
        channels[static_cast<size_t>(channel & kChannelMask)].volume = v;
        log.push_back("Volume " + std::to_string(channel & kChannelMask) + " " + std::to_string(v));
        return true;
    }
    bool SetPan(i32 channel, i32 p) override
    {
        if (!Valid(channel))
            return false;
        channels[static_cast<size_t>(channel & kChannelMask)].pan = p;
        return true;
    }
    bool SetPriority(i32 channel, i32 p) override
    {
        if (!Valid(channel))
            return false;
        channels[static_cast<size_t>(channel & kChannelMask)].priority = p;
        return true;
    }
    bool StopSound(i32 channel) override
    {
        if (!Valid(channel))
            return false;
        channels[static_cast<size_t>(channel & kChannelMask)] = Channel();
        log.push_back("Stop " + std::to_string(channel & kChannelMask));
        return true;
    }
    bool IsPlaying(i32 channel) override
    {
        return Valid(channel) && channels[static_cast<size_t>(channel & kChannelMask)].playing;
    }
    bool GetCurrentLevels(i32, float& left, float& right) override
    {
        left = right = 0.25f;
        return true;
    }

    u32 StreamOpenFile(const std::string& path, u32 mode) override
    {
        for (const auto& [name, file] : streams)
            if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
            {
                const u32 handle = m_next++;
                Stream s;
                s.path = path;
                s.mode = mode;
                s.lengthMs = file.lengthMs;
                s.readyAfter = file.readyAfter;
                open[handle] = s;
                log.push_back("Open " + path);
                return handle;
            }
        return 0;
    }
    i32 StreamGetLengthMs(u32 stream) override
    {
        return open.count(stream) && Ready(open[stream]) ? open[stream].lengthMs : 0;
    }
    bool StreamSetTime(u32 stream, i32 ms) override
    {
        if (!open.count(stream) || !Ready(open[stream]))
            return false;
        open[stream].time = ms;
        return true;
    }
    i32 StreamGetTime(u32 stream) override { return open.count(stream) ? open[stream].time : 0; }
    bool StreamSetEndCallback(u32 stream, EndCallback callback, void* user) override
    {
        if (!open.count(stream))
            return false;
        open[stream].callback = callback;
        open[stream].user = user;
        return true;
    }
    i32 StreamPlay(i32 channel, u32 stream) override
    {
        if (!open.count(stream) || !Ready(open[stream]))
            return -1;
        // Priority 255 lets a stream displace a channel of lower priority when none is free.
        const i32 ch = Take(channel, 255);
        if (ch < 0)
            return -1;
        channels[static_cast<size_t>(ch)] = Channel();
        channels[static_cast<size_t>(ch)].playing = true;
        channels[static_cast<size_t>(ch)].stream = stream;
        channels[static_cast<size_t>(ch)].priority = 255;
        open[stream].channel = ch;
        log.push_back("Play " + open[stream].path + " on " + std::to_string(ch));
        return (++m_generation << 12) | ch;
    }
    bool StreamStop(u32 stream) override
    {
        if (!open.count(stream))
            return false;
        Stream& s = open[stream];
        // The channel may have gone to another sound since; it is reset only if it still carries
        // this stream.
        if (s.channel >= 0 && channels[static_cast<size_t>(s.channel)].stream == stream)
            channels[static_cast<size_t>(s.channel)] = Channel();
        s.channel = -1;
        return true;
    }
    bool StreamClose(u32 stream) override
    {
        if (!open.count(stream))
            return false;
        // Runs before the entry is erased, since StreamStop needs it to free the channel. The end
        // callback is not called.
        StreamStop(stream);
        log.push_back("Close " + open[stream].path);
        open.erase(stream);
        return true;
    }

    void Advance(u32 now) override { advancedTo = now; }
    void PushMovieSound(const i16*, u32, u32, u32) override {}
    void EndMovieSound() override {}

private:
    // Only the channel number is checked, not the generation, so an old handle reaches whatever
    // plays on that channel now.
    bool Valid(i32 channel) const
    {
        return channel >= 0 && (channel & kChannelMask) < static_cast<i32>(channels.size());
    }
    // As the game's mixer chooses: the first free channel, 0 last; else the lowest priority below
    // the asking one.
    i32 Take(i32 channel, i32 priority)
    {
        // A named channel is taken even if it is busy, whatever its priority.
        if (channel >= 0)
            return Valid(channel) ? (channel & kChannelMask) : -1;
        const size_t count = channels.size();
        // Four channels are tried as 1, 2, 3, 0. With no channels, both loops are skipped and the
        // result is -1.
        for (size_t k = 1; k <= count; ++k)
            if (!channels[k % count].playing)
                return static_cast<i32>(k % count);
        i32 lowest = -1;
        // Both comparisons are strict: an equal priority is not displaced, and a tie goes to the
        // channel met first. Priorities 10, 50, 20, 20 on channels 0 to 3, asked with 30: 2 is
        // noted, 3 ties, 0 is lower and wins.
        for (size_t k = 1; k <= count; ++k)
            if (channels[k % count].priority < priority &&
                (lowest < 0 || channels[k % count].priority < channels[static_cast<size_t>(lowest)].priority))
                lowest = static_cast<i32>(k % count);
        return lowest;
    }
    // tries is compared, then raised: with readyAfter 2 the calls see 0, 1 and 2, so the third
    // succeeds. Length, seek and play share the count, and a ready stream stays ready.
    bool Ready(Stream& s)
    {
        if (s.readyAfter < 0)
            return false;
        return s.tries++ >= s.readyAfter;
    }

    // Shared by samples and streams, so no handle names both.
    u32 m_next = 1;
    i32 m_generation = 0;
};
