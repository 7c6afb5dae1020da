#include "platform/firewire/FWAWire.h"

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

// The ROM spans 1 KiB from 0xFFFFF0000400.
constexpr uint32_t kROMQuadlets = 256;

struct Names {
    uint32_t modelLeaf = 0;   // 0: none found
    uint32_t vendorLeaf = 0;
    std::vector<uint32_t> units;
};

// Walks the directory at `at`: a description leaf counts for the entry just before it.
FWAStatus ScanDirectory(const FWAROMReader& read, uint32_t at, Names& names)
{
    uint32_t header = 0;
    if (FWAStatus status = read(at, header))
        return status;
    const uint32_t length = header >> 16;
    uint8_t previous = 0;
    for (uint32_t i = 1; i <= length && at + i < kROMQuadlets; ++i) {
        uint32_t entry = 0;
        if (FWAStatus status = read(at + i, entry))
            return status;
        const uint8_t key = static_cast<uint8_t>(entry >> 24);
        const uint32_t target = at + i + (entry & 0xFFFFFF);
        if (key == kKeyTextLeaf && target < kROMQuadlets) {
            if (previous == kKeyModelId && !names.modelLeaf)
                names.modelLeaf = target;
            else if (previous == kKeyVendorId && !names.vendorLeaf)
                names.vendorLeaf = target;
        } else if (key == kKeyUnitDirectory && target < kROMQuadlets) {
            names.units.push_back(target);
        }
        previous = key;
    }
    return kFWANoErr;
}

// A minimal ASCII textual descriptor leaf: header, descriptor type and specifier (both 0),
// width/character set/language (all 0), then the text, NUL-padded.
FWAStatus ReadTextLeaf(const FWAROMReader& read, uint32_t at, std::string& text)
{
    text.clear();
    uint32_t header = 0, kind = 0, charset = 0;
    if (FWAStatus status = read(at, header))
        return status;
    const uint32_t length = header >> 16;
    if (length < 2)
        return kFWANoErr;
    if (FWAStatus status = read(at + 1, kind))
        return status;
    if (FWAStatus status = read(at + 2, charset))
        return status;
    if (kind != 0 || charset != 0)
        return kFWANoErr;
    for (uint32_t i = 3; i <= length && at + i < kROMQuadlets; ++i) {
        uint32_t q = 0;
        if (FWAStatus status = read(at + i, q))
            return status;
        for (int shift = 24; shift >= 0; shift -= 8) {
            const char c = static_cast<char>((q >> shift) & 0xFF);
            if (c == '\0' || text.size() >= kFWANameSize - 1)
                return kFWANoErr;
            text += c;
        }
    }
    return kFWANoErr;
}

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
    uint32_t first = 0;
    if (FWAStatus status = read(0, first))
        return status;
    const uint32_t infoLength = first >> 24;
    // A minimal ROM (one quadlet of vendor id) or a bus information block that runs past
    // the ROM leaves nothing to read a name from.
    const uint32_t root = 1 + infoLength;
    if (infoLength <= 1 || root >= kROMQuadlets)
        return kFWANoErr;
    Names names;
    if (FWAStatus status = ScanDirectory(read, root, names))
        return status;
    for (size_t i = 0; i < names.units.size() && !names.modelLeaf; ++i) {
        Names unit;
        if (FWAStatus status = ScanDirectory(read, names.units[i], unit))
            return status;
        names.modelLeaf = unit.modelLeaf;
    }
    for (uint32_t leaf : {names.modelLeaf, names.vendorLeaf}) {
        if (!leaf)
            continue;
        if (FWAStatus status = ReadTextLeaf(read, leaf, name))
            return status;
        if (!name.empty())
            return kFWANoErr;
    }
    return kFWANoErr;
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
