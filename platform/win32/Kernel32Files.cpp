// Device files: the only files the panel opens are the driver's, and they lead to the
// simulated driver.
#include "Kernel32.h"
#include "Kernel32Objects.h"
#include "SimDriver.h"

using namespace orv_kernel;

HANDLE CreateFileA(LPCSTR fileName, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE)
{
    // A null path is refused before it reaches the driver.
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Only opening an existing device for synchronous use is served; any other disposition, or an
    // overlapped open, fails.
    if (creationDisposition != OPEN_EXISTING || (flagsAndAttributes & FILE_FLAG_OVERLAPPED)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    DWORD error = ERROR_SUCCESS;
    // The driver decides whether the path exists and fills in the error when it does not.
    std::shared_ptr<DeviceFileObject> file = SimDriver::Instance().OpenFile(fileName, error);
    if (!file) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = AddHandleReporting(std::move(file));
    // AddHandleReporting gives null when the table is full; callers test against
    // INVALID_HANDLE_VALUE, so null is turned into that.
    return handle ? handle : INVALID_HANDLE_VALUE;
}

BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize,
                     LPVOID outBuffer, DWORD outBufferSize, LPDWORD bytesReturned,
                     LPOVERLAPPED overlapped)
{
    // Cleared first so the count reads 0 on every early failure.
    if (bytesReturned)
        *bytesReturned = 0;
    if (overlapped) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A closed handle, or one that is not a device file, fails with ERROR_INVALID_HANDLE set by
    // ObjectOrInvalid.
    auto file = ObjectOrInvalid<DeviceFileObject>(device);
    if (!file)
        return FALSE;
    DWORD returned = 0;
    const DWORD error = file->Control(ioControlCode, inBuffer, inBufferSize, outBuffer,
                                      outBufferSize, returned);
    // The count is passed back even when the request fails, as the driver may report partial
    // output.
    if (bytesReturned)
        *bytesReturned = returned;
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
