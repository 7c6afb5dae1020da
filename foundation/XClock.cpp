#include "foundation/XClock.h"

#include "platform/carbon/Multiprocessing.h"

IXClock* XSetClock(IXClock* clock)
{
    return SetTimeSource(clock);
}

uint32_t XGetTicks()
{
    return TickCount() * 17u;
}

void XSleep(unsigned int ms)
{
    // Durations above the platform's largest millisecond count would read as microseconds.
    Duration d = ms >= static_cast<unsigned int>(kDurationForever) ? kDurationForever - 1 : static_cast<Duration>(ms);
    MPDelayUntil(AddDurationToAbsolute(d, UpTime()));
}

void XManualClock::DelayUntil(uint64_t deadline)
{
    uint64_t now = m_Now.load();
    while (now < deadline && !m_Now.compare_exchange_weak(now, deadline)) {
    }
}
