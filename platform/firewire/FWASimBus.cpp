/*
 * Simulates a FireWire bus in memory as an FWABackend: a vector of slots, one per device ever
 * plugged, indexed by bus index, with references mapped to slot indexes through m_Refs. Every
 * backend call takes m_Lock, first consumes any injected failure for its kind, then resolves its
 * reference with SlotFor. GetDeviceName waits on m_Changed, which Close, Unplug and Reset signal,
 * and ExecuteAVC logs the frame and then runs the responder outside the lock. Plug and Unplug
 * build their event under m_Lock but announce it after releasing it, under the separate
 * m_ListenerLock, to listeners such as SimMonitor, which queue events and wake an eventfd.
 */
#include "platform/firewire/FWASimBus.h"

#include "platform/common/ConfigText.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace {

// Leaves room for the terminator that FWAGetDeviceName adds, so a name that ParseConfig accepts is
// never cut short there.
constexpr size_t kMaxNameLength = kFWANameSize - 1;
// Upper bound for namedelay in milliseconds; a larger value fails ParseConfig as a bad value.
constexpr uint32_t kMaxNameDelayMs = 10000;

}  // namespace

// An unset or empty ORV_FW_SIM_CONFIG picks the built-in bus quietly; only a named file that
// cannot be read or parsed is reported, with the problem text appended both to the standard-error
// line and to origin.
std::vector<FWASimDevice> FWASimBus::DevicesFromEnvironment(std::string& origin)
{
    const char* path = std::getenv("ORV_FW_SIM_CONFIG");
    if (!path || !*path) {
        origin = "built-in";
        return FWASimBus::DefaultDevices();
    }
    std::string text, problem;
    std::vector<FWASimDevice> devices;
    if (ReadConfigFile(path, text, problem)) {
        if (FWASimBus::ParseConfig(text, devices, problem)) {
            origin = std::string("from ") + path;
            return devices;
        }
        // ReadConfigFile fills problem itself; only a parse failure gets this prefix, so the
        // message reads as the path followed by "is damaged:" and the parser's error.
        problem = "is damaged: " + problem;
    }
    std::fprintf(stderr, "ORV_FW_SIM_CONFIG: %s %s; using the built-in bus\n", path, problem.c_str());
    origin = std::string("built-in; ") + path + " " + problem;
    return FWASimBus::DefaultDevices();
}

namespace {

// Events for one monitor, woken through an eventfd that a run loop can wait on.
class SimMonitor : public FWAMonitor {
public:
    // The eventfd counts wake-ups, not events: a read returns the sum and zeroes it, and because
    // it is non-blocking it fails instead of waiting when nothing was signalled. If eventfd fails,
    // m_Fd is -1 and OpenMonitor discards the monitor, whose destructor removes the listener
    // again.
    explicit SimMonitor(FWASimBus& bus) : m_Bus(bus), m_Fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        m_Listener = m_Bus.AddListener([this](const FWABusEvent& event) { Push(event); });
    }
    ~SimMonitor() override
    {
        // After this no listener call is in flight, so the queue can go.
        m_Bus.RemoveListener(m_Listener);
        if (m_Fd >= 0)
            close(m_Fd);
    }

    int Fd() const override { return m_Fd; }

    // The counter is read before the queue is taken, so an event pushed between the two is still
    // returned now; its later write leaves the descriptor readable, and the next call may then
    // return nothing.
    std::vector<FWABusEvent> TakeEvents() override
    {
        uint64_t counter = 0;
        if (read(m_Fd, &counter, sizeof counter) < 0) {
            // Nothing was signalled: the queue is empty or already being drained.
        }
        std::lock_guard<std::mutex> hold(m_QueueLock);
        std::vector<FWABusEvent> events(m_Queue.begin(), m_Queue.end());
        m_Queue.clear();
        return events;
    }

    std::vector<FWABusEvent> PresentDevices() override { return m_Bus.PresentDevices(); }

private:
    // The event goes into the queue before the counter is bumped, so a reader woken by the write
    // always finds it; this runs on the plugging thread while the bus's listener lock is held.
    void Push(const FWABusEvent& event)
    {
        {
            std::lock_guard<std::mutex> hold(m_QueueLock);
            m_Queue.push_back(event);
        }
        const uint64_t one = 1;
        if (write(m_Fd, &one, sizeof one) < 0) {
            // The counter is full only if nobody reads; the queue keeps the event anyway.
        }
    }

    FWASimBus& m_Bus;
    int m_Fd;
    // The id from AddListener, which the destructor needs to unregister.
    int m_Listener = 0;
    std::mutex m_QueueLock;
    std::deque<FWABusEvent> m_Queue;
};

}  // namespace

FWASimBus& FWASimBus::Instance()
{
    // Never destroyed: monitors on other threads may outlive static destruction.
    static FWASimBus* bus = new FWASimBus;
    return *bus;
}

FWABackend& FWASimulatedBackend()
{
    return FWASimBus::Instance();
}

// Runs once, from Instance, so the environment is read only then; a later change to
// ORV_FW_SIM_CONFIG has no effect unless a test calls Reset.
FWASimBus::FWASimBus()
{
    std::string origin;
    std::vector<FWASimDevice> devices = DevicesFromEnvironment(origin);
    Reset(devices, origin);
}

std::vector<FWASimDevice> FWASimBus::DefaultDevices()
{
    // A card stands behind another device, as on a real chain.
    return {
        {"V905 Studio", kFWACardVendorId, kAVCResponseAccepted},
        {"FireWire Disk", 0x00ABCD, kAVCResponseAccepted},
        {"V905 Stage", kFWACardVendorId, kAVCResponseAccepted},
    };
}

// Works on the lines SplitConfigLines yields: a section line opens a new device with the
// FWASimDevice defaults, and each key line sets a field of the newest device, a repeated key
// overwriting the earlier value. The first failure returns at once with that line's error.
// Example: "vendor = 0x1000000" is a bad value because it exceeds 0xFFFFFF.
bool FWASimBus::ParseConfig(const std::string& text, std::vector<FWASimDevice>& devices, std::string& error)
{
    std::vector<ConfigLine> lines;
    if (!SplitConfigLines(text, lines, error))
        return false;
    devices.clear();
    for (const ConfigLine& line : lines) {
        if (!line.section.empty()) {
            if (line.section != "device") {
                error = ConfigLineError(line, "unknown section \"" + line.section + "\"");
                return false;
            }
            // Checked before adding, so the 129th [device] line is the one reported.
            if (devices.size() >= kFWAMaxDevices) {
                error = ConfigLineError(line, "more than 128 devices");
                return false;
            }
            devices.emplace_back();
            continue;
        }
        if (devices.empty()) {
            error = ConfigLineError(line, "\"" + line.key + "\" before the first [device]");
            return false;
        }
        FWASimDevice& device = devices.back();
        uint32_t number = 0;
        bool ok = true;
        if (line.key == "name") {
            device.name = line.value;
            // A name must be 1 to kMaxNameLength bytes and contain no NUL byte.
            ok = !line.value.empty() && line.value.size() <= kMaxNameLength &&
                 line.value.find('\0') == std::string::npos;
        } else if (line.key == "vendor") {
            ok = ParseConfigNumber(line.value, number) && number <= 0xFFFFFF;
            device.vendorId = number;
        } else if (line.key == "response") {
            ok = ParseConfigNumber(line.value, number) && number <= 0x0F;
            device.responseCode = static_cast<uint8_t>(number);
        } else if (line.key == "namedelay") {
            ok = ParseConfigNumber(line.value, number) && number <= kMaxNameDelayMs;
            device.nameDelay = std::chrono::milliseconds(number);
        } else {
            error = ConfigLineError(line, "unknown key \"" + line.key + "\"");
            return false;
        }
        if (!ok) {
            error = ConfigLineError(line, "bad value for \"" + line.key + "\"");
            return false;
        }
    }
    // Name is the only required key; it is checked after all lines because a device's keys may
    // come in any order. This error carries no line, only the 1-based device number.
    for (size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].name.empty()) {
            error = "device " + std::to_string(i + 1) + " has no name";
            return false;
        }
    }
    return true;
}

// References are dropped without counting as closes, so a later Close of a reference from before
// the reset is counted as a bad close. No events are announced for devices that vanish or appear;
// the notify wakes waiting name reads so they recheck their references.
void FWASimBus::Reset(const std::vector<FWASimDevice>& devices, const std::string& origin)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Slots.clear();
    for (const FWASimDevice& device : devices)
        m_Slots.push_back(Slot{device, true, nullptr});
    m_Frames.clear();
    m_Failures.clear();
    m_Refs.Clear();
    m_BadCloses = 0;
    m_Origin = origin;
    m_Changed.notify_all();
}

// Indexes are never reused: an unplugged device keeps its slot, so a new device always goes to the
// end. The event is announced only after m_Lock is released, because listeners run under
// m_ListenerLock, which is never held together with m_Lock.
uint16_t FWASimBus::Plug(const FWASimDevice& device)
{
    FWABusEvent event;
    uint16_t index = 0;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        index = static_cast<uint16_t>(m_Slots.size());
        m_Slots.push_back(Slot{device, true, nullptr});
        event = EventFor(FWABusEvent::Kind::Arrived, index, m_Slots.back());
    }
    Announce(event);
    return index;
}

// The slot stays, marked absent, so its index stays taken and references to it give
// kFWAErrNoDevice rather than reaching another device; the notify ends name reads waiting on it.
bool FWASimBus::Unplug(uint16_t index)
{
    FWABusEvent event;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (index >= m_Slots.size() || !m_Slots[index].present)
            return false;
        m_Slots[index].present = false;
        event = EventFor(FWABusEvent::Kind::Removed, index, m_Slots[index]);
    }
    m_Changed.notify_all();
    Announce(event);
    return true;
}

// An index not yet on the bus is ignored silently; an unplugged slot still takes the responder.
void FWASimBus::SetResponder(uint16_t index, FWASimResponder responder)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    if (index < m_Slots.size())
        m_Slots[index].responder = std::move(responder);
}

std::vector<FWASimFrame> FWASimBus::Frames() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Frames;
}

void FWASimBus::ClearFrames()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Frames.clear();
}

// TakeFailure serves only the first entry that matches a call kind, so a second entry for the same
// kind starts counting only after the first is used up.
void FWASimBus::FailNext(FWASimCall call, FWAStatus status, int skip, int times)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Failures.push_back(Failure{call, status, skip, times});
}

size_t FWASimBus::OpenReferences() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Refs.Count();
}

int FWASimBus::BadCloses() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_BadCloses;
}

// Ids start at 1 and only count up, so none is reused within the process.
int FWASimBus::AddListener(std::function<void(const FWABusEvent&)> listener)
{
    std::lock_guard<std::mutex> hold(m_ListenerLock);
    m_Listeners.emplace_back(++m_NextListener, std::move(listener));
    return m_NextListener;
}

void FWASimBus::RemoveListener(int id)
{
    std::lock_guard<std::mutex> hold(m_ListenerLock);
    m_Listeners.erase(std::remove_if(m_Listeners.begin(), m_Listeners.end(),
                                     [id](const auto& entry) { return entry.first == id; }),
                      m_Listeners.end());
}

std::vector<FWABusEvent> FWASimBus::PresentDevices() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    std::vector<FWABusEvent> events;
    for (size_t i = 0; i < m_Slots.size(); ++i) {
        if (m_Slots[i].present)
            events.push_back(EventFor(FWABusEvent::Kind::Arrived, static_cast<uint16_t>(i), m_Slots[i]));
    }
    return events;
}

FWABusEvent FWASimBus::EventFor(FWABusEvent::Kind kind, uint16_t index, const Slot& slot)
{
    return FWABusEvent{kind, slot.device.vendorId, "sim:" + std::to_string(index)};
}

// Listeners run one after another on the caller's thread while m_ListenerLock is held, so
// RemoveListener waits for an announcement in progress to finish.
void FWASimBus::Announce(const FWABusEvent& event)
{
    std::lock_guard<std::mutex> hold(m_ListenerLock);
    for (const auto& entry : m_Listeners)
        entry.second(event);
}

// Example: FailNext(Open, s, 1, 2) lets the next Open through (skip goes from 1 to 0), fails the
// two after it with s (times goes to 1, then to 0 and the entry is erased), and lets later calls
// through. The iterator is erased only right before returning, so it is never used afterwards.
FWAStatus FWASimBus::TakeFailure(FWASimCall call)
{
    for (auto it = m_Failures.begin(); it != m_Failures.end(); ++it) {
        if (it->call != call)
            continue;
        if (it->skip > 0) {
            --it->skip;
            return kFWANoErr;
        }
        const FWAStatus status = it->status;
        if (--it->times <= 0)
            m_Failures.erase(it);
        return status;
    }
    return kFWANoErr;
}

// A reference unknown to m_Refs gives kFWAErrBadRef, and one whose device was unplugged gives
// kFWAErrNoDevice. The returned pointer is good only while m_Lock is held, because Plug may grow
// m_Slots.
FWASimBus::Slot* FWASimBus::SlotFor(FWARef ref, FWAStatus& status)
{
    const uint16_t* index = m_Refs.Find(ref);
    if (!index) {
        status = kFWAErrBadRef;
        return nullptr;
    }
    Slot& slot = m_Slots[*index];
    status = slot.present ? kFWANoErr : kFWAErrNoDevice;
    return slot.present ? &slot : nullptr;
}

// Absent slots are skipped, so the indexes can have gaps: after Unplug(1) on three devices the
// list holds 0 and 2 with count 2. count is the total present, while at most kFWAMaxDevices
// indexes are written.
FWAStatus FWASimBus::CountDevices(uint16_t* indexes, uint16_t& count)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    if (FWAStatus failure = TakeFailure(FWASimCall::CountDevices))
        return failure;
    uint16_t found = 0;
    for (size_t i = 0; i < m_Slots.size(); ++i) {
        if (!m_Slots[i].present)
            continue;
        if (found < kFWAMaxDevices)
            indexes[found] = static_cast<uint16_t>(i);
        ++found;
    }
    count = found;
    return kFWANoErr;
}

// An injected failure takes effect before the index is checked; an index past the slots gives
// kFWAErrParam and an unplugged one gives kFWAErrNoDevice.
FWAStatus FWASimBus::Open(uint16_t index, FWARef& ref)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    if (FWAStatus failure = TakeFailure(FWASimCall::Open))
        return failure;
    if (index >= m_Slots.size())
        return kFWAErrParam;
    if (!m_Slots[index].present)
        return kFWAErrNoDevice;
    ref = m_Refs.Add(index);
    return kFWANoErr;
}

FWAStatus FWASimBus::GetDeviceName(FWARef ref, std::string& name)
{
    std::unique_lock<std::mutex> hold(m_Lock);
    if (FWAStatus failure = TakeFailure(FWASimCall::GetDeviceName))
        return failure;
    FWAStatus status = kFWANoErr;
    const Slot* slot = SlotFor(ref, status);
    if (!slot)
        return status;
    // The name is copied before the wait because the slot pointer may not survive it: the lock is
    // released, and Plug can move m_Slots.
    const std::string told = slot->device.name;
    // A slow device holds up only its caller, not the bus (the wait lets go of the lock),
    // and only while the reference is open and the device on the bus: closing the
    // reference ends the read, as closing a device's handle ends what waits on it.
    const auto until = std::chrono::steady_clock::now() + slot->device.nameDelay;
    // wait_until returns the predicate's last value. True means the reference closed or the device
    // left before the delay ran out, and status then holds SlotFor's error. With a zero delay the
    // predicate is checked once, and the name is returned at once.
    if (m_Changed.wait_until(hold, until, [&] { return SlotFor(ref, status) == nullptr; }))
        return status;
    name = told;
    return kFWANoErr;
}

FWAStatus FWASimBus::ExecuteAVC(FWARef ref, const std::vector<uint8_t>& frame, uint8_t* response,
                                uint32_t capacity, uint32_t& received)
{
    FWASimResponder responder;
    uint8_t responseCode = kAVCResponseAccepted;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (FWAStatus failure = TakeFailure(FWASimCall::ExecuteAVC))
            return failure;
        FWAStatus status = kFWANoErr;
        const Slot* slot = SlotFor(ref, status);
        if (!slot)
            return status;
        // The frame is logged before the responder runs, so it is recorded even when the responder
        // fails.
        m_Frames.push_back(FWASimFrame{*m_Refs.Find(ref), slot->device.name, frame});
        // Taking copies lets SetResponder or Unplug run during the call without affecting it.
        responder = slot->responder;
        responseCode = slot->device.responseCode;
    }
    // A responder of a test may take its time or call back into the bus: not under the lock.
    std::vector<uint8_t> answer;
    if (responder) {
        if (FWAStatus status = responder(frame, answer))
            return status;
    } else {
        // The default reply is the command with its first byte replaced; a command starting 0x00
        // comes back starting 0x09 from an accepting device. FWAExecuteAVC rejects a zero-length
        // command, so the frame is not empty here.
        answer = frame;
        answer[0] = responseCode;
    }
    // A reply longer than capacity is cut to capacity bytes, and received says how many were
    // copied; no status reports the cut.
    const uint32_t n = std::min<uint32_t>(capacity, static_cast<uint32_t>(answer.size()));
    if (n)
        std::memcpy(response, answer.data(), n);
    received = n;
    return kFWANoErr;
}

// Close takes no injected failure; a reference that is not open, including one already closed,
// counts in BadCloses.
FWAStatus FWASimBus::Close(FWARef ref)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    if (m_Refs.Remove(ref)) {
        m_Changed.notify_all();
        return kFWANoErr;
    }
    ++m_BadCloses;
    return kFWAErrBadRef;
}

// Null when the eventfd cannot be made; the half-built monitor's destructor unregisters its
// listener.
std::unique_ptr<FWAMonitor> FWASimBus::OpenMonitor()
{
    auto monitor = std::make_unique<SimMonitor>(*this);
    if (monitor->Fd() < 0)
        return nullptr;
    return monitor;
}

// Counts only present devices, giving for example "simulated bus, 1 device (built-in)".
std::string FWASimBus::Describe()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    size_t present = 0;
    for (const Slot& slot : m_Slots)
        present += slot.present ? 1 : 0;
    return "simulated bus, " + std::to_string(present) + (present == 1 ? " device (" : " devices (") +
           m_Origin + ")";
}
