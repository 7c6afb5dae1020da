#pragma once
// Where the framework's time comes from, and the hook that lets tests replace it.
//
// XGetTicks, XSleep, GetMicroSecs and every timed wait (semaphores, wait events, port
// and reply time-outs built on them) read one process-wide clock. Installing an
// XManualClock makes all of them follow a time that the test moves by hand, so a test
// of a 1,247,000 ms time-out runs in a moment.

#include <atomic>
#include <cstdint>

#include "platform/carbon/TimeServices.h"

// The replaceable clock: Now() in nanoseconds of a monotonic time, DelayUntil() blocks
// (or pretends to) until Now() has reached the given time.
using IXClock = TimeSource;

// Installs a clock for the whole process and returns the one it replaces; null puts the
// system's monotonic clock back.
IXClock* XSetClock(IXClock* clock);

// Milliseconds-like ticks: the 60 Hz system tick count times 17 (1020 per second). The
// count wraps at 2^32: compare tick values only through the helpers below.
uint32_t XGetTicks();

// Blocks the calling thread for ms milliseconds of the installed clock.
void XSleep(unsigned int ms);

// Milliseconds of the installed clock until XGetTicks() has gone at least `ticks` further:
// the ticks move in steps of 17 at each sixtieth of a second, so a wait of `ticks`
// milliseconds can end just before the step that reaches them.
unsigned int XMillisecondsUntilTicks(uint32_t ticks);

// Wrap-safe tick arithmetic.
inline uint32_t XTicksSince(uint32_t now, uint32_t then) { return now - then; }
inline bool XTicksReached(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }

// A clock that moves only when told to. Sleeping on it moves it forward by the time
// slept and returns at once; timed waits end as soon as it passes their deadline.
class XManualClock : public IXClock
{
public:
    explicit XManualClock(uint64_t startNanoseconds = 0) : m_Now(startNanoseconds) {}

    uint64_t Now() override { return m_Now.load(); }
    void DelayUntil(uint64_t deadline) override;

    void SetNanoseconds(uint64_t ns) { m_Now.store(ns); }
    void AdvanceMilliseconds(uint64_t ms) { m_Now.fetch_add(ms * 1000000u); }
    void AdvanceNanoseconds(uint64_t ns) { m_Now.fetch_add(ns); }

private:
    std::atomic<uint64_t> m_Now;
};

// Installs a clock for one scope and restores the previous one at its end. Threads that
// read the clock must be done with it before the scope (and the clock) ends.
class XScopedClock
{
public:
    explicit XScopedClock(IXClock* clock) : m_Previous(XSetClock(clock)) {}
    XScopedClock(XScopedClock const&) = delete;
    XScopedClock& operator=(XScopedClock const&) = delete;
    ~XScopedClock() { XSetClock(m_Previous); }

private:
    IXClock* m_Previous;
};
