#include "apps/orvpanel/FWDeviceManager.h"

#include "foundation/XClock.h"
#include "foundation/XLog.h"

#include <algorithm>
#include <set>

namespace {

FWDeviceManager* s_AudioFW = nullptr;

// How long a device that did not answer is left alone (XGetTicks, about milliseconds).
constexpr uint32_t kFirstRetry = 5000;
constexpr uint32_t kLongestRetry = 60000;

}  // namespace

template <>
void ObjectArray<FWAudioDevice>::DeleteAllMembers()
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i) {
        if (FWAudioDevice* device = GetItem(i)) {
            device->CloseReference();
            delete device;
        }
    }
    Clear();
}

FWDeviceManager::FWDeviceManager() : m_RemoveThread(false, "RemoveThread"), m_RescanNeeded(true)
{
    s_AudioFW = this;
    m_RemoveThread.SetManager(this);
    WriteLog("FireWire bus: %s", FWABusDescription().c_str());
    m_RemoveThread.Begin();
}

FWDeviceManager::~FWDeviceManager()
{
    // The thread calls back into this manager: it must be gone before anything else is.
    m_RemoveThread.StopAndWait();
    m_Devices.DeleteAllMembers();
    s_AudioFW = nullptr;
}

FWDeviceManager* FWDeviceManager::Instance()
{
    return s_AudioFW;
}

void FWDeviceManager::RemoveDevice()
{
    m_RescanNeeded = true;
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> hold(m_HookLock);
        hook = m_RescanHook;
    }
    // Called without the lock: the hook takes the application looper's lock, under which
    // the owner may be setting a new hook.
    if (hook)
        hook();
}

void FWDeviceManager::SetRescanHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> hold(m_HookLock);
    m_RescanHook = std::move(hook);
}

bool FWDeviceManager::IdleScanFWBus()
{
    const bool completed = TakeFindings();
    // A request that arrives while a scan runs starts it again from the beginning.
    if (m_RescanNeeded.exchange(false)) {
        StartScan();
        return false;
    }
    if (m_Job == Job::Scan)
        return false;
    if (!completed)
        RetrySkipped();
    return true;
}

std::vector<uint16_t> FWDeviceManager::SkippedDevices() const
{
    std::vector<uint16_t> indexes;
    for (const auto& entry : m_Skipped)
        indexes.push_back(entry.first);
    return indexes;
}

void FWDeviceManager::StartScan()
{
    m_Devices.DeleteAllMembers();
    m_Indexes.clear();
    // A skipped device is passed over until its time has come.
    const uint32_t now = XGetTicks();
    std::set<uint16_t> passOver;
    for (const auto& entry : m_Skipped)
        if (!XTicksReached(now, entry.second.nextTry))
            passOver.insert(entry.first);
    m_Probe.Scan(std::move(passOver));
    m_Job = Job::Scan;
}

void FWDeviceManager::RetrySkipped()
{
    if (m_Job != Job::None)
        return;
    const uint32_t now = XGetTicks();
    std::vector<FWDeviceProbe::Device> due;
    for (size_t position = 0; position < m_Indexes.size(); ++position) {
        auto skipped = m_Skipped.find(m_Indexes[position]);
        if (skipped != m_Skipped.end() && XTicksReached(now, skipped->second.nextTry))
            due.push_back(FWDeviceProbe::Device{static_cast<int32_t>(position), m_Indexes[position]});
    }
    if (due.empty())
        return;
    m_Probe.Ask(std::move(due));
    m_Job = Job::Retry;
}

bool FWDeviceManager::TakeFindings()
{
    bool completed = false;
    for (FWDeviceProbe::Finding& finding : m_Probe.Take()) {
        const Job job = m_Job;
        if (!Apply(finding))
            continue;
        m_Job = Job::None;
        completed = job == Job::Scan && finding.kind == FWDeviceProbe::Finding::Kind::Done;
    }
    return completed;
}

bool FWDeviceManager::Apply(FWDeviceProbe::Finding& finding)
{
    using Kind = FWDeviceProbe::Finding::Kind;
    switch (finding.kind) {
    case Kind::Counted:
        m_Indexes = finding.indexes;
        // Devices that left the bus take their waits with them.
        for (auto it = m_Skipped.begin(); it != m_Skipped.end();)
            it = std::find(m_Indexes.begin(), m_Indexes.end(), it->first) == m_Indexes.end() ? m_Skipped.erase(it)
                                                                                              : ++it;
        return false;
    case Kind::Card:
        Answered(finding.device.index);
        m_Devices.Replace(finding.device.position, new FWAudioDevice(finding.name.c_str(), finding.ref));
        m_NewCards = true;
        return false;
    case Kind::NotACard:
        Answered(finding.device.index);
        return false;
    case Kind::Unanswered:
        Skip(finding.device.index);
        return false;
    case Kind::CountFailed:
    case Kind::BusReset:
        // Tried again at the next call.
        m_RescanNeeded = true;
        return true;
    case Kind::Done:
        return true;
    }
    return false;
}

void FWDeviceManager::Answered(uint16_t index)
{
    if (m_Skipped.erase(index))
        WriteLog("FireWire device %u answers again", static_cast<unsigned>(index));
}

void FWDeviceManager::Skip(uint16_t index)
{
    Skipped& skipped = m_Skipped[index];
    skipped.wait = skipped.wait == 0 ? kFirstRetry : std::min(skipped.wait * 2, kLongestRetry);
    skipped.nextTry = XGetTicks() + skipped.wait;
    WriteLog("FireWire device %u does not answer; skipped, asked again in %u ms", static_cast<unsigned>(index),
             static_cast<unsigned>(skipped.wait));
}

bool FWDeviceManager::TakeNewCards()
{
    const bool found = m_NewCards;
    m_NewCards = false;
    return found;
}

bool FWDeviceManager::SendClockFrame(const unsigned char (&frame)[3], const char* name)
{
    if (m_Devices.GetCount() == 0)
        return false;
    // A device that is not a card leaves its position empty; the cards behind it still
    // get the command.
    std::vector<FWARef> cards;
    for (int32_t i = 0; i < m_Devices.GetCount(); ++i)
        if (FWAudioDevice* device = m_Devices.GetItem(i))
            cards.push_back(device->GetReference());
    if (!cards.empty())
        m_ClockSender.Send(frame, name, std::move(cards));
    return true;
}

bool FWDeviceManager::SetInternalSync()
{
    return SendClockFrame(kAVCInternalClockFrame, "Internal");
}

bool FWDeviceManager::SetExternalSync()
{
    return SendClockFrame(kAVCExternalClockFrame, "External");
}
