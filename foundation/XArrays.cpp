/*
 * Implements the pointer lookup, the heap-only pointer list and the bit vector declared in the
 * header. BlindObjectList builds on PtrArray's entry operations, and limits its lookup and removal
 * to entries before the first null. BitArray keeps bitCount beside the XMemory block. Insert,
 * Resize and Delete change the size through SetBitCount, which sizes the block to whole bytes and
 * clears every bit past the count, so grown space always reads as clear.
 */
#include "foundation/XArrays.h"

#include <cstring>

// ---- PtrArray ----

int32_t PtrArray::IndexBeforeNull(const void* p) const
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        void* entry = GetEntry(i);
        // The search stops at the first null entry, so a p stored after a null gives -1.
        if (!entry)
            return -1;
        if (entry == p)
            return i;
    }
    return -1;
}

// ---- BlindObjectList ----

BlindObjectList::~BlindObjectList()
{
    XMemory::Clear();
}

bool BlindObjectList::UseMemoryPools() const
{
    return false;
}

XStatus BlindObjectList::AddObject(void* p, bool unique)
{
    // Because of the null cut-off, a duplicate stored after a null entry is not caught.
    if (unique && IndexBeforeNull(p) >= 0)
        return kXErrFailed;
    return Insert(-1, p);
}

XStatus BlindObjectList::RemoveObject(const void* p)
{
    const int32_t i = IndexBeforeNull(p);
    return i >= 0 ? Delete(i, 1) : kXErrFailed;
}

void* BlindObjectList::GetNext(uint32_t& cursor) const
{
    // At or past the end the cursor is left unchanged; a walk starts with cursor 0.
    if (cursor >= static_cast<uint32_t>(GetCount()))
        return nullptr;
    return GetEntry(static_cast<int32_t>(cursor++));
}

XStatus BlindObjectList::Copy(const BlindObjectList& other)
{
    CopyMem(other);
    return kXNoErr;
}

// ---- BitArray ----

namespace
{
int32_t BytesFor(int32_t bits)
{
    // The sum is taken in 64 bits so that bits + 7 cannot overflow near the int32 limit; for
    // example, 9 bits need 2 bytes.
    return static_cast<int32_t>((static_cast<int64_t>(bits) + 7) / 8);
}

uint8_t LowMask(int32_t bits) // the lowest `bits` bits of a byte (0..8)
{
    // The shift is unsigned, so 8 gives 256 - 1 = 0xFF; for example, 3 gives 0x07.
    return static_cast<uint8_t>((1u << bits) - 1u);
}
} // namespace

BitArray::BitArray(const BitArray& other) : XMemory()
{
    Copy(other);
}

BitArray& BitArray::operator=(const BitArray& other)
{
    Copy(other);
    return *this;
}

XStatus BitArray::Copy(const BitArray& other)
{
    if (&other == this)
        return kXNoErr;
    Clear();
    XStatus s = CopyMem(other);
    // After a failed copy the count is zero, so the array reads as empty.
    bitCount = s == kXNoErr ? other.bitCount : 0;
    return s;
}

XStatus BitArray::Copy(const XMemory&)
{
    Clear();
    return kXErrFailed;
}

XStatus BitArray::Cat(const void*, int32_t)
{
    Clear();
    return kXErrFailed;
}

void BitArray::Clear()
{
    bitCount = 0;
    XMemory::Clear();
}

bool BitArray::IsEmpty() const
{
    return bitCount == 0;
}

// Sets the bit count and the used size together. Bits at or above the count are kept
// clear, so that a later growth (which may reuse bytes left behind by a shrink) only
// ever exposes clear bits.
XStatus BitArray::SetBitCount(int32_t n)
{
    const int32_t oldBytes = GetSize();
    const int32_t newBytes = BytesFor(n);
    XStatus s = SetSize(newBytes);
    // Any failure drops the whole array, including the bits it held before.
    if (s != kXNoErr || !GetData())
    {
        bitCount = 0;
        XMemory::Clear();
        return kXErrFailed;
    }
    if (newBytes > oldBytes)
        std::memset(Bytes() + oldBytes, 0, static_cast<size_t>(newBytes - oldBytes));
    // For example, n = 10 gives 2 bytes, and mask 0x03 keeps only bits 8 and 9 of the last byte.
    if (n % 8 != 0)
        Bytes()[newBytes - 1] &= LowMask(n % 8);
    bitCount = n;
    return kXNoErr;
}

bool BitArray::Get(int32_t i) const
{
    if (i < 0 || i >= bitCount || i / 8 >= GetSize() || !GetData())
        return false;
    return (Bytes()[i / 8] >> (i % 8)) & 1u;
}

XStatus BitArray::Replace(int32_t i, bool v)
{
    if (i < 0)
        return kXErrFailed;
    if (i >= bitCount)
        return Insert(i, v);
    if (v)
        Bytes()[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    else
        Bytes()[i / 8] &= static_cast<uint8_t>(~(1u << (i % 8)));
    return kXNoErr;
}

XStatus BitArray::Insert(int32_t i, bool v)
{
    if (i == -1)
        i = bitCount;
    // The upper bound keeps i + 1 and the byte count within int32.
    if (i < 0 || i >= 2147483647 - 8)
        return kXErrFailed;
    if (i >= bitCount)
    {
        // The padding between the old end and i comes out clear; only bit i is then set.
        XStatus s = SetBitCount(i + 1);
        if (s != kXNoErr)
            return s;
        return Replace(i, v);
    }
    XStatus s = SetBitCount(bitCount + 1);
    if (s != kXNoErr)
        return s;
    // Shift the bits from i up by one place, whole bytes at a time with carries.
    uint8_t* b = Bytes();
    const int32_t first = i / 8;
    // This runs from the top down and before the first byte changes, so b[k - 1] >> 7 still
    // carries the old top bit into the next byte.
    for (int32_t k = GetSize() - 1; k > first; --k)
        b[k] = static_cast<uint8_t>((b[k] << 1) | (b[k - 1] >> 7));
    // For example, i = 3 gives keep 0x07: bits 0 to 2 stay put and bits 3 to 6 move up to 4 to 7.
    const uint8_t keep = LowMask(i % 8);
    b[first] = static_cast<uint8_t>((b[first] & keep) | ((b[first] << 1) & ~keep));
    return Replace(i, v);
}

XStatus BitArray::InsertN(int32_t i, bool v, int32_t n)
{
    // Each call inserts at the same i, so the n bits of v end up at i to i + n - 1; -1 appends
    // each one.
    for (int32_t k = 0; k < n; ++k)
        Insert(i, v);
    return kXNoErr;
}

XStatus BitArray::Resize(int32_t n, bool v)
{
    if (n == bitCount)
        return kXNoErr;
    if (n < 0)
        return kXErrFailed;
    if (n < bitCount)
        return SetBitCount(n);
    const int32_t old = bitCount;
    XStatus s = SetBitCount(n);
    if (s != kXNoErr)
        return s;
    // SetBitCount already cleared the new bits, so only true needs writing.
    if (v)
        for (int32_t k = old; k < n; ++k)
            Bytes()[k / 8] |= static_cast<uint8_t>(1u << (k % 8));
    return kXNoErr;
}

XStatus BitArray::Delete(int32_t i, int32_t n)
{
    if (n <= 0 || bitCount == 0 || i < 0 || i >= bitCount)
        return kXErrFailed;
    // A range that reaches the end is a plain truncation.
    if (n >= bitCount - i)
        return SetBitCount(i);

    // Bit p (p >= i) takes bit p + n: each destination byte is assembled from the two
    // source bytes it straddles; sources never lie below their destination.
    uint8_t* b = Bytes();
    const int32_t size = GetSize();
    const int32_t byteShift = n / 8;
    const int32_t bitShift = n % 8;
    // Reads past the block give 0. For example, n = 10 gives byteShift 1 and bitShift 2, so b[k] =
    // b[k + 1] >> 2 | b[k + 2] << 6.
    auto source = [&](int32_t k) -> uint32_t { return k < size ? b[k] : 0u; };
    const int32_t first = i / 8;
    const uint8_t keep = LowMask(i % 8);
    const uint8_t firstOld = b[first];
    for (int32_t k = first; k < size; ++k)
    {
        const int32_t from = k + byteShift;
        uint32_t value = source(from) >> bitShift;
        if (bitShift)
            value |= source(from + 1) << (8 - bitShift);
        b[k] = static_cast<uint8_t>(value);
    }
    // The loop also overwrote the bits below i in the first byte; they are restored from the saved
    // byte.
    b[first] = static_cast<uint8_t>((firstOld & keep) | (b[first] & ~keep));
    // Shrinking the count clears the stale high bits left by the shift.
    return SetBitCount(bitCount - n);
}

XStatus BitArray::SetAll(bool v)
{
    if (GetSize() == 0 || !GetData())
        return kXNoErr;
    const int32_t full = bitCount / 8;
    std::memset(Bytes(), v ? 0xFF : 0x00, static_cast<size_t>(full));
    if (bitCount % 8 != 0)
        Bytes()[full] = v ? LowMask(bitCount % 8) : 0;
    return kXNoErr;
}

bool BitArray::AnyTrue() const
{
    return FindFirstSetBit() >= 0;
}

bool BitArray::AnyFalse() const
{
    return FindFirstEmpty() >= 0;
}

bool BitArray::MultipleTrue() const
{
    const int32_t first = FindFirstSetBit();
    // With exactly one set bit, the first and last set bits are the same.
    return first >= 0 && FindLastSetBit() != first;
}

int32_t BitArray::FindFirstSetBit() const
{
    const int32_t bytes = GetData() ? BytesFor(bitCount) : 0;
    for (int32_t k = 0; k < bytes && k < GetSize(); ++k)
    {
        if (Bytes()[k] == 0)
            continue;
        for (int32_t i = k * 8; i < k * 8 + 8 && i < bitCount; ++i)
            if (Get(i))
                return i;
    }
    return -1;
}

int32_t BitArray::FindLastSetBit() const
{
    const int32_t bytes = GetData() ? BytesFor(bitCount) : 0;
    for (int32_t k = (bytes < GetSize() ? bytes : GetSize()) - 1; k >= 0; --k)
    {
        if (Bytes()[k] == 0)
            continue;
        const int32_t top = k * 8 + 7 < bitCount - 1 ? k * 8 + 7 : bitCount - 1;
        for (int32_t i = top; i >= k * 8; --i)
            if (Get(i))
                return i;
    }
    return -1;
}

int32_t BitArray::FindFirstEmpty() const
{
    for (int32_t i = 0; i < bitCount; ++i)
    {
        // Whole bytes of 0xFF are skipped at once; the += 7 and the loop's ++i together advance 8
        // bits.
        if (i % 8 == 0 && i + 8 <= bitCount && i / 8 < GetSize() && Bytes()[i / 8] == 0xFF)
        {
            i += 7;
            continue;
        }
        if (!Get(i))
            return i;
    }
    return -1;
}

void BitArray::PrepareForRawMemorySave()
{
    if (IsValid() && bitCount % 8 != 0)
        Resize((bitCount / 8 + 1) * 8, false);
}

void BitArray::SetupAfterCreatedByRawMemory()
{
    bitCount = GetSize() * 8;
}
