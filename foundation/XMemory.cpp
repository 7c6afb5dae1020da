/*
 * Grow is the only place a block's storage changes. It picks a capacity with GrowthTarget, takes
 * it from a shared size-class pool when that capacity is exactly a class size and from malloc
 * otherwise, zero-fills it and copies the used bytes across. CopyMem, CatMem, SetSize and
 * SetSizeExact all go through Grow before they touch bytes, and ReleaseStorage returns storage to
 * the source its kind names.
 */
#include "foundation/XMemory.h"

#include "foundation/XMemPool.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

std::atomic<int32_t> gHeapMemCounter{0};

namespace
{
constexpr int32_t kMaxBlockSize = 1999999999;
constexpr int32_t kSizeClassStep = 32;

struct SizeClass
{
    uint32_t bytes;
    uint32_t perChunk;
};
// Entry i is the class of (i + 1) * 32 bytes, the same mapping SizeClassIndex computes; the second
// number goes to CreateMemPool beside the byte size.
constexpr SizeClass kSizeClasses[XMemory::kNumSizeClasses] = {
    {32, 256}, {64, 128}, {96, 64}, {128, 32}, {160, 16}, {192, 16}, {224, 16}};

// One pool per size class, made by the first block that needs it and kept for the
// life of the process. Blocks are made on many threads, so the first creation is
// serialised: two racing threads must not each make (and one leak) a pool.
std::atomic<XMemPool*> gMemBufPool[XMemory::kNumSizeClasses];
std::mutex gMemBufPoolCreation; // constant-initialised, usable during static start-up

// Maps a byte capacity to its class index, or -1 when no pool serves it: 32 gives 0, 224 gives 6,
// and 12, 100 or 256 give -1.
int SizeClassIndex(uint32_t bytes)
{
    if (bytes == 0 || bytes % kSizeClassStep != 0 || bytes > XMemory::kLargestPooledSize)
        return -1;
    return static_cast<int>(bytes / kSizeClassStep) - 1;
}

XMemPool* SizeClassPool(int index)
{
    XMemPool* pool = gMemBufPool[index].load(std::memory_order_acquire);
    if (pool)
        return pool;
    std::lock_guard<std::mutex> guard(gMemBufPoolCreation);
    // Checked again under the lock because another thread may have made the pool since the first
    // load; the mutex orders this load, so relaxed is enough, while the release store pairs with
    // the acquire fast path.
    pool = gMemBufPool[index].load(std::memory_order_relaxed);
    if (!pool)
    {
        pool = CreateMemPool(kSizeClasses[index].bytes, kSizeClasses[index].perChunk, 0);
        gMemBufPool[index].store(pool, std::memory_order_release);
    }
    return pool;
}

// Exact keeps n. Below 224 it gives the next multiple of 32 strictly above n (100 gives 128, 32
// gives 64). Below 1024 it doubles (224 gives 448). Beyond that it adds 480 (2000 gives 2480).
uint32_t GrowthTarget(int32_t n, bool exact)
{
    if (exact)
        return static_cast<uint32_t>(n);
    if (n < XMemory::kLargestPooledSize)
        return static_cast<uint32_t>((n / kSizeClassStep + 1) * kSizeClassStep);
    if (n < 1024)
        return static_cast<uint32_t>(n) * 2u;
    return static_cast<uint32_t>(n) + 480u;
}
} // namespace

XMemory::XMemory(uint32_t size, void* buffer) : XMutex(true)
{
    if (buffer && size)
    {
        kind = kCallerBuffer;
        data = buffer;
        // Rounded up to words in 64 bits so a size near UINT32_MAX cannot wrap: 10 bytes give 3
        // words, a capacity of 12.
        capacityWords = static_cast<uint32_t>((static_cast<uint64_t>(size) + 3) / 4);
    }
}

XMemory::XMemory(const XMemory& other) : XMutex(true)
{
    XMemory::CopyMem(other);
}

XMemory& XMemory::operator=(const XMemory& other)
{
    if (this != &other)
        CopyMem(other);
    return *this;
}

XMemory::~XMemory()
{
    // A caller buffer is left alone, since ReleaseStorage frees only heap and pool kinds.
    ReleaseStorage(data, kind, capacityWords * 4u);
    data = nullptr;
    capacityWords = 0;
    usedSize = 0;
    kind = kInvalid;
}

void XMemory::Clear()
{
    usedSize = 0;
}

bool XMemory::IsEmpty() const
{
    return usedSize == 0;
}

bool XMemory::UseMemoryPools() const
{
    return true;
}

void XMemory::PrepareForRawMemorySave() {}

void XMemory::SetupAfterCreatedByRawMemory() {}

XStatus XMemory::CopyMem(const XMemory& other)
{
    if (&other == this)
        return kXNoErr;
    if (other.usedSize == 0 || !other.IsValid())
    {
        Clear();
        return kXNoErr;
    }
    if (!IsValid() || Grow(other.usedSize, false) != kXNoErr)
        return kXErrFailed;
    std::memcpy(data, other.data, static_cast<size_t>(other.usedSize));
    usedSize = other.usedSize;
    return kXNoErr;
}

XStatus XMemory::CatMem(const void* bytes, int32_t count)
{
    if (!IsValid() || count < 0 || (count > 0 && !bytes))
        return kXErrFailed;
    // Summed in 64 bits so usedSize + count cannot overflow int32 before the bound check.
    const int64_t total = static_cast<int64_t>(usedSize) + count;
    if (total > kMaxBlockSize || Grow(static_cast<int32_t>(total), false) != kXNoErr)
        return kXErrFailed;
    if (count > 0)
        std::memcpy(static_cast<char*>(data) + usedSize, bytes, static_cast<size_t>(count));
    usedSize = static_cast<int32_t>(total);
    return kXNoErr;
}

XStatus XMemory::SetSize(int32_t n)
{
    // On failure the used size stays within whatever storage the block still has.
    XStatus s = Grow(n, false);
    if (s == kXNoErr)
        SetUsedSizeZeroFilled(n);
    return s;
}

XStatus XMemory::SetSizeExact(int32_t n)
{
    XStatus s = Grow(n, true);
    if (s == kXNoErr)
        SetUsedSizeZeroFilled(n);
    return s;
}

// Bytes that come back into use after a shrink (Clear, Delete) still hold their old
// contents; a size that grows again must show them as zero, like new storage.
void XMemory::SetUsedSizeZeroFilled(int32_t n)
{
    if (n > usedSize && data)
        std::memset(static_cast<char*>(data) + usedSize, 0, static_cast<size_t>(n - usedSize));
    usedSize = n;
}

XStatus XMemory::Grow(int32_t n, bool exact)
{
    if (kind == kInvalid || n < 0 || n > kMaxBlockSize)
        return kXErrFailed;
    const uint32_t byteCapacity = capacityWords * 4u;
    const uint32_t wanted = static_cast<uint32_t>(n);
    // Exact returns early only when the capacity equals n, so SetSizeExact can shrink as well as
    // grow; otherwise any capacity of at least n is kept.
    if (exact ? byteCapacity == wanted : byteCapacity >= wanted)
        return kXNoErr;

    const uint32_t newBytes = GrowthTarget(n, exact);
    const uint32_t newWords = static_cast<uint32_t>((static_cast<uint64_t>(newBytes) + 3) / 4);

    void* oldData = data;
    const StorageKind oldKind = kind;
    // Detached first, so if both allocations fail the block is invalid instead of pointing at
    // freed storage.
    data = nullptr;
    kind = kInvalid;

    void* fresh = nullptr;
    StorageKind freshKind = kPoolStorage;
    // Only a capacity that is exactly a class size is pooled: a non-exact 100 becomes 128 and
    // pooled, an exact 10 becomes 12 and heap.
    const int classIndex = SizeClassIndex(newWords * 4u);
    if (UseMemoryPools() && classIndex >= 0)
        fresh = SizeClassPool(classIndex)->Allocate(newWords * 4u);
    if (!fresh)
    {
        freshKind = kHeapStorage;
        gHeapMemCounter.fetch_add(1, std::memory_order_relaxed);
        // An exact size of 0 gives zero words, yet still a 4-byte allocation, so data is non-null.
        fresh = std::malloc(newWords ? newWords * 4u : 4u);
    }
    if (!fresh)
    {
        // The old storage is released rather than leaked; the block stays invalid.
        ReleaseStorage(oldData, oldKind, byteCapacity);
        capacityWords = 0;
        usedSize = 0;
        return kXErrFailed;
    }

    const uint32_t newCapacity = newWords * 4u;
    if (static_cast<uint32_t>(usedSize) > newCapacity)
        usedSize = static_cast<int32_t>(newCapacity);
    std::memset(fresh, 0, newCapacity ? newCapacity : 4u);
    if (oldData && usedSize > 0)
        std::memcpy(fresh, oldData, static_cast<size_t>(usedSize));

    ReleaseStorage(oldData, oldKind, byteCapacity);
    data = fresh;
    kind = freshKind;
    capacityWords = newWords;
    return kXNoErr;
}

void XMemory::ReleaseStorage(void* storage, StorageKind storageKind, uint32_t byteCapacity)
{
    if (!storage)
        return;
    if (storageKind == kHeapStorage)
        std::free(storage);
    else if (storageKind == kPoolStorage)
    {
        // The pool is found again from the byte capacity, which Grow sets to a class size whenever
        // it takes pool storage.
        const int classIndex = SizeClassIndex(byteCapacity);
        if (classIndex >= 0)
            SizeClassPool(classIndex)->Free(storage, byteCapacity);
    }
}
