#pragma once
// Locks, the counting semaphore, the wait event, the process-wide counter helpers and
// the exit flag: every container, pool and looper of the framework stands on these.
//
// IThreadLock is the one interface the containers take, so that a caller can hand a
// container any lock (a mutex, another container) or none at all (XSmartLock on null).

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <thread>

#include "foundation/XClock.h"

struct OpaqueMPSemaphoreID;

class IThreadLock
{
public:
    virtual ~IThreadLock() = default;
    virtual int32_t Lock() = 0;
    virtual int32_t UnLock() = 0;
    virtual bool IsLocked() const = 0;
};

// A recursive lock: the holder may take it again and must release it as often.
// Uncontended, taking and releasing it is an owner check and a plain count.
class XMutex : public IThreadLock
{
public:
    XMutex();
    explicit XMutex(bool recursive); // every XMutex is recursive; the flag is kept for callers
    // A copy is a new, unlocked mutex: a lock is never shared by copying its owner.
    XMutex(XMutex const&);
    XMutex& operator=(XMutex const&) { return *this; }
    ~XMutex() override;

    int32_t Lock() override;     // 0 on success, else the platform error
    int32_t UnLock() override;   // 0 on success; EPERM from a thread that does not hold it
    bool IsLocked() const override; // some thread (not necessarily the caller) holds it
    bool TryLock();
    // Whether the calling thread is the holder: lets a class built on the lock refuse
    // callers that do not hold it even while another thread does.
    bool IsHeldByCaller() const;

private:
    // The platform mutex is taken once per holding; taking the lock again is counted
    // here by the holder alone, so it costs no atomic read-modify-write and no call.
    pthread_mutex_t m_Mutex;
    std::atomic<int32_t> m_Depth{0}; // written by the holder; read without the lock by IsLocked
    std::atomic<void const*> m_Owner{nullptr}; // the holder's thread mark (see the source)
};

// Holds a lock for the life of a scope; a null lock makes it do nothing.
class XSmartLock
{
public:
    explicit XSmartLock(IThreadLock* lock);
    XSmartLock(XSmartLock const&) = delete;
    XSmartLock& operator=(XSmartLock const&) = delete;
    virtual ~XSmartLock();

    void Lock();
    void UnLock();

private:
    IThreadLock* m_Lock;
    bool m_Locked;
};

// A counting semaphore that starts at 0. A copy shares the owner's semaphore without
// owning it; once the owner deletes it, the copy's operations fail instead of waiting.
class XSemaphore
{
public:
    explicit XSemaphore(int maxCount);
    XSemaphore(XSemaphore const& other);
    XSemaphore& operator=(XSemaphore const&) = delete;
    virtual ~XSemaphore();

    void DeferedInit();
    int32_t Signal();                  // 0, or the platform error (for instance at the maximum)
    int32_t Test(unsigned int timeoutMs); // 0 taken; 2 on time-out or any error. 0 polls

    static constexpr int32_t kTaken = 0;
    static constexpr int32_t kTimedOut = 2;

private:
    OpaqueMPSemaphoreID* m_Id;
    int32_t m_MaxCount;
    bool m_Owner;
};

// An auto-reset event: a wait consumes the signal it sees.
class XWaitEvent
{
public:
    XWaitEvent();
    XWaitEvent(XWaitEvent const&) = delete;
    XWaitEvent& operator=(XWaitEvent const&) = delete;
    ~XWaitEvent();

    bool wait(int ms) const; // negative ms waits without limit
    void signal() const;
    void reset() const;

private:
    struct Record;
    Record* m_Record;
};

// Serialises AtomicInc and AtomicDec.
extern XMutex gInterlock;

// Add or subtract 1 under gInterlock and give the new value; null gives 0.
int32_t AtomicInc(int32_t* p);
int32_t AtomicDec(int32_t* p);

// The process-wide exit flag: raised once, never lowered. Pools, loops and parameter
// notices look at it to stop early.
bool IsExiting();
void SetExiting();
void Exit(); // the fatal-error hook's last step; ends nothing

// Microseconds since system start-up, only the low 32 bits kept.
uint64_t GetMicroSecs();

class MicroTimer
{
public:
    static void MicroInit();
    void Output(char const* text, bool restart);

private:
    uint64_t m_Start = 0; // in the platform's absolute time units
};
