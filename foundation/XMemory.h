#pragma once
// The resizable byte block under every value array, the pointer array, the memory
// stream and port reads. Small blocks draw their storage from shared size-class
// pools, larger ones from the heap; newly gained space is always zero-filled. Every
// block is also a recursive lock, so a block shared between threads is guarded by
// bracketing its use with Lock and UnLock (its own operations take no lock).

#include "foundation/XThreadLock.h"
#include "foundation/XTypes.h"

#include <atomic>
#include <cstdint>

class XMemory : public XMutex
{
public:
    enum StorageKind : uint8_t
    {
        kNoStorage = 0,
        kCallerBuffer = 1, // not owned
        kHeapStorage = 2,
        kPoolStorage = 3,  // from the size-class pool matching the byte capacity
        kInvalid = 4       // destroyed, or an allocation failed
    };

    // With a non-null buffer and a non-zero size the block starts on the caller's
    // buffer (size rounded up to whole 4-byte words; the buffer must hold them).
    explicit XMemory(uint32_t size = 0, void* buffer = nullptr);
    XMemory(const XMemory& other);
    XMemory& operator=(const XMemory& other);
    ~XMemory() override;

    bool IsValid() const { return kind != kInvalid; }

    // Used size 0; storage and capacity stay.
    virtual void Clear();
    // Takes over a copy of the other's used bytes; an empty or invalid other clears.
    virtual XStatus CopyMem(const XMemory& other);
    // Appends count bytes behind the used size.
    virtual XStatus CatMem(const void* bytes, int32_t count);
    // Hooks around saving a block's bytes raw and rebuilding it from raw bytes.
    virtual void PrepareForRawMemorySave();
    virtual void SetupAfterCreatedByRawMemory();
    // Makes room for n bytes (exact: capacity becomes exactly n rounded up to
    // words). Keeps the used size unless the new capacity is smaller.
    virtual XStatus Grow(int32_t n, bool exact);
    virtual bool IsEmpty() const;
    // Whole-file helpers; defined beside the file stream they use. A save goes through
    // XSaveWholeFile (its results too), so a failed one leaves the old file whole.
    XStatus LoadFile(char const* path);
    XStatus SaveFile(char const* path) const;
    // A class that answers false always gets heap storage.
    virtual bool UseMemoryPools() const;

    // Set the used size; bytes that come into use read as zero.
    XStatus SetSize(int32_t n);
    XStatus SetSizeExact(int32_t n);

    int32_t GetSize() const { return usedSize; }
    uint32_t GetCapacity() const { return capacityWords * 4u; } // bytes
    void* GetData() { return data; }
    const void* GetData() const { return data; }
    StorageKind GetStorageKind() const { return kind; }

    // The size classes whose storage comes from the shared pools.
    static constexpr int kNumSizeClasses = 7;
    static constexpr int32_t kLargestPooledSize = 224;

private:
    void SetUsedSizeZeroFilled(int32_t n);
    void ReleaseStorage(void* storage, StorageKind storageKind, uint32_t byteCapacity);

    int32_t usedSize = 0;
    uint32_t capacityWords = 0;
    void* data = nullptr;
    StorageKind kind = kNoStorage;
};

// Heap allocations made by XMemory::Grow; only ever incremented.
extern std::atomic<int32_t> gHeapMemCounter;
