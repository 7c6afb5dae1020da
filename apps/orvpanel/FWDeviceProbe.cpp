/*
 * A thread waits for a job in m_Waiting. Scan and Ask build a Job, and Start replaces any job
 * waiting or running by bumping m_Generation. RunJob passes the generation it started under to
 * every Probe and Found, which drop their work and close its reference once the generation has
 * moved on. References gathered under m_Lock are closed only after it is released. Take hands the
 * findings to the main thread.
 */
#include "apps/orvpanel/FWDeviceProbe.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kCardPrefix[] = "V905";

void CloseAll(const std::vector<FWARef>& refs)
{
    for (FWARef ref : refs)
        FWAClose(ref);
}

}  // namespace

FWDeviceProbe::FWDeviceProbe() : m_Thread([this] { Run(); }) {}

FWDeviceProbe::~FWDeviceProbe()
{
    std::vector<FWARef> closing;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Stop = true;
        DropJob(closing);
    }
    m_Wake.notify_all();
    // The running read is cut short before the join, so the join does not wait for a slow device.
    CloseAll(closing);
    m_Thread.join();
}

void FWDeviceProbe::Scan(std::set<uint16_t> passOver)
{
    Job job;
    job.scan = true;
    job.passOver = std::move(passOver);
    Start(std::move(job));
}

void FWDeviceProbe::Ask(std::vector<Device> devices)
{
    Job job;
    job.devices = std::move(devices);
    Start(std::move(job));
}

std::vector<FWDeviceProbe::Finding> FWDeviceProbe::Take()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    std::vector<Finding> found;
    found.swap(m_Findings);
    return found;
}

void FWDeviceProbe::Start(Job job)
{
    std::vector<FWARef> closing;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        DropJob(closing);
        m_Waiting = std::move(job);
    }
    m_Wake.notify_all();
    // The dropped job's references are closed outside the lock, as in the destructor.
    CloseAll(closing);
}

void FWDeviceProbe::DropJob(std::vector<FWARef>& closing)
{
    // A higher generation makes every later Found or Probe of the old job fail.
    ++m_Generation;
    m_Waiting.reset();
    for (const Finding& finding : m_Findings)
        if (finding.ref)
            closing.push_back(finding.ref);
    m_Findings.clear();
    // Closing the reference ends a read that waits for the device.
    if (m_Reading) {
        closing.push_back(m_Reading);
        // Clearing m_Reading tells Probe that its reference was closed here, so it must not close
        // it again.
        m_Reading = nullptr;
    }
}

void FWDeviceProbe::Run()
{
    std::unique_lock<std::mutex> hold(m_Lock);
    for (;;) {
        m_Wake.wait(hold, [this] { return m_Stop || m_Waiting.has_value(); });
        if (m_Stop)
            return;
        const Job job = std::move(*m_Waiting);
        m_Waiting.reset();
        // The generation is read under the lock, together with the job it belongs to.
        const uint64_t generation = m_Generation;
        hold.unlock();
        RunJob(job, generation);
        hold.lock();
    }
}

void FWDeviceProbe::RunJob(const Job& job, uint64_t generation)
{
    // A Scan job has no devices of its own and fills the list from the count; an Ask job uses its
    // list as given.
    std::vector<Device> devices = job.devices;
    if (job.scan) {
        uint16_t indexes[kFWAMaxDevices];
        uint16_t count = 0;
        // A bus with no device is reported as CountFailed, like a failed count.
        if (FWACountDevices(indexes, &count) != kFWANoErr || count == 0) {
            Finding failed;
            failed.kind = Finding::Kind::CountFailed;
            Found(std::move(failed), generation);
            return;
        }
        // The count is clamped to the indexes array.
        count = std::min(count, kFWAMaxDevices);
        Finding counted;
        counted.kind = Finding::Kind::Counted;
        counted.indexes.assign(indexes, indexes + count);
        if (!Found(std::move(counted), generation))
            return;
        for (uint16_t i = 0; i < count; ++i)
            if (job.passOver.count(indexes[i]) == 0)
                devices.push_back(Device{i, indexes[i]});
    }
    for (const Device& device : devices) {
        std::optional<Finding> finding = Probe(device, generation);
        if (!finding)
            return;
        const bool reset = finding->kind == Finding::Kind::BusReset;
        // A bus reset ends the job without Done.
        if (!Found(std::move(*finding), generation) || reset)
            return;
    }
    Finding done;
    done.kind = Finding::Kind::Done;
    Found(std::move(done), generation);
}

std::optional<FWDeviceProbe::Finding> FWDeviceProbe::Probe(const Device& device, uint64_t generation)
{
    FWARef ref = nullptr;
    // A device that cannot be opened becomes Unanswered, or BusReset when that is the status.
    FWAStatus status = FWAOpen(device.index, &ref);
    char name[kFWANameSize] = {};
    if (status == kFWANoErr) {
        {
            std::unique_lock<std::mutex> hold(m_Lock);
            // Dropped between the open and the read, so this reference is closed here.
            if (generation != m_Generation) {
                hold.unlock();
                FWAClose(ref);
                return std::nullopt;
            }
            m_Reading = ref;
        }
        status = FWAGetDeviceName(ref, name);
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            // Dropped meanwhile: the reference was closed by whoever dropped the job.
            if (m_Reading != ref)
                return std::nullopt;
            m_Reading = nullptr;
        }
        if (status != kFWANoErr)
            FWAClose(ref);
    }
    Finding finding;
    finding.device = device;
    if (status == kFWAErrBusReset) {
        finding.kind = Finding::Kind::BusReset;
    } else if (status != kFWANoErr) {
        finding.kind = Finding::Kind::Unanswered;
    } else if (std::strncmp(name, kCardPrefix, sizeof kCardPrefix - 1) == 0) {
        finding.kind = Finding::Kind::Card;
        finding.name = name;
        // The card's reference stays open, and the finding now owns it.
        finding.ref = ref;
    } else {
        // A device that is not a card has its reference closed here.
        FWAClose(ref);
        finding.kind = Finding::Kind::NotACard;
        finding.name = name;
    }
    return finding;
}

bool FWDeviceProbe::Found(Finding finding, uint64_t generation)
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (generation == m_Generation) {
            m_Findings.push_back(std::move(finding));
            return true;
        }
    }
    // A stale card's reference is closed, since no one will take the finding.
    if (finding.ref)
        FWAClose(finding.ref);
    return false;
}
