#include "apps/orvpanel/FWDeviceManager.h"

#include "foundation/XClock.h"
#include "foundation/XLog.h"

#include <algorithm>
#include <cstring>

namespace {

FWDeviceManager* s_AudioFW = nullptr;

constexpr char kCardPrefix[] = "V905";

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
    // A request that arrives while a scan runs starts it again from the beginning.
    if (m_RescanNeeded.exchange(false))
        return StartScan();
    if (m_Scanning)
        return ContinueScan();
    return RetrySkipped();
}

std::vector<uint16_t> FWDeviceManager::SkippedDevices() const
{
    std::vector<uint16_t> indexes;
    for (const auto& entry : m_Skipped)
        indexes.push_back(entry.first);
    return indexes;
}

bool FWDeviceManager::StartScan()
{
    m_Devices.DeleteAllMembers();
    m_Scanning = false;
    m_Indexes.clear();
    uint16_t indexes[kFWAMaxDevices];
    uint16_t count = 0;
    if (FWACountDevices(indexes, &count) != kFWANoErr || count == 0) {
        m_RescanNeeded = true;
        return false;
    }
    if (count > kFWAMaxDevices)
        count = kFWAMaxDevices;
    m_Indexes.assign(indexes, indexes + count);
    // Devices that left the bus take their waits with them.
    for (auto it = m_Skipped.begin(); it != m_Skipped.end();)
        it = std::find(m_Indexes.begin(), m_Indexes.end(), it->first) == m_Indexes.end() ? m_Skipped.erase(it) : ++it;
    m_NextPosition = 0;
    m_Scanning = true;
    return ContinueScan();
}

bool FWDeviceManager::ContinueScan()
{
    const uint32_t now = XGetTicks();
    const auto until = std::chrono::steady_clock::now() + kScanBudget;
    // Every call moves the scan on by one device at least, however long the machine kept
    // this thread waiting: a loaded machine slows the scan down but never stops it.
    const size_t first = m_NextPosition;
    while (m_NextPosition < m_Indexes.size()) {
        if (m_NextPosition > first && std::chrono::steady_clock::now() >= until)
            return false;
        const int32_t position = static_cast<int32_t>(m_NextPosition++);
        const uint16_t index = m_Indexes[static_cast<size_t>(position)];
        auto skipped = m_Skipped.find(index);
        if (skipped != m_Skipped.end() && !XTicksReached(now, skipped->second.nextTry))
            continue;
        switch (ProbeDevice(position, index)) {
        case Probe::Kept:
        case Probe::NotACard:
            break;
        case Probe::BusReset:
            m_Scanning = false;
            m_RescanNeeded = true;
            return false;
        case Probe::Unanswered:
            if (m_NextPosition < m_Indexes.size())
                return false;
            break;
        }
    }
    m_Scanning = false;
    return true;
}

bool FWDeviceManager::RetrySkipped()
{
    const uint32_t now = XGetTicks();
    const auto until = std::chrono::steady_clock::now() + kScanBudget;
    bool asked = false;
    for (size_t position = 0; position < m_Indexes.size(); ++position) {
        const uint16_t index = m_Indexes[position];
        auto skipped = m_Skipped.find(index);
        if (skipped == m_Skipped.end() || !XTicksReached(now, skipped->second.nextTry))
            continue;
        // The others whose time has come are asked at a later call (one at least is asked
        // at every call, as in a scan).
        if (asked && std::chrono::steady_clock::now() >= until)
            return true;
        asked = true;
        switch (ProbeDevice(static_cast<int32_t>(position), index)) {
        case Probe::Kept:
        case Probe::NotACard:
            break;
        case Probe::BusReset:
            m_RescanNeeded = true;
            return false;
        case Probe::Unanswered:
            // One wait for a silent device per call, as in a scan.
            return true;
        }
    }
    return true;
}

FWDeviceManager::Probe FWDeviceManager::ProbeDevice(int32_t position, uint16_t index)
{
    FWARef ref = nullptr;
    FWAStatus status = FWAOpen(index, &ref);
    char name[kFWANameSize] = {};
    if (status == kFWANoErr) {
        status = FWAGetDeviceName(ref, name);
        if (status != kFWANoErr)
            FWAClose(ref);
    }
    if (status == kFWAErrBusReset)
        return Probe::BusReset;
    if (status != kFWANoErr) {
        Skip(index);
        return Probe::Unanswered;
    }
    if (m_Skipped.erase(index))
        WriteLog("FireWire device %u answers again", static_cast<unsigned>(index));
    if (std::strncmp(name, kCardPrefix, sizeof kCardPrefix - 1) != 0) {
        FWAClose(ref);
        return Probe::NotACard;
    }
    m_Devices.Replace(position, new FWAudioDevice(name, ref));
    m_NewCards = true;
    return Probe::Kept;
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
