/*
 * Tests the pointer containers. XList and XStack keep item pointers in nodes drawn from one shared
 * node pool. DKLinkedList keeps keyed items in ascending key order on a doubly linked chain, and
 * most of its calls work only while the calling thread holds the list's lock. Small helpers turn a
 * list into vectors, forwards through the range-for or the next links and backwards through the
 * prev links, so a test can compare whole contents in one expectation. The pool tests compare the
 * pool's allocated-object count before and after a list's lifetime, and several tests run lists on
 * six threads to put the shared pool under contention.
 */
#include <gtest/gtest.h>

#include "foundation/XList.h"
#include "foundation/XMemPool.h"

#include <thread>
#include <vector>

namespace
{
// Only the addresses of Item objects matter to these tests; the id field is never read here.
struct Item
{
    int id = 0;
};

// Copies the list head to tail through its range-for iteration, so whole contents can be compared
// with EXPECT_EQ.
std::vector<Item*> Contents(const XList<Item>& l)
{
    std::vector<Item*> out;
    for (Item* i : l)
        out.push_back(i);
    return out;
}

// Follows next links from GetHeadNode; a correctly sorted list yields ascending keys.
std::vector<uint32_t> Keys(const GenericKeyDLinkedList& l)
{
    std::vector<uint32_t> keys;
    for (const DKListNode* n = l.GetHeadNode(); n; n = n->next)
        keys.push_back(n->key);
    return keys;
}

// Walks backwards too, so that broken prev links show.
std::vector<void*> ItemsBackwards(const GenericKeyDLinkedList& l)
{
    std::vector<void*> items;
    // Starts at the tail and inserts each item at the front, so the result is in head-to-tail
    // order and equals ItemsForwards only when every prev link mirrors a next link.
    for (const DKListNode* n = l.GetTailNode(); n; n = n->prev)
        items.insert(items.begin(), n->item);
    return items;
}

std::vector<void*> ItemsForwards(const GenericKeyDLinkedList& l)
{
    std::vector<void*> items;
    for (const DKListNode* n = l.GetHeadNode(); n; n = n->next)
        items.push_back(n->item);
    return items;
}
} // namespace

// ---- GenericList / XList / XStack ----

TEST(XList, NullItemsAreRefused)
{
    // Each mutator rejects a null pointer with kXErrFailed, and the count stays at zero.
    XList<Item> l;
    EXPECT_EQ(l.AddTail(nullptr), kXErrFailed);
    EXPECT_EQ(l.AddFront(nullptr), kXErrFailed);
    EXPECT_EQ(l.RemoveItem(nullptr), kXErrFailed);
    EXPECT_FALSE(l.IsInList(nullptr));
    EXPECT_EQ(l.GetCount(), 0u);
}

TEST(XList, AddsAtBothEndsAndIndexesFromTheHead)
{
    Item a, b, c;
    XList<Item> l;
    // Adding b first and then a at the front shows that AddFront moves the head, giving the order
    // a, b, c.
    l.AddTail(&b);
    l.AddFront(&a);
    l.AddTail(&c);
    EXPECT_EQ(Contents(l), (std::vector<Item*>{&a, &b, &c}));
    EXPECT_EQ(l.GetItem(0), &a);
    EXPECT_EQ(l.GetItem(2), &c);
    // Index 3 is one past the last of three items, so GetItem yields nullptr.
    EXPECT_EQ(l.GetItem(3), nullptr);
    EXPECT_TRUE(l.IsInList(&b));
}

TEST(XList, RemoveItemUnlinksFirstOccurrenceAndKeepsTheTailRight)
{
    Item p, q, x;
    struct Case
    {
        std::vector<Item*> start;
        std::vector<Item*> after;
    };
    // Each case removes p. With p present twice, only the first one goes, leaving q, p. Removing
    // the last item must move the tail back. Removing the only item empties the list.
    const Case cases[] = {
        {{&p, &q, &p}, {&q, &p}},
        {{&q, &p}, {&q}},
        {{&p}, {}},
    };
    for (const Case& c : cases)
    {
        XList<Item> l;
        for (Item* i : c.start)
            l.AddTail(i);
        EXPECT_EQ(l.RemoveItem(&p), kXNoErr);
        EXPECT_EQ(Contents(l), c.after);
        EXPECT_EQ(l.GetCount(), c.after.size());
        // The tail must be right: a new tail item lands at the very end.
        l.AddTail(&x);
        EXPECT_EQ(Contents(l).back(), &x);
        EXPECT_EQ(l.GetCount(), c.after.size() + 1);
    }
    // Removing from an empty list, or removing an item that is not present, fails with
    // kXErrFailed.
    XList<Item> l;
    EXPECT_EQ(l.RemoveItem(&p), kXErrFailed);
    l.AddTail(&q);
    EXPECT_EQ(l.RemoveItem(&p), kXErrFailed);
}

TEST(XList, InsertAfterFollowsTheNamedItem)
{
    Item a, b, x, y, missing;
    XList<Item> l;
    l.AddTail(&a);
    l.AddTail(&b);
    EXPECT_EQ(l.InsertAfter(&x, &b), kXNoErr); // x becomes the tail
    EXPECT_EQ(l.InsertAfter(&y, &a), kXNoErr);
    // The anchor must already be in the list; with an absent anchor the call fails and nothing is
    // inserted.
    EXPECT_EQ(l.InsertAfter(&y, &missing), kXErrFailed);
    // Appending missing afterwards shows that the tail moved to x when x went in after b, giving
    // a, y, b, x, missing.
    l.AddTail(&missing);
    EXPECT_EQ(Contents(l), (std::vector<Item*>{&a, &y, &b, &x, &missing}));
    EXPECT_EQ(l.GetCount(), 5u);
}

TEST(XList, CopyReplacesContentsInOrder)
{
    Item a, b, c;
    XList<Item> source;
    source.AddTail(&a);
    source.AddTail(&b);
    XList<Item> target;
    target.AddTail(&c);
    // Copy drops the target's c and takes the source's pointers in the same order.
    EXPECT_EQ(target.Copy(source), kXNoErr);
    EXPECT_EQ(Contents(target), Contents(source));
    // Copying a list onto itself must keep its contents, not clear them first and lose them.
    EXPECT_EQ(target.Copy(target), kXNoErr);
    EXPECT_EQ(Contents(target), (std::vector<Item*>{&a, &b}));
    target.Clear();
    EXPECT_TRUE(target.IsEmpty());
    // Clearing the copy leaves the source untouched, because each list holds its own nodes.
    EXPECT_EQ(source.GetCount(), 2u);
}

TEST(XList, NodesReturnToTheSharedPool)
{
    // Counts are taken relative to the starting value because every list in the process shares
    // this pool.
    XMemPool* pool = ListNode::NodePool();
    const uint32_t before = pool->GetNumObjectsAllocated();
    std::vector<Item> items(250);
    {
        XList<Item> l;
        for (Item& i : items)
            l.AddTail(&i);
        // Each item takes one pool node, so 250 items add 250 allocations.
        EXPECT_EQ(pool->GetNumObjectsAllocated(), before + 250);
    }
    // Leaving the scope destroys the list, which must hand all 250 nodes back.
    EXPECT_EQ(pool->GetNumObjectsAllocated(), before);
}

TEST(XList, DeleteAllMembersDeletesItemsAndEmpties)
{
    // Declared static so the local struct's destructor can reach it without a capture.
    static int destroyed = 0;
    struct Owned
    {
        ~Owned() { ++destroyed; }
    };
    destroyed = 0;
    XList<Owned> l;
    l.AddTail(new Owned);
    l.AddTail(new Owned);
    // DeleteAllMembers deletes each stored pointer, which is why the items come from new, and then
    // empties the list.
    l.DeleteAllMembers();
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(l.IsEmpty());
}

TEST(XList, ListsOnSeveralThreadsShareTheNodePool)
{
    std::vector<std::thread> threads;
    std::vector<Item> items(64);
    std::atomic<int> wrong{0};
    // Six threads each build and destroy 300 lists of 64 nodes, so taking and returning nodes on
    // the shared pool interleave across threads.
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 300; ++round)
            {
                XList<Item> l;
                for (Item& i : items)
                    l.AddTail(&i);
                // A wrong count or a wrong last item would show a node handed to two lists at
                // once.
                if (l.GetCount() != items.size() || l.GetItem(63) != &items[63])
                    ++wrong;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(XStack, PopsInReverseOrderOfPushes)
{
    Item a, b;
    XStack<Item> s;
    // Popping an empty stack yields nullptr rather than failing.
    EXPECT_EQ(s.Pop(), nullptr);
    s.Push(&a);
    s.Push(&b);
    // Top reads the last pushed item without removing it, since the next Pop still returns b.
    EXPECT_EQ(s.Top(), &b);
    EXPECT_EQ(s.Pop(), &b);
    EXPECT_EQ(s.Pop(), &a);
    EXPECT_EQ(s.Pop(), nullptr);
    s.Push(&a);
    EXPECT_EQ(s.GetCount(), 1u);
}

// ---- GenericKeyDLinkedList / DKLinkedList ----

class KeyedList : public ::testing::Test
{
protected:
    // Insert, the lookups, Copy, Clear and Delete refuse to work unless the calling thread holds
    // the lock, so every fixture test locks in SetUp and unlocks in TearDown.
    void SetUp() override { list.Lock(); }
    void TearDown() override { list.UnLock(); }

    DKLinkedList<Item> list;
    // oldFive and newFive share key 5; oldFive is always inserted first.
    Item oldFive, three, newFive;
};

TEST_F(KeyedList, KeepsKeysAscendingWithTheNewestFirstAmongEqualKeys)
{
    // before and after start non-null so the first insert must visibly set both to nullptr for an
    // empty list.
    Item* before = &oldFive;
    Item* after = &oldFive;
    EXPECT_EQ(list.Insert(&oldFive, 5, &before, &after), kXNoErr);
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(after, nullptr);
    // Key 3 is below 5, so three becomes the head, with nothing before it and oldFive after it.
    EXPECT_EQ(list.Insert(&three, 3, &before, &after), kXNoErr);
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(after, &oldFive);
    // An equal key goes in front of the existing equal keys, so newFive lands between three and
    // oldFive.
    EXPECT_EQ(list.Insert(&newFive, 5, &before, &after), kXNoErr);
    EXPECT_EQ(before, &three);
    EXPECT_EQ(after, &oldFive);

    EXPECT_EQ(Keys(list), (std::vector<uint32_t>{3, 5, 5}));
    EXPECT_EQ(ItemsForwards(list), (std::vector<void*>{&three, &newFive, &oldFive}));
    EXPECT_EQ(ItemsBackwards(list), ItemsForwards(list));
    // Find returns the first node with the key counting from the head, which is the newest of the
    // equal keys.
    EXPECT_EQ(list.Find(5), &newFive);
    EXPECT_EQ(list.Find(4), nullptr);
    EXPECT_EQ(list.GetItem(2), &oldFive);
    EXPECT_EQ(list.GetItem(3), nullptr);
    EXPECT_EQ(list.GetIndexOfObject(&oldFive), 2);
    EXPECT_EQ(list.GetIndexOfObject(nullptr), -1);
    EXPECT_EQ(list.Insert(nullptr, 1), kXErrFailed);
}

TEST_F(KeyedList, ClosestNodeToKeyLooksAtOrBeforeOrAfter)
{
    list.Insert(&oldFive, 5);
    list.Insert(&three, 3);
    list.Insert(&newFive, 5);
    struct Case
    {
        uint32_t key;
        bool atOrAfter;
        Item* expected;
    };
    // Traced on keys 3, 5, 5 held by three, newFive and oldFive. Key 4 looking back gives three
    // and looking ahead gives newFive. Key 1, below every key, gives three either way. Key 9,
    // above every key, gives oldFive either way. An exact key 5 gives newFive.
    const Case cases[] = {
        {4, false, &three}, {4, true, &newFive}, {1, false, &three}, {1, true, &three},
        {5, false, &newFive}, {9, false, &oldFive}, {9, true, &oldFive}, {3, true, &three},
    };
    for (const Case& c : cases)
    {
        DKListNode* n = list.GetClosestNodeToKey(c.key, c.atOrAfter);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->item, c.expected) << c.key << " " << c.atOrAfter;
    }
    list.Clear();
    // An empty list has no node to return.
    EXPECT_EQ(list.GetClosestNodeToKey(4, true), nullptr);
}

TEST_F(KeyedList, DeleteUnlinksFromBothDirections)
{
    list.Insert(&three, 3);
    list.Insert(&oldFive, 5);
    list.Insert(&newFive, 7);
    // Deleting the middle item, then the tail, then the last one covers each unlink position, with
    // the prev links checked after every step.
    for (Item* gone : {&oldFive, &newFive, &three})
    {
        EXPECT_EQ(list.Delete(gone), kXNoErr);
        EXPECT_EQ(ItemsBackwards(list), ItemsForwards(list));
        EXPECT_FALSE(list.IsInList(gone));
    }
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.Delete(&three), kXErrFailed);
    EXPECT_EQ(list.Delete(nullptr), kXErrFailed);
}

TEST_F(KeyedList, CopyInsertsHeadToTailSoEqualKeysComeOutReversed)
{
    list.Insert(&oldFive, 5);
    list.Insert(&three, 3);
    list.Insert(&newFive, 5);
    DKLinkedList<Item> copy;
    // XSmartLock keeps copy locked for the rest of the test; the fixture already holds the
    // source's lock.
    XSmartLock lock(&copy);
    // Copy inserts the source's items head to tail: three, newFive, oldFive. Since an equal key
    // goes in front, oldFive then lands before newFive.
    EXPECT_EQ(copy.Copy(&list), kXNoErr);
    EXPECT_EQ(Keys(copy), (std::vector<uint32_t>{3, 5, 5}));
    EXPECT_EQ(ItemsForwards(copy), (std::vector<void*>{&three, &oldFive, &newFive}));
    EXPECT_EQ(ItemsBackwards(copy), ItemsForwards(copy));
    // Find now yields oldFive, the first key-5 node in the copy.
    EXPECT_EQ(copy.Find(5), &oldFive);
    EXPECT_EQ(copy.Copy(nullptr), kXErrFailed);
}

TEST_F(KeyedList, IteratorWalksBothWays)
{
    list.Insert(&three, 3);
    list.Insert(&oldFive, 5);
    // GetNext returns three and moves on to oldFive. GetPrev returns oldFive and steps back to
    // three. GetPrev then returns three and steps off the head, after which HasMore is false and
    // GetNext yields nullptr.
    DKListIterator<Item> it(&list);
    EXPECT_TRUE(it.HasMore());
    EXPECT_EQ(it.GetNext(), &three);
    EXPECT_EQ(it.GetPrev(), &oldFive);
    EXPECT_EQ(it.GetPrev(), &three);
    EXPECT_FALSE(it.HasMore());
    EXPECT_EQ(it.GetNext(), nullptr);
}

TEST(GenericKeyDLinkedList, RefusesWorkWithoutTheLock)
{
    Item a;
    DKLinkedList<Item> list;
    // Without the lock held, Insert, the lookups and Copy fail or yield nothing.
    EXPECT_EQ(list.Insert(&a, 1), kXErrFailed);
    EXPECT_TRUE(list.IsInList(&a));
    EXPECT_EQ(list.Find(1), nullptr);
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_EQ(list.GetIndexOfObject(&a), kXErrFailed);
    EXPECT_EQ(list.GetClosestNodeToKey(1, true), nullptr);
    EXPECT_EQ(list.Copy(&list), kXErrFailed);

    // The lock is held just long enough to add one item, so the unlocked Clear and Delete below
    // have something they would change.
    list.Lock();
    list.Insert(&a, 1);
    list.UnLock();
    list.Clear(); // without the lock: nothing happens
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.Delete(&a), kXErrFailed);
}

TEST(GenericKeyDLinkedList, AThreadThatDoesNotHoldTheLockIsRefused)
{
    // Another thread holding the lock does not entitle this one to use the list.
    Item a;
    DKLinkedList<Item> list;
    std::atomic<bool> held{false}, done{false};
    // The holder thread takes the lock and keeps it until done is set, so the main thread's calls
    // meet a list locked by another thread.
    std::thread holder([&] {
        list.Lock();
        held = true;
        while (!done)
            std::this_thread::yield();
        list.UnLock();
    });
    while (!held)
        std::this_thread::yield();
    EXPECT_TRUE(list.IsLocked());
    EXPECT_EQ(list.Insert(&a, 1), kXErrFailed);
    done = true;
    holder.join();
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(GenericKeyDLinkedList, DestructionFreesNodesWithOrWithoutTheLockHeld)
{
    // DKListNode has its own node pool, and both lists below must return their nodes to it.
    XMemPool* pool = DKListNode::NodePool();
    const uint32_t before = pool->GetNumObjectsAllocated();
    Item a, b;
    {
        DKLinkedList<Item> unlocked;
        XSmartLock lock(&unlocked);
        unlocked.Insert(&a, 1);
        unlocked.Insert(&b, 2);
        // The first list is destroyed after its lock is released and the second while its lock is
        // still held; neither may keep nodes.
        lock.UnLock();
    }
    {
        auto* held = new DKLinkedList<Item>();
        held->Lock();
        held->Insert(&a, 1);
        delete held;
    }
    EXPECT_EQ(pool->GetNumObjectsAllocated(), before);
}
