#pragma once
// The framework's ordered array of pointers, and its typed face. Most collections of
// objects in the system are kept in one. The array never owns its elements: only the
// typed DeleteAllMembers deletes them. The array is also a lock, so a traversal shared
// between threads is bracketed with Lock and UnLock (the storage's recursive mutex).

#include "foundation/XThreadLock.h"
#include "foundation/XTypes.h"

#include <cstdint>
#include <type_traits>

class PtrArray;

class GenericObjectArray : public IThreadLock
{
public:
    GenericObjectArray();
    ~GenericObjectArray() override;
    // Copies share no storage; use Copy to take over another array's pointers.
    GenericObjectArray(const GenericObjectArray&) = delete;
    GenericObjectArray& operator=(const GenericObjectArray&) = delete;

    // With unique, p is refused (0x80000001) when it is met before the first null
    // entry; a null p is always appended.
    XStatus AddItem(void* p, bool unique = false);
    // -1 appends; an index past the end first pads with null entries.
    XStatus Insert(int32_t i, void* p);
    // An index at or past the end inserts.
    XStatus Replace(int32_t i, void* p);
    // Removes n entries at i (fewer when the range runs past the end).
    XStatus Delete(int32_t i, int32_t n = 1);
    // Removes the last occurrence of p.
    XStatus RemoveItem(const void* p);
    // Looks only before the first null entry.
    bool IsInList(const void* p) const;

    void* GetItem(int32_t i) const;
    void* GetLast() const;
    // The entry at cursor, advancing it; null (cursor unchanged) after the end.
    void* GetNext(uint32_t& cursor) const;
    int32_t GetCount() const;

    void Clear();
    // The same pointers as other, not copies of the objects.
    XStatus Copy(const GenericObjectArray& other);
    // Capacity of exactly n entries, so that n entries can be added without moving.
    XStatus PreAllocStorage(uint32_t n);

    int32_t Lock() override;
    int32_t UnLock() override;
    bool IsLocked() const override;

private:
    // Entries are pointer-sized: a 32-bit entry cannot hold a 64-bit address.
    PtrArray* storage;
};

template <class T>
class ObjectArray : public GenericObjectArray
{
public:
    ObjectArray() = default;

    XStatus AddItem(T* p, bool unique = false) { return GenericObjectArray::AddItem(ToVoid(p), unique); }
    XStatus Insert(int32_t i, T* p) { return GenericObjectArray::Insert(i, ToVoid(p)); }
    XStatus Replace(int32_t i, T* p) { return GenericObjectArray::Replace(i, ToVoid(p)); }
    XStatus RemoveItem(const T* p) { return GenericObjectArray::RemoveItem(p); }
    bool IsInList(const T* p) const { return GenericObjectArray::IsInList(p); }

    T* GetItem(int32_t i) const { return static_cast<T*>(GenericObjectArray::GetItem(i)); }
    T* GetLast() const { return static_cast<T*>(GenericObjectArray::GetLast()); }
    T* GetNext(uint32_t& cursor) const { return static_cast<T*>(GenericObjectArray::GetNext(cursor)); }

    XStatus Copy(const ObjectArray& other) { return GenericObjectArray::Copy(other); }

    // Deletes every non-null element, then empties the array. An owner whose
    // elements need more than delete specialises this for its element type.
    void DeleteAllMembers();

private:
    static void* ToVoid(T* p) { return const_cast<std::remove_const_t<T>*>(p); }
};

template <class T>
void ObjectArray<T>::DeleteAllMembers()
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        delete GetItem(i);
    Clear();
}

// Walks a collection element by element.
template <class T>
class Iterator
{
public:
    virtual ~Iterator() = default;
    virtual T* GetNext() = 0;
    virtual bool HasMore() = 0;
};

template <class T>
class ArrayIterator : public Iterator<T>
{
public:
    explicit ArrayIterator(const ObjectArray<T>* a) : array(a) {}

    // The element at the next index (null out of range); the index always advances.
    T* GetNext() override { return array ? array->GetItem(nextIndex++) : (++nextIndex, nullptr); }
    bool HasMore() override { return array && nextIndex < array->GetCount(); }

private:
    const ObjectArray<T>* array;
    int32_t nextIndex = 0;
};
