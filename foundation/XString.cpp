/*
 * Implements the reference-counted text blocks behind XString and the operations that build, grow,
 * copy and read them. Every string points at a block: either the static empty block or one made by
 * malloc whose count starts at 1 and is owned by the string that receives it. Any write first
 * calls dupeInternalIfMultiplyReferenced, or checks isShared itself, so a block seen by several
 * strings never changes under them. Only unshared blocks go through growBlock, because realloc may
 * move the block. Each path that writes a known number of characters records it with
 * setKnownLength so that Length() need not scan the text.
 */
#include "foundation/XString.h"

#include "platform/carbon/OSAtomic.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <wchar.h>

namespace
{
constexpr int32_t kEmptyBlockCount = 0x3fffffff;
} // namespace

// The shared empty block; constant-initialised so strings built by other static
// initialisers can already refer to it.
XString::TextBlock XString::emptyString = { kEmptyBlockCount, 0, 0, { 0 } };
// Built by the constexpr default constructor, so it points at the empty block and allocates
// nothing.
XString const XString::Empty;

// ---- Block management --------------------------------------------------------------------

XString::TextBlock* XString::allocBlock(int allocated)
{
    // A negative request gives a block that holds only the terminator.
    if (allocated < 0)
        allocated = 0;
    // Header bytes up to the text, then the characters, then one terminator byte: allocated 10
    // asks for offsetof(TextBlock, text) + 11 bytes.
    auto* block = static_cast<TextBlock*>(std::malloc(offsetof(TextBlock, text) + static_cast<size_t>(allocated) + 1));
    if (block == nullptr)
        throw std::bad_alloc();
    // The count of 1 is the caller's reference, which the private XString(TextBlock*) constructor
    // adopts without adding to it.
    block->refCount = 1;
    block->allocated = allocated;
    // Unknown until the caller says: callers fill the text in by hand.
    block->length = kLengthUnknown;
    block->text[0] = 0;
    return block;
}

void XString::freeBlock(TextBlock* block) noexcept
{
    std::free(block);
}

void XString::resetEmptyCount()
{
    // Its value decides nothing; the store is atomic only so that concurrent adds stay race-free.
    __atomic_store_n(&emptyString.refCount, kEmptyBlockCount, __ATOMIC_RELAXED);
}

void XString::referToEmpty()
{
    // m_block is moved before the old block is released, so the string never points at a block
    // that may already be freed.
    TextBlock* old = m_block;
    m_block = &emptyString;
    resetEmptyCount();
    releaseBlock(old);
}

void XString::createInternal(int allocated)
{
    // The previous block is not released here; the one caller is a constructor, where it is the
    // empty block, which needs no release.
    m_block = allocBlock(allocated);
    setKnownLength(m_block, 0);
}

bool XString::isShared() const
{
    // The static empty block always counts as shared, so a write never lands in it and first takes
    // a malloc'd block of its own.
    return m_block == &emptyString || __atomic_load_n(&m_block->refCount, __ATOMIC_ACQUIRE) >= 2;
}

void XString::dupeInternalIfMultiplyReferenced()
{
    if (!isShared())
        return;
    TextBlock* old = m_block;
    TextBlock* block = allocBlock(old->allocated);
    // All allocated + 1 bytes are copied, not just up to the first NUL, so characters written past
    // an embedded NUL through operator[] survive the copy.
    std::memcpy(block->text, old->text, static_cast<size_t>(old->allocated) + 1);
    block->length = old->length;
    m_block = block;
    // The old block is still held elsewhere, so this only drops this string's reference to it.
    releaseBlock(old);
}

XString::TextBlock* XString::growBlock(TextBlock* block, int allocated)
{
    // realloc may move the block; the caller must store the result, and any other string still
    // pointing at the old address would be left dangling.
    void* grown = std::realloc(block, offsetof(TextBlock, text) + static_cast<size_t>(allocated) + 1);
    if (grown == nullptr)
        throw std::bad_alloc();
    auto* result = static_cast<TextBlock*>(grown);
    result->allocated = allocated;
    return result;
}

// Grows the room geometrically, so that a text built by n appends is copied O(n) times
// in all rather than once per append.
void XString::appendInternal(char const* text, int count)
{
    if (count <= 0)
        return;
    int const length = Length();
    int const total = length + count;
    int const allocated = m_block->allocated;
    // Example: length 5, allocated 8, count 6 gives total 11 and room max(11, 16) = 16. Once
    // allocated is above INT32_MAX / 2, doubling would overflow, so room is only total.
    int const room = total <= allocated ? allocated : std::max(total, allocated > (INT32_MAX >> 1) ? total : allocated * 2);
    if (!isShared()) {
        if (total > allocated) {
            // The text may be our own (s += s): keep its offset across the move.
            auto const base = reinterpret_cast<uintptr_t>(m_block->text);
            auto const src = reinterpret_cast<uintptr_t>(text);
            // The upper bound includes the terminator slot, so a pointer to this string's own end
            // also counts as its own text.
            bool const own = src >= base && src <= base + static_cast<uintptr_t>(allocated);
            m_block = growBlock(m_block, room);
            if (own)
                text = m_block->text + (src - base);
        }
        // memmove rather than memcpy, because the source may lie inside this same block.
        std::memmove(m_block->text + length, text, static_cast<size_t>(count));
    } else {
        // A shared block the text still fits keeps its size in the private copy; one it
        // outgrows grows as a private one would.
        TextBlock* old = m_block;
        // Example: a shared block with allocated 20, length 5 and count 3 gets a private block of
        // 8; with count 30 it gets 40.
        TextBlock* block = allocBlock(total <= allocated ? total : room);
        std::memcpy(block->text, old->text, static_cast<size_t>(length));
        std::memcpy(block->text + length, text, static_cast<size_t>(count));
        m_block = block;
        releaseBlock(old);
    }
    m_block->text[total] = 0;
    setKnownLength(m_block, total);
}

XString::TextBlock* XString::makeBlock(char const* text, int count)
{
    // A non-positive count gives the empty block, whose stored length is already 0, so no
    // allocation and no length store are needed.
    if (count <= 0) {
        resetEmptyCount();
        return &emptyString;
    }
    TextBlock* block = allocBlock(count);
    std::memcpy(block->text, text, static_cast<size_t>(count));
    block->text[count] = 0;
    return block;
}

XString::TextBlock* XString::makeTextBlock(char const* text, int count)
{
    TextBlock* block = makeBlock(text, count);
    // The empty block is left alone because its length is already 0.
    if (block != &emptyString)
        setKnownLength(block, count);
    return block;
}

XString XString::fromChars(char const* text, int count)
{
    return XString(makeTextBlock(text, count));
}

XString XString::emptyResult()
{
    resetEmptyCount();
    return XString();
}

// ---- Construction ------------------------------------------------------------------------

XString::XString(char const* text) : m_block(&emptyString)
{
    // A null or empty text keeps the empty block.
    if (text == nullptr || text[0] == 0)
        resetEmptyCount();
    else
        m_block = makeTextBlock(text, static_cast<int>(std::strlen(text)));
}

XString::XString(char const* text, int count) : m_block(&emptyString)
{
    // strnlen stops at the first NUL within count, so a count larger than the text takes only the
    // text.
    if (text == nullptr || count < 1 || text[0] == 0)
        resetEmptyCount();
    else
        m_block = makeTextBlock(text, static_cast<int>(strnlen(text, static_cast<size_t>(count))));
}

XString::XString(wchar_t const* text) : m_block(&emptyString)
{
    // A null pointer is passed on with a count of 0.
    m_block = narrowBlock(text, text == nullptr ? 0 : static_cast<int>(wcslen(text)));
}

XString::XString(wchar_t const* text, int count) : m_block(&emptyString)
{
    int const n = (text == nullptr || count < 1) ? 0 : static_cast<int>(wcsnlen(text, static_cast<size_t>(count)));
    m_block = narrowBlock(text, n);
}

XString::XString(int capacity, int) : m_block(&emptyString)
{
    // The second argument only selects this constructor; the result is an empty text with capacity
    // characters of room in a private block.
    createInternal(capacity);
}

// ---- Assignment --------------------------------------------------------------------------

XString& XString::operator=(XString const& other)
{
    if (this != &other) {
        // The new block gains its reference before the old one loses its own, so that a shared
        // block cannot reach a count of 0 and be freed in between.
        addRef(other.m_block);
        TextBlock* old = m_block;
        m_block = other.m_block;
        releaseBlock(old);
    }
    return *this;
}

XString& XString::operator=(XString&& other) noexcept
{
    // other receives the old block and releases it in its own destructor.
    std::swap(m_block, other.m_block);
    return *this;
}

XString& XString::operator=(char const* text)
{
    if (text == nullptr || text[0] == 0) {
        referToEmpty();
        return *this;
    }
    int const length = static_cast<int>(std::strlen(text));
    int const allocated = m_block->allocated;
    // Reuse an unshared block the text fills more than half of, so repeated assignments of
    // similar texts do not allocate.
    if (!isShared() && length <= allocated && length > (allocated >> 1)) {
        // The +1 also copies the terminator.
        std::memmove(m_block->text, text, static_cast<size_t>(length) + 1);
        setKnownLength(m_block, length);
        return *this;
    }
    TextBlock* old = m_block;
    m_block = makeTextBlock(text, length);
    releaseBlock(old);
    return *this;
}

XString& XString::operator=(char c)
{
    // SetLength(1) makes the block private, ensures room for one character and writes the
    // terminator after it.
    SetLength(1);
    m_block->text[0] = c;
    if (c == 0)
        setKnownLength(m_block, 0);
    return *this;
}

XString& XString::operator=(wchar_t c)
{
    // Only the low byte is kept: 0x141 becomes 0x41, 'A'.
    return *this = static_cast<char>(c & 0xff);
}

// ---- Appending ---------------------------------------------------------------------------

XString& XString::operator+=(char const* text)
{
    if (text != nullptr)
        appendInternal(text, static_cast<int>(std::strlen(text)));
    return *this;
}

XString& XString::operator+=(XString const& other)
{
    // An empty receiver takes the other's block as a shared copy, without allocating.
    if (m_block->text[0] == 0)
        return *this = other;
    appendInternal(other.CStr(), other.Length());
    return *this;
}

XString& XString::operator+=(char c)
{
    // A NUL character appends nothing.
    if (c != 0)
        appendInternal(&c, 1);
    return *this;
}

XString& XString::operator+=(wchar_t c)
{
    wchar_t const wide[2] = { c, 0 };
    // The wide character is converted through the wide-text constructor before it is appended.
    return *this += XString(wide);
}

XString& XString::operator<<(char const* text) { return *this += text; }
XString& XString::operator<<(XString const& other) { return *this += other; }
XString& XString::operator<<(char c) { return *this += c; }
XString& XString::operator<<(wchar_t c) { return *this += c; }
XString& XString::operator<<(wchar_t const* text) { return *this += XString(text); }

XString& XString::NCat(char const* text, unsigned int count)
{
    return Append(text, static_cast<int>(count));
}

XString& XString::Append(char const* text, int count)
{
    if (text != nullptr && count >= 1)
        appendInternal(text, static_cast<int>(strnlen(text, static_cast<size_t>(count))));
    return *this;
}

void XString::PreAllocateStorage(int count)
{
    // Only ever grows; text and length are kept as they are.
    if (m_block->allocated >= count)
        return;
    // Also turns the empty block into a malloc'd one, which growBlock needs.
    dupeInternalIfMultiplyReferenced();
    m_block = growBlock(m_block, count);
}

// ---- Concatenation -----------------------------------------------------------------------

XString XString::operator+(XString const& other) const
{
    // Returns a shared copy without allocating when either side is empty.
    if (other.m_block->text[0] == 0)
        return *this;
    if (m_block->text[0] == 0)
        return other;
    return concat(CStr(), Length(), other.CStr(), other.Length());
}

XString XString::operator+(char const* text) const
{
    if (text == nullptr || text[0] == 0)
        return *this;
    return concat(CStr(), Length(), text, static_cast<int>(std::strlen(text)));
}

XString XString::operator+(char c) const
{
    if (c == 0)
        return *this;
    return concat(CStr(), Length(), &c, 1);
}

XString XString::concat(char const* a, int aLength, char const* b, int bLength)
{
    // The result is always a new block, sized exactly to hold both parts.
    TextBlock* block = allocBlock(aLength + bLength);
    std::memcpy(block->text, a, static_cast<size_t>(aLength));
    std::memcpy(block->text + aLength, b, static_cast<size_t>(bLength));
    block->text[aLength + bLength] = 0;
    setKnownLength(block, aLength + bLength);
    return XString(block);
}

XString operator+(char const* text, XString const& s)
{
    return XString(text) + s;
}

XString operator+(wchar_t const* text, XString const& s)
{
    return XString(text) + s;
}

XString XString::CharToString(char c)
{
    // A NUL character gives the empty string.
    return fromChars(&c, c == 0 ? 0 : 1);
}

XString XString::RepeatedString(char const* text, int times)
{
    size_t const length = text == nullptr ? 0 : std::strlen(text);
    size_t const count = times < 0 ? 0 : static_cast<size_t>(times);
    // The text type counts its length in an int; a longer result cannot be held.
    if (length != 0 && count > static_cast<size_t>(INT_MAX) / length)
        return emptyResult();
    size_t const total = length * count;
    // The length is left unknown here, so Length() counts it when first asked; for zero copies
    // this is still a fresh block of size 0, not the empty block.
    TextBlock* block = allocBlock(static_cast<int>(total));
    for (size_t i = 0; i < count; ++i)
        std::memcpy(block->text + i * length, text, length);
    block->text[total] = 0;
    return XString(block);
}

// ---- Access ------------------------------------------------------------------------------

char XString::GetCh(unsigned int index) const
{
    // The unsigned index needs only one test: a position past the end yields 0.
    return index < static_cast<unsigned int>(Length()) ? m_block->text[index] : 0;
}

char XString::GetLastCharacter() const
{
    int const length = Length();
    return length == 0 ? 0 : m_block->text[length - 1];
}

void XString::SetCh(unsigned int index, unsigned char c)
{
    dupeInternalIfMultiplyReferenced();
    m_block->text[index] = static_cast<char>(c);
    // The new character may be a NUL or may overwrite the terminator, so the stored length is
    // dropped.
    setKnownLength(m_block, kLengthUnknown);
}

char& XString::operator[](int index)
{
    dupeInternalIfMultiplyReferenced();
    // The length is forgotten before the reference is handed out, because the caller writes
    // through it later.
    setKnownLength(m_block, kLengthUnknown);
    return m_block->text[index];
}

void XString::SetLength(int length)
{
    if (length < 0)
        length = 0;
    dupeInternalIfMultiplyReferenced();
    int const old = Length();
    if (length > m_block->allocated)
        m_block = growBlock(m_block, length);
    if (length > old)
        std::memset(m_block->text + old, ' ', static_cast<size_t>(length - old));
    m_block->text[length] = 0;
    setKnownLength(m_block, length);
}

void XString::CopyToBuffer(char* buffer, int max) const
{
    // A negative max copies nothing and writes only the terminator at buffer[0].
    int const n = std::max(0, std::min(Length(), max));
    std::memcpy(buffer, m_block->text, static_cast<size_t>(n));
    buffer[n] = 0;
}

void XString::CopyToBuffer(wchar_t* buffer, int max) const
{
    int const n = std::max(0, std::min(Length(), max));
    widen(m_block->text, n, buffer);
    buffer[n] = 0;
}

void XString::SetFromSubstring(XString const& source, int start, int end)
{
    XString const keep(source);   // the source may be this very string
    int const from = std::max(start, 0);
    // Example: source "hello", start 1, end 10 gives n = min(5, 10) - 1 = 4, so the result is
    // "ello"; an end before start gives a negative n and the empty string.
    int const n = std::min(keep.Length(), end) - from;
    if (n < 0) {
        TextBlock* old = m_block;
        m_block = &emptyString;
        releaseBlock(old);
        return;
    }
    if (n > m_block->allocated) {
        // The old text is about to be overwritten, so a new block is taken without copying.
        TextBlock* old = m_block;
        m_block = allocBlock(n);
        releaseBlock(old);
    } else {
        dupeInternalIfMultiplyReferenced();
    }
    // memmove, because keep may share its block with this string.
    std::memmove(m_block->text, keep.m_block->text + from, static_cast<size_t>(n));
    m_block->text[n] = 0;
    setKnownLength(m_block, n);
}

// ---- Formatting --------------------------------------------------------------------------

void XString::Format(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    VPrintf(format, args);
    va_end(args);
}

XString XString::Formatted(char const* format, ...)
{
    XString result;
    va_list args;
    va_start(args, format);
    result.VPrintf(format, args);
    va_end(args);
    return result;
}

void XString::VPrintf(char const* format, va_list args)
{
    // The old block stays alive until the new text is complete, so the arguments may
    // point into this string's own text.
    char stackBuffer[256];
    char* buffer = stackBuffer;
    char* heap = nullptr;
    size_t size = sizeof stackBuffer;
    int n = 0;
    for (;;) {
        va_list attempt;
        // A va_list cannot be read twice, so each attempt formats from its own copy.
        va_copy(attempt, args);
        // n is the full length the text needs, even when the buffer was too small for it.
        n = std::vsnprintf(buffer, size - 1, format, attempt);
        va_end(attempt);
        if (n < 0) {
            n = 0;   // an encoding error repeats on every try: give up with an empty text
            break;
        }
        if (static_cast<size_t>(n) < size - 1)
            break;
        std::free(heap);
        // Example: n = 300 gives size (300 + 2 + 255) / 256 * 256 = 512, and the next attempt fits
        // because 300 < 511.
        size = (static_cast<size_t>(n) + 2 + 255) / 256 * 256;
        heap = static_cast<char*>(std::malloc(size));
        if (heap == nullptr)
            throw std::bad_alloc();
        buffer = heap;
    }
    TextBlock* old = m_block;
    // makeBlock rather than makeTextBlock, since a %c of 0 can put a NUL inside the output; the
    // length is left for Length() to count.
    m_block = makeBlock(buffer, n);
    releaseBlock(old);
    // Freed only after makeBlock has copied the text out of it.
    std::free(heap);
}

// ---- Lines and words ---------------------------------------------------------------------

char XString::GetNextChar(unsigned int* pos) const
{
    unsigned int const length = static_cast<unsigned int>(Length());
    if (length == 0 || *pos >= length)
        return 0;
    char const c = m_block->text[*pos];
    // Any character other than a carriage return is returned as it is, with pos moved by one.
    if (c != 13) {
        *pos += 1;
        return c;
    }
    // A carriage return as the last character is reported as a line feed 10.
    if (*pos == length - 1) {
        *pos = length;
        return 10;
    }
    *pos += 2;
    // Otherwise the carriage return is skipped and the character after it is returned: in "a\r\nb"
    // at pos 1 this returns 10 and leaves pos at 3.
    return m_block->text[*pos - 1];
}

XString XString::GetNextLine(unsigned int* pos) const
{
    unsigned int const length = static_cast<unsigned int>(Length());
    if (length == 0 || *pos >= length)
        return XString();
    unsigned int const start = *pos;
    for (;;) {
        unsigned int const before = *pos;
        char const c = GetNextChar(pos);
        if (c == 0) {
            *pos = length + 1;
            return SubString(static_cast<int>(start), static_cast<int>(length));
        }
        if (c == 10)
            return SubString(static_cast<int>(start), static_cast<int>(before));
    }
}

XString XString::GetNextWord(unsigned int* pos, char delim) const
{
    // A NUL delimiter reads lines instead.
    if (delim == 0)
        return GetNextLine(pos);
    unsigned int const length = static_cast<unsigned int>(Length());
    if (length == 0 || *pos >= length)
        return XString();
    unsigned int const start = *pos;
    int const at = IndexOfChar(static_cast<int>(start), delim);
    if (at < 0) {
        *pos = length;
        return SubString(static_cast<int>(start), static_cast<int>(length));
    }
    *pos = static_cast<unsigned int>(at) + 1;
    return SubString(static_cast<int>(start), at);
}
