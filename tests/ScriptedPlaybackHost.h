#pragma once

#include "VXLibNG/VXPlaybackHost.h"

#include <deque>

// Input and window activity for the full-screen players, scripted by a test: queued key and
// left-button records, and a number of window waits during which the game is inactive. Installed
// for its lifetime; the threaded input and the window toolbox take over again afterwards.
class ScriptedPlaybackHost
{
public:
    struct Record
    {
        int scanCode; // -1: the left mouse button
        bool down;
    };

    ScriptedPlaybackHost()
    {
        VXPlaybackHost& host = VXPlaybackHost::Get();
        host.popEvent = [this](u8* keyState, u8& leftButton)
        {
            if (queue.empty())
                return false;
            Record record = queue.front();
            queue.pop_front();
            if (record.scanCode < 0)
                leftButton = record.down ? 1 : 0;
            else
                keyState[record.scanCode] = record.down ? 0x80 : 0;
            return true;
        };
        host.isApplicationActive = [this]() { return inactiveWaits == 0; };
        host.waitAndDispatchMessage = [this]()
        {
            waits++;
            if (inactiveWaits > 0)
                inactiveWaits--;
        };
        host.peekAndDispatchMessage = [this]() { peeks++; };
        host.waitForKey = [this]() { keyWaits++; };
    }
    ~ScriptedPlaybackHost() { VXPlaybackHost::Get() = VXPlaybackHost::Default(); }
    ScriptedPlaybackHost(const ScriptedPlaybackHost&) = delete;
    ScriptedPlaybackHost& operator=(const ScriptedPlaybackHost&) = delete;

    void Press(int scanCode) { queue.push_back({scanCode, true}); }
    void Release(int scanCode) { queue.push_back({scanCode, false}); }
    void Click() { queue.push_back({-1, true}); }

    std::deque<Record> queue;
    int inactiveWaits = 0;
    int waits = 0;
    int peeks = 0;
    int keyWaits = 0;
};
