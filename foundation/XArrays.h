#pragma once
// Arrays of plain values, each an XMemory block read as a run of fixed-size entries:
// 32-bit and 16-bit values, pointers, bits and the typed XArray. The count is the
// block's used size divided by the entry size; nothing else is stored. Reads out of
// range give 0 (or false, or null) rather than failing; an array whose block became
// invalid (memory exhausted) reads as empty and refuses insertions.

#include "foundation/XMemory.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// The shared insert/replace/delete rules of the fixed-entry arrays.
template <class T>
class XFixedEntryArray : public XMemory
{
public:
    int32_t GetCount() const { return GetSize() / static_cast<int32_t>(sizeof(T)); }

    // Entry i; 0 out of range or on an invalid block.
    T GetEntry(int32_t i) const;
    // -1 appends; an index past the end first grows the array with zero entries.
    XStatus Insert(int32_t i, T value);
    // An index at or past the end inserts.
    XStatus Replace(int32_t i, T value);
    // Removes n entries at i; fewer when the range runs past the end.
    XStatus Delete(int32_t i, int32_t n);

protected:
    T* Entries() { return static_cast<T*>(GetData()); }
    const T* Entries() const { return static_cast<const T*>(GetData()); }
};

class LongArray : public XFixedEntryArray<int32_t>
{
public:
    int32_t operator[](int32_t i) const { return GetEntry(i); }
};

class ShortArray : public XFixedEntryArray<int16_t>
{
public:
    int16_t Get(int32_t i) const { return GetEntry(i); }
};

// The pointer-sized twin of LongArray: on a 64-bit system a pointer does not fit a
// 32-bit entry, so pointer arrays keep entries of pointer size.
class PtrArray : public XFixedEntryArray<void*>
{
public:
    void* operator[](int32_t i) const { return GetEntry(i); }

    // The pointer lists treat the first null entry as the end of their meaningful part:
    // the index of p among the entries before it, or -1.
    int32_t IndexBeforeNull(const void* p) const;
};

// Untyped pointers on heap storage; every memory pool keeps its chunk list in one,
// which is why it must not draw from the pools itself. It never owns its entries.
class BlindObjectList : public PtrArray
{
public:
    BlindObjectList() = default;
    ~BlindObjectList() override;

    // With unique, p is refused when met before the first null entry.
    XStatus AddObject(void* p, bool unique = false);
    // Removes the first p met before the first null entry.
    XStatus RemoveObject(const void* p);
    // The entry at cursor, advancing it; null after the end.
    void* GetNext(uint32_t& cursor) const;
    XStatus Copy(const BlindObjectList& other);

    bool UseMemoryPools() const override;
};

// A bit vector: bit i is bit (i % 8), least significant first, of byte (i / 8).
class BitArray : public XMemory
{
public:
    BitArray() = default;
    BitArray(const BitArray& other);
    BitArray& operator=(const BitArray& other);

    XStatus Copy(const BitArray& other);
    // Byte-level copying and appending would lose the bit count: both clear the
    // array and fail.
    XStatus Copy(const XMemory& other);
    XStatus Cat(const void* bytes, int32_t count);

    int32_t GetCount() const { return bitCount; }

    bool Get(int32_t i) const;
    XStatus Replace(int32_t i, bool v);
    // -1 appends; past the end the array grows with clear bits.
    XStatus Insert(int32_t i, bool v);
    XStatus InsertN(int32_t i, bool v, int32_t n);
    XStatus Resize(int32_t n, bool v);
    XStatus Delete(int32_t i, int32_t n);
    XStatus SetAll(bool v);

    bool AnyTrue() const;
    bool AnyFalse() const;
    bool MultipleTrue() const;
    int32_t FindFirstSetBit() const;
    int32_t FindLastSetBit() const;
    int32_t FindFirstEmpty() const;

    void Clear() override;
    bool IsEmpty() const override;
    void PrepareForRawMemorySave() override;
    void SetupAfterCreatedByRawMemory() override;

private:
    uint8_t* Bytes() { return static_cast<uint8_t*>(GetData()); }
    const uint8_t* Bytes() const { return static_cast<const uint8_t*>(GetData()); }
    XStatus SetBitCount(int32_t n);

    int32_t bitCount = 0;
};

// Values of one type in an XMemory block. Plain values are stored byte for byte.
// Values that own resources (a type holding shared text, for instance) are copied in
// with their copy constructor and destroyed on Clear, so the array never keeps a
// value whose resources its original already released; such a type must still
// tolerate being moved byte for byte as the block grows, and such arrays grow only
// through Append (SetSize would make elements that were never constructed).
template <class T>
class XArray : public XMemory
{
public:
    XArray() = default;
    XArray(const XArray& other) : XMemory() { CopyFrom(other); }
    XArray& operator=(const XArray& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    ~XArray() override { DestroyElements(); }

    int32_t GetCount() const { return GetSize() / static_cast<int32_t>(sizeof(T)); }
    // Element i; null out of range.
    T* Get(int32_t i) { return InRange(i) ? Elements() + i : nullptr; }
    const T* Get(int32_t i) const { return InRange(i) ? Elements() + i : nullptr; }
    // Unchecked access for callers that already know the count.
    T& operator[](int32_t i) { return Elements()[i]; }
    const T& operator[](int32_t i) const { return Elements()[i]; }
    T* GetArray() { return Elements(); }

    // Grows the block by one element and copies value into the new slot.
    XStatus Append(const T& value);

    void Clear() override
    {
        DestroyElements();
        XMemory::Clear();
    }

private:
    static constexpr bool kRaw = std::is_trivially_copyable<T>::value;

    bool InRange(int32_t i) const { return i >= 0 && i < GetCount() && GetData(); }
    T* Elements() { return static_cast<T*>(GetData()); }
    const T* Elements() const { return static_cast<const T*>(GetData()); }

    void DestroyElements()
    {
        if constexpr (!kRaw)
        {
            const int32_t n = GetCount();
            for (int32_t i = 0; i < n && GetData(); ++i)
                Elements()[i].~T();
        }
    }

    void CopyFrom(const XArray& other)
    {
        if constexpr (kRaw)
            CopyMem(other);
        else
        {
            Clear();
            for (int32_t i = 0; i < other.GetCount(); ++i)
                Append(other[i]);
        }
    }
};

template <class T>
XStatus XArray<T>::Append(const T& value)
{
    // value may live in this very array, so take a copy before the block moves.
    const T copy(value);
    const int32_t n = GetCount();
    XStatus s = SetSize((n + 1) * static_cast<int32_t>(sizeof(T)));
    if (s != kXNoErr || !GetData())
        return kXErrFailed;
    if constexpr (kRaw)
        std::memcpy(static_cast<void*>(Elements() + n), &copy, sizeof(T));
    else
        new (static_cast<void*>(Elements() + n)) T(copy);
    return kXNoErr;
}

// ---- XFixedEntryArray ----

template <class T>
T XFixedEntryArray<T>::GetEntry(int32_t i) const
{
    if (!IsValid() || i < 0 || i >= GetCount() || !GetData())
        return T{};
    return Entries()[i];
}

template <class T>
XStatus XFixedEntryArray<T>::Insert(int32_t i, T value)
{
    constexpr int32_t kEntry = static_cast<int32_t>(sizeof(T));
    if (!IsValid() || i < -1)
        return kXErrFailed;
    int32_t count = GetCount();
    if (i == -1)
        i = count;
    if (i > count)
    {
        // Pad up to i with zero entries (growth zero-fills new space).
        if (i > (2000000000 / kEntry) - 1)
            return kXErrFailed;
        XStatus s = SetSize(i * kEntry);
        if (s != kXNoErr)
            return s;
        count = i;
    }
    if (SetSize((count + 1) * kEntry) != kXNoErr || !IsValid() || !GetData())
        return kXErrFailed;
    T* e = Entries();
    std::memmove(static_cast<void*>(e + i + 1), e + i, static_cast<size_t>(count - i) * sizeof(T));
    e[i] = value;
    return kXNoErr;
}

template <class T>
XStatus XFixedEntryArray<T>::Replace(int32_t i, T value)
{
    if (!IsValid() || i < 0)
        return kXErrFailed;
    if (i >= GetCount())
        return Insert(i, value);
    Entries()[i] = value;
    return kXNoErr;
}

template <class T>
XStatus XFixedEntryArray<T>::Delete(int32_t i, int32_t n)
{
    const int32_t count = GetCount();
    if (n < 1 || count == 0 || i < 0 || i >= count)
        return kXErrFailed;
    if (n > count - i)
        n = count - i;
    T* e = Entries();
    std::memmove(static_cast<void*>(e + i), e + i + n, static_cast<size_t>(count - i - n) * sizeof(T));
    return SetSize((count - n) * static_cast<int32_t>(sizeof(T)));
}
