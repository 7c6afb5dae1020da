/*
 * Lists and opens the remote nodes of every controller that the current stack reports, and reads
 * their names and runs AV/C transactions on them. Each open reference gets a fresh port handle,
 * shared with its table record. A call copies the record under m_Lock, releases that lock, then
 * waits under the port's own lock, so a Close during the wait only drops the table's share.
 */
#include "platform/firewire/FWARawBus.h"

#include "platform/firewire/FWAUdevMonitor.h"

#include <algorithm>

namespace {

constexpr int kMaxPorts = 16;
// OR-ed with a node number to make the node's bus-local id: node 2 gives 0xFFC2.
constexpr uint16_t kLocalBus = 0xFFC0;
constexpr uint64_t kConfigROM = 0xFFFFF0000400ull;

}  // namespace

FWABackend& FWARealBackend()
{
    return FWARawBus::Instance();
}

FWARawBus& FWARawBus::Instance()
{
    static FWARawBus* bus = new FWARawBus(FWALinuxStack());  // never destroyed, like the simulated bus
    return *bus;
}

FWARawBus::FWARawBus(std::shared_ptr<FWARawStack> stack) : m_Stack(std::move(stack)) {}

FWARawBus::~FWARawBus()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Refs.Clear();
}

std::shared_ptr<FWARawStack> FWARawBus::SetStack(std::shared_ptr<FWARawStack> stack)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    std::swap(stack, m_Stack);
    return stack;
}

std::shared_ptr<FWARawStack> FWARawBus::Stack()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Stack;
}

bool FWARawBus::Find(FWARef ref, Node& node)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const Node* found = m_Refs.Find(ref);
    if (!found)
        return false;
    node = *found;
    return true;
}

FWAStatus FWARawBus::CountDevices(uint16_t* indexes, uint16_t& count)
{
    // Taken as a copy, so that a SetStack meanwhile cannot free the stack that this count walks.
    const std::shared_ptr<FWARawStack> stack = Stack();
    int ports = 0;
    if (FWAStatus status = stack->CountPorts(ports))
        return status;
    uint16_t found = 0;
    for (int port = 0; port < std::min(ports, kMaxPorts); ++port) {
        std::unique_ptr<FWARawPort> handle;
        if (FWAStatus status = stack->OpenPort(port, handle))
            return status;
        const int nodes = handle->NodeCount();
        const int local = handle->LocalNode();
        // The local controller's node is skipped, and node numbers stop one short of
        // kFWANodesPerPort.
        for (int node = 0; node < nodes && node < kFWANodesPerPort - 1; ++node) {
            if (node == local)
                continue;
            // Nodes past kFWAMaxDevices are still counted, so count can exceed the number of
            // indexes written.
            if (found < kFWAMaxDevices)
                indexes[found] = FWAIndexFor(port, node);
            ++found;
        }
    }
    count = found;
    return kFWANoErr;
}

FWAStatus FWARawBus::Open(uint16_t index, FWARef& ref)
{
    // Splits the index as port * kFWANodesPerPort + node.
    const int port = index / kFWANodesPerPort;
    const int node = index % kFWANodesPerPort;
    auto opened = std::make_shared<Port>();
    if (FWAStatus status = Stack()->OpenPort(port, opened->raw))
        return status;
    // A node past the port's count is refused, and the fresh handle is dropped on return.
    if (node >= opened->raw->NodeCount())
        return kFWAErrNoDevice;
    // The table lock is taken only once the port is open, never around the stack's calls.
    std::lock_guard<std::mutex> hold(m_Lock);
    ref = m_Refs.Add(Node{opened, static_cast<uint16_t>(kLocalBus | node)});
    return kFWANoErr;
}

FWAStatus FWARawBus::GetDeviceName(FWARef ref, std::string& name)
{
    Node node;
    if (!Find(ref, node))
        return kFWAErrBadRef;
    std::lock_guard<std::mutex> hold(node.port->lock);
    // One deadline covers the whole name. Each quadlet read waits at most kFWAReadWait and never
    // past that deadline, so when less than kFWAReadWait is left, a read gets only what remains.
    const FWADeadline end = FWAClock::now() + kFWANameTime;
    FWARawPort& port = *node.port->raw;
    const FWAROMReader read = [&](uint32_t index, uint32_t& quadlet) {
        const FWADeadline now = FWAClock::now();
        if (now >= end)
            return kFWAErrTimeout;
        return port.ReadQuadlet(node.nodeId, kConfigROM + 4ull * index, quadlet, std::min(end, now + kFWAReadWait));
    };
    return FWAReadDeviceName(read, name);
}

FWAStatus FWARawBus::ExecuteAVC(FWARef ref, const std::vector<uint8_t>& command, uint8_t* response,
                                uint32_t capacity, uint32_t& received)
{
    Node node;
    if (!Find(ref, node))
        return kFWAErrBadRef;
    std::lock_guard<std::mutex> hold(node.port->lock);
    FWARawPort& port = *node.port->raw;
    const uint16_t nodeId = node.nodeId;
    // The lambdas borrow port by reference; the held port lock and the Node copy keep it alive for
    // the transaction.
    const FWAFCPLink link{
        [&](const std::vector<uint32_t>& quadlets, FWADeadline until) { return port.SendFCP(nodeId, quadlets, until); },
        [&](FWADeadline until, uint16_t& from, std::vector<uint8_t>& frame) {
            return port.ReceiveFCP(until, from, frame);
        },
    };
    return FWARunAVCTransaction(link, nodeId, command.data(), static_cast<uint32_t>(command.size()), response,
                                capacity, received);
}

FWAStatus FWARawBus::Close(FWARef ref)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // An unknown, stale or already closed reference gives kFWAErrBadRef, so a second Close fails.
    return m_Refs.Remove(ref) ? kFWANoErr : kFWAErrBadRef;
}

std::unique_ptr<FWAMonitor> FWARawBus::OpenMonitor()
{
    return FWAUdevMonitor::Open();
}

std::string FWARawBus::Describe()
{
    int ports = 0;
    const FWAStatus status = Stack()->CountPorts(ports);
    if (status)
        return "Linux FireWire stack, not reachable (status " + std::to_string(status) + ")";
    return "Linux FireWire stack, " + std::to_string(ports) + (ports == 1 ? " controller" : " controllers");
}
