// Parameters changed by automation on other threads: their controls wait in one queue and
// the GUI application's idle work refreshes them on the main thread.

#include "gui/controls/XControl.h"

#include "ControlTestSupport.h"

#include "runtime/XMessagePort.h"

#include <atomic>
#include <thread>

namespace {

// Counts the refreshes that reach it.
class CountingControl : public XControl
{
public:
    CountingControl(XRect const& frame, XParam* param) : XControl(frame, "counting", param) {}
    void SetValue(uint32_t value) override
    {
        ++setValueCalls;
        XControl::SetValue(value);
    }
    int setValueCalls = 0;
};

class Automation : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        Turn(); // nothing left waiting in the application's port
        param = std::make_unique<FloatParam>(&info);
    }
    void TearDown() override
    {
        XControl::IdleAutomationUpdates();
        Turn();
        param.reset();
        ControlsTest::TearDown();
    }

    // A visible control on the parameter, in the window.
    CountingControl* AddControl()
    {
        auto* ctl = new CountingControl(XRect(0, 0, 100, 10), param.get());
        window.AddChild(ctl);
        ctl->setValueCalls = 0;
        return ctl;
    }

    XParamInfo const info = StepsRecord(0.0, 10.0, 11);
    std::unique_ptr<FloatParam> param;
    TestWindow window{XRect(0, 0, 200, 100)};
};

} // namespace

TEST_F(Automation, ChangesBeforeTheRefreshQueueTheControlOnceAndRefreshItOnce)
{
    CountingControl* ctl = AddControl();
    param->SetValueAutomated(3.0, true);
    param->SetValueAutomated(4.0, true);
    EXPECT_TRUE(ctl->IsAutomationQueued());
    EXPECT_TRUE(XControl::AutomationUpdatesPending());
    EXPECT_EQ(0u, ctl->GetValue()) << "nothing changes before the idle work";

    XControl::IdleAutomationUpdates();
    EXPECT_EQ(1, ctl->setValueCalls);
    EXPECT_EQ(36u, ctl->GetValue());
    EXPECT_FALSE(ctl->IsAutomationQueued());
    EXPECT_FALSE(XControl::AutomationUpdatesPending());
    XControl::IdleAutomationUpdates();
    EXPECT_EQ(1, ctl->setValueCalls);
    delete ctl;
}

TEST_F(Automation, OnlyVisibleControlsOfThatParameterAreQueued)
{
    XParamInfo const otherInfo = StepsRecord(0.0, 10.0, 11);
    FloatParam other(&otherInfo);
    CountingControl* ctl = AddControl();
    ctl->SetDisableParam(&other, 5.0); // watched, but not the control's own parameter
    other.SetValueAutomated(2.0, true);
    EXPECT_FALSE(ctl->IsAutomationQueued());

    ctl->Hide();
    param->SetValueAutomated(2.0, true);
    EXPECT_FALSE(ctl->IsAutomationQueued());
    EXPECT_FALSE(XControl::AutomationUpdatesPending());
    delete ctl;
}

TEST_F(Automation, DestroyedControlLeavesTheQueue)
{
    CountingControl* gone = AddControl();
    CountingControl* stays = AddControl();
    param->SetValueAutomated(5.0, true);
    ASSERT_TRUE(gone->IsAutomationQueued());
    delete gone;
    EXPECT_TRUE(XControl::AutomationUpdatesPending());
    XControl::IdleAutomationUpdates(); // must not reach the deleted control
    EXPECT_EQ(45u, stays->GetValue());
    EXPECT_FALSE(XControl::AutomationUpdatesPending());
    delete stays;
}

TEST_F(Automation, FirstQueuedControlWakesTheApplicationLoop)
{
    CountingControl* ctl = AddControl();
    int32_t const port = TestApp().GetMsgPort();
    EXPECT_EQ(0, XMsgPort::CountWaiting(port));
    param->SetValueAutomated(1.0, true);
    EXPECT_EQ(1, XMsgPort::CountWaiting(port));
    param->SetValueAutomated(2.0, true); // already waiting: no second wake-up
    EXPECT_EQ(1, XMsgPort::CountWaiting(port));
    Turn();
    delete ctl;
}

// Automation threads change the parameter while the main thread runs the application's
// idle work; every change made before the last refresh reaches the control.
TEST_F(Automation, ChangesFromOtherThreadsReachTheControlsThroughTheIdleWork)
{
    CountingControl* first = AddControl();
    CountingControl* second = AddControl();
    XManualClock clock(5000000000ull);
    XScopedClock useClock(&clock);

    constexpr int kThreads = 3;
    constexpr int kChanges = 400;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kChanges; ++i)
                param->SetValueAutomated(static_cast<double>((i + t) % 11), true);
            running.fetch_sub(1);
        });
    while (running.load() > 0) {
        clock.AdvanceMilliseconds(101);
        TestApp().Idle();
    }
    for (std::thread& thread : threads)
        thread.join();
    param->SetValueAutomated(7.0, true);
    clock.AdvanceMilliseconds(101);
    TestApp().Idle();

    EXPECT_EQ(63u, first->GetValue());
    EXPECT_EQ(63u, second->GetValue());
    EXPECT_FALSE(XControl::AutomationUpdatesPending());
    delete first;
    delete second;
}
