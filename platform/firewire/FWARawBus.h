#pragma once
// The real bus: every remote node of every FireWire controller is a device; the
// controller's own node is not. It stands on a FWARawStack: Linux's FireWire stack
// through libraw1394, or a test's stand-in. Each open reference holds its own handle on
// the node's controller (the FCP responses of a transaction arrive on the handle that
// asked), and a node's reads and commands wait on that handle alone: the bus's own lock
// only guards its table of references, never a wait for a node.

#include "platform/firewire/FWABackend.h"
#include "platform/firewire/FWARawStack.h"

#include <mutex>

class FWARawBus : public FWABackend {
public:
    explicit FWARawBus(std::shared_ptr<FWARawStack> stack);
    ~FWARawBus() override;

    // The process's real bus, on Linux's stack.
    static FWARawBus& Instance();

    // Puts another stack under the bus and returns the one it replaces; references opened
    // before keep the port they were opened on.
    std::shared_ptr<FWARawStack> SetStack(std::shared_ptr<FWARawStack> stack);

    FWAStatus CountDevices(uint16_t* indexes, uint16_t& count) override;
    FWAStatus Open(uint16_t index, FWARef& ref) override;
    // Gives up on a device that has not told its name within kFWANameTime.
    FWAStatus GetDeviceName(FWARef ref, std::string& name) override;
    FWAStatus ExecuteAVC(FWARef ref, const std::vector<uint8_t>& command, uint8_t* response, uint32_t capacity,
                         uint32_t& received) override;
    FWAStatus Close(FWARef ref) override;
    std::unique_ptr<FWAMonitor> OpenMonitor() override;
    std::string Describe() override;

private:
    // A reference's handle; a call that waits for the node holds its lock, and a close
    // while it waits only drops the reference: the handle goes when the call is done.
    struct Port {
        std::mutex lock;
        std::unique_ptr<FWARawPort> raw;
    };
    struct Node {
        std::shared_ptr<Port> port;
        uint16_t nodeId = 0;  // bus-local id, 0xFFC0 | node number
    };

    std::shared_ptr<FWARawStack> Stack();
    // A copy of the reference's record, or false when it is not open.
    bool Find(FWARef ref, Node& node);

    std::mutex m_Lock;
    std::shared_ptr<FWARawStack> m_Stack;  // under m_Lock
    FWARefTable<Node> m_Refs{0};           // under m_Lock
};
