/*
 * Tests XMemory, a byte block that keeps a used size within a capacity and holds its bytes in a
 * caller buffer, a size-class pool slot or a heap block. It also tests XMemPool, which hands out
 * fixed-size slots cut from chunks and keeps freed slots per thread. The XMemory tests check the
 * capacity and storage kind chosen for each request, that used bytes survive each move, and that
 * bytes past the used size read as zero. The XMemPool tests check slot order, reuse, limits,
 * statistics and behaviour across threads, including a pool destroyed while a thread still holds
 * its freed slots. Last comes the reference count of XRefCountObject.
 */
#include <gtest/gtest.h>

#include "foundation/XMemPool.h"
#include "foundation/XMemory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Kind = XMemory::StorageKind;

void Fill(XMemory& m, uint8_t first)
{
    // Writes first, first+1 and so on over the used bytes only, wrapping past 255, so each byte's
    // value tells its offset.
    auto* bytes = static_cast<uint8_t*>(m.GetData());
    for (int32_t i = 0; i < m.GetSize(); ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
}

bool AllZeroFrom(const XMemory& m, uint32_t from)
{
    const auto* bytes = static_cast<const uint8_t*>(m.GetData());
    // Checks every byte up to the capacity, not just the size, so the reserved space past the used
    // bytes must also be zero.
    for (uint32_t i = from; i < m.GetCapacity(); ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}
} // namespace

// ---- XMemory ----

struct GrowCase
{
    // n is the requested size and exact asks for no size-class rounding; capacity and kind are
    // what the block must end up with.
    int32_t n;
    bool exact;
    uint32_t capacity;
    Kind kind;
};

class GrowFromEmpty : public ::testing::TestWithParam<GrowCase>
{
};

TEST_P(GrowFromEmpty, PicksSizeClassOrHeapAndZeroFills)
{
    const GrowCase c = GetParam();
    XMemory m;
    // Grow only reserves room; the used size stays 0.
    EXPECT_EQ(m.Grow(c.n, c.exact), kXNoErr);
    EXPECT_EQ(m.GetCapacity(), c.capacity);
    EXPECT_EQ(m.GetStorageKind(), c.kind);
    EXPECT_EQ(m.GetSize(), 0);
    if (c.capacity > 0)
    {
        EXPECT_TRUE(AllZeroFrom(m, 0));
    }
}

// From the cases: 1 and 31 give a 32-byte pool slot, 32 gives 64, 100 gives 128 and 223 gives 224.
// From 224 upward the heap is used, with 224 giving 448, 1023 giving 2048 and 2000 giving 2480. An
// exact 10 gets a 12-byte heap block, while an exact 64 stays pooled.
INSTANTIATE_TEST_SUITE_P(
    XMemory, GrowFromEmpty,
    ::testing::Values(GrowCase{0, false, 0, Kind::kNoStorage}, GrowCase{1, false, 32, Kind::kPoolStorage},
                      GrowCase{31, false, 32, Kind::kPoolStorage}, GrowCase{32, false, 64, Kind::kPoolStorage},
                      GrowCase{100, false, 128, Kind::kPoolStorage}, GrowCase{223, false, 224, Kind::kPoolStorage},
                      GrowCase{224, false, 448, Kind::kHeapStorage}, GrowCase{1023, false, 2048, Kind::kHeapStorage},
                      GrowCase{2000, false, 2480, Kind::kHeapStorage}, GrowCase{10, true, 12, Kind::kHeapStorage},
                      GrowCase{64, true, 64, Kind::kPoolStorage}));

TEST(XMemory, GrowthKeepsUsedBytesAndZeroesTheRest)
{
    XMemory m;
    // Twenty used bytes must survive each move, from pool slot to heap block and between heap
    // blocks.
    ASSERT_EQ(m.SetSize(20), kXNoErr);
    Fill(m, 1);
    for (int32_t n : {100, 300, 5000})
    {
        ASSERT_EQ(m.Grow(n, false), kXNoErr);
        const auto* bytes = static_cast<const uint8_t*>(m.GetData());
        for (int32_t i = 0; i < 20; ++i)
            ASSERT_EQ(bytes[i], i + 1) << "after growing to " << n;
        EXPECT_TRUE(AllZeroFrom(m, 20));
        EXPECT_EQ(m.GetSize(), 20);
    }
}

TEST(XMemory, SetSizeExactMovesPooledBlockToSmallHeapBlockKeepingPrefix)
{
    XMemory m;
    // A size of 40 falls in the 64-byte pool class.
    ASSERT_EQ(m.SetSize(40), kXNoErr);
    ASSERT_EQ(m.GetCapacity(), 64u);
    ASSERT_EQ(m.GetStorageKind(), Kind::kPoolStorage);
    Fill(m, 7);

    // SetSizeExact moves the block into a 12-byte heap block and carries the first 10 bytes
    // across.
    ASSERT_EQ(m.SetSizeExact(10), kXNoErr);
    EXPECT_EQ(m.GetCapacity(), 12u);
    EXPECT_EQ(m.GetStorageKind(), Kind::kHeapStorage);
    EXPECT_EQ(m.GetSize(), 10);
    const auto* bytes = static_cast<const uint8_t*>(m.GetData());
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(bytes[i], 7 + i);
}

TEST(XMemory, GrowRefusesOutOfRangeSizesAndChangesNothing)
{
    // -1 and 2000000000 are refused by both paths, and the block must stay as it was: same data
    // pointer, size 5, 32-byte slot.
    for (int32_t n : {-1, 2000000000})
        for (bool exact : {false, true})
        {
            XMemory m;
            ASSERT_EQ(m.SetSize(5), kXNoErr);
            const void* before = m.GetData();
            EXPECT_EQ(m.Grow(n, exact), kXErrFailed) << n;
            EXPECT_EQ(m.SetSize(n), kXErrFailed) << n;
            EXPECT_TRUE(m.IsValid());
            EXPECT_EQ(m.GetData(), before);
            EXPECT_EQ(m.GetSize(), 5);
            EXPECT_EQ(m.GetCapacity(), 32u);
        }
}

TEST(XMemory, HeapGrowthIsCounted)
{
    XMemory warm; // the pool's first chunk puts its chunk list on the heap
    warm.Grow(100, false);
    // Read after warming, so only this block counts. Staying in the 128-byte class adds nothing,
    // and growing to 500 bytes adds one heap block.
    const int32_t before = gHeapMemCounter.load();
    XMemory m;
    m.Grow(100, false); // pooled
    EXPECT_EQ(gHeapMemCounter.load(), before);
    m.Grow(500, false);
    EXPECT_EQ(gHeapMemCounter.load(), before + 1);
}

TEST(XMemory, CopyMemTakesTheOtherBytesAndAnEmptySourceClears)
{
    XMemory source;
    ASSERT_EQ(source.CatMem("hello world", 11), kXNoErr);
    XMemory target;
    ASSERT_EQ(target.CopyMem(source), kXNoErr);
    ASSERT_EQ(target.GetSize(), 11);
    EXPECT_EQ(std::memcmp(target.GetData(), "hello world", 11), 0);

    XMemory empty;
    // Copying an empty source clears the target but keeps its 32-byte storage.
    EXPECT_EQ(target.CopyMem(empty), kXNoErr);
    EXPECT_EQ(target.GetSize(), 0);
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_EQ(target.GetCapacity(), 32u); // Clear keeps the storage
}

TEST(XMemory, CopiesAreIndependentAndSelfAssignmentKeepsContents)
{
    XMemory a;
    a.CatMem("abc", 3);
    XMemory b(a);
    XMemory c;
    c = a;
    // Changing a's first byte after the copies shows that b and c own separate bytes.
    static_cast<char*>(a.GetData())[0] = 'z';
    EXPECT_EQ(std::memcmp(b.GetData(), "abc", 3), 0);
    EXPECT_EQ(std::memcmp(c.GetData(), "abc", 3), 0);

    // Assigning the block to itself through a reference must keep its 3 bytes.
    XMemory& alias = c;
    c = alias;
    ASSERT_EQ(c.GetSize(), 3);
    EXPECT_EQ(std::memcmp(c.GetData(), "abc", 3), 0);
}

TEST(XMemory, CatMemAppendsAndRefusesNegativeCounts)
{
    XMemory m;
    EXPECT_EQ(m.CatMem("ab", 2), kXNoErr);
    EXPECT_EQ(m.CatMem("cde", 3), kXNoErr);
    EXPECT_EQ(m.CatMem("x", 0), kXNoErr);
    // A negative count or a null source fails and leaves the 5 bytes already appended.
    EXPECT_EQ(m.CatMem("x", -1), kXErrFailed);
    EXPECT_EQ(m.CatMem(nullptr, 4), kXErrFailed);
    ASSERT_EQ(m.GetSize(), 5);
    EXPECT_EQ(std::memcmp(m.GetData(), "abcde", 5), 0);
}

TEST(XMemory, CallerBufferIsUsedUntilOutgrownAndNeverReleased)
{
    alignas(4) char buffer[12] = "";
    {
        XMemory m(10, buffer);
        EXPECT_EQ(m.GetStorageKind(), Kind::kCallerBuffer);
        EXPECT_EQ(m.GetCapacity(), 12u);
        EXPECT_EQ(m.GetData(), buffer);
        // Six letters and the terminator fit in the 12-byte buffer, so the data pointer does not
        // move.
        ASSERT_EQ(m.CatMem("caller", 7), kXNoErr);
        EXPECT_EQ(m.GetData(), buffer);

        // Size 100 outgrows the buffer; the contents move into a pool slot and the buffer is left
        // as it was.
        ASSERT_EQ(m.SetSize(100), kXNoErr);
        EXPECT_EQ(m.GetStorageKind(), Kind::kPoolStorage);
        EXPECT_STREQ(static_cast<const char*>(m.GetData()), "caller");
    }
    // Releasing a stack buffer would show under the address sanitizer.
    EXPECT_STREQ(buffer, "caller");
}

TEST(XMemory, BytesComingBackIntoUseReadAsZero)
{
    XMemory m;
    m.CatMem("abcdef", 6);
    // Clear drops the size to 0 but leaves the old bytes in storage; growing again must show
    // zeros, not abcdef.
    m.Clear();
    ASSERT_EQ(m.SetSize(6), kXNoErr);
    EXPECT_TRUE(AllZeroFrom(m, 0));
    m.CatMem("xy", 2);
    // CatMem put x and y at offsets 6 and 7. Shrinking to 3 and growing exactly to 8 must zero
    // them again, so byte 7 reads 0.
    ASSERT_EQ(m.SetSize(3), kXNoErr);
    ASSERT_EQ(m.SetSizeExact(8), kXNoErr);
    const auto* bytes = static_cast<const uint8_t*>(m.GetData());
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(bytes[7], 0);
}

TEST(XMemory, ClearKeepsStorage)
{
    XMemory m;
    m.SetSize(50);
    const void* data = m.GetData();
    m.Clear();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetData(), data);
    // 50 bytes sit in the 64-byte class, and Clear keeps that slot.
    EXPECT_EQ(m.GetCapacity(), 64u);
}

TEST(XMemory, BlocksGrowOnManyThreadsAtOnce)
{
    // The size-class pools are made by whichever block needs them first.
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&failures, t] {
            for (int round = 0; round < 200; ++round)
            {
                XMemory m;
                // n runs 1, 8, 15 and so on up to 225, crossing several pool classes and the
                // 224-byte heap threshold. Writing byte n-1 checks that each block really has that
                // size.
                for (int32_t n = 1; n <= 230; n += 7)
                {
                    if (m.SetSize(n) != kXNoErr)
                        ++failures;
                    static_cast<uint8_t*>(m.GetData())[n - 1] = static_cast<uint8_t>(t);
                }
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
}

// ---- XMemPool ----

TEST(XMemPool, NewChunkHandsOutSlotsInAddressOrder)
{
    // The arguments are object size 24, 100 objects per chunk, usage limit 0 (none, as the limit
    // test shows) and a name.
    XMemPool pool(24, 100, 0, "order");
    auto* first = static_cast<char*>(pool.Allocate(24));
    ASSERT_NE(first, nullptr);
    // 24 rounded up to a pointer multiple gives the slot size, so consecutive allocations sit one
    // slot apart.
    const uint32_t slot = pool.GetSlotSize();
    for (uint32_t i = 1; i < 100; ++i)
        EXPECT_EQ(pool.Allocate(24), first + i * slot) << i;
    // The chunk is used up: the next object comes from a second chunk.
    void* next = pool.Allocate(24);
    EXPECT_TRUE(next < first || next >= first + 100 * slot);
    // Two chunks of 100 slots each have now come from the heap.
    EXPECT_EQ(pool.GetHeapBytesAllocated(), 200 * slot);
}

TEST(XMemPool, FreedObjectsComeBackMostRecentFirst)
{
    XMemPool pool(32, 10, 0, "reuse");
    void* a = pool.Allocate(32);
    void* b = pool.Allocate(32);
    // Freeing a then b makes the next two allocations return b then a: the free list is last in,
    // first out.
    pool.Free(a, 32);
    pool.Free(b, 32);
    EXPECT_EQ(pool.Allocate(32), b);
    EXPECT_EQ(pool.Allocate(32), a);
}

TEST(XMemPool, SlotsArePointerSizedMultiples)
{
    struct Case
    {
        uint32_t objectSize;
        uint32_t slot;
    };
    // On this platform slots round up to a multiple of 8: 1 gives 8, 12 gives 16 and 100 gives
    // 104.
    for (Case c : {Case{1, 8}, Case{8, 8}, Case{12, 16}, Case{16, 16}, Case{100, 104}})
    {
        XMemPool pool(c.objectSize, 4, 0, "");
        EXPECT_EQ(pool.GetSlotSize(), c.slot) << c.objectSize;
        EXPECT_EQ(pool.GetObjectSize(), c.objectSize);
    }
}

TEST(XMemPool, ForeignSizesUseTheHeapAndAreNotCounted)
{
    XMemPool pool(16, 10, 0, "");
    // 40 is not this pool's object size, so the request goes past the pool and counts toward
    // neither statistic.
    void* p = pool.Allocate(40);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 40);
    EXPECT_EQ(pool.GetNumObjectsAllocated(), 0u);
    EXPECT_EQ(pool.GetHeapBytesAllocated(), 0u);
    pool.Free(p, 40); // a leak or a bad free here shows under the address sanitizer
    pool.Free(nullptr, 16);
}

TEST(XMemPool, UsageLimitStopsNewChunksOnceReached)
{
    // A 32-byte limit admits the two 16-byte objects of one two-slot chunk. The third would need a
    // new chunk and gets nullptr, until a limit of 0 lifts the cap.
    XMemPool limited(16, 2, 32, "");
    EXPECT_NE(limited.Allocate(16), nullptr);
    EXPECT_NE(limited.Allocate(16), nullptr);
    EXPECT_EQ(limited.Allocate(16), nullptr);
    EXPECT_EQ(limited.GetNumObjectsAllocated(), 2u);
    limited.SetMaxMemUsage(0);
    EXPECT_NE(limited.Allocate(16), nullptr);

    // Slots already on the free list are handed out whatever the limit.
    XMemPool roomy(16, 8, 0, "");
    roomy.Allocate(16);
    roomy.Allocate(16);
    // 32 bytes is exactly what the two objects already handed out take up.
    roomy.SetMaxMemUsage(32);
    EXPECT_NE(roomy.Allocate(16), nullptr);
}

TEST(XMemPool, UnusableChunkSizesAreRefused)
{
    // A 32-bit chunk size of 2^28 slots of 16 bytes would wrap to 0 and the slot links
    // would run past the chunk.
    for (uint32_t perChunk : {0u, 0x10000000u, 0xFFFFFFFFu})
    {
        XMemPool pool(16, perChunk, 0, "");
        // A chunk of 0 slots has nothing to hand out; the two large counts are refused as well.
        EXPECT_EQ(pool.Allocate(16), nullptr) << perChunk;
        EXPECT_EQ(pool.GetNumObjectsAllocated(), 0u);
    }
}

TEST(XMemPool, StatisticsFollowUse)
{
    XMemPool pool(16, 10, 0, "");
    EXPECT_EQ(pool.GetNumObjectsAllocated(), 0u);
    EXPECT_EQ(pool.GetFreeMemory(), 0u);
    void* a = pool.Allocate(16);
    pool.Allocate(16);
    pool.Allocate(16);
    EXPECT_EQ(pool.GetNumObjectsAllocated(), 3u);
    // Three 16-byte objects take 48 bytes of one 160-byte chunk of ten slots, leaving 112 bytes
    // free.
    EXPECT_EQ(pool.GetPoolBytesAllocated(), 48u);
    EXPECT_EQ(pool.GetHeapBytesAllocated(), 160u);
    EXPECT_EQ(pool.GetFreeMemory(), 112u);
    pool.Free(a, 16);
    EXPECT_EQ(pool.GetNumObjectsAllocated(), 2u);
}

TEST(XMemPool, NameIsTruncatedTo63Characters)
{
    const std::string longName(100, 'n');
    XMemPool pool(8, 1, 0, longName.c_str());
    // Of the 100-character name, only the first 63 characters are kept.
    EXPECT_EQ(std::string(pool.GetName()), std::string(63, 'n'));
    // CreateMemPool returns a pool holding one reference, which the caller releases.
    XMemPool* unnamed = CreateMemPool(8, 1, 0);
    EXPECT_STREQ(unnamed->GetName(), "");
    EXPECT_EQ(unnamed->GetRefCount(), 1);
    unnamed->Release();
}

TEST(XMemPool, OnePerChunkPoolStillWorks)
{
    XMemPool pool(8, 1, 0, "");
    void* a = pool.Allocate(8);
    void* b = pool.Allocate(8);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // Each object needs its own one-slot chunk, so the heap holds 2 × 8 bytes.
    EXPECT_EQ(pool.GetHeapBytesAllocated(), 16u);
}

TEST(XMemPool, ConcurrentAllocateAndFreeNeverShareASlot)
{
    XMemPool pool(32, 50, 0, "shared");
    constexpr int kThreads = 6;
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&pool, &clashes, t] {
            std::vector<uint32_t*> held;
            for (int round = 0; round < 3000; ++round)
            {
                auto* p = static_cast<uint32_t*>(pool.Allocate(32));
                if (!p)
                    continue;
                // Each thread stamps all eight words with its own number and checks them before
                // freeing; another thread writing the same slot would change them.
                for (int w = 0; w < 8; ++w)
                    p[w] = static_cast<uint32_t>(t);
                held.push_back(p);
                if (held.size() > 20 || round % 3 == 0)
                {
                    uint32_t* q = held.front();
                    held.erase(held.begin());
                    for (int w = 2; w < 8; ++w) // words 0-1 hold the free link once freed
                        if (q[w] != static_cast<uint32_t>(t))
                            ++clashes;
                    pool.Free(q, 32);
                }
            }
            for (uint32_t* q : held)
                pool.Free(q, 32);
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(pool.GetNumObjectsAllocated(), 0u);
}

TEST(XMemPool, SlotsAThreadKeptGoBackToThePoolWhenItEnds)
{
    XMemPool pool(32, 100, 0, "handback");
    // The worker frees all 40 slots before it ends, so the pool gets them back only through the
    // thread ending.
    std::thread worker([&pool] {
        std::vector<void*> held;
        for (int i = 0; i < 40; ++i)
            held.push_back(pool.Allocate(32));
        for (void* p : held)
            pool.Free(p, 32);
    });
    worker.join();
    EXPECT_EQ(pool.GetNumObjectsAllocated(), 0u);
    const uint32_t heap = pool.GetHeapBytesAllocated();
    std::vector<void*> again;
    for (int i = 0; i < 100; ++i)
        again.push_back(pool.Allocate(32));
    // Taking all 100 slots of the first chunk without new heap bytes shows the worker's 40 came
    // back.
    EXPECT_EQ(pool.GetHeapBytesAllocated(), heap) << "the worker's slots were not reused";
    EXPECT_EQ(pool.GetNumObjectsAllocated(), 100u);
    for (void* p : again)
        pool.Free(p, 32);
}

TEST(XMemPool, AThreadNeverGetsSlotsOfAPoolThatWasDestroyed)
{
    // The worker keeps freed slots of the first pool while that pool goes; the next pool
    // takes the same place in the worker's table of pools. Its slots must be its own
    // (the address sanitizer reports a write into the first pool's freed chunk).
    auto* first = new XMemPool(48, 10, 0, "first");
    std::atomic<int> stage{0};
    std::atomic<XMemPool*> second{nullptr};
    std::atomic<int> wrong{0};
    std::thread worker([&] {
        void* a = first->Allocate(48);
        void* b = first->Allocate(48);
        first->Free(a, 48);
        first->Free(b, 48);
        // Stage 1 tells the main thread that the worker now holds two freed slots of first.
        stage = 1;
        while (second.load() == nullptr)
            std::this_thread::yield();
        XMemPool* pool = second.load();
        std::vector<char*> held;
        for (int i = 0; i < 5; ++i)
        {
            auto* p = static_cast<char*>(pool->Allocate(48));
            std::memset(p, 0x5A, 48);
            held.push_back(p);
        }
        for (size_t i = 1; i < held.size(); ++i)
            if (held[i] != held[0] + i * pool->GetSlotSize())
                ++wrong; // a new chunk hands out its slots in address order
        for (char* p : held)
            pool->Free(p, 48);
    });
    while (stage.load() == 0)
        std::this_thread::yield();
    // first is released while the worker still holds its freed slots, and only then is the second
    // pool made.
    first->Release();
    auto* next = new XMemPool(48, 10, 0, "second");
    second = next;
    worker.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(next->GetNumObjectsAllocated(), 0u);
    next->Release();
}

TEST(XMemPool, FreeAfterExitDropsObjectsWithoutBookkeeping)
{
    // The exit flag never goes down again, so it is raised in a child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the child, SetExiting makes Free drop a without putting it on the free list or lowering
    // the count, so the count stays 2 and the next allocation is neither a nor b.
    EXPECT_EXIT(
        {
            XMemPool pool(16, 4, 0, "");
            void* a = pool.Allocate(16);
            void* b = pool.Allocate(16);
            SetExiting();
            pool.Free(a, 16);
            const bool kept = pool.GetNumObjectsAllocated() == 2;
            void* c = pool.Allocate(16); // not a, which was dropped
            std::exit(kept && c != a && c != b ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- XRefCountObject ----

TEST(XRefCountObject, LastReleaseDestroysTheObject)
{
    struct Counted : XRefCountObject
    {
        explicit Counted(int& d) : destroyed(d) {}
        ~Counted() override { ++destroyed; }
        int& destroyed;
    };
    int destroyed = 0;
    auto* c = new Counted(destroyed);
    // The object starts with one reference, so AddRef returns 2, and the Release that brings it to
    // 0 runs the destructor.
    EXPECT_EQ(c->AddRef(), 2);
    EXPECT_EQ(c->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(c->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}
