/*
 * Tests the binary streams behind IDataIO: how each value is encoded under the byte-order flag,
 * how the fixed-order helpers ignore that flag, how values read back, what readers leave behind on
 * short or damaged input, and the seek, size and access rules of MemoryDataIO over fixed bytes and
 * XMemoryIO over a growable XMemory. Writing tests go through written(), which runs a writer on a
 * fresh growable stream and hands back the bytes. Reading tests go through Source, which keeps its
 * bytes alive for the reader. Most tests walk a table of cases and tag each failure with the
 * case's name or numbers.
 */
#include <gtest/gtest.h>

#include "foundation/IDataIO.h"
#include "foundation/XMemory.h"
#include "foundation/XString.h"
#include "foundation/XValueTypes.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// Copies the used bytes of a block into a vector, so expectations can be written as brace lists
// and compared with EXPECT_EQ.
Bytes contents(XMemory const& block)
{
    auto const* p = static_cast<unsigned char const*>(block.GetData());
    return Bytes(p, p + block.GetSize());
}

// Runs a writer on a fresh growable stream with the given byte-order flag.
Bytes written(int32_t byteOrder, std::function<void(IDataIO&)> const& write)
{
    // The block is declared before the stream that writes into it, so the stream is destroyed
    // first and never outlives its block.
    XMemory block;
    XMemoryIO io(block, kAccessWrite);
    io.SetByteOrder(byteOrder);
    write(io);
    // Checked inside the helper, so a write that fails fails the calling test even when its bytes
    // happen to match.
    EXPECT_EQ(io.GetStatus(), kXNoErr);
    return contents(block);
}

// A reading stream over a copy of the given bytes, kept alive by the fixture.
struct Source
{
    // bytes is declared before io, so the vector is built before io takes its data pointer.
    // Swapping the two members would hand io a pointer into a vector not yet constructed.
    explicit Source(Bytes b) : bytes(std::move(b)), io(bytes.data(), bytes.size()) {}
    Bytes bytes;
    MemoryDataIO io;
};

// The bit pattern is compared rather than the float, because the all-ones pattern the short-read
// tests expect is a NaN and would never compare equal to itself.
uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

uint64_t bitsOf(double d)
{
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}
} // namespace

// ---- Encodings ----------------------------------------------------------------------------

TEST(StreamEncoding, ValuesFollowTheByteOrderFlag)
{
    // Each case holds the bytes expected with the flag at 1 (little) and at 0 (big). For example,
    // short 0x0102 gives {2, 1} and {1, 2}. Single bytes, bools and XRGB come out the same either
    // way.
    struct Case
    {
        char const* what;
        std::function<void(IDataIO&)> write;
        Bytes little, big;
    };
    // Pointer texts and XString carry a 32-bit length that counts the terminator: "ab" gives 3 and
    // then 'a', 'b', 0. A null text writes only a zero length, while an empty text writes length 1
    // and one zero byte. In XRect the fourth field 0x01000000 shows its order: {0, 0, 0, 1}
    // little, {1, 0, 0, 0} big.
    Case const cases[] = {
        {"bool", [](IDataIO& s) { s << true << false; }, {1, 0}, {1, 0}},
        {"signed char", [](IDataIO& s) { s << static_cast<signed char>(-2); }, {0xFE}, {0xFE}},
        {"short", [](IDataIO& s) { s << short(0x0102); }, {2, 1}, {1, 2}},
        {"int", [](IDataIO& s) { s << 0x01020304; }, {4, 3, 2, 1}, {1, 2, 3, 4}},
        {"long long", [](IDataIO& s) { s << 0x0102030405060708LL; },
         {8, 7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"float", [](IDataIO& s) { s << 1.0f; }, {0, 0, 0x80, 0x3F}, {0x3F, 0x80, 0, 0}},
        {"double", [](IDataIO& s) { s << -2.0; },
         {0, 0, 0, 0, 0, 0, 0, 0xC0}, {0xC0, 0, 0, 0, 0, 0, 0, 0}},
        {"text", [](IDataIO& s) { s << "ab"; }, {3, 0, 0, 0, 'a', 'b', 0}, {0, 0, 0, 3, 'a', 'b', 0}},
        {"null text", [](IDataIO& s) { s << static_cast<char const*>(nullptr); }, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"empty text", [](IDataIO& s) { s << ""; }, {1, 0, 0, 0, 0}, {0, 0, 0, 1, 0}},
        {"XString", [](IDataIO& s) { s << XString("ab"); },
         {3, 0, 0, 0, 'a', 'b', 0}, {0, 0, 0, 3, 'a', 'b', 0}},
        {"empty XString", [](IDataIO& s) { s << XString(); }, {1, 0, 0, 0, 0}, {0, 0, 0, 1, 0}},
        {"XRGB", [](IDataIO& s) { s << XRGB(1, 2, 3, 4); }, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"XPoint", [](IDataIO& s) { s << XPoint(1, -1); },
         {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"XRect", [](IDataIO& s) { s << XRect(1, 2, 3, 0x01000000); },
         {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 1},
         {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 1, 0, 0, 0}},
        {"XDoublePoint", [](IDataIO& s) { s << XDoublePoint(1.0, -2.0); },
         {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0},
         {0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(written(1, c.write), c.little) << c.what;
        EXPECT_EQ(written(0, c.write), c.big) << c.what;
        // Only the value 1 selects little-endian, so 2 has to match the big-endian bytes.
        EXPECT_EQ(written(2, c.write), c.big) << c.what << " (any flag but 1 is big-endian)";
    }
}

TEST(StreamEncoding, FixedOrderHelpersIgnoreTheFlag)
{
    struct Case
    {
        char const* what;
        std::function<void(IDataIO&)> write;
        Bytes expected;
    };
    // WriteString writes a 16-bit little-endian length with no terminator: "ab" gives {2, 0, 'a',
    // 'b'} and "" gives {0, 0}.
    Case const cases[] = {
        {"WriteByte", [](IDataIO& s) { s.WriteByte(-1); }, {0xFF}},
        {"WriteLE16", [](IDataIO& s) { s.WriteLE16(0x0102); }, {2, 1}},
        {"WriteLE32", [](IDataIO& s) { s.WriteLE32(0x01020304); }, {4, 3, 2, 1}},
        {"WriteLE64", [](IDataIO& s) { s.WriteLE64(0x0102030405060708ULL); }, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"WriteFloatLE", [](IDataIO& s) { s.WriteFloatLE(1.0f); }, {0, 0, 0x80, 0x3F}},
        {"WriteDoubleLE", [](IDataIO& s) { s.WriteDoubleLE(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"WriteBE16", [](IDataIO& s) { s.WriteBE16(0x0102); }, {1, 2}},
        {"WriteBE32", [](IDataIO& s) { s.WriteBE32(0x01020304); }, {1, 2, 3, 4}},
        {"WriteBE64", [](IDataIO& s) { s.WriteBE64(0x0102030405060708ULL); }, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"WriteFloatBE", [](IDataIO& s) { s.WriteFloatBE(1.0f); }, {0x3F, 0x80, 0, 0}},
        {"WriteDoubleBE", [](IDataIO& s) { s.WriteDoubleBE(1.0); }, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"WriteString", [](IDataIO& s) { s.WriteString("ab"); }, {2, 0, 'a', 'b'}},
        {"WriteString empty", [](IDataIO& s) { s.WriteString(""); }, {0, 0}},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(written(1, c.write), c.expected) << c.what;
        // Both flags must give the same bytes, which shows the helpers never consult the flag.
        EXPECT_EQ(written(0, c.write), c.expected) << c.what;
    }
}

TEST(StreamEncoding, ShortTextsThatTheirSixteenBitLengthCannotCountAreRefused)
{
    struct Case { size_t length; XStatus status; };
    // 65535 is the largest count 16 bits can hold; 65536 and anything beyond must be refused with
    // kXErrBadArg.
    Case const cases[] = {
        {65535, kXNoErr},
        {65536, kXErrBadArg},
        {65537, kXErrBadArg},
        {200000, kXErrBadArg},
    };
    for (Case const& c : cases)
    {
        std::string const text(c.length, 'x');
        XMemory block;
        XMemoryIO out(block, kAccessWrite);
        out.WriteString(text.c_str());
        EXPECT_EQ(out.GetStatus(), c.status) << c.length;
        if (c.status != kXNoErr)
        {
            // A refused text leaves the block at size 0, so neither a length nor part of the text
            // is written.
            EXPECT_EQ(block.GetSize(), 0) << c.length << ": nothing of a refused text is written";
            continue;
        }
        Bytes const bytes = contents(block);
        ASSERT_EQ(bytes.size(), c.length + 2);
        // Rebuilds the little-endian length from its two bytes: for 65535 that is 0xFF | 0xFF <<
        // 8.
        EXPECT_EQ(bytes[0] | bytes[1] << 8, int(c.length));
        XMemoryIO in(block, kAccessRead);
        XString back;
        in.ReadString(back);
        EXPECT_EQ(std::string(back.CStr()), text);
    }
}

TEST(StreamRoundTrip, EveryValueReadsBackInBothByteOrders)
{
    // Runs once little-endian and once big-endian, with the same flag set for writing and for
    // reading.
    for (int32_t order : {1, 0})
    {
        XMemory block;
        {
            // The writer lives in its own scope, so it is finished before the reader opens the
            // same block.
            XMemoryIO out(block, kAccessWrite);
            out.SetByteOrder(order);
            out << true << static_cast<signed char>(-5) << short(-300) << -70000 << -(1LL << 40) << 2.5f
                << -0.125 << "text" << XString("more") << XRGB(9, 8, 7, 6) << XPoint(-4, 5)
                << XRect(1, -2, 3, -4) << XDoublePoint(0.5, 1e300);
            out.WriteString("short");
            out.WriteBE32(0xCAFEBABE);
            // Flag-following operators and fixed-order helpers are mixed on one stream to show
            // they share one position.
            out.WriteLE64(0x1122334455667788ULL);
        }
        XMemoryIO in(block, kAccessRead);
        in.SetByteOrder(order);
        bool b = false;
        signed char sc = 0;
        short sh = 0;
        int i = 0;
        long long ll = 0;
        float f = 0;
        double d = 0;
        // The pointer reader hands back a new[] buffer, freed with delete[] once it has been
        // checked.
        char* text = nullptr;
        XString more, shortText;
        XRGB colour;
        XPoint point;
        XRect rect;
        XDoublePoint dpoint;
        in >> b >> sc >> sh >> i >> ll >> f >> d >> text >> more >> colour >> point >> rect >> dpoint;
        in.ReadString(shortText);
        EXPECT_EQ(in.ReadBE32(), 0xCAFEBABEu);
        EXPECT_EQ(in.ReadLE64(), 0x1122334455667788ULL);

        EXPECT_EQ(in.GetStatus(), kXNoErr);
        EXPECT_TRUE(b);
        EXPECT_EQ(sc, -5);
        EXPECT_EQ(sh, -300);
        EXPECT_EQ(i, -70000);
        EXPECT_EQ(ll, -(1LL << 40));
        EXPECT_EQ(f, 2.5f);
        EXPECT_EQ(d, -0.125);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "text");
        delete[] text;
        EXPECT_STREQ(more.CStr(), "more");
        EXPECT_EQ(colour, XRGB(9, 8, 7, 6));
        EXPECT_EQ(point, XPoint(-4, 5));
        EXPECT_EQ(rect, XRect(1, -2, 3, -4));
        EXPECT_EQ(dpoint, XDoublePoint(0.5, 1e300));
        EXPECT_STREQ(shortText.CStr(), "short");
    }
}

TEST(StreamRoundTrip, ReadingIntoASharedStringLeavesItsCopyAlone)
{
    // Holds a 32-bit length 3 with "nu" and its terminator, then a 16-bit length 2 with "nv".
    Source s({3, 0, 0, 0, 'n', 'u', 0, 2, 0, 'n', 'v'});
    XString first("old"), second("old");
    // The copies are taken before the reads; they must still read "old" afterwards, so reading may
    // replace each target's text but must leave its copy untouched.
    XString firstCopy = first, secondCopy = second;
    s.io >> first;
    s.io.ReadString(second);
    EXPECT_STREQ(first.CStr(), "nu");
    EXPECT_STREQ(second.CStr(), "nv");
    EXPECT_STREQ(firstCopy.CStr(), "old");
    EXPECT_STREQ(secondCopy.CStr(), "old");
}

TEST(StreamRoundTrip, AnyNonZeroByteReadsAsTrue)
{
    // The byte 0x80 must read as true just as 1 does; only 0 reads as false.
    Source s({0, 1, 0x80});
    bool values[3] = {true, false, false};
    s.io >> values[0] >> values[1] >> values[2];
    EXPECT_FALSE(values[0]);
    EXPECT_TRUE(values[1]);
    EXPECT_TRUE(values[2]);
}

// ---- Short reads ----------------------------------------------------------------------------

TEST(StreamShortRead, EachReaderLeavesItsDocumentedValueAndSetsTheStatus)
{
    struct Case
    {
        char const* what;
        std::function<bool(IDataIO&)> readAndCheck;   // true when the target holds what it should
    };
    // Each target starts at 7 (or "old"), so the check can tell a reader that overwrites on
    // failure from one that leaves its target alone. Integers, XPoint and XRect read as 0; float,
    // double and XDoublePoint keep 7. The fixed-order readers return all bits set, a pointer text
    // reads as null and an XString reads as empty.
    Case const cases[] = {
        {"int reads 0", [](IDataIO& s) { int v = 7; s >> v; return v == 0; }},
        {"short reads 0", [](IDataIO& s) { short v = 7; s >> v; return v == 0; }},
        {"long long reads 0", [](IDataIO& s) { long long v = 7; s >> v; return v == 0; }},
        {"float unchanged", [](IDataIO& s) { float v = 7; s >> v; return v == 7; }},
        {"double unchanged", [](IDataIO& s) { double v = 7; s >> v; return v == 7; }},
        {"XPoint reads 0", [](IDataIO& s) { XPoint v(7, 7); s >> v; return v == XPoint(0, 0); }},
        {"XRect reads 0", [](IDataIO& s) { XRect v(7, 7, 7, 7); s >> v; return v == XRect(); }},
        {"XDoublePoint unchanged",
         [](IDataIO& s) { XDoublePoint v(7, 7); s >> v; return v == XDoublePoint(7, 7); }},
        {"ReadLE16 all set", [](IDataIO& s) { return s.ReadLE16() == 0xFFFF; }},
        {"ReadBE16 all set", [](IDataIO& s) { return s.ReadBE16() == 0xFFFF; }},
        {"ReadLE32 all set", [](IDataIO& s) { return s.ReadLE32() == 0xFFFFFFFFu; }},
        {"ReadBE32 all set", [](IDataIO& s) { return s.ReadBE32() == 0xFFFFFFFFu; }},
        {"ReadFloatLE all set", [](IDataIO& s) { return bitsOf(s.ReadFloatLE()) == 0xFFFFFFFFu; }},
        {"ReadFloatBE all set", [](IDataIO& s) { return bitsOf(s.ReadFloatBE()) == 0xFFFFFFFFu; }},
        {"ReadLE64 all set", [](IDataIO& s) { return s.ReadLE64() == ~0ULL; }},
        {"ReadDoubleBE all set", [](IDataIO& s) { return bitsOf(s.ReadDoubleBE()) == ~0ULL; }},
        {"text null", [](IDataIO& s) { char* t = new char[1]; delete[] t; s >> t; return t == nullptr; }},
        {"XString empty", [](IDataIO& s) { XString t("old"); s >> t; return t.Length() == 0; }},
        {"short text empty", [](IDataIO& s) { XString t("old"); s.ReadString(t); return t.Length() == 0; }},
    };
    for (Case const& c : cases)
    {
        // The single byte 0xAB is a fresh Source for every case, so no failure status carries over
        // from the case before.
        Source s({0xAB});   // one byte where every reader wants more
        EXPECT_TRUE(c.readAndCheck(s.io)) << c.what;
        EXPECT_EQ(s.io.GetStatus(), kXErrShortRead) << c.what;
    }
}

TEST(StreamShortRead, SingleByteReadersKeepTheirTargetOnAnEmptyStream)
{
    Source s({});
    signed char c = 5;
    bool b = true;
    XRGB colour(1, 2, 3, 4);
    // On an empty stream the one-byte readers keep their targets, while ReadByte reports -1.
    s.io >> c >> b >> colour;
    EXPECT_EQ(c, 5);
    EXPECT_TRUE(b);
    EXPECT_EQ(colour, XRGB(1, 2, 3, 4));
    EXPECT_EQ(s.io.ReadByte(), -1);
    EXPECT_EQ(s.io.GetStatus(), kXErrShortRead);
}

TEST(StreamShortRead, IntWithTwoBytesLeftConsumesThemAndReadsZero)
{
    Source s({1, 2, 3, 4, 5, 6});
    int first = 0, second = 9;
    s.io >> first >> second;
    // The first int consumes bytes 1 to 4, read little-endian when no order is set.
    EXPECT_EQ(first, 0x04030201);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(s.io.GetStatus(), kXErrShortRead);
    // The second int consumes the two bytes that are left and still reads 0, leaving the position
    // at the end, 6.
    EXPECT_EQ(s.io.GetPos(), 6);
}

TEST(StreamShortRead, TextAfterAnEarlierFailureReadsAsNullThoughThereIsOne)
{
    Source s({1, 2, 3, 0, 0, 0, 'a', 'b', 0});
    // Three bytes remain from position 6, one short of an int.
    s.io.Seek(6, kSeekFromStart);
    int spoiled = 0;
    s.io >> spoiled;                 // only three bytes: fails
    s.io.Seek(3, kSeekFromStart);    // the text is there, yet the status stays
    char* text = reinterpret_cast<char*>(1);
    s.io >> text;
    // The failed status stays set after the seek, and the text readers then give null and empty
    // whatever bytes lie ahead.
    EXPECT_EQ(text, nullptr);
    XString str("old");
    s.io.Seek(3, kSeekFromStart);
    s.io >> str;
    EXPECT_EQ(str.Length(), 0);
    EXPECT_EQ(s.io.GetStatus(), kXErrShortRead);
}

TEST(StreamShortRead, ZeroLengthTextReadsAsNullOrEmptyWithoutError)
{
    // Ten zero bytes: a 32-bit zero length for the pointer, another for the XString, then a 16-bit
    // zero for ReadString, 4 + 4 + 2.
    Source s({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    char* text = reinterpret_cast<char*>(1);
    XString str("old"), shortText("old");
    s.io >> text >> str;
    s.io.ReadString(shortText);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(str.Length(), 0);
    EXPECT_EQ(shortText.Length(), 0);
    // A zero length is a valid empty text, so the status stays kXNoErr.
    EXPECT_EQ(s.io.GetStatus(), kXNoErr);
}

// ---- Damaged stored text ---------------------------------------------------------------------

TEST(StreamDamagedText, BadLengthsAndMissingTerminatorsAreRefusedWithoutOverreading)
{
    // Read little-endian, the lengths are -1, the most negative int, 0x7FFFFFFF, 4 with only three
    // bytes after it, and 2 or 1 with no terminator where the text should end. Each must leave a
    // null pointer or an empty XString with kXErrShortRead.
    struct Case { char const* what; Bytes stored; };
    Case const cases[] = {
        {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}},
        {"most negative length", {0, 0, 0, 0x80, 'a', 0}},
        {"huge length", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 0}},
        {"one beyond the stream", {4, 0, 0, 0, 'a', 'b', 0}},
        {"no terminator", {2, 0, 0, 0, 'a', 'b'}},
        {"no terminator, more behind", {2, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"single byte not a terminator", {1, 0, 0, 0, 'z'}},
    };
    for (Case const& c : cases)
    {
        Source forPointer(c.stored);
        char* text = reinterpret_cast<char*>(1);
        forPointer.io >> text;
        EXPECT_EQ(text, nullptr) << c.what;
        // Frees the buffer in case a reader returns one; for a null pointer delete[] does nothing.
        delete[] text;
        EXPECT_EQ(forPointer.io.GetStatus(), kXErrShortRead) << c.what;

        Source forString(c.stored);
        XString str("old");
        forString.io >> str;
        EXPECT_EQ(str.Length(), 0) << c.what;
        EXPECT_EQ(forString.io.GetStatus(), kXErrShortRead) << c.what;
    }
}

// A memory stream that remembers the largest read it was asked for.
class RecordingStream : public MemoryDataIO
{
public:
    using MemoryDataIO::MemoryDataIO;
    // Records the largest count asked for before passing the request on, so the test sees sizes
    // the reader requested even when the read itself fails.
    unsigned int Read(void* buffer, unsigned int count) override
    {
        if (count > largestRead)
            largestRead = count;
        return MemoryDataIO::Read(buffer, count);
    }
    unsigned int largestRead = 0;
};

TEST(StreamDamagedText, HugeStoredLengthNeverSizesAReadBeyondTheStream)
{
    // The stored length is 0x7FFFFFF0, yet the stream holds only 7 bytes.
    unsigned char stored[] = {0xF0, 0xFF, 0xFF, 0x7F, 'a', 'b', 0};
    {
        RecordingStream io(stored, sizeof stored);
        char* text = nullptr;
        io >> text;
        EXPECT_EQ(text, nullptr);
        // Every read request must stay within those 7 bytes, so the reader bounds its request by
        // what the stream holds rather than by the stored length.
        EXPECT_LE(io.largestRead, sizeof stored);
    }
    {
        RecordingStream io(stored, sizeof stored);
        XString str;
        io >> str;
        EXPECT_EQ(str.Length(), 0);
        EXPECT_LE(io.largestRead, sizeof stored);
    }
}

TEST(StreamDamagedText, TextExactlyFillingTheStreamIsAccepted)
{
    // Length 3, then "ab" and its terminator, end exactly at the seventh byte; the last byte of
    // the stream must count as inside.
    Source s({3, 0, 0, 0, 'a', 'b', 0});
    XString str;
    s.io >> str;
    EXPECT_STREQ(str.CStr(), "ab");
    EXPECT_EQ(str.Length(), 2);
    EXPECT_EQ(s.io.GetStatus(), kXNoErr);
}

TEST(StreamReadEntire, ReadsTheWholeStreamFromTheStart)
{
    char const text[] = "line one\nline two";
    // Dropping the array's terminator leaves exactly the 17 bytes of text in the stream.
    MemoryDataIO io(text, sizeof text - 1);
    EXPECT_STREQ(io.ReadEntireStreamAsString().CStr(), text);
    EXPECT_EQ(io.GetStatus(), kXNoErr);
}

TEST(StreamReadEntire, FailsEmptyWhenTheWholeSizeCannotBeRead)
{
    char const text[] = "abcdef";
    MemoryDataIO io(text, 6);
    // From position 2 only 4 of the 6 bytes remain, so the whole size cannot be read and the
    // result must be empty with kXErrShortRead.
    io.Seek(2, kSeekFromStart);
    EXPECT_EQ(io.ReadEntireStreamAsString().Length(), 0);
    EXPECT_EQ(io.GetStatus(), kXErrShortRead);
}

// ---- MemoryDataIO ------------------------------------------------------------------------------

TEST(MemoryStream, SeekLandsStrictlyInsideTheBytes)
{
    // Each case starts at position 2 of four bytes, and only positions 0 to 3 are accepted. From
    // the end the offset is subtracted: 1 gives 3 and 0 would give 4. From the current position,
    // -1 cast to unsigned moves back to 1, while -3 and +2 leave the range.
    struct Case { unsigned long long offset; SeekType how; int32_t expected; };
    Case const cases[] = {
        {0, kSeekFromStart, 0},
        {3, kSeekFromStart, 3},
        {4, kSeekFromStart, -1},             // the end itself
        {1, kSeekFromEnd, 3},                // the last byte
        {4, kSeekFromEnd, 0},
        {0, kSeekFromEnd, -1},
        {5, kSeekFromEnd, -1},
        {1, kSeekFromCurrent, 3},            // from position 2
        {static_cast<unsigned long long>(-1), kSeekFromCurrent, 1},
        {static_cast<unsigned long long>(-3), kSeekFromCurrent, -1},
        {2, kSeekFromCurrent, -1},
    };
    for (Case const& c : cases)
    {
        Source s({10, 11, 12, 13});
        s.io.Seek(2, kSeekFromStart);
        EXPECT_EQ(s.io.Seek(c.offset, c.how), c.expected) << c.offset << " how " << c.how;
        // A refused seek keeps the old position 2 and sets kXErrSeek; a good one clears the
        // status.
        EXPECT_EQ(s.io.GetPos(), c.expected < 0 ? 2 : c.expected);
        EXPECT_EQ(s.io.GetStatus(), c.expected < 0 ? kXErrSeek : kXNoErr);
    }
}

TEST(MemoryStream, ShortTransfersMoveWhatFitsAndSetTheirStatus)
{
    unsigned char bytes[4] = {1, 2, 3, 4};
    MemoryDataIO io(bytes, 4);
    unsigned char out[8] = {};
    EXPECT_EQ(io.Read(out, 3), 3u);
    EXPECT_EQ(io.GetStatus(), kXNoErr);
    // One byte is left after the first three, so only 1 is moved, and kXErrShortRead is set
    // although data came back.
    EXPECT_EQ(io.Read(out, 3), 1u);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(io.GetStatus(), kXErrShortRead);

    io.Seek(2, kSeekFromStart);
    unsigned char in[3] = {7, 8, 9};
    // From position 2 only two of the three bytes fit, so the 9 is dropped and the position stops
    // at 4.
    EXPECT_EQ(io.Write(in, 3), 2u);
    EXPECT_EQ(io.GetStatus(), kXErrShortWrite);
    EXPECT_EQ(io.GetPos(), 4);
    EXPECT_EQ(bytes[2], 7);
    EXPECT_EQ(bytes[3], 8);

    io.Seek(1, kSeekFromStart);
    // From position 1 only 0x0A, 0x0B and 0x0C fit, and the helper returns that count of 3.
    EXPECT_EQ(io.WriteBE32(0x0A0B0C0D), 3u);      // fixed-order writers pass on Write's count
    EXPECT_EQ(bytes[1], 0x0A);
    EXPECT_EQ(bytes[3], 0x0C);
}

TEST(MemoryStream, ReportsItsWindow)
{
    unsigned char bytes[5] = {};
    MemoryDataIO io(bytes, 5);
    EXPECT_EQ(io.GetSize(), 5);
    EXPECT_EQ(io.GetPos(), 0);
    EXPECT_TRUE(io.IsValid());
    EXPECT_EQ(io.Close(), kXNoErr);
    // A null pointer with size 0 is the one invalid window.
    EXPECT_FALSE(MemoryDataIO(static_cast<unsigned char*>(nullptr), 0).IsValid());
}

// ---- XMemoryIO ----------------------------------------------------------------------------------

TEST(GrowableStream, WritingAndSeekingPastTheEndGrowTheBlock)
{
    XMemory block;
    XMemoryIO io(block, kAccessWrite);
    EXPECT_EQ(io.Write("12345", 5), 5u);
    EXPECT_EQ(block.GetSize(), 5);
    EXPECT_EQ(io.GetPos(), 5);
    // Seeking to 9 grows the block to 10 bytes, so that position 9 is a byte inside it.
    EXPECT_EQ(io.Seek(9, kSeekFromStart), 9);
    EXPECT_EQ(block.GetSize(), 10);
    EXPECT_EQ(io.GetPos(), 9);
    EXPECT_EQ(io.Seek(1, kSeekFromStart), 1);
    io.Write("x", 1);
    // Overwriting inside the used size leaves the size at 10.
    EXPECT_EQ(block.GetSize(), 10);
    EXPECT_EQ(static_cast<char const*>(block.GetData())[1], 'x');
    EXPECT_EQ(io.GetStatus(), kXNoErr);
}

TEST(GrowableStream, AccessBitsGuardReadingAndWriting)
{
    XMemory block;
    block.CatMem("abc", 3);
    char out[4] = {};

    XMemoryIO writeOnly(block, kAccessWrite);
    // Without the read bit a read moves nothing and sets kXErrShortRead; without the write bit a
    // write changes nothing in the block.
    EXPECT_EQ(writeOnly.Read(out, 1), 0u);
    EXPECT_EQ(writeOnly.GetStatus(), kXErrShortRead);

    XMemoryIO readOnly(block, kAccessRead);
    EXPECT_EQ(readOnly.Write("z", 1), 0u);
    EXPECT_EQ(readOnly.GetStatus(), kXErrShortWrite);
    EXPECT_EQ(contents(block), (Bytes{'a', 'b', 'c'}));
}

TEST(GrowableStream, ReadingStopsAtTheUsedSize)
{
    XMemory block;
    block.CatMem("abc", 3);
    XMemoryIO io(block, kAccessRead);
    char out[8] = {};
    // Reading stops at the 3 used bytes even when more are asked for, and a further read returns
    // 0.
    EXPECT_EQ(io.Read(out, 8), 3u);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(io.GetStatus(), kXErrShortRead);
    EXPECT_EQ(io.GetReadPos(), 3);
    EXPECT_EQ(io.Read(out, 1), 0u);
}

TEST(GrowableStream, SeekRules)
{
    // Reading accepts positions 0 to 3 of the 4 used bytes. Writing may seek to 4, which grows the
    // block to 5; from the start, -1 is refused and the size stays 4.
    struct Case { uint32_t access; unsigned long long offset; SeekType how; int32_t expected; int32_t size; };
    Case const cases[] = {
        {kAccessRead, 3, kSeekFromStart, 3, 4},
        {kAccessRead, 4, kSeekFromStart, -1, 4},          // reading cannot go past the end
        {kAccessRead, 1, kSeekFromEnd, 3, 4},
        {kAccessRead, 4, kSeekFromEnd, -1, 4},            // an offset at the used size fails
        {kAccessRead, static_cast<unsigned long long>(-1), kSeekFromCurrent, -1, 4},
        {kAccessWrite, 4, kSeekFromStart, 4, 5},
        {kAccessWrite, static_cast<unsigned long long>(-1), kSeekFromStart, -1, 4},
        {kAccessWrite, 2, kSeekFromCurrent, 2, 4},
    };
    for (Case const& c : cases)
    {
        XMemory block;
        block.CatMem("abcd", 4);
        XMemoryIO io(block, AccessType(c.access));
        EXPECT_EQ(io.Seek(c.offset, c.how), c.expected) << c.access << ' ' << c.offset << ' ' << c.how;
        EXPECT_EQ(block.GetSize(), c.size) << c.access << ' ' << c.offset << ' ' << c.how;
        EXPECT_EQ(io.GetStatus(), c.expected < 0 ? kXErrSeek : kXNoErr);
    }
}

TEST(GrowableStream, SharedAccessReadsAndWritesAtOnePosition)
{
    XMemory block;
    block.CatMem("abcdef", 6);
    XMemoryIO io(block, kAccessReadWriteShared);
    char out[2] = {};
    io.Read(out, 2);
    // Shared access keeps one position, so the write goes where the read stopped and the next read
    // continues after it.
    io.Write("XY", 2);                  // lands at position 2, where reading left off
    EXPECT_EQ(io.GetReadPos(), 4);
    EXPECT_EQ(io.Read(out, 2), 2u);
    EXPECT_EQ(std::string(out, 2), "ef");
    EXPECT_EQ(contents(block), (Bytes{'a', 'b', 'X', 'Y', 'e', 'f'}));
}

TEST(GrowableStream, SeparateAccessKeepsTwoPositions)
{
    XMemory block;
    block.CatMem("abcdef", 6);
    XMemoryIO io(block, AccessType(kAccessRead | kAccessWrite));
    char out[2] = {};
    io.Read(out, 2);
    // With separate bits the read and write positions move apart, and GetPos reports the read
    // position.
    io.Write("XY", 2);                  // the write position is still 0
    EXPECT_EQ(contents(block), (Bytes{'X', 'Y', 'c', 'd', 'e', 'f'}));
    EXPECT_EQ(io.GetPos(), 2);           // the read position, since the read bit is set
    io.Read(out, 2);
    EXPECT_EQ(std::string(out, 2), "cd");
}

TEST(GrowableStream, BlockThatCannotGrowRefusesWritesAndSeeks)
{
    XMemory block;
    XMemoryIO io(block, kAccessWrite);
    io.Write("abc", 3);
    char byte = 'z';
    // A count beyond what a block may hold: refused before a byte is touched.
    EXPECT_EQ(io.Write(&byte, 2000000000u), 0u);
    EXPECT_EQ(io.GetStatus(), kXErrShortWrite);
    EXPECT_EQ(block.GetSize(), 3);
    EXPECT_EQ(io.GetPos(), 3);
    // A seek that far is refused too, leaving the size at 3.
    EXPECT_EQ(io.Seek(2000000000, kSeekFromStart), -1);
    EXPECT_EQ(io.GetStatus(), kXErrSeek);
    EXPECT_EQ(block.GetSize(), 3);
}
