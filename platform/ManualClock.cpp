/*
 * Installs a clock for its lifetime; nested ones must go in reverse order.
 */
#include "platform/ManualClock.h"

namespace platform
{

ManualClock::ManualClock(uint32_t start) : m_now(start), m_previous(Clock::GetSource())
{
    Clock::SetSource(this);
}

ManualClock::~ManualClock()
{
    Clock::SetSource(m_previous);
}

} // namespace platform
