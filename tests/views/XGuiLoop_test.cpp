// The toolkit's loop driving the application looper: work posted from other threads and
// looper timers wake it, nothing spins while there is no work, and modal loops keep the
// looper running.

#include "gui/views/XGuiLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "ViewTestApp.h"
#include "runtime/XMessage.h"

namespace {

// A handler on the application's looper that records what reaches it.
class Receiver : public XHandler
{
public:
    Receiver() : XHandler("receiver") { TestApp().AddHandler(this); }
    ~Receiver() override { TestApp().RemoveHandler(this); }

    void ReceiveMessage(XMessage* message) override { codes.push_back(message->GetCode()); }
    void TimerPulse(int id) override
    {
        pulses.push_back(id);
        if (onPulse)
            onPulse(id);
    }

    std::vector<unsigned int> codes;
    std::vector<int> pulses;
    std::function<void(int)> onPulse;
};

// Ends a wait that would otherwise hang when a wake-up is missing: after its time it gives
// the loop something to dispatch and marks itself expired.
class Watchdog : public juce::Timer
{
public:
    explicit Watchdog(int ms = 10000) { startTimer(ms); }
    ~Watchdog() override { stopTimer(); }
    void timerCallback() override
    {
        stopTimer();
        expired = true;
    }
    bool expired = false;
};

// Steps the loop until done() holds or the watchdog expires; true when done() held.
template <class Done>
bool StepUntil(Done done)
{
    Watchdog watchdog;
    while (!done() && !watchdog.expired)
        XGuiModalStep();
    return done();
}

class GuiLoop : public ViewCachesTest
{
protected:
    XGuiHost host{TestApp()};
};

} // namespace

TEST_F(GuiLoop, PostFromAnotherThreadWakesTheLoopOnce)
{
    Receiver receiver;
    std::thread([&] {
        for (int i = 0; i < 100; ++i)
            TestApp().PostMessage(5000u + static_cast<unsigned int>(i), &receiver, nullptr);
    }).join();
    EXPECT_EQ(1u, host.CountWakeRequests()); // one wake-up waits for all of them
    uint64_t const before = host.CountIdleSteps();
    ASSERT_TRUE(StepUntil([&] { return receiver.codes.size() == 100; }));
    EXPECT_EQ(5000u, receiver.codes.front());
    EXPECT_EQ(5099u, receiver.codes.back());
    // A loop that turned once per message would have turned 100 times; on a display other
    // programs' doings may wake the toolkit a few times meanwhile.
    EXPECT_LT(host.CountIdleSteps() - before, 50u);
}

TEST_F(GuiLoop, LooperTimerFallingDueWakesTheLoopWithoutSpinning)
{
    Receiver receiver;
    TestApp().AddTimer(&receiver, 3, 60, true);
    uint64_t const before = host.CountIdleSteps();
    ASSERT_TRUE(StepUntil([&] { return !receiver.pulses.empty(); }));
    EXPECT_EQ(std::vector<int>{3}, receiver.pulses);
    // A loop that polled would have turned about 60 times in 60 ms; the toolkit's own
    // doings wake it only some of those times.
    EXPECT_LT(host.CountIdleSteps() - before, 30u);
}

TEST_F(GuiLoop, RepeatingTimerKeepsFiringWhileTheLoopWaits)
{
    Receiver receiver;
    TestApp().AddTimer(&receiver, 9, 20, false);
    ASSERT_TRUE(StepUntil([&] { return receiver.pulses.size() >= 5; }));
    TestApp().RemoveTimer(&receiver, 9);
}

TEST_F(GuiLoop, LoopSleepsUntilTheToolkitHasSomethingToDo)
{
    struct Once : juce::Timer
    {
        void timerCallback() override
        {
            stopTimer();
            fired = true;
        }
        bool fired = false;
    } toolkitTimer;
    uint64_t const before = host.CountIdleSteps();
    uint64_t const wakesBefore = host.CountWakeRequests();
    toolkitTimer.startTimer(150);
    ASSERT_TRUE(StepUntil([&] { return toolkitTimer.fired; }));
    EXPECT_EQ(wakesBefore, host.CountWakeRequests()) << "the framework asked for no wake-up of its own";
    // A loop that polled would have turned about 150 times. What the toolkit itself has to do
    // (the tooltip window looks at the mouse, windows left on the display by earlier cases
    // redraw on the display's beat) wakes it only some of those times.
    EXPECT_LT(host.CountIdleSteps() - before, 75u);
}

TEST_F(GuiLoop, ModalLoopRunsTheLooperAndReturnsTheComponentsResult)
{
    Receiver receiver;
    juce::Component dialog;
    dialog.setSize(50, 40);
    receiver.onPulse = [&](int) { dialog.exitModalState(7); };
    TestApp().AddTimer(&receiver, 1, 30, true);
    Watchdog watchdog;
    EXPECT_EQ(7, XRunModalLoop(dialog));
    EXPECT_FALSE(watchdog.expired);
    EXPECT_EQ(std::vector<int>{1}, receiver.pulses);
    EXPECT_FALSE(dialog.isCurrentlyModal());
}
