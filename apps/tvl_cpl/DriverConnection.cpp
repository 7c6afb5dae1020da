/*
 * Sends every request to the driver through one device handle guarded by the connection's critical
 * section. Open creates the handle and checks the driver's version before keeping it. Ioctl takes
 * the lock for each request, so the typed wrappers below, which only choose a request code and the
 * in and out records, can be called from more than one thread on one connection. Close can be
 * called at any time, also when nothing is open.
 */
#include "DriverConnection.h"

#include <cstdio>

CDriverConnection::CDriverConnection()
{
    InitializeCriticalSection(&m_lock);
}

CDriverConnection::~CDriverConnection()
{
    // Close enters the lock, so it must run before the lock is deleted.
    Close();
    DeleteCriticalSection(&m_lock);
}

DWORD CDriverConnection::Open()
{
    EnterCriticalSection(&m_lock);
    DWORD result = 0;
    // Already open: nothing is done and 0 is returned.
    if (!m_device) {
        char path[64];
        // The interface id prefixed by \\.\; 64 bytes holds it and the terminator.
        std::snprintf(path, sizeof path, "\\\\.\\%s", kDriverInterfaceId);
        HANDLE device = CreateFileA(path, GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                    nullptr);
        // Both the invalid handle value and null count as failure; m_device then stays null.
        if (device == INVALID_HANDLE_VALUE || !device) {
            result = GetLastError();
        } else {
            // Stored before the version request because Ioctl sends nothing without a handle; a
            // critical section can be entered again by the thread that holds it, so Ioctl does not
            // block here.
            m_device = device;
            DriverVersion version{};
            result = Ioctl(IOCTL_GET_VERSION, nullptr, 0, &version, sizeof version);
            // Example: 2.11 and 2.15 pass; 2.10 and 3.0 give kDriverErrBadVersion.
            if (result == 0 && (version.major != kDriverVersionMajor ||
                                version.minor < kDriverMinVersionMinor))
                result = kDriverErrBadVersion;
            // Any failure closes the handle again, so an open connection has always passed the
            // version check.
            if (result != 0)
                CloseLocked();
        }
    }
    LeaveCriticalSection(&m_lock);
    return result;
}

void CDriverConnection::Close()
{
    EnterCriticalSection(&m_lock);
    CloseLocked();
    LeaveCriticalSection(&m_lock);
}

// The caller holds the lock; resetting to null makes a second close do nothing.
void CDriverConnection::CloseLocked()
{
    if (m_device) {
        CloseHandle(m_device);
        m_device = nullptr;
    }
}

bool CDriverConnection::IsOpen()
{
    EnterCriticalSection(&m_lock);
    // The answer can be out of date as soon as the lock is released.
    const bool open = m_device != nullptr;
    LeaveCriticalSection(&m_lock);
    return open;
}

DWORD CDriverConnection::Ioctl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                               DWORD* returned)
{
    EnterCriticalSection(&m_lock);
    // Without a handle nothing is sent, the output buffer is untouched and *returned is not
    // written.
    DWORD result = kDriverErrNotOpen;
    DWORD count = 0;
    if (m_device) {
        // DeviceIoControl takes a non-const input buffer; the handle was opened without overlapped
        // I/O, so the call completes before returning.
        result = DeviceIoControl(m_device, code, const_cast<void*>(in), inSize, out, outSize,
                                 &count, nullptr)
                     ? 0
                     : GetLastError();
        // Written whenever the request was sent, whether it succeeded or failed.
        if (returned)
            *returned = count;
    }
    LeaveCriticalSection(&m_lock);
    return result;
}

DWORD CDriverConnection::GetEvent(DriverEvent& event)
{
    return Ioctl(IOCTL_GET_EVENT, nullptr, 0, &event, sizeof event);
}

DWORD CDriverConnection::SetEventHandle(HANDLE event)
{
    // The driver takes the handle as a 32-bit value; kernel handles are small integers.
    const uint32_t value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event));
    // The value is the request's only input; there is no output.
    return Ioctl(IOCTL_SET_EVENT, &value, sizeof value, nullptr, 0);
}

DWORD CDriverConnection::GetDeviceIds(DeviceIdList& list)
{
    return Ioctl(IOCTL_GET_DEVICE_IDS, nullptr, 0, &list, sizeof list);
}

DWORD CDriverConnection::GetChannelIds(ChannelIdList& list)
{
    return Ioctl(IOCTL_GET_CHANNEL_IDS, nullptr, 0, &list, sizeof list);
}

DWORD CDriverConnection::SetSync(const SyncRequest& request)
{
    return Ioctl(IOCTL_SET_SYNC, &request, sizeof request, nullptr, 0);
}

DWORD CDriverConnection::GetSyncParam(uint32_t& value)
{
    SyncParam param{};
    // Read into a local so the caller's value changes only on success.
    const DWORD result = Ioctl(IOCTL_GET_SYNC_PARAM, nullptr, 0, &param, sizeof param);
    if (result == 0)
        value = param.value;
    return result;
}

DWORD CDriverConnection::SetSyncParam(uint32_t value)
{
    // The first word is sent as zero, the value in the second; SetRate below does the same with
    // the rate.
    const SyncParam param{0, value};
    return Ioctl(IOCTL_SET_SYNC_PARAM, &param, sizeof param, nullptr, 0);
}

DWORD CDriverConnection::GetRates(RateList& rates)
{
    return Ioctl(IOCTL_GET_RATES, nullptr, 0, &rates, sizeof rates);
}

DWORD CDriverConnection::SetRate(uint32_t rate)
{
    const RateRequest request{0, rate};
    return Ioctl(IOCTL_SET_RATE, &request, sizeof request, nullptr, 0);
}

DWORD CDriverConnection::GetConfig(uint32_t deviceId, ConfigRecord& record)
{
    // The id is the input and the driver fills the whole record; the caller's record is written
    // only if the request was sent.
    return Ioctl(IOCTL_GET_CONFIG, &deviceId, sizeof deviceId, &record, sizeof record);
}

DWORD CDriverConnection::SetConfig(const ConfigRequest& request)
{
    return Ioctl(IOCTL_SET_CONFIG, &request, sizeof request, nullptr, 0);
}

DWORD CDriverConnection::GetDevice(uint32_t deviceId, DeviceRecord& record)
{
    return Ioctl(IOCTL_GET_DEVICE, &deviceId, sizeof deviceId, &record, sizeof record);
}

DWORD CDriverConnection::SetDevice(const DeviceRecord& record)
{
    return Ioctl(IOCTL_SET_DEVICE, &record, sizeof record, nullptr, 0);
}

DWORD CDriverConnection::GetChannel(uint32_t channelId, ChannelRecord& record)
{
    return Ioctl(IOCTL_GET_CHANNEL, &channelId, sizeof channelId, &record, sizeof record);
}

DWORD CDriverConnection::BeginChange()
{
    return Ioctl(IOCTL_BEGIN_CHANGE, nullptr, 0, nullptr, 0);
}

DWORD CDriverConnection::EndChange()
{
    return Ioctl(IOCTL_END_CHANGE, nullptr, 0, nullptr, 0);
}

DWORD CDriverConnection::GetAsioBuffer(BufferSetting& setting)
{
    return Ioctl(IOCTL_GET_ASIO_BUFFER, nullptr, 0, &setting, sizeof setting);
}

DWORD CDriverConnection::SetAsioBuffer(const BufferSetting& setting)
{
    return Ioctl(IOCTL_SET_ASIO_BUFFER, &setting, sizeof setting, nullptr, 0);
}

DWORD CDriverConnection::GetWdmBuffer(BufferSetting& setting)
{
    return Ioctl(IOCTL_GET_WDM_BUFFER, nullptr, 0, &setting, sizeof setting);
}

DWORD CDriverConnection::SetWdmBuffer(const BufferSetting& setting)
{
    return Ioctl(IOCTL_SET_WDM_BUFFER, &setting, sizeof setting, nullptr, 0);
}

DWORD CDriverConnection::GetStatus(StreamStatus& status)
{
    return Ioctl(IOCTL_GET_STATUS, nullptr, 0, &status, sizeof status);
}

DWORD CDriverConnection::GetCounters(StreamCounters& counters)
{
    return Ioctl(IOCTL_GET_COUNTERS, nullptr, 0, &counters, sizeof counters);
}
