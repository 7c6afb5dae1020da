/*
 * Tests the Multiprocessing Services and time calls: semaphores bounded by a maximum and an
 * initial count, deletion that wakes waiters, refused ids, tasks run with their entry and
 * parameter, weights and termination requests, and the conversion of durations, ticks and
 * microseconds. Time-dependent tests install a HandClock through InstalledClock. InstalledClock
 * swaps the time source with SetTimeSource and restores the previous one at scope end, so
 * clock-driven waits are stepped by the test instead of slept through. Other threads run as
 * WatchedThread and are joined with a label, and conditions on them are polled with Eventually.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/carbon/Multiprocessing.h"
#include "tests/platform/Eventually.h"
#include "tests/platform/ThreadState.h"
#include "tests/platform/WatchedThread.h"

namespace {

// A clock that only moves when the test says so; sleeping on it jumps it forward.
class HandClock : public TimeSource
{
public:
    // Counted after the read: a count seen means the time has been taken, not just asked for.
    uint64_t Now() override
    {
        uint64_t const taken = now.load();
        ++reads;
        return taken;
    }
    void DelayUntil(uint64_t deadline) override
    {
        // The compare-exchange moves now up to deadline unless another thread has already moved it
        // that far. On failure t reloads and the loop ends once t reaches deadline, so the clock
        // never goes back.
        uint64_t t = now.load();
        while (t < deadline && !now.compare_exchange_weak(t, deadline)) {
        }
    }
    // Nanoseconds, as TicksAndMicrosecondsFollowTheClock shows; the clock starts at one second.
    std::atomic<uint64_t> now{1000000000};
    std::atomic<int> reads{0};
};

class InstalledClock
{
public:
    // SetTimeSource returns the source it replaces, which the destructor puts back.
    explicit InstalledClock(TimeSource* s) : previous(SetTimeSource(s)) {}
    ~InstalledClock() { SetTimeSource(previous); }
    InstalledClock(InstalledClock const&) = delete;
    InstalledClock& operator=(InstalledClock const&) = delete;

private:
    TimeSource* previous;
};

struct Semaphore
{
    explicit Semaphore(MPSemaphoreCount max, MPSemaphoreCount initial = 0)
    {
        // A failed create leaves id null, as CreateRefusesImpossibleCounts checks, and the
        // destructor then skips the delete.
        EXPECT_EQ(noErr, MPCreateSemaphore(max, initial, &id));
    }
    ~Semaphore()
    {
        if (id)
            MPDeleteSemaphore(id);
    }
    Semaphore(Semaphore const&) = delete;
    Semaphore& operator=(Semaphore const&) = delete;
    MPSemaphoreID id = nullptr;
};

} // namespace

// ---- semaphores ----

TEST(MPSemaphore, CreateRefusesImpossibleCounts)
{
    struct Case { MPSemaphoreCount max, initial; OSStatus expected; };
    // A maximum of 0 and an initial count above the maximum are refused. An initial count equal to
    // the maximum is accepted.
    for (Case c : {Case{0, 0, paramErr}, Case{1, 2, paramErr}, Case{1, 1, noErr}, Case{255, 0, noErr}}) {
        // Seeded non-null, so the check below shows that a failed create writes null.
        MPSemaphoreID id = reinterpret_cast<MPSemaphoreID>(1);
        EXPECT_EQ(c.expected, MPCreateSemaphore(c.max, c.initial, &id)) << c.max << "/" << c.initial;
        EXPECT_EQ(c.expected == noErr, id != nullptr);
        if (id)
            MPDeleteSemaphore(id);
    }
}

TEST(MPSemaphore, SignalAtTheMaximumFailsAndKeepsTheCount)
{
    Semaphore s(2);
    EXPECT_EQ(noErr, MPSignalSemaphore(s.id));
    EXPECT_EQ(noErr, MPSignalSemaphore(s.id));
    // Signalling at the maximum fails without raising the count. Two waits succeed and the third
    // times out.
    EXPECT_EQ(kMPInsufficientResourcesErr, MPSignalSemaphore(s.id));
    EXPECT_EQ(noErr, MPWaitOnSemaphore(s.id, kDurationImmediate));
    EXPECT_EQ(noErr, MPWaitOnSemaphore(s.id, kDurationImmediate));
    EXPECT_EQ(kMPTimeoutErr, MPWaitOnSemaphore(s.id, kDurationImmediate));
}

TEST(MPSemaphore, InitialCountIsTakenBeforeAnyWait)
{
    Semaphore s(3, 2);
    EXPECT_EQ(noErr, MPWaitOnSemaphore(s.id, kDurationImmediate));
    EXPECT_EQ(noErr, MPWaitOnSemaphore(s.id, kDurationImmediate));
    EXPECT_EQ(kMPTimeoutErr, MPWaitOnSemaphore(s.id, kDurationImmediate));
}

TEST(MPSemaphore, SignalFromAnotherTaskWakesAForeverWait)
{
    Semaphore s(1);
    std::atomic<OSStatus> result{1};
    WatchedThread waiter([&] { result = MPWaitOnSemaphore(s.id, kDurationForever); });
    // The signal may come before the wait starts. The count then holds it, and the wait still
    // returns noErr.
    MPSignalSemaphore(s.id);
    waiter.Join("the waiter");
    EXPECT_EQ(noErr, result.load());
}

TEST(MPSemaphore, DeletingWakesEveryWaiterWithAnError)
{
    MPSemaphoreID id = nullptr;
    ASSERT_EQ(noErr, MPCreateSemaphore(1, 0, &id));
    std::atomic<int> deleted{0};
    std::vector<WatchedThread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (MPWaitOnSemaphore(id, kDurationForever) == kMPDeletedErr)
                ++deleted;
        });
    // All three must be parked before the delete, so it is the deletion that wakes them.
    ASSERT_TRUE(Eventually([&] { return MPSemaphoreWaiterCount(id) == 3; }));
    EXPECT_EQ(noErr, MPDeleteSemaphore(id));
    for (auto& w : waiters)
        w.Join("a waiter");
    EXPECT_EQ(3, deleted.load());
}

TEST(MPSemaphore, StaleOrNullIdIsRefused)
{
    MPSemaphoreID id = nullptr;
    ASSERT_EQ(noErr, MPCreateSemaphore(1, 0, &id));
    ASSERT_EQ(noErr, MPDeleteSemaphore(id));
    // A deleted id and null are both refused with kMPInvalidIDErr by every call, including a
    // second delete.
    for (MPSemaphoreID bad : {id, static_cast<MPSemaphoreID>(nullptr)}) {
        EXPECT_EQ(kMPInvalidIDErr, MPSignalSemaphore(bad));
        EXPECT_EQ(kMPInvalidIDErr, MPWaitOnSemaphore(bad, kDurationImmediate));
        EXPECT_EQ(kMPInvalidIDErr, MPDeleteSemaphore(bad));
    }
}

TEST(MPSemaphore, TimedWaitEndsOnceTheReplacedClockPassesItsDeadline)
{
    HandClock clock;
    InstalledClock installed(&clock);
    Semaphore s(1);
    std::atomic<bool> done{false};
    std::atomic<OSStatus> result{1};
    std::atomic<pid_t> waiterId{0};
    WatchedThread waiter([&] {
        waiterId = CurrentThreadId();
        result = MPWaitOnSemaphore(s.id, 1247000);
        done = true;
    });
    ASSERT_TRUE(Eventually([&] { return clock.reads.load() > 0; })) << "the waiter has read its start time";
    int const seen = clock.reads.load();
    // 1247000 ms is 1247000000000 ns. Adding 1246999 ms leaves the clock 1 ms short of the
    // deadline, so the waiter must look at the clock again and keep waiting.
    clock.now += 1246999ull * 1000000;
    // The waiter has looked at the moved clock (after a slice of its wait) and sleeps again.
    EXPECT_TRUE(Eventually([&] { return clock.reads.load() >= seen + 2 && ThreadState(waiterId) == 'S'; }));
    EXPECT_FALSE(done.load());
    // The extra 2 ms puts the clock 1 ms past the deadline, which is what lets the join return.
    clock.now += 2ull * 1000000;
    waiter.Join("the waiter");
    EXPECT_EQ(kMPTimeoutErr, result.load());
}

TEST(MPSemaphore, RealTimedWaitTimesOut)
{
    Semaphore s(1);
    auto start = std::chrono::steady_clock::now();
    // A real wait of 30 ms must last at least 29 ms.
    EXPECT_EQ(kMPTimeoutErr, MPWaitOnSemaphore(s.id, 30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(29));
    // Negative durations count microseconds, so -2000 waits 2 ms and times out.
    EXPECT_EQ(kMPTimeoutErr, MPWaitOnSemaphore(s.id, -2000 /* microseconds */));
}

// ---- tasks ----

namespace {

struct TaskProbe
{
    std::atomic<void*> parameter{nullptr};
    std::atomic<MPTaskID> idInside{nullptr};
    std::atomic<bool> stop{false};
    std::atomic<bool> sawTerminate{false};
    std::atomic<bool> done{false};
};

OSStatus RecordAndEnd(void* p)
{
    auto* probe = static_cast<TaskProbe*>(p);
    probe->parameter = p;
    probe->idInside = MPCurrentTaskID();
    probe->done = true;
    return noErr;
}

OSStatus RunUntilTerminated(void* p)
{
    auto* probe = static_cast<TaskProbe*>(p);
    probe->idInside = MPCurrentTaskID();
    // Termination is only a request, and the task polls for it.
    while (!MPTaskTerminateRequested())
        std::this_thread::yield();
    probe->sawTerminate = true;
    probe->done = true;
    return noErr;
}

OSStatus ExitItself(void* p)
{
    auto* probe = static_cast<TaskProbe*>(p);
    bool before = MPTaskTerminateRequested();
    // MPExit returns to its caller. sawTerminate holds only if the flag was clear before and
    // MPExit raised it.
    MPExit(0);
    probe->sawTerminate = !before && MPTaskTerminateRequested();
    probe->done = true;
    return noErr;
}

OSStatus UseMostOfTheStack(void* p)
{
    // A 48 KiB local array. volatile and the read of its last byte keep the writes, so done is set
    // only if the task's stack held it.
    volatile char big[48 * 1024];
    std::memset(const_cast<char*>(big), 1, sizeof big);
    static_cast<TaskProbe*>(p)->done = big[sizeof big - 1] == 1;
    return noErr;
}

MPTaskID Start(TaskProc entry, TaskProbe& probe)
{
    MPTaskID task = nullptr;
    EXPECT_EQ(noErr, MPCreateTask(entry, &probe, kMPDefaultStackSize, nullptr, nullptr, nullptr, 0, &task));
    EXPECT_NE(nullptr, task);
    return task;
}

} // namespace

TEST(MPTask, RunsItsEntryWithItsParameterUnderItsOwnId)
{
    TaskProbe probe;
    MPTaskID task = Start(RecordAndEnd, probe);
    ASSERT_TRUE(Eventually([&] { return probe.done.load(); }));
    EXPECT_EQ(&probe, probe.parameter.load());
    EXPECT_EQ(task, probe.idInside.load());
    // The test thread has its own id, different from the task's and the same on each call.
    EXPECT_NE(MPCurrentTaskID(), task);
    EXPECT_EQ(MPCurrentTaskID(), MPCurrentTaskID());
    EXPECT_TRUE(Eventually([&] { return !MPTaskIsRunning(task); }));
}

TEST(MPTask, CreateWithoutEntryFailsWithNullId)
{
    MPTaskID task = reinterpret_cast<MPTaskID>(1);
    EXPECT_EQ(paramErr, MPCreateTask(nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, &task));
    EXPECT_EQ(nullptr, task);
}

TEST(MPTask, HasAtLeastSixtyFourKilobytesOfStack)
{
    TaskProbe probe;
    Start(UseMostOfTheStack, probe);
    EXPECT_TRUE(Eventually([&] { return probe.done.load(); }));
}

TEST(MPTask, WeightOutsideTheRangeIsRefused)
{
    TaskProbe probe;
    MPTaskID task = Start(RunUntilTerminated, probe);
    struct Case { MPTaskWeight weight; OSStatus expected; };
    // Weights from 1 to 10000 are accepted, and 0 and 10001 are refused.
    for (Case c : {Case{0, paramErr}, Case{1, noErr}, Case{3, noErr}, Case{10000, noErr}, Case{10001, paramErr}})
        EXPECT_EQ(c.expected, MPSetTaskWeight(task, c.weight)) << c.weight;
    EXPECT_EQ(kMPInvalidIDErr, MPSetTaskWeight(nullptr, 3));
    MPTerminateTask(task, 0);
    ASSERT_TRUE(Eventually([&] { return probe.done.load(); }));
    ASSERT_TRUE(Eventually([&] { return !MPTaskIsRunning(task); }));
    EXPECT_EQ(noErr, MPSetTaskWeight(task, 3)) << "a task that ended takes its weight silently";
}

TEST(MPTask, TerminateRaisesARequestThatTheTaskHonours)
{
    TaskProbe probe;
    MPTaskID task = Start(RunUntilTerminated, probe);
    EXPECT_TRUE(MPTaskIsRunning(task));
    EXPECT_EQ(noErr, MPTerminateTask(task, 0));
    ASSERT_TRUE(Eventually([&] { return probe.done.load(); }));
    EXPECT_TRUE(probe.sawTerminate.load());
    EXPECT_TRUE(Eventually([&] { return !MPTaskIsRunning(task); }));
    // Once the task has ended, its id is refused.
    EXPECT_EQ(kMPInvalidIDErr, MPTerminateTask(task, 0));
}

TEST(MPTask, ExitRaisesTheCallersOwnRequestAndReturns)
{
    TaskProbe probe;
    Start(ExitItself, probe);
    ASSERT_TRUE(Eventually([&] { return probe.done.load(); }));
    EXPECT_TRUE(probe.sawTerminate.load());
    // The request belongs to each task, so the task's MPExit leaves the test thread's flag clear.
    EXPECT_FALSE(MPTaskTerminateRequested());
}

TEST(MPTask, DelayUntilFollowsTheReplacedClock)
{
    HandClock clock;
    InstalledClock installed(&clock);
    uint64_t start = clock.now;
    // HandClock's DelayUntil jumps the clock to the deadline, so the call returns at once and the
    // clock has moved exactly 1247000 ms.
    EXPECT_EQ(noErr, MPDelayUntil(AddDurationToAbsolute(1247000, UpTime())));
    EXPECT_EQ(start + 1247000ull * 1000000, clock.now.load());
}

// ---- time ----

TEST(TimeServices, DurationsAreMillisecondsOrNegativeMicroseconds)
{
    struct Case { Duration d; AbsoluteTime base; AbsoluteTime expected; };
    constexpr AbsoluteTime kMax = ~AbsoluteTime{0};
    // Positive durations are milliseconds (×1000000 ns) and negative ones microseconds (×1000 ns).
    // Immediate adds nothing and forever gives kMax. kMax - 10 plus 1000 ms stops at kMax instead
    // of wrapping.
    for (Case c : {Case{kDurationImmediate, 5, 5}, Case{1, 0, 1000000}, Case{250, 7, 250000007},
                   Case{-1, 0, 1000}, Case{-1500, 0, 1500000}, Case{kDurationForever, 0, kMax},
                   Case{1000, kMax - 10, kMax}})
        EXPECT_EQ(c.expected, AddDurationToAbsolute(c.d, c.base)) << c.d;
}

TEST(TimeServices, TicksAndMicrosecondsFollowTheClock)
{
    HandClock clock;
    InstalledClock installed(&clock);
    struct Case { uint64_t ns; uint32_t ticks; uint64_t micros; };
    // Ticks are ns × 60 / 10^9, rounded down: 16666666 ns gives 0 and 16666667 ns gives 1.
    // Microseconds are ns / 1000, using the hi word as well. 1000 days are 8.64e16 ns, which is
    // 5184000000 ticks, and 32 bits wrap that to 889032704.
    for (Case c : {Case{0, 0, 0}, Case{16666666, 0, 16666}, Case{16666667, 1, 16666}, Case{1000000000, 60, 1000000},
                   Case{(uint64_t{1} << 32) * 1000 + 5000, 257698, (uint64_t{1} << 32) + 5},
                   Case{uint64_t{86400} * 1000000000 * 1000, 889032704u /* 1000 days: wrapped */, uint64_t{86400} * 1000000000}}) {
        clock.now = c.ns;
        EXPECT_EQ(c.ticks, TickCount()) << c.ns;
        UnsignedWide w;
        Microseconds(&w);
        EXPECT_EQ(c.micros, (uint64_t{w.hi} << 32) | w.lo) << c.ns;
        EXPECT_EQ(c.ns, AbsoluteToNanoseconds(UpTime()));
    }
}

TEST(TimeServices, SystemClockIsMonotonicAndRestoredAfterReplacement)
{
    AbsoluteTime a = UpTime();
    {
        HandClock clock;
        InstalledClock installed(&clock);
        // UpTime reads whatever source is installed, here the HandClock.
        EXPECT_EQ(clock.now.load(), UpTime());
    }
    AbsoluteTime b = UpTime();
    EXPECT_LE(a, b);
    EXPECT_GT(b, 1000000000ull - 1) << "the system clock counts from start-up";
}
