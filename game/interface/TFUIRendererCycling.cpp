/*
 * Alternates two pictures by counting draws, working on a copy of the state's cycle.
 */
#include "game/interface/TFUIRendererCycling.h"

#include <algorithm>

bool TFUIRendererCycling::Draw(u32 state)
{
    if (m_cycling && state == m_cyclingState)
    {
        ++m_counter;
        // With a period of 3, counts 0 to 2 show the first frame, 3 to 5 the second, and 6 the
        // first again.
        VXUIRendererBitmap::Draw((m_counter / m_current.period) % 2 == 1 ? m_current.secondFrame : m_current.firstFrame);
        return true;
    }
    const auto found = m_cycles.find(static_cast<i32>(state));
    if (found == m_cycles.end())
    {
        // The cycle in use is left untouched, so returning to its state resumes the count.
        VXUIRendererBitmap::Draw(state);
        return true;
    }
    m_cyclingState = state;
    m_current = found->second;
    m_counter = 0;
    m_cycling = 1;
    VXUIRendererBitmap::Draw(m_current.firstFrame);
    return true;
}

void TFUIRendererCycling::SetCycle(u32 state, u32 firstFrame, u32 secondFrame, u32 period)
{
    // Draw divides by the period.
    const Cycle cycle{std::max<u32>(period, 1), firstFrame, secondFrame};
    m_cycles[static_cast<i32>(state)] = cycle;
    if (m_cycling && m_cyclingState == state)
        m_current = cycle;
}

void TFUIRendererCycling::RemoveCycle(u32 state)
{
    m_cycles.erase(static_cast<i32>(state));
}
