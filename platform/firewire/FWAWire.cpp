#include "platform/firewire/FWAWire.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Configuration ROM keys (IEEE 1212): the whole key byte, type in its top two bits.
constexpr uint8_t kKeyVendorId = 0x03;
constexpr uint8_t kKeyModelId = 0x17;
constexpr uint8_t kKeyTextLeaf = 0x81;
constexpr uint8_t kKeyUnitDirectory = 0xD1;

// The ROM as the reader sees it: each quadlet is asked of the bus once, and nothing past
// the ROM is ever asked for, so a ROM whose offsets point anywhere, or at one directory
// from many places, costs at most 256 reads.
class ROMImage {
public:
    explicit ROMImage(const FWAROMReader& read) : m_Read(read) {}

    // inside is false for a quadlet past the ROM, which is never read; a failed read is
    // returned as it came.
    FWAStatus Get(uint32_t index, uint32_t& quadlet, bool& inside)
    {
        inside = index < kFWAROMQuadlets;
        if (!inside)
            return kFWANoErr;
        if (!m_Known[index]) {
            if (FWAStatus status = m_Read(index, m_Quadlets[index]))
                return status;
            m_Known[index] = true;
        }
        quadlet = m_Quadlets[index];
        return kFWANoErr;
    }

private:
    const FWAROMReader& m_Read;
    uint32_t m_Quadlets[kFWAROMQuadlets] = {};
    bool m_Known[kFWAROMQuadlets] = {};
};

struct Names {
    uint32_t modelLeaf = 0;   // 0: none found
    uint32_t vendorLeaf = 0;
    std::vector<uint32_t> units;
};

// Walks the directory at `at` (inside the ROM) up to the ROM's end: a description leaf
// counts for the entry just before it.
FWAStatus ScanDirectory(ROMImage& rom, uint32_t at, Names& names)
{
    uint32_t header = 0;
    bool inside = false;
    if (FWAStatus status = rom.Get(at, header, inside))
        return status;
    const uint32_t length = header >> 16;
    uint8_t previous = 0;
    for (uint32_t i = 1; i <= length; ++i) {
        uint32_t entry = 0;
        if (FWAStatus status = rom.Get(at + i, entry, inside))
            return status;
        if (!inside)
            break;
        const uint8_t key = static_cast<uint8_t>(entry >> 24);
        const uint32_t target = at + i + (entry & 0xFFFFFF);
        if (key == kKeyTextLeaf && target < kFWAROMQuadlets) {
            if (previous == kKeyModelId && !names.modelLeaf)
                names.modelLeaf = target;
            else if (previous == kKeyVendorId && !names.vendorLeaf)
                names.vendorLeaf = target;
        } else if (key == kKeyUnitDirectory && target < kFWAROMQuadlets &&
                   std::find(names.units.begin(), names.units.end(), target) == names.units.end()) {
            names.units.push_back(target);
        }
        previous = key;
    }
    return kFWANoErr;
}

// A minimal ASCII textual descriptor leaf: header, descriptor type and specifier (both 0),
// width/character set/language (all 0), then the text, NUL-padded. A leaf that runs past
// the ROM ends where the ROM does.
FWAStatus ReadTextLeaf(ROMImage& rom, uint32_t at, std::string& text)
{
    text.clear();
    uint32_t header = 0, kind = 0, charset = 0;
    bool inside = false;
    if (FWAStatus status = rom.Get(at, header, inside))
        return status;
    const uint32_t length = header >> 16;
    if (length < 2)
        return kFWANoErr;
    if (FWAStatus status = rom.Get(at + 1, kind, inside))
        return status;
    if (!inside)
        return kFWANoErr;
    if (FWAStatus status = rom.Get(at + 2, charset, inside))
        return status;
    if (!inside || kind != 0 || charset != 0)
        return kFWANoErr;
    for (uint32_t i = 3; i <= length; ++i) {
        uint32_t q = 0;
        if (FWAStatus status = rom.Get(at + i, q, inside))
            return status;
        if (!inside)
            return kFWANoErr;
        for (int shift = 24; shift >= 0; shift -= 8) {
            const char c = static_cast<char>((q >> shift) & 0xFF);
            if (c == '\0' || text.size() >= kFWANameSize - 1)
                return kFWANoErr;
            text += c;
        }
    }
    return kFWANoErr;
}

constexpr uint8_t kAVCInterim = 0x0F;

}  // namespace

std::vector<uint32_t> FWAFrameToQuadlets(const uint8_t* frame, uint32_t length)
{
    std::vector<uint32_t> quadlets((length + 3) / 4, 0);
    for (uint32_t i = 0; i < length; ++i)
        quadlets[i / 4] |= static_cast<uint32_t>(frame[i]) << (24 - 8 * (i % 4));
    return quadlets;
}

uint32_t FWAQuadletsToFrame(const uint32_t* quadlets, uint32_t count, uint8_t* out, uint32_t capacity)
{
    uint32_t n = 0;
    for (; n < count * 4 && n < capacity; ++n)
        out[n] = static_cast<uint8_t>(quadlets[n / 4] >> (24 - 8 * (n % 4)));
    return n;
}

uint32_t FWAQuadletFromBus(const uint8_t bytes[4])
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

FWAStatus FWAReadDeviceName(const FWAROMReader& read, std::string& name)
{
    name.clear();
    ROMImage rom(read);
    uint32_t first = 0;
    bool inside = false;
    if (FWAStatus status = rom.Get(0, first, inside))
        return status;
    const uint32_t infoLength = first >> 24;
    // A minimal ROM (one quadlet of vendor id) or a bus information block that runs past
    // the ROM leaves nothing to read a name from.
    const uint32_t root = 1 + infoLength;
    if (infoLength <= 1 || root >= kFWAROMQuadlets)
        return kFWANoErr;
    Names names;
    if (FWAStatus status = ScanDirectory(rom, root, names))
        return status;
    for (size_t i = 0; i < names.units.size() && !names.modelLeaf; ++i) {
        Names unit;
        if (FWAStatus status = ScanDirectory(rom, names.units[i], unit))
            return status;
        names.modelLeaf = unit.modelLeaf;
    }
    for (uint32_t leaf : {names.modelLeaf, names.vendorLeaf}) {
        if (!leaf)
            continue;
        if (FWAStatus status = ReadTextLeaf(rom, leaf, name))
            return status;
        if (!name.empty())
            return kFWANoErr;
    }
    return kFWANoErr;
}

FWAStatus FWARunAVCTransaction(const FWAFCPLink& link, uint16_t node, const uint8_t* command, uint32_t length,
                               uint8_t* response, uint32_t capacity, uint32_t& received)
{
    received = 0;
    const std::vector<uint32_t> request = FWAFrameToQuadlets(command, length);
    const FWADeadline end = FWAClock::now() + kFWAAVCFinalWait;
    FWAStatus status = kFWAErrTimeout;
    for (int attempt = 0; attempt < kFWAAVCAttempts && FWAClock::now() < end; ++attempt) {
        FWADeadline until = std::min(end, FWAClock::now() + kFWAAVCAnswerWait);
        status = link.send(request, until);
        if (status == kFWAErrTimeout)
            continue;
        if (status)
            return status;
        status = kFWAErrTimeout;
        // Until the deadline, every frame is looked at once and then dropped.
        for (;;) {
            uint16_t from = 0;
            std::vector<uint8_t> frame;
            const FWAStatus got = link.receive(until, from, frame);
            if (got == kFWAErrTimeout)
                break;
            if (got)
                return got;
            if ((from & 0x3F) != (node & 0x3F) || frame.empty())
                continue;
            if (frame[0] == kAVCInterim) {
                // The node has the command and will answer when done: no resend.
                until = end;
                attempt = kFWAAVCAttempts;
                continue;
            }
            const uint32_t n = std::min<uint32_t>(capacity, static_cast<uint32_t>(frame.size()));
            if (n)
                std::memcpy(response, frame.data(), n);
            received = n;
            return kFWANoErr;
        }
    }
    return status;
}

bool FWAParseVendorText(const char* text, uint32_t& vendorId)
{
    if (!text || std::strncmp(text, "0x", 2) != 0 || !std::isxdigit(static_cast<unsigned char>(text[2])))
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text + 2, &end, 16);
    // The system ends the attribute with a line break.
    while (end && (*end == '\n' || *end == ' '))
        ++end;
    if (errno != 0 || !end || *end != '\0' || value > 0xFFFFFF)
        return false;
    vendorId = static_cast<uint32_t>(value);
    return true;
}

FWAStatus FWAStatusFromErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return kFWAErrNoAccess;
    case ENODEV:
    case ENXIO:
    case ENOENT:
        return kFWAErrNoDevice;
    case ESTALE:
    case EAGAIN:
        return kFWAErrBusReset;
    case ETIMEDOUT:
        return kFWAErrTimeout;
    case ENOMEM:
        return kFWAErrNoMemory;
    case EINVAL:
        return kFWAErrParam;
    default:
        return kFWAErrIO;
    }
}
