// Which bus the FWA calls reach.

#include "platform/firewire/FWASimBus.h"

#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(FWABusChoice, RealBusWhenTheSystemHasFireWireUnlessTheSimulatedOneIsAsked)
{
    // Each row gives a requested bus name and whether the system has FireWire, then the expected
    // kind and whether the name is reported unknown. An explicit "real" or "sim" wins over the
    // hardware. Names are matched case by case, so "SIM" is unknown. An unknown name falls back to
    // what the hardware suggests, as the "SIM" and "simulated" rows show.
    const struct {
        const char* requested;
        bool hasFireWire;
        FWABusKind kind;
        bool unknown;
    } cases[] = {
        {nullptr, true, FWABusKind::Real, false},       {nullptr, false, FWABusKind::Simulated, false},
        {"", true, FWABusKind::Real, false},            {"sim", true, FWABusKind::Simulated, false},
        {"real", false, FWABusKind::Real, false},       {"SIM", true, FWABusKind::Real, true},
        {"simulated", false, FWABusKind::Simulated, true},
    };
    for (const auto& c : cases) {
        // Seeded with the opposite of the expected flag, so the check below passes only if
        // FWAChooseBusKind writes the flag.
        bool unknown = !c.unknown;
        EXPECT_EQ(FWAChooseBusKind(c.requested, c.hasFireWire, &unknown), c.kind) << (c.requested ? c.requested : "unset");
        EXPECT_EQ(unknown, c.unknown);
    }
}

TEST(FWABusChoice, SystemHasFireWireWhenItsDeviceListHoldsAny)
{
    TempFolder folder;
    // An empty folder and a missing path both mean no FireWire. A single entry named fw0, even an
    // empty file, is enough.
    EXPECT_FALSE(FWASystemHasFireWire(folder.Path().c_str()));
    EXPECT_FALSE(FWASystemHasFireWire((folder / "absent").c_str()));
    TempFolder::Write(folder / "fw0", "");
    EXPECT_TRUE(FWASystemHasFireWire(folder.Path().c_str()));
}

TEST(FWABusChoice, DescriptionNamesTheSimulatedBus)
{
    FWASelectBus(FWABusKind::Simulated);
    EXPECT_EQ(FWACurrentBusKind(), FWABusKind::Simulated);
    FWASimBus::Instance().Reset(FWASimBus::DefaultDevices(), "built-in");
    EXPECT_EQ(FWABusDescription(), "simulated bus, 3 devices (built-in)");
}

TEST(FWABusChoice, ReferencesOfOneBusMeanNothingToTheOther)
{
    FWASelectBus(FWABusKind::Simulated);
    FWASimBus::Instance().Reset(FWASimBus::DefaultDevices());
    FWARef ref = nullptr;
    ASSERT_EQ(FWAOpen(0, &ref), kFWANoErr);
    // On the real bus the simulated reference is unknown, yet it stays open on the simulated bus,
    // as the last close shows.
    FWASelectBus(FWABusKind::Real);
    char name[kFWANameSize];
    EXPECT_EQ(FWAGetDeviceName(ref, name), kFWAErrBadRef);
    EXPECT_EQ(FWAClose(ref), kFWAErrBadRef);
    FWASelectBus(FWABusKind::Simulated);
    EXPECT_EQ(FWAClose(ref), kFWANoErr);
}

}  // namespace
