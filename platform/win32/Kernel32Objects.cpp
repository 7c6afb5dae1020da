#include "Kernel32Objects.h"
#include "Kernel32.h"

#include <map>

namespace orv_kernel {
namespace {

struct HandleTable {
    std::mutex lock;
    std::map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    uintptr_t next = 4;
};

// Process-wide state is never destroyed: static destructors and detached worker threads
// may still close handles or wait while the process ends.
HandleTable& Table()
{
    static HandleTable* table = new HandleTable;
    return *table;
}

// Handle values must fit the 32-bit slots of driver requests; they wrap below 2^31.
constexpr uintptr_t kLastHandleValue = 0x7FFFFFF0u;

thread_local DWORD t_lastError = ERROR_SUCCESS;

}  // namespace

std::mutex& WaitLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::condition_variable& WaitChanged()
{
    static std::condition_variable* changed = new std::condition_variable;
    return *changed;
}

HANDLE AddHandle(std::shared_ptr<KernelObject> object)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.objects.size() >= kLastHandleValue / 4 - 1)
        return nullptr;
    while (t.objects.count(t.next) != 0 || t.next == 0) {
        t.next += 4;
        if (t.next > kLastHandleValue)
            t.next = 4;
    }
    const uintptr_t value = t.next;
    t.objects.emplace(value, std::move(object));
    t.next = value + 4 > kLastHandleValue ? 4 : value + 4;
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> FromHandle(HANDLE handle)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end())
        return nullptr;
    std::shared_ptr<KernelObject> object = std::move(it->second);
    t.objects.erase(it);
    return object;
}

HANDLE AddHandleReporting(std::shared_ptr<KernelObject> object, DWORD success)
{
    HANDLE handle = AddHandle(std::move(object));
    SetLastError(handle ? success : ERROR_TOO_MANY_OPEN_FILES);
    return handle;
}

void SetLastErrorInvalidHandle()
{
    SetLastError(ERROR_INVALID_HANDLE);
}

void EventObject::Set()
{
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        m_signalled = true;
    }
    WaitChanged().notify_all();
}

void EventObject::Reset()
{
    std::lock_guard<std::mutex> guard(WaitLock());
    m_signalled = false;
}

}  // namespace orv_kernel

DWORD GetLastError()
{
    return orv_kernel::t_lastError;
}

void SetLastError(DWORD error)
{
    orv_kernel::t_lastError = error;
}

BOOL CloseHandle(HANDLE handle)
{
    // The object may take other locks as it dies (a device file tells its driver), so it
    // is released here, outside the table's lock.
    std::shared_ptr<orv_kernel::KernelObject> object = orv_kernel::RemoveHandle(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object.reset();
    return TRUE;
}
