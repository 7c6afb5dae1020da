// A looper driven by a host loop that waits elsewhere: the host asks when the looper next
// has work, and is woken when work arrives from another thread or falls due earlier.

#include "runtime/XApplication.h"
#include "runtime/XLooper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "foundation/XClock.h"
#include "foundation/XThreadLock.h"
#include "runtime/XMessage.h"
#include "tests/runtime/AppFolderTest.h"
#include "tests/runtime/ChildRun.h"

namespace {

class Pulsed : public XHandler
{
public:
    Pulsed() : XHandler("pulsed") {}
    void TimerPulse(int) override { ++pulses; }
    int pulses = 0;
};

class LooperHost : public ::testing::Test
{
protected:
    LooperHost()
    {
        looper.StartupInit();
        looper.AddHandler(&handler);
        looper.SetWakeHook([this] { wakes.fetch_add(1); });
    }
    ~LooperHost() override
    {
        looper.SetWakeHook({});
        looper.RemoveHandler(&handler);
    }

    XManualClock clock{1000000000};
    XScopedClock scoped{&clock};
    XLooper looper{"host"};
    Pulsed handler;
    std::atomic<int> wakes{0};
};

TEST_F(LooperHost, NextWorkIsTheEarliestTimerOrNowWhenMessagesWait)
{
    EXPECT_EQ(XLooper::kNoWorkScheduled, looper.TicksUntilNextWork());

    looper.AddTimer(&handler, 1, 500, false);
    looper.AddTimer(&handler, 2, 200, true);
    EXPECT_EQ(200u, looper.TicksUntilNextWork());
    clock.AdvanceMilliseconds(150);
    uint32_t const left = looper.TicksUntilNextWork();
    EXPECT_GT(left, 0u);
    EXPECT_LE(left, 60u); // ticks move in steps of about 17 ms
    clock.AdvanceMilliseconds(100);
    EXPECT_EQ(0u, looper.TicksUntilNextWork());

    looper.LoopIteration(false); // the one-shot fires; the other is due later
    EXPECT_EQ(1, handler.pulses);
    EXPECT_GT(looper.TicksUntilNextWork(), 0u);

    looper.PostMessage(1234u, &handler, nullptr);
    EXPECT_EQ(0u, looper.TicksUntilNextWork());
    looper.LoopIteration(false);
    EXPECT_NE(0u, looper.TicksUntilNextWork());
}

TEST_F(LooperHost, PostFromAnotherThreadWakesTheHost)
{
    std::thread poster([this] { looper.PostMessage(1234u, &handler, nullptr); });
    poster.join();
    EXPECT_EQ(1, wakes.load());
    EXPECT_EQ(0u, looper.TicksUntilNextWork());
}

TEST_F(LooperHost, OnlyATimerThatBecomesTheEarliestWakesTheHost)
{
    looper.AddTimer(&handler, 1, 500, false);
    EXPECT_EQ(1, wakes.load());
    looper.AddTimer(&handler, 2, 900, false); // later than the first: no change for the host
    EXPECT_EQ(1, wakes.load());
    looper.AddTimer(&handler, 3, 100, false);
    EXPECT_EQ(2, wakes.load());
    looper.AddTimer(&handler, 1, 50, false); // an existing timer brought forward
    EXPECT_EQ(3, wakes.load());
}

TEST_F(LooperHost, RemovedHookIsNoLongerCalled)
{
    looper.SetWakeHook({});
    looper.PostMessage(1234u, &handler, nullptr);
    looper.AddTimer(&handler, 1, 10, false);
    EXPECT_EQ(0, wakes.load());
}

class ApplicationHost : public AppFolderTest
{
};

// Destroying the application raises the process's exiting flag for good: the case runs in
// a child, so that the loopers of the other cases, and this case run again, still turn.
TEST_F(ApplicationHost, ChangedPreferencesScheduleTheNextSaveCheck)
{
    std::filesystem::create_directories(SystemFolder());
    EXPECT_EQ(0, RunCaseInChild([this] {
        XApplication app("HostApp");
        app.LoopIteration(false); // the first idle check saves nothing: nothing changed
        EXPECT_EQ(XLooper::kNoWorkScheduled, app.TicksUntilNextWork());

        app.WritePrefLong("answer", 42);
        uint32_t const wait = app.TicksUntilNextWork();
        EXPECT_GT(wait, 1900u);
        EXPECT_LE(wait, 2001u);

        m_Clock.AdvanceMilliseconds(2100);
        EXPECT_EQ(0u, app.TicksUntilNextWork());
        app.LoopIteration(false);
        EXPECT_FALSE(app.ArePrefsChanged());
        EXPECT_EQ(XLooper::kNoWorkScheduled, app.TicksUntilNextWork());
    }));
    EXPECT_FALSE(IsExiting());
}

} // namespace
