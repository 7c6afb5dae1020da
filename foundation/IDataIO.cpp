/*
 * Implements the stream interface's byte encodings on top of each kind's Read and Write, plus two
 * memory-backed kinds. Every multi-byte integer and real goes through writeOrdered and
 * readOrdered, which place bytes by shifting according to a little-endian flag; reals travel as
 * their raw bit patterns. Short reads go through readExact, which sets the shared status, and the
 * text readers check that status and BytesLeft before they allocate. MemoryDataIO moves one cursor
 * within a fixed caller buffer, while XMemoryIO keeps read and write positions over a block that
 * it grows on write or seek.
 */
#include "foundation/IDataIO.h"

#include "foundation/XMemory.h"
#include "foundation/XString.h"
#include "foundation/XValueTypes.h"

#include <cstring>
#include <memory>
#include <new>

namespace
{
// The result of the fixed-order readers after a short read.
constexpr uint64_t kAllBits = ~uint64_t(0);

// memcpy copies the object's bytes, so the bit pattern is taken without casting between pointer
// types.
uint32_t floatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint64_t doubleBits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double doubleFromBits(uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
} // namespace

IDataIO::~IDataIO() = default;

// ---- Raw helpers ----------------------------------------------------------------------

bool IDataIO::readExact(void* buffer, unsigned int count)
{
    // Anything but the full count sets kXErrShortRead; the bytes of a partial read stay in buffer.
    if (Read(buffer, count) == count)
        return true;
    m_status = kXErrShortRead;
    return false;
}

unsigned int IDataIO::writeOrdered(uint64_t value, unsigned int size, bool littleEndian)
{
    // Eight bytes is the widest value; callers pass sizes of 2, 4 or 8.
    unsigned char bytes[8];
    for (unsigned int i = 0; i < size; ++i)
    {
        // Example: value 0x11223344 with size 4 big-endian gives shift 24 for i = 0, so 0x11 is
        // written first and 0x44 last; little-endian writes 0x44 first.
        unsigned int shift = 8 * (littleEndian ? i : size - 1 - i);
        bytes[i] = static_cast<unsigned char>(value >> shift);
    }
    return Write(bytes, size);
}

bool IDataIO::readOrdered(uint64_t& value, unsigned int size, bool littleEndian)
{
    unsigned char bytes[8];
    if (!readExact(bytes, size))
        return false;
    // value is only touched after the full read has succeeded.
    value = 0;
    for (unsigned int i = 0; i < size; ++i)
    {
        unsigned int shift = 8 * (littleEndian ? i : size - 1 - i);
        value |= uint64_t(bytes[i]) << shift;
    }
    return true;
}

int64_t IDataIO::BytesLeft()
{
    // The difference is negative when the position lies past the size, and that case is clamped to
    // 0.
    int64_t left = GetSize() - int64_t(GetPos());
    return left > 0 ? left : 0;
}

// ---- Values in the stream's byte order --------------------------------------------------

IDataIO& IDataIO::operator<<(bool value)
{
    // Every true value is stored as the byte 1.
    unsigned char byte = value ? 1 : 0;
    Write(&byte, 1);
    return *this;
}

IDataIO& IDataIO::operator<<(signed char value)
{
    Write(&value, 1);
    return *this;
}

IDataIO& IDataIO::operator<<(short value)
{
    // The unsigned cast keeps the two's-complement pattern, so -1 is written as FF FF.
    writeOrdered(uint16_t(value), 2, IsLittleEndian());
    return *this;
}

IDataIO& IDataIO::operator<<(int value)
{
    writeOrdered(uint32_t(value), 4, IsLittleEndian());
    return *this;
}

IDataIO& IDataIO::operator<<(long long value)
{
    writeOrdered(uint64_t(value), 8, IsLittleEndian());
    return *this;
}

IDataIO& IDataIO::operator<<(float value)
{
    // The float's bits go out as a 32-bit integer, so the stream's byte order applies to them too.
    writeOrdered(floatBits(value), 4, IsLittleEndian());
    return *this;
}

IDataIO& IDataIO::operator<<(double value)
{
    writeOrdered(doubleBits(value), 8, IsLittleEndian());
    return *this;
}

IDataIO& IDataIO::operator<<(char const* text)
{
    // Reading this back yields a null text, because the char* reader returns null for a length of
    // 0.
    if (text == nullptr)
        return *this << 0;
    // The length counts the terminator: "ab" is written as the int 3, then 'a', 'b' and NUL.
    size_t length = std::strlen(text) + 1;
    *this << int(length);
    Write(text, unsigned(length));
    return *this;
}

IDataIO& IDataIO::operator>>(bool& value)
{
    unsigned char byte;
    // On a short read the target keeps its previous value.
    if (readExact(&byte, 1))
        value = byte != 0;
    return *this;
}

IDataIO& IDataIO::operator>>(signed char& value)
{
    signed char byte;
    if (readExact(&byte, 1))
        value = byte;
    return *this;
}

IDataIO& IDataIO::operator>>(short& value)
{
    uint64_t bits = 0;
    // Example: stored bytes FF FF become 0xFFFF, then -1 through the short cast; a failed read
    // gives 0.
    value = readOrdered(bits, 2, IsLittleEndian()) ? short(uint16_t(bits)) : 0;
    return *this;
}

IDataIO& IDataIO::operator>>(int& value)
{
    uint64_t bits = 0;
    // A failed read gives 0, and readExact has already set the status.
    value = readOrdered(bits, 4, IsLittleEndian()) ? int(uint32_t(bits)) : 0;
    return *this;
}

IDataIO& IDataIO::operator>>(long long& value)
{
    uint64_t bits = 0;
    value = readOrdered(bits, 8, IsLittleEndian()) ? static_cast<long long>(bits) : 0;
    return *this;
}

IDataIO& IDataIO::operator>>(float& value)
{
    uint64_t bits = 0;
    // Unlike the integer readers, a failed read leaves the real unchanged.
    if (readOrdered(bits, 4, IsLittleEndian()))
        value = floatFromBits(uint32_t(bits));
    return *this;
}

IDataIO& IDataIO::operator>>(double& value)
{
    uint64_t bits = 0;
    if (readOrdered(bits, 8, IsLittleEndian()))
        value = doubleFromBits(bits);
    return *this;
}

IDataIO& IDataIO::operator>>(char*& text)
{
    // Clearing the output first means every early return hands back null.
    text = nullptr;
    int length = 0;
    *this >> length;
    // An error set before this call also stops it, because nothing clears the status.
    if (length == 0 || m_status != kXNoErr)
        return *this;
    // The stored length is outside input: never allocate more than the stream still
    // holds, and never hand back bytes that lack their terminator.
    if (length < 0 || length > BytesLeft())
    {
        m_status = kXErrShortRead;
        return *this;
    }
    // The nothrow form turns an allocation failure into a status instead of an exception.
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[size_t(length)]);
    if (!bytes)
    {
        m_status = kXErrShortRead;
        return *this;
    }
    // readExact has already set the status; the unique_ptr frees the block on this return.
    if (!readExact(bytes.get(), unsigned(length)))
        return *this;
    // Only the last byte is checked: a length of 3 needs bytes[2] to be NUL, while NULs inside are
    // accepted.
    if (bytes[size_t(length) - 1] != '\0')
    {
        m_status = kXErrShortRead;
        return *this;
    }
    // Ownership passes to the caller, who frees it with delete[].
    text = bytes.release();
    return *this;
}

// ---- Fixed byte order ---------------------------------------------------------------------

unsigned int IDataIO::WriteByte(signed char value)
{
    return Write(&value, 1);
}

unsigned int IDataIO::WriteLE16(uint16_t value) { return writeOrdered(value, 2, true); }
unsigned int IDataIO::WriteLE32(uint32_t value) { return writeOrdered(value, 4, true); }
unsigned int IDataIO::WriteLE64(uint64_t value) { return writeOrdered(value, 8, true); }
unsigned int IDataIO::WriteFloatLE(float value) { return writeOrdered(floatBits(value), 4, true); }
unsigned int IDataIO::WriteDoubleLE(double value) { return writeOrdered(doubleBits(value), 8, true); }
unsigned int IDataIO::WriteBE16(uint16_t value) { return writeOrdered(value, 2, false); }
unsigned int IDataIO::WriteBE32(uint32_t value) { return writeOrdered(value, 4, false); }
unsigned int IDataIO::WriteBE64(uint64_t value) { return writeOrdered(value, 8, false); }
unsigned int IDataIO::WriteFloatBE(float value) { return writeOrdered(floatBits(value), 4, false); }
unsigned int IDataIO::WriteDoubleBE(double value) { return writeOrdered(doubleBits(value), 8, false); }

signed char IDataIO::ReadByte()
{
    signed char byte;
    // A stored 0xFF also reads as -1, so only the status tells it apart from a short read.
    return readExact(&byte, 1) ? byte : -1;
}

uint64_t IDataIO::readFixed(unsigned int size, bool littleEndian)
{
    uint64_t bits;
    // bits is only returned when the read succeeded.
    return readOrdered(bits, size, littleEndian) ? bits : kAllBits;
}

// After a short read the truncated all-ones value gives 0xFFFF.
uint16_t IDataIO::ReadLE16() { return uint16_t(readFixed(2, true)); }
uint32_t IDataIO::ReadLE32() { return uint32_t(readFixed(4, true)); }
uint64_t IDataIO::ReadLE64() { return readFixed(8, true); }
// After a short read the bits are all ones, which as a float is a NaN.
float IDataIO::ReadFloatLE() { return floatFromBits(ReadLE32()); }
double IDataIO::ReadDoubleLE() { return doubleFromBits(ReadLE64()); }

uint16_t IDataIO::ReadBE16() { return uint16_t(readFixed(2, false)); }
uint32_t IDataIO::ReadBE32() { return uint32_t(readFixed(4, false)); }
uint64_t IDataIO::ReadBE64() { return readFixed(8, false); }
float IDataIO::ReadFloatBE() { return floatFromBits(ReadBE32()); }
double IDataIO::ReadDoubleBE() { return doubleFromBits(ReadBE64()); }

// ---- Texts --------------------------------------------------------------------------------

namespace
{
// Reads count bytes into out as its text; false (out empty) when fewer came.
bool readIntoString(IDataIO& io, XString& out, unsigned int count)
{
    // Sizing the text first lets Read write straight into its buffer.
    out.SetLength(int(count));
    unsigned int got = io.Read(&out[0], count);
    if (got == count)
        return true;
    // A partial read leaves an empty text rather than a fragment.
    out = "";
    return false;
}
} // namespace

void IDataIO::WriteString(char const* text)
{
    // A null text is written like an empty one: the length 0 and no bytes.
    size_t length = text ? std::strlen(text) : 0;
    // Stored files keep a 16-bit length; a longer text cannot be written truthfully.
    if (length > UINT16_MAX)
    {
        m_status = kXErrBadArg;
        return;
    }
    // The length is always little-endian, whatever the stream's flag says.
    WriteLE16(uint16_t(length));
    if (length != 0)
        Write(text, unsigned(length));
}

void IDataIO::ReadString(XString& out)
{
    uint64_t length = 0;
    // A failed length read has already set kXErrShortRead; a length of 0 simply gives an empty
    // text.
    if (!readOrdered(length, 2, true) || length == 0)
    {
        out = "";
        return;
    }
    // The 16-bit length caps the allocation at 65535 bytes, so no BytesLeft check comes first
    // here.
    if (!readIntoString(*this, out, unsigned(length)))
        m_status = kXErrShortRead;
}

XString IDataIO::ReadEntireStreamAsString()
{
    XString result;
    int64_t size = GetSize();
    // The text type counts its length in an int.
    if (size < 0 || size >= int64_t(INT32_MAX))
    {
        m_status = kXErrShortRead;
        return result;
    }
    // An empty stream returns an empty text and leaves the status alone.
    if (size > 0 && !readIntoString(*this, result, unsigned(size)))
        m_status = kXErrShortRead;
    return result;
}

IDataIO& operator<<(IDataIO& io, XString const& text)
{
    return io << text.CStr();
}

IDataIO& operator>>(IDataIO& io, XString& text)
{
    int length = 0;
    io >> length;
    // Mirrors the char* reader: a prior error or a length of 0 gives an empty text.
    if (length == 0 || io.GetStatus() != kXNoErr)
    {
        text = "";
        return io;
    }
    // A damaged length must neither reach past the stream nor size the block absurdly.
    if (length < 0 || length > io.BytesLeft())
    {
        text = "";
        io.SetStatus(kXErrShortRead);
        return io;
    }
    // A length of 1 holds only the terminator, so a single byte is read and checked.
    if (length == 1)
    {
        text = "";
        if (io.ReadByte() != 0)
            io.SetStatus(kXErrShortRead);
        return io;
    }
    // Room for length - 1 characters plus the terminator: the stored NUL lands on it.
    text.SetLength(length - 1);
    char* bytes = &text[0];
    // Example: a length of 4 reads three characters and the NUL into four bytes; a last byte other
    // than NUL empties the text.
    if (io.Read(bytes, unsigned(length)) != unsigned(length) || bytes[length - 1] != '\0')
    {
        text = "";
        io.SetStatus(kXErrShortRead);
    }
    return io;
}

// ---- Value types --------------------------------------------------------------------------

IDataIO& operator<<(IDataIO& io, XRGB const& colour)
{
    // Four single bytes in the order r, g, b, a, so the byte order has no effect on a colour.
    unsigned char bytes[4] = {colour.r, colour.g, colour.b, colour.a};
    io.Write(bytes, 4);
    return io;
}

IDataIO& operator<<(IDataIO& io, XPoint const& point)
{
    // Coordinates are narrowed to int, 4 bytes each in the stream's order.
    return io << int(point.x) << int(point.y);
}

IDataIO& operator<<(IDataIO& io, XRect const& rect)
{
    return io << int(rect.left) << int(rect.top) << int(rect.right) << int(rect.bottom);
}

IDataIO& operator<<(IDataIO& io, XDoublePoint const& point)
{
    // Double coordinates, 8 bytes each in the stream's order.
    return io << point.x << point.y;
}

IDataIO& operator>>(IDataIO& io, XRGB& colour)
{
    unsigned char bytes[4];
    // A short read leaves the colour unchanged.
    if (io.Read(bytes, 4) == 4)
        colour = XRGB(bytes[0], bytes[1], bytes[2], bytes[3]);
    else
        io.SetStatus(kXErrShortRead);
    return io;
}

IDataIO& operator>>(IDataIO& io, XPoint& point)
{
    int x, y;
    // A short read leaves 0 in the missing coordinates, and the point is still assigned.
    io >> x >> y;
    point = XPoint(x, y);
    return io;
}

IDataIO& operator>>(IDataIO& io, XRect& rect)
{
    int left, top, right, bottom;
    io >> left >> top >> right >> bottom;
    rect = XRect(left, top, right, bottom);
    return io;
}

IDataIO& operator>>(IDataIO& io, XDoublePoint& point)
{
    // Reals that could not be read stay unchanged.
    return io >> point.x >> point.y;
}

// ---- MemoryDataIO -------------------------------------------------------------------------

MemoryDataIO::MemoryDataIO(unsigned char* bytes, unsigned long size)
    : m_start(bytes), m_current(bytes), m_end(bytes + size)
{
}

MemoryDataIO::MemoryDataIO(char const* bytes, unsigned long size)
    : MemoryDataIO(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes)), size)
{
}

int32_t MemoryDataIO::GetPos()
{
    return int32_t(m_current - m_start);
}

int64_t MemoryDataIO::GetSize() const
{
    return int64_t(m_end - m_start);
}

int32_t MemoryDataIO::Seek(unsigned long long offset, SeekType how)
{
    int64_t size = GetSize();
    int64_t target = -1;
    switch (how)
    {
    case kSeekFromStart:   target = int64_t(offset); break;
    // Offsets wrap: at position 10, an offset of (unsigned long long)-1 lands on 9.
    case kSeekFromCurrent: target = int64_t(uint64_t(m_current - m_start) + offset); break;
    // An offset larger than the size fails; an offset of 0 gives the size itself, which the check
    // below refuses.
    case kSeekFromEnd:     target = offset > uint64_t(size) ? -1 : size - int64_t(offset); break;
    }
    // Example: with a size of 16, seeking 1 from the end lands on 15, the last valid position.
    if (target < 0 || target >= size)
    {
        SetStatus(kXErrSeek);
        return -1;
    }
    m_current = m_start + target;
    return int32_t(target);
}

unsigned int MemoryDataIO::Read(void* buffer, unsigned int count)
{
    size_t left = size_t(m_end - m_current);
    size_t moved = count;
    if (moved > left)
    {
        moved = left;
        // A short read still copies whatever remains and moves the cursor to the end.
        SetStatus(kXErrShortRead);
    }
    if (moved != 0)
        std::memcpy(buffer, m_current, moved);
    m_current += moved;
    return unsigned(moved);
}

unsigned int MemoryDataIO::Write(void const* buffer, unsigned int count)
{
    size_t left = size_t(m_end - m_current);
    size_t moved = count;
    if (moved > left)
    {
        moved = left;
        // A short write fills the rest of the buffer and moves the cursor to the end.
        SetStatus(kXErrShortWrite);
    }
    if (moved != 0)
        std::memcpy(m_current, buffer, moved);
    m_current += moved;
    return unsigned(moved);
}

XStatus MemoryDataIO::Close()
{
    return kXNoErr;
}

bool MemoryDataIO::IsValid()
{
    // Only a null start counts as invalid; a size of 0 is valid.
    return m_start != nullptr;
}

// ---- XMemoryIO ----------------------------------------------------------------------------

XMemoryIO::XMemoryIO(XMemory& block, AccessType access) : m_access(access), m_block(block)
{
}

int32_t XMemoryIO::GetPos()
{
    // A readable stream reports its read position even when it can also write.
    return canRead() ? m_readPos : m_writePos;
}

int64_t XMemoryIO::GetSize() const
{
    return m_block.GetSize();
}

bool XMemoryIO::growTo(int64_t usedSize)
{
    // The block's size is set as an int32_t, so anything larger is refused.
    if (usedSize > INT32_MAX)
        return false;
    // The resize must succeed and leave the block valid.
    return m_block.SetSize(int32_t(usedSize)) == kXNoErr && m_block.IsValid();
}

int32_t XMemoryIO::Seek(unsigned long long offset, SeekType how)
{
    int64_t used = m_block.GetSize();
    // The base is the same position that GetPos reports.
    int64_t base = canRead() ? m_readPos : m_writePos;
    int64_t target = -1;
    switch (how)
    {
    case kSeekFromStart:   target = int64_t(offset); break;
    case kSeekFromCurrent: target = int64_t(uint64_t(base) + offset); break;
    // With 16 bytes used, an offset of 0 lands on 16 and is treated as past the end; an offset of
    // 16 or more fails.
    case kSeekFromEnd:     target = offset >= uint64_t(used) ? -1 : used - int64_t(offset); break;
    }
    bool ok = target >= 0 && target <= INT32_MAX;
    // Seeking past the end grows the block to hold a byte at the target, but only when writable; a
    // read-only stream fails instead.
    if (ok && target >= used)
        ok = canWrite() && growTo(target + 1);
    if (!ok)
    {
        SetStatus(kXErrSeek);
        return -1;
    }
    (canRead() ? m_readPos : m_writePos) = int32_t(target);
    return int32_t(target);
}

unsigned int XMemoryIO::Read(void* buffer, unsigned int count)
{
    if (!canRead())
    {
        SetStatus(kXErrShortRead);
        return 0;
    }
    // The block can be smaller than the read position, so the byte count is clamped at 0.
    int64_t left = int64_t(m_block.GetSize()) - m_readPos;
    if (left < 0)
        left = 0;
    unsigned int moved = count;
    if (int64_t(count) > left)
    {
        moved = unsigned(left);
        SetStatus(kXErrShortRead);
    }
    if (moved != 0)
        std::memcpy(buffer, static_cast<unsigned char const*>(m_block.GetData()) + m_readPos, moved);
    m_readPos += int32_t(moved);
    return moved;
}

unsigned int XMemoryIO::Write(void const* buffer, unsigned int count)
{
    if (!canWrite())
    {
        SetStatus(kXErrShortWrite);
        return 0;
    }
    // Only the full value 7 shares a position; with access 3, writes use m_writePos while reads
    // use m_readPos.
    int32_t& pos = m_access == kAccessReadWriteShared ? m_readPos : m_writePos;
    int64_t end = int64_t(pos) + count;
    // When growth fails nothing is written and 0 is returned, unlike MemoryDataIO's partial write.
    if (end > m_block.GetSize() && !growTo(end))
    {
        SetStatus(kXErrShortWrite);
        return 0;
    }
    if (count != 0)
        std::memcpy(static_cast<unsigned char*>(m_block.GetData()) + pos, buffer, count);
    pos = int32_t(end);
    return count;
}

XStatus XMemoryIO::Close()
{
    return kXNoErr;
}

bool XMemoryIO::IsValid()
{
    // The stream is valid exactly when its block is.
    return m_block.IsValid();
}
