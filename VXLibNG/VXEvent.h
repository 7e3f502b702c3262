#pragma once

#include "VXLibNG/VXTypes.h"

#include <memory>
#include <string>

namespace platform
{
class Event;
}

// A named auto-reset event: one Set releases one Wait, and Sets without a waiter count as one.
class VXEvent
{
public:
    static constexpr u32 kInfinite = 0xFFFFFFFFu;

    explicit VXEvent(const std::string& name);
    virtual ~VXEvent();
    VXEvent(const VXEvent&) = delete;
    VXEvent& operator=(const VXEvent&) = delete;

    // False when the event has no handle or the timeout ran out; a true wait consumes the signal.
    bool Wait(u32 milliseconds);
    bool Set();

    platform::Event* GetHandle() const { return m_handle.get(); }

private:
    std::unique_ptr<platform::Event> m_handle;
};
