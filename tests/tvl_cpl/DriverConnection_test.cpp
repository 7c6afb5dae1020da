// The panel's driver connection: the version test, the codes and sizes its typed requests
// send, closed-connection behaviour and serialisation of requests from several threads.

#include "SimDriverFixture.h"

#include "apps/tvl_cpl/DriverConnection.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class DriverConnectionTest : public SimDriverFixture {};

TEST_F(DriverConnectionTest, OpenAcceptsOnlyVersionTwoFromRevisionElevenOn)
{
    struct Case {
        BYTE major;
        BYTE minor;
        DWORD result;
    };
    // Only major 2 with minor 11 or above is accepted. 2.10 and 2.0 fail, and so do 3.11 and
    // 1.255: a larger major does not pass, and neither does a lower major with a large minor.
    const Case cases[] = {
        {2, 10, kDriverErrBadVersion}, {2, 11, 0}, {2, 12, 0}, {2, 200, 0},
        {2, 0, kDriverErrBadVersion},  {3, 11, kDriverErrBadVersion}, {3, 0, kDriverErrBadVersion},
        {1, 255, kDriverErrBadVersion}, {0, 0, kDriverErrBadVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        Driver().SetVersion(c.major, c.minor);
        CDriverConnection connection;
        EXPECT_EQ(connection.Open(), c.result);
        EXPECT_EQ(connection.IsOpen(), c.result == 0);
        EXPECT_EQ(Driver().OpenSessionCount(), c.result == 0 ? 1u : 0u) << "refused: handle closed";
    }
}

TEST_F(DriverConnectionTest, OpenWithoutAnyCardReturnsTheOpenError)
{
    Driver().Reset(WithoutCards());
    CDriverConnection connection;
    // With no card to open, Open hands back the open call's own error.
    EXPECT_EQ(connection.Open(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(connection.IsOpen());
}

TEST_F(DriverConnectionTest, FailedVersionRequestClosesAndReturnsItsError)
{
    Driver().SetReplyFilter([](DWORD code, const void*, DWORD, void*, DWORD, DWORD& error) {
        if (code == IOCTL_GET_VERSION)
            error = ERROR_GEN_FAILURE;
    });
    CDriverConnection connection;
    // A failed version request also closes the handle and returns that request's error, not the
    // version error.
    EXPECT_EQ(connection.Open(), ERROR_GEN_FAILURE);
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_EQ(Driver().OpenSessionCount(), 0u);
}

TEST_F(DriverConnectionTest, OpenOnAnOpenConnectionSendsNothing)
{
    CDriverConnection connection;
    ASSERT_EQ(connection.Open(), 0u);
    Driver().ClearRequestLog();
    // A second Open on an open connection does nothing: no request is sent and there is still one
    // session.
    EXPECT_EQ(connection.Open(), 0u);
    EXPECT_TRUE(Driver().RequestLog().empty());
    EXPECT_EQ(Driver().OpenSessionCount(), 1u);
}

TEST_F(DriverConnectionTest, RequestOnAClosedConnectionIsRefusedAndLeavesTheOutputAlone)
{
    CDriverConnection connection;
    ASSERT_EQ(connection.Open(), 0u);
    connection.Close();
    EXPECT_FALSE(connection.IsOpen());
    Driver().ClearRequestLog();

    // Fields 1 and 4 are checked afterwards. A refused request returns kDriverErrNotOpen and
    // writes nothing into its output or into the returned-byte count.
    BufferSetting setting{1, 2, 3, 4};
    EXPECT_EQ(connection.GetAsioBuffer(setting), kDriverErrNotOpen);
    EXPECT_EQ(setting.depth, 1u);
    EXPECT_EQ(setting.samples, 4u);
    uint32_t value = 77;
    EXPECT_EQ(connection.GetSyncParam(value), kDriverErrNotOpen);
    EXPECT_EQ(value, 77u);
    DWORD returned = 55;
    EXPECT_EQ(connection.Ioctl(IOCTL_BEGIN_CHANGE, nullptr, 0, nullptr, 0, &returned),
              kDriverErrNotOpen);
    EXPECT_EQ(returned, 55u);
    EXPECT_TRUE(Driver().RequestLog().empty()) << "a closed connection does not reopen itself";
}

TEST_F(DriverConnectionTest, TypedRequestsSendTheirCodeAndSizes)
{
    struct Sent {
        DWORD code;
        DWORD inSize;
        DWORD outSize;
    };
    std::mutex lock;
    std::vector<Sent> sent;
    // The filter records each request's code and sizes under a lock. The table lists what each
    // typed call must send: for example, GetDevice sends a 4-byte id and takes a 432-byte record,
    // and SetDevice sends the same 432 bytes back.
    Driver().SetReplyFilter([&](DWORD code, const void*, DWORD in, void*, DWORD out, DWORD&) {
        std::lock_guard<std::mutex> g(lock);
        sent.push_back({code, in, out});
    });
    CDriverConnection c;
    ASSERT_EQ(c.Open(), 0u);

    DriverEvent event{};
    DeviceIdList ids{};
    ChannelIdList channels{};
    RateList rates{};
    ConfigRecord config{};
    DeviceRecord device{};
    ChannelRecord channel{};
    BufferSetting buffer{};
    StreamStatus status{};
    StreamCounters counters{};
    uint32_t value = 0;
    struct Case {
        const char* name;
        std::function<DWORD()> call;
        DWORD code;
        DWORD inSize;
        DWORD outSize;
    };
    const Case cases[] = {
        {"GetEvent", [&] { return c.GetEvent(event); }, 0x80882828, 0, 12},
        {"SetEventHandle", [&] { return c.SetEventHandle(nullptr); }, 0x80882820, 4, 0},
        {"GetDeviceIds", [&] { return c.GetDeviceIds(ids); }, 0x80882860, 0, 260},
        {"GetChannelIds", [&] { return c.GetChannelIds(channels); }, 0x80882864, 0, 2056},
        {"SetSync", [&] { return c.SetSync(SyncRequest{}); }, 0x80882884, 12, 0},
        {"GetSyncParam", [&] { return c.GetSyncParam(value); }, 0x80882888, 0, 8},
        {"SetSyncParam", [&] { return c.SetSyncParam(5); }, 0x8088288C, 8, 0},
        {"GetRates", [&] { return c.GetRates(rates); }, 0x808828C0, 0, 44},
        {"SetRate", [&] { return c.SetRate(44100); }, 0x808828C4, 8, 0},
        {"GetConfig", [&] { return c.GetConfig(1, config); }, 0x80882900, 4, 824},
        {"SetConfig", [&] { return c.SetConfig(ConfigRequest{}); }, 0x80882904, 12, 0},
        {"GetDevice", [&] { return c.GetDevice(1, device); }, 0x80882920, 4, 432},
        {"SetDevice", [&] { return c.SetDevice(device); }, 0x80882924, 432, 0},
        {"GetChannel", [&] { return c.GetChannel(1, channel); }, 0x80882980, 4, 92},
        {"EndChange", [&] { return c.EndChange(); }, 0x80882A00, 0, 0},
        {"BeginChange", [&] { return c.BeginChange(); }, 0x80882A04, 0, 0},
        {"GetAsioBuffer", [&] { return c.GetAsioBuffer(buffer); }, 0x80882A88, 0, 16},
        {"SetAsioBuffer", [&] { return c.SetAsioBuffer(buffer); }, 0x80882A8C, 16, 0},
        {"GetWdmBuffer", [&] { return c.GetWdmBuffer(buffer); }, 0x80882A90, 0, 16},
        {"SetWdmBuffer", [&] { return c.SetWdmBuffer(buffer); }, 0x80882A94, 16, 0},
        {"GetStatus", [&] { return c.GetStatus(status); }, 0x80882AC4, 0, 3464},
        {"GetCounters", [&] { return c.GetCounters(counters); }, 0x80882AC8, 0, 60},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        sent.clear();
        const DWORD result = k.call();
        // Each typed call makes exactly one request.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].code, k.code);
        EXPECT_EQ(sent[0].inSize, k.inSize);
        EXPECT_EQ(sent[0].outSize, k.outSize);
        // Neither size error may come back, which shows the simulated driver accepted the buffers
        // as sized.
        EXPECT_NE(result, ERROR_INVALID_PARAMETER) << "the driver took the sizes";
        EXPECT_NE(result, ERROR_INSUFFICIENT_BUFFER);
    }
}

TEST_F(DriverConnectionTest, ValueRequestsSendZeroThenTheValue)
{
    std::vector<std::vector<uint32_t>> inputs;
    Driver().SetReplyFilter([&](DWORD, const void* in, DWORD inSize, void*, DWORD, DWORD&) {
        std::vector<uint32_t> words(inSize / 4);
        if (inSize)
            std::memcpy(words.data(), in, inSize);
        inputs.push_back(words);
    });
    CDriverConnection c;
    ASSERT_EQ(c.Open(), 0u);
    // Clears what Open sent, so only the three calls below are compared.
    inputs.clear();
    c.SetRate(88200);
    c.SetSyncParam(31);
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    c.SetEventHandle(event);
    ASSERT_EQ(inputs.size(), 3u);
    // The rate and the sync parameter each go as two words, a zero and then the value. The event
    // handle goes as one word holding its low 32 bits. The simulated driver stores both values.
    EXPECT_EQ(inputs[0], (std::vector<uint32_t>{0, 88200}));
    EXPECT_EQ(inputs[1], (std::vector<uint32_t>{0, 31}));
    EXPECT_EQ(inputs[2], (std::vector<uint32_t>{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event))}));
    EXPECT_EQ(Driver().Current().rate, 88200u);
    EXPECT_EQ(Driver().Current().syncParam, 31u);
    CloseHandle(event);
}

TEST_F(DriverConnectionTest, SyncParamIsStoredOnlyWhenTheRequestSucceeds)
{
    CDriverConnection c;
    ASSERT_EQ(c.Open(), 0u);
    ASSERT_EQ(c.SetSyncParam(12), 0u);
    uint32_t value = 0;
    EXPECT_EQ(c.GetSyncParam(value), 0u);
    EXPECT_EQ(value, 12u);
    // On failure the reply carries 999, yet GetSyncParam must leave the caller's value at 5: the
    // output is copied only on success.
    Driver().SetReplyFilter([](DWORD code, const void*, DWORD, void* out, DWORD, DWORD& error) {
        if (code == IOCTL_GET_SYNC_PARAM) {
            static_cast<SyncParam*>(out)->value = 999;
            error = ERROR_GEN_FAILURE;
        }
    });
    value = 5;
    EXPECT_EQ(c.GetSyncParam(value), ERROR_GEN_FAILURE);
    EXPECT_EQ(value, 5u);
}

TEST_F(DriverConnectionTest, ReturnedCountIsTheRecordSizeOnSuccessAndZeroOnFailure)
{
    CDriverConnection c;
    ASSERT_EQ(c.Open(), 0u);
    DeviceRecord record{};
    // The count starts at 1 so both outcomes show a write: the 432-byte record on success, and 0
    // after the unknown id is refused with ERROR_NOT_FOUND.
    DWORD returned = 1;
    const uint32_t id = FirstCardId();
    EXPECT_EQ(c.Ioctl(IOCTL_GET_DEVICE, &id, 4, &record, sizeof record, &returned), 0u);
    EXPECT_EQ(returned, 432u);
    const uint32_t unknown = 0xFFFFFF;
    EXPECT_EQ(c.Ioctl(IOCTL_GET_DEVICE, &unknown, 4, &record, sizeof record, &returned),
              ERROR_NOT_FOUND);
    EXPECT_EQ(returned, 0u);
}

TEST_F(DriverConnectionTest, ConnectionOfARemovedDriverFailsUntilClosedAndReopened)
{
    CDriverConnection c;
    ASSERT_EQ(c.Open(), 0u);
    const auto cards = Driver().Cards();
    // With every card gone, requests on the old handle fail with ERROR_DEVICE_NOT_CONNECTED.
    for (const auto& card : cards)
        Driver().UnplugCard(card.deviceId);
    BufferSetting setting{};
    EXPECT_EQ(c.GetAsioBuffer(setting), ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_TRUE(c.IsOpen()) << "the connection only learns of it by closing";

    // Plugging a card back is not enough: Open on the still open connection sends nothing and the
    // old handle keeps failing. Only Close then Open reach the new card, whose buffer depth reads
    // 10000.
    Driver().PlugCard(cards[0].setup);
    EXPECT_EQ(c.Open(), 0u) << "still open: Open sends nothing";
    EXPECT_EQ(c.GetAsioBuffer(setting), ERROR_DEVICE_NOT_CONNECTED);
    c.Close();
    ASSERT_EQ(c.Open(), 0u);
    EXPECT_EQ(c.GetAsioBuffer(setting), 0u);
    EXPECT_EQ(setting.depth, 10000u);
}

TEST_F(DriverConnectionTest, RequestsFromSeveralThreadsAreSerialised)
{
    CDriverConnection c;
    ASSERT_EQ(c.Open(), 0u);
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    // The filter counts the callers inside at once and yields to widen the window; a caller that
    // enters while another is inside marks an overlap.
    Driver().SetReplyFilter([&](DWORD, const void*, DWORD, void*, DWORD, DWORD&) {
        if (inside.fetch_add(1) != 0)
            overlapped = true;
        std::this_thread::yield();
        inside.fetch_sub(1);
    });
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    // Four threads make 200 status requests each; all must succeed, with no two inside the driver
    // together.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                StreamStatus status{};
                if (c.GetStatus(status) != 0)
                    ++failures;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_FALSE(overlapped.load());
}

}  // namespace
