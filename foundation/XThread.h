#pragma once
// Worker threads and the process-wide thread registry.
//
// XThread is the base of every worker of the framework (device notifications, file
// copies, backups, task dialogs): a worker overrides Execute and Cleanup and is
// started with Start. XCreateThread runs a plain function as a thread, which is how a
// looper gets a thread of its own. Every thread started either way leaves a record
// (name, weight, task) in the registry, which only grows.
//
// A thread cannot be stopped from outside: Signal raises a stop request that the work
// looks at, and a task asked to end (XDeleteThread) ends when its entry returns.

#include <atomic>
#include <cstdint>
#include <mutex>

struct OpaqueMPTaskID;
class XThread;

// For work that is not a class derived from XThread.
class IThreadCallback
{
public:
    virtual ~IThreadCallback() = default;
    virtual void ThreadExecute(XThread* thread, int32_t value) = 0;
    virtual void ThreadCleanup(XThread* thread, int32_t value) = 0;
};

struct XThreadInfo
{
    static constexpr int kNameSize = 128; // names keep at most 127 characters

    char name[kNameSize];
    int32_t weight;
    OpaqueMPTaskID* task; // null before the start and when setting the weight failed
};

class XThread
{
public:
    XThread(bool autoDelete, char const* name);
    XThread(IThreadCallback* callback, int32_t value, bool autoDelete); // named "Unknown"
    XThread(XThread const&) = delete;
    XThread& operator=(XThread const&) = delete;
    // Raises the stop request and nothing else: it neither waits for the work nor ends
    // it, so an owner deletes a thread object only once IsFinished() (or never started).
    virtual ~XThread();

    virtual void Execute();
    virtual void Cleanup();

    // Every caller in the framework passes weight 3.
    void Start(int32_t weight);
    void Signal();  // raise the stop request that the work is expected to look at
    void WaitFor(); // returns at once

    OpaqueMPTaskID* GetTaskID() const { return m_TaskId.load(); }
    bool IsAutoDelete() const { return m_AutoDelete; }
    bool IsRunning() const { return m_Running.load() != 0; }
    bool IsFinished() const { return m_Finished.load(); }
    bool StopRequested() const { return m_StopRequested.load(); }
    XThreadInfo* GetInfo() const { return m_Info; }

    static XThreadInfo* GetThreadInfo(unsigned int index); // 0 is the first record
    static int32_t CountThreads();

private:
    static int32_t ThreadProc(void* self);
    static void ThreadEpilog(XThread* thread);
    void Finish();

    std::atomic<OpaqueMPTaskID*> m_TaskId{nullptr};
    bool m_AutoDelete;
    std::atomic<int32_t> m_Running{0};
    std::atomic<bool> m_Finished{false};
    std::atomic<bool> m_StopRequested{false};
    XThreadInfo* m_Info;
    IThreadCallback* m_Callback;
    int32_t m_CallbackValue;
    // Held by Start while it records the new task, so the task's work (which may delete
    // the object) cannot begin before Start has finished with the object.
    std::mutex m_StartGate;
};

using XThreadProc = int32_t (*)(void* arg);

// Records the calling thread as the main thread, the first time only; the first start of
// any thread calls it.
void CheckMain();
bool XThreadIsMain();
OpaqueMPTaskID* XThreadSelf();
bool XThreadEqual(OpaqueMPTaskID* task);

// Starts proc(arg) on a 64 KiB stack whatever stackSize says, and records it. The task
// id, or null when setting the weight failed (the thread then runs all the same).
OpaqueMPTaskID* XCreateThread(XThreadProc proc, int32_t weight, intptr_t arg, char const* name,
                              unsigned int stackSize);
// The same start without a registry record.
OpaqueMPTaskID* CreateThreadRAW(XThreadProc proc, int32_t weight, intptr_t arg, unsigned int stackSize);
// A record {name, weight 3, task} put at the front of the registry.
XThreadInfo* CreateThreadInfo(char const* name, OpaqueMPTaskID* task, int32_t unused);
// Asks the task to end; the task ends when its entry returns. Always 0.
int32_t XDeleteThread(OpaqueMPTaskID* task);
int32_t GetMACPriority(int32_t priority);
