#include "foundation/XThreadLock.h"

#include <cerrno>

#include "platform/carbon/Multiprocessing.h"

// ---- XMutex ----

namespace {

// Recursion is counted by XMutex itself, so the platform mutex is a plain one. It spins a
// little before it sleeps: the framework's locks are held for a few hundred instructions,
// and a thread that slept on every brief clash (a writer and the reader of one port, say)
// would pay two context switches for each.
void InitPlain(pthread_mutex_t* mutex)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

// Each thread's mark: the address of a thread-local byte, unique among live threads and
// found without a call (a thread's id would cost one on every lock and unlock).
thread_local char t_ThreadMark;

void const* ThreadMark()
{
    return &t_ThreadMark;
}

} // namespace

XMutex::XMutex()
{
    InitPlain(&m_Mutex);
}

XMutex::XMutex(bool)
{
    InitPlain(&m_Mutex);
}

XMutex::XMutex(XMutex const&) : IThreadLock()
{
    InitPlain(&m_Mutex);
}

XMutex::~XMutex()
{
    pthread_mutex_destroy(&m_Mutex);
}

int32_t XMutex::Lock()
{
    void const* const self = ThreadMark();
    // Only the holder ever stores its own id, so reading it back means we hold the lock
    // already: only the holder touches the depth.
    if (m_Owner.load(std::memory_order_relaxed) == self) {
        m_Depth.store(m_Depth.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return 0;
    }
    int rc = pthread_mutex_lock(&m_Mutex);
    if (rc != 0)
        return rc;
    m_Owner.store(self, std::memory_order_relaxed);
    m_Depth.store(1, std::memory_order_relaxed);
    return 0;
}

int32_t XMutex::UnLock()
{
    // A thread that does not hold the mutex is refused as the platform's recursive mutex
    // refuses it, before it can disturb the holder's depth.
    if (!IsHeldByCaller())
        return EPERM;
    int32_t depth = m_Depth.load(std::memory_order_relaxed) - 1;
    m_Depth.store(depth, std::memory_order_relaxed);
    if (depth > 0)
        return 0;
    m_Owner.store(nullptr, std::memory_order_relaxed);
    return pthread_mutex_unlock(&m_Mutex);
}

bool XMutex::IsLocked() const
{
    return m_Depth.load(std::memory_order_relaxed) != 0;
}

bool XMutex::IsHeldByCaller() const
{
    // Only the holder ever stores its own id, so reading it back here means we hold it.
    return m_Owner.load(std::memory_order_relaxed) == ThreadMark();
}

bool XMutex::TryLock()
{
    void const* const self = ThreadMark();
    if (m_Owner.load(std::memory_order_relaxed) == self) {
        m_Depth.store(m_Depth.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return true;
    }
    if (pthread_mutex_trylock(&m_Mutex) != 0)
        return false;
    m_Owner.store(self, std::memory_order_relaxed);
    m_Depth.store(1, std::memory_order_relaxed);
    return true;
}

// ---- XSmartLock ----

XSmartLock::XSmartLock(IThreadLock* lock) : m_Lock(lock), m_Locked(false)
{
    if (m_Lock) {
        m_Lock->Lock();
        m_Locked = true;
    }
}

XSmartLock::~XSmartLock()
{
    if (m_Locked && m_Lock && m_Lock->IsLocked())
        m_Lock->UnLock();
}

void XSmartLock::Lock()
{
    if (m_Lock) {
        m_Lock->Lock();
        m_Locked = true;
    }
}

void XSmartLock::UnLock()
{
    if (m_Lock) {
        m_Lock->UnLock();
        m_Locked = false;
    }
}

// ---- XSemaphore ----

XSemaphore::XSemaphore(int maxCount) : m_Id(nullptr), m_MaxCount(maxCount), m_Owner(true)
{
    DeferedInit();
}

XSemaphore::XSemaphore(XSemaphore const& other) : m_Id(other.m_Id), m_MaxCount(other.m_MaxCount), m_Owner(false)
{
}

XSemaphore::~XSemaphore()
{
    if (m_Id && m_Owner)
        MPDeleteSemaphore(m_Id);
}

void XSemaphore::DeferedInit()
{
    MPSemaphoreID id = nullptr;
    if (MPCreateSemaphore(static_cast<MPSemaphoreCount>(m_MaxCount), 0, &id) == noErr) {
        // A semaphore made later by a copy belongs to that copy.
        if (m_Id && m_Owner)
            MPDeleteSemaphore(m_Id);
        m_Id = id;
        m_Owner = true;
    }
}

int32_t XSemaphore::Signal()
{
    if (!m_Id)
        DeferedInit();
    return MPSignalSemaphore(m_Id);
}

int32_t XSemaphore::Test(unsigned int timeoutMs)
{
    if (!m_Id)
        DeferedInit();
    Duration timeout = timeoutMs >= static_cast<unsigned int>(kDurationForever)
                           ? kDurationForever
                           : static_cast<Duration>(timeoutMs);
    return MPWaitOnSemaphore(m_Id, timeout) == noErr ? kTaken : kTimedOut;
}

// ---- XWaitEvent ----

struct XWaitEvent::Record
{
    pthread_cond_t cond;
    pthread_mutex_t mutex;
    bool signalled = false;
};

XWaitEvent::XWaitEvent() : m_Record(new Record)
{
    InitMonotonicCondition(&m_Record->cond);
    pthread_mutex_init(&m_Record->mutex, nullptr);
}

XWaitEvent::~XWaitEvent()
{
    pthread_cond_destroy(&m_Record->cond);
    pthread_mutex_destroy(&m_Record->mutex);
    delete m_Record;
}

bool XWaitEvent::wait(int ms) const
{
    AbsoluteTime deadline = ms < 0 ? AddDurationToAbsolute(kDurationForever, 0)
                                   : AddDurationToAbsolute(ms, UpTime());
    pthread_mutex_lock(&m_Record->mutex);
    // Spurious wake-ups are waited out: only a signal or the deadline ends the wait.
    bool timedOut = false;
    while (!m_Record->signalled && !timedOut)
        timedOut = WaitConditionUntil(&m_Record->cond, &m_Record->mutex, deadline);
    bool result = m_Record->signalled;
    m_Record->signalled = false;
    pthread_mutex_unlock(&m_Record->mutex);
    return result;
}

void XWaitEvent::signal() const
{
    pthread_mutex_lock(&m_Record->mutex);
    m_Record->signalled = true;
    pthread_cond_signal(&m_Record->cond);
    pthread_mutex_unlock(&m_Record->mutex);
}

void XWaitEvent::reset() const
{
    pthread_mutex_lock(&m_Record->mutex);
    m_Record->signalled = false;
    pthread_mutex_unlock(&m_Record->mutex);
}

// ---- counters ----

XMutex gInterlock(true);

int32_t AtomicInc(int32_t* p)
{
    if (!p)
        return 0;
    gInterlock.Lock();
    int32_t value = ++*p;
    gInterlock.UnLock();
    return value;
}

int32_t AtomicDec(int32_t* p)
{
    if (!p)
        return 0;
    gInterlock.Lock();
    int32_t value = --*p;
    gInterlock.UnLock();
    return value;
}

// ---- exit flag ----

namespace {
std::atomic<bool> g_Exiting{false};
}

bool IsExiting()
{
    return g_Exiting.load(std::memory_order_acquire);
}

void SetExiting()
{
    g_Exiting.store(true, std::memory_order_release);
}

void Exit()
{
}

// ---- microseconds ----

uint64_t GetMicroSecs()
{
    return (AbsoluteToNanoseconds(UpTime()) / 1000u) & 0xFFFFFFFFu;
}

void MicroTimer::MicroInit()
{
}

void MicroTimer::Output(char const*, bool restart)
{
    if (restart)
        m_Start = UpTime();
}
