#pragma once
// Devices coming and going on the FireWire bus in use, as a file descriptor that a run
// loop can wait on: Linux's device manager (udev) reports them for the real bus, the
// simulated bus raises them itself when a test or its owner plugs or pulls a device.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FWABusEvent {
    enum class Kind { Arrived, Removed };
    Kind kind = Kind::Arrived;
    uint32_t vendorId = 0;   // the node's vendor id from its configuration ROM
    std::string device;      // names the device on its bus ("fw1", "sim:2")
};

class FWAMonitor {
public:
    virtual ~FWAMonitor() = default;
    // Readable while events wait; never closed by the caller.
    virtual int Fd() const = 0;
    // Takes every event that waits, oldest first; never blocks.
    virtual std::vector<FWABusEvent> TakeEvents() = 0;
    // An arrival for each device there now: what a watcher that starts late has missed.
    virtual std::vector<FWABusEvent> PresentDevices() = 0;
};

// Watches the bus in use (FWACurrentBusKind); null when the system gives no way to.
std::unique_ptr<FWAMonitor> FWAOpenMonitor();
