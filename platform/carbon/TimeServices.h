#pragma once
// The Mac time services the framework was written against, on CLOCK_MONOTONIC.
//
// Absolute times are nanoseconds of the monotonic clock (time since system start-up).
// Durations follow the Mac convention: positive values are milliseconds, negative values
// microseconds. The clock itself can be replaced (SetTimeSource) so that every sleep and
// timed wait of the process follows a clock a test moves by hand.

#include <cstdint>
#include <pthread.h>

using AbsoluteTime = uint64_t; // nanoseconds of the monotonic clock
using Nanoseconds = uint64_t;
using Duration = int32_t;      // > 0 milliseconds, < 0 microseconds

constexpr Duration kDurationImmediate = 0;
constexpr Duration kDurationForever = 0x7FFFFFFF;
constexpr Duration kDurationMillisecond = 1;
constexpr Duration kDurationMicrosecond = -1;

struct UnsignedWide
{
    uint32_t hi;
    uint32_t lo;
};

AbsoluteTime UpTime();
// A forever duration gives the largest absolute time; the sum saturates, never wraps.
AbsoluteTime AddDurationToAbsolute(Duration duration, AbsoluteTime time);
Nanoseconds AbsoluteToNanoseconds(AbsoluteTime time);
uint32_t TickCount();                 // sixtieths of a second since start-up, wrapping
void Microseconds(UnsignedWide* out); // microseconds since start-up, 64 bits

// A source of monotonic time. The system's own reads CLOCK_MONOTONIC and really sleeps.
class TimeSource
{
public:
    virtual ~TimeSource() = default;
    virtual uint64_t Now() = 0;                       // nanoseconds
    virtual void DelayUntil(uint64_t deadline) = 0;   // returns once Now() >= deadline
};

// Installs a source for the whole process and gives back the one it replaces (null when
// the system clock was in use); null restores the system clock.
TimeSource* SetTimeSource(TimeSource* source);

// Blocks until the installed clock reaches the deadline.
void DelayUntilAbsolute(AbsoluteTime deadline);

// One wait on a condition variable whose mutex the caller holds, bounded by a deadline
// of the installed clock. Returns true when the deadline has passed; false when the wait
// ended for another reason (a signal, or a spurious wake-up: the caller re-checks its
// predicate). With a replaced clock the real wait lasts at most a millisecond, so a
// waiter notices soon when the test moves the clock past its deadline.
bool WaitConditionUntil(pthread_cond_t* cond, pthread_mutex_t* mutex, AbsoluteTime deadline);

// Initialises a condition variable that WaitConditionUntil may wait on.
int InitMonotonicCondition(pthread_cond_t* cond);
