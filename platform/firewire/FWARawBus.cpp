#include "platform/firewire/FWARawBus.h"

#include "platform/firewire/FWAUdevMonitor.h"
#include "platform/firewire/FWAWire.h"

#include <libavc1394/avc1394.h>
#include <libraw1394/csr.h>
#include <libraw1394/raw1394.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kMaxPorts = 16;
constexpr int kAVCRetries = 2;
constexpr uint16_t kLocalBus = 0xFFC0;

// The status of the call that just failed.
FWAStatus LastError()
{
    return FWAStatusFromErrno(errno);
}

// How many controllers the system has, or a failure.
FWAStatus CountPorts(int& ports)
{
    raw1394handle_t probe = raw1394_new_handle();
    if (!probe)
        return errno == ENOENT ? kFWAErrNoBus : LastError();
    raw1394_portinfo info[kMaxPorts];
    ports = raw1394_get_port_info(probe, info, kMaxPorts);
    const FWAStatus status = ports < 0 ? LastError() : kFWANoErr;
    raw1394_destroy_handle(probe);
    return status;
}

}  // namespace

FWABackend& FWARealBackend()
{
    static FWARawBus* bus = new FWARawBus;  // never destroyed, like the simulated bus
    return *bus;
}

FWARawBus::~FWARawBus()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Refs.Clear();
}

FWARawBus::Node* FWARawBus::Find(FWARef ref)
{
    return m_Refs.Find(ref);
}

FWAStatus FWARawBus::CountDevices(uint16_t* indexes, uint16_t& count)
{
    int ports = 0;
    if (FWAStatus status = CountPorts(ports))
        return status;
    uint16_t found = 0;
    for (int port = 0; port < std::min(ports, kMaxPorts); ++port) {
        raw1394handle_t handle = raw1394_new_handle_on_port(port);
        if (!handle)
            return LastError();
        const int nodes = raw1394_get_nodecount(handle);
        const int local = raw1394_get_local_id(handle) & 0x3F;
        raw1394_destroy_handle(handle);
        for (int node = 0; node < nodes && node < kFWANodesPerPort - 1; ++node) {
            if (node == local)
                continue;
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
    const int port = index / kFWANodesPerPort;
    const int node = index % kFWANodesPerPort;
    raw1394handle_t handle = raw1394_new_handle_on_port(port);
    if (!handle)
        return LastError();
    if (node >= raw1394_get_nodecount(handle)) {
        raw1394_destroy_handle(handle);
        return kFWAErrNoDevice;
    }
    std::lock_guard<std::mutex> hold(m_Lock);
    ref = m_Refs.Add(Node{handle, static_cast<uint16_t>(kLocalBus | node)});
    return kFWANoErr;
}

FWAStatus FWARawBus::GetDeviceName(FWARef ref, std::string& name)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    Node* node = Find(ref);
    if (!node)
        return kFWAErrBadRef;
    // Quadlets come off the bus most significant byte first.
    const FWAROMReader read = [node](uint32_t index, uint32_t& quadlet) {
        quadlet_t raw = 0;
        const nodeaddr_t address = CSR_REGISTER_BASE + CSR_CONFIG_ROM + 4ull * index;
        if (raw1394_read(node->handle, node->nodeId, address, 4, &raw) != 0)
            return LastError();
        uint8_t bytes[4];
        std::memcpy(bytes, &raw, 4);
        quadlet = FWAQuadletFromBus(bytes);
        return kFWANoErr;
    };
    return FWAReadDeviceName(read, name);
}

FWAStatus FWARawBus::ExecuteAVC(FWARef ref, const std::vector<uint8_t>& command, uint8_t* response,
                                uint32_t capacity, uint32_t& received)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    Node* node = Find(ref);
    if (!node)
        return kFWAErrBadRef;
    std::vector<uint32_t> request = FWAFrameToQuadlets(command.data(), static_cast<uint32_t>(command.size()));
    unsigned int quadlets = 0;
    errno = 0;
    // Waits for the final response: an INTERIM one is followed by the real answer.
    quadlet_t* answer = avc1394_transaction_block2(node->handle, node->nodeId, request.data(),
                                                   static_cast<int>(request.size()), &quadlets, kAVCRetries);
    if (!answer)
        return errno ? LastError() : kFWAErrTimeout;
    received = FWAQuadletsToFrame(answer, quadlets, response, capacity);
    avc1394_transaction_block_close(node->handle);
    return kFWANoErr;
}

FWAStatus FWARawBus::Close(FWARef ref)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    Node* node = Find(ref);
    if (!node)
        return kFWAErrBadRef;
    raw1394_destroy_handle(node->handle);
    m_Refs.Remove(ref);
    return kFWANoErr;
}

std::unique_ptr<FWAMonitor> FWARawBus::OpenMonitor()
{
    return FWAUdevMonitor::Open();
}

std::string FWARawBus::Describe()
{
    int ports = 0;
    const FWAStatus status = CountPorts(ports);
    if (status)
        return "Linux FireWire stack, not reachable (status " + std::to_string(status) + ")";
    return "Linux FireWire stack, " + std::to_string(ports) + (ports == 1 ? " controller" : " controllers");
}
