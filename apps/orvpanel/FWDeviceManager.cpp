#include "apps/orvpanel/FWDeviceManager.h"

#include "foundation/XLog.h"

#include <cstring>

namespace {

FWDeviceManager* s_AudioFW = nullptr;

constexpr char kCardPrefix[] = "V905";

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
    if (!m_RescanNeeded)
        return true;
    m_Devices.DeleteAllMembers();

    uint16_t indexes[kFWAMaxDevices];
    uint16_t count = 0;
    if (FWACountDevices(indexes, &count) != kFWANoErr || count == 0)
        return false;
    if (count > kFWAMaxDevices)
        count = kFWAMaxDevices;

    for (uint16_t i = 0; i < count; ++i) {
        FWARef ref = nullptr;
        if (FWAOpen(indexes[i], &ref) != kFWANoErr)
            return false;
        char name[kFWANameSize] = {};
        if (FWAGetDeviceName(ref, name) != kFWANoErr) {
            FWAClose(ref);
            return false;
        }
        if (std::strncmp(name, kCardPrefix, sizeof kCardPrefix - 1) == 0)
            m_Devices.Insert(i, new FWAudioDevice(name, ref));
        else
            FWAClose(ref);
    }
    m_RescanNeeded = false;
    return true;
}

bool FWDeviceManager::SendClockFrame(const unsigned char (&frame)[3])
{
    if (m_Devices.GetCount() == 0)
        return false;
    for (int32_t i = 0; i < m_Devices.GetCount(); ++i) {
        // A device that is not a card leaves its position empty; the cards behind it
        // still get the command.
        FWAudioDevice* device = m_Devices.GetItem(i);
        if (!device)
            continue;
        unsigned char copy[3];
        std::memcpy(copy, frame, sizeof copy);
        device->AVCSendCommand(copy, sizeof copy);
    }
    return true;
}

bool FWDeviceManager::SetInternalSync()
{
    return SendClockFrame(kAVCInternalClockFrame);
}

bool FWDeviceManager::SetExternalSync()
{
    return SendClockFrame(kAVCExternalClockFrame);
}
