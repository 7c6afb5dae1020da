/*
 * Fills the manager's record arrays from the driver and sends the configurations back. Device and
 * configuration records are fetched one per id of the driver's device-id list, and channel records
 * one per id of the input or output half of its channel-id list. Every fetch goes through
 * FetchRecords, which keeps only the records the driver answered for, so an array can be shorter
 * than its id list.
 */
#include "DeviceManager.h"

CDeviceManager g_DeviceManager;

namespace {

// Fetches one record per id, keeping those the driver answers for; the first error or 0.
template <class Record, class Fetch>
DWORD FetchRecords(DriverRecordArray<Record>& records, const uint32_t* ids, size_t count,
                   Fetch fetch)
{
    // Only the first failure is returned, but the loop goes on, so one failing id does not stop
    // the records after it.
    DWORD firstError = 0;
    for (size_t i = 0; i < count; ++i) {
        // A fresh record per id; the record of a failed fetch is discarded when it leaves scope.
        auto record = std::make_unique<Record>();
        const DWORD result = fetch(ids[i], *record);
        if (result == 0)
            records.push_back(std::move(record));
        else if (firstError == 0)
            firstError = result;
    }
    return firstError;
}

}  // namespace

// Devices and configurations come from the same id list, each from a fresh one.
template <class Record, class Fetch>
DWORD CDeviceManager::EnumeratePerDevice(DriverRecordArray<Record>& records, Fetch fetch)
{
    // Cleared first, so a failed id request leaves the array empty rather than holding old
    // records.
    records.clear();
    DeviceIdList ids{};
    const DWORD result = GetDeviceIds(ids);
    if (result != 0)
        return result;
    return FetchRecords(records, ids.ids, ids.Count(), fetch);
}

DWORD CDeviceManager::EnumerateDevices()
{
    return EnumeratePerDevice(m_devices,
                              [this](uint32_t id, DeviceRecord& r) { return GetDevice(id, r); });
}

DWORD CDeviceManager::EnumerateConfigs()
{
    return EnumeratePerDevice(m_configs,
                              [this](uint32_t id, ConfigRecord& r) { return GetConfig(id, r); });
}

DWORD CDeviceManager::EnumerateChannels(DriverRecordArray<ChannelRecord>& channels, bool outputs)
{
    channels.clear();
    // 2 KiB: kept off the stack of the window procedure that calls this.
    auto ids = std::make_unique<ChannelIdList>();
    const DWORD result = GetChannelIds(*ids);
    if (result != 0)
        return result;
    // Only the requested half is used; Count() caps its count at kMaxChannelIds.
    const ChannelIdHalf& half = outputs ? ids->outputs : ids->inputs;
    return FetchRecords(channels, half.ids, half.Count(),
                        [this](uint32_t id, ChannelRecord& r) { return GetChannel(id, r); });
}

DWORD CDeviceManager::WriteBackConfigs()
{
    DWORD firstError = 0;
    for (const auto& config : m_configs) {
        // Only the current entry's type and word are sent, with the device id; the entry list is
        // not.
        const ConfigRequest request{config->deviceId, config->current.type, config->current.word};
        const DWORD result = SetConfig(request);
        if (result != 0 && firstError == 0)
            firstError = result;
    }
    return firstError;
}
