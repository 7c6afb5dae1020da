// The settings page: buffer sliders with their texts and Apply buttons, the sample-rate
// list, the synchronisation radios, and the once-a-second look at the stream, all read
// and written through the device manager against the simulated driver.

#include "PageFixture.h"

#include "apps/tvl_cpl/DeviceManager.h"

namespace {

// Drives the settings page through its controls against the simulated driver, then checks what the
// page shows and what the driver holds or was asked. Each test starts the panel from a driver
// set-up and works the sliders, Apply buttons, rate list, synchronisation radios or timer ticks.
// It then reads control texts, enabled states and the driver's request log, with reply filters
// spoiling chosen answers in between. Looping tests reset the app and pump messages after each
// pass, so the next StartWith begins with a fresh page. ChangeRequests narrows a log to writes and
// change brackets, so order checks ignore reads.
class SettingsPageTest : public PageFixture {};

TEST_F(SettingsPageTest, SliderShowsDepthInStepsAndTextInMillisecondsWithSamples)
{
    // The sample count is the driver's own answer, taken as it goes to the page.
    uint32_t driverSamples = 0;
    // The filter sees each reply after the driver fills it and before the page reads it, so it can
    // record the sample count the page is given.
    Driver().SetReplyFilter([&](DWORD code, const void*, DWORD, void* out, DWORD outSize, DWORD& error) {
        if (code == IOCTL_GET_ASIO_BUFFER && error == 0 && outSize >= sizeof(BufferSetting))
            driverSamples = static_cast<const BufferSetting*>(out)->samples;
    });
    StartWith(SimDriverSetup::Default());  // ASIO 10000 us, minimum 1000, step 500, 48000 Hz
    // An empty filter leaves every later reply as the driver made it.
    Driver().SetReplyFilter({});
    // 10 ms at 48000 Hz is 480 samples.
    ASSERT_EQ(driverSamples, 480u);
    auto* slider = AfxTrackbarOf(Item(IDC_ASIO_SLIDER));
    ASSERT_NE(slider, nullptr);
    // Positions count steps of 500 us: the 1000 us minimum is 2 steps, 40 ms is 80 steps, and the
    // 10000 us depth is step 20.
    EXPECT_EQ(slider->minimum, 2);
    EXPECT_EQ(slider->maximum, 80);
    EXPECT_EQ(slider->ticFrequency, 1);
    EXPECT_EQ(slider->position, 20);
    EXPECT_EQ(Text(IDC_ASIO_TEXT),
              "10.0 ms\n" + std::to_string(driverSamples) + " samples");
    // Apply stays disabled until the slider moves away from what the driver holds.
    EXPECT_FALSE(Enabled(IDC_APPLY_ASIO));
}

TEST_F(SettingsPageTest, MovedSliderEnablesApplyWhichWritesTheDepthAndReloadsIt)
{
    StartWith(SimDriverSetup::Default());
    // Step 21 of 500 us is 10500 us, shown as 10.5 ms.
    ASSERT_TRUE(AfxUserMoveTrackbar(Item(IDC_ASIO_SLIDER), 21));
    EXPECT_TRUE(Enabled(IDC_APPLY_ASIO));
    // Before Apply, the text has no sample line, since only the driver gives the count.
    EXPECT_EQ(Text(IDC_ASIO_TEXT), "10.5 ms");
    // Clearing the log first means the count below sees only the reload that Apply causes.
    Driver().ClearRequestLog();
    ASSERT_TRUE(AfxUserClickButton(Item(IDC_APPLY_ASIO)));
    EXPECT_EQ(Driver().Current().asio.depth, 10500u);
    EXPECT_EQ(Requests(IOCTL_GET_ASIO_BUFFER), 1u);
    EXPECT_FALSE(Enabled(IDC_APPLY_ASIO));
    // After the reload, a sample line follows the milliseconds again.
    EXPECT_NE(Text(IDC_ASIO_TEXT).find("10.5 ms\n"), std::string::npos);
}

TEST_F(SettingsPageTest, WdmApplyWritesDepthInsideAChange)
{
    StartWith(SimDriverSetup::Default());  // WDM 20000 us, step 1000
    // With the WDM step of 1000 us, step 25 is 25000 us.
    ASSERT_TRUE(AfxUserMoveTrackbar(Item(IDC_WDM_SLIDER), 25));
    Driver().ClearRequestLog();
    ASSERT_TRUE(AfxUserClickButton(Item(IDC_APPLY_WDM)));
    EXPECT_EQ(Driver().Current().wdm.depth, 25000u);
    auto log = Driver().RequestLog();
    // The log must hold the write followed by a begin and an end of change, in that order.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], IOCTL_SET_WDM_BUFFER);
    EXPECT_EQ(log[1], IOCTL_BEGIN_CHANGE);
    EXPECT_EQ(log[2], IOCTL_END_CHANGE);
}

TEST_F(SettingsPageTest, UnusableBufferAnswerDisablesItsSliderAndBlanksItsText)
{
    // code names the answer to spoil, slider and text are the controls that must go blank, and
    // other is the slider that must stay usable; zeroStep chooses between zeroing the step and
    // failing the request.
    struct Case {
        DWORD code;
        UINT slider, text, other;
        bool zeroStep;
    } const cases[] = {
        {IOCTL_GET_ASIO_BUFFER, IDC_ASIO_SLIDER, IDC_ASIO_TEXT, IDC_WDM_SLIDER, false},
        {IOCTL_GET_WDM_BUFFER, IDC_WDM_SLIDER, IDC_WDM_TEXT, IDC_ASIO_SLIDER, false},
        {IOCTL_GET_ASIO_BUFFER, IDC_ASIO_SLIDER, IDC_ASIO_TEXT, IDC_WDM_SLIDER, true},  // no step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        StartWith(SimDriverSetup::Default());
        // c is captured by value, so the filter keeps its case after the loop moves on.
        Driver().SetReplyFilter([c](DWORD code, const void*, DWORD, void* out, DWORD, DWORD& error) {
            if (code != c.code)
                return;
            if (c.zeroStep)
                static_cast<BufferSetting*>(out)->step = 0;
            else
                error = ERROR_GEN_FAILURE;
        });
        // The buffers are read again under the filter, and UpdateData(FALSE) pushes the result
        // into the controls.
        Page().RefreshBuffers();
        Page().UpdateData(FALSE);
        EXPECT_FALSE(Enabled(c.slider));
        EXPECT_EQ(Text(c.text), "");
        EXPECT_TRUE(Enabled(c.other));
        Driver().SetReplyFilter({});
        // Dropping the app and pumping its messages clears the page before the next case starts.
        m_app.reset();
        winuser::PumpMessages();
    }
}

TEST_F(SettingsPageTest, RateListShowsKilohertzAndSelectsTheCurrentRate)
{
    SimDriverSetup setup = SimDriverSetup::Default();
    setup.rates = {44100, 48000, 96000};
    setup.rate = 48000;
    StartWith(setup);
    auto* combo = AfxComboBoxOf(Item(IDC_RATE));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->items.size(), 3u);
    // Each rate shows in kilohertz with one decimal: 44100 Hz gives 44.1.
    EXPECT_EQ(combo->items[0].text, "44.1 KHz");
    EXPECT_EQ(combo->items[1].text, "48.0 KHz");
    EXPECT_EQ(combo->items[2].text, "96.0 KHz");
    EXPECT_EQ(combo->selection, 1);
    // Each item keeps its rate in hertz as data, and that is what is written to the driver.
    EXPECT_EQ(combo->items[1].data, 48000u);
}

TEST_F(SettingsPageTest, ChosenRateIsWrittenThroughTheDriver)
{
    StartWith(SimDriverSetup::Default());
    // Index 3 of the default list is 96000 Hz.
    ASSERT_TRUE(AfxUserSelectComboItem(Item(IDC_RATE), 3));
    EXPECT_EQ(Driver().Current().rate, 96000u);
    EXPECT_EQ(AfxComboBoxOf(Item(IDC_RATE))->selection, 3);
}

// The requests that change what the driver holds, in the order sent.
std::vector<DWORD> ChangeRequests(const std::vector<DWORD>& log)
{
    // Keeps only the requests that change the driver or bracket a change, in log order.
    std::vector<DWORD> kept;
    for (DWORD code : log)
        if (code == IOCTL_BEGIN_CHANGE || code == IOCTL_END_CHANGE || code == IOCTL_SET_RATE ||
            code == IOCTL_SET_CONFIG || code == IOCTL_SET_SYNC || code == IOCTL_SET_SYNC_PARAM)
            kept.push_back(code);
    return kept;
}

// A refused rate leaves the first change empty of effect, so the page opens a second change and
// writes SET_CONFIG once for each of the two default cards.
TEST_F(SettingsPageTest, RefusedRateWritesEveryCardsSettingBackInsideAChange)
{
    struct Case {
        const char* what;
        bool refused;
        std::vector<DWORD> requests;
    } const cases[] = {
        {"taken", false, {IOCTL_BEGIN_CHANGE, IOCTL_SET_RATE, IOCTL_END_CHANGE}},
        {"refused", true,
         {IOCTL_BEGIN_CHANGE, IOCTL_SET_RATE, IOCTL_END_CHANGE, IOCTL_BEGIN_CHANGE, IOCTL_SET_CONFIG,
          IOCTL_SET_CONFIG, IOCTL_END_CHANGE}},  // one setting for each of the two cards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWith(SimDriverSetup::Default());
        // c is captured by reference, which holds because the filter is cleared before the loop
        // moves on.
        Driver().SetReplyFilter([&c](DWORD code, const void*, DWORD, void*, DWORD, DWORD& error) {
            if (code == IOCTL_SET_RATE && c.refused)
                error = ERROR_GEN_FAILURE;
        });
        Driver().ClearRequestLog();
        ASSERT_TRUE(AfxUserSelectComboItem(Item(IDC_RATE), 3));
        Driver().SetReplyFilter({});
        EXPECT_EQ(ChangeRequests(Driver().RequestLog()), c.requests);
        EXPECT_GE(Requests(IOCTL_GET_RATES), 1u) << "the list is read again";
        auto* combo = AfxComboBoxOf(Item(IDC_RATE));
        ASSERT_NE(combo, nullptr);
        ASSERT_GE(combo->selection, 0);
        // Whether the rate is taken or refused, the selection must match the rate the driver
        // reports afterwards.
        EXPECT_EQ(combo->items[static_cast<size_t>(combo->selection)].data, Driver().Current().rate)
            << "the list shows the driver's rate";
        m_app.reset();
        winuser::PumpMessages();
    }
}

TEST_F(SettingsPageTest, RefusedBeginningOfAChangeSetsNoSynchronisation)
{
    SimDriverSetup setup = SimDriverSetup::Default();
    StartWith(setup);
    const SimDriverSetup before = Driver().Current();
    // Every attempt to begin a change is refused, so nothing may follow the first request.
    Driver().SetReplyFilter([](DWORD code, const void*, DWORD, void*, DWORD, DWORD& error) {
        if (code == IOCTL_BEGIN_CHANGE)
            error = ERROR_GEN_FAILURE;
    });
    Driver().ClearRequestLog();
    ASSERT_TRUE(AfxUserClickButton(Item(IDC_SYNC_EXTERNAL)));
    Driver().SetReplyFilter({});
    EXPECT_EQ(ChangeRequests(Driver().RequestLog()), std::vector<DWORD>{IOCTL_BEGIN_CHANGE})
        << "neither the synchronisation, its parameter, the cards' settings nor the end of a change";
    const SimDriverSetup now = Driver().Current();
    // Each card's sync entry and the master serial must be what they were before the click.
    ASSERT_EQ(now.cards.size(), before.cards.size());
    for (size_t i = 0; i < now.cards.size(); ++i)
        EXPECT_EQ(now.cards[i].syncEntry, before.cards[i].syncEntry) << i;
    EXPECT_EQ(now.masterSerial, before.masterSerial);
}

TEST_F(SettingsPageTest, SyncRadiosSetEveryCardsEntryWithTheFirstCardAsMaster)
{
    struct Case {
        UINT radio;
        uint32_t first, second;
    } const cases[] = {
        {IDC_SYNC_INTERNAL, kSimSyncInternal, kSimSyncFirewire},
        {IDC_SYNC_EXTERNAL, kSimSyncWordClock, kSimSyncWordClock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        SimDriverSetup setup = SimDriverSetup::Default();
        // Each card starts on the opposite entry to the one the radio sets, so a click that
        // changes nothing cannot pass.
        setup.cards[0].syncEntry = c.radio == IDC_SYNC_INTERNAL ? kSimSyncWordClock : kSimSyncInternal;
        setup.cards[1].syncEntry = setup.cards[0].syncEntry == kSimSyncInternal ? kSimSyncFirewire
                                                                                : kSimSyncWordClock;
        StartWith(setup);
        ASSERT_TRUE(AfxUserClickButton(Item(c.radio)));
        SimDriverSetup now = Driver().Current();
        // The first card takes the radio's entry; with Internal the second card follows on
        // Firewire, and with External both take Word Clock.
        EXPECT_EQ(now.cards[0].syncEntry, c.first);
        EXPECT_EQ(now.cards[1].syncEntry, c.second);
        EXPECT_EQ(now.masterSerial, setup.cards[0].serial);
        EXPECT_EQ(AfxButtonCheck(Item(c.radio)), BST_CHECKED);
        m_app.reset();
        winuser::PumpMessages();
    }
}

TEST_F(SettingsPageTest, CardOnNeitherInternalNorWordClockIsSetInternalAtTheNextTick)
{
    SimDriverSetup setup = SimDriverSetup::Default();
    // An SYT entry is neither Internal nor Word Clock, so the page replaces it while it starts.
    setup.cards[0].syncEntry = kSimSyncSyt;
    StartWith(setup);
    EXPECT_EQ(Driver().Current().cards[0].syncEntry, kSimSyncInternal);
    EXPECT_EQ(AfxButtonCheck(Item(IDC_SYNC_INTERNAL)), BST_CHECKED);
}

TEST_F(SettingsPageTest, StreamingStateFollowsTheStreamCounters)
{
    struct Case {
        SimStream stream;
        const char* state;
    } const cases[] = {
        {SimStream::Running, "Running"},
        {SimStream::Unlocked, "Trying to lock..."},
        {SimStream::Stopped, "Error"},  // no stream, cards present
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        SimDriverSetup setup = SimDriverSetup::Default();
        setup.stream = c.stream;
        setup.dropouts = 7;
        StartWith(setup, 3);
        EXPECT_EQ(Text(IDC_STREAM_STATE), c.state);
        // The dropout count shows only while the stream runs.
        EXPECT_EQ(Text(IDC_DROPOUTS), c.stream == SimStream::Running ? "7" : "");
        m_app.reset();
        winuser::PumpMessages();
    }
}

TEST_F(SettingsPageTest, NoStreamWhileTheLibraryCountsNoCardShowsAnEmptyStateNotAnError)
{
    SimDriverSetup setup = SimDriverSetup::Default();
    setup.stream = SimStream::Stopped;
    StartWith(setup, 3);
    ASSERT_EQ(Text(IDC_STREAM_STATE), "Error");
    // The library now finds no card while the driver's sessions go on answering.
    Driver().SetCardsListed(false);
    Driver().ClearRequestLog();
    // Two ticks are needed, one to set the state and one to show it, and each tick asks for the
    // status once.
    Tick(2);  // the state set at one tick reaches the screen at the next
    ASSERT_EQ(g_PanelFlags.fwdlDeviceCount, 0u);
    ASSERT_EQ(Requests(IOCTL_GET_STATUS), 2u);
    // Only the no-stream answer disables the sliders: a failed status request would not.
    EXPECT_FALSE(Enabled(IDC_ASIO_SLIDER));
    EXPECT_EQ(Text(IDC_ASIO_TEXT), "");
    // The card list empties along with the sliders.
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(Text(IDC_STREAM_STATE), "");
}

TEST_F(SettingsPageTest, FailedStatusRequestLeavesTheStateEmpty)
{
    StartWith(SimDriverSetup::Default(), 3);
    // A failed status request must leave the state text empty rather than show a stream state.
    Driver().SetReplyFilter([](DWORD code, const void*, DWORD, void*, DWORD, DWORD& error) {
        if (code == IOCTL_GET_STATUS)
            error = ERROR_GEN_FAILURE;
    });
    Tick();
    EXPECT_EQ(Text(IDC_STREAM_STATE), "");
}

TEST_F(SettingsPageTest, TimerRunsOnlyWhileThePageIsShown)
{
    StartWith(SimDriverSetup::Default());
    EXPECT_EQ(Page().TimerId(), CSettingsPage::kTimerId);
    // Hiding the page kills its timer, so the ticks below ask for nothing.
    Page().ShowWindow(SW_HIDE);
    EXPECT_EQ(Page().TimerId(), 0u);
    Driver().ClearRequestLog();
    Tick(3);
    EXPECT_EQ(Requests(IOCTL_GET_STATUS), 0u);
    Page().ShowWindow(SW_SHOW);
    Tick();
    EXPECT_EQ(Requests(IOCTL_GET_STATUS), 1u);
}

TEST_F(SettingsPageTest, DownloadModeIsShownWithoutAskingForTheStream)
{
    StartWith(SimDriverSetup::Default());
    // In download mode the page shows that mode and sends no status request.
    g_PanelFlags.downloadMode = true;
    Driver().ClearRequestLog();
    Tick();
    EXPECT_EQ(Text(IDC_STREAM_STATE), "Download mode");
    EXPECT_EQ(Requests(IOCTL_GET_STATUS), 0u);
}

TEST_F(SettingsPageTest, CardInItsBootLoaderDisablesEverySettingAndShowsBootloaderMode)
{
    // A card in its boot loader is added beside the driver's cards, and every setting is disabled
    // while it is there.
    tvlfwdl::AddBootLoaderDevice(2, tvlfwdl::VersionWord(1, 0, 0, 0));
    StartWith(SimDriverSetup::Default(), 3);
    EXPECT_EQ(Text(IDC_STREAM_STATE), "Bootloader Mode...");
    for (UINT id : {IDC_ASIO_SLIDER, IDC_WDM_SLIDER, IDC_APPLY_ASIO, IDC_APPLY_WDM, IDC_SYNC_INTERNAL,
                    IDC_SYNC_EXTERNAL})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(IsWindowVisible(Item(IDC_RATE)));
    EXPECT_EQ(Text(IDC_ASIO_TEXT), "");
}

TEST_F(SettingsPageTest, TemplateTextsGiveWayToThePagesOwnAtTheFirstExchange)
{
    // Start runs with no driver set-up of its own, and the texts must already differ from the
    // dialog template's placeholders.
    ASSERT_TRUE(Start());
    EXPECT_EQ(Text(IDC_STREAM_STATE), "");
    EXPECT_NE(Text(IDC_ASIO_TEXT), "0 ms\n0 samples");
}

TEST_F(SettingsPageTest, NoCardLeavesTheListEmptyAndRetriesEveryTick)
{
    StartWith(WithoutCards());
    EXPECT_EQ(List().GetItemCount(), 0);
    // The flag stays set while no card answers, so each tick tries the list again.
    EXPECT_TRUE(g_PanelFlags.listRefreshFailed);
    Driver().PlugCard(SimDriverSetup::Default().cards[0]);
    Tick();
    // One tick after a card is plugged in, the list holds it and the flag clears.
    EXPECT_EQ(List().GetItemCount(), 1);
    EXPECT_FALSE(g_PanelFlags.listRefreshFailed);
}

}  // namespace
