#include "foundation/XMemPool.h"

#include "foundation/XArrays.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Free slots link to each other through their first bytes, so a slot must hold a
// pointer and keep the next slot pointer-aligned: slots are a multiple of the pointer
// size, not of 4 bytes as on a 32-bit system.
constexpr uint32_t kSlotAlign = static_cast<uint32_t>(sizeof(void*));

uint32_t SlotSizeFor(uint32_t objectSize)
{
    uint64_t s = (static_cast<uint64_t>(objectSize) + kSlotAlign - 1) / kSlotAlign * kSlotAlign;
    if (s < kSlotAlign)
        s = kSlotAlign;
    return s > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(s);
}

// Chunks at or above this size are refused.
constexpr uint64_t kMaxChunkBytes = 0xFFF7FFF8u;

void*& NextLink(void* slot) { return *static_cast<void**>(slot); }

// Holds a pool's own lock for a scope; calls the mutex directly, since this is on the
// path of every node and short block the framework allocates.
class PoolGuard
{
public:
    explicit PoolGuard(XMutex& m) : mutex(m) { mutex.XMutex::Lock(); }
    ~PoolGuard() { mutex.XMutex::UnLock(); }
    PoolGuard(const PoolGuard&) = delete;
    PoolGuard& operator=(const PoolGuard&) = delete;

private:
    XMutex& mutex;
};
} // namespace

// ---- XRefCountObject ----

int32_t XRefCountObject::AddRef()
{
    return refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t XRefCountObject::Release()
{
    const int32_t left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

int32_t XRefCountObject::GetRefCount() const
{
    return refCount.load(std::memory_order_acquire);
}

// ---- XMemPool ----

XMemPool::XMemPool(uint32_t objSize, uint32_t perChunk, uint32_t limit, const char* poolName)
    : objectSize(objSize), slotSize(SlotSizeFor(objSize)), objectsPerChunk(perChunk), usageLimit(limit)
{
    name[0] = '\0';
    if (poolName)
    {
        std::strncpy(name, poolName, sizeof(name) - 1);
        name[sizeof(name) - 1] = '\0';
    }
}

XMemPool::~XMemPool()
{
    if (chunkList)
    {
        uint32_t cursor = 0;
        while (void* chunk = chunkList->GetNext(cursor))
            std::free(chunk);
        delete chunkList;
        chunkList = nullptr;
    }
    freeListHead = nullptr;
}

void* XMemPool::Allocate(uint32_t size)
{
    if (size != objectSize)
        return std::malloc(size ? size : 1);

    PoolGuard lock(*this);
    if (freeListHead)
    {
        void* slot = freeListHead;
        freeListHead = NextLink(slot);
        ++objectsInUse;
        return slot;
    }
    if (usageLimit != 0 && static_cast<uint64_t>(objectsInUse) * slotSize >= usageLimit)
        return nullptr;

    // Computed in 64 bits: a 32-bit product could wrap to a small chunk and the slot
    // links below would then run past its end.
    const uint64_t chunkBytes = static_cast<uint64_t>(objectsPerChunk) * slotSize;
    if (objectsPerChunk == 0 || chunkBytes >= kMaxChunkBytes)
        return nullptr;

    char* chunk = static_cast<char*>(std::calloc(1, static_cast<size_t>(chunkBytes)));
    if (!chunk)
        return nullptr;
    if (!chunkList)
        chunkList = new (std::nothrow) BlindObjectList();
    if (!chunkList || chunkList->AddObject(chunk, false) != kXNoErr)
    {
        std::free(chunk);
        return nullptr;
    }

    // Slot 0 is the result; the others join the free list in address order.
    for (uint32_t i = 1; i + 1 < objectsPerChunk; ++i)
        NextLink(chunk + static_cast<size_t>(i) * slotSize) = chunk + static_cast<size_t>(i + 1) * slotSize;
    freeListHead = objectsPerChunk > 1 ? chunk + slotSize : nullptr;
    ++objectsInUse;
    return chunk;
}

void XMemPool::Free(void* p, uint32_t size)
{
    if (!p)
        return;
    if (size != objectSize)
    {
        std::free(p);
        return;
    }
    if (IsExiting())
        return;
    PoolGuard lock(*this);
    NextLink(p) = freeListHead;
    freeListHead = p;
    if (objectsInUse > 0)
        --objectsInUse;
}

void XMemPool::SetMaxMemUsage(uint32_t bytes)
{
    PoolGuard lock(*this);
    usageLimit = bytes;
}

uint32_t XMemPool::GetNumObjectsAllocated()
{
    PoolGuard lock(*this);
    return chunkList ? objectsInUse : 0;
}

uint32_t XMemPool::GetPoolBytesAllocated()
{
    PoolGuard lock(*this);
    return chunkList ? objectsInUse * slotSize : 0;
}

uint32_t XMemPool::GetHeapBytesAllocated()
{
    PoolGuard lock(*this);
    return chunkList ? static_cast<uint32_t>(chunkList->GetCount()) * objectsPerChunk * slotSize : 0;
}

uint32_t XMemPool::GetFreeMemory()
{
    PoolGuard lock(*this);
    const uint32_t heap = GetHeapBytesAllocated();
    const uint32_t inUse = GetPoolBytesAllocated();
    return heap > inUse ? heap - inUse : 0;
}

XMemPool* CreateMemPool(uint32_t objectSize, uint32_t perChunk, uint32_t usageLimit)
{
    return new XMemPool(objectSize, perChunk, usageLimit, "");
}
