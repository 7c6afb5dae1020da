// How a looper tells when its next work is due, how a waiting turn is woken, and the
// hook through which a host loop that waits elsewhere is woken.

#include "runtime/XLooper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "foundation/XClock.h"
#include "runtime/XMessagePort.h"
#include "tests/foundation/CountingClock.h"
#include "tests/platform/Eventually.h"
#include "tests/platform/WatchedThread.h"

namespace {

class Pulses : public XHandler
{
public:
    explicit Pulses(char const* name = "pulses") : XHandler(name) {}
    void ReceiveMessage(XMessage*) override { messages.fetch_add(1); }
    void TimerPulse(int) override { pulses.fetch_add(1); }
    std::atomic<int> messages{0};
    std::atomic<int> pulses{0};
};

// A looper on a clock the test moves, driven by the test's own thread unless a test
// hands it to a host thread.
class LooperWaiting : public ::testing::Test
{
public: // the cases' steps reach into the fixture
    LooperWaiting()
    {
        looper.StartupInit();
        looper.AddHandler(&handler);
    }
    ~LooperWaiting() override { looper.RemoveHandler(&handler); }

    // Moves the clock until XGetTicks has gone at least units further.
    void AdvanceTicks(uint32_t units)
    {
        uint32_t const target = XGetTicks() + units;
        while (!XTicksReached(XGetTicks(), target))
            clock.AdvanceMilliseconds(1);
    }

    CountingClock clock{1000000000};
    XScopedClock scoped{&clock};
    XLooper looper{"waiting"};
    Pulses handler;
};

} // namespace

TEST_F(LooperWaiting, NextWorkIsTheEarliestTimerOrAnyWaitingMessage)
{
    struct Case
    {
        char const* what;
        std::function<void(LooperWaiting&)> arrange;
        uint32_t expected;
    };
    Case const cases[] = {
        {"nothing scheduled", [](LooperWaiting&) {}, XLooper::kNoWorkScheduled},
        {"one timer", [](LooperWaiting& t) { t.looper.AddTimer(&t.handler, 1, 340, false); }, 340},
        {"the earlier of two timers",
         [](LooperWaiting& t) {
             t.looper.AddTimer(&t.handler, 1, 340, false);
             t.looper.AddTimer(&t.handler, 2, 170, true);
         },
         170},
        {"a timer part of the way",
         [](LooperWaiting& t) {
             t.looper.AddTimer(&t.handler, 1, 340, false);
             t.AdvanceTicks(102);
         },
         238},
        {"a timer past its time",
         [](LooperWaiting& t) {
             t.looper.AddTimer(&t.handler, 1, 34, false);
             t.AdvanceTicks(68);
         },
         0},
        {"a message in the port", [](LooperWaiting& t) { t.looper.PostMessage(5, &t.handler, nullptr); }, 0},
        {"a message in the queue",
         [](LooperWaiting& t) { t.looper.TransferMessage(new XMessage(5), &t.handler, nullptr); }, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange(*this);
        EXPECT_EQ(looper.TicksUntilNextWork(), c.expected);
        // Clear for the next case: the turn takes the messages and due one-shots.
        looper.LoopIteration(false);
        looper.RemoveAllTimers(&handler);
    }
}

TEST_F(LooperWaiting, WakeHookRunsForArrivalsAndForTimersThatFallDueFirst)
{
    std::atomic<int> wakes{0};
    looper.SetWakeHook([&wakes] { wakes.fetch_add(1); });
    struct Case
    {
        char const* what;
        std::function<void(LooperWaiting&)> act;
        bool wakes;
    };
    Case const cases[] = {
        {"post on this thread", [](LooperWaiting& t) { t.looper.PostMessage(5, &t.handler, nullptr); }, true},
        {"post from another thread",
         [](LooperWaiting& t) { std::thread([&t] { t.looper.PostMessage(5, &t.handler, nullptr); }).join(); }, true},
        {"message queued from another thread",
         [](LooperWaiting& t) {
             std::thread([&t] { t.looper.TransferMessage(new XMessage(5), &t.handler, nullptr); }).join();
         },
         true},
        {"first timer", [](LooperWaiting& t) { t.looper.AddTimer(&t.handler, 1, 340, false); }, true},
        {"a timer due earlier than the first", [](LooperWaiting& t) { t.looper.AddTimer(&t.handler, 2, 170, false); },
         true},
        {"a timer due after the first", [](LooperWaiting& t) { t.looper.AddTimer(&t.handler, 3, 680, false); },
         false},
        {"a turn that fires and re-arms a timer",
         [](LooperWaiting& t) {
             t.AdvanceTicks(170);
             t.looper.LoopIteration(false);
         },
         false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        int const before = wakes.load();
        c.act(*this);
        EXPECT_EQ(wakes.load() > before, c.wakes);
    }
    EXPECT_EQ(handler.pulses.load(), 1);

    looper.SetWakeHook({});
    int const before = wakes.load();
    looper.PostMessage(5, &handler, nullptr);
    looper.AddTimer(&handler, 4, 17, true);
    EXPECT_EQ(wakes.load(), before) << "an empty hook is no hook";
}

// A turn that waits with nothing scheduled would wait 500000 ms: what another thread
// does meanwhile must end the wait when it gives the loop work.
TEST_F(LooperWaiting, WaitingTurnsWakeForWorkGivenByAnotherThread)
{
    struct Case
    {
        char const* what;
        std::function<void(LooperWaiting&)> give;
        // What happens once the loop, woken by `give`, waits again (none: nothing).
        std::function<void(LooperWaiting&)> then;
        int pulses;
        int messages;
    };
    Case const cases[] = {
        // The clock moves only once the woken loop waits again: a hand-moved clock that
        // moved between the loop's reading of it and the start of its wait would leave the
        // loop waiting for time that never comes (a real clock only makes it that late).
        {"a timer added, then its time comes", [](LooperWaiting& t) { t.looper.AddTimer(&t.handler, 1, 170, true); },
         [](LooperWaiting& t) { t.AdvanceTicks(170); }, 1, 0},
        {"a message queued without the port",
         [](LooperWaiting& t) { t.looper.TransferMessage(new XMessage(5), &t.handler, nullptr); }, nullptr, 0, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        handler.pulses = 0;
        handler.messages = 0;
        std::atomic<int> turns{0};
        std::atomic<bool> stop{false};
        std::atomic<pid_t> hostId{0};
        auto done = [&] { return handler.pulses.load() >= c.pulses && handler.messages.load() >= c.messages; };
        WatchedThread host([&] {
            looper.StartupInit(); // the host's thread is the looper's thread
            hostId = CurrentThreadId();
            while (!stop.load() && !(turns.load() > 0 && done())) {
                turns.fetch_add(1);
                looper.LoopIteration(true);
            }
        });
        ASSERT_TRUE(Eventually([&] { return turns.load() > 0; }));
        EXPECT_TRUE(WaitsOnTheClock(hostId, clock)) << "never went into its wait";
        int const turnsBefore = turns.load();
        c.give(*this);
        if (c.then) {
            ASSERT_TRUE(Eventually([&] { return turns.load() > turnsBefore; })) << "the loop did not wake";
            EXPECT_TRUE(WaitsOnTheClock(hostId, clock)) << "did not wait again";
            c.then(*this);
        }
        EXPECT_TRUE(Eventually(done));
        stop = true;
        looper.PostMessage(6, &handler, nullptr); // ends a wait that never woke
        host.Join("the host");
        looper.StartupInit();
        looper.LoopIteration(false);
    }
}

TEST(MillisecondsUntilTicks, WaitsReachTheTickStepThatMakesTheTimeDue)
{
    XManualClock clock{1000000000}; // one second: a tick step begins exactly now
    XScopedClock scoped{&clock};
    struct Case
    {
        uint64_t offsetNs; // into the current sixtieth of a second
        uint32_t ticks;
        unsigned int ms;
    };
    Case const cases[] = {
        {0, 0, 0},         {0, 1, 17},        {0, 17, 17},       {0, 18, 34},
        {0, 1000, 984},    {10000000, 17, 7}, {16000000, 17, 1}, {0, 0xFFFFFFFEu, 4210752250u},
    };
    for (Case const& c : cases) {
        clock.SetNanoseconds(1000000000 + c.offsetNs);
        uint32_t const start = XGetTicks();
        unsigned int const ms = XMillisecondsUntilTicks(c.ticks);
        EXPECT_EQ(ms, c.ms) << c.ticks << " ticks at +" << c.offsetNs << " ns";
        if (c.ticks > 1000)
            continue;
        clock.AdvanceMilliseconds(ms);
        EXPECT_GE(XTicksSince(XGetTicks(), start), c.ticks) << "the wait reaches the ticks";
        if (ms > 0) {
            clock.SetNanoseconds(clock.Now() - 1000000);
            EXPECT_LT(XTicksSince(XGetTicks(), start), c.ticks) << "one millisecond less does not";
        }
    }
}
