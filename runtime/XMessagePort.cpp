#include "runtime/XMessagePort.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/XMemory.h"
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

PortMsgHeader* XMsgPort::AllocateMessageNode(int size)
{
    if (size < 0)
        return nullptr;
    // The payload is rounded up to whole 4-byte words behind the header.
    size_t const payload = (static_cast<size_t>(size) + 3u) & ~size_t(3);
    void* block = std::malloc(sizeof(PortMsgHeader) + payload);
    if (!block)
        return nullptr;
    auto* node = static_cast<PortMsgHeader*>(block);
    node->next = nullptr;
    node->size = static_cast<uint32_t>(size);
    node->code = 0;
    node->pointers = nullptr;
    return node;
}

void XMsgPort::DeleteMessageNode(PortMsgHeader* node)
{
    if (!node)
        return;
    delete node->pointers;
    std::free(node);
}

namespace {

unsigned char* payloadOf(PortMsgHeader* node)
{
    return reinterpret_cast<unsigned char*>(node + 1);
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
    delete m_Semaphore; // wakes a reader that waits on it
    m_Semaphore = nullptr;
    freeQueue();
}

void XMsgPort::append(PortMsgHeader* node)
{
    if (m_Tail)
        m_Tail->next = node;
    else
        m_Head = node;
    m_Tail = node;
    ++m_Count;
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
    {
        XSmartLock hold(&gPortListMutex);
        XMsgPort* target = findPort(port);
        if (!target || target->m_Closed)
            return kXErrRefused;
    }

    // The copy is made outside the lock.
    PortMsgHeader* node = AllocateMessageNode(size);
    if (!node)
        return kXErrRefused;
    node->code = code;
    if (size > 0)
        std::memcpy(payloadOf(node), data, static_cast<size_t>(size));
    if (pointers && !pointers->empty()) {
        node->pointers = new (std::nothrow) XMessagePointers(*pointers);
        if (!node->pointers) {
            DeleteMessageNode(node);
            return kXErrRefused;
        }
    }

    XSmartLock hold(&gPortListMutex);
    XMsgPort* target = findPort(port);
    if (!target || target->m_Closed) {
        DeleteMessageNode(node);
        return kXErrRefused;
    }
    target->append(node);
    // At its maximum the semaphore refuses the signal; the reader still finds the block,
    // since it always looks at the queue first.
    target->m_Semaphore->Signal();
    ArrivalHook const hook = target->m_ArrivalHook;
    hold.UnLock();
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
    XSmartLock hold(&gPortListMutex);
    XMsgPort* source = findPort(port);
    if (!source)
        return kXErrFailed;

    if (source->m_Head) {
        // One wake-up per block; it may be missing when the semaphore was at its maximum.
        source->m_Semaphore->Test(0);
    }
    while (!source->m_Head) {
        if (source->m_WakePending) {
            source->m_WakePending = false;
            return kXErrFailed;
        }
        // Wait outside the lock on a copy that does not own the semaphore: deleting the
        // port deletes the semaphore, which wakes this wait with a failure.
        XSemaphore wake(*source->m_Semaphore);
        hold.UnLock();
        if (wake.Test(timeoutMs) != XSemaphore::kTaken)
            return kXErrFailed;
        hold.Lock();
        source = findPort(port);
        if (!source)
            return kXErrFailed;
        // Another reader may have emptied the queue meanwhile: then wait again.
    }

    if (data.SetSize(static_cast<int32_t>(source->m_Head->size)) != kXNoErr)
        return kXErrFailed; // the block stays queued for a later read
    PortMsgHeader* node = source->takeHead();
    source->m_WakePending = false;
    if (node->size > 0)
        std::memcpy(data.GetData(), payloadOf(node), node->size);
    if (code)
        *code = node->code;
    if (pointers) {
        if (node->pointers)
            pointers->swap(*node->pointers);
        else
            pointers->clear();
    }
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
    target->m_Semaphore->Signal();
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
