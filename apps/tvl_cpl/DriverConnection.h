#pragma once
// One connection to the card's driver: the device handle, opened by the path of the
// driver's interface after a version check, and a recursive lock that serialises every
// request sent through it. The device manager and the event notifier each own one.

#include "DriverRecords.h"
#include "platform/win32/Kernel32.h"

class CDriverConnection {
public:
    CDriverConnection();
    virtual ~CDriverConnection();

    // 0 on success or when already open; the error of CreateFileA or of the version
    // request; kDriverErrBadVersion when the driver is not 2.11 or a later 2.x.
    DWORD Open();
    void Close();
    bool IsOpen();

    // 0, the Windows error of a failed request, or kDriverErrNotOpen. The output buffer
    // is written only by a request that was sent.
    DWORD Ioctl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                DWORD* returned = nullptr);

    DWORD GetEvent(DriverEvent& event);
    DWORD SetEventHandle(HANDLE event);
    DWORD GetDeviceIds(DeviceIdList& list);
    DWORD GetChannelIds(ChannelIdList& list);
    DWORD SetSync(const SyncRequest& request);
    DWORD GetSyncParam(uint32_t& value);  // value changes only on success
    DWORD SetSyncParam(uint32_t value);
    DWORD GetRates(RateList& rates);
    DWORD SetRate(uint32_t rate);
    DWORD GetConfig(uint32_t deviceId, ConfigRecord& record);
    DWORD SetConfig(const ConfigRequest& request);
    DWORD GetDevice(uint32_t deviceId, DeviceRecord& record);
    DWORD SetDevice(const DeviceRecord& record);
    DWORD GetChannel(uint32_t channelId, ChannelRecord& record);
    DWORD BeginChange();
    DWORD EndChange();
    DWORD GetAsioBuffer(BufferSetting& setting);
    DWORD SetAsioBuffer(const BufferSetting& setting);
    DWORD GetWdmBuffer(BufferSetting& setting);
    DWORD SetWdmBuffer(const BufferSetting& setting);
    DWORD GetStatus(StreamStatus& status);
    DWORD GetCounters(StreamCounters& counters);

    CDriverConnection(const CDriverConnection&) = delete;
    CDriverConnection& operator=(const CDriverConnection&) = delete;

protected:
    CRITICAL_SECTION m_lock;
    HANDLE m_device = nullptr;

private:
    void CloseLocked();
};
