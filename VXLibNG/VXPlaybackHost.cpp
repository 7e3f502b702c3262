/*
 * Supplies the default hooks that connect the full-screen players to the threaded input queue and
 * the window toolbox, and the one wait that still passes time without a hook. Get() builds the
 * shared host from Default() on first use and returns it by reference, so a hook replaced there is
 * seen by later callers.
 */
#include "VXLibNG/VXPlaybackHost.h"

#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/WinToolbox.h"
#include "platform/Clock.h"

void VXPlaybackHost::WaitAndDispatchMessage() const
{
    if (waitAndDispatchMessage)
        waitAndDispatchMessage();
    else
        platform::Clock::Sleep(10); // nothing to wait on: do not spin
}

VXPlaybackHost VXPlaybackHost::Default()
{
    VXPlaybackHost host;
    host.popEvent = [](u8* keyState, u8& leftButton)
    {
        if (VXThreadedInput::GetEventCount() == 0)
            return false;
        // Only the left button matters to the players; movements are dropped.
        VXMouseState mouse;
        // Handed in before the pop and read back after it, so a record that leaves the button
        // alone keeps the caller's state.
        mouse.left = leftButton;
        bool popped = VXThreadedInput::PopEvent(mouse, keyState);
        leftButton = mouse.left;
        return popped;
    };
    host.handleTaskSwitchKeys = [](u8* keyState) { return ::HandleTaskSwitchKeys(keyState); };
    host.isApplicationActive = []() { return g_applicationActive != 0; };
    host.isWindowDestroyed = []() { return g_windowDestroyed != 0; };
    host.peekAndDispatchMessage = []() { ::PeekAndDispatchMessage(); };
    host.waitAndDispatchMessage = []() { ::WaitAndDispatchMessage(); };
    host.waitForKey = []() { VXThreadedInput::WaitForKey(); };
    return host;
}

VXPlaybackHost& VXPlaybackHost::Get()
{
    static VXPlaybackHost host = Default();
    return host;
}
