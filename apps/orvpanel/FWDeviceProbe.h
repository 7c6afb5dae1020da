#pragma once
// Asks the devices on the FireWire bus for their names on a thread of its own. A device
// may take its time to tell its name (each read of a real node waits up to its bound, a
// simulated slow device as long as it is set to), and the window must take clicks and
// keys meanwhile, so no such read runs on the main thread.
//
// The device manager hands over one job at a time (count the bus and ask every device on
// it, or ask a few devices again) and takes what the job found at its next bus-scan pulse,
// on the main thread. A card's reference is opened here and handed over open; every other
// reference is closed here. A new job, or the probe's end, drops the job under way: the
// read in progress is cut short by closing its reference, and what the old job found and
// nobody took is closed.

#include "platform/firewire/FWAUserLib.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

class FWDeviceProbe
{
public:
    // A device to ask: its position in the manager's list and its bus index.
    struct Device {
        int32_t position = 0;
        uint16_t index = 0;
    };
    // One thing a job found, in the order found.
    struct Finding {
        enum class Kind {
            Counted,      // the bus was counted: indexes holds the enumeration
            CountFailed,  // the bus could not be counted, or has no device: the job ends
            Card,         // device is a card named name, open as ref (now the taker's)
            NotACard,     // device answered with another name
            Unanswered,   // device could not be opened or did not tell its name
            BusReset,     // the bus was reset under the job: the job ends
            Done          // the job went through every device
        };
        Kind kind = Kind::Done;
        std::vector<uint16_t> indexes;
        Device device;
        std::string name;
        FWARef ref = nullptr;
    };

    FWDeviceProbe();
    // Drops the job under way and waits for the thread.
    ~FWDeviceProbe();
    FWDeviceProbe(const FWDeviceProbe&) = delete;
    FWDeviceProbe& operator=(const FWDeviceProbe&) = delete;

    // Counts the bus and asks every device on it in bus order, but those of passOver.
    void Scan(std::set<uint16_t> passOver);
    // Asks these devices again, in this order.
    void Ask(std::vector<Device> devices);
    // What the current job found since the last call.
    std::vector<Finding> Take();

private:
    struct Job {
        bool scan = false;
        std::set<uint16_t> passOver;
        std::vector<Device> devices;
    };

    void Start(Job job);
    void Run();
    void RunJob(const Job& job, uint64_t generation);
    // Opens and names one device; no value when the job was dropped meanwhile.
    std::optional<Finding> Probe(const Device& device, uint64_t generation);
    // Adds a finding of the job `generation`; false (and the card closed) when that job
    // was dropped.
    bool Found(Finding finding, uint64_t generation);
    // Under m_Lock: drops the current job; the references to close are added to closing.
    void DropJob(std::vector<FWARef>& closing);

    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::optional<Job> m_Waiting;      // under m_Lock
    std::vector<Finding> m_Findings;   // under m_Lock
    uint64_t m_Generation = 0;         // under m_Lock: the current job's
    FWARef m_Reading = nullptr;        // under m_Lock: the reference being named
    bool m_Stop = false;               // under m_Lock
    std::thread m_Thread;
};
