#pragma once
// The simulated FireWire bus: devices with a name and a vendor id, each answering AV/C
// commands through a responder, a log of every frame a device received, failures to
// inject into the next calls, and a count of references opened and not closed. Plugging
// and pulling devices raises the events that FWAOpenMonitor reports.
//
// It starts with the devices of the file that ORV_FW_SIM_CONFIG names, else with the
// built-in bus: "V905 Studio" (vendor 0x1292), "FireWire Disk" (another vendor) and
// "V905 Stage" (vendor 0x1292), in this bus order. A file that cannot be read or does not
// parse, anything that is not a regular file (a folder, a pipe, /dev/zero) and a file
// over 1 MiB are reported on standard error and the built-in bus is used.
//
// The file: lines of "key = value"; blank lines and lines starting with '#' are skipped;
// each "[device]" line adds one device, described by the keys after it. Values may carry
// "\\" and "\xHH" escapes; numbers are decimal or hexadecimal after "0x".
//
//   [device]
//   name     = V905 Studio     required, 1 to 255 bytes
//   vendor   = 0x1292          24-bit vendor id, default 0x1292
//   response = 0x09            the AV/C response code it answers with, default 0x09
//                              (ACCEPTED); 0x0A REJECTED, 0x08 NOT IMPLEMENTED
//   namedelay = 177            milliseconds it takes to tell its name, default 0, at
//                              most 10000; a read ends early when its reference is
//                              closed or the device leaves the bus
//
// A file with no "[device]" describes an empty bus; at most 128 devices.

#include "platform/firewire/FWABackend.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

constexpr uint32_t kFWACardVendorId = 0x1292;
constexpr uint8_t kAVCResponseAccepted = 0x09;

struct FWASimDevice {
    std::string name;
    uint32_t vendorId = kFWACardVendorId;
    uint8_t responseCode = kAVCResponseAccepted;
    // How long the device takes to tell its name, as a slow node reading its configuration
    // ROM out quadlet by quadlet does.
    std::chrono::milliseconds nameDelay{0};
};

// One frame a device received, in the order sent.
struct FWASimFrame {
    uint16_t index = 0;          // the device's bus index
    std::string device;          // its name
    std::vector<uint8_t> bytes;
};

// Answers one command: fills response and returns kFWANoErr, or returns a failure.
using FWASimResponder = std::function<FWAStatus(const std::vector<uint8_t>& command,
                                                std::vector<uint8_t>& response)>;

enum class FWASimCall { CountDevices, Open, GetDeviceName, ExecuteAVC };

class FWASimBus : public FWABackend {
public:
    // The process's simulated bus, set up from the environment at first use.
    static FWASimBus& Instance();

    static std::vector<FWASimDevice> DefaultDevices();
    // The devices of the file ORV_FW_SIM_CONFIG names, else the default; origin says which
    // (and what was wrong with a damaged file, which is also said on standard error).
    static std::vector<FWASimDevice> DevicesFromEnvironment(std::string& origin);
    // False with "line N: problem" in error; devices is then unspecified.
    static bool ParseConfig(const std::string& text, std::vector<FWASimDevice>& devices,
                            std::string& error);

    // A bus of these devices at indexes 0, 1, ...: no events, an empty log, no failures,
    // the default responders, no references open.
    void Reset(const std::vector<FWASimDevice>& devices, const std::string& origin = "set up by hand");

    // A new device at the next free index, announced to the monitors; its index.
    uint16_t Plug(const FWASimDevice& device);
    // Takes the device off the bus and announces it; its open references then fail with
    // kFWAErrNoDevice (closing them still works). False for an index not on the bus.
    bool Unplug(uint16_t index);

    // Replaces the device's responder; a null responder restores the default, which
    // echoes the command with its first byte replaced by the device's response code.
    void SetResponder(uint16_t index, FWASimResponder responder);

    std::vector<FWASimFrame> Frames() const;
    void ClearFrames();

    // The calls of that kind after the next `skip` ones fail with status, `times` times.
    void FailNext(FWASimCall call, FWAStatus status, int skip = 0, int times = 1);

    // References opened and not yet closed, and closes of references that were not open.
    size_t OpenReferences() const;
    int BadCloses() const;

    // Called on the thread that plugs or pulls, for every event; returns an id for
    // RemoveListener, after which the listener is never called again.
    int AddListener(std::function<void(const FWABusEvent&)> listener);
    void RemoveListener(int id);

    // An arrival for each device on the bus now.
    std::vector<FWABusEvent> PresentDevices() const;

    FWAStatus CountDevices(uint16_t* indexes, uint16_t& count) override;
    FWAStatus Open(uint16_t index, FWARef& ref) override;
    FWAStatus GetDeviceName(FWARef ref, std::string& name) override;
    FWAStatus ExecuteAVC(FWARef ref, const std::vector<uint8_t>& command, uint8_t* response, uint32_t capacity,
                         uint32_t& received) override;
    FWAStatus Close(FWARef ref) override;
    std::unique_ptr<FWAMonitor> OpenMonitor() override;
    std::string Describe() override;

private:
    FWASimBus();

    struct Slot {
        FWASimDevice device;
        bool present = true;
        FWASimResponder responder;
    };
    struct Failure {
        FWASimCall call;
        FWAStatus status;
        int skip;
        int times;
    };

    // Under m_Lock: the injected status for this call, or kFWANoErr.
    FWAStatus TakeFailure(FWASimCall call);
    // Under m_Lock: the slot an open reference points at, with the status when unusable.
    Slot* SlotFor(FWARef ref, FWAStatus& status);
    void Announce(const FWABusEvent& event);
    static FWABusEvent EventFor(FWABusEvent::Kind kind, uint16_t index, const Slot& slot);

    mutable std::mutex m_Lock;
    // Told when a reference closes or a device leaves, for the reads that wait on them.
    std::condition_variable m_Changed;
    std::vector<Slot> m_Slots;
    std::vector<FWASimFrame> m_Frames;
    std::vector<Failure> m_Failures;
    FWARefTable<uint16_t> m_Refs{1};
    int m_BadCloses = 0;
    std::string m_Origin;

    // Its own lock, never held with m_Lock: listeners run under it.
    std::mutex m_ListenerLock;
    std::vector<std::pair<int, std::function<void(const FWABusEvent&)>>> m_Listeners;
    int m_NextListener = 0;
};
