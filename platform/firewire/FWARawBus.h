#pragma once
// The real bus: Linux's FireWire stack through libraw1394, AV/C commands as FCP
// transactions through libavc1394. Every remote node of every controller is a device;
// the controller's own node is not. Each open reference holds its own handle on the
// node's controller: the FCP responses of a transaction arrive on the handle that asked.

#include "platform/firewire/FWABackend.h"

#include <mutex>

struct raw1394_handle;

class FWARawBus : public FWABackend {
public:
    FWARawBus() = default;
    ~FWARawBus() override;

    FWAStatus CountDevices(uint16_t* indexes, uint16_t& count) override;
    FWAStatus Open(uint16_t index, FWARef& ref) override;
    FWAStatus GetDeviceName(FWARef ref, std::string& name) override;
    FWAStatus ExecuteAVC(FWARef ref, const std::vector<uint8_t>& command, uint8_t* response, uint32_t capacity,
                         uint32_t& received) override;
    FWAStatus Close(FWARef ref) override;
    std::unique_ptr<FWAMonitor> OpenMonitor() override;
    std::string Describe() override;

private:
    struct Node {
        raw1394_handle* handle = nullptr;
        uint16_t nodeId = 0;  // bus-local id, 0xFFC0 | node number
    };
    // Under m_Lock: the node an open reference stands for, null when it is not open.
    Node* Find(FWARef ref);

    std::mutex m_Lock;
    FWARefTable<Node> m_Refs{0};
};
