// The panel's FireWire device manager on the simulated bus.

#include "apps/orvpanel/FWDeviceManager.h"

#include "foundation/XClock.h"
#include "platform/firewire/FWASimBus.h"
#include "tests/orvpanel/PanelTestLog.h"
#include "tests/platform/Eventually.h"
#include "tests/platform/StandInRawStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace {

using Frame = std::vector<uint8_t>;
const Frame kInternal{0x0F, 0x01, 0x00};
const Frame kExternal{0x0F, 0x01, 0x01};

// The bus-scan timer's calls until one ends the scan: the devices are asked on the probe's
// thread, and a call only takes what it found. False when none ended it within ten seconds.
bool ScanEnds(FWDeviceManager& m)
{
    return Eventually([&m] { return m.IdleScanFWBus(); });
}

// The bus-scan timer's calls until the probe is done with whatever the last one handed it
// (the devices it asks again, when their time has come). False when it is not within ten
// seconds.
bool ProbeSettles(FWDeviceManager& m)
{
    return Eventually([&m] {
        m.IdleScanFWBus();
        return !m.Probing();
    });
}

class DeviceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FWASelectBus(FWABusKind::Simulated);
        bus.Reset(FWASimBus::DefaultDevices());
    }
    void TearDown() override
    {
        manager.reset();
        EXPECT_EQ(bus.OpenReferences(), 0u) << "every open is closed";
        EXPECT_EQ(bus.BadCloses(), 0) << "nothing is closed twice";
    }

    // A manager whose removal thread is already listening, so that the thread's own first
    // request for a scan cannot land after the test's scan.
    FWDeviceManager& Make()
    {
        manager = std::make_unique<FWDeviceManager>();
        EXPECT_TRUE(Eventually([this] { return manager->GetRemoveThread().IsListening(); }));
        return *manager;
    }

    std::vector<std::string> Kept() const
    {
        std::vector<std::string> names;
        const auto& devices = manager->GetDevices();
        for (int32_t i = 0; i < devices.GetCount(); ++i)
            names.push_back(devices.GetItem(i) ? devices.GetItem(i)->GetName().CStr() : "-");
        return names;
    }

    // What the cards were sent, once the manager's sending thread is done.
    std::vector<std::pair<std::string, Frame>> Sent() const
    {
        EXPECT_TRUE(Eventually([this] { return !manager || !manager->ClockCommandsPending(); }));
        std::vector<std::pair<std::string, Frame>> sent;
        for (const FWASimFrame& frame : bus.Frames())
            sent.emplace_back(frame.device, frame.bytes);
        return sent;
    }

    FWASimBus& bus = FWASimBus::Instance();
    std::unique_ptr<FWDeviceManager> manager;
};

TEST_F(DeviceManagerTest, ScanKeepsCardsAtTheirBusPositionsAndClosesTheRest)
{
    FWDeviceManager& m = Make();
    EXPECT_EQ(FWDeviceManager::Instance(), &m);
    EXPECT_TRUE(m.RescanNeeded());
    ASSERT_TRUE(ScanEnds(m));
    EXPECT_FALSE(m.RescanNeeded());
    EXPECT_EQ(Kept(), (std::vector<std::string>{"V905 Studio", "-", "V905 Stage"}));
    EXPECT_EQ(bus.OpenReferences(), 2u);
    // With no rescan wanted the bus is left alone.
    bus.FailNext(FWASimCall::CountDevices, kFWAErrIO);
    EXPECT_TRUE(m.IdleScanFWBus());
    EXPECT_EQ(Kept().size(), 3u);
}

TEST_F(DeviceManagerTest, ClockCommandReachesCardsBehindOtherDevices)
{
    FWDeviceManager& m = Make();
    ASSERT_TRUE(ScanEnds(m));
    const struct {
        bool (FWDeviceManager::*send)();
        Frame frame;
    } cases[] = {{&FWDeviceManager::SetExternalSync, kExternal}, {&FWDeviceManager::SetInternalSync, kInternal}};
    for (const auto& c : cases) {
        bus.ClearFrames();
        EXPECT_TRUE((m.*c.send)());
        const std::vector<std::pair<std::string, Frame>> expected{{"V905 Studio", c.frame}, {"V905 Stage", c.frame}};
        EXPECT_EQ(Sent(), expected);
    }
}

TEST_F(DeviceManagerTest, CardsAreKnownByTheFirstFourBytesOfTheirName)
{
    bus.Reset({{"V905"}, {"V905 with a longer name"}, {"v905 lower case"}, {"V90"}, {"XV905"}, {""}});
    FWDeviceManager& m = Make();
    ASSERT_TRUE(ScanEnds(m));
    EXPECT_EQ(Kept(), (std::vector<std::string>{"V905", "V905 with a longer name"}));
}

TEST_F(DeviceManagerTest, EmptyBusNeverCompletesAScanAndGetsNoCommand)
{
    bus.Reset({});
    FWDeviceManager& m = Make();
    EXPECT_FALSE(m.IdleScanFWBus());
    EXPECT_FALSE(m.IdleScanFWBus());
    EXPECT_TRUE(m.RescanNeeded());
    EXPECT_FALSE(m.SetExternalSync());
    EXPECT_FALSE(m.SetInternalSync());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DeviceManagerTest, BusWithoutCardsCompletesButGetsNoCommand)
{
    bus.Reset({{"FireWire Disk", 0x00ABCD}});
    FWDeviceManager& m = Make();
    EXPECT_TRUE(ScanEnds(m));
    EXPECT_FALSE(m.SetExternalSync());
    EXPECT_TRUE(Sent().empty());
}

// A bus reset met anywhere in a scan starts it again from the beginning: the cards are kept
// as if nothing had happened, and no reference opened before the reset is left open.
TEST_F(DeviceManagerTest, FailedScanIsRetriedAndLeaksNoReference)
{
    const struct {
        const char* what;
        FWASimCall call;
        int skip;
    } cases[] = {
        {"count", FWASimCall::CountDevices, 0},
        {"first open", FWASimCall::Open, 0},
        {"third open", FWASimCall::Open, 2},
        {"second name", FWASimCall::GetDeviceName, 1},
        {"third name", FWASimCall::GetDeviceName, 2},
    };
    for (const auto& c : cases) {
        bus.Reset(FWASimBus::DefaultDevices());
        FWDeviceManager& m = Make();
        bus.FailNext(c.call, kFWAErrBusReset, c.skip);
        EXPECT_FALSE(m.IdleScanFWBus()) << c.what;
        EXPECT_TRUE(ScanEnds(m)) << c.what;
        EXPECT_EQ(Kept(), (std::vector<std::string>{"V905 Studio", "-", "V905 Stage"})) << c.what;
        EXPECT_TRUE(m.SkippedDevices().empty()) << c.what << ": a reset is no silent device";
        EXPECT_EQ(bus.OpenReferences(), 2u) << c.what;
        manager.reset();
        EXPECT_EQ(bus.OpenReferences(), 0u) << c.what;
    }
}

TEST_F(DeviceManagerTest, DeviceThatDoesNotTellItsNameIsSkippedAndAskedAgainLater)
{
    XManualClock clock;
    XScopedClock useClock(&clock);
    FWDeviceManager& m = Make();
    bus.FailNext(FWASimCall::GetDeviceName, kFWAErrTimeout);
    EXPECT_TRUE(ScanEnds(m));
    EXPECT_FALSE(m.RescanNeeded());
    EXPECT_EQ(Kept(), (std::vector<std::string>{"-", "-", "V905 Stage"}));
    EXPECT_EQ(m.SkippedDevices(), std::vector<uint16_t>{0});
    EXPECT_EQ(bus.OpenReferences(), 1u);

    clock.AdvanceMilliseconds(4000);
    EXPECT_TRUE(ProbeSettles(m));
    EXPECT_EQ(Kept().front(), "-") << "asked again too soon";
    clock.AdvanceMilliseconds(1000);
    EXPECT_TRUE(ProbeSettles(m));
    EXPECT_EQ(Kept(), (std::vector<std::string>{"V905 Studio", "-", "V905 Stage"}));
    EXPECT_TRUE(m.SkippedDevices().empty());
    bus.ClearFrames();
    EXPECT_TRUE(m.SetExternalSync());
    EXPECT_EQ(Sent().size(), 2u);
}

// Any failure but a bus reset skips that one device: the scan goes on to the others and
// keeps their cards, the skipped device's reference (when it was opened) is closed.
TEST_F(DeviceManagerTest, DeviceThatCannotBeOpenedOrNamedIsSkippedAndTheScanGoesOn)
{
    const struct {
        const char* what;
        FWASimCall call;
        FWAStatus status;
    } cases[] = {
        {"open refused", FWASimCall::Open, kFWAErrNoAccess},
        {"open, device gone", FWASimCall::Open, kFWAErrNoDevice},
        {"open timed out", FWASimCall::Open, kFWAErrTimeout},
        {"open failed", FWASimCall::Open, kFWAErrIO},
        {"name failed", FWASimCall::GetDeviceName, kFWAErrIO},
        {"name, device gone", FWASimCall::GetDeviceName, kFWAErrNoDevice},
    };
    for (const auto& c : cases) {
        bus.Reset(FWASimBus::DefaultDevices());
        FWDeviceManager& m = Make();
        bus.FailNext(c.call, c.status);
        EXPECT_TRUE(ScanEnds(m)) << c.what;
        EXPECT_FALSE(m.RescanNeeded()) << c.what;
        EXPECT_EQ(Kept(), (std::vector<std::string>{"-", "-", "V905 Stage"})) << c.what;
        EXPECT_EQ(m.SkippedDevices(), std::vector<uint16_t>{0}) << c.what;
        EXPECT_EQ(bus.OpenReferences(), 1u) << c.what;
        manager.reset();
        EXPECT_EQ(bus.OpenReferences(), 0u) << c.what;
    }
}

TEST_F(DeviceManagerTest, MoreThan128DevicesAreCutTo128)
{
    std::vector<FWASimDevice> many(130, FWASimDevice{"V905 Many"});
    bus.Reset(many);
    FWDeviceManager& m = Make();
    ASSERT_TRUE(ScanEnds(m));
    EXPECT_EQ(m.GetDevices().GetCount(), 128);
    EXPECT_EQ(bus.OpenReferences(), 128u);
}

TEST_F(DeviceManagerTest, CardPluggedInLaterIsFoundAndOneThatLeavesIsDropped)
{
    FWDeviceManager& m = Make();
    ASSERT_TRUE(ScanEnds(m));
    ASSERT_FALSE(m.RescanNeeded());

    const uint16_t late = bus.Plug({"V905 Late"});
    ASSERT_TRUE(Eventually([&] { return m.RescanNeeded(); }));
    ASSERT_TRUE(ScanEnds(m));
    EXPECT_EQ(Kept(), (std::vector<std::string>{"V905 Studio", "-", "V905 Stage", "V905 Late"}));
    bus.ClearFrames();
    EXPECT_TRUE(m.SetExternalSync());
    EXPECT_EQ(Sent().size(), 3u);

    bus.Unplug(late);
    bus.Unplug(0);
    ASSERT_TRUE(Eventually([&] { return m.RescanNeeded(); }));
    ASSERT_TRUE(ScanEnds(m));
    EXPECT_EQ(Kept(), (std::vector<std::string>{"-", "V905 Stage"}));
}

// Devices that take ten seconds each to tell their name: no call of the bus-scan timer waits
// for them, the card before them is kept (and wants the clock source) while they are still
// being asked, and the manager goes at once, cutting the read under way short.
TEST_F(DeviceManagerTest, SlowDevicesHoldNeitherTheScanCallsNorTheManagersEnd)
{
    using namespace std::chrono;
    const FWASimDevice slow{"FireWire Disk", 0x00ABCD, kAVCResponseAccepted, seconds(10)};
    bus.Reset({{"V905 Early"}, slow, slow, {"V905 Late"}});
    FWDeviceManager& m = Make();
    milliseconds longest{0};
    const auto call = [&] {
        const auto from = steady_clock::now();
        m.IdleScanFWBus();
        longest = std::max(longest, duration_cast<milliseconds>(steady_clock::now() - from));
    };
    // Kept, and the first slow device's name being read (its reference open beside the card's).
    EXPECT_TRUE(Eventually([&] {
        call();
        return Kept() == std::vector<std::string>{"V905 Early"} && bus.OpenReferences() == 2;
    }));
    EXPECT_TRUE(m.RescanNeeded()) << "the scan is not over";
    EXPECT_TRUE(m.TakeNewCards());
    EXPECT_LT(longest.count(), 250) << "ms one call of the bus-scan timer took";

    const auto from = steady_clock::now();
    manager.reset();
    EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - from).count(), 1000) << "ms the manager took to go";
}

// The clock source chosen goes to each card once, as the cards are kept one by one in a
// scan: a card kept later gets it without the cards that have it already being sent it
// again. A new choice goes to every card.
TEST_F(DeviceManagerTest, CardsKeptOneByOneGetTheChoiceOnceEach)
{
    using namespace std::chrono;
    PanelTestLog log;
    bus.Reset({{"V905 Early"}, {"FireWire Disk", 0x00ABCD, kAVCResponseAccepted, milliseconds(300)}, {"V905 Late"}});
    FWDeviceManager& m = Make();
    ASSERT_TRUE(Eventually([&] {
        m.IdleScanFWBus();
        return m.GetDevices().GetCount() == 1;
    }));
    EXPECT_TRUE(m.SetExternalSync());
    EXPECT_EQ(Sent(), (std::vector<std::pair<std::string, Frame>>{{"V905 Early", kExternal}}));
    ASSERT_TRUE(ScanEnds(m));
    EXPECT_TRUE(m.SetExternalSync());
    EXPECT_EQ(Sent(), (std::vector<std::pair<std::string, Frame>>{{"V905 Early", kExternal}, {"V905 Late", kExternal}}));
    const std::vector<std::string> lines = LogLines(log.Text());
    for (const char* line : {"Clock source External sent to 1 card", "Clock source External sent to 2 cards"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << " in " << log.Text();

    bus.ClearFrames();
    EXPECT_TRUE(m.SetInternalSync());
    EXPECT_EQ(Sent(), (std::vector<std::pair<std::string, Frame>>{{"V905 Early", kInternal}, {"V905 Late", kInternal}}));
}

TEST_F(DeviceManagerTest, ManagerGoesCleanlyWhateverItsThreadIsDoing)
{
    // Gone at once (the thread may not have reached its run loop) and gone while listening.
    for (int i = 0; i < 20; ++i) {
        manager = std::make_unique<FWDeviceManager>();
        manager.reset();
    }
    Make().IdleScanFWBus();
    manager.reset();
    EXPECT_EQ(FWDeviceManager::Instance(), nullptr);
}

TEST_F(DeviceManagerTest, LogSaysWhichBusIsInUse)
{
    PanelTestLog log;
    bus.Reset(FWASimBus::DefaultDevices(), "built-in");
    Make();
    EXPECT_TRUE(log.Holds("FireWire bus: simulated bus, 3 devices (built-in)")) << log.Text();
}

// The manager on the real bus, whose nodes a stand-in FireWire stack plays: node 0 is the
// controller's own, node 1 never answers, nodes 2 and 4 are cards, and node 3's ROM puts
// its model name in the ROM's last quadlet and answers an error for anything past it.
class DeviceManagerOnRawBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StandInNode edge{std::vector<uint32_t>(kFWAROMQuadlets, 0)};
        edge.rom[0] = 0x04040000;
        edge.rom[5] = 0x00020000;
        edge.rom[6] = 0x17000905;
        edge.rom[7] = 0x81000000 | (255 - 7);
        edge.rom[255] = 0x00050000;
        stack = std::make_shared<StandInRawStack>(std::vector<StandInNode>{
            StandInNode{}, StandInNode{StandInROM("V905 Silent"), StandInNode::Answer::Never},
            StandInNode{StandInROM("V905 Studio")}, edge, StandInNode{StandInROM("V905 Stage")}});
        previousKind = FWACurrentBusKind();
        FWASelectBus(FWABusKind::Real);
        previousStack = FWARawBus::Instance().SetStack(stack);
    }
    void TearDown() override
    {
        manager.reset();
        FWARawBus::Instance().SetStack(previousStack);
        FWASelectBus(previousKind);
    }

    std::vector<std::string> Kept() const
    {
        std::vector<std::string> names;
        const auto& devices = manager->GetDevices();
        for (int32_t i = 0; i < devices.GetCount(); ++i)
            names.push_back(devices.GetItem(i) ? devices.GetItem(i)->GetName().CStr() : "-");
        return names;
    }
    size_t ReadsOfSilentNode() const { return stack->For(1).reads.size(); }

    XManualClock clock;
    XScopedClock useClock{&clock};
    std::shared_ptr<StandInRawStack> stack;
    std::shared_ptr<FWARawStack> previousStack;
    FWABusKind previousKind = FWABusKind::Simulated;
    std::unique_ptr<FWDeviceManager> manager;
};

TEST_F(DeviceManagerOnRawBusTest, SilentNodeCostsOneBoundedWaitAndIsAskedAgainRarely)
{
    manager = std::make_unique<FWDeviceManager>();
    FWDeviceManager& m = *manager;
    EXPECT_TRUE(ScanEnds(m));
    EXPECT_EQ(ReadsOfSilentNode(), 1u);
    EXPECT_LE(stack->For(1).longestWait, kFWAReadWait);
    EXPECT_EQ(Kept(), (std::vector<std::string>{"-", "V905 Studio", "-", "V905 Stage"}));
    EXPECT_EQ(m.SkippedDevices(), std::vector<uint16_t>{1});
    for (uint32_t quadlet : stack->For(3).reads)
        EXPECT_LT(quadlet, kFWAROMQuadlets);

    // Asked again after 5 s, then after twice as long each time.
    const struct {
        uint64_t advance;
        size_t reads;
    } steps[] = {{1000, 1}, {4000, 2}, {5000, 2}, {5000, 3}, {19000, 3}, {1000, 4}};
    for (const auto& step : steps) {
        clock.AdvanceMilliseconds(step.advance);
        EXPECT_TRUE(ProbeSettles(m));
        EXPECT_EQ(ReadsOfSilentNode(), step.reads) << "after " << step.advance << " ms more";
    }

    // The node comes to life and is kept at its place at its next turn.
    stack->SetNode(1, StandInNode{StandInROM("V905 Late")});
    clock.AdvanceMilliseconds(40000);
    EXPECT_TRUE(ProbeSettles(m));
    EXPECT_EQ(Kept(), (std::vector<std::string>{"V905 Late", "V905 Studio", "-", "V905 Stage"}));
    EXPECT_TRUE(m.SkippedDevices().empty());
}

class AudioDeviceTest : public DeviceManagerTest
{
protected:
    FWAudioDevice Open(uint16_t index)
    {
        FWARef ref = nullptr;
        EXPECT_EQ(FWAOpen(index, &ref), kFWANoErr);
        return FWAudioDevice("V905 Test", ref);
    }
};

TEST_F(AudioDeviceTest, CommandCountsOnlyWhenTheCardAccepts)
{
    bus.Reset({{"V905 Accepting"}, {"V905 Rejecting", kFWACardVendorId, 0x0A}, {"V905 Silent"}, {"V905 Lost"}});
    bus.SetResponder(2, [](const std::vector<uint8_t>&, std::vector<uint8_t>& response) {
        response.clear();
        return kFWANoErr;
    });
    bus.SetResponder(3, [](const std::vector<uint8_t>&, std::vector<uint8_t>&) { return kFWAErrTimeout; });
    const bool expected[] = {true, false, false, false};
    for (uint16_t i = 0; i < 4; ++i) {
        FWAudioDevice device = Open(i);
        unsigned char frame[3] = {0x0F, 0x01, 0x01};
        EXPECT_EQ(device.AVCSendCommand(frame, 3), expected[i]) << i;
    }
    FWAudioDevice closed = Open(0);
    closed.CloseReference();
    closed.CloseReference();
    unsigned char frame[3] = {0x0F, 0x01, 0x01};
    EXPECT_FALSE(closed.AVCSendCommand(frame, 3));
}

TEST_F(AudioDeviceTest, MasterStreamSendsItsFrameAndClockSourceSendsNothing)
{
    FWAudioDevice device = Open(0);
    EXPECT_EQ(device.SetMasterStream(true), 0);
    EXPECT_EQ(device.SetMasterStream(false), 0);
    EXPECT_EQ(device.ChangeClockSource(FWAudioDevice::kExternalClock), 0);
    const Frame master{0x0F, 0x02, 0x01};
    const std::vector<std::pair<std::string, Frame>> expected{{"V905 Studio", master}, {"V905 Studio", master}};
    EXPECT_EQ(Sent(), expected);
}

}  // namespace
