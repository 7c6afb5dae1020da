#pragma once
// The process-wide driver connection through which the panel reads and writes the cards'
// set-up, together with the panel's copies of the driver's records: one device and one
// configuration record per card (side by side, same index), the channel records, the
// synchronisation request and parameter, and the sample-rate list.

#include "DriverConnection.h"

#include <memory>
#include <vector>

template <class Record>
using DriverRecordArray = std::vector<std::unique_ptr<Record>>;

class CDeviceManager : public CDriverConnection {
public:
    CDeviceManager() = default;
    ~CDeviceManager() override = default;

    // Each rebuilds its array from scratch and returns the first error (the records the
    // driver answered for are kept), or 0. An id-list failure leaves the array empty.
    DWORD EnumerateDevices();
    DWORD EnumerateConfigs();
    DWORD EnumerateChannels(DriverRecordArray<ChannelRecord>& channels, bool outputs);
    // Sends every configuration's current entry, even after a failure; the first error or 0.
    DWORD WriteBackConfigs();

    SyncRequest m_syncRequest{};
    DriverRecordArray<DeviceRecord> m_devices;
    DriverRecordArray<ConfigRecord> m_configs;
    DriverRecordArray<ChannelRecord> m_inputChannels;
    DriverRecordArray<ChannelRecord> m_outputChannels;
    uint32_t m_syncParam = 0;
    RateList m_rates{};

private:
    template <class Record, class Fetch>
    DWORD EnumeratePerDevice(DriverRecordArray<Record>& records, Fetch fetch);
};

// The one instance, constructed before the application starts and destroyed at exit.
extern CDeviceManager g_DeviceManager;
