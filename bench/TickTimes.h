#pragma once

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <vector>

// The processor time this thread has used, in seconds: a tick timed by it leaves out the time the
// thread waited while the machine ran something else, which on a loaded machine makes the worst
// of a wall-clock run a measure of the machine, not of the tick.
inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The time of a run of game ticks, each tick measured by the callable itself (so that set-up it
// does around the measured step stays out): the total, the mean and the worst tick, in seconds.
struct TickTimes
{
    double total = 0.0;
    double mean = 0.0;
    double worst = 0.0;
    std::uint32_t worstTick = 0; // which tick of the run, from 0

    template <class Tick> static TickTimes Measure(std::uint32_t ticks, Tick&& tick)
    {
        TickTimes times;
        for (std::uint32_t t = 0; t < ticks; ++t)
        {
            const double seconds = tick();
            times.total += seconds;
            if (seconds > times.worst)
                times.worst = seconds, times.worstTick = t;
        }
        times.mean = ticks ? times.total / ticks : 0.0;
        return times;
    }

    // A run that does the same work each time it is made afresh (the same seed, the same level),
    // made `repeats` times: each tick counts with its least time over the runs, so that a tick the
    // machine disturbed in one run counts as it ran undisturbed in another. `run` is called once
    // per repeat with the repeat's number and returns a callable for one tick, as Measure takes.
    template <class MakeRun> static TickTimes MeasureLeast(std::uint32_t repeats, std::uint32_t ticks, MakeRun&& makeRun)
    {
        std::vector<double> least(ticks, 0.0);
        for (std::uint32_t r = 0; r < repeats; ++r)
        {
            auto tick = makeRun(r);
            for (std::uint32_t t = 0; t < ticks; ++t)
            {
                const double seconds = tick();
                least[t] = r == 0 ? seconds : std::min(least[t], seconds);
            }
        }
        std::uint32_t t = 0;
        return Measure(ticks, [&] { return least[t++]; });
    }
};
