/*
 * Exercises the locking, waiting and timing primitives of XThreadLock, grouped by type: the
 * recursive XMutex and the XSmartLock scope guard, the bounded XSemaphore and its non-owning
 * copies, the auto-reset XWaitEvent, the atomic counters, the tick and sleep functions, and the
 * process-wide exit flag. Timed cases install a CountingClock or XManualClock through
 * XScopedClock, so a wait ends only when the case advances that clock. Each waiter runs on a
 * WatchedThread, and the case polls with Eventually before it advances the clock. Cases that would
 * end the process, or change global state for good, run in a child through EXPECT_EXIT.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "foundation/XThreadLock.h"
#include "tests/foundation/CountingClock.h"
#include "tests/platform/Eventually.h"
#include "tests/platform/WatchedThread.h"

namespace {

// Records what a scope lock does to it.
class FakeLock : public IThreadLock
{
public:
    // Counts each call and deepens the nesting, so a case can read how often XSmartLock took and
    // released it.
    int32_t Lock() override
    {
        ++locks;
        ++depth;
        return 0;
    }
    int32_t UnLock() override
    {
        ++unlocks;
        // An unmatched release is still counted but never drives depth below zero, so IsLocked
        // stays false rather than going negative.
        if (depth > 0)
            --depth;
        return 0;
    }
    // Answers from depth alone, so a case can set depth to 0 to make the lock look released
    // without any UnLock call.
    bool IsLocked() const override { return depth > 0; }
    int locks = 0, unlocks = 0, depth = 0;
};

// Nanoseconds in one system tick at 60 ticks a second, 16666666 after integer division; XGetTicks
// advances by 17 for each such tick.
constexpr uint64_t kNsPerTick = 1000000000 / 60;

} // namespace

// ---- XMutex ----

TEST(XMutex, RecursiveHolderStaysLockedUntilItsLastUnlock)
{
    // Two Lock calls and a TryLock by the same thread nest three deep, so the mutex stays held
    // after two UnLock calls and is free only after the third.
    XMutex m(false);
    EXPECT_FALSE(m.IsLocked());
    EXPECT_EQ(0, m.Lock());
    EXPECT_EQ(0, m.Lock());
    EXPECT_TRUE(m.TryLock());
    EXPECT_EQ(0, m.UnLock());
    EXPECT_EQ(0, m.UnLock());
    EXPECT_TRUE(m.IsLocked());
    EXPECT_EQ(0, m.UnLock());
    EXPECT_FALSE(m.IsLocked());
}

TEST(XMutex, UnlockWithoutHoldingKeepsTheDepthAtZero)
{
    XMutex m;
    // UnLock with no holder is expected to fail with a nonzero result and leave the mutex unheld,
    // so a later Lock and UnLock pair still balances back to zero.
    EXPECT_NE(0, m.UnLock());
    EXPECT_FALSE(m.IsLocked());
    m.Lock();
    EXPECT_TRUE(m.IsLocked());
    m.UnLock();
    EXPECT_FALSE(m.IsLocked());
}

TEST(XMutex, UnlockByAThreadThatDoesNotHoldItLeavesTheHolderAlone)
{
    XMutex m;
    m.Lock();
    int32_t result = 0;
    // The join makes result readable here; a foreign UnLock must fail and leave the holder's depth
    // as it was.
    std::thread([&] { result = m.UnLock(); }).join();
    EXPECT_NE(0, result);
    EXPECT_TRUE(m.IsLocked());
    bool otherGotIt = true;
    // A TryLock from another thread proves that this thread still holds the mutex, not just that
    // IsLocked says so.
    std::thread([&] { otherGotIt = m.TryLock(); }).join();
    EXPECT_FALSE(otherGotIt) << "still held by this thread";
    EXPECT_EQ(0, m.UnLock());
    EXPECT_FALSE(m.IsLocked());
}

TEST(XMutex, OtherThreadsCannotTakeItWhileHeld)
{
    XMutex m;
    m.Lock();
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = m.TryLock(); }).join();
    EXPECT_FALSE(otherGotIt);
    EXPECT_TRUE(m.IsLocked()) << "IsLocked answers for any holder";
    m.UnLock();
    // Once this thread has released it, another thread can take it; that thread gives it back at
    // once so the mutex ends unheld.
    std::thread([&] {
        otherGotIt = m.TryLock();
        if (otherGotIt)
            m.UnLock();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(XMutex, SerialisesWorkAcrossThreads)
{
    XMutex m;
    long total = 0;
    std::vector<std::thread> threads;
    // Four threads each add 10000 under XSmartLock; the total reaches 40000 only if no increment
    // was lost to a race.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                XSmartLock hold(&m);
                ++total;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(40000, total);
}

TEST(XMutex, CopyIsANewUnlockedMutex)
{
    XMutex m;
    m.Lock();
    // Copying a held mutex yields an independent one: another thread can take the copy while m
    // stays held here.
    XMutex copy(m);
    EXPECT_FALSE(copy.IsLocked());
    bool tookCopy = false;
    std::thread([&] {
        tookCopy = copy.TryLock();
        if (tookCopy)
            copy.UnLock();
    }).join();
    EXPECT_TRUE(tookCopy);
    m.UnLock();
}

// ---- XSmartLock ----

TEST(XSmartLock, HoldsItsLockForTheScope)
{
    FakeLock lock;
    {
        XSmartLock hold(&lock);
        // Constructing the scope lock takes the lock once.
        EXPECT_EQ(1, lock.depth);
    }
    // Leaving the scope gives exactly one release to match the one take.
    EXPECT_EQ(1, lock.locks);
    EXPECT_EQ(1, lock.unlocks);
}

TEST(XSmartLock, EarlyReleaseIsNotRepeatedAtTheEndOfScope)
{
    FakeLock lock;
    {
        XSmartLock hold(&lock);
        // An explicit release inside the scope must make the destructor skip its own, so unlocks
        // stays at one.
        hold.UnLock();
    }
    EXPECT_EQ(1, lock.unlocks);
}

TEST(XSmartLock, SkipsTheReleaseWhenTheLockNoLongerReportsHeld)
{
    FakeLock lock;
    {
        XSmartLock hold(&lock);
        lock.depth = 0; // released behind the scope's back
    }
    // The case expects the destructor to skip UnLock when the lock's IsLocked reports false.
    EXPECT_EQ(0, lock.unlocks);
}

TEST(XSmartLock, RelockingAfterEarlyReleaseIsReleasedAtTheEnd)
{
    FakeLock lock;
    {
        XSmartLock hold(&lock);
        hold.UnLock();
        // Relocking through the scope makes it release again at its end: two takes, two releases,
        // and depth back at zero.
        hold.Lock();
    }
    EXPECT_EQ(2, lock.locks);
    EXPECT_EQ(2, lock.unlocks);
    EXPECT_EQ(0, lock.depth);
}

TEST(XSmartLock, NullLockDoesNothing)
{
    // Reaching through the null lock would end the process, so the scope runs in a child
    // that must come to its end and exit normally.
    EXPECT_EXIT(
        {
            {
                XSmartLock hold(nullptr);
                hold.UnLock();
                hold.Lock();
            }
            std::fprintf(stderr, "scope ended\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "scope ended");
}

// ---- XSemaphore ----

TEST(XSemaphore, TestPollsAndTakesOneSignalAtATime)
{
    // The constructor argument is the most signals the semaphore holds, as the next case shows;
    // Test(0) polls, giving kTimedOut when nothing is pending and kTaken when it consumes one.
    XSemaphore s(5);
    EXPECT_EQ(XSemaphore::kTimedOut, s.Test(0));
    EXPECT_EQ(0, s.Signal());
    EXPECT_EQ(XSemaphore::kTaken, s.Test(0));
    EXPECT_EQ(XSemaphore::kTimedOut, s.Test(0));
}

TEST(XSemaphore, SignalAtTheMaximumFailsWithoutLosingTheCount)
{
    XSemaphore s(1);
    EXPECT_EQ(0, s.Signal());
    // With a maximum of one, the second Signal fails, yet the first is kept: exactly one Test
    // succeeds afterwards.
    EXPECT_NE(0, s.Signal());
    EXPECT_EQ(XSemaphore::kTaken, s.Test(0));
    EXPECT_EQ(XSemaphore::kTimedOut, s.Test(0));
}

TEST(XSemaphore, CopySharesTheSemaphoreWithoutOwningIt)
{
    XSemaphore owner(3);
    {
        // The copy refers to the owner's semaphore, so its Signal reaches owner, and its
        // destruction must not destroy the semaphore.
        XSemaphore copy(owner);
        EXPECT_EQ(0, copy.Signal());
    }
    EXPECT_EQ(XSemaphore::kTaken, owner.Test(0)) << "the copy's end left the semaphore alone";
    // Signalling again through the owner after the copy has gone shows that the semaphore is still
    // usable.
    EXPECT_EQ(0, owner.Signal());
}

TEST(XSemaphore, CopyOutlivingItsOwnerFailsInsteadOfWaiting)
{
    auto* owner = new XSemaphore(1);
    XSemaphore copy(*owner);
    delete owner;
    // With the owner deleted, the copy refuses Signal, and its Test returns kTimedOut instead of
    // waiting.
    EXPECT_NE(0, copy.Signal());
    EXPECT_EQ(XSemaphore::kTimedOut, copy.Test(500000));
}

TEST(XSemaphore, WaiterOnACopyWakesWhenTheOwnerGoes)
{
    auto* owner = new XSemaphore(1);
    std::atomic<int32_t> result{-1};
    std::atomic<pid_t> waiting{0};
    WatchedThread waiter([&] {
        XSemaphore copy(*owner);
        // The thread id is published before the wait so that the case can find the waiter and
        // check that it is asleep.
        waiting = CurrentThreadId();
        result = copy.Test(0xFFFFFFFFu);
    });
    ASSERT_TRUE(Eventually([&] { return waiting.load() != 0; }));
    // The owner goes only once the waiter sleeps: before its wait, the copy would fail at
    // once without any wake-up.
    EXPECT_TRUE(EventuallyAsleep(waiting)) << "the waiter never slept";
    // Still -1 confirms that Test has not returned before the owner is deleted.
    EXPECT_EQ(result.load(), -1);
    // Deleting the owner must wake the waiter on its copy, which reports kTimedOut rather than
    // kTaken.
    delete owner;
    waiter.Join("the waiter");
    EXPECT_EQ(XSemaphore::kTimedOut, result.load());
}

TEST(XSemaphore, SignalWakesAWaiterOnAnotherThread)
{
    XSemaphore s(1);
    std::atomic<int32_t> result{-1};
    WatchedThread waiter([&] { result = s.Test(0xFFFFFFFFu); });
    // No ordering with the waiter is needed: a Signal given before the wait starts is kept and
    // taken, and one given after it wakes the waiter.
    s.Signal();
    waiter.Join("the waiter");
    EXPECT_EQ(XSemaphore::kTaken, result.load());
}

TEST(XSemaphore, LongTimeOutEndsWhenTheInstalledClockPassesIt)
{
    // The clock starts at 5 s in nanoseconds; the wait of 1247000 ms (over twenty minutes) can end
    // only because the clock is advanced past it.
    CountingClock clock(5000000000ull);
    XScopedClock installed(&clock);
    XSemaphore s(1);
    std::atomic<int32_t> result{-1};
    WatchedThread waiter([&] { result = s.Test(1247000); });
    // A first read of the clock means the waiter has taken its start time, so the advance below
    // lands after it.
    ASSERT_TRUE(Eventually([&] { return clock.reads.load() > 0; }));
    clock.AdvanceMilliseconds(1247000);
    waiter.Join("the waiter");
    EXPECT_EQ(XSemaphore::kTimedOut, result.load());
}

// ---- XWaitEvent ----

TEST(XWaitEvent, WaitConsumesASignalAlreadyGiven)
{
    XWaitEvent e;
    // A signal given before anyone waits is kept; the first wait takes it, and the next wait finds
    // the event reset.
    e.signal();
    EXPECT_TRUE(e.wait(-1));
    EXPECT_FALSE(e.wait(0)) << "auto-reset";
}

TEST(XWaitEvent, ResetClearsAPendingSignal)
{
    XWaitEvent e;
    e.signal();
    e.reset();
    EXPECT_FALSE(e.wait(0));
}

TEST(XWaitEvent, SignalWakesAnUnlimitedWait)
{
    XWaitEvent e;
    std::atomic<bool> result{false};
    // A wait of -1 has no limit, so only the signal can make it return true.
    WatchedThread waiter([&] { result = e.wait(-1); });
    e.signal();
    waiter.Join("the waiter");
    EXPECT_TRUE(result.load());
}

TEST(XWaitEvent, TimedWaitEndsFalseWhenTheClockPassesIt)
{
    // Starting at 1 ns, the waiter reads the clock, and advancing 60000 ms reaches its timeout, so
    // wait returns false without any signal.
    CountingClock clock(1);
    XScopedClock installed(&clock);
    XWaitEvent e;
    std::atomic<int> result{-1};
    WatchedThread waiter([&] { result = e.wait(60000) ? 1 : 0; });
    ASSERT_TRUE(Eventually([&] { return clock.reads.load() > 0; }));
    clock.AdvanceMilliseconds(60000);
    waiter.Join("the waiter");
    EXPECT_EQ(0, result.load());
}

// ---- counters ----

TEST(AtomicCounter, NullGivesZeroAndTouchesNothing)
{
    // A null counter yields 0 without being dereferenced.
    EXPECT_EQ(0, AtomicInc(nullptr));
    EXPECT_EQ(0, AtomicDec(nullptr));
}

TEST(AtomicCounter, GivesTheNewValueAndLosesNoStepAcrossThreads)
{
    int32_t count = 0;
    // Each call returns the value after its own step: 1, then 0, then -1.
    EXPECT_EQ(1, AtomicInc(&count));
    EXPECT_EQ(0, AtomicDec(&count));
    EXPECT_EQ(-1, AtomicDec(&count));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                AtomicInc(&count);
                AtomicInc(&count);
                AtomicDec(&count);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(-1 + 4 * 5000, count);
    // The case expects gInterlock to be released once all counting ends.
    EXPECT_FALSE(gInterlock.IsLocked());
}

// ---- time ----

TEST(XGetTicks, AdvancesSeventeenPerSystemTick)
{
    // The cases trace the scale: just under one system tick gives 0, just over gives 17, one
    // second is 60 ticks times 17 = 1020, and sixty seconds give 61200.
    XManualClock clock(0);
    XScopedClock installed(&clock);
    struct Case { uint64_t ns; uint32_t ticks; };
    for (Case c : {Case{0, 0}, Case{kNsPerTick - 1, 0}, Case{kNsPerTick + 1, 17}, Case{1000000000, 1020},
                   Case{uint64_t{60} * 1000000000, 61200}}) {
        clock.SetNanoseconds(c.ns);
        EXPECT_EQ(c.ticks, XGetTicks()) << c.ns;
    }
}

TEST(XGetTicks, WrapsAndStillComparesInOrder)
{
    // 252645135 system ticks is the last count whose times-17 fits in 32 bits.
    XManualClock clock(uint64_t{252645135} * 1000000000 / 60 + 1);
    XScopedClock installed(&clock);
    uint32_t before = XGetTicks();
    // 252645135 times 17 is 4294967295, the largest uint32_t, so the count sits one step before
    // wrapping.
    EXPECT_EQ(4294967295u, before);
    clock.AdvanceMilliseconds(34); // two system ticks
    // 34 more ticks wrap the count to 33, below before; modulo 2^32, 33 - 4294967295 is still 34.
    uint32_t after = XGetTicks();
    EXPECT_LT(after, before) << "the count wrapped";
    EXPECT_EQ(34u, XTicksSince(after, before));
    EXPECT_TRUE(XTicksReached(after, before));
    EXPECT_FALSE(XTicksReached(before, after));
}

TEST(XTicks, ReachedComparesAcrossTheWrap)
{
    struct Case { uint32_t now, due; bool reached; };
    // Reached means now is at or after due modulo 2^32: 5 is 21 ticks past 0xFFFFFFF0, while
    // 0xFFFFFFF0 lies 21 ticks before 5.
    for (Case c : {Case{100, 100, true}, Case{101, 100, true}, Case{99, 100, false}, Case{5, 0xFFFFFFF0u, true},
                   Case{0xFFFFFFF0u, 5, false}})
        EXPECT_EQ(c.reached, XTicksReached(c.now, c.due)) << c.now << " vs " << c.due;
}

TEST(XSleep, OnAnInstalledClockMovesItForwardAndReturnsAtOnce)
{
    XManualClock clock(7);
    XScopedClock installed(&clock);
    auto start = std::chrono::steady_clock::now();
    // With a clock installed, XSleep moves it 1247000 ms past its start of 7 ns, and the
    // five-second bound shows that it did not really sleep.
    XSleep(1247000);
    EXPECT_EQ(7 + uint64_t{1247000} * 1000000, clock.Now());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(XSleep, BlocksForAtLeastTheTimeOnTheSystemClock)
{
    auto start = std::chrono::steady_clock::now();
    XSleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST(GetMicroSecs, KeepsOnlyTheLowThirtyTwoBits)
{
    // The clock holds 2^32 + 5 microseconds, written in nanoseconds; GetMicroSecs keeps the low 32
    // bits, leaving 5.
    XManualClock clock(((uint64_t{1} << 32) + 5) * 1000);
    XScopedClock installed(&clock);
    EXPECT_EQ(5u, GetMicroSecs());
}

TEST(XSetClock, ReturnsThePreviousClockAndNullRestoresTheSystemOne)
{
    XManualClock a(1), b(2);
    // Each call returns the clock it replaces; null selects the system clock, which reads back as
    // null, and the last call puts back whatever was installed before.
    IXClock* original = XSetClock(&a);
    EXPECT_EQ(&a, XSetClock(&b));
    EXPECT_EQ(&b, XSetClock(nullptr));
    EXPECT_EQ(nullptr, XSetClock(original));
}

// ---- exit flag ----

TEST(ExitFlag, IsRaisedOnceAndNeverLowered)
{
    // In a child process, so the flag stays down for every other test of this program.
    EXPECT_EXIT(
        {
            bool downAtStart = !IsExiting();
            SetExiting();
            bool raised = IsExiting();
            Exit();
            SetExiting();
            std::exit(downAtStart && raised && IsExiting() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The flag raised in the child does not reach this process, so it is still down here.
    EXPECT_FALSE(IsExiting());
}
