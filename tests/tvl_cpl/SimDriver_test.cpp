// The simulated card driver as the panel meets it: through CreateFileA and
// DeviceIoControl, with raw little-endian bytes, plus its files and its card announcements.

#include "SimDriverFixture.h"

#include "platform/win32/DeviceNotify.h"
#include "tests/runtime/ChildRun.h"
#include "tests/runtime/FileAccess.h"
#include "tests/runtime/SwappedFolderLink.h"

#include <gmock/gmock.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using ::testing::HasSubstr;

namespace {

// Talks to the simulated card driver only as the panel does, through CreateFileA and
// DeviceIoControl on raw byte buffers, and then checks its events, its card announcements and the
// configuration and state files it reads and writes. Code builds a control code from a function
// number by putting a fixed device type in the high word and the function shifted left by two.
// kRequests gives each request its exact input and output sizes, and the size tests walk it. Send
// prefills the output with a marker byte and presets the returned count, so untouched bytes show.
// ValidInput builds an accepted input for each request, some of them from live driver answers.
constexpr DWORD Code(DWORD function) { return (0x8088u << 16) | (function << 2); }

// inSize and outSize are exact byte counts; any other input size is refused, and output space
// smaller than outSize is refused.
struct Shape {
    const char* name;
    DWORD code;
    DWORD inSize;
    DWORD outSize;
};

// SET_DEVICE takes a whole device record, the same 432 bytes that GET_DEVICE returns.
const Shape kRequests[] = {
    {"GET_VERSION", Code(0xA01), 0, 12},       {"SET_EVENT", Code(0xA08), 4, 0},
    {"GET_EVENT", Code(0xA0A), 0, 12},         {"GET_DEVICE_IDS", Code(0xA18), 0, 260},
    {"GET_CHANNEL_IDS", Code(0xA19), 0, 2056}, {"SET_SYNC", Code(0xA21), 12, 0},
    {"GET_SYNC_PARAM", Code(0xA22), 0, 8},     {"SET_SYNC_PARAM", Code(0xA23), 8, 0},
    {"GET_RATES", Code(0xA30), 0, 44},         {"SET_RATE", Code(0xA31), 8, 0},
    {"GET_CONFIG", Code(0xA40), 4, 824},       {"SET_CONFIG", Code(0xA41), 12, 0},
    {"GET_DEVICE", Code(0xA48), 4, 432},       {"SET_DEVICE", Code(0xA49), 432, 0},
    {"GET_CHANNEL", Code(0xA60), 4, 92},       {"END_CHANGE", Code(0xA80), 0, 0},
    {"BEGIN_CHANGE", Code(0xA81), 0, 0},       {"GET_ASIO_BUFFER", Code(0xAA2), 0, 16},
    {"SET_ASIO_BUFFER", Code(0xAA3), 16, 0},   {"GET_WDM_BUFFER", Code(0xAA4), 0, 16},
    {"SET_WDM_BUFFER", Code(0xAA5), 16, 0},    {"GET_STATUS", Code(0xAB1), 0, 3464},
    {"GET_COUNTERS", Code(0xAB2), 0, 60},
};

// Reads four bytes at offset in host order; offset + 4 must lie within b.
uint32_t Get32(const std::vector<BYTE>& b, size_t offset)
{
    uint32_t v;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

void Put32(std::vector<BYTE>& b, size_t offset, uint32_t v)
{
    std::memcpy(b.data() + offset, &v, 4);
}

// Reads up to the first zero byte, so the buffer must hold one at or after offset.
std::string Text(const std::vector<BYTE>& b, size_t offset)
{
    return reinterpret_cast<const char*>(b.data() + offset);
}

// returned is whatever DeviceIoControl left, and error is 0 on success, otherwise GetLastError().
struct Reply {
    DWORD error = 0;
    DWORD returned = 0;
    std::vector<BYTE> out;
};

class SimDriverTest : public SimDriverFixture {
protected:
    void SetUp() override
    {
        // The fixture resets the driver first, because Open needs a card present to succeed.
        SimDriverFixture::SetUp();
        m_file = Open();
        ASSERT_NE(m_file, INVALID_HANDLE_VALUE);
    }

    void TearDown() override
    {
        if (m_file != INVALID_HANDLE_VALUE)
            CloseHandle(m_file);
        SimDriverFixture::TearDown();
    }

    static HANDLE Open()
    {
        return CreateFileA(SimDriver::DevicePath(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }

    // An empty input or output is passed as a null pointer. returned starts at 0xDEAD so a call
    // that never sets it shows, and fill marks the output bytes the driver leaves alone.
    static Reply Send(HANDLE file, DWORD code, std::vector<BYTE> in, DWORD outSize, BYTE fill = 0)
    {
        Reply r;
        r.out.assign(outSize, fill);
        r.returned = 0xDEAD;
        const BOOL ok = DeviceIoControl(file, code, in.empty() ? nullptr : in.data(),
                                        static_cast<DWORD>(in.size()),
                                        r.out.empty() ? nullptr : r.out.data(), outSize,
                                        &r.returned, nullptr);
        r.error = ok ? 0 : GetLastError();
        return r;
    }

    Reply Send(DWORD code, std::vector<BYTE> in, DWORD outSize, BYTE fill = 0)
    {
        return Send(m_file, code, std::move(in), outSize, fill);
    }

    // The buffer holds at least size bytes, zero after the last word, and grows to fit more words
    // than size allows.
    static std::vector<BYTE> Words(std::initializer_list<uint32_t> words, size_t size = 0)
    {
        std::vector<BYTE> b(std::max(size, words.size() * 4), 0);
        size_t offset = 0;
        for (uint32_t w : words) {
            Put32(b, offset, w);
            offset += 4;
        }
        return b;
    }

    // An input that the driver accepts for each request of the table.
    std::vector<BYTE> ValidInput(DWORD code)
    {
        const uint32_t card = FirstCardId();
        switch (code) {
        // The event handle travels as a 32-bit value, the only width SET_EVENT takes.
        case Code(0xA08): return Words({static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Event()))});
        // The third word names the master card; it must be a known card id, or the request fails
        // with ERROR_NOT_FOUND.
        case Code(0xA21): return Words({0, 1, card});
        case Code(0xA23): return Words({0, 7});
        case Code(0xA31): return Words({0, 44100});
        case Code(0xA40): case Code(0xA48): return Words({card});
        case Code(0xA41): return Words({card, 1, 0});
        case Code(0xA49): {
            auto b = Words({card}, 432);
            // Eight bytes copy the seven letters and their terminator into the name field at
            // offset 8.
            std::memcpy(b.data() + 8, "Renamed", 8);
            return b;
        }
        // GET_CHANNEL lists ids from offset 4, so this takes the first input channel's id.
        case Code(0xA60): return Words({Get32(Send(Code(0xA19), {}, 2056).out, 4)});
        // 12000 us lies on both the 500 us ASIO step and the 1000 us WDM step and above both
        // minimums.
        case Code(0xAA3): case Code(0xAA5): return Words({12000, 0, 0, 0});
        default: return {};
        }
    }

    HANDLE Event()
    {
        // Created on first use as an auto-reset event; tests that use it close it themselves.
        if (!m_event)
            m_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        return m_event;
    }

    HANDLE m_file = INVALID_HANDLE_VALUE;
    HANDLE m_event = nullptr;
};

// ---- Sizes and error codes -------------------------------------------------------------

TEST_F(SimDriverTest, EveryRequestAnswersWithItsExactOutputSize)
{
    // GET_EVENT needs one pending, which needs a registered event.
    Send(Code(0xA08), ValidInput(Code(0xA08)), 0);
    // GET_EVENT needs an event pending; code 2 is the one the driver raises after a change.
    Driver().RaiseEvent(2);
    for (const Shape& s : kRequests) {
        SCOPED_TRACE(s.name);
        // Eight spare bytes of 0xEE show whether the answer ran past its record.
        const Reply r = Send(s.code, ValidInput(s.code), s.outSize + 8, 0xEE);
        EXPECT_EQ(r.error, 0u);
        EXPECT_EQ(r.returned, s.outSize);
        EXPECT_EQ(r.out[s.outSize], 0xEE) << "wrote past its record";
    }
    CloseHandle(m_event);
}

TEST_F(SimDriverTest, WrongInputSizeIsInvalidParameter)
{
    for (const Shape& s : kRequests) {
        SCOPED_TRACE(s.name);
        // One byte too many and one too few; a request without input is sent four bytes instead,
        // since size 0 minus one would wrap.
        for (DWORD size : {s.inSize + 1, s.inSize == 0 ? 4u : s.inSize - 1}) {
            const Reply r = Send(s.code, std::vector<BYTE>(size, 0), s.outSize, 0xEE);
            EXPECT_EQ(r.error, ERROR_INVALID_PARAMETER);
            EXPECT_EQ(r.returned, 0u);
        }
    }
}

TEST_F(SimDriverTest, ShortOutputBufferIsInsufficientBufferAndLeftUntouched)
{
    for (const Shape& s : kRequests) {
        if (s.outSize == 0)
            continue;
        SCOPED_TRACE(s.name);
        // One byte short of the record must be refused whole, with every byte left as 0xEE.
        const Reply r = Send(s.code, ValidInput(s.code), s.outSize - 1, 0xEE);
        EXPECT_EQ(r.error, ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(r.returned, 0u);
        EXPECT_EQ(r.out, std::vector<BYTE>(s.outSize - 1, 0xEE));
    }
}

TEST_F(SimDriverTest, RefusedValuesGiveTheirErrorCodes)
{
    const uint32_t card = FirstCardId();
    // An id that matches neither default card.
    const uint32_t unknown = 0x00FFFFFF;
    struct Case {
        const char* what;
        DWORD code;
        std::vector<BYTE> in;
        DWORD outSize;
        DWORD error;
    };
    // A real handle that is not an event, so SET_EVENT must refuse it by its kind.
    HANDLE notAnEvent = CreateMutexA(nullptr, FALSE, nullptr);
    const Case cases[] = {
        {"unknown request", Code(0xA99), {}, 0, ERROR_INVALID_FUNCTION},
        {"other device type", (0x8087u << 16) | (0xA01u << 2), {}, 12, ERROR_INVALID_FUNCTION},
        {"no event pending", Code(0xA0A), {}, 12, ERROR_NO_MORE_ITEMS},
        {"event value not an event", Code(0xA08),
         Words({static_cast<uint32_t>(reinterpret_cast<uintptr_t>(notAnEvent))}), 0,
         ERROR_INVALID_HANDLE},
        {"event value never handed out", Code(0xA08), Words({0x7FFFFFF0u}), 0, ERROR_INVALID_HANDLE},
        {"config of unknown device", Code(0xA40), Words({unknown}), 824, ERROR_NOT_FOUND},
        {"device of unknown id", Code(0xA48), Words({unknown}), 432, ERROR_NOT_FOUND},
        {"rename unknown device", Code(0xA49), Words({unknown}, 432), 0, ERROR_NOT_FOUND},
        {"channel of unknown id", Code(0xA60), Words({unknown}), 92, ERROR_NOT_FOUND},
        {"sync master unknown", Code(0xA21), Words({0, 1, unknown}), 0, ERROR_NOT_FOUND},
        {"config for unknown device", Code(0xA41), Words({unknown, 1, 0}), 0, ERROR_NOT_FOUND},
        {"sync type not offered", Code(0xA41), Words({card, 5, 0}), 0, ERROR_INVALID_PARAMETER},
        {"unsupported rate", Code(0xA31), Words({0, 12345}), 0, ERROR_INVALID_PARAMETER},
        {"ASIO depth below minimum", Code(0xAA3), Words({500, 0, 0, 0}), 0, ERROR_INVALID_PARAMETER},
        {"ASIO depth above 40 ms", Code(0xAA3), Words({40500, 0, 0, 0}), 0, ERROR_INVALID_PARAMETER},
        {"ASIO depth off its step", Code(0xAA3), Words({10250, 0, 0, 0}), 0, ERROR_INVALID_PARAMETER},
        {"WDM depth off its step", Code(0xAA5), Words({10500, 0, 0, 0}), 0, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply r = Send(c.code, c.in, c.outSize, 0xEE);
        EXPECT_EQ(r.error, c.error);
        // A refused request writes nothing into the output.
        EXPECT_EQ(r.out, std::vector<BYTE>(c.outSize, 0xEE));
    }
    CloseHandle(notAnEvent);
}

TEST_F(SimDriverTest, OverlappedRequestsAndForeignHandlesAreRefused)
{
    OVERLAPPED overlapped{};
    std::vector<BYTE> out(12);
    DWORD returned = 0;
    // Only synchronous requests are taken; a request with an OVERLAPPED is refused.
    EXPECT_FALSE(DeviceIoControl(m_file, Code(0xA01), nullptr, 0, out.data(), 12, &returned,
                                 &overlapped));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // A handle the driver did not open is refused as invalid.
    EXPECT_FALSE(DeviceIoControl(event, Code(0xA01), nullptr, 0, out.data(), 12, &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(event);
}

TEST_F(SimDriverTest, OnlyTheDriverPathOpensAndOnlyWhileACardIsPresent)
{
    // A device path other than the driver's is not found.
    EXPECT_EQ(CreateFileA("\\\\.\\{00000000-0000-0000-0000-000000000000}", GENERIC_READ, 0, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // With no card plugged in, even the driver's own path does not open.
    Driver().Reset(WithoutCards());
    EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// ---- Answers ---------------------------------------------------------------------------

TEST_F(SimDriverTest, DefaultCardsDifferInNameSerialFirmwareAndChannels)
{
    const auto cards = Driver().Cards();
    ASSERT_EQ(cards.size(), 2u);
    const SimCardSetup& a = cards[0].setup;
    const SimCardSetup& b = cards[1].setup;
    EXPECT_NE(a.name, b.name);
    EXPECT_NE(a.serial, b.serial);
    EXPECT_NE(a.firmware, b.firmware);
    // The two pair counts are folded into one number, so cards that differ in either count compare
    // unequal.
    EXPECT_NE(a.inputPairs * 100 + a.outputPairs, b.inputPairs * 100 + b.outputPairs);

    const Reply ids = Send(Code(0xA18), {}, 260);
    EXPECT_EQ(Get32(ids.out, 0), 2u);
    // GET_DEVICE_IDS puts the count at offset 0 and ids from offset 4, so offset 8 is the second
    // card's id.
    const Reply device = Send(Code(0xA48), Words({Get32(ids.out, 8)}), 432);
    EXPECT_EQ(Get32(device.out, 0), cards[1].deviceId);
    EXPECT_EQ(Text(device.out, 8), b.name);
    // A device record has its name at offset 8 and its serial at offset 48.
    EXPECT_EQ(Text(device.out, 48), b.serial);
}

TEST_F(SimDriverTest, ChannelsAreListedPerDirectionWithTheirOwnerAndName)
{
    const Reply ids = Send(Code(0xA19), {}, 2056);
    // Studio: 4 pairs and MIDI each way; Stage: 2 inputs and 1 output pair, no MIDI.
    ASSERT_EQ(Get32(ids.out, 0), 7u);
    // The output block begins at offset 1028, 4 bytes of count plus 256 ids of 4 bytes; 5 outputs
    // from Studio and 1 from Stage make 6.
    ASSERT_EQ(Get32(ids.out, 1028), 6u);
    std::vector<std::string> inputs;
    for (uint32_t i = 0; i < 7; ++i) {
        const Reply ch = Send(Code(0xA60), Words({Get32(ids.out, 4 + 4 * i)}), 92);
        ASSERT_EQ(ch.error, 0u);
        inputs.push_back(Text(ch.out, 52));
        // A channel record names its owning device at offset 4; the first five inputs belong to
        // the first card.
        EXPECT_EQ(Get32(ch.out, 4), i < 5 ? Driver().Cards()[0].deviceId : Driver().Cards()[1].deviceId);
    }
    EXPECT_THAT(inputs, ::testing::ElementsAre("Input1_2", "Input3_4", "Input5_6", "Input7_8",
                                               "MidiPort1", "Input1_2", "Input3_4"));
    // Output index 5 is the first output of the second card, Stage's only pair.
    const Reply out = Send(Code(0xA60), Words({Get32(ids.out, 1028 + 4 + 4 * 5)}), 92);
    EXPECT_EQ(Text(out.out, 52), "Output1_2");
}

TEST_F(SimDriverTest, ConfigOffersFourSyncEntriesAndTakesOneByType)
{
    const uint32_t card = FirstCardId();
    // A config record holds the card id at 0, the current entry at 4, the entry count at 52, and
    // entries 48 bytes apart from 56, each with its name 8 bytes in.
    Reply config = Send(Code(0xA40), Words({card}), 824);
    EXPECT_EQ(Get32(config.out, 0), card);
    EXPECT_EQ(Get32(config.out, 52), 4u);
    EXPECT_EQ(Text(config.out, 56 + 8), "External - Firewire");
    EXPECT_EQ(Text(config.out, 104 + 8), "External - Word Clock");
    EXPECT_EQ(Text(config.out, 152 + 8), "Internal");
    EXPECT_EQ(Text(config.out, 4 + 8), "Internal");

    // An entry is chosen by the type word at its start; here that is the Word Clock entry's type.
    ASSERT_EQ(Send(Code(0xA41), Words({card, Get32(config.out, 104), 0}), 0).error, 0u);
    config = Send(Code(0xA40), Words({card}), 824);
    EXPECT_EQ(Text(config.out, 4 + 8), "External - Word Clock");
    // The Word Clock entry's type word is 4, the value SET_CONFIG takes for it elsewhere in this
    // file.
    EXPECT_EQ(Get32(config.out, 4), 4u);
}

TEST_F(SimDriverTest, RateAndBufferDepthsAreReportedWithTheirSampleCounts)
{
    Reply rates = Send(Code(0xA30), {}, 44);
    // A rates record holds the current rate at 4, the count at 8 and the rates from 12; 44 bytes
    // leave room for 8 rates.
    EXPECT_EQ(Get32(rates.out, 4), 48000u);
    EXPECT_EQ(Get32(rates.out, 8), 4u);
    EXPECT_EQ(Get32(rates.out, 12), 44100u);

    ASSERT_EQ(Send(Code(0xA31), Words({0, 44100}), 0).error, 0u);
    const Reply asio = Send(Code(0xAA2), {}, 16);
    EXPECT_EQ(Get32(asio.out, 0), 10000u);
    EXPECT_EQ(Get32(asio.out, 4), 1000u);
    EXPECT_EQ(Get32(asio.out, 8), 500u);
    // The sample count follows the rate: 10 ms at 44100 Hz is 441 samples.
    EXPECT_EQ(Get32(asio.out, 12), 441u);

    // Only the depth is taken from SET_WDM_BUFFER; the other three words are ignored.
    ASSERT_EQ(Send(Code(0xAA5), Words({30000, 1, 1, 1}), 0).error, 0u);
    const Reply wdm = Send(Code(0xAA4), {}, 16);
    EXPECT_EQ(Get32(wdm.out, 0), 30000u);
    EXPECT_EQ(Get32(wdm.out, 4), 2000u) << "the driver keeps its own minimum";
    // 30 ms at 44100 Hz is 1323 samples.
    EXPECT_EQ(Get32(wdm.out, 12), 1323u);
}

TEST_F(SimDriverTest, RenameKeepsAtMost39BytesOfAnUnterminatedName)
{
    auto in = Words({FirstCardId()}, 432);
    // A name field of 40 bytes with no terminator and nothing after it to end the string.
    std::memset(in.data() + 8, 'N', 40);   // no terminator in the field
    std::memset(in.data() + 48, 'S', 384); // nor anywhere after it
    ASSERT_EQ(Send(Code(0xA49), in, 0).error, 0u);
    EXPECT_EQ(Driver().Cards()[0].setup.name, std::string(39, 'N'));
}

// A status record has two blocks, at offsets 0 and 2116; each has an active word at 0 and counters
// at 16, 20 and 24, and the test sees them move by reading twice.
TEST_F(SimDriverTest, StreamCountersFollowTheStreamState)
{
    struct Case {
        SimStream stream;
        uint32_t active;
        bool activityGrows;
        bool locksGrow;
    };
    const Case cases[] = {
        {SimStream::Running, 1, true, true},
        {SimStream::Unlocked, 1, true, false},
        {SimStream::Stopped, 0, false, false},
    };
    for (const Case& c : cases) {
        Driver().SetStream(c.stream);
        const Reply a = Send(Code(0xAB1), {}, 3464);
        const Reply b = Send(Code(0xAB1), {}, 3464);
        for (size_t block : {size_t(0), size_t(2116)}) {
            // The trace number combines the stream state and the block offset, so one figure
            // identifies the failing pair.
            SCOPED_TRACE(static_cast<int>(c.stream) * 10000 + block);
            EXPECT_EQ(Get32(b.out, block), c.active);
            EXPECT_EQ(Get32(b.out, block + 16) > Get32(a.out, block + 16), c.activityGrows);
            EXPECT_EQ(Get32(b.out, block + 20) > Get32(a.out, block + 20), c.locksGrow);
            EXPECT_EQ(Get32(b.out, block + 24) > Get32(a.out, block + 24), c.locksGrow);
        }
    }
    Driver().SetDropouts(17);
    // The counters record carries the dropout count at offset 52.
    EXPECT_EQ(Get32(Send(Code(0xAB2), {}, 60).out, 52), 17u);
}

// ---- Events ----------------------------------------------------------------------------

TEST_F(SimDriverTest, RaisedEventsQueueForRegisteredSessionsAndSignalTheirEvent)
{
    // A second session that registers no event and so must receive none.
    HANDLE other = Open();
    ASSERT_EQ(Send(Code(0xA08), ValidInput(Code(0xA08)), 0).error, 0u);

    Driver().RaiseEvent(2);
    Driver().RaiseEvent(7);
    // Two raised events signal the event once and queue both codes in order.
    EXPECT_EQ(WaitForSingleObject(Event(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(Get32(Send(Code(0xA0A), {}, 12).out, 0), 2u);
    EXPECT_EQ(Get32(Send(Code(0xA0A), {}, 12).out, 0), 7u);
    EXPECT_EQ(Send(Code(0xA0A), {}, 12).error, ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(Send(other, Code(0xA0A), {}, 12).error, ERROR_NO_MORE_ITEMS)
        << "a session without an event gets no events";
    CloseHandle(other);
    CloseHandle(m_event);
}

TEST_F(SimDriverTest, DriverRaisesSetupChangedAfterAChangeAndCardsChangedOnPlug)
{
    ASSERT_EQ(Send(Code(0xA08), ValidInput(Code(0xA08)), 0).error, 0u);
    // A begin alone queues nothing; setup-changed code 2 is raised only at the end of the change.
    Send(Code(0xA81), {}, 0);
    EXPECT_EQ(Send(Code(0xA0A), {}, 12).error, ERROR_NO_MORE_ITEMS) << "begin alone says nothing";
    Send(Code(0xA80), {}, 0);
    EXPECT_EQ(Get32(Send(Code(0xA0A), {}, 12).out, 0), 2u);

    SimCardSetup extra;
    extra.serial = "EXTRA0001";
    const uint32_t id = Driver().PlugCard(extra);
    // Both plugging and unplugging a card raise code 3.
    EXPECT_EQ(Get32(Send(Code(0xA0A), {}, 12).out, 0), 3u);
    Driver().UnplugCard(id);
    EXPECT_EQ(Get32(Send(Code(0xA0A), {}, 12).out, 0), 3u);
    CloseHandle(m_event);
}

TEST_F(SimDriverTest, NewFirmwareIsAnnouncedAsASetupChangeAndKeptAcrossRestarts)
{
    ASSERT_EQ(Send(Code(0xA08), ValidInput(Code(0xA08)), 0).error, 0u);
    const SimCardState card = Driver().Cards()[1];
    // A new firmware raises setup-changed and is written to the state; an unknown id is refused
    // and returns false.
    ASSERT_TRUE(Driver().SetFirmware(card.deviceId, 0x00301002));
    EXPECT_EQ(WaitForSingleObject(Event(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(Get32(Send(Code(0xA0A), {}, 12).out, 0), 2u);
    EXPECT_FALSE(Driver().SetFirmware(0xBAD, 1));
    CloseHandle(m_event);

    // Starting again from the same state file brings back the firmware of the changed card only.
    Driver().Reset(SimDriverSetup::Default(), m_statePath);
    EXPECT_EQ(Driver().Cards()[1].setup.firmware, 0x00301002u);
    EXPECT_EQ(Driver().Cards()[0].setup.firmware, SimDriverSetup::Default().cards[0].firmware);
}

TEST_F(SimDriverTest, PendingEventsAreCappedAndTheOldestDropped)
{
    ASSERT_EQ(Send(Code(0xA08), ValidInput(Code(0xA08)), 0).error, 0u);
    // Five events beyond the cap push out the five oldest, so the first one read is 100 + 5 = 105.
    for (uint32_t i = 0; i < kSimMaxPendingEvents + 5; ++i)
        Driver().RaiseEvent(100 + i);
    EXPECT_EQ(Get32(Send(Code(0xA0A), {}, 12).out, 0), 105u);
    size_t read = 1;
    while (Send(Code(0xA0A), {}, 12).error == 0)
        ++read;
    EXPECT_EQ(read, kSimMaxPendingEvents);
    CloseHandle(m_event);
}

TEST_F(SimDriverTest, RequestLogOfALongRunKeepsTheLatestRequestsWithinItsBound)
{
    // One request more than the log holds; the last one is told apart by its code.
    for (size_t i = 0; i < kSimMaxRequestLog; ++i)
        ASSERT_EQ(Send(Code(0xA01), {}, 12).error, 0u);
    ASSERT_EQ(Send(Code(0xAB2), {}, 60).error, 0u);
    const std::vector<DWORD> log = Driver().RequestLog();
    EXPECT_LE(log.size(), kSimMaxRequestLog);
    // The trimmed log keeps at least half its bound, and the newest request stays last.
    EXPECT_GE(log.size(), kSimMaxRequestLog / 2);
    EXPECT_EQ(log.back(), Code(0xAB2));
}

// ---- Cards coming and going ------------------------------------------------------------

TEST_F(SimDriverTest, PlugAndUnplugAreAnnouncedForTheCardInterfaceClass)
{
    std::mutex lock;
    std::vector<DeviceInterfaceEvent> seen;
    // The callback can run on another thread, so seen is guarded by a lock.
    const int id = DeviceNotify::AddListener(SimDriver::CardInterfaceClass(),
                                             [&](const DeviceInterfaceEvent& e) {
                                                 std::lock_guard<std::mutex> g(lock);
                                                 seen.push_back(e);
                                             });
    // A listener on a different class must never be called for card events.
    GUID otherClass{};
    int otherCalls = 0;
    const int other = DeviceNotify::AddListener(otherClass, [&](const DeviceInterfaceEvent&) {
        ++otherCalls;
    });

    SimCardSetup card;
    card.name = "Third";
    card.serial = "905C/00000042";
    const uint32_t device = Driver().PlugCard(card);
    ASSERT_NE(device, 0u);
    EXPECT_TRUE(Driver().UnplugCard(device));
    // A second unplug of the same card finds nothing to remove and returns false.
    EXPECT_FALSE(Driver().UnplugCard(device));
    DeviceNotify::RemoveListener(id);
    DeviceNotify::RemoveListener(other);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].change, DeviceChange::Arrival);
    EXPECT_EQ(seen[0].BroadcastCode(), DBT_DEVICEARRIVAL);
    EXPECT_EQ(seen[1].BroadcastCode(), DBT_DEVICEREMOVECOMPLETE);
    EXPECT_EQ(seen[0].devicePath, seen[1].devicePath);
    // The '/' in the serial becomes '_' in the device path.
    EXPECT_THAT(seen[0].devicePath, HasSubstr("905C_00000042"));
    EXPECT_THAT(seen[0].devicePath, HasSubstr("{006902cb-e626-45b4-8a62-2eaad63f8d12}"));
    EXPECT_GT(seen[0].devicePath.size(), 4u);
    EXPECT_EQ(otherCalls, 0);
}

TEST_F(SimDriverTest, RemovingTheLastCardKillsOpenHandlesUntilReopened)
{
    const auto cards = Driver().Cards();
    Driver().UnplugCard(cards[0].deviceId);
    EXPECT_EQ(Send(Code(0xA01), {}, 12).error, 0u) << "one card left: the driver stays";
    Driver().UnplugCard(cards[1].deviceId);
    EXPECT_EQ(Send(Code(0xA01), {}, 12).error, ERROR_DEVICE_NOT_CONNECTED);

    Driver().PlugCard(cards[1].setup);
    EXPECT_EQ(Send(Code(0xA01), {}, 12).error, ERROR_DEVICE_NOT_CONNECTED) << "stale stays stale";
    HANDLE fresh = Open();
    ASSERT_NE(fresh, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Send(fresh, Code(0xA01), {}, 12).error, 0u);
    CloseHandle(fresh);
}

TEST_F(SimDriverTest, ListenerRemovedInsideItsOwnCallIsNotCalledAgain)
{
    int calls = 0;
    int id = 0;
    // The listener removes itself on its first call, so the unplug after the plug reaches no one.
    id = DeviceNotify::AddListener(SimDriver::CardInterfaceClass(), [&](const DeviceInterfaceEvent&) {
        ++calls;
        DeviceNotify::RemoveListener(id);
    });
    SimCardSetup card;
    card.serial = "X1";
    Driver().UnplugCard(Driver().PlugCard(card));
    EXPECT_EQ(calls, 1);
}

TEST(DeviceNotifyGuidText, RoundTripsAndRefusesMalformedText)
{
    GUID g{};
    // Upper-case hex is parsed, and the GUID comes back as lower-case text.
    ASSERT_TRUE(DeviceNotify::GuidFromString("{006902CB-E626-45B4-8A62-2EAAD63F8D12}", g));
    EXPECT_EQ(g, SimDriver::CardInterfaceClass());
    EXPECT_EQ(DeviceNotify::GuidToString(g), "{006902cb-e626-45b4-8a62-2eaad63f8d12}");
    // Refused: empty text, no braces, a short last group, a missing hyphen, a non-hex digit and a
    // wrong separator.
    for (const char* bad : {"", "006902CB-E626-45B4-8A62-2EAAD63F8D12",
                            "{006902CB-E626-45B4-8A62-2EAAD63F8D1}", "{006902CB-E626-45B4-8A622EAAD63F8D12}",
                            "{006902CB-E626-45B4-8A62-2EAAD63F8D1G}", "{006902CB+E626-45B4-8A62-2EAAD63F8D12}"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DeviceNotify::GuidFromString(bad, g));
    }
}

// ---- Files -----------------------------------------------------------------------------

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(SimDriverTest, WhatThePanelSetsSurvivesARestart)
{
    const uint32_t card = FirstCardId();
    auto rename = Words({card}, 432);
    // Leading and trailing spaces, a tab, a backslash and a hash must survive the state file's
    // escaping.
    const char name[] = " Tab\there \\ #1 ";
    std::memcpy(rename.data() + 8, name, sizeof name);
    ASSERT_EQ(Send(Code(0xA49), rename, 0).error, 0u);
    ASSERT_EQ(Send(Code(0xA31), Words({0, 96000}), 0).error, 0u);
    ASSERT_EQ(Send(Code(0xAA3), Words({15000, 0, 0, 0}), 0).error, 0u);
    ASSERT_EQ(Send(Code(0xAA5), Words({4000, 0, 0, 0}), 0).error, 0u);
    // Type 4 is the Word Clock entry, and the last request makes the second card master.
    ASSERT_EQ(Send(Code(0xA41), Words({card, 4, 0}), 0).error, 0u);
    ASSERT_EQ(Send(Code(0xA23), Words({0, 99}), 0).error, 0u);
    ASSERT_EQ(Send(Code(0xA21), Words({0, 1, Driver().Cards()[1].deviceId}), 0).error, 0u);

    Driver().Reset(SimDriverSetup::Default(), m_statePath);
    const SimDriverSetup now = Driver().Current();
    EXPECT_EQ(now.cards[0].name, name);
    EXPECT_EQ(now.cards[0].syncEntry, kSimSyncWordClock);
    EXPECT_EQ(now.cards[1].name, "ORV Card - Stage");
    EXPECT_EQ(now.rate, 96000u);
    EXPECT_EQ(now.asio.depth, 15000u);
    EXPECT_EQ(now.wdm.depth, 4000u);
    EXPECT_EQ(now.syncParam, 99u);
    EXPECT_EQ(now.masterSerial, now.cards[1].serial);
}

TEST_F(SimDriverTest, CardUnpluggedAndPluggedAgainKeepsItsName)
{
    const SimCardState card = Driver().Cards()[1];
    auto rename = Words({card.deviceId}, 432);
    std::memcpy(rename.data() + 8, "Kept", 5);
    ASSERT_EQ(Send(Code(0xA49), rename, 0).error, 0u);
    Driver().UnplugCard(card.deviceId);
    // The name comes back by serial when the card is plugged in again.
    Driver().PlugCard(card.setup);
    EXPECT_EQ(Driver().Cards().back().setup.name, "Kept");
}

TEST_F(SimDriverTest, CardAbsentAtStartAndPluggedInLaterGetsWhatTheStateKeptOfIt)
{
    std::filesystem::create_directories(m_folder + "/state");
    // A state entry for a card that is not plugged in at start waits until that serial appears.
    WriteFile(m_statePath, "[card]\nserial = LATER1\nname = Kept name\nsync = syt\n");
    ASSERT_TRUE(Driver().StartFromFiles("", m_statePath));
    SimCardSetup later;
    later.serial = "LATER1";
    later.name = "Fresh name";
    Driver().PlugCard(later);
    // The kept name and sync entry win over those of the card as plugged in.
    EXPECT_EQ(Driver().Cards().back().setup.name, "Kept name");
    EXPECT_EQ(Driver().Cards().back().setup.syncEntry, static_cast<uint32_t>(kSimSyncSyt));
}

TEST_F(SimDriverTest, DamagedStateFileIsReportedAndIgnored)
{
    // Each damaged file is refused as a whole; the driver says so and keeps the defaults: 48000 Hz
    // and two cards.
    const std::string damaged[] = {
        "rate = fast\n",             // not a number
        "asio = 10250 1000\n",       // more than a depth
        "wdm = lots\n",              // not a number
        "volume = 11\n",             // unknown key
        "rate 48000\n",              // no '='
        "[card]\nserial = 905A00014711\nsync = sideways\n",
        "[card]\nname = \\q\n",      // bad escape
        std::string(kSimMaxStateBytes + 1, '#'),  // far too large to be ours
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text.substr(0, 40));
        std::filesystem::create_directories(m_folder + "/state");
        WriteFile(m_statePath, text);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(Driver().StartFromFiles("", m_statePath));
        EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("is damaged"));
        EXPECT_EQ(Driver().Current().rate, 48000u);
        EXPECT_EQ(Driver().Cards().size(), 2u);
    }
}

// The README promises that a damaged state file is replaced by the defaults; the user's
// names may live only in it, so it is kept aside first, and an earlier copy stays too.
TEST_F(SimDriverTest, DamagedStateFileIsKeptAsideAndReplacedByTheDefaults)
{
    std::filesystem::create_directories(m_folder + "/state");
    const std::string first = "rate = fast\n[card]\nserial = 905A00014711\nname = Studio left\n";
    const std::string second = "[card]\nname = \\q\n";
    // The damaged file is moved beside the state under a .damaged suffix before the defaults
    // replace it.
    WriteFile(m_statePath, first);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Driver().StartFromFiles("", m_statePath));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                ::testing::AllOf(HasSubstr("is damaged"), HasSubstr("kept as \"" + m_statePath + ".damaged\"")));
    EXPECT_EQ(ReadFile(m_statePath + ".damaged"), first);

    // What is there now is the defaults, read back without a word, with no change made.
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(Driver().StartFromFiles("", m_statePath));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Driver().Current().rate, 48000u);
    EXPECT_EQ(Driver().Cards().at(0).setup.name, SimDriverSetup::Default().cards[0].name);

    WriteFile(m_statePath, second);
    ::testing::internal::CaptureStderr();
    // A second damaged file goes to .damaged-2 and leaves the first copy as it was.
    EXPECT_FALSE(Driver().StartFromFiles("", m_statePath));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("kept as \"" + m_statePath + ".damaged-2\""));
    EXPECT_EQ(ReadFile(m_statePath + ".damaged"), first);
    EXPECT_EQ(ReadFile(m_statePath + ".damaged-2"), second);
    EXPECT_TRUE(Driver().StartFromFiles("", m_statePath));
}

// A damaged state file its user had made private was kept aside and replaced by a new file
// of 644, readable by everyone, which then held every name the user typed next. The new
// state takes the damaged one's mode and group, as any save keeps the file's; only a file
// its owner could not read (read as damaged) gives the owner read and write on top, or the
// state written in its place would be found damaged, and moved aside, at every start.
TEST_F(SimDriverTest, StateWrittenInADamagedFilesPlaceKeepsItsModeAndGroup)
{
    const gid_t ours = getegid();
    // A group other than the test's; the case that needs it runs only as root, which alone may
    // give a file to another group.
    const gid_t other = GroupOtherThanOurs();
    const bool asRoot = geteuid() == 0;
    struct Case {
        const char* what;
        unsigned mode;
        gid_t group;
        // keptMode is the mode the new state must have: the damaged file's mode, or 0600 when the
        // owner could not read it.
        bool obeying;  // the driver obeys file permissions, as a user's does
        unsigned keptMode;
    } const cases[] = {
        {"a bad card line, private", 0600, ours, false, 0600},
        {"a bad card line, 640 of another group", 0640, other, false, 0640},
        {"mode 000, which its owner cannot read", 0000, ours, true, 0600},
    };
    std::filesystem::create_directories(m_folder + "/state");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.group != ours && !asRoot)
            continue;
        std::remove(m_statePath.c_str());
        std::remove((m_statePath + ".damaged").c_str());
        WriteFile(m_statePath, "[card]\nserial = 905A00014711\nsync = sideways\n");
        ASSERT_EQ(0, chown(m_statePath.c_str(), static_cast<uid_t>(-1), c.group));
        ASSERT_EQ(0, chmod(m_statePath.c_str(), c.mode));
        // The first start finds the file damaged; the second reads the state written in its place
        // without a word.
        for (const bool again : {false, true}) {
            std::optional<ObeyingFilePermissions> asTheUser;
            // Only under ObeyingFilePermissions does mode 000 keep the owner from reading.
            if (c.obeying)
                asTheUser.emplace();
            ::testing::internal::CaptureStderr();
            // Damaged at first; read back without a word the second time.
            EXPECT_EQ(again, Driver().StartFromFiles("", m_statePath));
            const std::string said = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(again, said.empty()) << said;
        }
        const FileAccess access = FileAccess::Of(m_statePath);
        EXPECT_TRUE(access.regular);
        EXPECT_EQ(OctalMode(access.mode), OctalMode(c.keptMode));
        EXPECT_EQ(access.group, c.group);
        // The damaged copy keeps its own mode.
        EXPECT_EQ(OctalMode(FileAccess::Of(m_statePath + ".damaged").mode), OctalMode(c.mode));
    }
}

// Root running the panel with a user's XDG_STATE_HOME saves the state through that user's
// folders, where the user may swap a link at any moment: the state of another user became
// the first user's, or landed in the first user's folder. (See SwappedFolderLink.)
TEST_F(SimDriverTest, RootSaveThroughALinkAUserSwapsGivesNoStateToTheOtherUser)
{
    // Only root can save into another user's folders, so the test has nothing to try otherwise.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root saves into two users' folders";
    SwappedFolderLink folders("simdriver.state", "rate = 48000\n");
    Driver().Reset(SimDriverSetup::Default(), folders.Target());
    const uint32_t card = FirstCardId();
    uint32_t firmware = 0x100;
    // The firmware changes on each call so that every save writes the state, while the link is
    // swapped during the saves.
    EXPECT_EQ(folders.SaveWhileSwapping([&] { return Driver().SetFirmware(card, ++firmware); }), "");
}

// A link planted where the state used to be written before its rename: the driver wrote
// through it, over the file it names, and the state itself became the link. The state is
// written to a file of its own, never through a link, and lands as a plain file.
TEST_F(SimDriverTest, StateIsNeverWrittenThroughALinkBesideIt)
{
    std::filesystem::create_directories(m_folder + "/state");
    const std::string victim = m_folder + "/victim";
    struct Case {
        const char* what;
        std::string target;
    } const cases[] = {
        {"a link to another file", victim},
        {"a link to nothing", m_folder + "/nothing-here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(victim, "the user's own file\n");
        WriteFile(m_statePath, "rate = fast\n");
        std::remove((m_statePath + ".new").c_str());
        // A link sits where a temporary .new file beside the state would go.
        ASSERT_EQ(symlink(c.target.c_str(), (m_statePath + ".new").c_str()), 0);
        // The damaged state is kept aside and the defaults written in its place.
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(Driver().StartFromFiles("", m_statePath));
        ::testing::internal::GetCapturedStderr();

        // The file the link names is untouched, and a link to nothing creates no file.
        EXPECT_EQ(ReadFile(victim), "the user's own file\n");
        EXPECT_FALSE(std::filesystem::exists(m_folder + "/nothing-here"));
        // The state itself is a plain file, not the link.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(m_statePath)));
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(Driver().StartFromFiles("", m_statePath));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        std::remove(m_statePath.c_str());
        std::remove((m_statePath + ".damaged").c_str());
    }
}

TEST_F(SimDriverTest, StateFileWithoutFirmwareKeepsTheConfiguredVersion)
{
    std::filesystem::create_directories(m_folder + "/state");
    WriteFile(m_statePath, "rate = 44100\n[card]\nserial = 905A00014711\nname = Older file\n");
    ASSERT_TRUE(Driver().StartFromFiles("", m_statePath));
    const SimDriverSetup s = Driver().Current();
    EXPECT_EQ(s.cards[0].name, "Older file");
    // A state entry without a firmware line keeps the firmware of the configuration.
    EXPECT_EQ(s.cards[0].firmware, SimDriverSetup::Default().cards[0].firmware);
}

// 9,000 remembered cards were cut to the two plugged in, without a word, at the first
// change. Every card the state remembers stays in it as it was read, up to the number it
// keeps; past that the ones absent for longest (last in the file) go, and that is said.
TEST_F(SimDriverTest, AbsentCardsStayInTheStateUpToItsBoundAndACutIsSaid)
{
    std::filesystem::create_directories(m_folder + "/state");
    // Each entry is for an absent card with a numbered serial, so its text can be found in the
    // written state.
    auto entry = [](size_t i) {
        return "[card]\nserial = GONE" + std::to_string(i) + "\nname = Card " + std::to_string(i) +
               "\nsync = syt\nfirmware = 0x00000001\n";
    };
    struct Case {
        size_t absent;
        size_t kept;  // the first ones
    } const cases[] = {
        {9000, 9000},
        {kSimMaxKeptCards + 3, kSimMaxKeptCards - 2},  // room is left for the two plugged in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.absent);
        std::string text = "rate = 44100\n";
        for (size_t i = 0; i < c.absent; ++i)
            text += entry(i);
        WriteFile(m_statePath, text);
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(Driver().StartFromFiles("", m_statePath));
        // A firmware change writes the state, which is what may cut it.
        ASSERT_TRUE(Driver().SetFirmware(FirstCardId(), 0x00301002));  // a change: the state is written
        const std::string said = ::testing::internal::GetCapturedStderr();

        const std::string state = ReadFile(m_statePath);
        size_t sections = 0;
        for (size_t at = state.find("[card]"); at != std::string::npos; at = state.find("[card]", at + 1))
            ++sections;
        // The two plugged-in cards are written besides the kept absent ones.
        EXPECT_EQ(sections, c.kept + 2);
        for (size_t i : {size_t(0), c.kept / 2, c.kept - 1})
            EXPECT_NE(state.find(entry(i)), std::string::npos) << "card " << i;
        if (c.kept == c.absent) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(state.find(entry(c.kept)), std::string::npos);
            EXPECT_THAT(said, HasSubstr("the state keeps at most " + std::to_string(kSimMaxKeptCards) +
                                        " cards; the 5 absent for longest are no longer kept"));
        }
    }
}

TEST_F(SimDriverTest, StateValuesTheConfigurationNoLongerAllowsAreDropped)
{
    std::filesystem::create_directories(m_folder + "/state");
    // A rate outside the list, an ASIO depth off its step and a WDM depth above the cap are each
    // dropped alone; the card section names no plugged-in card.
    WriteFile(m_statePath, "rate = 12345\nasio = 10250\nwdm = 50000\nsyncparam = 3\n"
                           "[card]\nserial = NOT-HERE\nname = Gone\n");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(Driver().StartFromFiles("", m_statePath));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    const SimDriverSetup s = Driver().Current();
    EXPECT_EQ(s.rate, 48000u);
    EXPECT_EQ(s.asio.depth, 10000u);
    EXPECT_EQ(s.wdm.depth, 20000u);
    EXPECT_EQ(s.syncParam, 3u) << "the rest of the state still applies";
    EXPECT_EQ(s.cards[0].name, "ORV Card - Studio");
}

TEST_F(SimDriverTest, ConfigurationFileDescribesDriverAndCards)
{
    const std::string path = m_folder + "/sim.conf";
    WriteFile(path,
              "# two-line comment\r\n\r\n"
              "version = 2.30\n"
              "rates = 32000 44100\n"
              "rate = 032000\n"
              "asio = 4000 2000 1000\n"
              "wdm = 8000 4000 2000\n"
              "stream = unlocked\n"
              "dropouts = 0x10\n"
              "[card]\n"
              "name = Solo \\x23 one\n"
              "serial = ABCDEFGH1234\n"
              "firmware = 0x00301002\n"
              "inputs = 1\n"
              "outputs = 3\n"
              "midi = no\n"
              "sync = external\n");
    // Only a configuration is given here, so its card list replaces the two default cards.
    ASSERT_TRUE(Driver().StartFromFiles(path, ""));
    const SimDriverSetup s = Driver().Current();
    EXPECT_EQ(s.versionMajor, 2);
    EXPECT_EQ(s.versionMinor, 30);
    EXPECT_EQ(s.rates, (std::vector<uint32_t>{32000, 44100}));
    EXPECT_EQ(s.rate, 32000u);
    EXPECT_EQ(s.asio.depth, 4000u);
    EXPECT_EQ(s.wdm.step, 2000u);
    EXPECT_EQ(s.stream, SimStream::Unlocked);
    EXPECT_EQ(s.dropouts, 16u);
    ASSERT_EQ(s.cards.size(), 1u);
    EXPECT_EQ(s.cards[0].name, "Solo # one");
    EXPECT_EQ(s.cards[0].serial, "ABCDEFGH1234");
    EXPECT_EQ(s.cards[0].firmware, 0x00301002u);
    EXPECT_EQ(s.cards[0].inputPairs, 1u);
    EXPECT_EQ(s.cards[0].outputPairs, 3u);
    EXPECT_FALSE(s.cards[0].midi);
    // sync = external picks the Word Clock entry.
    EXPECT_EQ(s.cards[0].syncEntry, kSimSyncWordClock);
}

TEST_F(SimDriverTest, ConfigurationWithoutCardsStartsWithNoDriverDevice)
{
    const std::string path = m_folder + "/none.conf";
    WriteFile(path, "# no card plugged in\nrate = 48000\n");
    ASSERT_TRUE(Driver().StartFromFiles(path, ""));
    EXPECT_TRUE(Driver().Cards().empty());
    // Without a card, the driver path does not open.
    EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
}

TEST_F(SimDriverTest, DamagedConfigurationFallsBackToTheDefault)
{
    // The minor version needs two digits; rates must be nonzero, at most 8, and include rate; the
    // minimum must not pass the depth, nor the depth 40 ms; dropouts must fit 32 bits; a card
    // needs a unique serial, at most 16 input pairs and a name under 40 bytes, and takes no rate
    // key.
    const char* damaged[] = {
        "version = 2\n",
        "version = 2.300\n",
        "rates = 44100 0\n",
        "rates = 1 2 3 4 5 6 7 8 9\n",
        "rates = 44100\nrate = 48000\n",
        "asio = 1000 2000 500\n",
        "asio = 50000 1000 500\n",
        "stream = fast\n",
        "dropouts = -1\n",
        "dropouts = 4294967296\n",
        "dropouts = 0x\n",
        "dropouts = 0x-0\n",
        "[card]\nname = no serial\n",
        "[card]\nserial = A\n[card]\nserial = A\n",
        "[card]\nserial = A\ninputs = 17\n",
        "[card]\nserial = A\nname = 0123456789012345678901234567890123456789\n",
        "[card]\nserial = A\nmidi = maybe\n",
        "[card]\nserial = A\nrate = 48000\n",
        "[cards]\n",
        "= value\n",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        const std::string path = m_folder + "/bad.conf";
        WriteFile(path, text);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(Driver().StartFromFiles(path, ""));
        EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                    ::testing::AllOf(HasSubstr(path), HasSubstr("using the default set-up")));
        EXPECT_EQ(Driver().Cards().size(), 2u);
    }
    ::testing::internal::CaptureStderr();
    // A missing configuration is reported as unreadable and the defaults are used.
    EXPECT_FALSE(Driver().StartFromFiles(m_folder + "/missing.conf", ""));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("cannot read"));
}

// A pipe or a folder named as the configuration is no configuration: the start says so and
// goes on with the default instead of waiting for a writer that never comes. In a child
// process with an alarm, so that a wait ends the case instead of the run.
TEST_F(SimDriverTest, ConfigurationThatIsAPipeOrAFolderFallsBackWithoutWaiting)
{
    // The threadsafe style re-runs the test binary for the child, so the driver there starts
    // fresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string pipe = m_folder + "/pipe.conf";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {pipe, m_folder}) {
        SCOPED_TRACE(path);
        // The alarm ends a child that blocks on the pipe, and its exit code tells whether it fell
        // back to the default two cards.
        EXPECT_EXIT(
            {
                alarm(10);
                const bool started = Driver().StartFromFiles(path, "");
                // Without the destructors: what they would end belongs to the parent.
                _exit(!started && Driver().Cards().size() == 2 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "cannot read the configuration");
    }
}

TEST_F(SimDriverTest, UnwritableStateIsReportedOnceAndTheSettingStillApplies)
{
    WriteFile(m_folder + "/blocker", "a file where a folder should be");
    // A file stands where a folder of the state path must be, so every save fails.
    Driver().Reset(SimDriverSetup::Default(), m_folder + "/blocker/state");
    HANDLE file = Open();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Send(file, Code(0xA31), Words({0, 44100}), 0).error, 0u);
    EXPECT_EQ(Send(file, Code(0xA31), Words({0, 88200}), 0).error, 0u);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("cannot keep the state"));
    // The first and last places of the message coincide, so it appears exactly once across two
    // failed saves.
    EXPECT_EQ(err.find("cannot keep the state"), err.rfind("cannot keep the state"));
    EXPECT_EQ(Driver().Current().rate, 88200u);
    CloseHandle(file);
}

}  // namespace

namespace {

// The driver starts once per process, so the first use is looked at in a fresh one.
TEST(SimDriverStart, FirstUseReadsTheConfigurationAndStateTheEnvironmentNames)
{
    // The child process is the first to touch the driver, so Instance() starts it there from the
    // environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The state under XDG_STATE_HOME/tvl_cpl overrides the configuration's name and rate for the
    // same serial.
    EXPECT_EXIT(
        {
            char pattern[] = "/tmp/tvl-driver-start-XXXXXX";
            const std::string folder = mkdtemp(pattern);
            std::filesystem::create_directories(folder + "/state/tvl_cpl");
            WriteFile(folder + "/sim.conf", "rates = 44100 48000\nrate = 48000\n"
                                            "[card]\nserial = ENV1\nname = From the file\n");
            WriteFile(folder + "/state/tvl_cpl/simdriver.state",
                      "rate = 44100\n[card]\nserial = ENV1\nname = Renamed before\n");
            setenv("TVL_SIM_CONFIG", (folder + "/sim.conf").c_str(), 1);
            setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
            const SimDriverSetup now = SimDriver::Instance().Current();
            std::filesystem::remove_all(folder);
            const bool ok = now.cards.size() == 1 && now.cards[0].name == "Renamed before" &&
                            now.rate == 44100;
            // Without the destructors: what they would end belongs to the parent.
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
