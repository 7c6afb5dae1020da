// What a FireWire device controls on the real bus: its configuration ROM and the FCP
// frames it writes back to an AV/C command. Whatever they hold, the name reader reads only
// quadlets of the ROM, each at most once, and gives a name that fits the caller's buffer;
// the AV/C exchange ends, takes as its answer the first frame of the node asked that is
// neither empty nor INTERIM, and copies no more than the caller has room for.
//
// Input: two bytes of the ROM's length (most significant first, at most 1 KiB used), the
// ROM as the node answers it (quadlets most significant byte first; reads past what is
// given fail), the command's length and capacity bytes, the command, then frames of
// [node][length][bytes].

#include "FuzzSupport.h"

#include "platform/firewire/FWAWire.h"

#include <algorithm>
#include <set>

namespace {

constexpr uint16_t kNode = 0xFFC2;

std::string frame(uint8_t node, std::string const& bytes)
{
    return std::string(1, static_cast<char>(node)) + static_cast<char>(bytes.size()) + bytes;
}

std::string withLength(std::string const& rom)
{
    return std::string(1, static_cast<char>(rom.size() >> 8)) + static_cast<char>(rom.size() & 0xFF) + rom;
}

std::string cardROM()
{
    std::string rom;
    for (uint32_t q : {0x04040000u, 0x31333934u, 0xE0FF8112u, 0x00129200u, 0x0000AB01u, 0x00030000u, 0x03001292u,
                       0x17000905u, 0x81000001u, 0x00050000u, 0u, 0u, 0x56393035u, 0x20537475u, 0x64696F00u})
        for (int shift = 24; shift >= 0; shift -= 8)
            rom += static_cast<char>((q >> shift) & 0xFF);
    return rom;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::string const rom = cardROM();
    std::string const command = std::string("\x02\x08", 2) + "\x0F\x01\x01";
    return {
        withLength(rom) + command + frame(2, "\x09\x01\x01"),
        withLength(rom) + command + frame(5, "\x0A\x01\x01") + frame(2, "") + frame(2, "\x0F\x01\x01") +
            frame(2, "\x09\x01\x01\x00\x00"),
        withLength(std::string(1024, '\xD1')) + command,
    };
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    size_t const romSize = size < 2 ? 0 : std::min<size_t>((data[0] << 8 | data[1]) % 1025, size - 2);
    std::string const romBytes(reinterpret_cast<char const*>(data) + std::min<size_t>(size, 2), romSize);
    std::string const rest(reinterpret_cast<char const*>(data) + std::min<size_t>(size, 2) + romSize,
                           size - std::min<size_t>(size, 2) - romSize);

    std::vector<uint32_t> asked;
    FWAROMReader const read = [&](uint32_t index, uint32_t& quadlet) {
        asked.push_back(index);
        if ((index + 1) * 4 > romBytes.size())
            return kFWAErrIO;
        quadlet = FWAQuadletFromBus(reinterpret_cast<uint8_t const*>(&romBytes[index * 4]));
        return kFWANoErr;
    };
    std::string name = "stale";
    FWAStatus const status = FWAReadDeviceName(read, name);
    FUZZ_CHECK(status == kFWANoErr || status == kFWAErrIO);
    FUZZ_CHECK(asked.size() <= kFWAROMQuadlets);
    FUZZ_CHECK(std::set<uint32_t>(asked.begin(), asked.end()).size() == asked.size());
    for (uint32_t index : asked)
        FUZZ_CHECK(index < kFWAROMQuadlets);
    if (status == kFWANoErr)
        FUZZ_CHECK(name.size() < kFWANameSize && name.find('\0') == std::string::npos);

    fuzz::Bytes input(reinterpret_cast<uint8_t const*>(rest.data()), rest.size());
    uint32_t const length = input.Take() % 16 + 1;
    uint32_t const capacity = input.Take() % 32;
    std::vector<uint8_t> command(length);
    for (uint8_t& byte : command)
        byte = input.Take();
    std::vector<uint32_t> const quadlets = FWAFrameToQuadlets(command.data(), length);
    FUZZ_CHECK(quadlets.size() == (length + 3) / 4);
    std::vector<uint8_t> back(quadlets.size() * 4 + 1, 0xEE);
    FUZZ_CHECK(FWAQuadletsToFrame(quadlets.data(), static_cast<uint32_t>(quadlets.size()), back.data(), length) ==
               length);
    FUZZ_CHECK(std::equal(command.begin(), command.end(), back.begin()));

    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> frames;
    while (input.Left() > 0)
    {
        uint16_t const node = static_cast<uint16_t>(0xFFC0 | (input.Take() & 0x3F));
        std::vector<uint8_t> bytes(input.Take());
        for (uint8_t& byte : bytes)
            byte = input.Take();
        frames.emplace_back(node, bytes);
    }
    // The answer: the first frame of the node asked that is neither empty nor INTERIM.
    std::vector<uint8_t> const* expected = nullptr;
    for (auto const& f : frames)
        if ((f.first & 0x3F) == (kNode & 0x3F) && !f.second.empty() && f.second[0] != 0x0F)
        {
            expected = &f.second;
            break;
        }
    size_t next = 0;
    int sends = 0;
    FWAFCPLink const link{
        [&](std::vector<uint32_t> const& sent, FWADeadline) {
            FUZZ_CHECK(sent == quadlets);
            ++sends;
            return kFWANoErr;
        },
        [&](FWADeadline, uint16_t& from, std::vector<uint8_t>& bytes) {
            if (next >= frames.size())
                return kFWAErrTimeout;
            from = frames[next].first;
            bytes = frames[next].second;
            ++next;
            return kFWANoErr;
        },
    };
    std::vector<uint8_t> response(capacity + 8, 0xEE);
    uint32_t received = 1234;
    FWAStatus const answered =
        FWARunAVCTransaction(link, kNode, command.data(), length, response.data(), capacity, received);
    FUZZ_CHECK(sends >= 1 && sends <= kFWAAVCAttempts);
    FUZZ_CHECK(received <= capacity);
    for (size_t i = capacity; i < response.size(); ++i)
        FUZZ_CHECK(response[i] == 0xEE);
    if (expected == nullptr)
    {
        FUZZ_CHECK(answered == kFWAErrTimeout && received == 0);
        return 0;
    }
    FUZZ_CHECK(answered == kFWANoErr);
    FUZZ_CHECK(received == std::min<size_t>(capacity, expected->size()));
    FUZZ_CHECK(std::equal(response.begin(), response.begin() + received, expected->begin()));
    return 0;
}
