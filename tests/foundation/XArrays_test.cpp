/*
 * Tests for the value arrays LongArray and ShortArray, the pointer list BlindObjectList, the
 * packed BitArray, the generic XArray and XRectArray. Helpers build arrays by appending through
 * Insert at -1 and read them back into vectors. The BitArray shift tests compare against a
 * std::vector<bool> model: a seeded pattern is loaded, the same insert or delete is applied to
 * both, and the results must match bit for bit. The LongArray and BitArray cases use tables of
 * start state, index, count and expected result.
 */
#include <gtest/gtest.h>

#include "foundation/XArrays.h"
#include "foundation/XRectArray.h"

#include <memory>
#include <vector>

namespace
{
// Works for any array with GetCount and an operator[] whose result converts to int32_t, so it
// serves LongArray here.
template <class A>
std::vector<int32_t> Entries(const A& a)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < a.GetCount(); ++i)
        out.push_back(a[i]);
    return out;
}

// An index of -1 means append in Insert, so values keep their list order.
LongArray Longs(std::initializer_list<int32_t> values)
{
    LongArray a;
    for (int32_t v : values)
        a.Insert(-1, v);
    return a;
}

// Reads each bit through Get up to GetCount, so any bits past the count are never seen.
std::vector<bool> Bits(const BitArray& b)
{
    std::vector<bool> out;
    for (int32_t i = 0; i < b.GetCount(); ++i)
        out.push_back(b.Get(i));
    return out;
}

// Appends bit by bit with Insert at -1, so the count equals bits.size().
BitArray FromBits(const std::vector<bool>& bits)
{
    BitArray b;
    for (bool v : bits)
        b.Insert(-1, v);
    return b;
}

// A simple model for the shifting operations of BitArray.
std::vector<bool> Pattern(int32_t n, uint32_t seed)
{
    std::vector<bool> bits;
    for (int32_t i = 0; i < n; ++i)
    {
        // Each step advances the seed and takes bit 16 of the new value, so a given seed always
        // yields the same pattern.
        seed = seed * 1103515245u + 12345u;
        bits.push_back((seed >> 16) & 1u);
    }
    return bits;
}
} // namespace

// ---- LongArray / ShortArray ----

TEST(LongArray, InsertPlacesValuesAndPadsWithZeros)
{
    struct Case
    {
        std::initializer_list<int32_t> start;
        int32_t index;
        int32_t value;
        std::vector<int32_t> expected;
    };
    // On an empty array, inserting at 5 pads five zeros. An index equal to the count appends like
    // -1. For {1, 2}, inserting at 4 pads zeros at indices 2 and 3.
    const Case cases[] = {
        {{}, 5, 7, {0, 0, 0, 0, 0, 7}},
        {{1, 2, 3}, -1, 9, {1, 2, 3, 9}},
        {{1, 2, 3}, 0, 9, {9, 1, 2, 3}},
        {{1, 2, 3}, 1, 9, {1, 9, 2, 3}},
        {{1, 2, 3}, 3, 9, {1, 2, 3, 9}},
        {{1, 2}, 4, 9, {1, 2, 0, 0, 9}},
    };
    for (const Case& c : cases)
    {
        LongArray a = Longs(c.start);
        EXPECT_EQ(a.Insert(c.index, c.value), kXNoErr);
        EXPECT_EQ(Entries(a), c.expected) << "insert at " << c.index;
    }
    LongArray a;
    // Only -1 means append; -2 is refused and the array is left empty.
    EXPECT_EQ(a.Insert(-2, 1), kXErrFailed);
    EXPECT_EQ(a.GetCount(), 0);
}

TEST(LongArray, DeleteRemovesRangeClippedToTheEnd)
{
    struct Case
    {
        int32_t index;
        int32_t n;
        XStatus status;
        std::vector<int32_t> expected;
    };
    // From {10..14}: (2, 10) is clipped to the end, leaving {10, 11}; (1, 3) removes 11 to 13. A
    // count of 0, a negative index, or index 5 (the count) is refused with no change.
    const Case cases[] = {
        {2, 10, kXNoErr, {10, 11}},
        {4, 1, kXNoErr, {10, 11, 12, 13}},
        {0, 2, kXNoErr, {12, 13, 14}},
        {1, 3, kXNoErr, {10, 14}},
        {0, 0, kXErrFailed, {10, 11, 12, 13, 14}},
        {-1, 1, kXErrFailed, {10, 11, 12, 13, 14}},
        {5, 1, kXErrFailed, {10, 11, 12, 13, 14}},
    };
    for (const Case& c : cases)
    {
        LongArray a = Longs({10, 11, 12, 13, 14});
        EXPECT_EQ(a.Delete(c.index, c.n), c.status) << c.index << "," << c.n;
        EXPECT_EQ(Entries(a), c.expected) << c.index << "," << c.n;
    }
    LongArray empty;
    EXPECT_EQ(empty.Delete(0, 1), kXErrFailed);
}

TEST(LongArray, PaddingAfterADeleteIsZero)
{
    LongArray a = Longs({1, 2, 3});
    ASSERT_EQ(a.Delete(1, 2), kXNoErr);
    // After the delete the count is 1, but the storage once held 2 and 3. Padding indices 1 and 2
    // must still read 0, so stale values must not show through.
    ASSERT_EQ(a.Insert(3, 9), kXNoErr);
    EXPECT_EQ(Entries(a), (std::vector<int32_t>{1, 0, 0, 9}));
}

TEST(LongArray, ReplaceOverwritesOrInsertsPastTheEnd)
{
    LongArray a = Longs({1, 2});
    EXPECT_EQ(a.Replace(0, 5), kXNoErr);
    // With count 2, replacing at 3 pads index 2 with 0. Unlike Insert, Replace refuses -1.
    EXPECT_EQ(a.Replace(3, 8), kXNoErr);
    EXPECT_EQ(a.Replace(-1, 8), kXErrFailed);
    EXPECT_EQ(Entries(a), (std::vector<int32_t>{5, 2, 0, 8}));
}

TEST(LongArray, ReadsOutOfRangeGiveZero)
{
    LongArray a = Longs({4, 5});
    // Reads outside 0..count-1 return 0 rather than failing.
    EXPECT_EQ(a[-1], 0);
    EXPECT_EQ(a[2], 0);
    EXPECT_EQ(a[1], 5);
    LongArray empty;
    EXPECT_EQ(empty[0], 0);
}

TEST(LongArray, ManyAppendsKeepEveryValue)
{
    LongArray a;
    // 5000 appends force repeated growth; every value must survive each move of the storage.
    for (int32_t i = 0; i < 5000; ++i)
        ASSERT_EQ(a.Insert(-1, i * 3), kXNoErr);
    ASSERT_EQ(a.GetCount(), 5000);
    for (int32_t i = 0; i < 5000; ++i)
        ASSERT_EQ(a[i], i * 3);
}

TEST(ShortArray, BehavesLikeLongArrayOnSixteenBitEntries)
{
    ShortArray s;
    // On an empty array this gives {0, 0, -7}; the insert at 0 gives {300, 0, 0, -7}, and the
    // replace sets index 1. GetSize is in bytes: 4 entries of 2 bytes make 8. Deleting 2 at index
    // 1 leaves {300, -7}.
    EXPECT_EQ(s.Insert(2, -7), kXNoErr);
    EXPECT_EQ(s.Insert(0, 300), kXNoErr);
    EXPECT_EQ(s.Replace(1, 32767), kXNoErr);
    EXPECT_EQ(s.GetCount(), 4);
    EXPECT_EQ(s.GetSize(), 8);
    EXPECT_EQ(s.Get(0), 300);
    EXPECT_EQ(s.Get(1), 32767);
    EXPECT_EQ(s.Get(3), -7);
    EXPECT_EQ(s.Get(4), 0);
    EXPECT_EQ(s.Delete(1, 2), kXNoErr);
    EXPECT_EQ(s.GetCount(), 2);
    EXPECT_EQ(s.Get(1), -7);
}

// ---- BlindObjectList ----

TEST(BlindObjectList, UniqueAddLooksOnlyBeforeTheFirstNull)
{
    int a = 0, p = 0;
    BlindObjectList l;
    EXPECT_EQ(l.AddObject(&a, true), kXNoErr);
    EXPECT_EQ(l.AddObject(&p, true), kXNoErr);
    EXPECT_EQ(l.AddObject(&p, true), kXErrFailed);
    EXPECT_EQ(l.GetCount(), 2);

    BlindObjectList behindNull;
    behindNull.AddObject(&a);
    behindNull.AddObject(nullptr);
    behindNull.AddObject(&p);
    // {a, null, p} accepts a unique p because the duplicate check stops at the null, so the count
    // becomes 4.
    EXPECT_EQ(behindNull.AddObject(&p, true), kXNoErr);
    EXPECT_EQ(behindNull.GetCount(), 4);
}

TEST(BlindObjectList, RemoveObjectStopsAtTheFirstNull)
{
    int a = 0, b = 0;
    BlindObjectList l;
    l.AddObject(&a);
    l.AddObject(nullptr);
    l.AddObject(&b);
    // Removal stops at the first null, so b behind it is not found; removing a leaves {null, b}, a
    // count of 2.
    EXPECT_EQ(l.RemoveObject(&b), kXErrFailed);
    EXPECT_EQ(l.RemoveObject(&a), kXNoErr);
    EXPECT_EQ(l.GetCount(), 2);
    BlindObjectList empty;
    EXPECT_EQ(empty.RemoveObject(&a), kXErrFailed);
}

TEST(BlindObjectList, KeepsPointersOnTheHeapAndWalksWithACursor)
{
    int values[3] = {};
    BlindObjectList l;
    for (int& v : values)
        l.AddObject(&v);
    EXPECT_EQ(l.GetStorageKind(), XMemory::kHeapStorage);
    uint32_t cursor = 0;
    for (int& v : values)
        EXPECT_EQ(l.GetNext(cursor), &v);
    EXPECT_EQ(l.GetNext(cursor), nullptr);
    EXPECT_EQ(cursor, 3u);

    BlindObjectList copy;
    // copy[2] yields the stored pointer itself, the address of values[2].
    EXPECT_EQ(copy.Copy(l), kXNoErr);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy[2], &values[2]);
}

// ---- BitArray ----

TEST(BitArray, InsertPastTheEndGrowsWithClearBits)
{
    BitArray b;
    // Inserting at 10 into an empty array makes 11 bits, bits 0 to 9 clear; 11 bits need 2 bytes.
    EXPECT_EQ(b.Insert(10, true), kXNoErr);
    EXPECT_EQ(b.GetCount(), 11);
    EXPECT_EQ(b.GetSize(), 2);
    for (int32_t i = 0; i < 11; ++i)
        EXPECT_EQ(b.Get(i), i == 10) << i;
    EXPECT_FALSE(b.Get(-1));
    EXPECT_FALSE(b.Get(11));
    EXPECT_EQ(b.Insert(-2, true), kXErrFailed);
}

TEST(BitArray, InsertAndDeleteInsideShiftBitsAcrossBytes)
{
    struct Case
    {
        int32_t size;
        int32_t index;
        int32_t n;
    };
    // Each case gives the pattern size, the index for one inserted bit, and the count to delete
    // there afterwards. The cases cover the first bit, moves inside a byte, ranges that cross byte
    // edges, deleting all but the ends of 65 bits, and the bit just past the first byte of 10.
    const Case cases[] = {{20, 0, 1}, {20, 3, 2}, {20, 7, 9}, {33, 8, 8}, {33, 15, 17}, {64, 1, 62}, {9, 8, 1}};
    // Each case gets its own seed, so each starts from a different pattern.
    uint32_t seed = 1;
    for (const Case& c : cases)
    {
        std::vector<bool> model = Pattern(c.size, seed++);
        BitArray b = FromBits(model);

        ASSERT_EQ(b.Insert(c.index, true), kXNoErr);
        model.insert(model.begin() + c.index, true);
        EXPECT_EQ(Bits(b), model) << "insert at " << c.index << " of " << c.size;
        // The byte size must follow the bit count, (count + 7) / 8, after growth and after
        // shrinking.
        EXPECT_EQ(b.GetSize(), (b.GetCount() + 7) / 8);

        ASSERT_EQ(b.Delete(c.index, c.n), kXNoErr);
        // Clips the model's erase to the bits after index, as Delete clips. For {20, 7, 9} the
        // array has 21 bits after the insert, so min(9, 14) = 9.
        const int32_t gone = std::min<int32_t>(c.n, static_cast<int32_t>(model.size()) - c.index);
        model.erase(model.begin() + c.index, model.begin() + c.index + gone);
        EXPECT_EQ(Bits(b), model) << "delete " << c.n << " at " << c.index;
        EXPECT_EQ(b.GetSize(), (b.GetCount() + 7) / 8);
    }
}

TEST(BitArray, DeleteToTheEndCutsAndRefusesBadRanges)
{
    BitArray b = FromBits(Pattern(12, 9));
    EXPECT_EQ(b.Delete(0, 0), kXErrFailed);
    EXPECT_EQ(b.Delete(-1, 1), kXErrFailed);
    EXPECT_EQ(b.Delete(12, 1), kXErrFailed);
    // A count past the end removes bits 5 to 11, leaving 5 bits in 1 byte.
    EXPECT_EQ(b.Delete(5, 100), kXNoErr);
    EXPECT_EQ(b.GetCount(), 5);
    EXPECT_EQ(b.GetSize(), 1);
    BitArray empty;
    EXPECT_EQ(empty.Delete(0, 1), kXErrFailed);
}

TEST(BitArray, RegrowingAfterAShrinkShowsOnlyClearBits)
{
    BitArray b;
    // The 40 set bits are cut to 3, then regrown as clear bits. Bits 3 to 39 must read clear, so
    // the last set bit is 2; the later insert keeps it so.
    b.Resize(40, true);
    b.Resize(3, false);
    b.Resize(40, false);
    EXPECT_EQ(b.FindLastSetBit(), 2);
    b.Insert(35, false);
    EXPECT_EQ(b.FindLastSetBit(), 2);
}

TEST(BitArray, SearchesAndSummaries)
{
    BitArray b;
    b.Resize(20, false);
    // -1 means no bit is set.
    EXPECT_EQ(b.FindFirstSetBit(), -1);
    EXPECT_FALSE(b.AnyTrue());
    EXPECT_TRUE(b.AnyFalse());
    b.Replace(17, true);
    EXPECT_EQ(b.FindFirstSetBit(), 17);
    EXPECT_EQ(b.FindLastSetBit(), 17);
    EXPECT_FALSE(b.MultipleTrue());
    b.Replace(2, true);
    EXPECT_TRUE(b.MultipleTrue());
    EXPECT_EQ(b.FindFirstSetBit(), 2);
    EXPECT_EQ(b.FindFirstEmpty(), 0);

    BitArray full;
    full.Resize(8, true);
    // With all 8 bits set there is no clear bit; appending a clear bit makes index 8, in a new
    // byte, the first empty one.
    EXPECT_EQ(full.FindFirstEmpty(), -1);
    EXPECT_FALSE(full.AnyFalse());
    full.Insert(-1, false);
    EXPECT_EQ(full.FindFirstEmpty(), 8);

    BitArray empty;
    // An empty array has neither a true nor a false bit.
    EXPECT_FALSE(empty.AnyTrue());
    EXPECT_FALSE(empty.AnyFalse());
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(BitArray, SetAllAndResizeTouchOnlyBitsBelowTheCount)
{
    BitArray b;
    b.Resize(11, true);
    EXPECT_EQ(b.GetCount(), 11);
    EXPECT_EQ(b.FindFirstEmpty(), -1);
    b.SetAll(false);
    EXPECT_FALSE(b.AnyTrue());
    b.SetAll(true);
    // 11 set bits leave only bits 8 to 10 in the second byte, 3 low bits, so bits past the count
    // stay clear.
    EXPECT_EQ(static_cast<const uint8_t*>(b.GetData())[1], 0x07);
    // Three clear bits inserted at the front move the set bits to 3..13; inserting zero bits
    // succeeds and changes nothing.
    b.InsertN(0, false, 3);
    EXPECT_EQ(b.GetCount(), 14);
    EXPECT_EQ(b.FindFirstSetBit(), 3);
    EXPECT_EQ(b.InsertN(0, true, 0), kXNoErr);
    EXPECT_EQ(b.GetCount(), 14);
}

TEST(BitArray, CopiesCarryTheBitCountButByteCopiesAreRefused)
{
    BitArray source;
    source.Insert(12, true);
    // The copy constructor and assignment both carry the bit count, 13 here, not just the bytes.
    BitArray copy(source);
    EXPECT_EQ(Bits(copy), Bits(source));
    BitArray assigned;
    assigned = source;
    EXPECT_EQ(assigned.GetCount(), 13);

    XMemory bytes;
    bytes.CatMem("xy", 2);
    // The test expects a byte-wise Copy or Cat into a BitArray to be refused and to leave the
    // target empty with no bytes.
    EXPECT_EQ(assigned.Copy(bytes), kXErrFailed);
    EXPECT_TRUE(assigned.IsEmpty());
    EXPECT_EQ(assigned.GetSize(), 0);
    copy.Insert(0, true);
    EXPECT_EQ(copy.Cat("z", 1), kXErrFailed);
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(BitArray, RawMemoryHooksRoundToWholeBytes)
{
    BitArray b;
    b.Insert(9, true);
    // The bit count is rounded up to whole bytes, 10 bits to 16, and bit 9 is kept. Setting up
    // after a raw load reads 3 bytes as 24 bits.
    b.PrepareForRawMemorySave();
    EXPECT_EQ(b.GetCount(), 16);
    EXPECT_TRUE(b.Get(9));

    BitArray loaded;
    loaded.SetSize(3);
    loaded.SetupAfterCreatedByRawMemory();
    EXPECT_EQ(loaded.GetCount(), 24);
}

// ---- XArray ----

TEST(XArray, StoresPlainValuesByteForByte)
{
    struct Pair
    {
        int32_t a;
        int16_t b;
    };
    // GetSize counts bytes, so it is 50 times sizeof(Pair), padding included. Get returns a
    // pointer, null outside the range.
    XArray<Pair> arr;
    for (int32_t i = 0; i < 50; ++i)
        ASSERT_EQ(arr.Append(Pair{i, static_cast<int16_t>(-i)}), kXNoErr);
    EXPECT_EQ(arr.GetCount(), 50);
    EXPECT_EQ(arr.GetSize(), 50 * static_cast<int32_t>(sizeof(Pair)));
    EXPECT_EQ(arr[49].a, 49);
    EXPECT_EQ(arr.Get(10)->b, -10);
    EXPECT_EQ(arr.Get(50), nullptr);
    EXPECT_EQ(arr.Get(-1), nullptr);
    arr.Clear();
    EXPECT_EQ(arr.GetCount(), 0);

    XArray<unsigned char> bytes;
    // Setting 40 bytes gives 40 entries that read as zero.
    ASSERT_EQ(bytes.SetSize(40), kXNoErr);
    EXPECT_EQ(bytes.GetCount(), 40);
    EXPECT_EQ(bytes[39], 0);
}

TEST(XArray, KeepsItsOwnCopyOfValuesThatShareResources)
{
    // A value that shares a resource (as text values do) must stay alive in the array
    // after the caller's original is gone, and be released with the array.
    std::weak_ptr<int> watch;
    {
        XArray<std::shared_ptr<int>> arr;
        {
            auto value = std::make_shared<int>(42);
            watch = value;
            arr.Append(value);
            // arr[0] refers into the array itself, so the append must still store a valid copy if
            // adding it grows the storage.
            arr.Append(arr[0]);
        }
        ASSERT_FALSE(watch.expired());
        EXPECT_EQ(*arr[1], 42);
        // Two stored copies remain after the local one is gone.
        EXPECT_EQ(watch.use_count(), 2);

        XArray<std::shared_ptr<int>> copy(arr);
        // The copy holds two more, so 4; clearing it releases those two, and leaving the scope
        // releases the rest.
        EXPECT_EQ(watch.use_count(), 4);
        copy.Clear();
        EXPECT_EQ(watch.use_count(), 2);
    }
    EXPECT_TRUE(watch.expired());
}

// ---- XRectArray ----

TEST(XRectArray, SetPastTheEndPadsWithZeroRectangles)
{
    XRectArray rects;
    // Setting index 3 on an empty array pads indices 0 to 2 with XRect() and makes the length 4.
    EXPECT_EQ(rects.Set(3, XRect(1, 2, 3, 4)), kXNoErr);
    EXPECT_EQ(rects.GetLength(), 4);
    // Preset to nonzero values so that a successful Get is seen to overwrite it.
    XRect out(9, 9, 9, 9);
    EXPECT_EQ(rects.Get(0, out), kXNoErr);
    EXPECT_EQ(out, XRect());
    EXPECT_EQ(rects.Get(3, out), kXNoErr);
    EXPECT_EQ(out, XRect(1, 2, 3, 4));
    rects.Clear();
    EXPECT_EQ(rects.GetLength(), 0);
}

TEST(XRectArray, OutOfRangeIndicesAreRefused)
{
    XRectArray rects;
    rects.Set(0, XRect(1, 1, 1, 1));
    XRect out(5, 5, 5, 5);
    // A refused Get leaves out untouched.
    EXPECT_EQ(rects.Get(1, out), kXErrFailed);
    EXPECT_EQ(rects.Get(-1, out), kXErrFailed);
    EXPECT_EQ(out, XRect(5, 5, 5, 5));
    // A negative index would write in front of the storage.
    EXPECT_EQ(rects.Set(-1, XRect(2, 2, 2, 2)), kXErrFailed);
    // The refused Set changes nothing, so the length stays 1.
    EXPECT_EQ(rects.GetLength(), 1);
}
