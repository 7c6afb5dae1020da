// The simulated bus as the device manager and the panel's tests lean on it.

#include "platform/firewire/FWASimBus.h"

#include "tests/platform/Eventually.h"
#include "tests/platform/ThreadState.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

// Each test starts and ends on the default simulated bus. Responders, injected failures, unplugs
// and logged frames set in one test would otherwise carry into the next.
class SimBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The FWA* functions below go to whichever bus is selected, so this routes them to the
        // FWASimBus singleton held in `bus`.
        FWASelectBus(FWABusKind::Simulated);
        bus.Reset(FWASimBus::DefaultDevices());
    }
    void TearDown() override { bus.Reset(FWASimBus::DefaultDevices()); }

    FWARef OpenAt(uint16_t index)
    {
        FWARef ref = nullptr;
        EXPECT_EQ(FWAOpen(index, &ref), kFWANoErr);
        return ref;
    }

    // The buffer is filled with 0xEE up to capacity. The length goes in as the capacity and comes
    // back as the number of bytes written, and the vector is cut to that, so a failed call returns
    // an empty vector.
    std::vector<uint8_t> Send(FWARef ref, std::vector<uint8_t> frame, FWAStatus expected = kFWANoErr,
                              uint32_t capacity = 16)
    {
        std::vector<uint8_t> response(capacity, 0xEE);
        uint32_t length = capacity;
        EXPECT_EQ(FWAExecuteAVC(ref, frame.data(), static_cast<uint32_t>(frame.size()), response.data(), &length),
                  expected);
        response.resize(length);
        return response;
    }

    FWASimBus& bus = FWASimBus::Instance();
};

TEST_F(SimBusTest, DefaultBusHasTwoCardsAroundAnotherDevice)
{
    uint16_t indexes[kFWAMaxDevices];
    uint16_t count = 0;
    ASSERT_EQ(FWACountDevices(indexes, &count), kFWANoErr);
    ASSERT_EQ(count, 3);
    // The names are expected in the order FWACountDevices lists the indexes.
    const char* const expected[] = {"V905 Studio", "FireWire Disk", "V905 Stage"};
    for (uint16_t i = 0; i < count; ++i) {
        FWARef ref = OpenAt(indexes[i]);
        char name[kFWANameSize];
        ASSERT_EQ(FWAGetDeviceName(ref, name), kFWANoErr);
        EXPECT_STREQ(name, expected[i]);
        EXPECT_EQ(FWAClose(ref), kFWANoErr);
    }
    const auto devices = FWASimBus::DefaultDevices();
    // In the defaults, the two cards carry the card vendor id and the disk between them carries
    // another.
    EXPECT_EQ(devices[0].vendorId, kFWACardVendorId);
    EXPECT_NE(devices[1].vendorId, kFWACardVendorId);
    EXPECT_EQ(devices[2].vendorId, kFWACardVendorId);
    // The loop closed every reference it opened, so none is left open.
    EXPECT_EQ(bus.OpenReferences(), 0u);
}

TEST_F(SimBusTest, DevicesAnswerAcceptedByDefaultAndEveryFrameIsLogged)
{
    FWARef studio = OpenAt(0);
    // With no responder, a device echoes the command with its first byte replaced by the device's
    // response code. Here 0F 01 01 comes back as 09 01 01.
    EXPECT_EQ(Send(studio, {0x0F, 0x01, 0x01}), (std::vector<uint8_t>{0x09, 0x01, 0x01}));
    // A response buffer smaller than the answer gets what fits.
    EXPECT_EQ(Send(studio, {0x0F, 0x02, 0x01}, kFWANoErr, 1), (std::vector<uint8_t>{0x09}));
    // Frames are logged per command sent, including the one whose answer was cut to one byte.
    const auto frames = bus.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].device, "V905 Studio");
    EXPECT_EQ(frames[0].bytes, (std::vector<uint8_t>{0x0F, 0x01, 0x01}));
    EXPECT_EQ(frames[1].bytes, (std::vector<uint8_t>{0x0F, 0x02, 0x01}));
    FWAClose(studio);
}

TEST_F(SimBusTest, ResponderAndResponseCodeShapeTheAnswer)
{
    // Each device is given as name, vendor id and response code. 0x0A is the code the rejecting
    // device puts in its first byte.
    bus.Reset({{"V905 Rejecting", kFWACardVendorId, 0x0A}, {"V905 Custom", kFWACardVendorId, 0x09}});
    // The responder for device 1 replaces the echo. Its return value becomes the call's status,
    // and its response is what comes back.
    bus.SetResponder(1, [](const std::vector<uint8_t>& command, std::vector<uint8_t>& response) {
        if (command[2] == 0xFF)
            return kFWAErrTimeout;
        response = {0x0C, 0x42};
        return kFWANoErr;
    });
    FWARef rejecting = OpenAt(0);
    FWARef custom = OpenAt(1);
    // Without a responder, the rejecting device answers 0F 01 00 as 0A 01 00.
    EXPECT_EQ(Send(rejecting, {0x0F, 0x01, 0x00}), (std::vector<uint8_t>{0x0A, 0x01, 0x00}));
    EXPECT_EQ(Send(custom, {0x0F, 0x01, 0x00}), (std::vector<uint8_t>{0x0C, 0x42}));
    // When the responder returns a timeout, no bytes come back.
    EXPECT_TRUE(Send(custom, {0x0F, 0x01, 0xFF}, kFWAErrTimeout).empty());
    // Clearing the responder brings back the echo with that device's own code, 0x09.
    bus.SetResponder(1, nullptr);
    EXPECT_EQ(Send(custom, {0x0F, 0x01, 0x00}), (std::vector<uint8_t>{0x09, 0x01, 0x00}));
    FWAClose(rejecting);
    FWAClose(custom);
}

TEST_F(SimBusTest, InjectedFailuresHitTheChosenCalls)
{
    // Opens go as follows: the first succeeds, the next two fail with the ref left null, and the
    // fourth succeeds.
    bus.FailNext(FWASimCall::Open, kFWAErrBusReset, 1, 2);  // the 2nd and 3rd opens fail
    FWARef first = nullptr, ref = nullptr;
    EXPECT_EQ(FWAOpen(0, &first), kFWANoErr);
    EXPECT_EQ(FWAOpen(1, &ref), kFWAErrBusReset);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(FWAOpen(1, &ref), kFWAErrBusReset);
    EXPECT_EQ(FWAOpen(1, &ref), kFWANoErr);

    // With only a call and a status given, just the next call of that kind fails, once.
    bus.FailNext(FWASimCall::CountDevices, kFWAErrNoBus);
    uint16_t indexes[kFWAMaxDevices];
    uint16_t count = 0;
    EXPECT_EQ(FWACountDevices(indexes, &count), kFWAErrNoBus);
    EXPECT_EQ(FWACountDevices(indexes, &count), kFWANoErr);

    bus.FailNext(FWASimCall::GetDeviceName, kFWAErrIO);
    char name[kFWANameSize];
    EXPECT_EQ(FWAGetDeviceName(first, name), kFWAErrIO);
    EXPECT_EQ(FWAGetDeviceName(first, name), kFWANoErr);

    bus.FailNext(FWASimCall::ExecuteAVC, kFWAErrTimeout);
    EXPECT_TRUE(Send(first, {0x0F, 0x01, 0x00}, kFWAErrTimeout).empty());
    // The injected failure stops the command before it reaches any device, so no frame is logged.
    EXPECT_TRUE(bus.Frames().empty()) << "a failed transaction reached no device";
    FWAClose(first);
    FWAClose(ref);
}

TEST_F(SimBusTest, OpenReferencesAreCountedAndStaleOnesRefused)
{
    FWARef a = OpenAt(0);
    FWARef b = OpenAt(2);
    EXPECT_EQ(bus.OpenReferences(), 2u);
    EXPECT_EQ(FWAClose(a), kFWANoErr);
    // A second close of the same ref is refused as a bad ref. That refusal is what BadCloses
    // counts, and it does not lower OpenReferences.
    EXPECT_EQ(FWAClose(a), kFWAErrBadRef);
    char name[kFWANameSize];
    EXPECT_EQ(FWAGetDeviceName(a, name), kFWAErrBadRef);
    EXPECT_EQ(bus.BadCloses(), 1);
    EXPECT_EQ(bus.OpenReferences(), 1u);
    FWARef none = nullptr;
    // Index 7 is past the three default devices and gives kFWAErrParam, whereas the real bus
    // answers kFWAErrNoDevice. The ref stays null.
    EXPECT_EQ(FWAOpen(7, &none), kFWAErrParam);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(FWAClose(b), kFWANoErr);
    EXPECT_EQ(bus.OpenReferences(), 0u);
}

TEST_F(SimBusTest, PulledDeviceFailsItsReferencesButTheyStillClose)
{
    FWARef stage = OpenAt(2);
    // Unplug reports true only for a device still present, so the second pull of index 2 returns
    // false.
    ASSERT_TRUE(bus.Unplug(2));
    EXPECT_FALSE(bus.Unplug(2));
    EXPECT_TRUE(Send(stage, {0x0F, 0x01, 0x00}, kFWAErrNoDevice).empty());
    FWARef again = nullptr;
    // A pulled index can no longer be opened, and the count drops from three to two.
    EXPECT_EQ(FWAOpen(2, &again), kFWAErrNoDevice);
    uint16_t indexes[kFWAMaxDevices];
    uint16_t count = 0;
    ASSERT_EQ(FWACountDevices(indexes, &count), kFWANoErr);
    EXPECT_EQ(count, 2);
    // A reference to a pulled device still closes normally, so nothing is left counted as open.
    EXPECT_EQ(FWAClose(stage), kFWANoErr);
    EXPECT_EQ(bus.OpenReferences(), 0u);
}

// A device set to take ten seconds over its name keeps its reader waiting only while the
// reference is open and the device on the bus: whoever closes the reference (a program
// that ends), a pull or a new bus ends the read at once, so nothing waits on a device
// that is gone.
TEST_F(SimBusTest, SlowNameReadEndsWhenItsReferenceOrDeviceGoes)
{
    using namespace std::chrono;
    // Each case gives what ends the reference or device, and the status the waiting read must then
    // return.
    const struct {
        const char* what;
        std::function<void(FWASimBus&, FWARef)> end;
        FWAStatus status;
    } cases[] = {
        {"reference closed", [](FWASimBus&, FWARef ref) { EXPECT_EQ(FWAClose(ref), kFWANoErr); }, kFWAErrBadRef},
        {"device pulled", [](FWASimBus& b, FWARef) { EXPECT_TRUE(b.Unplug(0)); }, kFWAErrNoDevice},
        {"bus set up anew", [](FWASimBus& b, FWARef) { b.Reset(FWASimBus::DefaultDevices()); }, kFWAErrBadRef},
    };
    for (const auto& c : cases) {
        // The device takes ten seconds over its name and answers every command as accepted.
        bus.Reset({FWASimDevice{"V905 Slow", kFWACardVendorId, kAVCResponseAccepted, seconds(10)}});
        const FWARef ref = OpenAt(0);
        std::atomic<FWAStatus> status{kFWANoErr};
        std::atomic<bool> done{false};
        // The reader's thread id lets ThreadState find it; 'S' means it is asleep.
        std::atomic<pid_t> readerId{0};
        std::thread reader([&] {
            readerId = CurrentThreadId();
            char name[kFWANameSize];
            status = FWAGetDeviceName(ref, name);
            done = true;
        });
        // The reader asleep in the device's wait: what ends it then is the end under test,
        // not a check made before the wait began.
        EXPECT_TRUE(Eventually([&] { return readerId.load() != 0 && ThreadState(readerId.load()) == 'S'; }))
            << c.what << ": the read never began its wait";
        const auto ended = steady_clock::now();
        c.end(bus, ref);
        // Time is measured from the end action. The read must finish within Eventually's ten
        // seconds and also less than two seconds after that action.
        const bool prompt = Eventually([&] { return done.load(); }) && steady_clock::now() - ended < seconds(2);
        // The reader is joined before the checks and before the next turn's Reset, so it never
        // outlives the reference it uses.
        reader.join();
        EXPECT_TRUE(prompt) << c.what << ": the read went on for its ten seconds";
        EXPECT_EQ(status.load(), c.status) << c.what;
        // After a pull, the reference is still open. It is closed here so the next turn starts
        // with none.
        if (bus.OpenReferences() != 0)
            FWAClose(ref);
    }
}

TEST_F(SimBusTest, MonitorHearsPlugsAndPullsThroughItsDescriptor)
{
    std::unique_ptr<FWAMonitor> monitor = FWAOpenMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->PresentDevices().size(), 3u);
    pollfd idle{monitor->Fd(), POLLIN, 0};
    // A zero timeout makes poll return at once; 0 means no event is pending yet.
    EXPECT_EQ(poll(&idle, 1, 0), 0);

    // Plug returns the new device's index, which shows up in its event as "sim:" followed by that
    // index.
    const uint16_t added = bus.Plug({"V905 Late", kFWACardVendorId, 0x09});
    bus.Unplug(1);
    pollfd ready{monitor->Fd(), POLLIN, 0};
    // Both changes make the descriptor readable. TakeEvents hands them over in order and drains
    // them, after which poll again finds nothing.
    ASSERT_EQ(poll(&ready, 1, 0), 1);
    const auto events = monitor->TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, FWABusEvent::Kind::Arrived);
    EXPECT_EQ(events[0].vendorId, kFWACardVendorId);
    EXPECT_EQ(events[0].device, "sim:" + std::to_string(added));
    EXPECT_EQ(events[1].kind, FWABusEvent::Kind::Removed);
    // The device pulled at index 1 is the disk, so its event carries the other vendor id.
    EXPECT_NE(events[1].vendorId, kFWACardVendorId);
    EXPECT_TRUE(monitor->TakeEvents().empty());
    pollfd drained{monitor->Fd(), POLLIN, 0};
    EXPECT_EQ(poll(&drained, 1, 0), 0);
}

TEST(SimBusConfig, FilesDescribeOtherBuses)
{
    // A config is made of "[device]" sections of "key = value" lines, with '#' comments. Each case
    // gives whether parsing succeeds and how many devices result.
    const struct {
        const char* what;
        const char* text;
        bool ok;
        size_t devices;
    } cases[] = {
        {"two devices",
         "# a chain\n[device]\nname = V905 A\n[device]\nname = Camera\nvendor = 0x00ABCD\nresponse = 0x0A\n"
         "namedelay = 177\n",
         true, 2},
        {"empty bus", "# nothing plugged in\n", true, 0},
        {"escaped name", "[device]\nname = V905\\x20Padded\n", true, 1},
        {"key before any device", "name = V905\n", false, 0},
        {"device without a name", "[device]\nvendor = 0x1292\n", false, 0},
        {"unknown key", "[device]\nname = V905\ncolour = red\n", false, 0},
        {"unknown section", "[card]\nname = V905\n", false, 0},
        {"vendor wider than 24 bits", "[device]\nname = V905\nvendor = 0x1000000\n", false, 0},
        {"response code above 0x0F", "[device]\nname = V905\nresponse = 0x19\n", false, 0},
        {"name delay over ten seconds", "[device]\nname = V905\nnamedelay = 10001\n", false, 0},
        {"not key = value", "[device]\nname V905\n", false, 0},
    };
    // On success, only the device count is checked. On failure, only that an error message was
    // set.
    for (const auto& c : cases) {
        std::vector<FWASimDevice> devices;
        std::string error;
        EXPECT_EQ(FWASimBus::ParseConfig(c.text, devices, error), c.ok) << c.what << ": " << error;
        if (c.ok) {
            EXPECT_EQ(devices.size(), c.devices) << c.what;
        } else {
            EXPECT_FALSE(error.empty()) << c.what;
        }
    }
    std::vector<FWASimDevice> devices;
    std::string error;
    ASSERT_TRUE(FWASimBus::ParseConfig(cases[0].text, devices, error));
    // The first device gives no vendor or response, so it takes the card vendor and 0x09. The
    // delay is in milliseconds: 177 reads back as 177, and 10001 is over the 10000 limit.
    EXPECT_EQ(devices[0].vendorId, kFWACardVendorId);
    EXPECT_EQ(devices[0].responseCode, 0x09);
    EXPECT_EQ(devices[1].vendorId, 0x00ABCDu);
    EXPECT_EQ(devices[1].responseCode, 0x0A);
    EXPECT_EQ(devices[0].nameDelay.count(), 0);
    EXPECT_EQ(devices[1].nameDelay.count(), 177);
}

TEST(SimBusConfig, EnvironmentNamesTheFileAndDamageFallsBackToTheDefault)
{
    TempFolder folder;
    const std::string good = folder / "good.bus";
    const std::string bad = folder / "bad.bus";
    TempFolder::Write(good, "[device]\nname = V905 Only\n");
    TempFolder::Write(bad, "[device]\nname = V905\nvendor = many\n");
    std::string origin;

    // ORV_FW_SIM_CONFIG names the file, and the origin reports "from" and its path.
    setenv("ORV_FW_SIM_CONFIG", good.c_str(), 1);
    auto devices = FWASimBus::DevicesFromEnvironment(origin);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, "V905 Only");
    EXPECT_EQ(origin, "from " + good);

    const std::string missing = folder / "missing.bus";
    // A damaged file and a missing file both fall back to the default devices, with the origin
    // saying why.
    for (const auto& [path, words] : {std::pair<std::string, const char*>{bad, "damaged"}, {missing, "cannot be read"}}) {
        setenv("ORV_FW_SIM_CONFIG", path.c_str(), 1);
        devices = FWASimBus::DevicesFromEnvironment(origin);
        EXPECT_EQ(devices.size(), FWASimBus::DefaultDevices().size()) << path;
        EXPECT_NE(origin.find(words), std::string::npos) << origin;
    }
    unsetenv("ORV_FW_SIM_CONFIG");
    // With the variable unset, the origin is "built-in".
    devices = FWASimBus::DevicesFromEnvironment(origin);
    EXPECT_EQ(origin, "built-in");
}

// Runs body in a child process that is killed after ten seconds: its exit code, or 128
// plus the signal that ended it.
template <class Body>
int RunInTimedChild(Body body)
{
    // Flushing before fork keeps buffered output from being written twice, once by the parent and
    // once by the child.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        // If the body blocks, for example when opening a FIFO that has no writer, SIGALRM kills
        // the child after ten seconds. The result is then 128 plus SIGALRM instead of a hung test.
        alarm(10);
        // _exit leaves at once, without flushing the child's copies of the stdio buffers or
        // running exit handlers.
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    // The result is -1 when the fork or the wait failed.
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SimBusConfig, WhatIsNoFileOrTooLargeIsRefusedAtOnceAndTheDefaultBusUsed)
{
    TempFolder folder;
    const std::string pipe = folder / "pipe.bus";
    const std::string huge = folder / "huge.bus";
    // A FIFO blocks whoever opens it for reading until a writer appears. A reader that opened it
    // would hang, which is why each case runs in a timed child.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    TempFolder::Write(huge, "[device]\nname = V905 Huge\n");
    // Truncating to 2 << 20 bytes, which is 2 MiB, pads the file with zeros past the 1 MiB limit.
    ASSERT_EQ(truncate(huge.c_str(), 2 << 20), 0);
    const struct {
        std::string path;
        const char* problem;
    } cases[] = {
        {"/dev/zero", "is not a regular file"},
        {pipe, "is not a regular file"},
        {folder.Path(), "is a folder"},
        {huge, "larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        const int exit = RunInTimedChild([&] {
            setenv("ORV_FW_SIM_CONFIG", c.path.c_str(), 1);
            std::string origin;
            const std::vector<FWASimDevice> devices = FWASimBus::DevicesFromEnvironment(origin);
            // The origin is printed so that it shows in the test's output when a case fails.
            std::printf("%s\n", origin.c_str());
            return devices.size() == FWASimBus::DefaultDevices().size() && origin.find(c.problem) != std::string::npos;
        });
        // Exit 0 means the default devices were used and the origin named this path's problem.
        // Anything else is a wrong answer, a crash, or a hang ended by the alarm.
        EXPECT_EQ(exit, 0) << c.path;
    }
}

}  // namespace
