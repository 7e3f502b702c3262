#include "VXLibNG/VXPlaybackHost.h"

#include "platform/Clock.h"

void VXPlaybackHost::WaitAndDispatchMessage() const
{
    if (waitAndDispatchMessage)
        waitAndDispatchMessage();
    else
        platform::Clock::Sleep(10); // nothing to wait on: do not spin
}

VXPlaybackHost& VXPlaybackHost::Get()
{
    static VXPlaybackHost host;
    return host;
}
