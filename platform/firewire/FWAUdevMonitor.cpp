/*
 * Watches the system's device manager for FireWire nodes through libudev. Open creates a context
 * and a netlink monitor filtered to the firewire subsystem, whose descriptor a run loop waits on.
 * TakeEvents and PresentDevices pass each device through EventFor, which keeps only nodes and
 * turns them into Arrived or Removed events. EventFor remembers each arriving node's vendor by
 * syspath, so calling PresentDevices also records the vendors of nodes that were already present,
 * for when they are removed.
 */
#include "platform/firewire/FWAUdevMonitor.h"

#include "platform/firewire/FWAWire.h"

#include <libudev.h>

#include <cstring>

std::unique_ptr<FWAMonitor> FWAUdevMonitor::Open()
{
    udev* context = udev_new();
    if (!context)
        return nullptr;
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    // A failure at any step undoes what was made, so Open returns either a monitor that is
    // receiving or null.
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "firewire", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::unique_ptr<FWAMonitor>(new FWAUdevMonitor(context, monitor));
}

FWAUdevMonitor::FWAUdevMonitor(udev* context, udev_monitor* monitor) : m_Context(context), m_Monitor(monitor) {}

FWAUdevMonitor::~FWAUdevMonitor()
{
    udev_monitor_unref(m_Monitor);
    udev_unref(m_Context);
}

int FWAUdevMonitor::Fd() const
{
    return udev_monitor_get_fd(m_Monitor);
}

bool FWAUdevMonitor::IsNodeName(const char* sysname)
{
    // "fw12" passes; "fw" fails on its empty tail, "fw1.0" on the '.', and "fwx" on the 'x'.
    if (!sysname || std::strncmp(sysname, "fw", 2) != 0 || !sysname[2])
        return false;
    for (const char* p = sysname + 2; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
    }
    return true;
}

bool FWAUdevMonitor::EventFor(udev_device* device, FWABusEvent::Kind kind, FWABusEvent& event)
{
    if (!IsNodeName(udev_device_get_sysname(device)))
        return false;
    const char* path = udev_device_get_syspath(device);
    if (!path)
        return false;
    event.kind = kind;
    event.device = udev_device_get_sysname(device);
    // A vendor attribute that is missing or does not parse is stored and reported as 0.
    if (kind == FWABusEvent::Kind::Arrived) {
        uint32_t vendor = 0;
        if (!FWAParseVendorText(udev_device_get_sysattr_value(device, "vendor"), vendor))
            vendor = 0;
        m_Vendors[path] = vendor;
        event.vendorId = vendor;
    } else {
        // A removal takes the vendor remembered at arrival and forgets it; a node never seen
        // arriving, through an event or PresentDevices, reports vendor 0.
        auto it = m_Vendors.find(path);
        event.vendorId = it == m_Vendors.end() ? 0 : it->second;
        if (it != m_Vendors.end())
            m_Vendors.erase(it);
    }
    return true;
}

std::vector<FWABusEvent> FWAUdevMonitor::TakeEvents()
{
    std::vector<FWABusEvent> events;
    // Drains every device queued on the monitor now; actions other than add and remove, and units
    // such as fw1.0, are dropped after being released.
    while (udev_device* device = udev_monitor_receive_device(m_Monitor)) {
        const char* action = udev_device_get_action(device);
        FWABusEvent event;
        bool known = false;
        if (action && std::strcmp(action, "add") == 0)
            known = EventFor(device, FWABusEvent::Kind::Arrived, event);
        else if (action && std::strcmp(action, "remove") == 0)
            known = EventFor(device, FWABusEvent::Kind::Removed, event);
        if (known)
            events.push_back(event);
        udev_device_unref(device);
    }
    return events;
}

std::vector<FWABusEvent> FWAUdevMonitor::PresentDevices()
{
    std::vector<FWABusEvent> events;
    udev_enumerate* list = udev_enumerate_new(m_Context);
    if (!list)
        return events;
    udev_enumerate_add_match_subsystem(list, "firewire");
    udev_enumerate_scan_devices(list);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(list)) {
        // Scanning lists units as well as nodes; EventFor filters out the units and records each
        // node's vendor as if it had just arrived.
        udev_device* device = udev_device_new_from_syspath(m_Context, udev_list_entry_get_name(entry));
        if (!device)
            continue;
        FWABusEvent event;
        if (EventFor(device, FWABusEvent::Kind::Arrived, event))
            events.push_back(event);
        udev_device_unref(device);
    }
    udev_enumerate_unref(list);
    return events;
}
