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
// The devices are asked for their names on a thread of its own (FWDeviceProbe): a device
// may take seconds to answer, and the window must not wait for it. Each call of
// IdleScanFWBus, on the main thread, takes what the probe has found since the last call
// into the device list, which only the main thread touches, and hands the probe its next
// job. A device that cannot be opened or does not tell its name is skipped and the scan
// goes on with the others. A skipped device is asked again only rarely: 5 s later, then
// after twice as long each time, at most every 60 s. A bus reset under the scan starts it
// again.
//
// The clock-source commands go out on a thread of their own (FWClockSender): the calls
// that send them only hand the kept cards over and return.

#include "apps/orvpanel/FWAudioDevice.h"
#include "apps/orvpanel/FWClockSender.h"
#include "apps/orvpanel/FWDeviceProbe.h"
#include "apps/orvpanel/FWRemoveThread.h"
#include "foundation/ObjectArray.h"

#include <atomic>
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
    FWDeviceManager();
    // Stops and waits for the removal thread and the probe (a name read under way is cut
    // short), then closes and deletes every device.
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
    // Takes what the probe found, then starts the scan wanted or, with none wanted, asks the
    // skipped devices whose time has come again. Never waits for a device. True when
    // nothing had to be done or the scan completed; false when it failed or is not finished
    // yet, and goes on at the next call.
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

    bool RescanNeeded() const { return m_RescanNeeded.load() || m_Job == Job::Scan; }
    // True while the probe has a job whose end IdleScanFWBus has not yet taken.
    bool Probing() const { return m_Job != Job::None; }
    // True while the scan pulses have work: a scan wanted or under way, devices being
    // asked again, or skipped devices to ask again later.
    bool WantsPulses() const { return RescanNeeded() || m_Job != Job::None || !m_Skipped.empty(); }
    // Bus indexes of the devices skipped because they did not answer.
    std::vector<uint16_t> SkippedDevices() const;
    const ObjectArray<FWAudioDevice>& GetDevices() const { return m_Devices; }
    FWRemoveThread& GetRemoveThread() { return m_RemoveThread; }

private:
    enum class Job { None, Scan, Retry };
    // A device that did not answer, and when to ask it again (XGetTicks).
    struct Skipped {
        uint32_t nextTry = 0;
        uint32_t wait = 0;
    };

    void StartScan();
    void RetrySkipped();
    // Takes what the probe found into the list; true when a scan completed.
    bool TakeFindings();
    // True when the finding ends the job.
    bool Apply(FWDeviceProbe::Finding& finding);
    void Skip(uint16_t index);
    void Answered(uint16_t index);
    bool SendClockFrame(const unsigned char (&frame)[3], const char* name);

    FWRemoveThread m_RemoveThread;
    std::atomic<bool> m_RescanNeeded;
    std::mutex m_HookLock;
    std::function<void()> m_RescanHook; // under m_HookLock
    // The rest is the main thread's.
    ObjectArray<FWAudioDevice> m_Devices;
    std::vector<uint16_t> m_Indexes;  // the last enumeration
    Job m_Job = Job::None;            // the probe's job under way
    std::map<uint16_t, Skipped> m_Skipped;  // by bus index
    bool m_NewCards = false;
    FWDeviceProbe m_Probe;
    // Declared last, so the first member to go: its thread stops before the rest does.
    FWClockSender m_ClockSender;
};
