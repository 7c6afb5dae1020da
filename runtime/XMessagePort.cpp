#include "runtime/XMessagePort.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <thread>

#include "foundation/XMemPool.h"
#include "foundation/XMemory.h"
#include "platform/carbon/TimeServices.h"
#include "runtime/XMessenger.h"

LongToPtrMap<XMsgPort>* gMsgPorts = nullptr;
XMutex gPortListMutex;
int32_t gNextXPortID = 1;

LongToPtrMap<XMsgPort>* EnsureMsgPortMap()
{
    if (!gMsgPorts)
        gMsgPorts = new LongToPtrMap<XMsgPort>;
    return gMsgPorts;
}

namespace {

XMsgPort* findPort(int32_t port)
{
    return gMsgPorts ? gMsgPorts->Get(port) : nullptr;
}

} // namespace

// ---- Blocks -----------------------------------------------------------------------------

namespace {

// Blocks travel from the writing thread to the reading one, so the general heap would have
// both threads queue for the writer's arena at every message. Small blocks (every
// notice and most messages) come from two pools instead, whose threads trade free
// blocks in whole lists.
constexpr uint32_t kSmallBlock = 128;
constexpr uint32_t kMediumBlock = 320;

XMemPool& blockPool(uint32_t bytes)
{
    // Never destroyed: blocks may be freed during static destruction.
    static XMemPool* const small = new XMemPool(kSmallBlock, 64, 0, "port blocks");
    static XMemPool* const medium = new XMemPool(kMediumBlock, 32, 0, "port blocks");
    return bytes <= kSmallBlock ? *small : *medium;
}

size_t payloadRoom(uint32_t size)
{
    // Whole 8-byte words, so that the addresses behind it are aligned.
    return (static_cast<size_t>(size) + 7u) & ~size_t(7);
}

size_t blockBytes(uint32_t size, uint32_t pointerCount)
{
    return sizeof(PortMsgHeader) + payloadRoom(size) + pointerCount * sizeof(void*);
}

unsigned char* payloadOf(PortMsgHeader* node)
{
    return reinterpret_cast<unsigned char*>(node + 1);
}

void** pointersOf(PortMsgHeader* node)
{
    return reinterpret_cast<void**>(payloadOf(node) + payloadRoom(node->size));
}

} // namespace

PortMsgHeader* XMsgPort::AllocateMessageNode(int size)
{
    return AllocateMessageNode(size, 0);
}

PortMsgHeader* XMsgPort::AllocateMessageNode(int size, uint32_t pointerCount)
{
    if (size < 0 || pointerCount > (1u << 24))
        return nullptr;
    size_t const bytes = blockBytes(static_cast<uint32_t>(size), pointerCount);
    void* block = bytes <= kMediumBlock ? blockPool(static_cast<uint32_t>(bytes)).Allocate(
                                              bytes <= kSmallBlock ? kSmallBlock : kMediumBlock)
                                        : std::malloc(bytes);
    if (!block)
        return nullptr;
    auto* node = static_cast<PortMsgHeader*>(block);
    node->next = nullptr;
    node->size = static_cast<uint32_t>(size);
    node->code = 0;
    node->pointerCount = pointerCount;
    return node;
}

void XMsgPort::DeleteMessageNode(PortMsgHeader* node)
{
    if (!node)
        return;
    size_t const bytes = blockBytes(node->size, node->pointerCount);
    if (bytes <= kMediumBlock)
        blockPool(static_cast<uint32_t>(bytes)).Free(node, bytes <= kSmallBlock ? kSmallBlock : kMediumBlock);
    else
        std::free(node);
}

namespace {

// How long a reader watches an empty port before it sleeps on the semaphore, at most. A
// watch that sees nothing arrive halves the next one (the writer is slower, or shares the
// reader's processor and cannot run while it watches); one that sees a block restores it.
// A port that has stopped watching tries a short watch now and then, to learn again.
constexpr int32_t kWatchMicros = 32;
constexpr int32_t kProbeMicros = 4;
constexpr uint32_t kProbeEvery = 16;

void pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// The milliseconds of a time-out that remain since start, rounded up; a time-out without
// end stays one.
unsigned int timeLeft(unsigned int timeoutMs, AbsoluteTime start)
{
    if (timeoutMs >= static_cast<unsigned int>(kDurationForever))
        return timeoutMs;
    uint64_t const elapsed = UpTime() - start;
    uint64_t const total = static_cast<uint64_t>(timeoutMs) * 1000000u;
    return elapsed >= total ? 0u : static_cast<unsigned int>((total - elapsed + 999999u) / 1000000u);
}

// True once the port's arrival count moves away from seen, false after micros.
bool watchForArrival(std::atomic<uint32_t> const& arrivals, uint32_t seen, int32_t micros)
{
    auto const until = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (arrivals.load(std::memory_order_acquire) != seen)
                return true;
            pause();
        }
        if (std::chrono::steady_clock::now() >= until)
            return false;
    }
}

} // namespace

// ---- Ports ------------------------------------------------------------------------------

XMsgPort::XMsgPort(char const* name, int capacity)
    : m_Id(0), m_Capacity(capacity), m_Count(0), m_Head(nullptr), m_Tail(nullptr), m_Semaphore(nullptr)
{
    std::memset(m_Name, 0, sizeof m_Name);
    if (name)
        std::strncpy(m_Name, name, sizeof m_Name - 1);
    XSmartLock hold(&gPortListMutex);
    m_Id = gNextXPortID++;
}

XMsgPort::~XMsgPort()
{
    XSmartLock hold(&gPortListMutex);
    if (gMsgPorts && gMsgPorts->Get(m_Id) == this)
        gMsgPorts->Remove(m_Id);
    m_Arrivals->fetch_add(1, std::memory_order_release); // a reader watching looks again
    delete m_Semaphore; // wakes a reader that waits on it
    m_Semaphore = nullptr;
    freeQueue();
}

void XMsgPort::pushFront(PortMsgHeader* node)
{
    node->next = m_Head;
    m_Head = node;
    if (!m_Tail)
        m_Tail = node;
    ++m_Count;
}

void XMsgPort::append(PortMsgHeader* node)
{
    if (m_Tail)
        m_Tail->next = node;
    else
        m_Head = node;
    m_Tail = node;
    ++m_Count;
    m_Arrivals->fetch_add(1, std::memory_order_release);
}

PortMsgHeader* XMsgPort::takeHead()
{
    PortMsgHeader* node = m_Head;
    if (!node)
        return nullptr;
    m_Head = node->next;
    if (!m_Head)
        m_Tail = nullptr;
    --m_Count;
    node->next = nullptr;
    return node;
}

void XMsgPort::freeQueue()
{
    while (PortMsgHeader* node = takeHead())
        DeleteMessageNode(node);
}

int32_t XMsgPort::CreatePort(char const* name, int capacity)
{
    XSmartLock hold(&gPortListMutex);
    auto* port = new XMsgPort(name, capacity);
    // A semaphore needs a maximum of at least 1; the capacity never limits the queue.
    port->m_Semaphore = new XSemaphore(capacity > 0 ? capacity : 1);
    EnsureMsgPortMap()->Set(port->m_Id, port);
    return port->m_Id;
}

XStatus XMsgPort::WritePort(int32_t port, unsigned int code, void const* data, int size, unsigned int timeout)
{
    return WritePort(port, code, data, size, timeout, nullptr);
}

XStatus XMsgPort::WritePort(int32_t port, unsigned int code, void const* data, int size, unsigned int,
                            XMessagePointers const* pointers)
{
    if (!data)
        size = 0;
    if (size < 0)
        return kXErrRefused;

    // The block is built before the lock is taken, so that the lock, which every writer
    // and reader of every port shares, is held only to link it in.
    uint32_t const pointerCount = pointers ? static_cast<uint32_t>(pointers->size()) : 0u;
    PortMsgHeader* node = AllocateMessageNode(size, pointerCount);
    if (!node)
        return kXErrRefused;
    node->code = code;
    if (size > 0)
        std::memcpy(payloadOf(node), data, static_cast<size_t>(size));
    if (pointerCount > 0)
        std::memcpy(pointersOf(node), pointers->data(), pointerCount * sizeof(void*));

    XSmartLock hold(&gPortListMutex);
    XMsgPort* target = findPort(port);
    if (!target || target->m_Closed) {
        hold.UnLock();
        DeleteMessageNode(node);
        return kXErrRefused;
    }
    target->append(node);
    // Only a reader that waits needs the semaphore; it is signalled outside the lock through
    // a copy that does not own it, which simply fails if the port goes meanwhile. At its
    // maximum the semaphore refuses the signal; the reader still finds the block, since it
    // always looks at the queue first.
    std::optional<XSemaphore> wake;
    if (target->m_Waiting > 0 && target->m_Signals < target->m_Waiting) {
        ++target->m_Signals;
        wake.emplace(*target->m_Semaphore);
    }
    ArrivalHook const hook = target->m_ArrivalHook;
    hold.UnLock();
    if (wake)
        wake->Signal();
    if (hook)
        (*hook)();
    return kXNoErr;
}

XStatus XMsgPort::ReadPort(int32_t port, unsigned int* code, XMemory& data, unsigned int timeoutMs)
{
    return ReadPort(port, code, data, timeoutMs, nullptr);
}

XStatus XMsgPort::ReadPort(int32_t port, unsigned int* code, XMemory& data, unsigned int timeoutMs,
                           XMessagePointers* pointers)
{
    // The time-out runs from this call: whatever happens before the reader sleeps (a watch,
    // a yield) comes out of it.
    AbsoluteTime const start = UpTime();
    XSmartLock hold(&gPortListMutex);
    XMsgPort* source = findPort(port);
    if (!source)
        return kXErrFailed;

    bool lookedAgain = false; // once per call, the port is watched or the processor given up
    while (!source->m_Head) {
        if (source->m_WakePending) {
            source->m_WakePending = false;
            return kXErrFailed;
        }
        if (timeoutMs == 0)
            return kXErrFailed;
        int32_t const watch = source->m_WatchMicros > 0 ? source->m_WatchMicros
                              : ++source->m_SleptUnwatched % kProbeEvery == 0 ? kProbeMicros
                                                                              : 0;
        if (!lookedAgain && watch > 0) {
            // A block often follows within microseconds (a burst of posts, the next step of
            // a conversation): watching for it a little while costs less than sleeping and
            // being woken, which is two context switches.
            lookedAgain = true;
            std::shared_ptr<std::atomic<uint32_t>> const arrivals = source->m_Arrivals;
            uint32_t const seen = arrivals->load(std::memory_order_relaxed);
            hold.UnLock();
            bool const arrived = watchForArrival(*arrivals, seen, watch);
            hold.Lock();
            source = findPort(port);
            if (!source)
                return kXErrFailed;
            source->m_WatchMicros = arrived ? kWatchMicros : source->m_WatchMicros / 2;
            continue; // whatever came meanwhile is looked at before any sleep
        }
        if (!lookedAgain) {
            // Not watching: the processor is given up once before sleeping, so that a writer
            // waiting for it (on the same processor) can post what it has first, and a burst
            // costs one wake-up instead of one per block.
            lookedAgain = true;
            hold.UnLock();
            std::this_thread::yield();
            hold.Lock();
            source = findPort(port);
            if (!source)
                return kXErrFailed;
            continue;
        }
        unsigned int const left = timeLeft(timeoutMs, start);
        if (left == 0)
            return kXErrFailed;
        // Wait outside the lock on a copy that does not own the semaphore: deleting the
        // port deletes the semaphore, which wakes this wait with a failure.
        XSemaphore wake(*source->m_Semaphore);
        ++source->m_Waiting;
        hold.UnLock();
        bool const taken = wake.Test(left) == XSemaphore::kTaken;
        hold.Lock();
        source = findPort(port);
        if (!source)
            return kXErrFailed;
        --source->m_Waiting;
        if (taken && source->m_Signals > 0)
            --source->m_Signals;
        if (!taken)
            return kXErrFailed;
        // Another reader may have emptied the queue meanwhile, or the signal was meant for
        // a block an earlier read already took: then wait again.
    }

    PortMsgHeader* node = source->takeHead();
    source->m_WakePending = false;
    hold.UnLock();
    // The block is this reader's now: it is copied out without holding up the writers.
    if (data.SetSize(static_cast<int32_t>(node->size)) != kXNoErr) {
        // It goes back to the head for a later read.
        hold.Lock();
        if (XMsgPort* again = findPort(port)) {
            again->pushFront(node);
            return kXErrFailed;
        }
        hold.UnLock();
        DeleteMessageNode(node);
        return kXErrFailed;
    }
    if (node->size > 0)
        std::memcpy(data.GetData(), payloadOf(node), node->size);
    if (code)
        *code = node->code;
    if (pointers)
        pointers->assign(pointersOf(node), pointersOf(node) + node->pointerCount);
    DeleteMessageNode(node);
    return kXNoErr;
}

XStatus XMsgPort::DeletePort(int32_t port)
{
    XSmartLock hold(&gPortListMutex);
    XMsgPort* target = findPort(port);
    if (!target)
        return kXErrRefused;
    gMsgPorts->Remove(port);
    delete target;
    return kXNoErr;
}

XStatus XMsgPort::SetPortClosed(int32_t port, bool closed)
{
    XSmartLock hold(&gPortListMutex);
    XMsgPort* target = findPort(port);
    if (!target)
        return kXErrRefused;
    target->m_Closed = closed;
    return kXNoErr;
}

void XMsgPort::ExitDeleteAllPorts()
{
    LongToPtrMap<XMsgPort>* map = nullptr;
    {
        XSmartLock hold(&gPortListMutex);
        map = gMsgPorts;
        if (!map)
            return;
        while (void* node = map->GetFirstNode()) {
            XMsgPort* port = map->Get(node);
            map->Remove(node);
            delete port;
        }
        // Forgotten under the lock, so that no later port operation can reach the old map.
        gMsgPorts = nullptr;
    }
    delete map;
}

XMsgPort* XMsgPort::GetPortFromHandle(int32_t port)
{
    // Looked up under the lock: the map may be changing on another thread.
    XSmartLock hold(&gPortListMutex);
    return findPort(port);
}

bool XMsgPort::HasMessages(int32_t port)
{
    XSmartLock hold(&gPortListMutex);
    XMsgPort* source = findPort(port);
    return source && source->m_Head;
}

int32_t XMsgPort::CountWaiting(int32_t port)
{
    XSmartLock hold(&gPortListMutex);
    XMsgPort* source = findPort(port);
    return source ? source->m_Count : 0;
}

void XMsgPort::Wake(int32_t port)
{
    XSmartLock hold(&gPortListMutex);
    XMsgPort* target = findPort(port);
    if (!target || target->m_WakePending)
        return;
    target->m_WakePending = true;
    target->m_Arrivals->fetch_add(1, std::memory_order_release);
    if (target->m_Waiting > 0) {
        ++target->m_Signals;
        target->m_Semaphore->Signal();
    }
}

void XMsgPort::SetArrivalHook(int32_t port, ArrivalHook hook)
{
    ArrivalHook previous;
    {
        XSmartLock hold(&gPortListMutex);
        if (XMsgPort* target = findPort(port)) {
            previous = std::move(target->m_ArrivalHook);
            target->m_ArrivalHook = std::move(hook);
        }
    }
    // The old hook is released outside the lock: whatever it holds may post.
}

// ---- The message queue ------------------------------------------------------------------

XMessageQue::~XMessageQue()
{
    while (XMessage* message = NextMessage())
        delete message; // its destructor releases a waiting sender
}

void XMessageQue::AddMessage(XMessage* message)
{
    if (!message)
        return;
    message->SetQueueLink(nullptr);
    if (m_Tail)
        m_Tail->SetQueueLink(message);
    else
        m_Head = message;
    m_Tail = message;
    ++m_Count;
}

XMessage* XMessageQue::NextMessage()
{
    XMessage* message = m_Head;
    if (!message)
        return nullptr;
    m_Head = message->GetQueueLink();
    if (!m_Head)
        m_Tail = nullptr;
    message->SetQueueLink(nullptr);
    --m_Count;
    return message;
}

int XMessageQue::RemoveMessage(XMessage* message)
{
    if (!message)
        return 0;
    XMessage* previous = nullptr;
    for (XMessage* at = m_Head; at; previous = at, at = at->GetQueueLink()) {
        if (at != message)
            continue;
        if (previous)
            previous->SetQueueLink(at->GetQueueLink());
        else
            m_Head = at->GetQueueLink();
        if (m_Tail == at)
            m_Tail = previous;
        at->SetQueueLink(nullptr);
        --m_Count;
        return 1;
    }
    return 0;
}

XMessage* XMessageQue::FindMessage(unsigned int index) const
{
    XMessage* at = m_Head;
    while (at && index-- > 0)
        at = at->GetQueueLink();
    return at;
}

XMessage* XMessageQue::FindMessage(unsigned int code, unsigned int index) const
{
    for (XMessage* at = m_Head; at; at = at->GetQueueLink()) {
        if (at->GetCode() == code && index-- == 0)
            return at;
    }
    return nullptr;
}
