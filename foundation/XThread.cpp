#include "foundation/XThread.h"

#include <cstring>

#include "foundation/ObjectArray.h"
#include "platform/carbon/Multiprocessing.h"

namespace {

constexpr ByteCount kThreadStackSize = 65536;
constexpr int32_t kMainWeight = 3;

// Never destroyed: detached threads may still register while the process exits, and
// the records stay reachable for as long as the process runs.
ObjectArray<XThreadInfo>& Registry()
{
    static auto* registry = new ObjectArray<XThreadInfo>;
    return *registry;
}

// Threads are started from the main thread in this framework; the registry's own lock
// keeps it whole should two threads ever start threads at once.
class RegistryLock
{
public:
    RegistryLock() { Registry().Lock(); }
    ~RegistryLock() { Registry().UnLock(); }
    RegistryLock(RegistryLock const&) = delete;
    RegistryLock& operator=(RegistryLock const&) = delete;
};

std::atomic<OpaqueMPTaskID*> s_MainThreadID{nullptr};
bool gIsFirstThread = true; // guarded by the registry lock

XThreadInfo* NewInfo(char const* name, int32_t weight, OpaqueMPTaskID* task)
{
    auto* info = new XThreadInfo;
    std::memset(info->name, 0, sizeof info->name);
    if (name)
        std::strncpy(info->name, name, sizeof info->name - 1);
    info->weight = weight;
    info->task = task;
    return info;
}

// Creates the task and sets its weight: the id, or null when either step failed.
OpaqueMPTaskID* CreateWeightedTask(TaskProc entry, void* parameter, int32_t weight)
{
    MPTaskID task = nullptr;
    MPCreateTask(entry, parameter, kThreadStackSize, nullptr, nullptr, nullptr, 0, &task);
    if (!task)
        return nullptr;
    if (weight < 0 || MPSetTaskWeight(task, static_cast<MPTaskWeight>(weight)) != noErr)
        return nullptr;
    return task;
}

} // namespace

// ---- XThread ----

XThread::XThread(bool autoDelete, char const* name)
    : m_AutoDelete(autoDelete), m_Info(NewInfo(name, 0, nullptr)), m_Callback(nullptr), m_CallbackValue(0)
{
    RegistryLock hold;
    Registry().AddItem(m_Info, true);
}

XThread::XThread(IThreadCallback* callback, int32_t value, bool autoDelete)
    : m_AutoDelete(autoDelete), m_Info(NewInfo("Unknown", 0, nullptr)), m_Callback(callback), m_CallbackValue(value)
{
    RegistryLock hold;
    Registry().AddItem(m_Info, true);
}

XThread::~XThread()
{
    m_StopRequested = true;
}

void XThread::Execute()
{
    if (m_Callback)
        m_Callback->ThreadExecute(this, m_CallbackValue);
}

void XThread::Cleanup()
{
    if (m_Callback)
        m_Callback->ThreadCleanup(this, m_CallbackValue);
}

void XThread::Start(int32_t weight)
{
    CheckMain();
    // The new task waits at the gate until the task id and weight are recorded here: a
    // self-deleting thread that ends at once must not free the object under Start.
    std::lock_guard<std::mutex> gate(m_StartGate);
    m_Finished = false; // a restarted thread is not finished until its new run ends
    OpaqueMPTaskID* task = CreateWeightedTask(ThreadProc, this, weight);
    m_TaskId = task;
    m_Info->weight = weight;
    m_Info->task = task;
}

void XThread::Signal()
{
    m_StopRequested = true;
}

void XThread::WaitFor()
{
}

int32_t XThread::ThreadProc(void* self)
{
    auto* thread = static_cast<XThread*>(self);
    { std::lock_guard<std::mutex> gate(thread->m_StartGate); }
    thread->m_Running = 1;
    thread->Execute();
    ThreadEpilog(thread);
    return 0;
}

void XThread::ThreadEpilog(XThread* thread)
{
    thread->Cleanup();
    thread->Finish();
}

void XThread::Finish()
{
    m_TaskId = nullptr;
    m_StopRequested = false;
    if (m_AutoDelete) {
        m_Finished = true;
        delete this;
        return;
    }
    // finished is the last write: an owner that sees it may delete the object at once.
    m_Running = 0;
    m_Finished = true;
}

XThreadInfo* XThread::GetThreadInfo(unsigned int index)
{
    auto i = static_cast<int32_t>(index);
    RegistryLock hold;
    if (i < 0 || i >= Registry().GetCount())
        return nullptr;
    return Registry().GetItem(i);
}

int32_t XThread::CountThreads()
{
    RegistryLock hold;
    return Registry().GetCount();
}

// ---- free functions ----

void CheckMain()
{
    RegistryLock hold;
    if (!gIsFirstThread)
        return;
    OpaqueMPTaskID* self = MPCurrentTaskID();
    s_MainThreadID = self;
    gIsFirstThread = false;
    Registry().Insert(0, NewInfo("Main", kMainWeight, self));
}

bool XThreadIsMain()
{
    return MPCurrentTaskID() == s_MainThreadID.load();
}

OpaqueMPTaskID* XThreadSelf()
{
    return MPCurrentTaskID();
}

bool XThreadEqual(OpaqueMPTaskID* task)
{
    return task == MPCurrentTaskID();
}

OpaqueMPTaskID* XCreateThread(XThreadProc proc, int32_t weight, intptr_t arg, char const* name, unsigned int)
{
    CheckMain();
    OpaqueMPTaskID* task = CreateWeightedTask(proc, reinterpret_cast<void*>(arg), weight);
    RegistryLock hold;
    Registry().AddItem(NewInfo(name, weight, task), true);
    return task;
}

OpaqueMPTaskID* CreateThreadRAW(XThreadProc proc, int32_t weight, intptr_t arg, unsigned int)
{
    return CreateWeightedTask(proc, reinterpret_cast<void*>(arg), weight);
}

XThreadInfo* CreateThreadInfo(char const* name, OpaqueMPTaskID* task, int32_t)
{
    XThreadInfo* info = NewInfo(name, kMainWeight, task);
    RegistryLock hold;
    Registry().Insert(0, info);
    return info;
}

int32_t XDeleteThread(OpaqueMPTaskID* task)
{
    if (task == MPCurrentTaskID())
        MPExit(0);
    else
        MPTerminateTask(task, 0);
    return 0;
}

int32_t GetMACPriority(int32_t priority)
{
    return priority + 100;
}
