#include "foundation/XMemPool.h"

#include "foundation/XArrays.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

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

// A thread keeps the free slots of one pool in two lists: the one it allocates from and
// frees to, and at most one more that it filled before. When the first holds kCacheBatch
// slots and another must go on it, the older list moves to the pool whole and the first
// takes its place; when both are empty, one whole list comes back from the pool. The
// pool's lock is thus taken once per kCacheBatch slots at most and never walks a list, and
// a thread that allocates and frees up to twice kCacheBatch objects at a time never takes
// it at all (threads that take a shared lock every few hundred objects queue for it).
constexpr uint32_t kCacheBatch = 512;
// How deep into the pool's lists a thread looks for one it handed back itself. A thread
// that takes back its own slots finds them in its processor's caches; one that takes
// another thread's has each of them travel between processors.
constexpr size_t kOwnListSearch = 64;
// Pools beyond this many at once are served from their shared list only.
constexpr int32_t kMaxCachedPools = 128;

// Hands out the places in the threads' tables and guards each thread's table while
// pools come and go. Never destroyed: pools and threads may end during static
// destruction. Taken before a pool's shared lock, never while holding one.
struct CacheRegistry
{
    std::mutex lock;
    std::vector<int32_t> freeIndexes;
    int32_t nextIndex = 0;
};

CacheRegistry& Registry()
{
    static CacheRegistry* const registry = new CacheRegistry;
    return *registry;
}

} // namespace

// One thread's free slots of one pool. Only its thread touches the slots; other threads
// read `net` for the pool's statistics and clear `pool` when the pool is destroyed.
// Aligned to a cache line: each is written at every allocation and release by its own
// thread, and two threads' lists sharing a line would make those threads queue for it.
struct alignas(64) XMemPoolThreadCache
{
    std::atomic<XMemPool*> pool{nullptr}; // null once the pool is gone
    // The list allocated from and freed to, most recently freed first.
    void* head = nullptr;
    uint32_t count = 0;
    // The list filled before it, older than every slot of the first.
    void* spare = nullptr;
    uint32_t spareCount = 0;
    // Objects this thread took from the list minus objects it put on it (negative when
    // it frees what other threads allocated).
    std::atomic<int64_t> net{0};
    // The pool's list of its threads' lists, under the pool's shared lock.
    XMemPoolThreadCache* next = nullptr;
    XMemPoolThreadCache* prev = nullptr;
};

namespace
{
// Plain thread-local data, so that reaching it costs no initialisation check.
thread_local XMemPoolThreadCache* t_Caches[kMaxCachedPools];
// Raised once this thread's lists were handed back at its end: later frees and
// allocations on it (static destruction on the main thread) use the shared lists.
thread_local bool t_CachesGone = false;
} // namespace

// Hands a thread's lists back to their pools when the thread ends.
struct XMemPoolThreadCaches
{
    void Arm() {}
    ~XMemPoolThreadCaches()
    {
        std::lock_guard<std::mutex> hold(Registry().lock);
        for (XMemPoolThreadCache*& cache : t_Caches)
        {
            if (!cache)
                continue;
            if (XMemPool* pool = cache->pool.load(std::memory_order_relaxed))
                pool->adopt(cache);
            delete cache;
            cache = nullptr;
        }
        t_CachesGone = true;
    }
};

namespace
{
thread_local XMemPoolThreadCaches t_CacheOwner;
} // namespace

// ---- The shared part's lock ----

XMemPool::SharedLock::SharedLock()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&m_Mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

XMemPool::SharedLock::~SharedLock()
{
    pthread_mutex_destroy(&m_Mutex);
}

void XMemPool::SharedLock::lock()
{
    pthread_mutex_lock(&m_Mutex);
}

void XMemPool::SharedLock::unlock()
{
    pthread_mutex_unlock(&m_Mutex);
}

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
    CacheRegistry& registry = Registry();
    std::lock_guard<std::mutex> hold(registry.lock);
    if (!registry.freeIndexes.empty())
    {
        cacheIndex = registry.freeIndexes.back();
        registry.freeIndexes.pop_back();
    }
    else if (registry.nextIndex < kMaxCachedPools)
        cacheIndex = registry.nextIndex++;
}

XMemPool::~XMemPool()
{
    if (cacheIndex >= 0)
    {
        // The threads' lists of this pool hold slots of chunks that go now: they are
        // marked, and each thread drops its list the next time it looks at it.
        CacheRegistry& registry = Registry();
        std::lock_guard<std::mutex> hold(registry.lock);
        {
            std::lock_guard<SharedLock> shared(m_Shared);
            for (XMemPoolThreadCache* cache = threadCaches; cache;)
            {
                XMemPoolThreadCache* next = cache->next;
                cache->pool.store(nullptr, std::memory_order_relaxed);
                cache->next = cache->prev = nullptr;
                cache = next;
            }
            threadCaches = nullptr;
        }
        registry.freeIndexes.push_back(cacheIndex);
    }
    if (chunkList)
    {
        uint32_t cursor = 0;
        while (void* chunk = chunkList->GetNext(cursor))
            std::free(chunk);
        delete chunkList;
        chunkList = nullptr;
    }
    freeListHead = nullptr;
    batches.clear();
}

XMemPoolThreadCache* XMemPool::threadCache()
{
    if (cacheIndex < 0)
        return nullptr;
    XMemPoolThreadCache* cache = t_Caches[cacheIndex];
    if (cache && cache->pool.load(std::memory_order_relaxed) == this)
        return cache;
    return attachThreadCache();
}

XMemPoolThreadCache* XMemPool::attachThreadCache()
{
    if (t_CachesGone)
        return nullptr;
    std::lock_guard<std::mutex> hold(Registry().lock);
    XMemPoolThreadCache*& slot = t_Caches[cacheIndex];
    // A list left in this place belongs to a pool that is gone: places are reused only
    // once their pool has released them.
    delete slot;
    slot = nullptr;
    t_CacheOwner.Arm(); // so that the lists go back when this thread ends
    auto* cache = new XMemPoolThreadCache;
    cache->pool.store(this, std::memory_order_relaxed);
    {
        std::lock_guard<SharedLock> shared(m_Shared);
        cache->next = threadCaches;
        if (threadCaches)
            threadCaches->prev = cache;
        threadCaches = cache;
    }
    slot = cache;
    return cache;
}

void XMemPool::adopt(XMemPoolThreadCache* cache)
{
    std::lock_guard<SharedLock> shared(m_Shared);
    // The older list goes first, so that the pool's order stays most recently freed first.
    if (cache->spare)
        pushBatch(cache->spare, cache->spareCount, nullptr);
    if (cache->head)
        pushBatch(cache->head, cache->count, nullptr);
    cache->spare = cache->head = nullptr;
    cache->spareCount = cache->count = 0;
    objectsInUse += cache->net.exchange(0, std::memory_order_relaxed);
    if (cache->prev)
        cache->prev->next = cache->next;
    else
        threadCaches = cache->next;
    if (cache->next)
        cache->next->prev = cache->prev;
    cache->next = cache->prev = nullptr;
    cache->pool.store(nullptr, std::memory_order_relaxed);
}

void XMemPool::pushBatch(void* head, uint32_t count, const XMemPoolThreadCache* owner)
{
    batches.push_back(Batch{head, count, owner});
}

int64_t XMemPool::objectsInUseLocked() const
{
    int64_t total = objectsInUse;
    for (const XMemPoolThreadCache* cache = threadCaches; cache; cache = cache->next)
        total += cache->net.load(std::memory_order_relaxed);
    return total;
}

void* XMemPool::Allocate(uint32_t size)
{
    if (size != objectSize)
        return std::malloc(size ? size : 1);

    XMemPoolThreadCache* cache = threadCache();
    if (cache && !cache->head && cache->spare)
    {
        cache->head = cache->spare;
        cache->count = cache->spareCount;
        cache->spare = nullptr;
        cache->spareCount = 0;
    }
    if (cache && cache->head)
    {
        void* slot = cache->head;
        cache->head = NextLink(slot);
        --cache->count;
        cache->net.store(cache->net.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return slot;
    }
    return allocateShared(cache);
}

void* XMemPool::allocateShared(XMemPoolThreadCache* cache)
{
    std::lock_guard<SharedLock> shared(m_Shared);
    const bool keepsLists = cache && usageLimit.load(std::memory_order_relaxed) == 0;
    if (!batches.empty())
    {
        // The most recently returned list, or one this thread handed back itself when one
        // lies near the top (its slots are still in this processor's caches): its first
        // slot is the result, the rest becomes this thread's list (a pool with a limit
        // keeps it instead).
        size_t take = batches.size() - 1;
        for (size_t depth = 0; cache && depth < kOwnListSearch && depth < batches.size(); ++depth)
        {
            if (batches[batches.size() - 1 - depth].owner == cache)
            {
                take = batches.size() - 1 - depth;
                break;
            }
        }
        const Batch batch = batches[take];
        batches.erase(batches.begin() + static_cast<std::ptrdiff_t>(take));
        void* slot = batch.head;
        void* rest = NextLink(slot);
        if (rest)
        {
            if (keepsLists)
            {
                cache->head = rest;
                cache->count = batch.count - 1;
            }
            else
                pushBatch(rest, batch.count - 1, nullptr);
        }
        ++objectsInUse;
        return slot;
    }
    if (freeListHead)
    {
        void* slot = freeListHead;
        freeListHead = NextLink(slot);
        ++objectsInUse;
        return slot;
    }
    const uint32_t limit = usageLimit.load(std::memory_order_relaxed);
    if (limit != 0 && objectsInUseLocked() * slotSize >= static_cast<int64_t>(limit))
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

    // Slot 0 is the result; the others, linked in address order, become this thread's
    // list (or the pool's free list).
    for (uint32_t i = 1; i + 1 < objectsPerChunk; ++i)
        NextLink(chunk + static_cast<size_t>(i) * slotSize) = chunk + static_cast<size_t>(i + 1) * slotSize;
    if (objectsPerChunk > 1)
    {
        if (keepsLists)
        {
            cache->head = chunk + slotSize;
            cache->count = objectsPerChunk - 1;
        }
        else
            freeListHead = chunk + slotSize;
    }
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
    XMemPoolThreadCache* cache = threadCache();
    if (cache && usageLimit.load(std::memory_order_relaxed) == 0)
    {
        if (cache->count >= kCacheBatch)
            retire(cache);
        NextLink(p) = cache->head;
        cache->head = p;
        ++cache->count;
        cache->net.store(cache->net.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        return;
    }
    std::lock_guard<SharedLock> shared(m_Shared);
    NextLink(p) = freeListHead;
    freeListHead = p;
    --objectsInUse;
}

// The thread's full list becomes its spare, and the spare it had goes to the pool whole.
void XMemPool::retire(XMemPoolThreadCache* cache)
{
    if (cache->spare)
    {
        std::lock_guard<SharedLock> shared(m_Shared);
        pushBatch(cache->spare, cache->spareCount, cache);
    }
    cache->spare = cache->head;
    cache->spareCount = cache->count;
    cache->head = nullptr;
    cache->count = 0;
}

void XMemPool::SetMaxMemUsage(uint32_t bytes)
{
    std::lock_guard<SharedLock> shared(m_Shared);
    usageLimit.store(bytes, std::memory_order_relaxed);
}

namespace
{
uint32_t Clamped(int64_t v)
{
    return v <= 0 ? 0u : (v >= 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(v));
}
} // namespace

uint32_t XMemPool::GetNumObjectsAllocated()
{
    std::lock_guard<SharedLock> shared(m_Shared);
    return chunkList ? Clamped(objectsInUseLocked()) : 0;
}

uint32_t XMemPool::GetPoolBytesAllocated()
{
    std::lock_guard<SharedLock> shared(m_Shared);
    return chunkList ? Clamped(objectsInUseLocked() * slotSize) : 0;
}

uint32_t XMemPool::GetHeapBytesAllocated()
{
    std::lock_guard<SharedLock> shared(m_Shared);
    return chunkList ? static_cast<uint32_t>(chunkList->GetCount()) * objectsPerChunk * slotSize : 0;
}

uint32_t XMemPool::GetFreeMemory()
{
    const uint32_t heap = GetHeapBytesAllocated();
    const uint32_t inUse = GetPoolBytesAllocated();
    return heap > inUse ? heap - inUse : 0;
}

XMemPool* CreateMemPool(uint32_t objectSize, uint32_t perChunk, uint32_t usageLimit)
{
    return new XMemPool(objectSize, perChunk, usageLimit, "");
}
