#pragma once
// Finds the ORV cards on the FireWire bus and sends them the clock-source command. The
// application makes one manager, calls IdleScanFWBus at every bus-scan timer pulse (it
// scans only while a rescan is wanted) and SetInternalSync or SetExternalSync when the
// clock source changes. A device is kept when its name begins with "V905".
//
// The device list is indexed by the bus enumeration: a position whose device is not a
// card stays empty, and the clock-source command passes over it to the cards behind.
// The removal thread runs from the manager's making until its end and asks for a rescan
// whenever a card arrives or leaves.

#include "apps/orvpanel/FWAudioDevice.h"
#include "apps/orvpanel/FWRemoveThread.h"
#include "foundation/ObjectArray.h"

#include <atomic>
#include <functional>
#include <mutex>

// Closes each device's reference, then deletes the device; the list is then empty.
template <>
void ObjectArray<FWAudioDevice>::DeleteAllMembers();

class FWDeviceManager
{
public:
    FWDeviceManager();
    // Stops and waits for the removal thread, then closes and deletes every device.
    ~FWDeviceManager();
    FWDeviceManager(const FWDeviceManager&) = delete;
    FWDeviceManager& operator=(const FWDeviceManager&) = delete;

    // The one manager, or null when there is none.
    static FWDeviceManager* Instance();

    // Asks for a rescan at the next scan (any thread); it removes nothing itself. The
    // rescan hook, when set, is called after the request, on the same thread.
    void RemoveDevice();
    // Called from any thread whenever a rescan is asked for, empty to remove. A call in
    // progress may still end after a removal; the manager's end waits for it.
    void SetRescanHook(std::function<void()> hook);
    // True when nothing had to be done or the scan completed; false when it failed and
    // will be tried again at the next call.
    bool IdleScanFWBus();
    // Send the clock-source command to every kept card; false when there is none.
    bool SetInternalSync();
    bool SetExternalSync();

    bool RescanNeeded() const { return m_RescanNeeded.load(); }
    const ObjectArray<FWAudioDevice>& GetDevices() const { return m_Devices; }
    FWRemoveThread& GetRemoveThread() { return m_RemoveThread; }

private:
    bool SendClockFrame(const unsigned char (&frame)[3]);

    FWRemoveThread m_RemoveThread;
    std::atomic<bool> m_RescanNeeded;
    std::mutex m_HookLock;
    std::function<void()> m_RescanHook; // under m_HookLock
    ObjectArray<FWAudioDevice> m_Devices;  // touched on the main thread only
};
