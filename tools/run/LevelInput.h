#pragma once

// run_level's input file: each line enters the input queue, or gives its order, before its frame
// (the language is in run_level.cpp's header). Lines before --from's frame are left out, the
// others fed that many frames earlier; the pointer starts where the last point line before then
// put it, and the post, weary and arrows lines before then only name their NPCs. Its expect lines go to
// the run's checks. A bad line ends run_level with its usage and code 2.

#include "VXLibNG/VXInputEvent.h"
#include "VXLibNG/VXTypes.h"
#include "tools/run/PCOrders.h"

#include <map>
#include <string>
#include <vector>

class StoryChecks;

class LevelInput
{
public:
    // Point records are resolved when their frame comes, from the cursor position then.
    struct Point
    {
        u32 frame;
        long x, y;
    };

    void Read(const std::string& path, u32 from, StoryChecks& checks);
    // The console commands, the pointer's points, the input records and the typed lines of
    // 'frame'.
    void Feed(u32 frame) const;
    const std::vector<PCOrders::Order>& GetOrders() const { return m_orders; }

private:
    std::multimap<u32, VXInputEvent> m_script;
    std::vector<Point> m_points;
    std::vector<PCOrders::Order> m_orders;
    // Console commands by frame: the command's words.
    std::multimap<u32, std::vector<std::string>> m_console;
    // Lines typed into the debug console, by frame.
    std::multimap<u32, std::string> m_typed;
};
