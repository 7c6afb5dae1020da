// The flattened form of XMessage: writing and reading it, nested messages, and the pointer
// fields that a 64-bit process keeps out of the stored bytes (see XMessage.h).
//
// Reading trusts nothing in the bytes: every total, chunk, name and element is checked
// against the length it was given before it is adopted, nested messages included, so a
// damaged preferences file or a stray buffer cannot make the reader leave it.

#include "runtime/XMessage.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

using Word = uint32_t;

// Nested messages deeper than this are refused: each level is a recursion of the reader.
constexpr int kMaxNesting = 64;

constexpr uint32_t kTotalAt = 0;
constexpr uint32_t kCodeAt = 4;
constexpr uint32_t kPointerAt = 8;
constexpr uint32_t kTargetAt = 12;
constexpr uint32_t kReplyTokenAt = 16;
constexpr uint32_t kReplyPortAt = 20;
constexpr uint32_t kFlagsAt = 24;

Word read32(unsigned char const* at)
{
    return XDataArray::Read32(at);
}

void write32(unsigned char* at, Word value)
{
    XDataArray::Write32(at, value);
}

// The parts of one chunk, once its header and name are known to lie inside the room given.
struct Chunk
{
    unsigned char* start;
    Word used;
    Word elementSize;
    Word count;
    Word type;
    unsigned char* data;
    Word dataSize;
};

bool readChunk(unsigned char const* at, Word room, Chunk& chunk)
{
    if (room < XDataArray::kHeaderSize)
        return false;
    Word const used = read32(at + XDataArray::kUsedAt);
    Word const nameLength = at[XDataArray::kNameLengthAt];
    if (used < XDataArray::kHeaderSize + nameLength || used > room)
        return false;
    chunk.start = const_cast<unsigned char*>(at);
    chunk.used = used;
    chunk.elementSize = read32(at + XDataArray::kElementSizeAt);
    chunk.count = read32(at + XDataArray::kCountAt);
    chunk.type = read32(at + XDataArray::kTypeAt);
    chunk.data = chunk.start + XDataArray::kHeaderSize + nameLength;
    chunk.dataSize = used - XDataArray::kHeaderSize - nameLength;
    return true;
}

// Calls visit(bytes, size) for each element while it returns true. False when the elements
// do not exactly fill the chunk's data, or when visit said stop.
template<class Visit>
bool forEachElement(Chunk const& chunk, Visit&& visit)
{
    if (chunk.elementSize != 0)
    {
        if (uint64_t(chunk.elementSize) * chunk.count != chunk.dataSize)
            return false;
        for (Word i = 0; i < chunk.count; ++i)
            if (!visit(chunk.data + uint64_t(i) * chunk.elementSize, chunk.elementSize))
                return false;
        return true;
    }
    Word offset = 0;
    for (Word i = 0; i < chunk.count; ++i)
    {
        if (chunk.dataSize - offset < 4)
            return false;
        Word const length = read32(chunk.data + offset);
        if (length > chunk.dataSize - offset - 4)
            return false;
        if (!visit(chunk.data + offset + 4, length))
            return false;
        offset += 4 + length;
    }
    return offset == chunk.dataSize;
}

bool checkNestedMessage(unsigned char const* message, Word length, int depth);

// kXNoErr for a sound chunk; kXErrFailed for a used size of 0; kXErrRefused for anything
// that does not fit in room or does not add up.
XStatus checkChunk(unsigned char const* at, Word room, int depth)
{
    if (room >= XDataArray::kHeaderSize && read32(at + XDataArray::kUsedAt) == 0)
        return kXErrFailed;
    Chunk chunk;
    if (!readChunk(at, room, chunk))
        return kXErrRefused;
    bool const sound = forEachElement(chunk, [&](unsigned char const* element, Word size) {
        return chunk.type != kXMessageType || checkNestedMessage(element, size, depth + 1);
    });
    return sound ? kXNoErr : kXErrRefused;
}

// A nested message must be exactly its element: a header whose total is the element's
// length, then sound chunks filling it.
bool checkNestedMessage(unsigned char const* message, Word length, int depth)
{
    if (depth > kMaxNesting || length < kXMsgHeaderSize || read32(message + kTotalAt) != length)
        return false;
    for (Word position = kXMsgHeaderSize; position < length;)
    {
        if (checkChunk(message + position, length - position, depth) != kXNoErr)
            return false;
        position += read32(message + position + XDataArray::kUsedAt);
    }
    return true;
}

// Calls change(field) for every pointer field in the chunks at [at, at + length): the
// elements of pointer arrays and, in nested messages, their pointer slot and their own
// pointer fields. Chunks are ours (checked when read, or written by this class), but an
// array filled through AddRawData holds the caller's bytes, so this walk stops quietly at
// anything that does not fit instead of trusting it.
template<class Change>
void forEachPointerField(unsigned char* at, Word length, int depth, Change& change)
{
    for (Word position = 0; position < length;)
    {
        Chunk chunk;
        if (!readChunk(at + position, length - position, chunk))
            return;
        if (chunk.type == kXPointerType && chunk.elementSize == 4)
        {
            forEachElement(chunk, [&](unsigned char const* element, Word) {
                change(const_cast<unsigned char*>(element));
                return true;
            });
        }
        else if (chunk.type == kXMessageType && depth < kMaxNesting)
        {
            forEachElement(chunk, [&](unsigned char const* element, Word size) {
                auto* nested = const_cast<unsigned char*>(element);
                if (size >= kXMsgHeaderSize)
                {
                    change(nested + kPointerAt);
                    Word const total = std::min(read32(nested + kTotalAt), size);
                    if (total > kXMsgHeaderSize)
                        forEachPointerField(nested + kXMsgHeaderSize, total - kXMsgHeaderSize, depth + 1, change);
                }
                return true;
            });
        }
        position += chunk.used;
    }
}

// The reference to pointer in table, entering it when new; 0 for null. Throws bad_alloc.
Word tableRef(XMessagePointers& table, void* pointer)
{
    if (!pointer)
        return 0;
    auto const found = std::find(table.begin(), table.end(), pointer);
    if (found != table.end())
        return static_cast<Word>(found - table.begin()) + 1;
    table.push_back(pointer);
    return static_cast<Word>(table.size());
}

} // namespace

// ---- Writing -------------------------------------------------------------------------------

XStatus XMessage::Flatten(unsigned char* buffer, unsigned int capacity) const
{
    return flattenTo(buffer, capacity, nullptr);
}

XStatus XMessage::Flatten(unsigned char* buffer, unsigned int capacity, XMessagePointers& pointers) const
{
    pointers.clear();
    return flattenTo(buffer, capacity, &pointers);
}

// Without a table every pointer field is written as 0 (the stored form); with one, each
// field refers to the address's place in that table.
XStatus XMessage::flattenTo(unsigned char* buffer, unsigned int capacity, XMessagePointers* pointers) const
{
    if (!buffer || capacity < kXMsgHeaderSize)
        return kXErrRefused;
    try
    {
        write32(buffer + kCodeAt, m_Code);
        write32(buffer + kPointerAt, pointers ? tableRef(*pointers, m_Pointer) : 0);
        write32(buffer + kTargetAt, static_cast<Word>(m_TargetToken));
        write32(buffer + kReplyTokenAt, static_cast<Word>(m_ReplyToken));
        write32(buffer + kReplyPortAt, static_cast<Word>(m_ReplyPort));
        write32(buffer + kFlagsAt, m_Flags & ~kXMsgReplySent);

        auto remap = [&](unsigned char* field) {
            write32(field, pointers ? tableRef(*pointers, pointerAt(read32(field))) : 0);
        };
        Word position = kXMsgHeaderSize;
        for (auto it = m_Arrays.rbegin(); it != m_Arrays.rend(); ++it)
        {
            XDataArray const& array = *it;
            if (!array.IsValid())
                continue; // a slot the list left behind
            Word const used = array.Used();
            if (used > capacity - position)
                return kXErrRefused;
            std::memcpy(buffer + position, array.Block(), used);
            forEachPointerField(buffer + position, used, 0, remap);
            position += used;
        }
        write32(buffer + kTotalAt, position);
    }
    catch (std::bad_alloc const&)
    {
        return kXErrRefused;
    }
    return kXNoErr;
}

XStatus XMessage::flattenNested(XMessage const& message, std::vector<unsigned char>& bytes)
{
    uint64_t size = kXMsgHeaderSize;
    for (XDataArray const& array : message.m_Arrays)
        if (array.IsValid())
            size += array.Used();
    if (size > 0xFFFFFFFFu)
        return kXErrRefused;
    try
    {
        bytes.resize(static_cast<size_t>(size));
    }
    catch (std::bad_alloc const&)
    {
        return kXErrRefused;
    }
    return message.flattenTo(bytes.data(), static_cast<unsigned int>(size), &m_Pointers);
}

// ---- Reading -------------------------------------------------------------------------------

XStatus XMessage::UnFlatten(unsigned char const* buffer, unsigned int length)
{
    return unflattenFrom(buffer, length, nullptr);
}

XStatus XMessage::UnFlatten(unsigned char const* buffer, unsigned int length, XMessagePointers const& pointers)
{
    return unflattenFrom(buffer, length, &pointers);
}

XStatus XMessage::unflattenFrom(unsigned char const* buffer, unsigned int length, XMessagePointers const* pointers)
{
    if (!buffer || length < kXMsgHeaderSize)
        return kXErrRefused;
    XMessagePointers table;
    try
    {
        if (pointers)
            table = *pointers;
    }
    catch (std::bad_alloc const&)
    {
        return kXErrRefused;
    }

    deleteArrays();
    m_Pointers.swap(table);
    m_FlattenedSize = kXMsgHeaderSize;
    m_QueueLink = nullptr;
    m_ReplySlot = nullptr;
    m_Code = read32(buffer + kCodeAt);
    m_Pointer = pointers ? pointerAt(read32(buffer + kPointerAt)) : nullptr;
    m_TargetToken = static_cast<int32_t>(read32(buffer + kTargetAt));
    m_ReplyToken = static_cast<int32_t>(read32(buffer + kReplyTokenAt));
    m_ReplyPort = static_cast<int32_t>(read32(buffer + kReplyPortAt));
    m_Flags = read32(buffer + kFlagsAt) & ~kXMsgReplySent;

    Word const total = read32(buffer + kTotalAt);
    if (total < kXMsgHeaderSize || total > length)
        return kXErrRefused;

    // Pointer fields read without a table are addresses of another process (null here);
    // with a table, a reference past its end is null too, so that it cannot come to name
    // an address added later.
    Word const known = static_cast<Word>(m_Pointers.size());
    auto settle = [&](unsigned char* field) {
        if (!pointers || read32(field) > known)
            write32(field, 0);
    };

    Word held = kXMsgHeaderSize;
    for (Word position = kXMsgHeaderSize; position < total;)
    {
        XStatus const status = checkChunk(buffer + position, total - position, 0);
        if (status == kXErrFailed)
        {
            // The arrays read so far stay; the size counts exactly what is held.
            m_FlattenedSize = held;
            reindex();
            return kXErrFailed;
        }
        XDataArray array;
        if (status == kXNoErr)
            array = XDataArray::Adopt(buffer + position, read32(buffer + position + XDataArray::kUsedAt));
        bool adopted = array.IsValid();
        if (adopted)
        {
            forEachPointerField(array.Block(), array.Used(), 0, settle);
            try
            {
                m_Arrays.push_back(std::move(array));
            }
            catch (std::bad_alloc const&)
            {
                adopted = false;
            }
        }
        if (!adopted)
        {
            deleteArrays();
            m_FlattenedSize = kXMsgHeaderSize;
            return kXErrRefused;
        }
        Word const used = m_Arrays.back().Used();
        position += used;
        held += used;
    }
    m_FlattenedSize = total;
    reindex();
    return kXNoErr;
}

// ---- Nested messages -----------------------------------------------------------------------

XStatus XMessage::AddMessage(char const* name, XMessage const& message)
{
    if (!name)
        return kXErrRefused;
    std::vector<unsigned char> bytes;
    if (flattenNested(message, bytes) != kXNoErr)
        return kXErrRefused;
    return addElement(name, kXMessageType, bytes.data(), static_cast<uint32_t>(bytes.size()), false, 1);
}

XStatus XMessage::ReplaceMessage(char const* name, XMessage const& message, int index)
{
    if (!name)
        return kXErrRefused;
    std::vector<unsigned char> bytes;
    if (flattenNested(message, bytes) != kXNoErr)
        return kXErrRefused;
    return replaceElement(name, kXMessageType, bytes.data(), static_cast<uint32_t>(bytes.size()), false, index);
}

XStatus XMessage::FindMessage(char const* name, XMessage& message, int index) const
{
    unsigned char const* at = nullptr;
    uint32_t size = 0;
    XStatus status = kXErrFailed;
    if (findElement(name, kXMessageType, 0, index, &at, &size))
    {
        if (&message == this)
        {
            // Reading into this very message clears the arrays the bytes live in.
            std::vector<unsigned char> const bytes(at, at + size);
            XMessagePointers const table = m_Pointers;
            status = message.unflattenFrom(bytes.data(), size, &table);
        }
        else
        {
            status = message.unflattenFrom(at, size, &m_Pointers);
        }
    }
    if (status == kXNoErr)
        return kXNoErr;
    message.deleteArrays();
    message.m_FlattenedSize = kXMsgHeaderSize;
    return kXErrFailed;
}

XMessage* XMessage::GetMessage(char const* name, int index) const
{
    unsigned char const* at = nullptr;
    uint32_t size = 0;
    if (!findElement(name, kXMessageType, 0, index, &at, &size))
        return nullptr;
    auto* message = new XMessage();
    message->unflattenFrom(at, size, &m_Pointers);
    return message;
}
