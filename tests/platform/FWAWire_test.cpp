// The real bus's bytes, checked against recorded sequences: no FireWire hardware needed.

#include "platform/firewire/FWAUdevMonitor.h"
#include "platform/firewire/FWAWire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads whitespace-separated tokens with strtoul in base 16 and keeps the low 8 bits of each, so
// "ff" gives 255 and a token with no hex digits gives 0.
std::vector<uint8_t> Bytes(const std::string& hex)
{
    std::vector<uint8_t> out;
    std::istringstream in(hex);
    std::string byte;
    while (in >> byte)
        out.push_back(static_cast<uint8_t>(std::strtoul(byte.c_str(), nullptr, 16)));
    return out;
}

// The configuration ROM of a card as read off the bus, quadlet by quadlet, most
// significant byte first: bus information block, root directory (vendor, vendor name,
// model, model name, capabilities, unit directory), the two name leaves and a unit
// directory with a model name of its own.
const char* const kCardROM =
    "04 04 a1 b2  31 33 39 34  e0 ff 81 12  00 12 92 00  00 00 ab 01 "  // 0-4 bus info
    "00 06 c0 de  03 00 12 92  81 00 00 05  17 00 09 05  81 00 00 09 "  // 5-9 root
    "0c 00 83 c0  d1 00 00 0d "                                          // 10-11
    "00 05 11 11  00 00 00 00  00 00 00 00  4f 52 56 20  41 75 64 69  6f 00 00 00 "  // 12-17 "ORV Audio"
    "00 05 22 22  00 00 00 00  00 00 00 00  56 39 30 35  20 53 74 75  64 69 6f 00 "  // 18-23 "V905 Studio"
    "00 04 33 33  12 00 a0 2d  13 01 00 01  17 00 09 05  81 00 00 01 "               // 24-28 unit dir
    "00 05 44 44  00 00 00 00  00 00 00 00  56 39 30 35  20 55 6e 69  74 00 00 00";  // 29-34 "V905 Unit"

struct ROM {
    std::vector<uint8_t> bytes;
    int failAt = -1;  // a quadlet whose read fails with a timeout

    // Writes value over quadlet index, most significant byte first, the order the bus delivers.
    // For example, Patch(8, 0x38000000) sets bytes 32 to 35 to 38 00 00 00.
    void Patch(uint32_t index, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[index * 4 + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }

    FWAROMReader Reader() const
    {
        // The lambda captures this, so the ROM must outlive the reader it hands out. The failure
        // index is checked first, so a quadlet that lies inside the image can still be made to
        // fail.
        return [this](uint32_t index, uint32_t& quadlet) {
            if (static_cast<int>(index) == failAt)
                return kFWAErrTimeout;
            // A read succeeds only if the whole quadlet fits. kCardROM is 140 bytes, so index 34
            // reads bytes 136 to 139 and index 35 fails with kFWAErrIO.
            if ((index + 1) * 4 > bytes.size())
                return kFWAErrIO;  // past what the node answers for
            quadlet = FWAQuadletFromBus(&bytes[index * 4]);
            return kFWANoErr;
        };
    }
};

struct NameCase {
    const char* what;
    std::vector<std::pair<uint32_t, uint32_t>> patches;
    int failAt;
    FWAStatus status;
    const char* name;
};

TEST(FWAWire, DeviceNameComesFromTheConfigurationROM)
{
    // The expected names give the lookup order: the root directory's model name, then the unit
    // directory's, then the vendor's name, else empty. A leaf in another character set is passed
    // over. A failed quadlet read, or a directory longer than the node answers for, becomes the
    // call's status.
    const NameCase cases[] = {
        {"model name of the root directory", {}, -1, kFWANoErr, "V905 Studio"},
        {"model only in the unit directory", {{8, 0x38000000}}, -1, kFWANoErr, "V905 Unit"},
        {"no model: the vendor's name", {{8, 0x38000000}, {27, 0x38000000}}, -1, kFWANoErr, "ORV Audio"},
        {"model leaf in another character set", {{20, 0x80000409}}, -1, kFWANoErr, "ORV Audio"},
        {"no name at all", {{7, 0x38000000}, {9, 0x38000000}, {28, 0x38000000}}, -1, kFWANoErr, ""},
        {"minimal ROM", {{0, 0x01001292}}, -1, kFWANoErr, ""},
        {"root names past the ROM: the unit's", {{7, 0x81FFFFFF}, {9, 0x81FFFFFF}}, -1, kFWANoErr, "V905 Unit"},
        {"read failure inside the model name", {}, 21, kFWAErrTimeout, ""},
        {"read failure of the first quadlet", {}, 0, kFWAErrTimeout, ""},
        {"directory longer than the node answers", {{5, 0xFFFF0000}}, -1, kFWAErrIO, ""},
    };
    for (const NameCase& c : cases) {
        // Each row starts from a fresh copy of the image, so patches from earlier rows never carry
        // over.
        ROM rom{Bytes(kCardROM), c.failAt};
        for (const auto& patch : c.patches)
            rom.Patch(patch.first, patch.second);
        // Pre-filled, so an expected empty name proves the lookup clears it. The name is compared
        // only on success, since these rows set no rule for what an error leaves in it.
        std::string name = "stale";
        EXPECT_EQ(FWAReadDeviceName(rom.Reader(), name), c.status) << c.what;
        if (c.status == kFWANoErr) {
            EXPECT_EQ(name, c.name) << c.what;
        }
    }
}

TEST(FWAWire, LongNameIsCutToTheNameBuffer)
{
    ROM rom{Bytes(kCardROM)};
    // Shrinking to 18 quadlets drops everything after the vendor leaf. Growing to 101 quadlets
    // then fills quadlets 18 to 100 with 'A'. The patches turn quadlets 18 to 20 back into the
    // leaf's header and its two zero quadlets, which leaves 80 quadlets, that is 320 characters,
    // of text.
    rom.bytes.resize(18 * 4);
    rom.bytes.resize((21 + 80) * 4, 'A');
    rom.Patch(18, 0x00520000);  // the model leaf: 2 + 80 quadlets of text
    rom.Patch(19, 0);
    rom.Patch(20, 0);
    std::string name;
    ASSERT_EQ(FWAReadDeviceName(rom.Reader(), name), kFWANoErr);
    // The 320 characters are cut to kFWANameSize - 1, one short of the name buffer the C interface
    // takes.
    EXPECT_EQ(name, std::string(kFWANameSize - 1, 'A'));
}

// A whole 1 KiB ROM, all zero but for the quadlets set, whose node answers an error for
// any read past it; it records every quadlet asked for.
struct FullROM {
    std::vector<uint32_t> quadlets = std::vector<uint32_t>(kFWAROMQuadlets, 0);
    std::vector<uint32_t> asked;

    FWAROMReader Reader()
    {
        return [this](uint32_t index, uint32_t& quadlet) {
            // Each index is recorded before the range check, so reads past the end are counted too
            // and the test below can catch them.
            asked.push_back(index);
            if (index >= quadlets.size())
                return kFWAErrIO;
            quadlet = quadlets[index];
            return kFWANoErr;
        };
    }
    void Text(uint32_t at, const std::string& text)
    {
        // Character i goes into quadlet at + i / 4, shifted by 24 - 8 * (i % 4), and is ORed in.
        // For example, the fifth character lands in the top byte of quadlet at + 1.
        for (size_t i = 0; i < text.size(); ++i)
            quadlets[at + i / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (24 - 8 * (i % 4));
    }
};

// Bus information block, and a root directory at quadlet 5 whose first entry is a model id.
FullROM RootWithModel(uint32_t rootLength)
{
    FullROM rom;
    rom.quadlets[0] = 0x04040000;
    // The directory length goes into the upper 16 bits of the header quadlet.
    rom.quadlets[5] = rootLength << 16;
    rom.quadlets[6] = 0x17000905;
    return rom;
}

TEST(FWAWire, ROMReadsStayInsideTheROMAndAskEachQuadletOnce)
{
    const struct {
        const char* what;
        std::function<FullROM()> make;
        const char* name;
    } cases[] = {
        {"model name leaf in the last quadlet",
         [] {
             // The entry at quadlet 7 holds the target minus its own index, so it points at 255,
             // the last quadlet. The leaf's text would start past the ROM, so the name is empty
             // and nothing at or beyond kFWAROMQuadlets may be asked for.
             FullROM rom = RootWithModel(2);
             rom.quadlets[7] = 0x81000000 | (255 - 7);
             rom.quadlets[255] = 0x00050000;
             return rom;
         },
         ""},
        {"model name leaf whose text runs past the ROM",
         [] {
             FullROM rom = RootWithModel(2);
             // The leaf header at 250 claims more quadlets than remain. The 12 characters that
             // fit, in quadlets 253 to 255, are still returned.
             rom.quadlets[7] = 0x81000000 | (250 - 7);
             rom.quadlets[250] = 0x00400000;
             rom.Text(253, "V905 Edge!!!");
             return rom;
         },
         "V905 Edge!!!"},
        {"a root directory longer than the ROM",
         [] {
             // A root length of 0xFFFF runs far past the ROM. Its one entry still points at the
             // leaf at 7 + 1 = 8, whose text starts at 11.
             FullROM rom = RootWithModel(0xFFFF);
             rom.quadlets[7] = 0x81000001;
             rom.quadlets[8] = 0x00050000;
             rom.Text(11, "V905 Long");
             return rom;
         },
         "V905 Long"},
        {"125 unit directories that are all one 125-entry directory",
         [] {
             // Entries 6 to 130 each hold the offset 131 - (5 + i), so all of them point at the
             // same directory at 131, whose 124 entries end exactly at quadlet 255. The no-repeat
             // check below means that directory is read once, not 125 times.
             FullROM rom;
             rom.quadlets[0] = 0x04040000;
             rom.quadlets[5] = 125u << 16;
             for (uint32_t i = 1; i <= 125; ++i)
                 rom.quadlets[5 + i] = 0xD1000000 | (131 - (5 + i));
             rom.quadlets[131] = 124u << 16;
             for (uint32_t i = 1; i <= 124; ++i)
                 rom.quadlets[131 + i] = 0x0C0083C0;
             return rom;
         },
         ""},
    };
    for (const auto& c : cases) {
        FullROM rom = c.make();
        std::string name = "stale";
        EXPECT_EQ(FWAReadDeviceName(rom.Reader(), name), kFWANoErr) << c.what;
        EXPECT_EQ(name, c.name) << c.what;
        // A sorted copy: the last element is the highest quadlet asked for, and adjacent_find
        // finds any index asked for twice.
        std::vector<uint32_t> asked = rom.asked;
        std::sort(asked.begin(), asked.end());
        EXPECT_TRUE(asked.empty() || asked.back() < kFWAROMQuadlets) << c.what << ": read quadlet " << asked.back();
        EXPECT_EQ(std::adjacent_find(asked.begin(), asked.end()), asked.end()) << c.what << ": a quadlet read twice";
    }
}

// A node's side of an AV/C exchange: the frames it writes back after each command.
struct AVCNode {
    // answers[k] holds the frames the node writes back after command k. A send beyond the list
    // leaves pending as it was.
    std::vector<std::vector<std::pair<uint16_t, std::vector<uint8_t>>>> answers;  // per command sent
    int sent = 0;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> pending;

    FWAFCPLink Link()
    {
        return FWAFCPLink{
            [this](const std::vector<uint32_t>&, FWADeadline) {
                if (sent < static_cast<int>(answers.size()))
                    pending = answers[static_cast<size_t>(sent)];
                ++sent;
                return kFWANoErr;
            },
            [this](FWADeadline until, uint16_t& node, std::vector<uint8_t>& frame) {
                // With nothing pending, the receive sleeps until the deadline and reports a
                // timeout, so a silent node costs real time, which the test bounds.
                if (pending.empty()) {
                    std::this_thread::sleep_until(until);
                    return kFWAErrTimeout;
                }
                // Frames are handed out in order, one per receive, with the node id they came
                // from.
                node = pending.front().first;
                frame = pending.front().second;
                pending.erase(pending.begin());
                return kFWANoErr;
            },
        };
    }
};

TEST(FWAWire, AVCTransactionTakesTheFinalAnswerOfItsNodeAndWaitsBoundedTimes)
{
    using Frames = std::vector<std::pair<uint16_t, std::vector<uint8_t>>>;
    const uint16_t node = 0xFFC2;
    // The rows show that frames from another node and empty frames are skipped. After an interim
    // answer the transaction waits for the final one without resending. A lost answer leads to
    // another send, up to kFWAAVCAttempts sends when the node never answers.
    const struct {
        const char* what;
        std::vector<Frames> answers;
        FWAStatus status;
        std::string response;
        int sends;
    } cases[] = {
        {"accepted at once", {{{node, Bytes("09 01 01")}}}, kFWANoErr, "09 01 01", 1},
        {"another node's frame and an empty one first",
         {{{0xFFC5, Bytes("0a 01 01")}, {node, {}}, {node, Bytes("09 01 01")}}}, kFWANoErr, "09 01 01", 1},
        {"interim, then the answer", {{{node, Bytes("0f 01 01")}, {node, Bytes("0a 01 01")}}}, kFWANoErr,
         "0a 01 01", 1},
        {"lost answer, then accepted", {{}, {{node, Bytes("09 01 01")}}}, kFWANoErr, "09 01 01", 2},
        {"never answers", {}, kFWAErrTimeout, "", kFWAAVCAttempts},
        {"interim, then never again", {{{node, Bytes("0f 01 01")}}}, kFWAErrTimeout, "", 1},
    };
    for (const auto& c : cases) {
        AVCNode device{c.answers};
        const std::vector<uint8_t> command = Bytes("0f 01 01");
        // received starts at 99, and the expected response is empty on a timeout, so those rows
        // pass only if the call sets received to 0.
        uint8_t response[8] = {};
        uint32_t received = 99;
        const auto start = FWAClock::now();
        EXPECT_EQ(FWARunAVCTransaction(device.Link(), node, command.data(), 3, response, 3, received), c.status)
            << c.what;
        // Generous: the bound is what matters, not the speed.
        EXPECT_LT(FWAClock::now() - start, kFWAAVCFinalWait + std::chrono::milliseconds(500)) << c.what;
        EXPECT_EQ(device.sent, c.sends) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(response, response + received), Bytes(c.response)) << c.what;
    }
}

// Four bytes go into each quadlet, most significant first, and the last quadlet is padded with
// zeros. So 5 bytes become two quadlets, with ff in the top byte of the second.
TEST(FWAWire, FramesArePackedMostSignificantByteFirstAndPadded)
{
    const struct {
        std::string frame;
        std::vector<uint32_t> quadlets;
    } cases[] = {
        {"0f 01 00", {0x0F010000}},
        {"0f 01 01", {0x0F010100}},
        {"0f 02 01", {0x0F020100}},
        {"01 ff 19 00", {0x01FF1900}},
        {"00 ff 19 00 ff", {0x00FF1900, 0xFF000000}},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> frame = Bytes(c.frame);
        EXPECT_EQ(FWAFrameToQuadlets(frame.data(), static_cast<uint32_t>(frame.size())), c.quadlets) << c.frame;
    }
}

TEST(FWAWire, ResponseQuadletsBecomeBytesUpToTheCapacity)
{
    // An ACCEPTED answer to the external-clock frame, as the FCP transaction returns it.
    const uint32_t accepted[] = {0x09010100};
    uint8_t out[8] = {};
    // The capacity of 3 limits the copy, and the return value is the count actually written, not
    // the 4 bytes the quadlet holds.
    EXPECT_EQ(FWAQuadletsToFrame(accepted, 1, out, 3), 3u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), Bytes("09 01 01 00"));
    const uint32_t two[] = {0x0C010203, 0x04050607};
    EXPECT_EQ(FWAQuadletsToFrame(two, 2, out, sizeof out), 8u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), Bytes("0c 01 02 03 04 05 06 07"));
    // Zero quadlets write nothing and return 0, whatever the capacity.
    EXPECT_EQ(FWAQuadletsToFrame(two, 0, out, sizeof out), 0u);
}

TEST(FWAWire, SystemErrorsMapToStatuses)
{
    // The rows map pairs of codes to one status: EACCES and EPERM, ENODEV and ENOENT, ESTALE and
    // EAGAIN. Errno 0 still gives kFWAErrIO, the same as EIO.
    const std::pair<int, FWAStatus> cases[] = {
        {EACCES, kFWAErrNoAccess}, {EPERM, kFWAErrNoAccess},   {ENODEV, kFWAErrNoDevice},
        {ENOENT, kFWAErrNoDevice}, {ESTALE, kFWAErrBusReset},  {EAGAIN, kFWAErrBusReset},
        {ETIMEDOUT, kFWAErrTimeout}, {ENOMEM, kFWAErrNoMemory}, {EINVAL, kFWAErrParam},
        {EIO, kFWAErrIO},          {0, kFWAErrIO},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FWAStatusFromErrno(c.first), c.second) << "errno " << c.first;
}

TEST(FWAWire, VendorTextOfTheDeviceList)
{
    // The vendor text must start with 0x and have hex digits only, with at most a trailing
    // newline. It must fit in 24 bits: 0xabcdef is taken and 0x1000000 is refused. Null, a bare 0x
    // and text without the prefix are refused.
    const struct {
        const char* text;
        bool ok;
        uint32_t vendor;
    } cases[] = {
        {"0x001292\n", true, 0x1292}, {"0x1292", true, 0x1292}, {"0xabcdef", true, 0xABCDEF},
        {"1292", false, 0},           {"0x", false, 0},         {"0xZZ", false, 0},
        {"0x1000000", false, 0},      {"0x -12", false, 0},     {nullptr, false, 0},
    };
    for (const auto& c : cases) {
        uint32_t vendor = 0;
        EXPECT_EQ(FWAParseVendorText(c.text, vendor), c.ok) << (c.text ? c.text : "null");
        if (c.ok) {
            EXPECT_EQ(vendor, c.vendor);
        }
    }
}

TEST(FWAWire, OnlyNodesCountNotTheirUnits)
{
    // Only "fw" followed by decimal digits names a node. A dotted suffix such as fw1.0, no digits,
    // or a letter after fw is refused.
    const std::pair<const char*, bool> cases[] = {
        {"fw0", true}, {"fw12", true}, {"fw1.0", false}, {"fw", false}, {"fwa", false}, {"", false}, {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FWAUdevMonitor::IsNodeName(c.first), c.second) << (c.first ? c.first : "null");
}

}  // namespace
