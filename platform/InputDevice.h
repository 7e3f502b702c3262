#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

namespace platform
{

class Event;

// One buffered record as the game's input layer reads it: keyboard offset = key code (0-255),
// mouse offset = 0 x, 4 y, 8 wheel, 12.. buttons; data 0x80 pressed / 0 released, or a signed
// relative movement for the axes.
struct DeviceRecord
{
    uint32_t offset = 0;
    uint32_t data = 0;
    uint32_t timeStamp = 0;
    uint32_t sequence = 0;
};

// Result codes of the device calls, in the numbering the error-name table knows.
namespace DeviceResult
{
constexpr uint32_t Ok = 0;
constexpr uint32_t False = 1;          // already (un)acquired
constexpr uint32_t BufferOverflow = 1; // data was lost since the last read
constexpr uint32_t InvalidParams = 0x80070057u;
constexpr uint32_t NotAcquired = 0x8007000Cu;
constexpr uint32_t InputLost = 0x8007001Eu;
constexpr uint32_t Acquired = 0x800700AAu;
constexpr uint32_t NotBuffered = 0x80040207u;
} // namespace DeviceResult

// The system keyboard or mouse as a buffered device. The main-thread message pump posts records
// while the device is acquired and signals the bound notification event; the input thread reads
// them. Records beyond the buffer size wait behind it instead of being dropped, so a burst of SDL
// events never loses a key release.
class InputDevice
{
public:
    enum class Kind
    {
        Keyboard,
        Mouse
    };

    static InputDevice& Keyboard();
    static InputDevice& Mouse();

    Kind GetKind() const { return kind_; }

    // Back to the state of a fresh device: not acquired, unbuffered, no event, nothing pending.
    void Reset();
    uint32_t SetBufferSize(uint32_t records);
    void SetExclusive(bool exclusive);
    bool IsExclusive() const;
    uint32_t Acquire();
    uint32_t Unacquire();
    bool IsAcquired() const;
    // The event is signalled whenever a record arrives; binding is refused while acquired,
    // unbinding (null) always works so that the owner can delete its event.
    uint32_t SetNotification(Event* event);

    // With records null, count receives the number of buffered records (nothing is removed).
    // Otherwise up to count records are copied and, unless peeking, removed; count receives how
    // many. Fails with NotAcquired while not acquired and NotBuffered without a buffer size.
    uint32_t GetData(DeviceRecord* records, uint32_t& count, bool peek);

    // Producer side: queued only while acquired. Returns whether it was queued.
    bool Post(uint32_t offset, uint32_t data);
    void Flush();

private:
    explicit InputDevice(Kind kind) : kind_(kind) {}

    Kind kind_;
    mutable std::mutex lock_;
    std::deque<DeviceRecord> records_;
    uint32_t bufferSize_ = 0;
    uint32_t sequence_ = 0;
    bool acquired_ = false;
    bool exclusive_ = false;
    Event* notification_ = nullptr;
};

} // namespace platform
