#pragma once

#include "VXLibNG/VXTypes.h"

#include <functional>

// What the full-screen players (slide shows, the start picture, movies) need of the input queue
// and the window: they take queued input into a key state of their own, let the task-switch keys
// act, and pump window messages while they wait, pausing while the game is not the active
// application. By default they are the threaded input's queue and the window toolbox; hooks left
// empty mean no input, an active application and no window to pump.
struct VXPlaybackHost
{
    // Takes one queued input record into the key state (scan code bytes, non-zero while down) and
    // the left mouse button byte (1 while down); false when the queue is empty.
    std::function<bool(u8* keyState, u8& leftButton)> popEvent;
    // The task-switch key combinations; true when the player should redraw after them.
    std::function<u8(u8* keyState)> handleTaskSwitchKeys;
    std::function<bool()> isApplicationActive;
    std::function<bool()> isWindowDestroyed;
    // One pending window message, without waiting.
    std::function<void()> peekAndDispatchMessage;
    // Waits (briefly) for a window message and handles it.
    std::function<void()> waitAndDispatchMessage;
    // Waits for a key press.
    std::function<void()> waitForKey;

    bool PopEvent(u8* keyState, u8& leftButton) const { return popEvent && popEvent(keyState, leftButton); }
    u8 HandleTaskSwitchKeys(u8* keyState) const
    {
        return handleTaskSwitchKeys ? handleTaskSwitchKeys(keyState) : 0;
    }
    bool IsApplicationActive() const { return !isApplicationActive || isApplicationActive(); }
    bool IsWindowDestroyed() const { return isWindowDestroyed && isWindowDestroyed(); }
    void PeekAndDispatchMessage() const
    {
        if (peekAndDispatchMessage)
            peekAndDispatchMessage();
    }
    void WaitAndDispatchMessage() const;
    void WaitForKey() const
    {
        if (waitForKey)
            waitForKey();
    }

    // The one host of the program.
    static VXPlaybackHost& Get();
    // The threaded input's queue and the window toolbox.
    static VXPlaybackHost Default();
};
