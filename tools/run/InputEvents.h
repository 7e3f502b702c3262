#pragma once

#include "VXLibNG/VXInputEvent.h"

#include <functional>
#include <string>
#include <vector>

// The input lines run_game and run_level read alike: a key, a pointer movement, a button and the
// wheel, each turned into the input events it feeds.
class InputEvents
{
public:
    // 'words' is a line after its frame or pass number, its kind first. Returns false for a line
    // of another kind; a malformed line of these kinds goes to 'bad', which ends the run.
    static bool Parse(const std::vector<std::string>& words,
                      const std::function<void(const std::string&)>& bad, std::vector<VXInputEvent>& events);
    // Queues 'event' as the input thread does for a record it reads: a pointer motion also moves
    // the thread's pointer, within its area, so that a later point line reckons from where the
    // motions left it.
    static void Push(const VXInputEvent& event);
};
