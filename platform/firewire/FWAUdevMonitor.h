#pragma once
// Arrival and removal of FireWire nodes on the real bus, from the system's device manager
// (udev, subsystem "firewire"). Only nodes count, not the units inside them ("fw1", not
// "fw1.0"). A node's vendor id is read when it arrives and remembered, because a node
// that has gone can no longer be asked.

#include "platform/firewire/FWAMonitor.h"

#include <map>

struct udev;
struct udev_monitor;
struct udev_device;

class FWAUdevMonitor : public FWAMonitor {
public:
    // Null when the device manager cannot be reached.
    static std::unique_ptr<FWAMonitor> Open();
    ~FWAUdevMonitor() override;

    int Fd() const override;
    std::vector<FWABusEvent> TakeEvents() override;
    std::vector<FWABusEvent> PresentDevices() override;

    // True for a node's name ("fw1"), false for a unit ("fw1.0") or anything else.
    static bool IsNodeName(const char* sysname);

private:
    FWAUdevMonitor(udev* context, udev_monitor* monitor);
    // The node's event, or false when the device is not a node.
    bool EventFor(udev_device* device, FWABusEvent::Kind kind, FWABusEvent& event);

    udev* m_Context;
    udev_monitor* m_Monitor;
    std::map<std::string, uint32_t> m_Vendors;  // syspath -> vendor id of nodes seen
};
