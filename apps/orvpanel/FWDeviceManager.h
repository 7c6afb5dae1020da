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
//
// The scan runs on the main thread, so no device may hold it up. One call asks devices
// for about kScanBudget and then gives the window its turn, going on at the next call,
// however quickly or slowly the devices answer. A device that cannot be opened or does
// not tell its name (each read waits a bounded time, see FWAWire.h) is skipped and the
// scan goes on with the others, after the window's turn. A skipped device is asked again
// only rarely: 5 s later, then after twice as long each time, at most every 60 s. A bus
// reset under the scan starts it again at the next call.
//
// The clock-source commands go out on a thread of their own (FWClockSender): the calls
// that send them only hand the kept cards over and return.

#include "apps/orvpanel/FWAudioDevice.h"
#include "apps/orvpanel/FWClockSender.h"
#include "apps/orvpanel/FWRemoveThread.h"
#include "foundation/ObjectArray.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

// Closes each device's reference, then deletes the device; the list is then empty.
template <>
void ObjectArray<FWAudioDevice>::DeleteAllMembers();

class FWDeviceManager
{
public:
    // How long one call of IdleScanFWBus goes on asking devices before it gives the window
    // its turn (one device may take longer: its own reads are bounded, see FWAWire.h).
    static constexpr std::chrono::milliseconds kScanBudget{10};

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
    // True when nothing had to be done or the scan completed; false when it failed or is
    // not finished yet, and goes on at the next call. With no scan wanted, the skipped
    // devices whose time has come are asked again.
    bool IdleScanFWBus();
    // Hand the clock-source command for every kept card to the sending thread; false when
    // there is none.
    bool SetInternalSync();
    bool SetExternalSync();
    // True while clock-source commands wait or are being sent.
    bool ClockCommandsPending() const { return m_ClockSender.Busy(); }
    // True once after a card was kept, whether by a scan or by a skipped device that
    // answers again: the cards then want the clock source.
    bool TakeNewCards();

    bool RescanNeeded() const { return m_RescanNeeded.load() || m_Scanning; }
    // Bus indexes of the devices skipped because they did not answer.
    std::vector<uint16_t> SkippedDevices() const;
    const ObjectArray<FWAudioDevice>& GetDevices() const { return m_Devices; }
    FWRemoveThread& GetRemoveThread() { return m_RemoveThread; }

private:
    enum class Probe { Kept, NotACard, Unanswered, BusReset };
    // A device that did not answer, and when to ask it again (XGetTicks).
    struct Skipped {
        uint32_t nextTry = 0;
        uint32_t wait = 0;
    };

    bool StartScan();
    bool ContinueScan();
    bool RetrySkipped();
    // Opens the device at bus index and keeps it at position when it is a card.
    Probe ProbeDevice(int32_t position, uint16_t index);
    void Skip(uint16_t index);
    bool SendClockFrame(const unsigned char (&frame)[3], const char* name);

    FWRemoveThread m_RemoveThread;
    std::atomic<bool> m_RescanNeeded;
    std::mutex m_HookLock;
    std::function<void()> m_RescanHook; // under m_HookLock
    ObjectArray<FWAudioDevice> m_Devices;  // touched on the main thread only
    // The last enumeration, and how far the running scan has come through it.
    std::vector<uint16_t> m_Indexes;
    size_t m_NextPosition = 0;
    bool m_Scanning = false;
    std::map<uint16_t, Skipped> m_Skipped;  // by bus index
    bool m_NewCards = false;
    // Declared last, so the first member to go: its thread stops before the rest does.
    FWClockSender m_ClockSender;
};
