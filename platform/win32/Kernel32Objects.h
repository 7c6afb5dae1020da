#pragma once
// Kernel objects behind handle values: the process-wide handle table, the one lock and
// condition under which every waitable object changes state, and the object kinds that
// other files of this layer (the simulated driver above all) need to see. Not for the
// panel's code, which only ever holds HANDLE values.

#include "WinTypes.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace orv_kernel {

class KernelObject {
public:
    virtual ~KernelObject() = default;

    // Waiting support; both are called with WaitLock() held.
    virtual bool Waitable() const { return false; }
    virtual bool IsSignalled() const { return false; }
    // Called when a wait is satisfied by this object (auto-reset events take the signal).
    virtual void Consume() {}
};

// Every waitable state change happens under this lock and is followed by
// WaitChanged().notify_all(), so a waiter on several objects sees all of them.
std::mutex& WaitLock();
std::condition_variable& WaitChanged();

// Adds an object and returns its new handle value (a small multiple of 4), or null.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null for a closed or unknown handle.
std::shared_ptr<KernelObject> FromHandle(HANDLE handle);
// Removes a handle; the object is returned so that it dies outside the table's lock.
std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> FromHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(FromHandle(handle));
}

// The creating calls' ending: the new handle with the last error set to `success`, or
// null with ERROR_TOO_MANY_OPEN_FILES when the table is full.
HANDLE AddHandleReporting(std::shared_ptr<KernelObject> object, DWORD success = ERROR_SUCCESS);

void SetLastErrorInvalidHandle();

// The object of the wanted kind, or null with the last error ERROR_INVALID_HANDLE.
template <class T>
std::shared_ptr<T> ObjectOrInvalid(HANDLE handle)
{
    std::shared_ptr<T> object = FromHandleAs<T>(handle);
    if (!object)
        SetLastErrorInvalidHandle();
    return object;
}

class EventObject : public KernelObject {
public:
    EventObject(bool manualReset, bool initialState)
        : m_manualReset(manualReset), m_signalled(initialState) {}

    void Set();
    void Reset();

    bool Waitable() const override { return true; }
    bool IsSignalled() const override { return m_signalled; }
    void Consume() override
    {
        if (!m_manualReset)
            m_signalled = false;
    }

private:
    const bool m_manualReset;
    bool m_signalled;  // guarded by WaitLock()
};

// An open device file. Control answers one request and returns a Windows error code.
class DeviceFileObject : public KernelObject {
public:
    virtual DWORD Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                          DWORD& returned) = 0;
};

}  // namespace orv_kernel
