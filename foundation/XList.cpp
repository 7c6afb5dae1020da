/*
 * Implements the two pointer lists over nodes taken from pools. Each node type has one pool, made
 * on first use; AllocNode builds a zeroed node in a block from it, and FreeNode and FreeChain give
 * blocks back. Every add and remove on GenericList keeps head, tail and count in step.
 * GenericKeyDLinkedList also keeps prev links and ascending keys, and each of its public
 * operations first checks that the calling thread holds its mutex. No item is ever freed here;
 * only the nodes are.
 */
#include "foundation/XList.h"

#include "foundation/XMemPool.h"

#include <new>

namespace
{
// Node pools are made on first use from any thread; a function-local static makes
// that first creation happen exactly once.
template <class Node>
XMemPool* MakeNodePool()
{
    return CreateMemPool(static_cast<uint32_t>(sizeof(Node)), 100, 0);
}

template <class Node>
Node* AllocNode()
{
    void* p = Node::NodePool()->Allocate(static_cast<uint32_t>(sizeof(Node)));
    // Node{} value-initialises the node, so item, next and the keyed node's prev and key all start
    // as null or zero. A null block from the pool gives null, which callers turn into kXErrFailed.
    return p ? new (p) Node{} : nullptr;
}

template <class Node>
void FreeNode(Node* n)
{
    Node::NodePool()->Free(n, static_cast<uint32_t>(sizeof(Node)));
}

// Returns a whole chain, followed by its next links, to the node pool.
template <class Node>
void FreeChain(Node* n)
{
    while (n)
    {
        // next is read before the node's block goes back to the pool.
        Node* next = n->next;
        FreeNode(n);
        n = next;
    }
}
} // namespace

// The node pools are sized by sizeof: a node holds pointers, so on a 64-bit system
// it is 16 and 32 bytes rather than 8 and 16.
XMemPool* ListNode::NodePool()
{
    // The function-local static runs MakeNodePool once, even when the first calls come from
    // several threads at the same time.
    static XMemPool* const pool = MakeNodePool<ListNode>();
    return pool;
}

XMemPool* DKListNode::NodePool()
{
    static XMemPool* const pool = MakeNodePool<DKListNode>();
    return pool;
}

// ---- GenericList ----

GenericList::~GenericList()
{
    Clear();
}

ListNode* GenericList::NewNode(void* p)
{
    ListNode* n = AllocNode<ListNode>();
    if (n)
        n->item = p;
    return n;
}

XStatus GenericList::AddFront(void* p)
{
    if (!p)
        return kXErrFailed;
    ListNode* n = NewNode(p);
    if (!n)
        return kXErrFailed;
    n->next = head;
    head = n;
    // The first node put into an empty list is also its tail.
    if (!tail)
        tail = n;
    ++count;
    return kXNoErr;
}

XStatus GenericList::AddTail(void* p)
{
    if (!p)
        return kXErrFailed;
    ListNode* n = NewNode(p);
    if (!n)
        return kXErrFailed;
    if (tail)
        tail->next = n;
    else
        head = n;
    tail = n;
    ++count;
    return kXNoErr;
}

XStatus GenericList::InsertAfter(void* p, const void* after)
{
    ListNode* at = head;
    // after is matched by pointer only. A null after matches a node holding null, which only
    // InsertAfter can create.
    while (at && at->item != after)
        at = at->next;
    if (!at)
        return kXErrFailed;
    ListNode* n = NewNode(p);
    if (!n)
        return kXErrFailed;
    n->next = at->next;
    at->next = n;
    // Inserting after the tail moves tail to the new node. AddTail relies on that to link at the
    // true end.
    if (at == tail)
        tail = n;
    ++count;
    return kXNoErr;
}

XStatus GenericList::RemoveItem(const void* p)
{
    if (!p || !head)
        return kXErrFailed;
    ListNode* prev = nullptr;
    ListNode* n = head;
    while (n && n->item != p)
    {
        prev = n;
        n = n->next;
    }
    if (!n)
        return kXErrFailed;
    if (prev)
        prev->next = n->next;
    else
        head = n->next;
    // Removing the tail steps tail back to prev. prev is null only when n was the head, so
    // removing the last node leaves tail null.
    if (n == tail)
        tail = prev;
    --count;
    FreeNode(n);
    return kXNoErr;
}

void* GenericList::RemoveHead()
{
    if (!head)
        return nullptr;
    ListNode* n = head;
    void* item = n->item;
    head = n->next;
    // Once the only node has gone, tail is cleared so that the next AddTail sets head again.
    if (!head)
        tail = nullptr;
    --count;
    FreeNode(n);
    return item;
}

bool GenericList::IsInList(const void* p) const
{
    if (!p)
        return false;
    for (const ListNode* n = head; n; n = n->next)
        if (n->item == p)
            return true;
    return false;
}

void* GenericList::GetItem(uint32_t i) const
{
    if (i >= count)
        return nullptr;
    const ListNode* n = head;
    // The count check above guarantees there are enough nodes. For A, B, C with i == 2 the loop
    // steps twice and gives C.
    while (i-- > 0 && n)
        n = n->next;
    return n ? n->item : nullptr;
}

void GenericList::Clear()
{
    FreeChain(head);
    head = tail = nullptr;
    count = 0;
}

XStatus GenericList::Copy(const GenericList& other)
{
    // Copying onto itself would Clear the source before reading it, so this returns first.
    if (&other == this)
        return kXNoErr;
    Clear();
    for (const ListNode* n = other.head; n; n = n->next)
        if (AddTail(n->item) != kXNoErr && n->item)
            return kXErrFailed;
    return kXNoErr;
}

// ---- GenericKeyDLinkedList ----

GenericKeyDLinkedList::~GenericKeyDLinkedList()
{
    // The lock is only taken when this thread does not hold it already, so FreeAllNodes always
    // runs under the lock.
    const bool took = !IsHeldByCaller();
    if (took)
        Lock();
    FreeAllNodes();
    // A list may be destroyed by the thread that holds it; every hold is released so
    // that the mutex is never destroyed while locked.
    while (IsHeldByCaller())
        UnLock();
}

void GenericKeyDLinkedList::FreeAllNodes()
{
    FreeChain(head);
    head = tail = nullptr;
    count = 0;
}

XStatus GenericKeyDLinkedList::Insert(void* item, uint32_t key, void** prevItem, void** nextItem)
{
    if (!IsHeldByCaller() || !item)
        return kXErrFailed;
    if (prevItem)
        *prevItem = nullptr;
    if (nextItem)
        *nextItem = nullptr;
    DKListNode* n = AllocNode<DKListNode>();
    if (!n)
        return kXErrFailed;
    n->item = item;
    n->key = key;

    DKListNode* at = head;
    // The walk stops at the first key that is not smaller, so the new node goes ahead of equal
    // keys. With keys 1, 3, 5, inserting 3 gives 1, 3 (the new one), 3, 5.
    while (at && at->key < key)
        at = at->next;
    // n goes in front of `at`, or at the tail when every key is smaller.
    n->next = at;
    // With no node to stand before, the old tail becomes the new node's prev. For an empty list
    // that is null, which makes the new node the head as well.
    n->prev = at ? at->prev : tail;
    if (n->prev)
        n->prev->next = n;
    else
        head = n;
    if (at)
        at->prev = n;
    else
        tail = n;
    ++count;

    if (prevItem && n->prev)
        *prevItem = n->prev->item;
    if (nextItem && n->next)
        *nextItem = n->next->item;
    return kXNoErr;
}

XStatus GenericKeyDLinkedList::Delete(const void* item)
{
    if (!IsHeldByCaller() || !item)
        return kXErrFailed;
    DKListNode* n = head;
    while (n && n->item != item)
        n = n->next;
    if (!n)
        return kXErrFailed;
    if (n->prev)
        n->prev->next = n->next;
    else
        head = n->next;
    // Relinking both neighbours and patching head or tail at the ends keeps the list walkable in
    // both directions.
    if (n->next)
        n->next->prev = n->prev;
    else
        tail = n->prev;
    --count;
    FreeNode(n);
    return kXNoErr;
}

void* GenericKeyDLinkedList::Find(uint32_t key) const
{
    if (!IsHeldByCaller())
        return nullptr;
    // Keys ascend, so the walk stops once it has passed key. The first match it meets is the most
    // recently inserted one.
    for (DKListNode* n = head; n && n->key <= key; n = n->next)
        if (n->key == key)
            return n->item;
    return nullptr;
}

void* GenericKeyDLinkedList::GetItem(uint32_t i) const
{
    if (!IsHeldByCaller() || i >= count)
        return nullptr;
    DKListNode* n = head;
    while (i-- > 0 && n)
        n = n->next;
    return n ? n->item : nullptr;
}

int32_t GenericKeyDLinkedList::GetIndexOfObject(const void* item) const
{
    // kXErrFailed is negative and is not -1, so a caller can tell a missing lock from a missing
    // item.
    if (!IsHeldByCaller())
        return kXErrFailed;
    if (!item)
        return -1;
    int32_t index = 0;
    for (DKListNode* n = head; n; n = n->next, ++index)
        if (n->item == item)
            return index;
    return -1;
}

bool GenericKeyDLinkedList::IsInList(const void* item) const
{
    // The answer without the lock is true, as the header says.
    if (!IsHeldByCaller())
        return true;
    if (!item)
        return false;
    for (DKListNode* n = head; n; n = n->next)
        if (n->item == item)
            return true;
    return false;
}

DKListNode* GenericKeyDLinkedList::GetClosestNodeToKey(uint32_t key, bool atOrAfter) const
{
    if (!IsHeldByCaller() || !head)
        return nullptr;
    DKListNode* n = head;
    // With keys 2, 5, 9: key 6 stops at 9, which is returned with atOrAfter and gives 5 without
    // it. Key 1 without atOrAfter stops at 2, which has no prev, so 2 is returned. Key 12 stops at
    // the tail 9, which is returned either way.
    while (n->key < key && n->next)
        n = n->next;
    if (atOrAfter || n->key <= key)
        return n;
    return n->prev ? n->prev : n;
}

void GenericKeyDLinkedList::Clear()
{
    if (IsHeldByCaller())
        FreeAllNodes();
}

XStatus GenericKeyDLinkedList::Copy(const GenericKeyDLinkedList* other)
{
    if (!IsHeldByCaller() || !other)
        return kXErrFailed;
    if (other == this)
        return kXNoErr;
    FreeAllNodes();
    // Each item is inserted as a caller would, head to tail; an insertion goes ahead of
    // items with the same key, so the copy holds equal keys in the reverse order.
    for (DKListNode* n = other->head; n; n = n->next)
        if (Insert(n->item, n->key, nullptr, nullptr) != kXNoErr)
            return kXErrFailed;
    return kXNoErr;
}
