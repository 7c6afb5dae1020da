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

unsigned int XMillisecondsUntilTicks(uint32_t ticks)
{
    if (ticks == 0)
        return 0;
    // The 60 Hz count is floor(now * 3 / 50 ms); it must go ceil(ticks / 17) further.
    constexpr uint64_t kNsPer3Counts = 50000000u;
    uint64_t const now = UpTime();
    uint64_t const count = now / kNsPer3Counts * 3u + now % kNsPer3Counts * 3u / kNsPer3Counts;
    uint64_t const target = count + (static_cast<uint64_t>(ticks) + 16u) / 17u;
    // The first moment whose count is target: ceil(target * 50 ms / 3).
    uint64_t const at = target / 3u * kNsPer3Counts + (target % 3u * kNsPer3Counts + 2u) / 3u;
    uint64_t const ms = (at - now + 999999u) / 1000000u;
    return ms >= 0xFFFFFFFFu ? 0xFFFFFFFEu : static_cast<unsigned int>(ms);
}

void XManualClock::DelayUntil(uint64_t deadline)
{
    uint64_t now = m_Now.load();
    while (now < deadline && !m_Now.compare_exchange_weak(now, deadline)) {
    }
}
