#pragma once
// XDataArray: one named, typed array of an XMessage, held as a single heap block whose bytes
// are exactly its chunk of the flattened form, so that flattening copies it whole and
// unflattening adopts it without parsing:
//
//   offset  0  link (always 0 here: the list is kept by the message, and a 64-bit
//              address has no place in a 4-byte field)
//           4  allocated size of the block
//           8  used size: 26 + name length + element bytes
//          12  element size; 0 = variable-size elements, each a 4-byte length and its bytes
//          16  element count
//          20  type code
//          24  name length (8 bits), 25 reserved byte, 26 the name without a NUL, then the
//              elements, all unaligned.
//
// Words are in the machine's byte order, little-endian on every build of this system.

#include <cstdint>
#include <cstring>

class XDataArray
{
public:
    static constexpr uint32_t kHeaderSize = 26;
    static constexpr uint32_t kAllocatedAt = 4;
    static constexpr uint32_t kUsedAt = 8;
    static constexpr uint32_t kElementSizeAt = 12;
    static constexpr uint32_t kCountAt = 16;
    static constexpr uint32_t kTypeAt = 20;
    static constexpr uint32_t kNameLengthAt = 24;
    static constexpr uint32_t kMaxNameLength = 255;

    XDataArray() = default;
    XDataArray(XDataArray&& other) noexcept : m_Block(other.m_Block) { other.m_Block = nullptr; }
    XDataArray& operator=(XDataArray&& other) noexcept;
    XDataArray(XDataArray const&) = delete;
    XDataArray& operator=(XDataArray const&) = delete;
    ~XDataArray();

    // An empty array with room for `allocated` bytes (at least its header and name); an
    // invalid array when memory runs out.
    static XDataArray Create(char const* name, uint32_t nameLength, uint32_t type, uint32_t elementSize,
                             uint32_t allocated);
    // A copy of a checked chunk of `used` bytes, allocated at exactly that size.
    static XDataArray Adopt(unsigned char const* chunk, uint32_t used);
    XDataArray Copy() const { return Adopt(m_Block, Used()); }

    bool IsValid() const { return m_Block != nullptr; }
    unsigned char const* Block() const { return m_Block; }
    unsigned char* Block() { return m_Block; }

    uint32_t Allocated() const { return Read32(m_Block + kAllocatedAt); }
    uint32_t Used() const { return Read32(m_Block + kUsedAt); }
    uint32_t ElementSize() const { return Read32(m_Block + kElementSizeAt); }
    uint32_t Count() const { return Read32(m_Block + kCountAt); }
    uint32_t Type() const { return Read32(m_Block + kTypeAt); }
    uint32_t NameLength() const { return m_Block[kNameLengthAt]; }
    char const* Name() const { return reinterpret_cast<char const*>(m_Block + kHeaderSize); }
    bool IsVariable() const { return ElementSize() == 0; }
    // Bytes taken by elements, their length words included.
    uint32_t DataSize() const { return Used() - kHeaderSize - NameLength(); }

    // Same length and the same bytes ignoring ASCII case.
    bool HasName(char const* name, uint32_t nameLength) const;

    // The element's bytes and size (a variable element's own length); false past the end.
    bool Element(uint32_t index, unsigned char** data, uint32_t* size) const;

    // Bytes that appending an element of `size` takes (a variable element adds its length).
    uint32_t CostOf(uint32_t size) const { return IsVariable() ? size + 4 : size; }
    // Makes the block exactly `allocated` bytes; false (block unchanged) when memory runs out.
    bool Resize(uint32_t allocated);
    // Appends one element; the block must already have room (CostOf).
    void Append(void const* data, uint32_t size);
    // Removes element index (which must exist); the block keeps its allocation.
    void Remove(uint32_t index);
    // Puts `size` bytes in place of variable element index (which must exist); the block is
    // resized to exactly what it needs when it grows. False when memory runs out.
    bool ReplaceVariable(uint32_t index, void const* data, uint32_t size);

    static uint32_t Read32(unsigned char const* at)
    {
        uint32_t v;
        std::memcpy(&v, at, 4);
        return v;
    }
    static void Write32(unsigned char* at, uint32_t v) { std::memcpy(at, &v, 4); }

private:
    explicit XDataArray(unsigned char* block) : m_Block(block) {}
    unsigned char* elementsStart() const { return m_Block + kHeaderSize + NameLength(); }
    void setUsed(uint32_t used) { Write32(m_Block + kUsedAt, used); }
    void setCount(uint32_t count) { Write32(m_Block + kCountAt, count); }

    unsigned char* m_Block = nullptr;
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the flattened message format is little-endian");
