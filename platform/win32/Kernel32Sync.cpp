// Critical sections, events and waits.
#include "Kernel32.h"
#include "Kernel32Objects.h"

#include <chrono>
#include <mutex>
#include <vector>

using namespace orv_kernel;

namespace {

// Null for a null section or one not yet initialised or already deleted.
std::recursive_mutex* LockOf(LPCRITICAL_SECTION section)
{
    return section ? static_cast<std::recursive_mutex*>(section->impl) : nullptr;
}

}  // namespace

// Each initialisation allocates a new recursive lock, so it must be paired with
// DeleteCriticalSection.
void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    if (section)
        section->impl = new std::recursive_mutex;
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    if (!section)
        return;
    delete LockOf(section);
    section->impl = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    // A null or deleted section makes entering and leaving do nothing.
    if (std::recursive_mutex* lock = LockOf(section))
        lock->lock();
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    if (std::recursive_mutex* lock = LockOf(section))
        lock->unlock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    std::recursive_mutex* lock = LockOf(section);
    // Recursive, so the owning thread succeeds again and must leave once per success.
    return lock && lock->try_lock() ? TRUE : FALSE;
}

// An empty name is treated like no name.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    if (name && name[0]) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    return AddHandleReporting(
        std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event)
{
    auto object = ObjectOrInvalid<EventObject>(event);
    if (object)
        object->Set();
    return object ? TRUE : FALSE;
}

BOOL ResetEvent(HANDLE event)
{
    auto object = ObjectOrInvalid<EventObject>(event);
    if (object)
        object->Reset();
    return object ? TRUE : FALSE;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    // An empty or oversized list fails before any handle is looked up.
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // Holding the objects keeps them alive even when another thread closes their handles.
    std::vector<std::shared_ptr<KernelObject>> objects;
    for (DWORD i = 0; i < count; ++i) {
        auto object = FromHandle(handles[i]);
        // Only events and threads are waitable; a device file or mutex handle fails the whole
        // wait.
        if (!object || !object->Waitable()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }

    // Also computed for INFINITE, but only used by the timed branch below.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock<std::mutex> lock(WaitLock());
    for (;;) {
        // With waitAll nothing is consumed until every object is signalled at once, so an
        // auto-reset event is not taken while others are still unsignalled.
        if (waitAll) {
            bool all = true;
            for (const auto& object : objects)
                all = all && object->IsSignalled();
            if (all) {
                for (const auto& object : objects)
                    object->Consume();
                return WAIT_OBJECT_0;
            }
        } else {
            // The lowest signalled index wins and only that object is consumed.
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->IsSignalled()) {
                    objects[i]->Consume();
                    return WAIT_OBJECT_0 + i;
                }
            }
        }
        if (milliseconds == 0)
            return WAIT_TIMEOUT;
        if (milliseconds == INFINITE) {
            WaitChanged().wait(lock);
        } else if (WaitChanged().wait_until(lock, deadline) == std::cv_status::timeout) {
            // After a timeout the loop checks the objects once more, so a signal arriving at the
            // deadline is still taken rather than lost.
            milliseconds = 0;  // one last look, then time out
        }
    }
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}
