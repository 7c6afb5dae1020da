#pragma once
// XMessage: the system's one message type. A 32-bit code, a few routing fields and any
// number of named, typed data arrays; messages are posted between loopers, answered,
// nested inside other messages and stored as the system preferences. Each array is held
// in memory exactly as its chunk of the flattened form, so flattening is a chain of block
// copies and unflattening adopts blocks without parsing elements.
//
// Pointers. The stored form has 4-byte pointer fields (the pointer slot in the header and
// the elements of pointer arrays), and a 64-bit process cannot put an address there. So
// inside a message every pointer field holds a reference, counted from 1 (0 = null), into
// the message's pointer table, which holds the full addresses; nested messages share the
// table of the message that holds them.
//  - The stored form (Flatten/UnFlatten without a table: preferences, anything written
//    out) carries 0 in every pointer field, and pointers read from stored bytes are null;
//    an address never reaches stored bytes and stored bytes never make an address.
//  - The in-process form (the overloads with an XMessagePointers table: what a port
//    carries from one looper to another) writes the same bytes, with pointer fields
//    referring into the table that travels beside them.
// Both forms are byte-for-byte the format below; only the meaning of pointer fields
// differs.

#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/XTypes.h"
#include "foundation/XValueTypes.h"
#include "runtime/XDataArray.h"

class XString;
class XParam;
class XHandler;
class XMessenger;

// Type codes of data arrays, as stored in the flattened form.
enum XTypeCode : uint32_t
{
    kXAnyType = 0, // look-ups only: matches an array of any type
    kXBoolType = 1,
    kXInt8Type = 2,
    kXInt16Type = 3,
    kXInt32Type = 4,
    kXInt64Type = 5,
    kXFloatType = 6,
    kXDoubleType = 7,
    kXMessageType = 8,
    kXPointerType = 9,
    kXRectType = 10,
    kXPointType = 11,
    kXColorType = 12,
    kXStringType = 13,
    kXRawType = 14,
};

// Message flags.
constexpr uint32_t kXMsgSourceWaiting = 0x1;   // the sender waits for a reply
constexpr uint32_t kXMsgIsReply = 0x2;
constexpr uint32_t kXMsgDelivered = 0x4;       // came through a port
constexpr uint32_t kXMsgReplySent = 0x10000;   // the one reply has been sent; never flattened

// Size of the flattened header, and so of a message without arrays.
constexpr uint32_t kXMsgHeaderSize = 28;

// The empty reply: what a sender receives for a message destroyed unanswered.
constexpr unsigned int kXMsgEmptyReply = 20000017;

// Full addresses that travel beside in-process flattened bytes (see the top of this file).
using XMessagePointers = std::vector<void*>;

class XMessage
{
public:
    explicit XMessage(unsigned int code = 0);
    XMessage(unsigned int code, XParam* param); // a parameter notice: the parameter in the pointer slot
    XMessage(XMessage const& other);
    XMessage& operator=(XMessage const& other);
    // A message destroyed while its sender still waits for it (posted, sender waiting, not
    // answered) first answers it with the empty reply, so that the sender is released.
    ~XMessage();

    // ---- Routing fields -----------------------------------------------------------------
    unsigned int GetCode() const { return m_Code; }
    void SetCode(unsigned int code) { m_Code = code; }
    void* GetPointerSlot() const { return m_Pointer; }
    void SetPointerSlot(void* pointer) { m_Pointer = pointer; }
    int32_t GetTargetToken() const { return m_TargetToken; }
    void SetTargetToken(int32_t token) { m_TargetToken = token; }
    int32_t GetReplyToken() const { return m_ReplyToken; }
    void SetReplyToken(int32_t token) { m_ReplyToken = token; }
    int32_t GetReplyPort() const { return m_ReplyPort; }
    void SetReplyPort(int32_t port) { m_ReplyPort = port; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    // The next message in a looper's queue; a message is in at most one queue.
    XMessage* GetQueueLink() const { return m_QueueLink; }
    void SetQueueLink(XMessage* next) { m_QueueLink = next; }
    // Set only for a synchronous send handled on the sender's own thread: the reply is
    // copied straight into this message.
    XMessage* GetReplySlot() const { return m_ReplySlot; }
    void SetReplySlot(XMessage* reply) { m_ReplySlot = reply; }

    // ---- Adding: 0, or -1 for a null name or value, a name over 255 bytes, an existing
    // array of that name and type with another element size, or exhausted memory --------
    XStatus AddBool(char const* name, bool value);
    XStatus AddInt8(char const* name, signed char value);
    XStatus AddInt16(char const* name, short value);
    XStatus AddInt32(char const* name, int value);
    XStatus AddInt64(char const* name, long long value);
    XStatus AddFloat(char const* name, float value);
    XStatus AddDouble(char const* name, double value);
    XStatus AddPointer(char const* name, void const* pointer); // null is a valid value
    XStatus AddRect(char const* name, XRect const& rect);
    XStatus AddPoint(char const* name, XPoint const& point);
    XStatus AddColor(char const* name, XRGB const& color);
    XStatus AddColor(char const* name, unsigned char r, unsigned char g, unsigned char b);
    XStatus AddString(char const* name, char const* text);
    XStatus AddMessage(char const* name, XMessage const& message);
    // One element of size bytes; fixedSize and reserveCount matter only when the array is
    // created (reserveCount elements of room; one element is added whatever it says).
    XStatus AddRawData(char const* name, XTypeCode type, void const* data, unsigned int size,
                       bool fixedSize = true, int reserveCount = 1);

    // ---- Finding: 0, or 0x80000001 when the array or index is missing (output unchanged)
    XStatus FindBool(char const* name, bool* value, int index = 0) const;
    XStatus FindInt8(char const* name, signed char* value, int index = 0) const;
    XStatus FindInt16(char const* name, short* value, int index = 0) const;
    XStatus FindInt32(char const* name, int* value, int index = 0) const;
    XStatus FindInt64(char const* name, long long* value, int index = 0) const;
    XStatus FindFloat(char const* name, float* value, int index = 0) const;
    XStatus FindDouble(char const* name, double* value, int index = 0) const;
    XStatus FindPointer(char const* name, void** pointer, int index = 0) const;
    XStatus FindRect(char const* name, XRect& rect, int index = 0) const;
    XStatus FindPoint(char const* name, XPoint& point, int index = 0) const; // missing: (0, 0)
    XStatus FindColor(char const* name, XRGB& color, int index = 0) const;
    // The text inside the message; valid until the array changes or the message goes.
    XStatus FindString(char const* name, char const** text, int index = 0) const;
    // Missing or malformed: the output loses its arrays (flattened size 28).
    XStatus FindMessage(char const* name, XMessage& message, int index = 0) const;
    XStatus FindRawData(char const* name, XTypeCode type, void const** data, unsigned int* size,
                        int index = 0) const;

    // ---- Getting: the value, or the default when missing --------------------------------
    bool GetBool(char const* name, int index = 0) const;
    signed char GetInt8(char const* name, int index = 0) const;
    short GetInt16(char const* name, int index = 0) const;
    int GetInt32(char const* name, int index = 0) const;
    long long GetInt64(char const* name, int index = 0) const;
    float GetFloat(char const* name, int index = 0) const;
    double GetDouble(char const* name, int index = 0) const;
    void* GetPointer(char const* name, int index = 0) const;
    char const* GetString(char const* name, int index = 0) const; // "" when missing
    XPoint GetPoint(char const* name, int index = 0) const;
    XRect GetRect(char const* name, int index = 0) const;
    XRGB GetColor(char const* name, int index = 0) const;           // opaque black when missing
    // A new message the caller deletes, or null when missing.
    XMessage* GetMessage(char const* name, int index = 0) const;

    // ---- Replacing: the element at index of the array of that name and type is
    // overwritten; without such an element the value is appended as by Add -------------
    XStatus ReplaceBool(char const* name, bool value, int index = 0);
    XStatus ReplaceInt8(char const* name, signed char value, int index = 0);
    XStatus ReplaceInt16(char const* name, short value, int index = 0);
    XStatus ReplaceInt32(char const* name, int value, int index = 0);
    XStatus ReplaceInt64(char const* name, long long value, int index = 0);
    XStatus ReplaceFloat(char const* name, float value, int index = 0);
    XStatus ReplaceDouble(char const* name, double value, int index = 0);
    XStatus ReplacePointer(char const* name, void const* pointer, int index = 0);
    XStatus ReplaceRect(char const* name, XRect const& rect, int index = 0);
    XStatus ReplacePoint(char const* name, XPoint const& point, int index = 0);
    XStatus ReplaceColor(char const* name, XRGB const& color, int index = 0);
    // Keeps the message's place in its array.
    XStatus ReplaceMessage(char const* name, XMessage const& message, int index = 0);
    XStatus ReplaceRawData(char const* name, XTypeCode type, void const* data, unsigned int size,
                           int index = 0);
    // Removes the element at index from the first array of that name (any type) and appends
    // the text to the string array: the replaced string moves to the end. -1 when the named
    // array has no such index, or for a null name or text.
    XStatus ReplaceString(char const* name, char const* text, int index = 0);

    // ---- Removing and inspecting --------------------------------------------------------
    XStatus RemoveName(char const* name);           // first array of that name; -1 when none
    XStatus RemoveData(char const* name, int index); // 0 without such array; -1 past the end
    void Clear();
    XStatus MakeEmpty();
    bool IsEmpty() const { return m_Arrays.size() == m_Holes; }
    int CountNames(XTypeCode type) const;
    void GetName(XTypeCode type, unsigned int index, XString& name) const;
    // Count of the index-th array of that type; past the last, the number of such arrays.
    int GetArraySize(XTypeCode type, unsigned int index) const;
    int GetArraySize(XTypeCode type, int index) const { return GetArraySize(type, static_cast<unsigned int>(index)); }
    int GetArraySize(XTypeCode type, char const* name) const;

    uint32_t GetFlattenedSize() const { return m_FlattenedSize; }
    bool IsFlat() const { return m_IsFlat; }
    bool WasDelivered() const { return (m_Flags & kXMsgDelivered) != 0; }
    bool IsReply() const { return (m_Flags & kXMsgIsReply) != 0; }
    bool IsSourceWaiting() const
    {
        return (m_Flags & (kXMsgDelivered | kXMsgSourceWaiting)) == (kXMsgDelivered | kXMsgSourceWaiting)
            && (m_Flags & kXMsgReplySent) == 0;
    }
    bool IsSourceRemote() const { return false; }

    // ---- Flattened form -----------------------------------------------------------------
    // Stored form: 0, or -1 for a null buffer or when the next chunk would not fit (the
    // header words may already be written). Size the buffer from GetFlattenedSize().
    XStatus Flatten(unsigned char* buffer, unsigned int capacity) const;
    // In-process form: pointers is replaced by the addresses the bytes refer to.
    XStatus Flatten(unsigned char* buffer, unsigned int capacity, XMessagePointers& pointers) const;
    // Replaces the contents with the flattened message in buffer[0, length). Nothing is read
    // past length or past the header's total. 0; -1 for a null or short buffer (message
    // unchanged), or for a total, chunk, name or element that does not fit (the message then
    // has the header's fields and no arrays); 0x80000001 for a chunk of used size 0 (the
    // arrays read before it stay).
    XStatus UnFlatten(unsigned char const* buffer, unsigned int length);
    // In-process form: pointer fields refer into pointers; one past its end reads as null.
    XStatus UnFlatten(unsigned char const* buffer, unsigned int length, XMessagePointers const& pointers);

    // ---- Posting and reading through ports ----------------------------------------------
    // Stores the routing values, flattens with the posted flag (and the waiting flag when
    // replyPort is not -1; never the replied flag) and writes the bytes to the port. The
    // message's own flags are restored afterwards. 0, or 0x80000001 when flattening or
    // writing fails.
    XStatus Post(int32_t port, int32_t targetToken, int32_t replyPort, int32_t replyToken);
    // Replaces this message with the port's next one. 0, or 0x80000001 on time-out, a
    // vanished port or malformed bytes.
    XStatus ReadPort(int32_t port, unsigned int timeoutMs);

    // ---- Replies ------------------------------------------------------------------------
    XMessenger ReturnAddress() const; // aimed at the reply port and reply token
    // Reply port and token from the handler's looper and token; both -1 without one.
    void SetReplyHandler(XHandler* handler);
    // Answers this message once. A same-thread synchronous send gets the reply copied into
    // its reply slot (null empties it). Otherwise the message must have been posted by a
    // waiting sender and not answered yet (else -1); the reply, marked as a reply, is
    // posted to the reply address with replyTo's looper port and token as its own.
    XStatus SendReply(XMessage* reply, XHandler* replyTo = nullptr, unsigned int timeout = 0);
    // Answers this message once and, when answer is given, waits for the answer to the
    // reply (the reply is not marked as a reply on this route). The time-outs are not used.
    XStatus SendReply(XMessage* reply, XMessage* answer, unsigned int sendTimeout, unsigned int replyTimeout);
    XStatus SendReply(unsigned int code, XHandler* replyTo);
    XStatus SendReply(unsigned int code, XMessage* answer);

private:
    struct Ranks;

    int findArray(char const* name, XTypeCode type) const;   // slot in m_Arrays, -1 when none
    int findArrayAt(XTypeCode type, unsigned int index) const;
    int lastSlot() const { return static_cast<int>(m_Arrays.size()) - 1; }
    size_t liveCount() const { return m_Arrays.size() - m_Holes; }
    void indexNewest();  // after a push_back of a new array
    void reindex();      // builds the index anew; none below kIndexFrom arrays
    void unindex(int slot);
    Ranks const* ranks() const; // null for a message without an index, or without memory
    void dropRanks();
    void rankAppended();
    void rankHole(int slot);
    XStatus addElement(char const* name, XTypeCode type, void const* data, uint32_t size, bool fixedSize,
                       int reserveCount);
    XStatus replaceElement(char const* name, XTypeCode type, void const* data, uint32_t size, bool fixedSize,
                           int index);
    bool findElement(char const* name, XTypeCode type, uint32_t size, int index, unsigned char const** data,
                     uint32_t* elementSize = nullptr) const;
    bool roomToMove();
    void moveToFront(int position);
    void removeArray(int position);
    void compactIfSparse();
    void deleteArrays();
    uint32_t pointerRef(void const* pointer);
    void* pointerAt(uint32_t ref) const;

    XStatus flattenTo(unsigned char* buffer, unsigned int capacity, XMessagePointers* pointers) const;
    XStatus unflattenFrom(unsigned char const* buffer, unsigned int length, XMessagePointers const* pointers);
    // The nested form of message for an element of this one: its pointer fields refer into
    // this message's table.
    XStatus flattenNested(XMessage const& message, std::vector<unsigned char>& bytes);
    void releaseSender(); // the empty reply, when the sender still waits

    unsigned int m_Code = 0;
    void* m_Pointer = nullptr;
    int32_t m_TargetToken = -1;
    int32_t m_ReplyToken = -1;
    int32_t m_ReplyPort = -1;
    uint32_t m_Flags = 0;
    uint32_t m_FlattenedSize = kXMsgHeaderSize;
    bool m_IsFlat = false;
    // The list held back to front: the last live slot is the front of the list (the array
    // most recently created or grown), so that creating, growing and reading chunks append.
    // An array that grows or goes leaves an empty slot (a hole) behind instead of shifting
    // the slots above it; the holes are squeezed out once they outnumber the arrays.
    std::vector<XDataArray> m_Arrays;
    size_t m_Holes = 0;
    // Finds arrays by name once a message has many: open addressing on a hash of the name
    // ignoring ASCII case, each entry a slot + 1 (0 = free). Empty below kIndexFrom arrays,
    // or when memory for it ran out; then names are found by walking the list.
    std::vector<uint32_t> m_Index;
    // Beside the index: the arrays counted by slot, in all and per type, so that the i-th
    // array of a type in list order is found without walking the list. Made when first
    // asked for (several threads may read one message) and kept up to date from then on;
    // dropped with the index, and when the index is made anew.
    mutable std::atomic<Ranks*> m_Ranks{nullptr};
    XMessage* m_QueueLink = nullptr;
    XMessage* m_ReplySlot = nullptr;
    XMessagePointers m_Pointers;      // what the pointer fields of the arrays refer to
};
