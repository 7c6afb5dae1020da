/*
 * Tests for ObjectArray, a list of object pointers, and for ArrayIterator, which walks one. The
 * tests cover unique adds, searches, positional edits, reads outside the array, copying, reserving
 * storage, deleting the owned objects, locking and iteration. Fill builds each array with plain
 * appends. Contents reads the array back through GetCount and GetItem, so expectations compare
 * whole vectors and include any null entries. The Items fields only provide distinct addresses to
 * store.
 */
#include <gtest/gtest.h>

#include "foundation/ObjectArray.h"

#include <thread>
#include <vector>

namespace
{
struct Item
{
    int id = 0;
};

// Items a, b, p, q to build arrays from in the tables below.
struct Items
{
    Item a, b, p, q;
};

// Reads only through the public getters, so a mismatch shows the array as callers see it, with
// null slots in place.
std::vector<Item*> Contents(const ObjectArray<Item>& arr)
{
    std::vector<Item*> out;
    for (int32_t i = 0; i < arr.GetCount(); ++i)
        out.push_back(arr.GetItem(i));
    return out;
}

// Uses AddItem without the uniqueness flag, so nulls and duplicates in a case's start list are
// kept as given.
void Fill(ObjectArray<Item>& arr, const std::vector<Item*>& items)
{
    for (Item* i : items)
        arr.AddItem(i);
}
} // namespace

TEST(ObjectArray, UniqueAddComparesOnlyBeforeTheFirstNull)
{
    Items it;
    struct Case
    {
        std::vector<Item*> start;
        Item* added;
        XStatus status;
        int32_t count;
    };
    // In the first case, {a, null, p} plus a unique p succeeds with count 4, because the duplicate
    // check stops at the null before reaching p. In the second case there is no null, so p is
    // refused and the count stays 2. Adding a null with the unique flag succeeds in both null
    // cases.
    const Case cases[] = {
        {{&it.a, nullptr, &it.p}, &it.p, kXNoErr, 4},
        {{&it.a, &it.p}, &it.p, kXErrFailed, 2},
        {{&it.a}, nullptr, kXNoErr, 2},
        {{nullptr}, nullptr, kXNoErr, 2},
        {{}, &it.a, kXNoErr, 1},
    };
    for (const Case& c : cases)
    {
        ObjectArray<Item> arr;
        Fill(arr, c.start);
        EXPECT_EQ(arr.AddItem(c.added, true), c.status);
        EXPECT_EQ(arr.GetCount(), c.count);
    }
}

TEST(ObjectArray, IsInListStopsAtNullButRemoveItemSearchesFromTheBack)
{
    Items it;
    ObjectArray<Item> arr;
    Fill(arr, {nullptr, &it.p});
    // The leading null hides p from IsInList, yet RemoveItem still finds it, so the two searches
    // cannot stand in for each other.
    EXPECT_FALSE(arr.IsInList(&it.p));
    EXPECT_EQ(arr.RemoveItem(&it.p), kXNoErr);
    EXPECT_EQ(Contents(arr), (std::vector<Item*>{nullptr}));

    ObjectArray<Item> twice;
    Fill(twice, {&it.p, &it.q, &it.p});
    EXPECT_TRUE(twice.IsInList(&it.q));
    // The search runs from the back, so the p at index 2 goes and the p at index 0 stays.
    EXPECT_EQ(twice.RemoveItem(&it.p), kXNoErr);
    EXPECT_EQ(Contents(twice), (std::vector<Item*>{&it.p, &it.q}));
    EXPECT_EQ(twice.RemoveItem(&it.a), kXErrFailed);

    ObjectArray<Item> empty;
    EXPECT_EQ(empty.RemoveItem(&it.a), kXErrFailed);
    EXPECT_FALSE(empty.IsInList(&it.a));
}

TEST(ObjectArray, InsertReplaceAndDeleteEditPositions)
{
    Items it;
    ObjectArray<Item> arr;
    // Inserting at 3 into an empty array fills indices 0 to 2 with nulls.
    EXPECT_EQ(arr.Insert(3, &it.p), kXNoErr);
    EXPECT_EQ(Contents(arr), (std::vector<Item*>{nullptr, nullptr, nullptr, &it.p}));
    EXPECT_EQ(arr.Insert(0, &it.a), kXNoErr);
    EXPECT_EQ(arr.Replace(1, &it.b), kXNoErr);
    // After the insert at 0 and the replace at 1 the array is {a, b, null, null, p}, count 5;
    // replacing at 6 pads index 5 with null and puts q at 6.
    EXPECT_EQ(arr.Replace(6, &it.q), kXNoErr);
    EXPECT_EQ(Contents(arr), (std::vector<Item*>{&it.a, &it.b, nullptr, nullptr, &it.p, nullptr, &it.q}));
    // Removes b and the two nulls at indices 1 to 3.
    EXPECT_EQ(arr.Delete(1, 3), kXNoErr);
    EXPECT_EQ(Contents(arr), (std::vector<Item*>{&it.a, &it.p, nullptr, &it.q}));
    EXPECT_EQ(arr.Delete(-1, 1), kXErrFailed);
    // Index 4 equals the count of 4 and is refused, like a negative index.
    EXPECT_EQ(arr.Delete(4, 1), kXErrFailed);
    EXPECT_EQ(arr.GetLast(), &it.q);
}

TEST(ObjectArray, ReadsOutsideGiveNull)
{
    Items it;
    ObjectArray<Item> arr;
    EXPECT_EQ(arr.GetLast(), nullptr);
    EXPECT_EQ(arr.GetItem(0), nullptr);
    arr.AddItem(&it.a);
    EXPECT_EQ(arr.GetItem(-1), nullptr);
    EXPECT_EQ(arr.GetItem(1), nullptr);
    // GetNext returns the entry at the cursor and advances it; at the end it returns null and
    // leaves the cursor at the count.
    uint32_t cursor = 0;
    EXPECT_EQ(arr.GetNext(cursor), &it.a);
    EXPECT_EQ(arr.GetNext(cursor), nullptr);
    EXPECT_EQ(cursor, 1u);
}

TEST(ObjectArray, HoldsFullPointersOnA64BitSystem)
{
    // Addresses above 4 GiB must come back intact.
    ObjectArray<Item> arr;
    auto* far = reinterpret_cast<Item*>(static_cast<uintptr_t>(0x7FFF12345678ull));
    arr.AddItem(far);
    // Insert is checked as well as AddItem, since the test expects both paths to keep all 64 bits
    // of the pointer.
    arr.Insert(0, far);
    EXPECT_EQ(arr.GetItem(0), far);
    EXPECT_EQ(arr.GetItem(1), far);
}

TEST(ObjectArray, CopySharesPointersAndClearKeepsObjects)
{
    Items it;
    ObjectArray<Item> source;
    Fill(source, {&it.a, &it.b});
    ObjectArray<Item> copy;
    copy.AddItem(&it.q);
    // Copy replaces what was there, so q is gone and copy matches source exactly.
    EXPECT_EQ(copy.Copy(source), kXNoErr);
    EXPECT_EQ(Contents(copy), Contents(source));
    // Clear empties only this list; source keeps its two entries, and the stack objects are not
    // deleted.
    copy.Clear();
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(source.GetCount(), 2);
}

TEST(ObjectArray, PreAllocStorageKeepsEntries)
{
    Items it;
    ObjectArray<Item> arr;
    Fill(arr, {&it.a, &it.b});
    EXPECT_EQ(arr.PreAllocStorage(100), kXNoErr);
    EXPECT_EQ(Contents(arr), (std::vector<Item*>{&it.a, &it.b}));
    // Asking for less room than the entries need would drop entries.
    EXPECT_EQ(arr.PreAllocStorage(1), kXErrFailed);
    EXPECT_EQ(Contents(arr), (std::vector<Item*>{&it.a, &it.b}));
}

TEST(ObjectArray, DeleteAllMembersDeletesEveryElementAndEmpties)
{
    // Static so the local struct's destructor can reach it without a capture; it is reset below so
    // a repeated run starts at zero.
    static int destroyed = 0;
    struct Owned
    {
        ~Owned() { ++destroyed; }
    };
    destroyed = 0;
    ObjectArray<Owned> arr;
    arr.AddItem(new Owned);
    arr.AddItem(nullptr);
    arr.AddItem(new Owned);
    // The null slot is skipped, so exactly the two new objects are destroyed, and the list ends
    // empty.
    arr.DeleteAllMembers();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(arr.GetCount(), 0);
}

TEST(ObjectArray, LockIsRecursiveAndGuardsTraversalsAcrossThreads)
{
    ObjectArray<Item> arr;
    // A second Lock from the same thread returns 0 rather than blocking; IsLocked stays true until
    // every Lock has its UnLock.
    EXPECT_EQ(arr.Lock(), 0);
    EXPECT_EQ(arr.Lock(), 0);
    EXPECT_TRUE(arr.IsLocked());
    arr.UnLock();
    EXPECT_TRUE(arr.IsLocked());
    arr.UnLock();
    EXPECT_FALSE(arr.IsLocked());

    std::vector<Item> items(400);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&arr, &items, t] {
            for (int i = 0; i < 100; ++i)
            {
                // Holds the array's lock for each add. All 400 addresses are distinct, so the
                // unique add never refuses, and a count of 400 shows that no add was lost.
                XSmartLock lock(&arr);
                arr.AddItem(&items[static_cast<size_t>(t * 100 + i)], true);
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(arr.GetCount(), 400);
}

TEST(ArrayIterator, WalksEveryElementThenReportsNoMore)
{
    Items it;
    ObjectArray<Item> empty;
    ArrayIterator<Item> none(&empty);
    EXPECT_FALSE(none.HasMore());
    EXPECT_EQ(none.GetNext(), nullptr);

    ObjectArray<Item> arr;
    // The null entry is also returned, so the loop relies on HasMore rather than on a null result
    // to find the end.
    Fill(arr, {&it.a, nullptr, &it.b});
    ArrayIterator<Item> walk(&arr);
    std::vector<Item*> seen;
    while (walk.HasMore())
        seen.push_back(walk.GetNext());
    EXPECT_EQ(seen, Contents(arr));
    EXPECT_EQ(walk.GetNext(), nullptr);
}
