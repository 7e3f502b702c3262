#pragma once

#include "VXLibNG/VXUIRendererBitmap.h"

#include <map>

// Draws a state as an alternation of two pictures: a state with a cycle shows its first frame for
// `period` draws, then its second frame for as many, and so on; a state without one shows its own
// picture. Every draw of the widget counts.
class TFUIRendererCycling : public VXUIRendererBitmap
{
public:
    bool Draw(u32 state) override;
    // Inserts or replaces the state's cycle; the cycle in use follows when it is that state's (the
    // count keeps running). A period of 0 counts as 1.
    void SetCycle(u32 state, u32 firstFrame, u32 secondFrame, u32 period);
    // The state's entry only: a cycle in use stays until a state with a cycle is drawn.
    void RemoveCycle(u32 state);

    bool IsCycling() const { return m_cycling != 0; }

private:
    struct Cycle
    {
        u32 period;
        u32 firstFrame;
        u32 secondFrame;
    };

    Cycle m_current{1, 0, 0};
    u32 m_cyclingState = 0;
    u32 m_counter = 0;
    u8 m_cycling = 0;
    std::map<i32, Cycle> m_cycles;
};
