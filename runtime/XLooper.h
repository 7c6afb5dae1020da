#pragma once
// XLooper: a message loop. It owns one port, one queue of decoded messages, the handlers
// attached to it (by token) and a list of timers ordered by due time. One turn reads the
// port, fires the due timers, drains the port, dispatches every queued message to its
// handler and runs the idle step. A looper runs its loop on a thread of its own (Run), or
// a host drives it turn by turn (the application, from the toolkit's idle hook).
//
// Locks: the looper's recursive lock (dispatch, echo, idle step, timer firing and every
// timer or handler change), the queue's lock (around each queue operation, never held
// while dispatching) and the looper-list lock. A looper's lock may be held when the port
// lock is taken, never the reverse.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "foundation/XMemory.h"
#include "foundation/XThreadLock.h"
#include "foundation/XTreeMap.h"
#include "foundation/XTypes.h"
#include "runtime/XHandler.h"
#include "runtime/XMessage.h"

struct OpaqueMPTaskID;
class XMessageQue;

// Message codes the loop handles itself.
constexpr unsigned int kXMsgQuitRequest = 10000005;
constexpr unsigned int kXMsgAskQuit = 10000033;   // OkToQuit, then Quit
constexpr unsigned int kXMsgStopLooper = 10000034; // ends Loop after the current turn
constexpr unsigned int kXMsgRemoveTimer = 0x72656D54; // 'remT': pointer "pTarget", int32 "timerID"

// The phase of the turn a looper is in, for diagnosis (GetLoopStateStr names them).
enum XLoopPhase : int32_t
{
    kXLoopNone = 0,
    kXLoopStarting = 1,
    kXLoopTimers = 2,
    kXLoopMessages = 3,
    kXLoopIdle = 4,
};

// One timer of a looper's list.
class TimerNode
{
public:
    // Due at now plus the period.
    TimerNode(XHandler* handler, int timerId, unsigned int period, bool oneShot);
    virtual ~TimerNode() = default;
    void SetNext(TimerNode* next) { m_Next = next; }

    TimerNode* m_Next = nullptr;
    uint32_t m_Due;              // XGetTicks units
    XHandler* m_Handler;
    int32_t m_TimerId;
    uint32_t m_Period;
    bool m_OneShot;
    int32_t m_HandlerToken;      // checked against the looper's map before each pulse
};

class XLooper : public XHandler
{
public:
    // The port is "LooperPort" of capacity 255 whatever portCapacity says.
    XLooper(char const* name, int32_t priority = 3, int portCapacity = 255);
    // A loop still running on another thread is ended first; deleted from inside its own
    // loop (a handler, a timer pulse, its idle step), the loop unwinds without touching it
    // and its thread ends. Handlers still attached are left detached; senders waiting for
    // unread messages get the empty reply.
    ~XLooper() override;

    int32_t Lock();
    int32_t UnLock();

    // ---- Handlers ------------------------------------------------------------------------
    void AddHandler(XHandler* handler);      // only a non-null handler without a looper
    int RemoveHandler(XHandler* handler);    // 1 when it was attached here
    XHandler* FindHandler(int32_t token);
    XHandler* FindHandler(char const* name); // ignoring case, ascending token order
    void SetDefaultHandler(XHandler* handler); // only a handler of this looper
    XHandler* GetDefaultHandler() const { return m_DefaultHandler; }

    int32_t GetMsgPort() const { return m_Port; }
    XMessageQue* GetMessageQue() const { return m_Queue; }
    OpaqueMPTaskID* GetThread() const { return m_Thread.load(std::memory_order_acquire); }
    int32_t GetPriority() const { return m_Priority; }
    XLoopPhase GetLoopPhase() const { return static_cast<XLoopPhase>(m_LoopPhase.load(std::memory_order_relaxed)); }
    // True once Quit ran on the looper's own thread: its loop has ended or is ending, and
    // the looper is deleted as soon as its loop returns (a host that drives the turns
    // itself deletes it).
    bool IsQuitPending() const { return m_QuitPending; }

    // ---- Posting -------------------------------------------------------------------------
    XStatus PostMessage(unsigned int code) override;
    XStatus PostMessage(XMessage* message) override; // to the looper itself (target -1)
    // To a handler of this looper (the looper itself when null), with a reply address.
    XStatus PostMessage(XMessage* message, XHandler* target, XHandler* replyTo);
    XStatus PostMessage(unsigned int code, XHandler* target, XHandler* replyTo);
    // Queues the message object itself, without a port; the queue takes it.
    XStatus TransferMessage(XMessage* message, XHandler* target, XHandler* replyTo);
    // To the named handler of the named looper, keeping the message's reply address; the
    // message is taken (deleted on failure).
    XStatus ForwardMessage(XMessage* message, char* looperName, char* handlerName);
    void PutMessageInQ(XMessage* message);
    // A new message from the payload, queued even when the bytes are malformed.
    void DecodeMessage(unsigned int code, XMemory const& payload);
    void DecodeMessage(unsigned int code, XMemory const& payload, XMessagePointers const& pointers);

    // ---- Timers --------------------------------------------------------------------------
    // A timer that falls due before every other one wakes a wait (see SetWakeHook).
    void AddTimer(XHandler* handler, int timerId, unsigned int period, bool oneShot);
    // Posts 'remT' to the looper, which removes the timer on its own thread. 1, or 0 for a
    // handler of another looper.
    int RemoveTimer(XHandler* handler, int timerId);
    void RemoveAllTimers(XHandler* handler);
    void InsertTimer(TimerNode* node);

    // ---- Echo targets --------------------------------------------------------------------
    void AddEchoTarget(XHandler* handler, unsigned int code);
    void RemoveEchoTarget(XHandler* handler);
    void EchoMessage(XMessage* message);

    // ---- Waiting -------------------------------------------------------------------------
    static constexpr uint32_t kNoWorkScheduled = 0xFFFFFFFFu;
    // Ticks (XGetTicks units) until this looper next has timed work: its earliest timer, or the idle
    // step's next periodic work (IdleTicksUntilDue()). 0 when work is due now or messages wait in its
    // queue or port; kNoWorkScheduled when nothing is scheduled.
    uint32_t TicksUntilNextWork();
    // A host loop that waits elsewhere (the toolkit's event loop) is woken through this hook whenever a
    // message arrives at this looper's port from any thread, and whenever a timer is added or changed so
    // that work falls due earlier. The hook may run on any thread and must only schedule a wake-up
    // (never dispatch). An empty function removes it.
    void SetWakeHook(std::function<void()> hook);

    // ---- The loop ------------------------------------------------------------------------
    // Runs turns until the exiting flag is raised or a turn says stop. When Quit ran on
    // the looper's thread, the looper is deleted once its turns have ended.
    void Loop();
    static int32_t ThreadHook(void* looper);
    void SpoolMessages() {}
    static void KillAllLoopers(XLooper*) {}

    // ---- Virtual operations --------------------------------------------------------------
    void ReceiveMessage(XMessage* message) override; // handles 'remT'
    virtual bool PostMessageFilter(XMessage* message); // true: post it
    virtual bool OkToQuit();
    // On the looper's own thread: the loop ends and the looper is deleted once it has
    // returned. On another thread: posts the stop message and sleeps 50 ms.
    virtual void Quit();
    // Starts the looper's own thread. When that loop ends (stop message, Quit from another
    // thread) the port refuses new messages at once until Run starts it again.
    virtual OpaqueMPTaskID* Run();
    virtual void StartupInit();
    virtual void FatalException();
    virtual bool Idle();
    virtual void DispatchMessage(XMessage* message, XHandler* handler);
    virtual bool LoopIteration(bool wait);
    virtual void DeferredRemoveTimer(XHandler* handler, int timerId);

protected:
    // Ticks until the idle step next has periodic work; the base looper has none (kNoWorkScheduled).
    // XApplication overrides it (the preference-save throttle while preferences are marked changed);
    // the GUI application adds its automation refresh while controls are queued.
    virtual uint32_t IdleTicksUntilDue();

public:
    // ---- The looper list -----------------------------------------------------------------
    static void AddLooper(XLooper* looper);
    static void RemoveLooper(XLooper* looper);
    static XLooper* FindLooper(char const* name); // exact name
    static XLooper* GetLooperForPort(int32_t port);
    // The thread of the looper that owns the port, read under the list lock: for senders
    // on other threads, while that looper may be going away.
    static OpaqueMPTaskID* GetThreadForPort(int32_t port);
    static XLooper* GetLooperForThread(OpaqueMPTaskID* thread);
    static bool IsLooperValid(XLooper* looper);

    static XLooper* myFirstLooper;
    static XMutex myLooperListLock;

private:
    struct EchoList;

    // Posts the message to this looper's port as bytes, or (transfer) queues the object
    // itself, with the target's token and replyTo's reply address.
    XStatus deliver(XMessage* message, XHandler* target, XHandler* replyTo, bool transfer);
    bool dispatchQueued();
    void fireTimers();
    bool readPortOnce(unsigned int timeoutMs); // true when a message was read
    unsigned int waitTime();
    void queueMessage(XMessage* message);
    void insertTimer(TimerNode* node, bool wakeWhenFirst);
    // Work fell due earlier: the wake hook runs, and a wait on the port from another thread
    // ends so that the loop looks again.
    void wakeForEarlierWork();
    bool isOwnThread() const;
    void stopWorkerFromOutside();
    void closeAfterLoop(); // the loop on the thread Run started has ended
    static bool freeTimers(TimerNode*& list, XHandler* handler, int timerId, bool all);
    // The first listed looper that match accepts, searched under the list lock.
    template <class Match>
    static XLooper* findLooperWhere(Match match);

    TimerNode* m_Timers = nullptr;
    TimerNode* m_FiredTimers = nullptr; // re-armed timers set aside while pulses run
    XMessageQue* m_Queue;
    XMemory m_ReadBuffer;
    XMessagePointers m_ReadPointers;
    LongToPtrMap<XHandler> m_Handlers;
    LongToPtrMap<EchoList> m_EchoTargets;
    std::atomic<OpaqueMPTaskID*> m_Thread{nullptr};
    int32_t m_Priority;
    int32_t m_Port;
    XHandler* m_DefaultHandler = nullptr;
    XLooper* m_NextLooper = nullptr;
    XMutex m_Lock;
    std::atomic<int32_t> m_LoopPhase{kXLoopNone};
    std::atomic<bool> m_LoopRunning{false}; // Loop runs (or Run's thread is about to run it)
    bool m_QuitPending = false;
    bool m_OwnThreadLoop = false; // Loop runs on the thread Run started (set under the gate)
    std::mutex m_StartGate; // held by Run until the new thread is recorded
    std::mutex m_WakeHookLock;
    std::shared_ptr<std::function<void()> const> m_WakeHook;
};

// Resolves "looper\handler" (the looper by exact name, the handler by FindHandler) or
// "looper" (the looper itself). The looper found (or null) goes to *looper when not null.
XHandler* LookUpHandler(char const* path, XLooper** looper);
