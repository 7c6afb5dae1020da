/*
 * Checks XMessage's flattened byte form against hand-built buffers. Small builders write the
 * 28-byte header, chunks and length-prefixed variable elements low byte first, and FlattenStored
 * turns a message into exactly GetFlattenedSize bytes using the two-argument Flatten. The tests
 * cover the exact byte layout, which flag bits survive, how reading reverses chunk order, and
 * refusal of null, short and damaged buffers, including what the message holds afterwards. They
 * also cover every truncation of a good buffer, and pointer fields, which the stored form drops
 * but the in-process form restores from a table passed beside the bytes.
 */
#include "runtime/XMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/XString.h"
#include "tests/runtime/MessageNames.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr uint32_t kCode = 0x706D7367; // 'pmsg'

// Little builders for hand-made flattened bytes.
void Put32(Bytes& b, uint32_t v)
{
    // Writes the four bytes low byte first, so 62 becomes 62, 0, 0, 0, the order the expected
    // tables use.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

uint32_t Get32(Bytes const& b, size_t at)
{
    uint32_t v = 0;
    // Copies the four bytes in host order; memcpy avoids an unaligned read at offsets such as 24.
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The defaults give an empty message with the test code, no pointer slot and no flags, which is
// what an empty stored message flattens to.
Bytes Header(uint32_t total, uint32_t code = kCode, uint32_t pointer = 0, uint32_t flags = 0)
{
    Bytes b;
    // Seven words make the 28-byte header. The three all-ones words sit where the labelled table
    // below puts the target token, reply token and reply port, and flags end up at offset 24.
    for (uint32_t v : {total, code, pointer, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, flags})
        Put32(b, v);
    return b;
}

// A chunk whose used size is computed unless forced.
Bytes Chunk(uint32_t type, uint32_t elementSize, uint32_t count, std::string const& name, Bytes const& data,
            long forcedUsed = -1)
{
    Bytes b;
    // 26 is six 4-byte words plus the name-length byte and a zero byte, so "code" with 4 data
    // bytes gives 26 + 4 + 4 = 34. forcedUsed lets a case write a used size that disagrees with
    // the bytes actually appended.
    uint32_t const used = forcedUsed >= 0 ? static_cast<uint32_t>(forcedUsed)
                                          : static_cast<uint32_t>(26 + name.size() + data.size());
    // The first word is zero, and the allocated and used words both get the same size.
    for (uint32_t v : {0u, used, used, elementSize, count, type})
        Put32(b, v);
    // The name length fits one byte and the name is written without a terminator; the zero byte
    // follows the length, not the name.
    b.push_back(static_cast<unsigned char>(name.size()));
    b.push_back(0);
    b.insert(b.end(), name.begin(), name.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes Int32Data(uint32_t v)
{
    Bytes b;
    Put32(b, v);
    return b;
}

// Each element is preceded by its 32-bit byte length, the layout used for strings and nested
// messages; no count is written here, because the chunk header carries it.
Bytes Variable(std::vector<Bytes> const& elements)
{
    Bytes b;
    for (Bytes const& e : elements)
    {
        Put32(b, static_cast<uint32_t>(e.size()));
        b.insert(b.end(), e.begin(), e.end());
    }
    return b;
}

// A whole message from chunks, with a correct total.
Bytes Message(std::vector<Bytes> const& chunks, uint32_t code = kCode)
{
    // Starts from the 28-byte header, so one chunk for "a" with an int32 gives 28 + 31 = 59.
    size_t total = 28;
    for (Bytes const& c : chunks)
        total += c.size();
    Bytes b = Header(static_cast<uint32_t>(total), code);
    for (Bytes const& c : chunks)
        b.insert(b.end(), c.begin(), c.end());
    return b;
}

Bytes FlattenStored(XMessage const& m)
{
    // The buffer is exactly the reported size, so any write past it would land outside the vector.
    Bytes b(m.GetFlattenedSize());
    EXPECT_EQ(m.Flatten(b.data(), static_cast<unsigned int>(b.size())), kXNoErr);
    return b;
}

TEST(FlattenTest, EmptyMessageFlattensToItsHeader)
{
    // An empty message is nothing but its header, with a total of 28.
    EXPECT_EQ(FlattenStored(XMessage(kCode)), Header(28));
}

TEST(FlattenTest, OneInt32ArrayFlattensToTheKnownBytes)
{
    XMessage m(kCode);
    m.AddInt32("code", 1000000);
    Bytes const expected = {
        62, 0, 0, 0, 0x67, 0x73, 0x6D, 0x70, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, // total, code, pointer, target
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,               // reply token, port, flags
        0, 0, 0, 0, 34, 0, 0, 0, 34, 0, 0, 0, 4, 0, 0, 0,                         // link, allocated, used, size
        1, 0, 0, 0, 4, 0, 0, 0, 4, 0, 'c', 'o', 'd', 'e', 0x40, 0x42, 0x0F, 0x00, // count, type, name, value
    };
    EXPECT_EQ(FlattenStored(m), expected);
}

// The reply-sent bit must be dropped both when a message is flattened and when stored bytes are
// read back in, so each case is checked in both directions.
TEST(FlattenTest, FlagsAreWrittenWithoutTheReplySentBit)
{
    struct Case
    {
        uint32_t flags, written;
    };
    for (Case const c : {Case{kXMsgDelivered | kXMsgSourceWaiting, 0x5},
                         Case{kXMsgDelivered | kXMsgSourceWaiting | kXMsgReplySent, 0x5},
                         Case{kXMsgIsReply | kXMsgReplySent, 0x2}})
    {
        XMessage m;
        m.SetFlags(c.flags);
        EXPECT_EQ(Get32(FlattenStored(m), 24), c.written) << c.flags;
        XMessage read;
        // The read side is handed the raw flags, reply-sent bit included, at offset 24 of the
        // header.
        Bytes b = Header(28, kCode, 0, c.flags);
        EXPECT_EQ(read.UnFlatten(b.data(), static_cast<unsigned int>(b.size())), kXNoErr);
        EXPECT_EQ(read.GetFlags(), c.written) << c.flags;
    }
}

TEST(FlattenTest, HeaderOnlyBufferGivesAnEmptyMessageWithItsRouting)
{
    Bytes b = Header(28, 1234);
    // Only the low byte of the all-ones target word is changed.
    b[12] = 7; // target token 0xFFFFFF07
    XMessage m;
    m.AddInt32("old", 1);
    // The message already holds an array; the read must discard it, which IsEmpty then confirms.
    ASSERT_EQ(m.UnFlatten(b.data(), static_cast<unsigned int>(b.size())), kXNoErr);
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetCode(), 1234u);
    EXPECT_EQ(m.GetTargetToken(), static_cast<int32_t>(0xFFFFFF07));
    // The all-ones reply token word reads back as -1.
    EXPECT_EQ(m.GetReplyToken(), -1);
    EXPECT_EQ(m.GetFlattenedSize(), 28u);
}

TEST(FlattenTest, ReadingReversesTheArrayOrderSoTwoTripsRestoreIt)
{
    XMessage m;
    m.AddInt32("a", 1);
    m.AddString("b", "two");
    m.AddDouble("c", 3.0);
    Bytes const first = FlattenStored(m);
    // The first chunk begins at 28, and its name starts 26 bytes in, after six words and two
    // length bytes, so this is the first name character of the first chunk written.
    EXPECT_EQ(first[28 + 26], 'c'); // chunks written c, b, a

    XMessage once;
    ASSERT_EQ(once.UnFlatten(first.data(), static_cast<unsigned int>(first.size())), kXNoErr);
    EXPECT_EQ(NamesInOrder(once), (std::vector<std::string>{"a", "b", "c"}));
    // Reversal changes only the order, not the size.
    EXPECT_EQ(once.GetFlattenedSize(), m.GetFlattenedSize());
    EXPECT_STREQ(once.GetString("b"), "two");

    XMessage twice;
    Bytes const second = FlattenStored(once);
    ASSERT_EQ(twice.UnFlatten(second.data(), static_cast<unsigned int>(second.size())), kXNoErr);
    EXPECT_EQ(NamesInOrder(twice), (std::vector<std::string>{"c", "b", "a"}));
    // Two reversals give the original order, so the bytes of the second trip match the first
    // exactly.
    EXPECT_EQ(FlattenStored(twice), first);
}

TEST(FlattenTest, TooSmallOrNullBuffersAreRefusedWithoutWritingPastThem)
{
    XMessage m;
    m.AddInt32("a", 1);
    // A null destination is refused even when the stated size would be big enough.
    EXPECT_EQ(m.Flatten(nullptr, 100), kXErrRefused);

    Bytes guard(80, 0xEE);
    // The message needs 28 + 31 = 59 bytes, so 58 is refused, and the loop checks that nothing was
    // written at or beyond byte 58.
    EXPECT_EQ(m.Flatten(guard.data(), 58), kXErrRefused); // one byte short of the chunk
    for (size_t i = 58; i < guard.size(); ++i)
        ASSERT_EQ(guard[i], 0xEE) << i;

    XMessage empty;
    // An empty message still needs its 28-byte header.
    EXPECT_EQ(empty.Flatten(guard.data(), 27), kXErrRefused);
    EXPECT_EQ(m.Flatten(guard.data(), 59), kXNoErr);
}

// Damaged and hostile buffers: each is refused without reading past its length, and the
// message is left as the reader's contract says.
TEST(FlattenTest, DamagedBuffersAreRefused)
{
    // good is 59 bytes; nested is a separate message, later embedded as an element of an outer
    // chunk.
    Bytes const good = Message({Chunk(kXInt32Type, 4, 1, "a", Int32Data(1))});
    Bytes const nested = Message({Chunk(kXInt32Type, 4, 1, "n", Int32Data(2))});
    Bytes nestedWrongTotal = nested;
    // A nested total one larger than its own bytes.
    nestedWrongTotal[0] = static_cast<unsigned char>(nestedWrongTotal[0] + 1);
    Bytes nestedOverrun = nested;
    nestedOverrun[28 + 8] = 200; // inner chunk claims 200 bytes
    Bytes deep = Message({});
    // Each pass wraps the previous message as the single element of a nested-message chunk, giving
    // 70 levels of nesting.
    for (int level = 0; level < 70; ++level)
        deep = Message({Chunk(kXMessageType, 0, 1, "m", Variable({deep}))});

    // arraysLeft of -1 marks a buffer that must leave the message untouched. Any other value is
    // the number of arrays kept from the chunks read before the failure, after the old contents
    // were dropped.
    struct Case
    {
        char const* what;
        Bytes bytes;
        XStatus status;
        int arraysLeft;
    };
    Case const cases[] = {
        {"shorter than a header", Bytes(good.begin(), good.begin() + 27), kXErrRefused, -1},
        {"total past the buffer's end", Bytes(good.begin(), good.end() - 1), kXErrRefused, 0},
        {"total below the header size", Header(20), kXErrRefused, 0},
        {"chunk ending past the total",
         [] {
             Bytes b = Message({Chunk(kXInt32Type, 4, 1, "code", Int32Data(1))});
             // The chunk is 26 + 4 + 4 = 34 bytes and starts at 28, so it ends at 62, past the
             // stated total of 40.
             b[0] = 40;
             return b;
         }(),
         kXErrRefused, 0},
        {"first chunk of used size 0", Message({Chunk(kXInt32Type, 4, 1, "a", Int32Data(1), 0)}), kXErrFailed, 0},
        {"later chunk of used size 0",
         Message({Chunk(kXInt32Type, 4, 1, "a", Int32Data(1)), Chunk(kXInt32Type, 4, 1, "b", Int32Data(1), 0)}),
         kXErrFailed, 1},
        {"used size below its header", Message({Chunk(kXInt32Type, 4, 1, "a", Int32Data(1), 20)}), kXErrRefused, 0},
        {"name longer than the chunk", Message({Chunk(kXInt32Type, 4, 1, "abcd", {}, 28)}), kXErrRefused, 0},
        {"chunk header cut by the total", Message({Bytes(20, 1)}), kXErrRefused, 0},
        {"element count beyond the data", Message({Chunk(kXInt32Type, 4, 0x40000001, "a", Int32Data(1))}),
         kXErrRefused, 0},
        {"fewer elements than the data holds", Message({Chunk(kXInt32Type, 4, 0, "a", Int32Data(1))}), kXErrRefused,
         0},
        {"variable element longer than the chunk",
         Message({Chunk(kXStringType, 0, 1, "s", [] {
             Bytes b;
             Put32(b, 1000);
             b.push_back('x');
             return b;
         }())}),
         kXErrRefused, 0},
        {"more variable elements counted than stored",
         Message({Chunk(kXStringType, 0, 3, "s", Variable({{'a', 0}}))}), kXErrRefused, 0},
        {"huge variable count", Message({Chunk(kXStringType, 0, 0xFFFFFFFF, "s", Variable({{'a', 0}}))}),
         kXErrRefused, 0},
        {"nested message whose total disagrees",
         Message({Chunk(kXMessageType, 0, 1, "m", Variable({nestedWrongTotal}))}), kXErrRefused, 0},
        {"nested chunk running past its message",
         Message({Chunk(kXMessageType, 0, 1, "m", Variable({nestedOverrun}))}), kXErrRefused, 0},
        {"nested message shorter than a header", Message({Chunk(kXMessageType, 0, 1, "m", Variable({Bytes(10, 0)}))}),
         kXErrRefused, 0},
        {"nesting beyond any real message", deep, kXErrRefused, 0},
    };
    // Each case starts from a message with code 99 and one array, so both leftover contents and a
    // changed code can be seen.
    for (Case const& c : cases)
    {
        XMessage m(99);
        m.AddInt32("before", 1);
        // The heap copy is exactly the bytes given, so a read past them is caught.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[c.bytes.size()]);
        std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());
        EXPECT_EQ(m.UnFlatten(exact.get(), static_cast<unsigned int>(c.bytes.size())), c.status) << c.what;
        // Only the buffer shorter than a header keeps the old code and array.
        if (c.arraysLeft < 0)
        {
            EXPECT_EQ(m.GetCode(), 99u) << c.what; // untouched
            EXPECT_EQ(m.GetInt32("before"), 1) << c.what;
            continue;
        }
        // Every other case has already taken the header's code and dropped the old array; chunks
        // read before the failing one remain.
        EXPECT_EQ(m.CountNames(kXAnyType), c.arraysLeft) << c.what;
        EXPECT_EQ(m.GetCode(), kCode) << c.what;
        // Whatever is left flattens to bytes that read back whole.
        Bytes again = FlattenStored(m);
        EXPECT_EQ(Get32(again, 0), again.size()) << c.what;
        XMessage reread;
        EXPECT_EQ(reread.UnFlatten(again.data(), static_cast<unsigned int>(again.size())), kXNoErr) << c.what;
    }
    XMessage m(99);
    // A null source is refused without touching the message.
    EXPECT_EQ(m.UnFlatten(nullptr, 100), kXErrRefused);
    EXPECT_EQ(m.GetCode(), 99u);

    // Nesting as deep as real messages go still reads.
    Bytes ordinary = Message({});
    // Sixty levels must still read, so whatever depth limit causes the 70-level refusal lies above
    // 60.
    for (int level = 0; level < 60; ++level)
        ordinary = Message({Chunk(kXMessageType, 0, 1, "m", Variable({ordinary}))});
    EXPECT_EQ(m.UnFlatten(ordinary.data(), static_cast<unsigned int>(ordinary.size())), kXNoErr);
}

TEST(FlattenTest, EveryTruncationOfAGoodBufferIsRefused)
{
    // The nested message, the int64 and the two strings put cut points inside the outer header,
    // the chunk headers, the nested message's bytes and the variable-length elements.
    XMessage inner(5);
    inner.AddString("s", "inner text");
    XMessage m(kCode);
    m.AddMessage("m", inner);
    m.AddInt64("i", 64);
    m.AddString("s", "outer");
    Bytes const full = FlattenStored(m);
    for (size_t length = 0; length < full.size(); ++length)
    {
        // At least one byte is allocated even for length 0, while only length bytes are copied and
        // passed.
        std::unique_ptr<unsigned char[]> cut(new unsigned char[length ? length : 1]);
        std::memcpy(cut.get(), full.data(), length);
        XMessage read;
        EXPECT_EQ(read.UnFlatten(cut.get(), static_cast<unsigned int>(length)), kXErrRefused) << length;
        // A refused read leaves nothing behind, whatever the length at which the bytes stop.
        EXPECT_TRUE(read.IsEmpty()) << length;
    }
    XMessage read;
    EXPECT_EQ(read.UnFlatten(full.data(), static_cast<unsigned int>(full.size())), kXNoErr);
    std::unique_ptr<XMessage> got(read.GetMessage("m"));
    EXPECT_STREQ(got->GetString("s"), "inner text");
}

TEST(FlattenTest, StoredFormCarriesNoAddresses)
{
    int a = 0, b = 0;
    XMessage inner(1);
    // Pointers are set at both levels, as the slot and as a field, so the test sees whether
    // addresses leak from either level or from the nested message.
    inner.SetPointerSlot(&a);
    inner.AddPointer("p", &b);
    XMessage m(kCode);
    m.SetPointerSlot(&a);
    m.AddPointer("p", &a);
    m.AddMessage("inner", inner);
    Bytes const stored = FlattenStored(m);

    // Expected: the same message built without pointers, byte for byte.
    XMessage plainInner(1);
    // A null pointer field is what the stored form must match byte for byte.
    plainInner.AddPointer("p", nullptr);
    XMessage plain(kCode);
    plain.AddPointer("p", nullptr);
    plain.AddMessage("inner", plainInner);
    EXPECT_EQ(stored, FlattenStored(plain));

    XMessage read;
    ASSERT_EQ(read.UnFlatten(stored.data(), static_cast<unsigned int>(stored.size())), kXNoErr);
    // Read back from the stored form, the slot and the pointer fields are null at both levels.
    EXPECT_EQ(read.GetPointerSlot(), nullptr);
    EXPECT_EQ(read.GetPointer("p"), nullptr);
    std::unique_ptr<XMessage> readInner(read.GetMessage("inner"));
    EXPECT_EQ(readInner->GetPointerSlot(), nullptr);
    EXPECT_EQ(readInner->GetPointer("p"), nullptr);
}

TEST(FlattenTest, StoredPointerFieldsFromAnotherProcessReadAsNull)
{
    // Two 4-byte pointer elements with nonzero values, as another process might have stored them.
    Bytes b = Message({Chunk(kXPointerType, 4, 2, "p", [] {
        Bytes d;
        Put32(d, 0x1234);
        Put32(d, 1);
        return d;
    }())});
    b[8] = 0x78; // pointer slot 0x78
    XMessage m;
    ASSERT_EQ(m.UnFlatten(b.data(), static_cast<unsigned int>(b.size())), kXNoErr);
    EXPECT_EQ(m.GetPointerSlot(), nullptr);
    EXPECT_EQ(m.GetPointer("p", 0), nullptr);
    EXPECT_EQ(m.GetPointer("p", 1), nullptr);
    // Pointers added afterwards are not reached through the stale fields.
    int later = 0;
    m.AddPointer("q", &later);
    // The new "q" field does not change what the stale index 1 of "p" reads as.
    EXPECT_EQ(m.GetPointer("p", 1), nullptr);
    EXPECT_EQ(m.GetPointer("q"), &later);
}

TEST(FlattenTest, InProcessFormCarriesFullAddressesBesideTheBytes)
{
    int a = 0, b = 0, c = 0;
    XMessage inner(1);
    inner.SetPointerSlot(&c);
    inner.AddPointer("p", &b);
    XMessage m(kCode);
    m.SetPointerSlot(&a);
    m.AddPointer("p", &a);
    m.AddPointer("p", nullptr);
    m.AddPointer("p", &b);
    m.AddMessage("inner", inner);

    Bytes bytes(m.GetFlattenedSize());
    // The table starts with two stale entries, so a size of three after the call shows it was
    // replaced rather than extended.
    XMessagePointers pointers{&c, &c}; // replaced, not appended to
    ASSERT_EQ(m.Flatten(bytes.data(), static_cast<unsigned int>(bytes.size()), pointers), kXNoErr);
    // There are three entries for the five non-null pointer values, which point at only the three
    // addresses a, b and c.
    EXPECT_EQ(pointers.size(), 3u);
    // The pointers travel in the table, so the in-process bytes are exactly as long as the stored
    // form.
    EXPECT_EQ(bytes.size(), FlattenStored(m).size());

    XMessage read;
    ASSERT_EQ(read.UnFlatten(bytes.data(), static_cast<unsigned int>(bytes.size()), pointers), kXNoErr);
    EXPECT_EQ(read.GetPointerSlot(), &a);
    EXPECT_EQ(read.GetPointer("p", 0), &a);
    // The null element stays null after the round trip.
    EXPECT_EQ(read.GetPointer("p", 1), nullptr);
    EXPECT_EQ(read.GetPointer("p", 2), &b);
    std::unique_ptr<XMessage> readInner(read.GetMessage("inner"));
    EXPECT_EQ(readInner->GetPointerSlot(), &c);
    EXPECT_EQ(readInner->GetPointer("p"), &b);

    // References beyond the table that came with the bytes are null.
    XMessage shortTable;
    // A one-entry table restores only what refers to its first entry; element 2 of "p" refers
    // beyond it and reads as null.
    ASSERT_EQ(shortTable.UnFlatten(bytes.data(), static_cast<unsigned int>(bytes.size()), XMessagePointers{&a}),
              kXNoErr);
    EXPECT_EQ(shortTable.GetPointer("p", 0), &a);
    EXPECT_EQ(shortTable.GetPointer("p", 2), nullptr);
}

TEST(FlattenTest, DamagedElementsInASoundChunkAreNotReadAsText)
{
    // The element holds two bytes with no terminator. The chunk itself is sound, so the read
    // succeeds, but the element must not be treated as a C string.
    Bytes const b = Message({Chunk(kXStringType, 0, 1, "s", Variable({{'a', 'b'}}))}); // no NUL
    XMessage m;
    ASSERT_EQ(m.UnFlatten(b.data(), static_cast<unsigned int>(b.size())), kXNoErr);
    char const* text = nullptr;
    EXPECT_EQ(m.FindString("s", &text), kXErrFailed);
    // GetString falls back to an empty string when FindString fails.
    EXPECT_STREQ(m.GetString("s"), "");
}

} // namespace
