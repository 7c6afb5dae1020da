#pragma once
// What the real bus asks of the system's FireWire stack: the controllers, the nodes on
// each, quadlet reads and FCP frames. The real bus stands on Linux's stack
// (FWALinuxStack); a test puts a stack of its own under it to play a node that answers
// wrongly, late or never, and no FireWire hardware is needed.
//
// Every call that waits for a node takes a deadline and returns kFWAErrTimeout once it has
// passed; none waits longer.

#include "platform/firewire/FWAWire.h"

#include <memory>
#include <vector>

// One open handle on a controller. Not shared between threads: the real bus gives each
// reference its own and serialises the calls on it.
class FWARawPort {
public:
    virtual ~FWARawPort() = default;

    // Nodes on the controller's bus (the controller's own included), or -1.
    virtual int NodeCount() = 0;
    // The controller's own node number.
    virtual int LocalNode() = 0;
    // The quadlet at address of node (bus-local id 0xFFC0 | number), in host order.
    virtual FWAStatus ReadQuadlet(uint16_t nodeId, uint64_t address, uint32_t& quadlet, FWADeadline until) = 0;
    // The two halves of FWAFCPLink for this port and node.
    virtual FWAStatus SendFCP(uint16_t nodeId, const std::vector<uint32_t>& quadlets, FWADeadline until) = 0;
    virtual FWAStatus ReceiveFCP(FWADeadline until, uint16_t& nodeId, std::vector<uint8_t>& frame) = 0;
};

class FWARawStack {
public:
    virtual ~FWARawStack() = default;

    // How many controllers the system has.
    virtual FWAStatus CountPorts(int& ports) = 0;
    virtual FWAStatus OpenPort(int port, std::unique_ptr<FWARawPort>& out) = 0;
};

// Linux's FireWire stack through libraw1394.
std::shared_ptr<FWARawStack> FWALinuxStack();
