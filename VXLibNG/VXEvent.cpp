/*
 * Wraps a named platform event; if its allocation fails, the constructor reports that and leaves
 * the handle null, after which Wait and Set return false.
 */
#include "VXLibNG/VXEvent.h"

#include "VXLibNG/ReportError.h"
#include "platform/Event.h"

#include <new>

VXEvent::VXEvent(const std::string& name)
{
    m_handle.reset(new (std::nothrow) platform::Event(name));
    if (!m_handle)
        ReportError(0, "VXEvent", __LINE__, "Unable to create windows event");
}

VXEvent::~VXEvent() = default;

bool VXEvent::Wait(u32 milliseconds)
{
    if (!m_handle)
        return false;
    return m_handle->Wait(milliseconds);
}

bool VXEvent::Set()
{
    if (!m_handle)
        return false;
    m_handle->Set();
    return true;
}
