#pragma once
// What the real bus puts on and takes off the wire, apart from the calls that move it, so
// that it can be checked against recorded bytes without hardware: AV/C frames packed into
// the quadlets of an FCP transaction and back, the device name in a node's configuration
// ROM, the vendor id the device manager reports, and the system's errors as FWA statuses.

#include "platform/firewire/FWAUserLib.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A frame as the quadlets of an FCP request: byte 0 in the most significant bits of
// quadlet 0, the last quadlet padded with zero bytes.
std::vector<uint32_t> FWAFrameToQuadlets(const uint8_t* frame, uint32_t length);

// The bytes of a response of `count` quadlets, copied into out up to capacity; the number
// of bytes copied.
uint32_t FWAQuadletsToFrame(const uint32_t* quadlets, uint32_t count, uint8_t* out, uint32_t capacity);

// A quadlet as it comes off the bus (most significant byte first) in host order.
uint32_t FWAQuadletFromBus(const uint8_t bytes[4]);

// Reads quadlet `index` of a node's configuration ROM (0 is its first quadlet, at
// 0xFFFFF0000400), in host order.
using FWAROMReader = std::function<FWAStatus(uint32_t index, uint32_t& quadlet)>;

// The device's name: the textual descriptor of its model (root directory, else a unit
// directory), else that of its vendor, else empty. A failed read is returned as it came;
// a ROM that does not hold a usable name (minimal, damaged, another character set) gives
// an empty name, so a foreign device never stops a scan.
FWAStatus FWAReadDeviceName(const FWAROMReader& read, std::string& name);

// The vendor id of a device as the system's device list shows it ("0x001292"); false for
// any other text.
bool FWAParseVendorText(const char* text, uint32_t& vendorId);

// An errno value of a failed call on the bus as an FWA status; 0 gives kFWAErrIO (the
// call failed without saying why).
FWAStatus FWAStatusFromErrno(int error);

// Bus indexes of the real bus: 64 node positions per FireWire controller.
constexpr uint16_t kFWANodesPerPort = 64;
inline uint16_t FWAIndexFor(int port, int node) { return static_cast<uint16_t>(port * kFWANodesPerPort + node); }
