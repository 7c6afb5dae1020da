#include "runtime/XLooper.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <strings.h>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/XClock.h"
#include "foundation/XThread.h"
#include "runtime/XMessagePort.h"
#include "runtime/XMessenger.h"

XLooper* XLooper::myFirstLooper = nullptr;
XMutex XLooper::myLooperListLock;

// The handlers that also receive every dispatched message of one code, in registration
// order. The token is kept beside the pointer so that a handler that has gone is
// recognised without reading it.
struct XLooper::EchoList
{
    std::vector<std::pair<XHandler*, int32_t>> entries;
};

namespace {

constexpr unsigned int kNoTimerWait = 500000;
constexpr int32_t kReadBufferSize = 1024;
// Names the handler a timer removal was asked for, beside its address.
constexpr char const* kRemovalTokenField = "targetToken";

bool dueBefore(uint32_t a, uint32_t b)
{
    return static_cast<int32_t>(a - b) < 0;
}

// The loops running on this thread, innermost first. A looper may be deleted from inside
// its own loop (by a handler, a timer pulse, its idle step or a Quit of its own); its
// destructor marks its frames, and each step of the loop looks at its frame before it
// touches the looper again, so the loop unwinds without reading freed memory.
struct LoopFrame
{
    explicit LoopFrame(XLooper const* runner);
    ~LoopFrame();
    LoopFrame(LoopFrame const&) = delete;
    LoopFrame& operator=(LoopFrame const&) = delete;

    XLooper const* const looper;
    LoopFrame* const outer;
    bool deleted = false;
};

thread_local LoopFrame* t_LoopFrames = nullptr;

LoopFrame::LoopFrame(XLooper const* runner) : looper(runner), outer(t_LoopFrames)
{
    t_LoopFrames = this;
}

LoopFrame::~LoopFrame()
{
    t_LoopFrames = outer;
}

// Only compares addresses: the looper may be gone.
bool deletedInLoop(XLooper const* looper)
{
    for (LoopFrame const* frame = t_LoopFrames; frame; frame = frame->outer)
        if (frame->looper == looper && frame->deleted)
            return true;
    return false;
}

// True when this thread is inside a loop of the looper.
bool markLoopDeleted(XLooper const* looper)
{
    bool inLoop = false;
    for (LoopFrame* frame = t_LoopFrames; frame; frame = frame->outer) {
        if (frame->looper == looper) {
            frame->deleted = true;
            inLoop = true;
        }
    }
    return inLoop;
}

// The looper's lock for one step of its loop. It is not given back when the step deleted
// the looper: the destructor has released it already.
class LoopLock
{
public:
    explicit LoopLock(XLooper* looper) : m_Looper(looper) { looper->Lock(); }
    ~LoopLock()
    {
        if (!deletedInLoop(m_Looper))
            m_Looper->UnLock();
    }
    LoopLock(LoopLock const&) = delete;
    LoopLock& operator=(LoopLock const&) = delete;

private:
    XLooper* m_Looper;
};

} // namespace

// ---- Timer nodes ------------------------------------------------------------------------

TimerNode::TimerNode(XHandler* handler, int timerId, unsigned int period, bool oneShot)
    : m_Due(XGetTicks() + period),
      m_Handler(handler),
      m_TimerId(timerId),
      m_Period(period),
      m_OneShot(oneShot),
      m_HandlerToken(handler ? handler->GetToken() : 0)
{
}

// ---- Construction -----------------------------------------------------------------------

XLooper::XLooper(char const* name, int32_t priority, int)
    : XHandler(name),
      m_Queue(new XMessageQue),
      m_Priority(priority),
      m_Port(XMsgPort::CreatePort("LooperPort", 255))
{
    AddHandler(this);
    AddLooper(this);
}

XLooper::~XLooper()
{
    // Deleted from inside its own loop: the loop is told to unwind without it.
    bool const deletedInOwnLoop = markLoopDeleted(this);
    // Deleting a looper whose loop still runs on its own thread ends that loop first: the
    // loop must not go on with a looper that is gone.
    stopWorkerFromOutside();
    RemoveLooper(this);
    {
        XSmartLock hold(&m_Lock);
        RemoveHandler(this);
        // Handlers still attached would later reach a looper that is gone: they are left
        // detached instead.
        while (void* node = m_Handlers.GetFirstNode()) {
            if (XHandler* handler = m_Handlers.Get(node))
                handler->m_Looper.store(nullptr, std::memory_order_release);
            m_Handlers.Remove(node);
        }
        m_DefaultHandler = nullptr;
    }
    // Closed before the last drain: a later post is refused at once rather than freed with
    // the port while its sender waits. Messages still in the port join the queue, so that
    // their waiting senders are released with the queue instead of waiting out their
    // time-out.
    XMsgPort::SetPortClosed(m_Port, true);
    while (readPortOnce(0)) {
    }
    XMsgPort::DeletePort(m_Port);
    freeTimers(m_Timers, nullptr, 0, true);
    freeTimers(m_FiredTimers, nullptr, 0, true);
    delete m_Queue; // a sender still waiting for a queued message gets the empty reply
    m_Queue = nullptr;
    while (void* node = m_EchoTargets.GetFirstNode()) {
        delete m_EchoTargets.Get(node);
        m_EchoTargets.Remove(node);
    }
    // The steps of the loop that held the lock do not give it back (see LoopLock).
    if (deletedInOwnLoop) {
        while (m_Lock.IsHeldByCaller())
            m_Lock.UnLock();
    }
}

int32_t XLooper::Lock()
{
    return m_Lock.Lock();
}

int32_t XLooper::UnLock()
{
    return m_Lock.UnLock();
}

bool XLooper::isOwnThread() const
{
    OpaqueMPTaskID* thread = GetThread();
    return thread && thread == XThreadSelf();
}

void XLooper::stopWorkerFromOutside()
{
    if (!m_LoopRunning.load(std::memory_order_acquire) || isOwnThread())
        return;
    XMessage stop(kXMsgStopLooper);
    stop.Post(m_Port, -1, -1, -1);
    while (m_LoopRunning.load(std::memory_order_acquire))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// ---- Handlers ---------------------------------------------------------------------------

void XLooper::AddHandler(XHandler* handler)
{
    XSmartLock hold(&m_Lock);
    if (!handler || handler->GetLooper())
        return;
    m_Handlers.Set(handler->GetToken(), handler);
    handler->m_Looper.store(this, std::memory_order_release);
}

int XLooper::RemoveHandler(XHandler* handler)
{
    XSmartLock hold(&m_Lock);
    if (!handler || handler->GetLooper() != this)
        return 0;
    if (m_DefaultHandler == handler)
        m_DefaultHandler = nullptr;
    RemoveAllTimers(handler);
    bool const held = m_Handlers.Get(handler->GetToken()) == handler;
    m_Handlers.Remove(handler->GetToken());
    handler->m_Looper.store(nullptr, std::memory_order_release);
    return held ? 1 : 0;
}

XHandler* XLooper::FindHandler(int32_t token)
{
    XSmartLock hold(&m_Lock);
    return m_Handlers.Get(token);
}

XHandler* XLooper::FindHandler(char const* name)
{
    if (!name || !*name)
        return nullptr;
    XSmartLock hold(&m_Lock);
    for (void* node = m_Handlers.GetFirstNode(); node; node = m_Handlers.GetNextNode(node)) {
        XHandler* handler = m_Handlers.Get(node);
        char const* handlerName = handler ? handler->GetName() : nullptr;
        if (handlerName && *handlerName && strcasecmp(handlerName, name) == 0)
            return handler;
    }
    return nullptr;
}

void XLooper::SetDefaultHandler(XHandler* handler)
{
    XSmartLock hold(&m_Lock);
    if (!handler || handler->GetLooper() == this)
        m_DefaultHandler = handler;
}

// ---- Posting ----------------------------------------------------------------------------

XStatus XLooper::PostMessage(unsigned int code)
{
    XMessage message(code);
    return PostMessage(&message);
}

XStatus XLooper::PostMessage(XMessage* message)
{
    if (!message)
        return kXErrFailed;
    if (!PostMessageFilter(message))
        return kXNoErr;
    return message->Post(m_Port, -1, -1, -1);
}

XStatus XLooper::PostMessage(XMessage* message, XHandler* target, XHandler* replyTo)
{
    return deliver(message, target, replyTo, false);
}

XStatus XLooper::PostMessage(unsigned int code, XHandler* target, XHandler* replyTo)
{
    XMessage message(code);
    return PostMessage(&message, target, replyTo);
}

XStatus XLooper::TransferMessage(XMessage* message, XHandler* target, XHandler* replyTo)
{
    return deliver(message, target, replyTo, true);
}

XStatus XLooper::deliver(XMessage* message, XHandler* target, XHandler* replyTo, bool transfer)
{
    if (!message)
        return kXErrFailed;
    if (!PostMessageFilter(message))
        return kXNoErr;
    int32_t replyPort;
    int32_t replyToken;
    XGetReplyAddress(replyTo, replyPort, replyToken);
    int32_t const targetToken = target ? target->GetToken() : GetToken();
    if (!transfer)
        return message->Post(m_Port, targetToken, replyPort, replyToken);
    // The object itself is queued, marked as a post through the port would mark its bytes.
    message->SetTargetToken(targetToken);
    message->SetReplyPort(replyPort);
    message->SetReplyToken(replyToken);
    uint32_t flags = message->GetFlags() | kXMsgDelivered;
    if (replyPort != -1)
        flags |= kXMsgSourceWaiting;
    message->SetFlags(flags);
    PutMessageInQ(message);
    return kXNoErr;
}

XStatus XLooper::ForwardMessage(XMessage* message, char* looperName, char* handlerName)
{
    if (!message)
        return kXErrFailed;
    XLooper* looper = FindLooper(looperName);
    if (!looper) {
        delete message;
        return kXErrFailed;
    }
    XHandler* handler = handlerName && *handlerName ? looper->FindHandler(handlerName) : nullptr;
    // The message keeps its reply address: a sender waiting for it is answered by the
    // handler it was forwarded to.
    if (!looper->PostMessageFilter(message)) {
        delete message;
        return kXNoErr;
    }
    message->SetTargetToken(handler ? handler->GetToken() : looper->GetToken());
    message->SetFlags(message->GetFlags() | kXMsgDelivered);
    looper->PutMessageInQ(message);
    return kXNoErr;
}

void XLooper::PutMessageInQ(XMessage* message)
{
    queueMessage(message);
    // A message queued from another thread bypasses the port the loop waits on.
    if (!isOwnThread())
        wakeForEarlierWork();
}

void XLooper::queueMessage(XMessage* message)
{
    m_Queue->Lock();
    m_Queue->AddMessage(message);
    m_Queue->UnLock();
}

void XLooper::DecodeMessage(unsigned int, XMemory const& payload)
{
    auto* message = new XMessage;
    message->UnFlatten(static_cast<unsigned char const*>(payload.GetData()),
                       static_cast<unsigned int>(payload.GetSize()));
    queueMessage(message);
}

void XLooper::DecodeMessage(unsigned int, XMemory const& payload, XMessagePointers const& pointers)
{
    auto* message = new XMessage;
    message->UnFlatten(static_cast<unsigned char const*>(payload.GetData()),
                       static_cast<unsigned int>(payload.GetSize()), pointers);
    queueMessage(message);
}

// ---- Timers -----------------------------------------------------------------------------

void XLooper::AddTimer(XHandler* handler, int timerId, unsigned int period, bool oneShot)
{
    XSmartLock hold(&m_Lock);
    if (!handler || handler->GetLooper() != this)
        return;
    DeferredRemoveTimer(handler, timerId);
    InsertTimer(new TimerNode(handler, timerId, period, oneShot));
}

void XLooper::InsertTimer(TimerNode* node)
{
    insertTimer(node, true);
}

void XLooper::insertTimer(TimerNode* node, bool wakeWhenFirst)
{
    if (!node)
        return;
    XSmartLock hold(&m_Lock);
    if (!m_Timers || dueBefore(node->m_Due, m_Timers->m_Due)) {
        node->m_Next = m_Timers;
        m_Timers = node;
        if (wakeWhenFirst)
            wakeForEarlierWork();
        return;
    }
    // Behind the last node due no later, so timers due together fire in the order added.
    TimerNode* at = m_Timers;
    while (at->m_Next && !dueBefore(node->m_Due, at->m_Next->m_Due))
        at = at->m_Next;
    node->m_Next = at->m_Next;
    at->m_Next = node;
}

int XLooper::RemoveTimer(XHandler* handler, int timerId)
{
    if (!handler || handler->GetLooper() != this)
        return 0;
    XMessage removal(kXMsgRemoveTimer);
    removal.AddPointer("pTarget", handler);
    removal.AddInt32("timerID", timerId);
    removal.AddInt32(kRemovalTokenField, handler->GetToken());
    // Addressed to the looper itself: a default handler must not swallow the removal.
    PostMessage(&removal, this, nullptr);
    return 1;
}

bool XLooper::freeTimers(TimerNode*& list, XHandler* handler, int timerId, bool all)
{
    // Only pointers are compared: the handler named by a removal message may be gone.
    bool removed = false;
    TimerNode** link = &list;
    while (TimerNode* node = *link) {
        bool const match = handler ? node->m_Handler == handler && (all || node->m_TimerId == timerId) : all;
        if (!match) {
            link = &node->m_Next;
            continue;
        }
        *link = node->m_Next;
        delete node;
        removed = true;
        if (!all)
            break;
    }
    return removed;
}

void XLooper::DeferredRemoveTimer(XHandler* handler, int timerId)
{
    if (!handler)
        return;
    XSmartLock hold(&m_Lock);
    // Timers fired in this turn wait in the set-aside list and are removed there.
    if (!freeTimers(m_Timers, handler, timerId, false))
        freeTimers(m_FiredTimers, handler, timerId, false);
}

void XLooper::RemoveAllTimers(XHandler* handler)
{
    if (!handler)
        return;
    XSmartLock hold(&m_Lock);
    freeTimers(m_Timers, handler, 0, true);
    freeTimers(m_FiredTimers, handler, 0, true);
}

void XLooper::fireTimers()
{
    LoopLock hold(this);
    uint32_t const now = XGetTicks();
    while (m_Timers && XTicksReached(now, m_Timers->m_Due)) {
        TimerNode* node = m_Timers;
        m_Timers = node->m_Next;
        node->m_Next = nullptr;
        XHandler* handler = node->m_Handler;
        int const timerId = node->m_TimerId;
        // The handler is found through this looper's token map, never by reading a
        // handler that may have gone.
        if (m_Handlers.Get(node->m_HandlerToken) != handler || !handler->IsAlive()) {
            delete node;
            continue;
        }
        if (node->m_OneShot) {
            delete node;
        } else {
            // Re-armed from this turn's time and set aside, so it fires at most once a turn.
            node->m_Due = now + node->m_Period;
            TimerNode** tail = &m_FiredTimers;
            while (*tail)
                tail = &(*tail)->m_Next;
            *tail = node;
        }
        handler->TimerPulse(timerId);
        if (deletedInLoop(this))
            return;
    }
    // Re-armed timers fall due later than now: the loop looks at the list after this turn
    // anyway, so they wake nobody.
    while (TimerNode* node = m_FiredTimers) {
        m_FiredTimers = node->m_Next;
        node->m_Next = nullptr;
        insertTimer(node, false);
    }
}

// ---- Echo targets -----------------------------------------------------------------------

void XLooper::AddEchoTarget(XHandler* handler, unsigned int code)
{
    if (!handler)
        return;
    XSmartLock hold(&m_Lock);
    int32_t const key = static_cast<int32_t>(code);
    EchoList* list = m_EchoTargets.Get(key);
    if (!list) {
        list = new EchoList;
        m_EchoTargets.Set(key, list);
    }
    std::pair<XHandler*, int32_t> const entry(handler, handler->GetToken());
    if (std::find(list->entries.begin(), list->entries.end(), entry) == list->entries.end())
        list->entries.push_back(entry);
}

void XLooper::RemoveEchoTarget(XHandler* handler)
{
    XSmartLock hold(&m_Lock);
    for (void* node = m_EchoTargets.GetFirstNode(); node; node = m_EchoTargets.GetNextNode(node)) {
        EchoList* list = m_EchoTargets.Get(node);
        list->entries.erase(std::remove_if(list->entries.begin(), list->entries.end(),
                                           [handler](std::pair<XHandler*, int32_t> const& e) {
                                               return e.first == handler;
                                           }),
                            list->entries.end());
    }
}

void XLooper::EchoMessage(XMessage* message)
{
    if (!message)
        return;
    LoopLock hold(this);
    EchoList* list = m_EchoTargets.Get(static_cast<int32_t>(message->GetCode()));
    if (!list || list->entries.empty())
        return;
    // A copy: a receiving handler may change the registrations.
    std::vector<std::pair<XHandler*, int32_t>> const entries = list->entries;
    for (auto const& entry : entries) {
        if (XHandler::FindLiveHandler(entry.second) != entry.first)
            continue; // gone since it registered
        XHandler* handler = entry.first;
        XLooper* looper = handler->GetLooper();
        if (!looper)
            continue;
        message->ReplaceBool("isEcho", true);
        if (looper == this) {
            handler->ReceiveMessage(message);
            if (deletedInLoop(this))
                return;
        } else {
            // A copy, as posting stores routing values: the message keeps its reply
            // address for the sender that may still wait for it.
            XMessage echo(*message);
            looper->PostMessage(&echo, handler, nullptr);
        }
    }
}

// ---- Dispatch ---------------------------------------------------------------------------

void XLooper::ReceiveMessage(XMessage* message)
{
    if (message && message->GetCode() == kXMsgRemoveTimer) {
        void* target = nullptr;
        message->FindPointer("pTarget", &target);
        // The address alone may name a newer handler made where the one that asked has
        // gone; the removal holds only while its token still names the handler there.
        int token = 0;
        bool const sameHandler = message->FindInt32(kRemovalTokenField, &token) != kXNoErr
                                 || XHandler::FindLiveHandler(token) == target;
        if (target && sameHandler)
            DeferredRemoveTimer(static_cast<XHandler*>(target), message->GetInt32("timerID"));
        return;
    }
    XHandler::ReceiveMessage(message);
}

void XLooper::DispatchMessage(XMessage* message, XHandler* handler)
{
    if (!message)
        return;
    XHandler* receiver = handler ? handler : (m_DefaultHandler ? m_DefaultHandler : this);
    receiver->ReceiveMessage(message);
}

bool XLooper::PostMessageFilter(XMessage*)
{
    return true;
}

bool XLooper::OkToQuit()
{
    return true;
}

void XLooper::Quit()
{
    if (isOwnThread()) {
        // Never deleted inside its own turn: the turn and the loop end first, and the
        // loop deletes the looper once it has returned.
        m_QuitPending = true;
        return;
    }
    PostMessage(kXMsgStopLooper);
    XSleep(50);
}

void XLooper::FatalException()
{
    Quit();
}

bool XLooper::Idle()
{
    return false;
}

void XLooper::StartupInit()
{
    m_ReadBuffer.SetSize(kReadBufferSize);
    m_Thread.store(XThreadSelf(), std::memory_order_release);
}

// ---- The loop ---------------------------------------------------------------------------

unsigned int XLooper::waitTime()
{
    uint32_t const ticks = TicksUntilNextWork();
    return ticks == kNoWorkScheduled ? kNoTimerWait : XMillisecondsUntilTicks(ticks);
}

uint32_t XLooper::TicksUntilNextWork()
{
    m_Queue->Lock();
    bool const queued = !m_Queue->IsEmpty();
    m_Queue->UnLock();
    if (queued || XMsgPort::HasMessages(m_Port))
        return 0;
    XSmartLock hold(&m_Lock);
    uint32_t next = IdleTicksUntilDue();
    if (m_Timers) {
        uint32_t const now = XGetTicks();
        uint32_t const timer = XTicksReached(now, m_Timers->m_Due) ? 0 : m_Timers->m_Due - now;
        if (timer < next)
            next = timer;
    }
    return next;
}

uint32_t XLooper::IdleTicksUntilDue()
{
    return kNoWorkScheduled;
}

void XLooper::SetWakeHook(std::function<void()> hook)
{
    std::shared_ptr<std::function<void()> const> shared;
    if (hook)
        shared = std::make_shared<std::function<void()> const>(std::move(hook));
    {
        std::lock_guard<std::mutex> hold(m_WakeHookLock);
        m_WakeHook = shared;
    }
    XMsgPort::SetArrivalHook(m_Port, std::move(shared));
}

void XLooper::wakeForEarlierWork()
{
    std::shared_ptr<std::function<void()> const> hook;
    {
        std::lock_guard<std::mutex> hold(m_WakeHookLock);
        hook = m_WakeHook;
    }
    if (hook)
        (*hook)();
    // The loop's own thread looks at its timers and queue before it next waits.
    if (!isOwnThread())
        XMsgPort::Wake(m_Port);
}

bool XLooper::readPortOnce(unsigned int timeoutMs)
{
    unsigned int code = 0;
    if (XMsgPort::ReadPort(m_Port, &code, m_ReadBuffer, timeoutMs, &m_ReadPointers) != kXNoErr)
        return false;
    DecodeMessage(code, m_ReadBuffer, m_ReadPointers);
    return true;
}

bool XLooper::dispatchQueued()
{
    for (;;) {
        m_Queue->Lock();
        XMessage* message = m_Queue->NextMessage();
        m_Queue->UnLock();
        if (!message)
            return true;

        unsigned int const code = message->GetCode();
        if (code == kXMsgStopLooper) {
            delete message;
            return false;
        }
        if (code == kXMsgAskQuit) {
            delete message;
            bool const ok = OkToQuit();
            if (deletedInLoop(this))
                return false;
            if (!ok)
                return true;
            Quit();
            return false;
        }
        {
            LoopLock hold(this);
            int32_t const token = message->GetTargetToken();
            XHandler* target = token != -1 ? m_Handlers.Get(token) : nullptr;
            DispatchMessage(message, target);
            if (!deletedInLoop(this))
                EchoMessage(message);
        }
        delete message;
        if (deletedInLoop(this) || m_QuitPending)
            return false;
    }
}

bool XLooper::LoopIteration(bool wait)
{
    LoopFrame frame(this);
    if (m_QuitPending)
        return false;
    m_LoopPhase.store(kXLoopStarting, std::memory_order_relaxed);
    readPortOnce(wait ? waitTime() : 0);

    m_LoopPhase.store(kXLoopTimers, std::memory_order_relaxed);
    fireTimers();
    if (frame.deleted || m_QuitPending)
        return false;
    while (readPortOnce(0)) {
    }

    m_LoopPhase.store(kXLoopMessages, std::memory_order_relaxed);
    if (!dispatchQueued())
        return false;

    m_LoopPhase.store(kXLoopIdle, std::memory_order_relaxed);
    if (IsExiting())
        return true;
    {
        LoopLock hold(this);
        Idle();
    }
    return !frame.deleted && !m_QuitPending;
}

void XLooper::Loop()
{
    LoopFrame frame(this);
    m_LoopRunning.store(true, std::memory_order_release);
    XSleep(1);
    bool wait = false;
    {
        LoopLock hold(this);
        StartupInit();
        if (!frame.deleted)
            wait = !Idle();
    }
    while (!frame.deleted && !IsExiting() && LoopIteration(wait)) {
    }
    if (frame.deleted)
        return; // nothing of the looper is left to touch; the thread just ends
    m_LoopPhase.store(kXLoopNone, std::memory_order_relaxed);
    if (m_QuitPending) {
        // Quit ran on this thread: the loop has ended, so the looper can go now.
        delete this;
        return;
    }
    if (m_OwnThreadLoop)
        closeAfterLoop(); // a host that ran the loop on its own thread keeps its looper
    // The last access: once the flag is down, another thread may delete the looper.
    m_LoopRunning.store(false, std::memory_order_release);
}

void XLooper::closeAfterLoop()
{
    // Nobody reads the port any more: new messages are refused at once instead of waiting
    // for an answer that would never come, and senders still waiting for a message left
    // unread get the empty reply. The messages themselves stay queued for a later run.
    XMsgPort::SetPortClosed(m_Port, true);
    while (readPortOnce(0)) {
    }
    m_Queue->Lock();
    for (unsigned int i = 0; XMessage* message = m_Queue->FindMessage(i); ++i) {
        if (message->IsSourceWaiting())
            message->SendReply(kXMsgEmptyReply, static_cast<XHandler*>(nullptr));
    }
    m_Queue->UnLock();
    // The thread ends: a later thread with the same identity must not find this looper.
    m_Thread.store(nullptr, std::memory_order_release);
}

int32_t XLooper::ThreadHook(void* looper)
{
    auto* self = static_cast<XLooper*>(looper);
    { std::lock_guard<std::mutex> gate(self->m_StartGate); }
    self->Loop();
    return 0;
}

OpaqueMPTaskID* XLooper::Run()
{
    std::lock_guard<std::mutex> gate(m_StartGate);
    if (m_LoopRunning.load(std::memory_order_acquire))
        return GetThread();
    m_LoopRunning.store(true, std::memory_order_release);
    m_OwnThreadLoop = true;
    XMsgPort::SetPortClosed(m_Port, false); // closed when an earlier run ended
    int32_t const weight = std::min(std::max(m_Priority, int32_t(1)), int32_t(10000));
    OpaqueMPTaskID* task = XCreateThread(ThreadHook, weight, reinterpret_cast<intptr_t>(this), GetName(), 0);
    if (!task) {
        m_LoopRunning.store(false, std::memory_order_release);
        return nullptr;
    }
    m_Thread.store(task, std::memory_order_release);
    return task;
}

// ---- The looper list --------------------------------------------------------------------

void XLooper::AddLooper(XLooper* looper)
{
    if (!looper)
        return;
    XSmartLock hold(&myLooperListLock);
    looper->m_NextLooper = myFirstLooper;
    myFirstLooper = looper;
}

void XLooper::RemoveLooper(XLooper* looper)
{
    XSmartLock hold(&myLooperListLock);
    for (XLooper** link = &myFirstLooper; *link; link = &(*link)->m_NextLooper) {
        if (*link == looper) {
            *link = looper->m_NextLooper;
            looper->m_NextLooper = nullptr;
            return;
        }
    }
}

template <class Match>
XLooper* XLooper::findLooperWhere(Match match)
{
    XSmartLock hold(&myLooperListLock);
    for (XLooper* looper = myFirstLooper; looper; looper = looper->m_NextLooper)
        if (match(looper))
            return looper;
    return nullptr;
}

XLooper* XLooper::FindLooper(char const* name)
{
    if (!name)
        return nullptr;
    return findLooperWhere([name](XLooper* looper) {
        char const* looperName = looper->GetName();
        return looperName && std::strcmp(looperName, name) == 0;
    });
}

XLooper* XLooper::GetLooperForPort(int32_t port)
{
    return findLooperWhere([port](XLooper* looper) { return looper->m_Port == port; });
}

OpaqueMPTaskID* XLooper::GetThreadForPort(int32_t port)
{
    XSmartLock hold(&myLooperListLock);
    XLooper* looper = findLooperWhere([port](XLooper* at) { return at->m_Port == port; });
    return looper ? looper->GetThread() : nullptr;
}

XLooper* XLooper::GetLooperForThread(OpaqueMPTaskID* thread)
{
    return findLooperWhere([thread](XLooper* looper) { return looper->GetThread() == thread; });
}

bool XLooper::IsLooperValid(XLooper* looper)
{
    return findLooperWhere([looper](XLooper* at) { return at == looper; }) != nullptr;
}

XHandler* LookUpHandler(char const* path, XLooper** looper)
{
    if (looper)
        *looper = nullptr;
    if (!path || !*path)
        return nullptr;
    char const* slash = std::strchr(path, '\\');
    std::string const looperName = slash ? std::string(path, static_cast<size_t>(slash - path)) : std::string(path);
    XLooper* found = XLooper::FindLooper(looperName.c_str());
    if (looper)
        *looper = found;
    if (!found)
        return nullptr;
    if (!slash)
        return found;
    return found->FindHandler(slash + 1);
}
