/*
 * Implements the untyped pointer array by forwarding each operation to a PtrArray that the
 * constructor allocates and the destructor deletes. Searches differ: the unique check in AddItem
 * and IsInList stop at the first null entry, while RemoveItem scans every entry from the end.
 * Locking is also handed to the storage.
 */
#include "foundation/ObjectArray.h"

#include "foundation/XArrays.h"

GenericObjectArray::GenericObjectArray() : storage(new PtrArray())
{
}

GenericObjectArray::~GenericObjectArray()
{
    delete storage;
}

XStatus GenericObjectArray::AddItem(void* p, bool unique)
{
    // A duplicate stored after a null entry is not seen, so it can be added again.
    if (unique && storage->IndexBeforeNull(p) >= 0)
        return kXErrFailed;
    return storage->Insert(-1, p);
}

XStatus GenericObjectArray::Insert(int32_t i, void* p)
{
    return storage->Insert(i, p);
}

XStatus GenericObjectArray::Replace(int32_t i, void* p)
{
    return storage->Replace(i, p);
}

XStatus GenericObjectArray::Delete(int32_t i, int32_t n)
{
    return storage->Delete(i, n);
}

XStatus GenericObjectArray::RemoveItem(const void* p)
{
    // Scanning from the end removes the last occurrence.
    for (int32_t i = storage->GetCount() - 1; i >= 0; --i)
        if (storage->GetEntry(i) == p)
            return storage->Delete(i, 1);
    return kXErrFailed;
}

bool GenericObjectArray::IsInList(const void* p) const
{
    return storage->IndexBeforeNull(p) >= 0;
}

void* GenericObjectArray::GetItem(int32_t i) const
{
    return storage->GetEntry(i);
}

void* GenericObjectArray::GetLast() const
{
    return storage->GetEntry(storage->GetCount() - 1);
}

void* GenericObjectArray::GetNext(uint32_t& cursor) const
{
    // The cursor never moves past the count.
    if (cursor >= static_cast<uint32_t>(storage->GetCount()))
        return nullptr;
    return storage->GetEntry(static_cast<int32_t>(cursor++));
}

int32_t GenericObjectArray::GetCount() const
{
    // Invalid storage counts as empty.
    return storage->IsValid() ? storage->GetCount() : 0;
}

void GenericObjectArray::Clear()
{
    storage->Clear();
}

XStatus GenericObjectArray::Copy(const GenericObjectArray& other)
{
    storage->CopyMem(*other.storage);
    return kXNoErr;
}

XStatus GenericObjectArray::PreAllocStorage(uint32_t n)
{
    const int32_t count = storage->GetCount();
    const uint64_t bytes = static_cast<uint64_t>(n) * sizeof(void*);
    // Example: n = 10 with 8-byte pointers asks for 80 bytes; more than 1999999999 bytes, or fewer
    // entries than are already held, is refused.
    if (bytes > 1999999999u || static_cast<int64_t>(n) < count)
        return kXErrFailed;
    XStatus s = storage->SetSizeExact(static_cast<int32_t>(bytes));
    if (s != kXNoErr)
        return s;
    // After reserving exactly n entries, the size goes back to the bytes the current entries use,
    // so the count does not change.
    return storage->SetSize(count * static_cast<int32_t>(sizeof(void*)));
}

int32_t GenericObjectArray::Lock()
{
    return storage->Lock();
}

int32_t GenericObjectArray::UnLock()
{
    return storage->UnLock();
}

bool GenericObjectArray::IsLocked() const
{
    return storage->IsLocked();
}
