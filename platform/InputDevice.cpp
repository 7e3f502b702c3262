/*
 * Queues key and mouse records between a thread that posts them and one that reads them. Post adds
 * at the back and signals the bound event; GetData takes from the front. Both need the device
 * acquired and a buffer size above zero, and that size has to be set before Acquire. One lock per
 * device guards the queue and the settings.
 */
#include "platform/InputDevice.h"

#include "platform/Clock.h"
#include "platform/Event.h"

#include <algorithm>

namespace platform
{

InputDevice& InputDevice::Keyboard()
{
    static InputDevice device(Kind::Keyboard);
    return device;
}

InputDevice& InputDevice::Mouse()
{
    static InputDevice device(Kind::Mouse);
    return device;
}

// sequence_ is not set back, so record numbers go on rising across a reset.
void InputDevice::Reset()
{
    std::lock_guard<std::mutex> guard(lock_);
    records_.clear();
    bufferSize_ = 0;
    acquired_ = false;
    exclusive_ = false;
    notification_ = nullptr;
}

uint32_t InputDevice::SetBufferSize(uint32_t records)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (acquired_)
        return DeviceResult::Acquired;
    bufferSize_ = records;
    return DeviceResult::Ok;
}

// Only recorded for IsExclusive; Acquire and Post work the same either way.
void InputDevice::SetExclusive(bool exclusive)
{
    std::lock_guard<std::mutex> guard(lock_);
    exclusive_ = exclusive;
}

bool InputDevice::IsExclusive() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return exclusive_;
}

uint32_t InputDevice::Acquire()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (acquired_)
        return DeviceResult::False;
    acquired_ = true;
    return DeviceResult::Ok;
}

uint32_t InputDevice::Unacquire()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!acquired_)
        return DeviceResult::False;
    acquired_ = false;
    // The buffer size and the bound event stay, so Acquire alone makes the device ready again.
    records_.clear(); // a released device keeps nothing, as the real devices do
    return DeviceResult::Ok;
}

bool InputDevice::IsAcquired() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return acquired_;
}

// The device does not own the event, which must stay alive while it is bound.
uint32_t InputDevice::SetNotification(Event* event)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (acquired_ && event)
        return DeviceResult::Acquired;
    notification_ = event;
    return DeviceResult::Ok;
}

uint32_t InputDevice::GetData(DeviceRecord* records, uint32_t& count, bool peek)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!acquired_)
        return DeviceResult::NotAcquired;
    if (bufferSize_ == 0)
        return DeviceResult::NotBuffered;
    // A read sees at most one buffer's worth. With size 16 and 20 records waiting, a null query
    // reports 16, a read with count 32 gets 16, and the next one gets the other 4.
    uint32_t buffered = static_cast<uint32_t>(std::min<size_t>(records_.size(), bufferSize_));
    if (!records)
    {
        count = buffered;
        return DeviceResult::Ok;
    }
    uint32_t n = std::min(count, buffered);
    std::copy_n(records_.begin(), n, records);
    if (!peek)
        records_.erase(records_.begin(), records_.begin() + n);
    count = n;
    return DeviceResult::Ok;
}

bool InputDevice::Post(uint32_t offset, uint32_t data)
{
    Event* notify = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!acquired_ || bufferSize_ == 0)
            return false;
        DeviceRecord record;
        record.offset = offset;
        record.data = data;
        record.timeStamp = Clock::TickCount();
        // Numbered under the lock, so queue order and number order agree; refused records use up
        // no number.
        record.sequence = ++sequence_;
        records_.push_back(record);
        notify = notification_;
    }
    if (notify)
        notify->Set();
    return true;
}

// Drops the waiting records but leaves the device acquired; a signal already given to the event is
// not taken back.
void InputDevice::Flush()
{
    std::lock_guard<std::mutex> guard(lock_);
    records_.clear();
}

} // namespace platform
