#pragma once

#include <algorithm>
#include <cstdint>

// The time of a run of game ticks, each tick measured by the callable itself (so that set-up it
// does around the measured step stays out): the total, the mean and the worst tick, in seconds.
struct TickTimes
{
    double total = 0.0;
    double mean = 0.0;
    double worst = 0.0;

    template <class Tick> static TickTimes Measure(std::uint32_t ticks, Tick&& tick)
    {
        TickTimes times;
        for (std::uint32_t t = 0; t < ticks; ++t)
        {
            const double seconds = tick();
            times.total += seconds;
            times.worst = std::max(times.worst, seconds);
        }
        times.mean = ticks ? times.total / ticks : 0.0;
        return times;
    }
};
