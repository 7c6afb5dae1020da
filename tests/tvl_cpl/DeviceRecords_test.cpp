// The device manager's copies of the driver's records, and the bounded reading of the
// records' counts and texts.

#include "SimDriverFixture.h"

#include "apps/tvl_cpl/DeviceManager.h"

#include <gmock/gmock.h>

#include <cstring>
#include <vector>

using ::testing::ElementsAre;

namespace {

// Every test here starts with the manager's connection open to the simulated driver; a failed Open
// ends the test in SetUp.
class DeviceRecordsTest : public SimDriverFixture {
protected:
    void SetUp() override
    {
        SimDriverFixture::SetUp();
        ASSERT_EQ(m_manager.Open(), 0u);
    }

    // Makes the driver fail one request of a kind, the n-th (from 0) it answers.
    void FailNth(DWORD code, int n, DWORD error)
    {
        // The counter lives on the heap because the filter copies what it captures and outlives
        // this call. Each request of the kind adds one, and the request seen when the count equals
        // n gets the error. So n = 1 fails the second request and lets the first and third
        // through.
        auto seen = std::make_shared<int>(0);
        Driver().SetReplyFilter([=](DWORD c, const void*, DWORD, void*, DWORD, DWORD& e) {
            if (c == code && (*seen)++ == n)
                e = error;
        });
    }

    std::vector<std::string> DeviceNames() const
    {
        std::vector<std::string> names;
        for (const auto& d : m_manager.m_devices)
            names.push_back(d->Name());
        return names;
    }

    CDeviceManager m_manager;
};

// Record i of both arrays belongs to the driver's card i, and a config's current entry reads the
// same name as its entry 2.
TEST_F(DeviceRecordsTest, DevicesAndConfigsComeSideBySideInTheDriversOrder)
{
    ASSERT_EQ(m_manager.EnumerateDevices(), 0u);
    ASSERT_EQ(m_manager.EnumerateConfigs(), 0u);
    const auto cards = Driver().Cards();
    ASSERT_EQ(m_manager.m_devices.size(), 2u);
    ASSERT_EQ(m_manager.m_configs.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(m_manager.m_devices[i]->deviceId, cards[i].deviceId);
        EXPECT_EQ(m_manager.m_configs[i]->deviceId, cards[i].deviceId);
        EXPECT_EQ(m_manager.m_devices[i]->Serial(), cards[i].setup.serial);
    }
    EXPECT_THAT(DeviceNames(), ElementsAre("ORV Card - Studio", "ORV Card - Stage"));
    EXPECT_EQ(m_manager.m_configs[0]->current.Name(), "Internal");
    EXPECT_EQ(m_manager.m_configs[0]->entries[2].Name(), "Internal");
}

TEST_F(DeviceRecordsTest, RecordTheDriverRefusesIsLeftOutAndItsErrorReturned)
{
    SimCardSetup third;
    third.name = "Third";
    third.serial = "905C00000003";
    Driver().PlugCard(third);

    // Only the second card's record is refused. The call returns that error yet keeps the records
    // before and after it, so "Stage" alone is missing.
    FailNth(IOCTL_GET_DEVICE, 1, ERROR_GEN_FAILURE);
    EXPECT_EQ(m_manager.EnumerateDevices(), ERROR_GEN_FAILURE);
    EXPECT_THAT(DeviceNames(), ElementsAre("ORV Card - Studio", "Third"));

    // The first card's config is refused the same way, leaving two of the three configs.
    FailNth(IOCTL_GET_CONFIG, 0, ERROR_NOT_READY);
    EXPECT_EQ(m_manager.EnumerateConfigs(), ERROR_NOT_READY);
    EXPECT_EQ(m_manager.m_configs.size(), 2u);
}

TEST_F(DeviceRecordsTest, FirstOfSeveralErrorsIsReturned)
{
    auto seen = std::make_shared<int>(0);
    // Every device request fails, the first with one error and the rest with another. The call
    // returns the first error and keeps no record.
    Driver().SetReplyFilter([=](DWORD c, const void*, DWORD, void*, DWORD, DWORD& e) {
        if (c == IOCTL_GET_DEVICE)
            e = (*seen)++ == 0 ? ERROR_GEN_FAILURE : ERROR_NOT_READY;
    });
    EXPECT_EQ(m_manager.EnumerateDevices(), ERROR_GEN_FAILURE);
    EXPECT_TRUE(m_manager.m_devices.empty());
}

TEST_F(DeviceRecordsTest, IdListFailureLeavesTheArraysEmpty)
{
    ASSERT_EQ(m_manager.EnumerateDevices(), 0u);
    ASSERT_EQ(m_manager.EnumerateConfigs(), 0u);
    ASSERT_EQ(m_manager.EnumerateChannels(m_manager.m_inputChannels, false), 0u);
    // Once the id lists fail, each call returns that error and empties the array it filled on the
    // earlier successful run. Configs fail too, since they are listed from the device id list.
    Driver().SetReplyFilter([](DWORD c, const void*, DWORD, void*, DWORD, DWORD& e) {
        if (c == IOCTL_GET_DEVICE_IDS || c == IOCTL_GET_CHANNEL_IDS)
            e = ERROR_GEN_FAILURE;
    });
    EXPECT_EQ(m_manager.EnumerateDevices(), ERROR_GEN_FAILURE);
    EXPECT_EQ(m_manager.EnumerateConfigs(), ERROR_GEN_FAILURE);
    EXPECT_EQ(m_manager.EnumerateChannels(m_manager.m_inputChannels, false), ERROR_GEN_FAILURE);
    EXPECT_TRUE(m_manager.m_devices.empty());
    EXPECT_TRUE(m_manager.m_configs.empty());
    EXPECT_TRUE(m_manager.m_inputChannels.empty());
}

TEST_F(DeviceRecordsTest, EnumeratingAgainStartsFromEmptyArrays)
{
    // Three runs leave the same counts as one, so each run clears its array before adding records.
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(m_manager.EnumerateDevices(), 0u);
        ASSERT_EQ(m_manager.EnumerateConfigs(), 0u);
        ASSERT_EQ(m_manager.EnumerateChannels(m_manager.m_outputChannels, true), 0u);
    }
    EXPECT_EQ(m_manager.m_devices.size(), 2u);
    EXPECT_EQ(m_manager.m_configs.size(), 2u);
    EXPECT_EQ(m_manager.m_outputChannels.size(), 6u);
}

// The false flag takes the input half and true the output half. Channels come card by card: the
// first card's four pairs and MIDI port, then the second card's pairs with no MIDI port.
TEST_F(DeviceRecordsTest, ChannelsComeFromTheRequestedHalfOfTheIdList)
{
    ASSERT_EQ(m_manager.EnumerateChannels(m_manager.m_inputChannels, false), 0u);
    ASSERT_EQ(m_manager.EnumerateChannels(m_manager.m_outputChannels, true), 0u);
    std::vector<std::string> inputs, outputs;
    for (const auto& ch : m_manager.m_inputChannels)
        inputs.push_back(ch->Name());
    for (const auto& ch : m_manager.m_outputChannels)
        outputs.push_back(ch->Name());
    EXPECT_THAT(inputs, ElementsAre("Input1_2", "Input3_4", "Input5_6", "Input7_8", "MidiPort1",
                                    "Input1_2", "Input3_4"));
    EXPECT_THAT(outputs, ElementsAre("Output1_2", "Output3_4", "Output5_6", "Output7_8",
                                     "MidiPort1", "Output1_2"));
    EXPECT_EQ(m_manager.m_outputChannels.back()->deviceId, Driver().Cards()[1].deviceId);
}

TEST_F(DeviceRecordsTest, CountsBeyondTheRoomOfAListAreReadOnlyUpToTheRoom)
{
    const uint32_t first = FirstCardId();
    ASSERT_EQ(m_manager.EnumerateChannels(m_manager.m_inputChannels, false), 0u);
    const uint32_t channel = Driver().Cards()[0].deviceId << 8;  // its first input channel
    // The filter rewrites every id reply with a device count of 100000, an input count of
    // 0xFFFFFFFF and an output count of 257, and every id slot names a real card or channel. Each
    // enumeration must therefore stop at the room of its list, not at the count.
    Driver().SetReplyFilter([&](DWORD c, const void*, DWORD, void* out, DWORD, DWORD&) {
        if (c == IOCTL_GET_DEVICE_IDS) {
            auto* list = static_cast<DeviceIdList*>(out);
            list->count = 100000;
            for (uint32_t& id : list->ids)
                id = first;
        } else if (c == IOCTL_GET_CHANNEL_IDS) {
            auto* list = static_cast<ChannelIdList*>(out);
            list->inputs.count = 0xFFFFFFFF;
            list->outputs.count = 257;
            for (uint32_t& id : list->inputs.ids)
                id = channel;
            for (uint32_t& id : list->outputs.ids)
                id = channel;
        }
    });
    EXPECT_EQ(m_manager.EnumerateDevices(), 0u);
    EXPECT_EQ(m_manager.m_devices.size(), kMaxDeviceIds);
    EXPECT_EQ(m_manager.EnumerateConfigs(), 0u);
    EXPECT_EQ(m_manager.m_configs.size(), kMaxDeviceIds);
    EXPECT_EQ(m_manager.EnumerateChannels(m_manager.m_inputChannels, false), 0u);
    EXPECT_EQ(m_manager.m_inputChannels.size(), kMaxChannelIds);
    EXPECT_EQ(m_manager.EnumerateChannels(m_manager.m_outputChannels, true), 0u);
    EXPECT_EQ(m_manager.m_outputChannels.size(), kMaxChannelIds);
}

TEST_F(DeviceRecordsTest, WriteBackSendsEachCurrentEntryAndGoesOnAfterAFailure)
{
    ASSERT_EQ(m_manager.EnumerateConfigs(), 0u);
    // Both cards to word clock: entry 1 becomes the current entry, as the page does it.
    for (auto& config : m_manager.m_configs)
        config->current = config->entries[1];
    std::vector<ConfigRequest> sent;
    // The filter keeps a copy of each config request and fails only the first.
    Driver().SetReplyFilter([&](DWORD c, const void* in, DWORD, void*, DWORD, DWORD& e) {
        if (c != IOCTL_SET_CONFIG)
            return;
        sent.push_back(*static_cast<const ConfigRequest*>(in));
        if (sent.size() == 1)
            e = ERROR_GEN_FAILURE;
    });
    // The call returns the first failure but still sends the second card's request, which the
    // simulated driver applies.
    EXPECT_EQ(m_manager.WriteBackConfigs(), ERROR_GEN_FAILURE);
    ASSERT_EQ(sent.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sent[i].deviceId, m_manager.m_configs[i]->deviceId);
        // Each request carries its card's id, type 4 and the word of the entry made current.
        EXPECT_EQ(sent[i].type, 4u);
        EXPECT_EQ(sent[i].word, m_manager.m_configs[i]->entries[1].word);
    }
    EXPECT_EQ(Driver().Cards()[1].setup.syncEntry, kSimSyncWordClock);
}

TEST_F(DeviceRecordsTest, WriteBackOfNoConfigsSendsNothing)
{
    Driver().ClearRequestLog();
    // With no enumeration there are no configs, so nothing is sent and the call succeeds.
    EXPECT_EQ(m_manager.WriteBackConfigs(), 0u);
    EXPECT_TRUE(Driver().RequestLog().empty());
}

TEST_F(DeviceRecordsTest, TextsWithoutTerminatorAreReadOnlyWithinTheirFields)
{
    // The replies fill the texts to the end of their fields with no terminator and claim 1000 sync
    // entries.
    Driver().SetReplyFilter([](DWORD c, const void*, DWORD, void* out, DWORD, DWORD&) {
        if (c == IOCTL_GET_DEVICE) {
            auto* r = static_cast<DeviceRecord*>(out);
            std::memset(r->name, 'N', sizeof r->name);
            std::memset(r->serial, 'S', sizeof r->serial);
        } else if (c == IOCTL_GET_CONFIG) {
            auto* r = static_cast<ConfigRecord*>(out);
            r->entryCount = 1000;
            std::memset(r->current.name, 'C', sizeof r->current.name);
        }
    });
    ASSERT_EQ(m_manager.EnumerateDevices(), 0u);
    ASSERT_EQ(m_manager.EnumerateConfigs(), 0u);
    const DeviceRecord& device = *m_manager.m_devices[0];
    // Each text reads just its field's bytes: 40 for names and 384 for the serial. Counts stop at
    // the room of their array, which holds for a rate list claiming 9 rates as well.
    EXPECT_EQ(device.Name(), std::string(40, 'N'));
    EXPECT_EQ(device.Serial(), std::string(384, 'S'));
    EXPECT_EQ(m_manager.m_configs[0]->current.Name(), std::string(40, 'C'));
    EXPECT_EQ(m_manager.m_configs[0]->EntryCount(), kMaxSyncEntries);

    RateList rates{};
    rates.count = 9;
    EXPECT_EQ(rates.Count(), kMaxRates);
    ChannelRecord channel{};
    std::memset(channel.name, 'X', sizeof channel.name);
    EXPECT_EQ(channel.Name(), std::string(40, 'X'));
}

// A UTF-8 name is cut before the character that would pass byte 39, never inside it; a
// name that is not UTF-8 is a character a byte, as the panel shows it.
TEST(DeviceRecordName, SetNameKeepsAtMost39BytesOfWholeCharactersAndAZeroAtOffset47)
{
    struct Case {
        std::string text;
        std::string stored;
    };
    const Case cases[] = {
        {std::string(45, 'a'), std::string(39, 'a')},
        {std::string(39, 'b'), std::string(39, 'b')},
        {"Short", "Short"},
        {"", ""},
        {std::string(38, 'c') + "\xC3\xA9", std::string(38, 'c')},                // "é" at bytes 38-39
        {std::string(37, 'd') + "\xE2\x82\xAC", std::string(37, 'd')},            // "€" at bytes 37-39
        {std::string(36, 'e') + "\xF0\x9F\x8E\xB5", std::string(36, 'e')},        // 4 bytes at 36-39
        {std::string(37, 'f') + "\xC3\xA9x", std::string(37, 'f') + "\xC3\xA9"},  // "é" ends at byte 39
        {std::string(38, 'g') + "\xE9\xE9", std::string(38, 'g') + "\xE9"},        // 8-bit, not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DeviceRecord record;
        // Filling the whole record with 0xEE first makes any byte SetName writes visible. Offset
        // 47 must be zero whatever the name's length, and the serial beyond the name keeps 0xEE.
        std::memset(&record, 0xEE, sizeof record);
        // With 38 'c' followed by the two bytes of "é", the name would be 40 bytes, one too many,
        // so the whole "é" is dropped. After 37 'f' the same "é" makes 39 bytes and stays.
        record.SetName(c.text);
        EXPECT_EQ(record.Name(), c.stored);
        EXPECT_EQ(reinterpret_cast<const BYTE*>(&record)[47], 0);
        EXPECT_EQ(record.serial[0], static_cast<char>(0xEE)) << "nothing outside the name";
    }
}

TEST_F(DeviceRecordsTest, RenamedRecordWrittenBackReachesTheDriver)
{
    ASSERT_EQ(m_manager.EnumerateDevices(), 0u);
    // A copy of the second record renamed to 45 characters goes back through SetDevice, and a
    // fresh enumeration reads 39 of them from the driver.
    DeviceRecord copy = *m_manager.m_devices[1];
    copy.SetName(std::string(45, 'z'));
    ASSERT_EQ(m_manager.SetDevice(copy), 0u);
    ASSERT_EQ(m_manager.EnumerateDevices(), 0u);
    EXPECT_EQ(m_manager.m_devices[1]->Name(), std::string(39, 'z'));
}

}  // namespace
