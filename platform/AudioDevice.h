#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace platform
{

class AudioMixer;

// The sound output: one SDL audio device at 44,100 Hz, stereo, signed 16-bit.
//
// Real time: the device's thread mixes what it needs from the mixer.
// Lockstep (a virtual clock drives the game): the game mixes on its own thread up to the time it
// has reached and queues the frames; the device only drains the queue. While the queue is empty
// the device waits, so that SDL's disk driver (SDL_AUDIODRIVER=disk, SDL_DISKAUDIODELAY=0) writes
// exactly the game's audio; a queue that grows past two seconds loses its oldest frames (a device
// that plays in real time cannot keep up with a virtual clock). The waiting device is released
// before it closes; the frames it then writes to fill its last buffers are cut off the disk
// driver's file again, which thus ends with the last frame the game queued.
class AudioDevice
{
public:
    static constexpr uint32_t kRate = 44100;

    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The output devices SDL knows, in its order (starts SDL's audio subsystem); may be empty.
    static std::vector<std::string> ListOutputDevices();

    // name empty: the system's default device. The mixer is needed in real time only and must
    // outlive the device. False with SDL's error text.
    bool Open(const std::string& name, AudioMixer* mixer, bool lockstep, std::string& error);
    void Close();
    bool IsOpen() const { return m_device != 0; }
    // SDL's number of the open device, 0 when closed.
    uint32_t GetId() const { return m_device; }
    bool IsLockstep() const { return m_lockstep; }

    // Lockstep: appends stereo frames to the queue.
    void Queue(const int16_t* frames, uint32_t count);
    // Frames the device has taken from the queue so far.
    uint64_t GetDeliveredFrames() const;

private:
    static void Callback(void* user, uint8_t* stream, int length);
    void Fill(int16_t* out, uint32_t frames);
    void TrimDiskFile();

    uint32_t m_device = 0;
    bool m_lockstep = false;
    bool m_subsystem = false;
    AudioMixer* m_mixer = nullptr;
    mutable std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<int16_t> m_queue;
    bool m_released = false;
    uint64_t m_delivered = 0;
    // The disk file's length when the first buffer was asked for (the silence written while
    // paused, as far as it reached the file), the frames of every buffer asked for, and its size.
    uint64_t m_leadBytes = 0;
    uint64_t m_filled = 0;
    uint32_t m_bufferFrames = 0;
    std::string m_diskFile;
};

} // namespace platform
