#pragma once
// Process-wide news of device interfaces coming and going. The simulated driver announces
// a card's interface when it is plugged in or pulled out; the window side subscribes per
// interface class and turns the news into WM_DEVICECHANGE messages for its windows.

#include "WinTypes.h"

#include <functional>
#include <string>

enum class DeviceChange {
    Arrival,  // DBT_DEVICEARRIVAL
    Removal   // DBT_DEVICEREMOVECOMPLETE
};

struct DeviceInterfaceEvent {
    GUID interfaceClass;
    std::string devicePath;  // e.g. "\\?\1394#...#{class}"; never empty
    DeviceChange change;

    DWORD BroadcastCode() const
    {
        return change == DeviceChange::Arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE;
    }
};

class DeviceNotify {
public:
    using Listener = std::function<void(const DeviceInterfaceEvent&)>;

    // Subscribes to the events of one interface class; returns a non-zero id. The listener
    // is called on the thread that announces, never under the registry's lock, so it may
    // post messages or even subscribe and unsubscribe.
    static int AddListener(const GUID& interfaceClass, Listener listener);

    // After this returns the listener is not running and will not be called again (when
    // called from inside the listener itself, it only will not be called again).
    static void RemoveListener(int id);

    // Calls every listener of the event's class, in the order they subscribed.
    static void Announce(const DeviceInterfaceEvent& event);

    // Text form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in lower case, and its parser
    // (upper or lower case hex, braces required). The parser returns false on bad text.
    static std::string GuidToString(const GUID& guid);
    static bool GuidFromString(const std::string& text, GUID& guid);
};
