#pragma once
// What the real bus puts on and takes off the wire, apart from the calls that move it, so
// that it can be checked against recorded bytes without hardware: AV/C frames packed into
// the quadlets of an FCP transaction and back, the device name in a node's configuration
// ROM, the vendor id the device manager reports, and the system's errors as FWA statuses.
//
// Everything a node sends is the node's to choose, so every wait for it has an end: a
// quadlet read waits at most kFWAReadWait, a device's whole name kFWANameTime, an AV/C
// command kFWAAVCAnswerWait for its first answer (the time AV/C gives a target to answer
// or say INTERIM) and kFWAAVCFinalWait in all, over at most kFWAAVCAttempts sends.

#include "platform/firewire/FWAUserLib.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using FWAClock = std::chrono::steady_clock;
using FWADeadline = FWAClock::time_point;

constexpr std::chrono::milliseconds kFWAReadWait{100};
constexpr std::chrono::milliseconds kFWANameTime{300};
constexpr std::chrono::milliseconds kFWAAVCAnswerWait{100};
constexpr std::chrono::milliseconds kFWAAVCFinalWait{1000};
constexpr int kFWAAVCAttempts = 2;

// The configuration ROM: 1 KiB from 0xFFFFF0000400, 256 quadlets.
constexpr uint32_t kFWAROMQuadlets = 256;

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
// an empty name, so a foreign device never stops a scan. Only quadlets 0 to 255 are ever
// read, each at most once, whatever the ROM's offsets and lengths say.
FWAStatus FWAReadDeviceName(const FWAROMReader& read, std::string& name);

// The two halves of an FCP exchange with one node, apart from the bus: send writes a
// command's quadlets into the node's FCP command register; receive hands over the next
// frame some node wrote into our FCP response register, with that node's number, or fails
// (kFWAErrTimeout) once the deadline has passed.
struct FWAFCPLink {
    std::function<FWAStatus(const std::vector<uint32_t>& quadlets, FWADeadline until)> send;
    std::function<FWAStatus(FWADeadline until, uint16_t& node, std::vector<uint8_t>& frame)> receive;
};

// One AV/C command to node (its 6-bit number) and its final response, copied into
// response up to capacity (received: the bytes copied). Frames of other nodes and empty
// frames are passed over, an INTERIM answer (0x0F) waits on for the final one, and the
// waits are those above; a node that never answers gives kFWAErrTimeout.
FWAStatus FWARunAVCTransaction(const FWAFCPLink& link, uint16_t node, const uint8_t* command, uint32_t length,
                               uint8_t* response, uint32_t capacity, uint32_t& received);

// The vendor id of a device as the system's device list shows it ("0x001292"); false for
// any other text.
bool FWAParseVendorText(const char* text, uint32_t& vendorId);

// An errno value of a failed call on the bus as an FWA status; 0 gives kFWAErrIO (the
// call failed without saying why).
FWAStatus FWAStatusFromErrno(int error);

// Bus indexes of the real bus: 64 node positions per FireWire controller.
constexpr uint16_t kFWANodesPerPort = 64;
inline uint16_t FWAIndexFor(int port, int node) { return static_cast<uint16_t>(port * kFWANodesPerPort + node); }
