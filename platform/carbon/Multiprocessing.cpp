/*
 * Runs tasks on detached POSIX threads and keeps counting semaphores. Each task or semaphore is
 * reached only through a serial number, looked up in a process-wide map under that map's own
 * mutex. MPCreateTask registers a TaskRecord and hands a heap-held shared_ptr to TaskTrampoline;
 * the record stays in the map until the entry returns. Threads started elsewhere are registered
 * the first time they ask for their record, through the thread_local CurrentTask. Semaphore calls
 * find the record first, then lock the record's own pthread mutex.
 */
#include "Multiprocessing.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace {

// ---- tasks ----

struct TaskRecord
{
    // Map key and the value handed out as the id; Register sets it before the record is shared
    // with anyone.
    uintptr_t serial = 0;
    TaskProc entry = nullptr;
    void* parameter = nullptr;
    // Atomic because MPTerminateTask and MPExit may set it from any thread while the task polls
    // it.
    std::atomic<bool> terminateRequested{false};
    std::atomic<MPTaskWeight> weight{0};
};

// Pre-incremented, so the first serial is 1 and a null id never matches a record.
std::atomic<uintptr_t> g_LastTaskSerial{0};

std::mutex& TaskMapMutex()
{
    static std::mutex m;
    return m;
}

// Live tasks only; a record leaves the map when its thread ends.
std::map<uintptr_t, std::shared_ptr<TaskRecord>>& TaskMap()
{
    static auto* map = new std::map<uintptr_t, std::shared_ptr<TaskRecord>>; // outlives every thread
    return *map;
}

// An id is the serial cast to a pointer type; nothing is ever dereferenced through it.
MPTaskID ToTaskID(uintptr_t serial) { return reinterpret_cast<MPTaskID>(serial); }
uintptr_t ToSerial(MPTaskID id) { return reinterpret_cast<uintptr_t>(id); }

// Returns a shared reference, so the caller can keep using the record after the lock drops, even
// if the thread ends and unregisters it meanwhile.
std::shared_ptr<TaskRecord> FindTask(MPTaskID id)
{
    std::lock_guard<std::mutex> guard(TaskMapMutex());
    auto it = TaskMap().find(ToSerial(id));
    return it == TaskMap().end() ? nullptr : it->second;
}

// A fresh record with the next serial, already findable by its id.
std::shared_ptr<TaskRecord> Register()
{
    auto record = std::make_shared<TaskRecord>();
    // The serial is taken outside the map lock; the atomic increment alone keeps serials unique.
    record->serial = ++g_LastTaskSerial;
    std::lock_guard<std::mutex> guard(TaskMapMutex());
    TaskMap()[record->serial] = record;
    return record;
}

void Unregister(uintptr_t serial)
{
    std::lock_guard<std::mutex> guard(TaskMapMutex());
    TaskMap().erase(serial);
}

// The calling thread's record; a thread that MPCreateTask did not start gets one on
// first use, dropped again when the thread ends.
struct CurrentTask
{
    std::shared_ptr<TaskRecord> record;
    // True only for records made by CurrentRecord. TaskTrampoline removes its own task's record,
    // so the destructor leaves that one alone.
    bool adopted = false;
    ~CurrentTask()
    {
        if (adopted && record)
            Unregister(record->serial);
    }
};
thread_local CurrentTask t_Current;

TaskRecord& CurrentRecord()
{
    if (!t_Current.record) {
        t_Current.record = Register();
        t_Current.adopted = true;
    }
    return *t_Current.record;
}

void* TaskTrampoline(void* raw)
{
    // Takes over the reference MPCreateTask allocated and frees the heap holder at once, whatever
    // the entry later does.
    auto* owned = static_cast<std::shared_ptr<TaskRecord>*>(raw);
    std::shared_ptr<TaskRecord> record = std::move(*owned);
    delete owned;
    // The record is set without adopted, so calls made inside the entry see this task's own record
    // and the thread-exit destructor does not unregister it a second time.
    t_Current.record = record;
    record->entry(record->parameter);
    // The record leaves the map only after the entry returns, so MPTaskIsRunning stays true for
    // the whole run.
    Unregister(record->serial);
    return nullptr;
}

ByteCount EffectiveStackSize(ByteCount requested)
{
    ByteCount size = requested ? requested : kMPDefaultStackSize;
#ifdef ORV_SANITIZER_BUILD
    size = std::max(size, kMPSanitizerStackSize);
#endif
    // The size is raised to the platform minimum, then rounded up to whole pages. For example,
    // 70000 bytes with 4096-byte pages becomes 18 pages, or 73728 bytes.
    long minimum = sysconf(_SC_THREAD_STACK_MIN);
    if (minimum > 0)
        size = std::max(size, static_cast<ByteCount>(minimum));
    long page = sysconf(_SC_PAGESIZE);
    if (page > 0)
        size = (size + static_cast<ByteCount>(page) - 1) / static_cast<ByteCount>(page) * static_cast<ByteCount>(page);
    return size;
}

// ---- semaphores ----

struct SemaphoreRecord
{
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    // Stays within 0..maximum: signals at the maximum are refused, and waits take a unit only
    // while the count is positive.
    MPSemaphoreCount count = 0;
    MPSemaphoreCount maximum = 0;
    int waiting = 0; // tasks blocked in MPWaitOnSemaphore, for tests that must not race a wait
    bool deleted = false;

    SemaphoreRecord()
    {
        pthread_mutex_init(&mutex, nullptr);
        // Monotonic, so the absolute deadlines passed to WaitConditionUntil are measured on the
        // same clock.
        InitMonotonicCondition(&cond);
    }
    ~SemaphoreRecord()
    {
        pthread_cond_destroy(&cond);
        pthread_mutex_destroy(&mutex);
    }
    SemaphoreRecord(SemaphoreRecord const&) = delete;
    SemaphoreRecord& operator=(SemaphoreRecord const&) = delete;
};

std::atomic<uintptr_t> g_LastSemaphoreSerial{0};

std::mutex& SemaphoreMapMutex()
{
    static std::mutex m;
    return m;
}

std::map<uintptr_t, std::shared_ptr<SemaphoreRecord>>& SemaphoreMap()
{
    static auto* map = new std::map<uintptr_t, std::shared_ptr<SemaphoreRecord>>;
    return *map;
}

// Waiters hold their own reference, so deleting a semaphore under a waiter is safe.
std::shared_ptr<SemaphoreRecord> FindSemaphore(MPSemaphoreID id)
{
    std::lock_guard<std::mutex> guard(SemaphoreMapMutex());
    auto it = SemaphoreMap().find(reinterpret_cast<uintptr_t>(id));
    return it == SemaphoreMap().end() ? nullptr : it->second;
}

class Holding
{
public:
    // Scoped lock, so every early return in the semaphore calls unlocks the mutex.
    explicit Holding(pthread_mutex_t* m) : m_Mutex(m) { pthread_mutex_lock(m_Mutex); }
    ~Holding() { pthread_mutex_unlock(m_Mutex); }
    Holding(Holding const&) = delete;
    Holding& operator=(Holding const&) = delete;

private:
    pthread_mutex_t* m_Mutex;
};

} // namespace

OSStatus MPCreateTask(TaskProc entry, void* parameter, ByteCount stackSize, MPQueueID,
                      void*, void*, MPTaskOptions, MPTaskID* task)
{
    if (task)
        *task = nullptr;
    if (!entry || !task)
        return paramErr;

    // Registered before the thread exists, so the id is findable and MPTaskIsRunning is true as
    // soon as it is returned.
    auto record = Register();
    // Read only by the new thread, which pthread_create orders after these writes.
    record->entry = entry;
    record->parameter = parameter;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, EffectiveStackSize(stackSize));
    // The thread gets its own reference on the heap, because the local record may go out of scope
    // before the thread runs.
    auto* handOver = new std::shared_ptr<TaskRecord>(record);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, TaskTrampoline, handOver);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // The trampoline never ran, so the holder and the map entry are undone here.
        delete handOver;
        Unregister(record->serial);
        return kMPInsufficientResourcesErr;
    }
    *task = ToTaskID(record->serial);
    return noErr;
}

OSStatus MPSetTaskWeight(MPTaskID task, MPTaskWeight weight)
{
    uintptr_t serial = ToSerial(task);
    // Any serial up to the last one handed out did exist. A task that has ended is no longer
    // found, so its weight is dropped while noErr is still returned.
    if (serial == 0 || serial > g_LastTaskSerial.load())
        return kMPInvalidIDErr;
    if (weight < kMPMinTaskWeight || weight > kMPMaxTaskWeight)
        return paramErr;
    if (auto record = FindTask(task))
        record->weight = weight;
    return noErr;
}

MPTaskID MPCurrentTaskID()
{
    return ToTaskID(CurrentRecord().serial);
}

void MPExit(OSStatus)
{
    // Only raises the flag; the caller keeps running until its entry returns.
    CurrentRecord().terminateRequested = true;
}

OSStatus MPTerminateTask(MPTaskID task, OSStatus)
{
    auto record = FindTask(task);
    if (!record)
        return kMPInvalidIDErr;
    record->terminateRequested = true;
    return noErr;
}

bool MPTaskTerminateRequested()
{
    return CurrentRecord().terminateRequested;
}

bool MPTaskIsRunning(MPTaskID task)
{
    return FindTask(task) != nullptr;
}

OSStatus MPCreateSemaphore(MPSemaphoreCount maximum, MPSemaphoreCount initial, MPSemaphoreID* semaphore)
{
    if (semaphore)
        *semaphore = nullptr;
    // A maximum of 0 or an initial count above the maximum gives paramErr.
    if (!semaphore || maximum == 0 || initial > maximum)
        return paramErr;
    auto record = std::make_shared<SemaphoreRecord>();
    record->maximum = maximum;
    record->count = initial;
    uintptr_t serial = ++g_LastSemaphoreSerial;
    {
        std::lock_guard<std::mutex> guard(SemaphoreMapMutex());
        SemaphoreMap()[serial] = record;
    }
    *semaphore = reinterpret_cast<MPSemaphoreID>(serial);
    return noErr;
}

OSStatus MPSignalSemaphore(MPSemaphoreID semaphore)
{
    // The local reference keeps the record alive even if MPDeleteSemaphore removes it from the map
    // right after this lookup.
    auto record = FindSemaphore(semaphore);
    if (!record)
        return kMPInvalidIDErr;
    Holding hold(&record->mutex);
    if (record->deleted)
        return kMPDeletedErr;
    if (record->count >= record->maximum)
        return kMPInsufficientResourcesErr;
    ++record->count;
    pthread_cond_signal(&record->cond);
    return noErr;
}

OSStatus MPWaitOnSemaphore(MPSemaphoreID semaphore, Duration timeout)
{
    auto record = FindSemaphore(semaphore);
    if (!record)
        return kMPInvalidIDErr;
    // The deadline is fixed before locking, so time spent waiting for the mutex counts against the
    // timeout.
    AbsoluteTime deadline = AddDurationToAbsolute(timeout, UpTime());
    Holding hold(&record->mutex);
    // An immediate timeout makes a single check: take a unit if one is there, else return
    // kMPTimeoutErr without blocking.
    bool timedOut = timeout == kDurationImmediate;
    for (;;) {
        // Checked before the count, so after deletion a waiter gets kMPDeletedErr even if units
        // remain.
        if (record->deleted)
            return kMPDeletedErr;
        if (record->count > 0) {
            --record->count;
            return noErr;
        }
        if (timedOut)
            return kMPTimeoutErr;
        ++record->waiting;
        // A false result may be a spurious wake-up, and the loop rechecks. After a true result,
        // the next pass still takes a unit that has just arrived before it reports the timeout.
        timedOut = WaitConditionUntil(&record->cond, &record->mutex, deadline);
        --record->waiting;
    }
}

int MPSemaphoreWaiterCount(MPSemaphoreID semaphore)
{
    auto record = FindSemaphore(semaphore);
    if (!record)
        return -1;
    Holding hold(&record->mutex);
    return record->waiting;
}

OSStatus MPDeleteSemaphore(MPSemaphoreID semaphore)
{
    std::shared_ptr<SemaphoreRecord> record;
    {
        std::lock_guard<std::mutex> guard(SemaphoreMapMutex());
        auto it = SemaphoreMap().find(reinterpret_cast<uintptr_t>(semaphore));
        if (it == SemaphoreMap().end())
            return kMPInvalidIDErr;
        // Removed from the map first, so new lookups fail with kMPInvalidIDErr while current
        // holders see the deleted flag.
        record = std::move(it->second);
        SemaphoreMap().erase(it);
    }
    Holding hold(&record->mutex);
    record->deleted = true;
    // Broadcast, because every blocked waiter must wake and return kMPDeletedErr.
    pthread_cond_broadcast(&record->cond);
    return noErr;
}

OSStatus MPDelayUntil(AbsoluteTime time)
{
    DelayUntilAbsolute(time);
    return noErr;
}
