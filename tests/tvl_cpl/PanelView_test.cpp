// The panel view: driver events arrive from the notifier's thread as WM_APP_DRIVEREVENT
// and refresh the page; cards coming and going arrive as WM_DEVICECHANGE and (re)open
// the driver. The page's refresh shows in the driver's log as one rate request.

#include "PanelFixture.h"

#include "apps/tvl_cpl/DeviceManager.h"

#include <cstring>

namespace {

// Adds helpers for driver messages on top of PanelFixture; each test clears the driver's request
// log before counting, so counts cover only what the test itself caused.
class PanelViewTest : public PanelFixture {
protected:
    // Counts rate requests in the driver's log, which these tests take as the number of page
    // refreshes.
    static size_t Refreshes() { return Requests(IOCTL_GET_RATES); }

    // Waits for the notifier's message to be queued for the view and dispatches just it.
    bool DispatchOneDriverMessage()
    {
        // Only the one message is dispatched, so any follow-up message the view posts stays queued
        // for the test to inspect.
        MSG msg{};
        bool queued = PumpUntilQueued(msg);
        if (queued)
            DispatchMessageA(&msg);
        return queued;
    }

    // Removes only WM_APP_DRIVEREVENT addressed to the view's window and dispatches nothing else
    // while waiting. The wait sleeps up to 20 ms or until input arrives, so the loop does not
    // spin, and it gives up after five seconds.
    bool PumpUntilQueued(MSG& msg)
    {
        HWND view = View()->m_hWnd;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!PeekMessageA(&msg, view, WM_APP_DRIVEREVENT, WM_APP_DRIVEREVENT, PM_REMOVE)) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        return true;
    }

    static SimCardSetup ACard()
    {
        // The first card of the default setup; at() throws if that setup has no cards.
        return SimDriverSetup::Default().cards.at(0);
    }
};

TEST_F(PanelViewTest, RaisedDriverEventReachesTheViewAsItsPrivateMessage)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(View()->Notifier().HasThread());
    Driver().ClearRequestLog();
    Driver().RaiseEvent(2);
    MSG msg{};
    ASSERT_TRUE(PumpUntilQueued(msg));
    // WM_APP is 0x8000, so the view's private message is expected to be WM_APP + 2.
    EXPECT_EQ(msg.message, 0x8002u);
    EXPECT_EQ(msg.hwnd, View()->m_hWnd);
    DispatchMessageA(&msg);
    EXPECT_EQ(Refreshes(), 1u);
}

TEST_F(PanelViewTest, AllPendingEventsAreReadOnOneMessageAndOnlySetupChangesRefresh)
{
    ASSERT_TRUE(Start());
    Driver().ClearRequestLog();
    // Types 2 and 3 each refresh on their own in other tests, so the three expected refreshes are
    // the two type-2 events and the type-3 one; types 7 and 0 are read without refreshing.
    for (uint32_t type : {2u, 7u, 3u, 0u, 2u})
        Driver().RaiseEvent(type);
    ASSERT_TRUE(DispatchOneDriverMessage());
    EXPECT_EQ(Refreshes(), 3u);
    EXPECT_EQ(Requests(IOCTL_GET_EVENT), 6u);  // five events and the answer "no more"
}

TEST_F(PanelViewTest, EventOfAnotherTypeIsReadAndDropped)
{
    ASSERT_TRUE(Start());
    Driver().ClearRequestLog();
    Driver().RaiseEvent(9);
    ASSERT_TRUE(DispatchOneDriverMessage());
    // One read returns the type-9 event and a second returns the answer that none are left.
    EXPECT_EQ(Requests(IOCTL_GET_EVENT), 2u);
    EXPECT_EQ(Refreshes(), 0u);
}

TEST_F(PanelViewTest, EndlessEventsAreReadInBoundedTurns)
{
    ASSERT_TRUE(Start());
    // A driver that never runs dry.
    Driver().SetReplyFilter([](DWORD code, const void*, DWORD, void* out, DWORD outSize, DWORD& error) {
        if (code == IOCTL_GET_EVENT && outSize >= sizeof(DriverEvent)) {
            error = 0;
            DriverEvent event{};
            event.type = 2;
            std::memcpy(out, &event, sizeof event);
        }
    });
    Driver().ClearRequestLog();
    Driver().RaiseEvent(2);
    ASSERT_TRUE(DispatchOneDriverMessage());
    // Reading stops after kMaxEventsPerMessage reads in one message, each a type-2 event that
    // refreshes, so reads and refreshes both equal that cap. The view must then already have
    // queued another WM_APP_DRIVEREVENT, because the later peek does not wait.
    const size_t turn = static_cast<size_t>(CTVL_CPLView::kMaxEventsPerMessage);
    EXPECT_EQ(Requests(IOCTL_GET_EVENT), turn);
    EXPECT_EQ(Refreshes(), turn);

    // The rest is read on a message of its own once the driver calms down.
    Driver().SetReplyFilter({});
    Driver().ClearRequestLog();
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, View()->m_hWnd, WM_APP_DRIVEREVENT, WM_APP_DRIVEREVENT, PM_REMOVE));
    DispatchMessageA(&msg);
    EXPECT_GE(Requests(IOCTL_GET_EVENT), 1u);
}

TEST_F(PanelViewTest, StartWithoutCardOpensNothingUntilACardArrives)
{
    // With no cards the driver is not opened and the notifier's thread is not started.
    Driver().Reset(WithoutCards(), m_statePath);
    ASSERT_TRUE(Start());
    EXPECT_FALSE(g_DeviceManager.IsOpen());
    EXPECT_FALSE(View()->Notifier().HasThread());

    Driver().ClearRequestLog();
    Driver().PlugCard(ACard());
    // PumpUntil dispatches the arrival's WM_DEVICECHANGE, which opens the driver and starts the
    // notifier.
    EXPECT_TRUE(PumpUntil([] { return g_DeviceManager.IsOpen(); }));
    EXPECT_TRUE(View()->Notifier().HasThread());
    EXPECT_GE(Refreshes(), 1u);

    Driver().ClearRequestLog();
    Driver().RaiseEvent(3);
    EXPECT_TRUE(PumpUntil([] { return Refreshes() == 1; }));
}

TEST_F(PanelViewTest, ArrivalWhileOpenDoesNotReopen)
{
    ASSERT_TRUE(Start());
    Driver().ClearRequestLog();
    Driver().PlugCard(ACard());
    // The driver's own "cards changed" event refreshes the page instead.
    EXPECT_TRUE(PumpUntil([] { return Refreshes() >= 1; }));
    // Removal, as the next tests show, leads to version requests; their absence here shows the
    // connection was not reopened.
    EXPECT_EQ(Requests(IOCTL_GET_VERSION), 0u);
}

TEST_F(PanelViewTest, ConnectionLostWithTheLastCardIsReopenedWhenACardReturns)
{
    ASSERT_TRUE(Start());
    for (const auto& card : Driver().Cards())
        Driver().UnplugCard(card.deviceId);
    EXPECT_TRUE(PumpUntil([] { return !g_DeviceManager.IsOpen(); }));
    EXPECT_FALSE(View()->Notifier().HasThread());

    Driver().PlugCard(ACard());
    ASSERT_TRUE(PumpUntil([] { return g_DeviceManager.IsOpen(); }));
    RateList rates{};
    // A zero result shows requests go through the reopened connection.
    EXPECT_EQ(g_DeviceManager.GetRates(rates), 0u);
    EXPECT_TRUE(View()->Notifier().HasThread());

    Driver().ClearRequestLog();
    Driver().RaiseEvent(2);
    EXPECT_TRUE(PumpUntil([] { return Refreshes() == 1; }));
}

TEST_F(PanelViewTest, RemovalOfOneOfTwoCardsKeepsTheDriverOpen)
{
    ASSERT_TRUE(Start());
    Driver().UnplugCard(Driver().Cards().at(1).deviceId);
    // The removal leads to a version request, but the connection and the notifier's thread both
    // survive it.
    EXPECT_TRUE(PumpUntil([] { return Requests(IOCTL_GET_VERSION) >= 1; }));
    EXPECT_TRUE(g_DeviceManager.IsOpen());
    EXPECT_TRUE(View()->Notifier().HasThread());
}

struct BroadcastCase {
    const char* what;
    DWORD type;
    const char* name;
    // For example, "abcd" with room 5 admits four characters and the terminator.
    DWORD nameRoom;  // bytes of name the record's size admits
    UINT event;
    // Whether the driver and the notifier are expected to be running after the broadcast.
    bool opens;
};

class DeviceBroadcastTest : public PanelViewTest,
                            public ::testing::WithParamInterface<BroadcastCase> {};

TEST_P(DeviceBroadcastTest, OnlyInterfaceArrivalsAndRemovalsWithANameReopen)
{
    const BroadcastCase& c = GetParam();
    ASSERT_TRUE(Start());
    // The driver is closed and the notifier stopped first, so any open seen afterwards comes from
    // the broadcast alone.
    g_DeviceManager.Close();
    View()->Notifier().Stop();
    Driver().ClearRequestLog();

    // 64 zeroed bytes hold the header and every name in the table, and the zeros supply each
    // name's terminator.
    std::vector<char> record(64, 0);
    auto* header = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_A*>(record.data());
    // The record's size ends nameRoom bytes into the name: "\\?\1394#card" has 13 characters, and
    // room 14 covers them and the terminator.
    header->dbcc_size = static_cast<DWORD>(offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name)) + c.nameRoom;
    header->dbcc_devicetype = c.type;
    std::memcpy(header->dbcc_name, c.name, std::strlen(c.name));
    // The view answers TRUE whether or not it acts on the broadcast.
    EXPECT_EQ(View()->SendMessage(WM_DEVICECHANGE, c.event, reinterpret_cast<LPARAM>(record.data())), TRUE)
        << c.what;
    EXPECT_EQ(g_DeviceManager.IsOpen(), c.opens) << c.what;
    EXPECT_EQ(View()->Notifier().HasThread(), c.opens) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Broadcasts, DeviceBroadcastTest,
    ::testing::Values(
        BroadcastCase{"arrival", DBT_DEVTYP_DEVICEINTERFACE, "\\\\?\\1394#card", 14, DBT_DEVICEARRIVAL, true},
        BroadcastCase{"removal", DBT_DEVTYP_DEVICEINTERFACE, "\\\\?\\1394#card", 14, DBT_DEVICEREMOVECOMPLETE, true},
        BroadcastCase{"query remove", DBT_DEVTYP_DEVICEINTERFACE, "\\\\?\\1394#card", 14, 0x8001, false},
        BroadcastCase{"volume", 2, "\\\\?\\1394#card", 14, DBT_DEVICEARRIVAL, false},
        BroadcastCase{"empty name", DBT_DEVTYP_DEVICEINTERFACE, "", 4, DBT_DEVICEARRIVAL, false},
        BroadcastCase{"four characters", DBT_DEVTYP_DEVICEINTERFACE, "abcd", 5, DBT_DEVICEARRIVAL, false},
        BroadcastCase{"five characters", DBT_DEVTYP_DEVICEINTERFACE, "abcde", 6, DBT_DEVICEARRIVAL, true},
        BroadcastCase{"name beyond the record", DBT_DEVTYP_DEVICEINTERFACE, "abcdefgh", 3, DBT_DEVICEARRIVAL, false}));

TEST_F(PanelViewTest, NoDataIsIgnored)
{
    ASSERT_TRUE(Start());
    g_DeviceManager.Close();
    // An lParam of 0 carries no record; the view still answers TRUE and opens nothing.
    EXPECT_EQ(View()->SendMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0), TRUE);
    EXPECT_FALSE(g_DeviceManager.IsOpen());
}

TEST_F(PanelViewTest, ClosingThePanelStopsTheNotifierAndClosesTheDriver)
{
    ASSERT_TRUE(Start());
    CTVL_CPLView* view = View();
    ASSERT_TRUE(view->Notifier().HasThread());
    // Destroying the app takes the view down with it, which must stop the notifier and close the
    // driver.
    m_app.reset();
    EXPECT_FALSE(g_DeviceManager.IsOpen());
    Driver().RaiseEvent(2);  // nobody left to tell
    Driver().PlugCard(ACard());
    // Neither the event nor the arrival may reopen the driver within 200 ms.
    EXPECT_FALSE(PumpUntil([] { return g_DeviceManager.IsOpen(); }, 200));
}

}  // namespace
