#pragma once
// The FireWire audio user library the panel was written against: it lists the audio
// devices on the bus, names them and carries AV/C commands to them. Two buses stand
// behind the five calls: Linux's own FireWire stack, and a simulated bus for machines
// without the hardware (and for tests).
//
// Which bus: the environment variable ORV_FW_BUS says "sim" or "real"; without it (or with
// another value, which is reported on standard error) the real bus is used when the system
// has FireWire devices, else the simulated one. The choice is made at the first call and
// FWABusDescription() names it for the program's log.
//
// References are opaque numbers, never pointers to live records: a reference that was
// closed, or that another bus handed out, is refused with kFWAErrBadRef.

#include <cstdint>
#include <string>

struct OpaqueFWARef;
using FWARef = OpaqueFWARef*;
using FWAStatus = int32_t;

constexpr FWAStatus kFWANoErr = 0;
constexpr FWAStatus kFWAErrParam = -50;       // a null pointer or an index never handed out
constexpr FWAStatus kFWAErrNoMemory = -108;
constexpr FWAStatus kFWAErrNoDevice = -5001;  // the device left the bus
constexpr FWAStatus kFWAErrNoAccess = -5002;  // the system refused us the bus
constexpr FWAStatus kFWAErrBusReset = -5003;  // the bus was reset under the request: try again
constexpr FWAStatus kFWAErrTimeout = -5004;   // no answer from the device
constexpr FWAStatus kFWAErrIO = -5005;        // any other failure of the transaction
constexpr FWAStatus kFWAErrBadRef = -5006;
constexpr FWAStatus kFWAErrNoBus = -5007;     // no FireWire controller to talk through

// FWACountDevices never writes more indexes than this; FWAGetDeviceName writes at most
// this many bytes, the terminating zero included.
constexpr uint16_t kFWAMaxDevices = 128;
constexpr size_t kFWANameSize = 256;

// Fills indexes (room for kFWAMaxDevices) with the bus index of each device present and
// *count with how many there are.
FWAStatus FWACountDevices(uint16_t* indexes, uint16_t* count);
FWAStatus FWAOpen(uint16_t index, FWARef* ref);
// The device's name, zero-terminated; an empty text for a device that names itself not.
FWAStatus FWAGetDeviceName(FWARef ref, char* name);
// Sends one AV/C command and waits for the final response. *responseLength carries the
// capacity of response in and the bytes received out (0 on failure).
FWAStatus FWAExecuteAVC(FWARef ref, const uint8_t* command, uint32_t commandLength,
                        uint8_t* response, uint32_t* responseLength);
FWAStatus FWAClose(FWARef ref);

// ---- The bus in use ----------------------------------------------------------------------

enum class FWABusKind { Simulated, Real };

// The choice for the value of ORV_FW_BUS (null when unset) on a system that has, or has
// not, FireWire devices. An unknown value chooses as if unset and sets *unknown.
FWABusKind FWAChooseBusKind(const char* requested, bool systemHasFireWire, bool* unknown = nullptr);
// True when the folder (the system's list of FireWire devices) lists any device.
bool FWASystemHasFireWire(const char* devicesFolder = "/sys/bus/firewire/devices");

// The bus in use, chosen at the first call of any FWA function unless selected before.
FWABusKind FWACurrentBusKind();
// Makes the bus the one in use from now on; references of the other stay with it.
void FWASelectBus(FWABusKind kind);
// One line naming the bus in use, for the log ("simulated bus, 3 devices (built-in)", ...).
std::string FWABusDescription();
