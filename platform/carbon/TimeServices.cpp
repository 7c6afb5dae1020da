/*
 * Reads the time from CLOCK_MONOTONIC, or from a TimeSource installed through an atomic pointer,
 * and converts it to Mac durations, ticks and microseconds. Sleeps and condition waits go to the
 * installed source when there is one.
 */
#include "TimeServices.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <limits>

namespace {

constexpr uint64_t kNsPerSecond = 1000000000u;
constexpr uint64_t kNsPerMs = 1000000u;
constexpr uint64_t kForever = std::numeric_limits<uint64_t>::max();

std::atomic<TimeSource*> g_Source{nullptr};

uint64_t SystemNow()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * kNsPerSecond + static_cast<uint64_t>(ts.tv_nsec);
}

timespec ToTimespec(uint64_t ns)
{
    timespec ts;
    ts.tv_sec = static_cast<time_t>(ns / kNsPerSecond);
    ts.tv_nsec = static_cast<long>(ns % kNsPerSecond);
    return ts;
}

uint64_t NowFrom(TimeSource* source)
{
    return source ? source->Now() : SystemNow();
}

uint64_t Now()
{
    return NowFrom(g_Source.load(std::memory_order_acquire));
}

} // namespace

AbsoluteTime UpTime()
{
    return Now();
}

AbsoluteTime AddDurationToAbsolute(Duration duration, AbsoluteTime time)
{
    if (duration == kDurationForever)
        return kForever;
    // Positive values are milliseconds and negative ones microseconds: 20 gives 20,000,000 ns, and
    // -500 gives 500,000 ns.
    uint64_t delta = duration >= 0 ? static_cast<uint64_t>(duration) * kNsPerMs
                                   : static_cast<uint64_t>(-static_cast<int64_t>(duration)) * 1000u;
    // Saturates, so a large time plus a delta becomes kForever instead of wrapping to a small
    // deadline.
    return time > kForever - delta ? kForever : time + delta;
}

Nanoseconds AbsoluteToNanoseconds(AbsoluteTime time)
{
    return time;
}

uint32_t TickCount()
{
    // 60 ticks a second is 3 every 50 ms; split so the product cannot overflow.
    constexpr uint64_t kNsPer3Ticks = 50000000u;
    uint64_t ns = Now();
    // For 75 ms: 1 whole 50 ms step gives 3 ticks, and the 25 ms remainder gives 25,000,000 × 3 /
    // 50,000,000 = 1, for 4 ticks in all.
    return static_cast<uint32_t>(ns / kNsPer3Ticks * 3u + ns % kNsPer3Ticks * 3u / kNsPer3Ticks);
}

void Microseconds(UnsignedWide* out)
{
    if (!out)
        return;
    uint64_t us = Now() / 1000u;
    out->hi = static_cast<uint32_t>(us >> 32);
    out->lo = static_cast<uint32_t>(us);
}

TimeSource* SetTimeSource(TimeSource* source)
{
    return g_Source.exchange(source, std::memory_order_acq_rel);
}

void DelayUntilAbsolute(AbsoluteTime deadline)
{
    if (TimeSource* source = g_Source.load(std::memory_order_acquire)) {
        source->DelayUntil(deadline);
        return;
    }
    // kForever is not converted; it becomes a far-off second count for the absolute sleep.
    timespec ts = deadline == kForever ? timespec{std::numeric_limits<time_t>::max() / 2, 0}
                                       : ToTimespec(deadline);
    // clock_nanosleep returns its error number directly. On EINTR it retries with the same
    // absolute time, so an interruption never shortens the sleep.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

int InitMonotonicCondition(pthread_cond_t* cond)
{
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    int result = pthread_cond_init(cond, &attr);
    pthread_condattr_destroy(&attr);
    return result;
}

bool WaitConditionUntil(pthread_cond_t* cond, pthread_mutex_t* mutex, AbsoluteTime deadline)
{
    TimeSource* source = g_Source.load(std::memory_order_acquire);
    if (NowFrom(source) >= deadline)
        return true;
    // A forever wait on the system clock blocks without a timeout; a replaced clock still takes
    // the one-millisecond slices below.
    if (deadline == kForever && !source) {
        pthread_cond_wait(cond, mutex);
        return false;
    }
    // The replaced clock moves on its own schedule: wait in short real slices.
    timespec ts = ToTimespec(source ? SystemNow() + kNsPerMs : deadline);
    pthread_cond_timedwait(cond, mutex, &ts);
    return NowFrom(source) >= deadline;
}
