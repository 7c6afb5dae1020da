#pragma once
// Linked lists of pointers whose nodes come from shared pools: the singly linked
// GenericList (typed as XList and XStack) for the many small collections that only
// add, remove and walk, and the key-ordered, doubly linked GenericKeyDLinkedList
// (typed as DKLinkedList) that is only usable while its own lock is held. Neither
// list owns its items.

#include "foundation/ObjectArray.h"
#include "foundation/XThreadLock.h"
#include "foundation/XTypes.h"

#include <cstdint>
#include <iterator>
#include <type_traits>

class XMemPool;

struct ListNode
{
    void* item;
    ListNode* next;

    // Shared by every GenericList; created on first use, never destroyed.
    static XMemPool* NodePool();
};

class GenericList
{
public:
    GenericList() = default;
    virtual ~GenericList();
    GenericList(const GenericList&) = delete;
    GenericList& operator=(const GenericList&) = delete;

    // A null p is refused (0x80000001).
    XStatus AddFront(void* p);
    XStatus AddTail(void* p);
    // Puts p (null accepted) right behind the first node holding after.
    XStatus InsertAfter(void* p, const void* after);
    // Unlinks the first node holding p.
    XStatus RemoveItem(const void* p);
    bool IsInList(const void* p) const;
    void* GetItem(uint32_t i) const;
    uint32_t GetCount() const { return count; }
    bool IsEmpty() const { return count == 0; }

    // Returns every node to the pool; the items are untouched.
    void Clear();
    // Empties this list, then appends the other's items in order.
    XStatus Copy(const GenericList& other);

    // For walking the list from the head: node->next until null.
    const ListNode* GetHeadNode() const { return head; }

protected:
    // Removes the head node and gives its item (null when empty).
    void* RemoveHead();

private:
    ListNode* NewNode(void* p);

    ListNode* head = nullptr;
    ListNode* tail = nullptr;
    uint32_t count = 0;
};

template <class T>
class XList : public GenericList
{
public:
    XStatus AddFront(T* p) { return GenericList::AddFront(ToVoid(p)); }
    XStatus AddTail(T* p) { return GenericList::AddTail(ToVoid(p)); }
    XStatus InsertAfter(T* p, const T* after) { return GenericList::InsertAfter(ToVoid(p), after); }
    XStatus RemoveItem(const T* p) { return GenericList::RemoveItem(p); }
    bool IsInList(const T* p) const { return GenericList::IsInList(p); }
    T* GetItem(uint32_t i) const { return static_cast<T*>(GenericList::GetItem(i)); }
    XStatus Copy(const XList& other) { return GenericList::Copy(other); }

    // Deletes every item, then empties the list.
    void DeleteAllMembers();

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;

        explicit const_iterator(const ListNode* n) : node(n) {}
        T* operator*() const { return static_cast<T*>(node->item); }
        const_iterator& operator++() { node = node->next; return *this; }
        bool operator==(const const_iterator& o) const { return node == o.node; }
        bool operator!=(const const_iterator& o) const { return node != o.node; }

    private:
        const ListNode* node;
    };
    const_iterator begin() const { return const_iterator(GetHeadNode()); }
    const_iterator end() const { return const_iterator(nullptr); }

private:
    static void* ToVoid(T* p) { return const_cast<std::remove_const_t<T>*>(p); }
};

template <class T>
void XList<T>::DeleteAllMembers()
{
    for (const ListNode* n = GetHeadNode(); n; n = n->next)
        delete static_cast<T*>(n->item);
    Clear();
}

// A last-in, first-out stack: push adds at the front, pop takes the front item.
template <class T>
class XStack : public GenericList
{
public:
    XStatus Push(T* p) { return GenericList::AddFront(const_cast<std::remove_const_t<T>*>(p)); }
    // The front item, removed; null when the stack is empty.
    T* Pop() { return static_cast<T*>(RemoveHead()); }
    T* Top() const { return static_cast<T*>(GenericList::GetItem(0)); }
};

struct DKListNode
{
    void* item;
    uint32_t key;
    DKListNode* next;
    DKListNode* prev;

    // Shared by every keyed list; created on first use, never destroyed.
    static XMemPool* NodePool();
};

// Items kept in ascending key order (among equal keys the newest first). Every
// operation refuses to work unless the calling thread holds the list's lock.
class GenericKeyDLinkedList : public XMutex
{
public:
    GenericKeyDLinkedList() = default;
    ~GenericKeyDLinkedList() override;
    GenericKeyDLinkedList(const GenericKeyDLinkedList&) = delete;
    GenericKeyDLinkedList& operator=(const GenericKeyDLinkedList&) = delete;

    // The out-pointers (when given) receive the items of the new neighbours.
    XStatus Insert(void* item, uint32_t key, void** prevItem = nullptr, void** nextItem = nullptr);
    XStatus Delete(const void* item);
    // The newest item with exactly that key.
    void* Find(uint32_t key) const;
    void* GetItem(uint32_t i) const;
    // -1 when absent; 0x80000001 without the lock.
    int32_t GetIndexOfObject(const void* item) const;
    // Without the lock the answer is true, so that nobody adds a duplicate blindly.
    bool IsInList(const void* item) const;
    // atOrAfter: the first node whose key is not below key (or the tail); otherwise
    // the last node whose key is not above key (or the head).
    DKListNode* GetClosestNodeToKey(uint32_t key, bool atOrAfter) const;
    void Clear();
    // Clears, then inserts the other's items head to tail: equal keys come out reversed.
    XStatus Copy(const GenericKeyDLinkedList* other);

    uint32_t GetCount() const { return count; }
    DKListNode* GetHeadNode() const { return head; }
    DKListNode* GetTailNode() const { return tail; }

private:
    void FreeAllNodes();

    DKListNode* head = nullptr;
    DKListNode* tail = nullptr;
    uint32_t count = 0;
};

template <class T>
class DKLinkedList : public GenericKeyDLinkedList
{
public:
    XStatus Insert(T* item, uint32_t key, T** prevItem = nullptr, T** nextItem = nullptr)
    {
        void* before = nullptr;
        void* after = nullptr;
        XStatus s = GenericKeyDLinkedList::Insert(ToVoid(item), key, &before, &after);
        if (prevItem) *prevItem = static_cast<T*>(before);
        if (nextItem) *nextItem = static_cast<T*>(after);
        return s;
    }
    XStatus Delete(const T* item) { return GenericKeyDLinkedList::Delete(item); }
    T* Find(uint32_t key) const { return static_cast<T*>(GenericKeyDLinkedList::Find(key)); }
    T* GetItem(uint32_t i) const { return static_cast<T*>(GenericKeyDLinkedList::GetItem(i)); }
    int32_t GetIndexOfObject(const T* item) const { return GenericKeyDLinkedList::GetIndexOfObject(item); }
    bool IsInList(const T* item) const { return GenericKeyDLinkedList::IsInList(item); }
    XStatus Copy(const DKLinkedList* other) { return GenericKeyDLinkedList::Copy(other); }

private:
    static void* ToVoid(T* p) { return const_cast<std::remove_const_t<T>*>(p); }
};

// Walks a keyed list in either direction from its head.
template <class T>
class DKListIterator : public Iterator<T>
{
public:
    explicit DKListIterator(const GenericKeyDLinkedList* l) : list(l), current(l ? l->GetHeadNode() : nullptr) {}

    // The current item, then one step towards the tail; null past the end.
    T* GetNext() override { return Step(false); }
    bool HasMore() override { return current != nullptr; }
    // The current item, then one step towards the head; null past the end.
    virtual T* GetPrev() { return Step(true); }

private:
    T* Step(bool backwards)
    {
        if (!current)
            return nullptr;
        T* item = static_cast<T*>(current->item);
        current = backwards ? current->prev : current->next;
        return item;
    }

    const GenericKeyDLinkedList* list;
    DKListNode* current;
};
