// The driver event notifier: a driver signal becomes the target's window message, the
// events are then read through the notifier's own connection, and start and stop keep
// the worker thread and the connection in step.

#include "SimDriverFixture.h"

#include "apps/tvl_cpl/DriverNotifier.h"
#include "platform/win32/WinUser.h"

#include <chrono>
#include <functional>
#include <vector>
#include <memory>

namespace {

constexpr UINT kDriverEventMessage = 0x8002;

LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

class DriverEventNotifierTest : public SimDriverFixture {
protected:
    void SetUp() override
    {
        SimDriverFixture::SetUp();
        WNDCLASSA cls{};
        cls.lpfnWndProc = &TestWindowProc;
        cls.lpszClassName = "DriverEventNotifierTest";
        RegisterClassA(&cls);
        // No title: the window stays private to this process.
        m_window = CreateWindowExA(0, cls.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
    }

    void TearDown() override
    {
        // The notifier goes first: its destruction ends its thread and closes its connection, as
        // the destroy test checks, so no message can be posted to the window destroyed on the next
        // line.
        m_notifier.reset();
        DestroyWindow(m_window);
        SimDriverFixture::TearDown();
    }

    // The driver-event messages that reach the window within the wait; stops early once
    // `enough` have come.
    std::vector<MSG> Messages(size_t enough, DWORD waitMs)
    {
        // Messages for other windows stay queued, and messages of other types are dropped. Only
        // kDriverEventMessage posts to m_window are kept.
        std::vector<MSG> seen;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        // With enough = 1 and waitMs = 5000, the call returns as soon as one message is seen. With
        // waitMs = 0, it drains the queue once and returns, because left is already zero or less.
        while (seen.size() < enough) {
            MSG msg;
            while (PeekMessageA(&msg, m_window, 0, 0, PM_REMOVE))
                if (msg.message == kDriverEventMessage)
                    seen.push_back(msg);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (seen.size() >= enough || left.count() <= 0)
                break;
            // With no handles given, this only sleeps until new input reaches this thread's queue
            // or the time left runs out; the loop then drains the queue again.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()),
                                      QS_ALLINPUT);
        }
        return seen;
    }

    std::vector<uint32_t> PendingEvents()
    {
        std::vector<uint32_t> types;
        DriverEvent event{};
        // GetEvent returns 0 for each queued event and nonzero once none is left, so the types
        // come back in the order they were raised.
        while (m_notifier->GetEvent(event) == 0)
            types.push_back(event.type);
        return types;
    }

    HWND m_window = nullptr;
    std::unique_ptr<CDriverNotifier> m_notifier = std::make_unique<CDriverNotifier>();
};

TEST_F(DriverEventNotifierTest, RaisedDriverEventReachesTheTargetWindow)
{
    m_notifier->SetTarget(m_window, kDriverEventMessage, 7, 9);
    ASSERT_EQ(m_notifier->Start(), 0u);
    EXPECT_TRUE(m_notifier->HasThread());

    Driver().RaiseEvent(2);
    // The posted message only says events are waiting; the event itself is read afterwards through
    // the notifier's connection.
    const auto messages = Messages(1, 5000);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].hwnd, m_window);
    EXPECT_EQ(messages[0].wParam, 7u);
    EXPECT_EQ(messages[0].lParam, 9);
    EXPECT_EQ(PendingEvents(), (std::vector<uint32_t>{2}));
    EXPECT_EQ(m_notifier->Stop(), 0u);
    EXPECT_FALSE(m_notifier->HasThread());
    EXPECT_FALSE(m_notifier->IsOpen());
}

TEST_F(DriverEventNotifierTest, SeveralSignalsAreAllReadAfterOneMessage)
{
    m_notifier->SetTarget(m_window, kDriverEventMessage, 0, 0);
    ASSERT_EQ(m_notifier->Start(), 0u);
    Driver().RaiseEvent(2);
    Driver().RaiseEvent(3);
    Driver().RaiseEvent(9);
    // Three quick signals may arrive as a single message, so only one is required here; the
    // zero-wait count at the end bounds the total at three.
    const auto first = Messages(1, 5000);
    ASSERT_GE(first.size(), 1u);
    EXPECT_EQ(PendingEvents(), (std::vector<uint32_t>{2, 3, 9}));
    EXPECT_EQ(m_notifier->Stop(), 0u);
    // Stop has already ended the thread, so a zero-wait drain collects anything it posted earlier.
    EXPECT_LE(first.size() + Messages(3, 0).size(), 3u) << "at most one message per signal";
}

TEST_F(DriverEventNotifierTest, NullTargetWakesTheThreadButPostsNothing)
{
    m_notifier->SetTarget(nullptr, 0, 0, 0);
    ASSERT_EQ(m_notifier->Start(), 0u);
    Driver().RaiseEvent(2);
    // For 200 ms nothing is posted, yet the event is still queued for GetEvent.
    EXPECT_TRUE(Messages(1, 200).empty());
    EXPECT_EQ(PendingEvents(), (std::vector<uint32_t>{2}));

    m_notifier->SetTarget(m_window, kDriverEventMessage, 0, 0);
    Driver().RaiseEvent(3);
    EXPECT_FALSE(Messages(1, 5000).empty()) << "the thread still runs";
}

TEST_F(DriverEventNotifierTest, StopWithoutAThreadClosesTheConnection)
{
    // Open makes a connection without a thread, so Stop must close the connection on its own.
    ASSERT_EQ(m_notifier->Open(), 0u);
    EXPECT_EQ(m_notifier->Stop(), 0u);
    EXPECT_FALSE(m_notifier->IsOpen());
    EXPECT_EQ(Driver().OpenSessionCount(), 0u);
}

TEST_F(DriverEventNotifierTest, StartAfterStopRegistersTheEventOnAFreshConnection)
{
    m_notifier->SetTarget(m_window, kDriverEventMessage, 0, 0);
    ASSERT_EQ(m_notifier->Start(), 0u);
    ASSERT_EQ(m_notifier->Stop(), 0u);
    EXPECT_EQ(Driver().OpenSessionCount(), 0u);

    // Only the requests of the second Start are kept: the version check, then the event
    // registration, in that order.
    Driver().ClearRequestLog();
    ASSERT_EQ(m_notifier->Start(), 0u);
    const auto log = Driver().RequestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], IOCTL_GET_VERSION);
    EXPECT_EQ(log[1], IOCTL_SET_EVENT);
    Driver().RaiseEvent(2);
    EXPECT_EQ(Messages(1, 5000).size(), 1u);
}

TEST_F(DriverEventNotifierTest, StartWhileRunningKeepsTheOneThreadAndConnection)
{
    m_notifier->SetTarget(m_window, kDriverEventMessage, 0, 0);
    ASSERT_EQ(m_notifier->Start(), 0u);
    Driver().ClearRequestLog();
    EXPECT_EQ(m_notifier->Start(), 0u);
    // The second Start sends no request and opens no session.
    EXPECT_TRUE(Driver().RequestLog().empty());
    EXPECT_EQ(Driver().OpenSessionCount(), 1u);

    Driver().RaiseEvent(2);
    // Up to two messages are awaited for 200 ms; a second thread on the same signal would make it
    // two.
    EXPECT_EQ(Messages(2, 200).size(), 1u) << "one thread, one message per signal";
    EXPECT_EQ(m_notifier->Stop(), 0u);
    EXPECT_FALSE(m_notifier->HasThread());
}

TEST_F(DriverEventNotifierTest, StartFailuresAreReturnedWithNoThreadAndNoConnection)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        DWORD result;
    };
    const Case cases[] = {
        {"no card", [] { Driver().Reset(WithoutCards()); }, ERROR_FILE_NOT_FOUND},
        {"old driver", [] { Driver().SetVersion(2, 10); }, kDriverErrBadVersion},
        {"event refused",
         [] {
             // The filter sets the error only on the registration request, so the version check
             // before it still succeeds.
             Driver().SetReplyFilter([](DWORD c, const void*, DWORD, void*, DWORD, DWORD& e) {
                 if (c == IOCTL_SET_EVENT)
                     e = ERROR_ACCESS_DENIED;
             });
         },
         ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the default driver with no filter, so an earlier case's card
        // removal, version or refusal cannot carry over.
        Driver().SetReplyFilter({});
        Driver().Reset(SimDriverSetup::Default());
        c.arrange();
        EXPECT_EQ(m_notifier->Start(), c.result);
        EXPECT_FALSE(m_notifier->HasThread());
        EXPECT_FALSE(m_notifier->IsOpen());
        EXPECT_EQ(Driver().OpenSessionCount(), 0u);
    }
}

TEST_F(DriverEventNotifierTest, DestroyingARunningNotifierEndsItsThreadFirst)
{
    m_notifier->SetTarget(m_window, kDriverEventMessage, 0, 0);
    ASSERT_EQ(m_notifier->Start(), 0u);
    // m_notifier is null from here on, and TearDown's reset does nothing.
    m_notifier.reset();
    EXPECT_EQ(Driver().OpenSessionCount(), 0u);
    Driver().RaiseEvent(2);
    // With the thread gone, a signal raised within 100 ms reaches no window.
    EXPECT_TRUE(Messages(1, 100).empty());
}

TEST_F(DriverEventNotifierTest, NotifierFollowsTheDriverAwayAndBackByStopAndStart)
{
    m_notifier->SetTarget(m_window, kDriverEventMessage, 0, 0);
    ASSERT_EQ(m_notifier->Start(), 0u);
    const auto cards = Driver().Cards();
    for (const auto& card : cards)
        Driver().UnplugCard(card.deviceId);
    DriverEvent event{};
    // With every card unplugged, reading through the still-open connection reports the device as
    // gone.
    EXPECT_EQ(m_notifier->GetEvent(event), ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(m_notifier->Stop(), 0u);
    // This zero-wait drain discards what the removal posted, so the count below sees only the
    // message for event 3.
    Messages(100, 0);  // the first card's removal was still news to the running driver

    Driver().PlugCard(cards[0].setup);
    ASSERT_EQ(m_notifier->Start(), 0u);
    Driver().RaiseEvent(3);
    EXPECT_EQ(Messages(1, 5000).size(), 1u);
    // The new connection holds only the event raised after the restart.
    EXPECT_EQ(PendingEvents(), (std::vector<uint32_t>{3}));
}

}  // namespace
