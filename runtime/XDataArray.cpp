/*
 * Keeps one array as a single malloc'd block in its flattened layout and edits that block in
 * place. Create and Adopt are the only ways to get a block. Append, Remove and ReplaceVariable
 * shift bytes and then rewrite the used-size and count words in the header. Element finds an
 * element by stepping over fixed sizes or over length words. The block grows only through Resize
 * (ReplaceVariable calls it itself), so a caller that appends must check CostOf against Allocated
 * first.
 */
#include "runtime/XDataArray.h"

#include <cstdlib>

XDataArray& XDataArray::operator=(XDataArray&& other) noexcept
{
    // The self check matters because the old block is freed before the other's is taken; a
    // self-move without it would free the block it then keeps.
    if (this != &other)
    {
        std::free(m_Block);
        m_Block = other.m_Block;
        other.m_Block = nullptr;
    }
    return *this;
}

XDataArray::~XDataArray()
{
    std::free(m_Block);
}

XDataArray XDataArray::Create(char const* name, uint32_t nameLength, uint32_t type, uint32_t elementSize,
                              uint32_t allocated)
{
    // Example: a 2-byte name gives a minimum of 28, so an allocated size of 10 becomes 28, and the
    // new array's used size is 28 with no elements.
    uint32_t const minimum = kHeaderSize + nameLength;
    if (allocated < minimum)
        allocated = minimum;
    auto* block = static_cast<unsigned char*>(std::malloc(allocated));
    if (!block)
        return XDataArray();
    // Only the header and name bytes are zeroed, which also clears the link word and the reserved
    // byte; the room beyond the used size stays uninitialised.
    std::memset(block, 0, minimum);
    Write32(block + kAllocatedAt, allocated);
    Write32(block + kUsedAt, minimum);
    Write32(block + kElementSizeAt, elementSize);
    Write32(block + kCountAt, 0);
    Write32(block + kTypeAt, type);
    block[kNameLengthAt] = static_cast<unsigned char>(nameLength);
    std::memcpy(block + kHeaderSize, name, nameLength);
    return XDataArray(block);
}

XDataArray XDataArray::Adopt(unsigned char const* chunk, uint32_t used)
{
    auto* block = static_cast<unsigned char*>(std::malloc(used));
    if (!block)
        return XDataArray();
    std::memcpy(block, chunk, used);
    Write32(block, 0); // the writer's link means nothing here
    // The chunk's allocated word is replaced because this block is exactly used bytes long.
    Write32(block + kAllocatedAt, used);
    return XDataArray(block);
}

bool XDataArray::HasName(char const* name, uint32_t nameLength) const
{
    if (NameLength() != nameLength)
        return false;
    char const* own = Name();
    for (uint32_t i = 0; i < nameLength; ++i)
    {
        unsigned char a = static_cast<unsigned char>(own[i]);
        unsigned char b = static_cast<unsigned char>(name[i]);
        // Only ASCII A to Z are folded; every other byte, including those above 127, must match
        // exactly.
        if (a >= 'A' && a <= 'Z')
            a = static_cast<unsigned char>(a + ('a' - 'A'));
        if (b >= 'A' && b <= 'Z')
            b = static_cast<unsigned char>(b + ('a' - 'A'));
        if (a != b)
            return false;
    }
    return true;
}

bool XDataArray::Element(uint32_t index, unsigned char** data, uint32_t* size) const
{
    if (index >= Count())
        return false;
    unsigned char* at = elementsStart();
    uint32_t const dataSize = DataSize();
    if (!IsVariable())
    {
        uint32_t const elementSize = ElementSize();
        // Fixed-size example: element size 4 and 8 data bytes. Index 2 needs 12 bytes and is
        // refused, even when the count says 3.
        if ((static_cast<uint64_t>(index) + 1) * elementSize > dataSize)
            return false;
        *data = at + static_cast<uint64_t>(index) * elementSize;
        *size = elementSize;
        return true;
    }
    // Walk the length words, never past the used bytes even if the count disagrees.
    uint32_t offset = 0;
    for (uint32_t i = 0;; ++i)
    {
        // Each step needs 4 bytes for the length word and then that many bytes after it. The
        // subtractions cannot wrap, because offset never passes dataSize.
        if (dataSize - offset < 4)
            return false;
        uint32_t const length = Read32(at + offset);
        if (length > dataSize - offset - 4)
            return false;
        if (i == index)
        {
            *data = at + offset + 4;
            *size = length;
            return true;
        }
        offset += 4 + length;
    }
}

bool XDataArray::Resize(uint32_t allocated)
{
    // When realloc fails it leaves m_Block untouched, so the array stays usable at its old size.
    auto* block = static_cast<unsigned char*>(std::realloc(m_Block, allocated));
    if (!block)
        return false;
    m_Block = block;
    Write32(m_Block + kAllocatedAt, allocated);
    return true;
}

void XDataArray::Append(void const* data, uint32_t size)
{
    // There is no room check here. Writing starts at the used end, so the caller must already have
    // grown the block to at least Used plus CostOf(size).
    unsigned char* at = m_Block + Used();
    if (IsVariable())
    {
        Write32(at, size);
        at += 4;
    }
    if (size)
        std::memcpy(at, data, size);
    setUsed(Used() + CostOf(size));
    setCount(Count() + 1);
}

void XDataArray::Remove(uint32_t index)
{
    unsigned char* data = nullptr;
    uint32_t size = 0;
    if (!Element(index, &data, &size))
        return;
    // A variable element's length word sits just before its bytes and is removed with them.
    // memmove is used because the tail overlaps the place it moves to.
    unsigned char* const start = IsVariable() ? data - 4 : data;
    uint32_t const cost = CostOf(size);
    unsigned char* const end = m_Block + Used();
    std::memmove(start, start + cost, static_cast<size_t>(end - (start + cost)));
    setUsed(Used() - cost);
    setCount(Count() - 1);
}

bool XDataArray::ReplaceVariable(uint32_t index, void const* data, uint32_t size)
{
    unsigned char* old = nullptr;
    uint32_t oldSize = 0;
    if (!Element(index, &old, &oldSize))
        return false;
    // The element's place is kept as an offset because Resize may move the block, which would
    // leave old pointing into freed memory.
    uint32_t const offset = static_cast<uint32_t>(old - m_Block);
    uint32_t const used = Used();
    uint32_t const newUsed = used - oldSize + size;
    if (newUsed > Allocated() && !Resize(newUsed))
        return false;
    unsigned char* const at = m_Block + offset;
    // Example: used size 40, element bytes at offset 30, old size 4 and new size 8. newUsed is 44,
    // and the 6 tail bytes at 34 move to 38 before the new bytes go in at 30.
    std::memmove(at + size, at + oldSize, used - offset - oldSize);
    if (size)
        std::memcpy(at, data, size);
    Write32(at - 4, size);
    setUsed(newUsed);
    return true;
}
