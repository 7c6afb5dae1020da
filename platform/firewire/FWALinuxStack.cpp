// Linux's FireWire stack under the real bus, through libraw1394's asynchronous calls: a
// request is started, and the handle's events are taken only while its descriptor shows
// one before the deadline. libraw1394's own blocking calls wait for as long as the node
// and the kernel's split time-out let them, which a node chooses.

#include "platform/firewire/FWARawStack.h"

#include <libraw1394/csr.h>
#include <libraw1394/raw1394.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <list>

namespace {

constexpr int kMaxPorts = 16;
// Requests the bus has not completed, each waiting for an answer that may still come; a
// node that leaves this many unanswered gets no more until the reference is closed.
constexpr size_t kMaxUnanswered = 16;
// FCP frames kept between two looks; a node that writes more loses the rest.
constexpr size_t kMaxQueuedFrames = 64;

FWAStatus LastError()
{
    return FWAStatusFromErrno(errno);
}

class LinuxPort : public FWARawPort {
public:
    explicit LinuxPort(raw1394handle_t handle) : m_Handle(handle)
    {
        raw1394_set_userdata(m_Handle, this);
        raw1394_set_fcp_handler(m_Handle, &LinuxPort::OnFCP);
    }
    // The kernel drops the requests still open with the handle, so no late answer reaches
    // a request record after this.
    ~LinuxPort() override { raw1394_destroy_handle(m_Handle); }

    int NodeCount() override { return raw1394_get_nodecount(m_Handle); }
    int LocalNode() override { return raw1394_get_local_id(m_Handle) & 0x3F; }

    FWAStatus ReadQuadlet(uint16_t nodeId, uint64_t address, uint32_t& quadlet, FWADeadline until) override
    {
        Request* request = NewRequest(1);
        if (!request)
            return kFWAErrTimeout;
        if (raw1394_start_read(m_Handle, nodeId, address, 4, request->data.data(), request->Tag()) != 0)
            return Forget(request, LastError());
        if (FWAStatus status = Wait(*request, until))
            return status;
        uint8_t bytes[4];
        std::memcpy(bytes, request->data.data(), 4);
        quadlet = FWAQuadletFromBus(bytes);
        return Forget(request, kFWANoErr);
    }

    FWAStatus SendFCP(uint16_t nodeId, const std::vector<uint32_t>& quadlets, FWADeadline until) override
    {
        if (!m_Listening) {
            if (raw1394_start_fcp_listen(m_Handle) != 0)
                return LastError();
            m_Listening = true;
        }
        // What came in before this command answers an earlier one.
        m_Frames.clear();
        Request* request = NewRequest(quadlets.size());
        if (!request)
            return kFWAErrTimeout;
        for (size_t i = 0; i < quadlets.size(); ++i) {
            const uint8_t bytes[4] = {static_cast<uint8_t>(quadlets[i] >> 24), static_cast<uint8_t>(quadlets[i] >> 16),
                                      static_cast<uint8_t>(quadlets[i] >> 8), static_cast<uint8_t>(quadlets[i])};
            std::memcpy(&request->data[i], bytes, 4);
        }
        if (raw1394_start_write(m_Handle, nodeId, CSR_REGISTER_BASE + CSR_FCP_COMMAND, 4 * quadlets.size(),
                                request->data.data(), request->Tag()) != 0)
            return Forget(request, LastError());
        if (FWAStatus status = Wait(*request, until))
            return status;
        return Forget(request, kFWANoErr);
    }

    FWAStatus ReceiveFCP(FWADeadline until, uint16_t& nodeId, std::vector<uint8_t>& frame) override
    {
        while (m_Frames.empty()) {
            if (FWAStatus status = Iterate(until))
                return status;
        }
        nodeId = m_Frames.front().first;
        frame = std::move(m_Frames.front().second);
        m_Frames.pop_front();
        return kFWANoErr;
    }

private:
    struct Request {
        raw1394_reqhandle handle{};
        bool done = false;
        raw1394_errcode_t error = 0;
        std::vector<quadlet_t> data;

        unsigned long Tag() { return reinterpret_cast<unsigned long>(&handle); }
    };

    static int OnDone(raw1394handle_t, void* data, raw1394_errcode_t error)
    {
        auto* request = static_cast<Request*>(data);
        request->done = true;
        request->error = error;
        return 0;
    }

    static int OnFCP(raw1394handle_t handle, nodeid_t nodeId, int response, size_t length, unsigned char* data)
    {
        auto* port = static_cast<LinuxPort*>(raw1394_get_userdata(handle));
        if (port && response && port->m_Frames.size() < kMaxQueuedFrames)
            port->m_Frames.emplace_back(nodeId, std::vector<uint8_t>(data, data + length));
        return 0;
    }

    // A request record that lives until its answer came or the port goes; null when the
    // node has left too many unanswered.
    Request* NewRequest(size_t quadlets)
    {
        m_Requests.remove_if([](const std::unique_ptr<Request>& r) { return r->done; });
        if (m_Requests.size() >= kMaxUnanswered)
            return nullptr;
        m_Requests.push_back(std::make_unique<Request>());
        Request* request = m_Requests.back().get();
        request->handle.callback = &LinuxPort::OnDone;
        request->handle.data = request;
        request->data.assign(std::max<size_t>(quadlets, 1), 0);
        return request;
    }

    FWAStatus Forget(Request* request, FWAStatus status)
    {
        m_Requests.remove_if([request](const std::unique_ptr<Request>& r) { return r.get() == request; });
        return status;
    }

    // Until the request is answered; a request left waiting stays recorded, so that a late
    // answer has somewhere to go.
    FWAStatus Wait(Request& request, FWADeadline until)
    {
        while (!request.done) {
            if (FWAStatus status = Iterate(until))
                return status;
        }
        const int error = raw1394_errcode_to_errno(request.error);
        return error == 0 ? kFWANoErr : FWAStatusFromErrno(error);
    }

    // One event of the handle, if one comes before the deadline.
    FWAStatus Iterate(FWADeadline until)
    {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - FWAClock::now()).count();
            if (left <= 0)
                return kFWAErrTimeout;
            pollfd fd{raw1394_get_fd(m_Handle), POLLIN, 0};
            const int ready = poll(&fd, 1, static_cast<int>(std::min<long long>(left, 1000)));
            if (ready < 0 && errno != EINTR)
                return LastError();
            if (ready > 0) {
                if (raw1394_loop_iterate(m_Handle) != 0 && errno != EINTR && errno != EAGAIN)
                    return LastError();
                return kFWANoErr;
            }
        }
    }

    raw1394handle_t m_Handle;
    bool m_Listening = false;
    std::list<std::unique_ptr<Request>> m_Requests;
    std::deque<std::pair<uint16_t, std::vector<uint8_t>>> m_Frames;
};

class LinuxStack : public FWARawStack {
public:
    FWAStatus CountPorts(int& ports) override
    {
        raw1394handle_t probe = raw1394_new_handle();
        if (!probe)
            return errno == ENOENT ? kFWAErrNoBus : LastError();
        raw1394_portinfo info[kMaxPorts];
        ports = raw1394_get_port_info(probe, info, kMaxPorts);
        const FWAStatus status = ports < 0 ? LastError() : kFWANoErr;
        ports = std::min(ports, kMaxPorts);
        raw1394_destroy_handle(probe);
        return status;
    }

    FWAStatus OpenPort(int port, std::unique_ptr<FWARawPort>& out) override
    {
        raw1394handle_t handle = raw1394_new_handle_on_port(port);
        if (!handle)
            return LastError();
        out = std::make_unique<LinuxPort>(handle);
        return kFWANoErr;
    }
};

}  // namespace

std::shared_ptr<FWARawStack> FWALinuxStack()
{
    static const std::shared_ptr<FWARawStack> stack = std::make_shared<LinuxStack>();
    return stack;
}
