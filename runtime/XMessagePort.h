#pragma once
// In-process message ports and the looper's queue of decoded messages.
//
// A port is a numbered mailbox: any thread writes a block of bytes with a 32-bit code to
// it, and the thread that owns it reads the blocks in the order written, waiting up to a
// time-out when it is empty. Every looper reads its messages from one; synchronous sends
// and replies wait on temporary ones. All ports of the process are found through one map
// from port number to port, guarded by gPortListMutex.
//
// A 64-bit process cannot put an address into the flattened bytes (see XMessage.h), so a
// port block also carries the table of full addresses that the bytes refer to. The table
// stays inside the process; only the bytes follow the stored format.
//
// Lock order: a looper's lock may be held when gPortListMutex is taken, never the reverse.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/XThreadLock.h"
#include "foundation/XTreeMap.h"
#include "foundation/XTypes.h"
#include "runtime/XMessage.h"

class XMemory;
class XSemaphore;

// One queued block: header, the payload bytes, then the addresses the payload refers to.
struct PortMsgHeader
{
    PortMsgHeader* next;
    uint32_t size;         // payload bytes
    uint32_t code;
    uint32_t pointerCount; // addresses behind the payload
};

class XMsgPort
{
public:
    // Builds a port with the next number and enters it in the map. Never fails.
    static int32_t CreatePort(char const* name, int capacity);
    // Copies the payload into a new block at the tail of the port's queue and wakes its
    // reader. Never blocks; the time-out is not used. 0, or -1 when the port does not
    // exist (also when it goes while the block is built) or no block can be made.
    static XStatus WritePort(int32_t port, unsigned int code, void const* data, int size, unsigned int timeout);
    // The same, with the addresses the payload refers to (copied; may be null).
    static XStatus WritePort(int32_t port, unsigned int code, void const* data, int size, unsigned int timeout,
                             XMessagePointers const* pointers);
    // Takes the oldest block, waiting up to timeoutMs (0: do not wait). 0, or 0x80000001
    // when the port does not exist, nothing arrives in time or the port is deleted while
    // the reader waits. On success data holds the payload and *code (when not null) its code.
    static XStatus ReadPort(int32_t port, unsigned int* code, XMemory& data, unsigned int timeoutMs);
    // The same, also handing back the addresses the payload refers to (may be null).
    static XStatus ReadPort(int32_t port, unsigned int* code, XMemory& data, unsigned int timeoutMs,
                            XMessagePointers* pointers);
    // Removes the port with every queued block; a blocked reader wakes with a failure.
    // 0, or -1 when there is no such port.
    static XStatus DeletePort(int32_t port);
    // A closed port refuses every write with -1 at once, while its reader still takes what
    // was queued before; a looper closes its port when its loop ends, so that nobody waits
    // for an answer that will not come. 0, or -1 when there is no such port.
    static XStatus SetPortClosed(int32_t port, bool closed);
    // Deletes every port and forgets the map, so that a later port starts a new one.
    static void ExitDeleteAllPorts();
    // The port object, or null. The object may go as soon as the port lock is released.
    static XMsgPort* GetPortFromHandle(int32_t port);

    // Whether blocks wait in the port; false when it does not exist.
    static bool HasMessages(int32_t port);
    // The number of blocks waiting in the port; 0 when it does not exist.
    static int32_t CountWaiting(int32_t port);
    // Ends a reader's wait on the port without a block: its ReadPort fails at once (or
    // the next one does, when nobody waits now). A block read first clears the wake-up,
    // since the reader looks at everything after reading anyway.
    static void Wake(int32_t port);
    // Called after every block written to the port, on the writing thread and outside the
    // port lock (so a call racing with its removal may still run once); null removes it.
    using ArrivalHook = std::shared_ptr<std::function<void()> const>;
    static void SetArrivalHook(int32_t port, ArrivalHook hook);

    // Only fills in the fields; CreatePort makes the semaphore and enters the map.
    XMsgPort(char const* name, int capacity);
    XMsgPort(XMsgPort const&) = delete;
    XMsgPort& operator=(XMsgPort const&) = delete;
    // Leaves the map, deletes the semaphore and frees the queued blocks.
    ~XMsgPort();

    char const* GetName() const { return m_Name; }
    int32_t GetID() const { return m_Id; }
    int32_t GetCapacity() const { return m_Capacity; }
    int32_t GetCount() const { return m_Count; } // under gPortListMutex

    // A block of size payload bytes with next, size and code set; null on failure.
    static PortMsgHeader* AllocateMessageNode(int size);
    // The same with room for pointerCount addresses behind the payload.
    static PortMsgHeader* AllocateMessageNode(int size, uint32_t pointerCount);
    static void DeleteMessageNode(PortMsgHeader* node); // ignores null

private:
    void append(PortMsgHeader* node);
    void pushFront(PortMsgHeader* node);
    PortMsgHeader* takeHead();
    void freeQueue();

    char m_Name[32];
    int32_t m_Id;
    int32_t m_Capacity;
    int32_t m_Count;
    PortMsgHeader* m_Head;
    PortMsgHeader* m_Tail;
    XSemaphore* m_Semaphore;
    bool m_Closed = false; // under gPortListMutex
    bool m_WakePending = false;
    // Readers blocked on the semaphore, and signals given to them not yet taken: a writer
    // signals only while a reader waits that no signal is on its way to.
    int32_t m_Waiting = 0;
    int32_t m_Signals = 0;
    // Raised with every block written, every wake-up and the port's end, for a reader that
    // watches the port for a moment before it sleeps; shared, so that it outlives the port.
    std::shared_ptr<std::atomic<uint32_t>> m_Arrivals = std::make_shared<std::atomic<uint32_t>>(0);
    int32_t m_WatchMicros = 32; // how long the next reader watches before it sleeps
    uint32_t m_SleptUnwatched = 0;
    ArrivalHook m_ArrivalHook;
};

// The map from port number to port (created on first use by EnsureMsgPortMap; it owns
// no port), the lock that guards it and every port's queue, and the port counter.
extern LongToPtrMap<XMsgPort>* gMsgPorts;
extern XMutex gPortListMutex;
extern int32_t gNextXPortID;
LongToPtrMap<XMsgPort>* EnsureMsgPortMap(); // under gPortListMutex

// A looper's queue of decoded messages, oldest first, linked through each message's
// queue link. It owns the messages in it. None of its operations lock: its looper holds
// the queue's own lock around each call.
class XMessageQue : public XMutex
{
public:
    XMessageQue() = default;
    XMessageQue(XMessageQue const&) = delete;
    XMessageQue& operator=(XMessageQue const&) = delete;
    // Deletes every queued message; a sender still waiting for one is released with the
    // empty reply.
    ~XMessageQue() override;

    void AddMessage(XMessage* message);          // at the tail; the queue takes it
    XMessage* NextMessage();                     // removes the head; null when empty
    XMessage* PeekMessage() const { return m_Head; }
    int RemoveMessage(XMessage* message);        // 1 when it was queued, else 0
    XMessage* FindMessage(unsigned int index) const;                    // from the head
    XMessage* FindMessage(unsigned int code, unsigned int index) const; // index-th with that code
    int32_t GetMessageCount() const { return m_Count; }
    bool IsEmpty() const { return m_Count == 0; }

private:
    XMessage* m_Head = nullptr;
    XMessage* m_Tail = nullptr;
    int32_t m_Count = 0;
};

// Posts message with a temporary reply port ("tmp_reply_port") and reads the answer into
// reply; the temporary port is deleted in every case. The result is that of the post, or
// of the read after a successful post.
XStatus XPostAndWaitForReply(XMessage& message, int32_t port, int32_t token, XMessage& reply);

// How long a post may take and a sender waits for its reply, in milliseconds.
constexpr unsigned int kXPortTimeout = 1247000;
