#pragma once
// IDataIO: the one byte-stream interface of the framework, and the one place that defines
// how values are laid out as bytes. Records, preferences, edit histories, message payloads
// and text descriptions are all written and read through it, so every encoding below is a
// stored format and must stay byte-exact.
//
// Multi-byte values follow the stream's byte-order flag: 1 is little-endian, any other
// value big-endian; the fixed-order helpers (the LE and BE names) ignore it. A stream keeps
// its last error in its status; nothing here clears it, and text readers stop once it is
// set. Stored text lengths are checked against GetSize, so every kind must know its size.

#include "foundation/XTypes.h"

#include <cstdint>

class XString;
class XMemory;
struct XRGB;
struct XPoint;
struct XRect;
struct XDoublePoint;

enum SeekType : int32_t
{
    kSeekFromStart   = 0,
    kSeekFromCurrent = 1,
    kSeekFromEnd     = 2,   // the offset counts back from the end
};

class IDataIO
{
public:
    IDataIO() = default;
    virtual ~IDataIO();

    virtual int32_t GetPos() = 0;
    virtual int64_t GetSize() const = 0;
    // The new position, or -1 on failure for the memory kinds; a status for files.
    // Offsets are unsigned but wrap, so (unsigned long long)-1 from the current position
    // steps one byte back.
    virtual int32_t Seek(unsigned long long offset, SeekType how) = 0;
    virtual unsigned int Read(void* buffer, unsigned int count) = 0;
    virtual unsigned int Write(void const* buffer, unsigned int count) = 0;
    virtual XStatus Close() = 0;
    virtual bool IsValid() = 0;

    XStatus GetStatus() const { return m_status; }
    void SetStatus(XStatus status) { m_status = status; }
    int32_t GetByteOrder() const { return m_byteOrder; }
    void SetByteOrder(int32_t flag) { m_byteOrder = flag; }   // 1 little-endian, else big
    bool IsLittleEndian() const { return m_byteOrder == 1; }

    // ---- Values in the stream's byte order ----------------------------------------------
    IDataIO& operator<<(bool value);
    IDataIO& operator<<(signed char value);
    IDataIO& operator<<(short value);
    IDataIO& operator<<(int value);
    IDataIO& operator<<(long long value);
    IDataIO& operator<<(float value);
    IDataIO& operator<<(double value);
    // An int length counting the NUL, then the text and its NUL; null writes length 0 alone.
    IDataIO& operator<<(char const* text);

    // Short reads set the status to kXErrShortRead; integers then read as 0, reals,
    // characters and bools stay unchanged.
    IDataIO& operator>>(bool& value);
    IDataIO& operator>>(signed char& value);
    IDataIO& operator>>(short& value);
    IDataIO& operator>>(int& value);
    IDataIO& operator>>(long long& value);
    IDataIO& operator>>(float& value);
    IDataIO& operator>>(double& value);
    // Allocates the text with new[]; the caller deletes it with delete[]. Null for a
    // length of 0, after any stream error, or when the stored text is damaged (a length
    // below 0 or beyond what the stream holds, or bytes without their NUL).
    IDataIO& operator>>(char*& text);

    // ---- Fixed byte order; writers return what Write returned ---------------------------
    unsigned int WriteByte(signed char value);
    unsigned int WriteLE16(uint16_t value);
    unsigned int WriteLE32(uint32_t value);
    unsigned int WriteLE64(uint64_t value);
    unsigned int WriteFloatLE(float value);
    unsigned int WriteDoubleLE(double value);
    unsigned int WriteBE16(uint16_t value);
    unsigned int WriteBE32(uint32_t value);
    unsigned int WriteBE64(uint64_t value);
    unsigned int WriteFloatBE(float value);
    unsigned int WriteDoubleBE(double value);

    // After a short read: -1, or every bit set.
    signed char ReadByte();
    uint16_t ReadLE16();
    uint32_t ReadLE32();
    uint64_t ReadLE64();
    float ReadFloatLE();
    double ReadDoubleLE();
    uint16_t ReadBE16();
    uint32_t ReadBE32();
    uint64_t ReadBE64();
    float ReadFloatBE();
    double ReadDoubleBE();

    // ---- Short texts: a little-endian 16-bit length, then the bytes without a NUL -------
    // A text of 65536 bytes or more is refused: nothing is written and the status
    // becomes kXErrBadArg.
    void WriteString(char const* text);
    void ReadString(XString& out);

    // Everything from the current position on; empty with kXErrShortRead when it cannot
    // all be read.
    XString ReadEntireStreamAsString();

    // Bytes between the position and the end, never below 0; bounds stored text lengths.
    int64_t BytesLeft();

private:
    bool readExact(void* buffer, unsigned int count);
    unsigned int writeOrdered(uint64_t value, unsigned int size, bool littleEndian);
    bool readOrdered(uint64_t& value, unsigned int size, bool littleEndian);
    // The fixed-order readers' value: all bits set after a short read.
    uint64_t readFixed(unsigned int size, bool littleEndian);

    XStatus m_status = kXNoErr;
    int32_t m_byteOrder = 1;
};

IDataIO& operator<<(IDataIO& io, XRGB const& colour);
IDataIO& operator<<(IDataIO& io, XPoint const& point);
IDataIO& operator<<(IDataIO& io, XRect const& rect);
IDataIO& operator<<(IDataIO& io, XDoublePoint const& point);
IDataIO& operator<<(IDataIO& io, XString const& text);

IDataIO& operator>>(IDataIO& io, XRGB& colour);
IDataIO& operator>>(IDataIO& io, XPoint& point);
IDataIO& operator>>(IDataIO& io, XRect& rect);
IDataIO& operator>>(IDataIO& io, XDoublePoint& point);
// Empty after a length of 0, a failed stream or damaged stored text.
IDataIO& operator>>(IDataIO& io, XString& text);

// A window onto a caller's bytes, which it does not own. The char const* form is for
// reading only.
class MemoryDataIO : public IDataIO
{
public:
    MemoryDataIO(unsigned char* bytes, unsigned long size);
    MemoryDataIO(char const* bytes, unsigned long size);

    int32_t GetPos() override;
    int64_t GetSize() const override;
    // Lands strictly before the end: seeking to the end itself fails.
    int32_t Seek(unsigned long long offset, SeekType how) override;
    unsigned int Read(void* buffer, unsigned int count) override;
    unsigned int Write(void const* buffer, unsigned int count) override;
    XStatus Close() override;
    bool IsValid() override;

private:
    unsigned char* m_start;
    unsigned char* m_current;
    unsigned char* m_end;
};

// Access bits of an XMemoryIO. The shared position counts only as the full value 7.
enum AccessType : uint32_t
{
    kAccessRead   = 1,
    kAccessWrite  = 2,
    kAccessShared = 4,
    kAccessReadWriteShared = 7,
};

// A growable stream over an XMemory block (not owned); writing past the end grows it.
class XMemoryIO : public IDataIO
{
public:
    XMemoryIO(XMemory& block, AccessType access);

    int32_t GetPos() override;
    int32_t GetReadPos() const { return m_readPos; }
    int64_t GetSize() const override;
    int32_t Seek(unsigned long long offset, SeekType how) override;
    unsigned int Read(void* buffer, unsigned int count) override;
    unsigned int Write(void const* buffer, unsigned int count) override;
    XStatus Close() override;
    bool IsValid() override;

private:
    bool canRead() const { return (m_access & kAccessRead) != 0; }
    bool canWrite() const { return (m_access & kAccessWrite) != 0; }
    bool growTo(int64_t usedSize);

    uint32_t m_access;
    int32_t m_readPos = 0;
    int32_t m_writePos = 0;
    XMemory& m_block;
};
