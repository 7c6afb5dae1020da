#pragma once
// Fixed-size object pools. List and tree nodes, short key strings and the small
// memory blocks are allocated and released far too often for the general heap, so
// they come from pools that carve whole chunks into equal slots and recycle freed
// slots through a free list. Chunks go back to the heap only with the pool itself.
//
// Each thread keeps its own free slots per pool, so that allocating and freeing on one
// thread takes no lock and threads do not queue for a shared pool; slots move between a
// thread and the pool as whole lists, and a thread's slots go back to the pool when the
// thread ends. On one thread the slots still come back in the order a single free list
// gives them: a new chunk in address order, freed slots most recently freed first.

#include "foundation/XThreadLock.h"
#include "foundation/XTypes.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <vector>

class BlindObjectList;
struct XMemPoolThreadCache;

// A reference count for objects shared by several holders. A new object holds one
// reference; the holder that drops the last one destroys the object.
class XRefCountObject
{
public:
    XRefCountObject() = default;
    XRefCountObject(const XRefCountObject&) = delete;
    XRefCountObject& operator=(const XRefCountObject&) = delete;
    virtual ~XRefCountObject() = default;

    // Adds one reference and returns the new count.
    int32_t AddRef();
    // Drops one reference and returns the new count; at 0 the object is deleted.
    int32_t Release();
    int32_t GetRefCount() const;

private:
    std::atomic<int32_t> refCount{1};
};

class XMemPool : public XMutex, public XRefCountObject
{
public:
    // objectSize: the size this pool serves; perChunk: slots allocated at once;
    // usageLimit: bytes of slots in use at most (0 = no limit); name: at most 63
    // characters are kept.
    XMemPool(uint32_t objectSize, uint32_t perChunk, uint32_t usageLimit, const char* name);
    ~XMemPool() override;

    // A size other than the pool's object size is served by the general heap.
    // Returns null when the usage limit is reached or no chunk can be made.
    void* Allocate(uint32_t size);
    // Returns an object to the pool (or to the heap for another size). After the
    // process began to exit, objects are dropped without bookkeeping.
    void Free(void* p, uint32_t size);

    // A pool with a usage limit keeps no slots in thread lists, so that a slot freed on
    // one thread is there for every other thread before the limit refuses a new chunk.
    void SetMaxMemUsage(uint32_t bytes);

    // Objects in use: handed out and not yet freed, on every thread.
    uint32_t GetNumObjectsAllocated();
    uint32_t GetPoolBytesAllocated();
    uint32_t GetHeapBytesAllocated();
    uint32_t GetFreeMemory();

    uint32_t GetObjectSize() const { return objectSize; }
    uint32_t GetSlotSize() const { return slotSize; }
    const char* GetName() const { return name; }

private:
    friend struct XMemPoolThreadCaches;

    XMemPoolThreadCache* threadCache();
    XMemPoolThreadCache* attachThreadCache();
    void* allocateShared(XMemPoolThreadCache* cache);
    void retire(XMemPoolThreadCache* cache);
    void adopt(XMemPoolThreadCache* cache); // a thread's lists, at the thread's end
    void pushBatch(void* head, uint32_t count, const XMemPoolThreadCache* owner); // under m_Shared
    int64_t objectsInUseLocked() const;

    // The shared part's lock: held for a few instructions at a time, so a thread that finds
    // it taken spins a little before it sleeps rather than paying two context switches.
    class SharedLock
    {
    public:
        SharedLock();
        SharedLock(SharedLock const&) = delete;
        SharedLock& operator=(SharedLock const&) = delete;
        ~SharedLock();
        void lock();
        void unlock();

    private:
        pthread_mutex_t m_Mutex;
    };

    // A list of free slots handed to the pool whole by a thread.
    struct Batch
    {
        void* head;
        uint32_t count;
        const XMemPoolThreadCache* owner; // the thread's lists it came from; only compared
    };

    // Read at every allocation and release by every thread, and written only at the start.
    uint32_t objectSize;
    uint32_t slotSize;
    uint32_t objectsPerChunk;
    std::atomic<uint32_t> usageLimit;
    // This pool's place in every thread's table of lists; -1 when all places are taken.
    int32_t cacheIndex = -1;
    char name[64];
    // The shared part, under m_Shared, on cache lines of its own so that its changes do not
    // disturb the reads above: whole lists handed back by threads (the last one handed back
    // on top), single free slots, chunks, the objects handed out and taken back through
    // it, and the list of the threads' own lists.
    alignas(64) std::vector<Batch> batches;
    void* freeListHead = nullptr;
    BlindObjectList* chunkList = nullptr;
    int64_t objectsInUse = 0;
    XMemPoolThreadCache* threadCaches = nullptr;
    mutable SharedLock m_Shared;
};

// A new pool with an empty name, holding one reference.
XMemPool* CreateMemPool(uint32_t objectSize, uint32_t perChunk, uint32_t usageLimit);
