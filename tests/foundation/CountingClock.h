#pragma once
// A hand-moved clock that counts how often it was read, and a wait for a thread that
// sleeps on it. With a replaced clock every wait of the framework sleeps in short real
// slices and reads the clock after each one, so reads that go on while the thread sleeps
// show that it is inside its wait, and that it has looked at the clock as it now stands.

#include <atomic>
#include <cstdint>

#include "foundation/XClock.h"
#include "tests/platform/ThreadState.h"

class CountingClock : public XManualClock
{
public:
    using XManualClock::XManualClock;
    // Counted after the read: a count seen means the time has been taken, not just asked for.
    uint64_t Now() override
    {
        uint64_t const now = XManualClock::Now();
        ++reads;
        return now;
    }
    std::atomic<int> reads{0};
};

// Waits until the thread sleeps and has read the clock `turns` more times, that is, until
// it waits on the clock as it stands now; false when it does not within the deadline (it
// ended its wait, or never began one).
inline bool WaitsOnTheClock(pid_t thread, CountingClock const& clock, int turns = 2)
{
    int const from = clock.reads.load();
    return Eventually([&] { return clock.reads.load() >= from + turns && ThreadState(thread) == 'S'; });
}
