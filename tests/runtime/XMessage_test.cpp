/*
 * Exercises the XMessage container of typed, named arrays through GoogleTest: values are added,
 * read back, replaced, removed, listed, copied and flattened to bytes, and each test checks one
 * observable rule. The rules it pins include a 28-byte empty flattened size, case-blind name
 * look-ups, a list order where the newest or latest grown array comes first, and copies and byte
 * reads that reverse that order. The helpers Strings, FlattenedBytes, BytesHash and
 * ExpectTypeWalksFollowTheList turn a message into vectors, bytes, a hash or a per-type walk, so
 * expectations compare plain values. Each test builds its own messages, and only the thread test
 * shares one const message among readers.
 */
#include "runtime/XMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/XString.h"
#include "tests/runtime/MessageNames.h"

namespace {

constexpr uint32_t kCode = 0x706D7367; // 'pmsg'

// Collects every string element stored under the name, in element order. GetArraySize bounds the
// loop, so a missing name or a name held only by other types gives an empty vector.
std::vector<std::string> Strings(XMessage const& m, char const* name)
{
    std::vector<std::string> out;
    for (int i = 0; i < m.GetArraySize(kXStringType, name); ++i)
        out.emplace_back(m.GetString(name, i));
    return out;
}

// A fresh message keeps its code and nothing else. The slot is null, the three routing tokens are
// -1, the flags are 0 and only the 28-byte header is counted.
TEST(MessageTest, NewMessageIsEmptyWithUnsetRouting)
{
    XMessage m(kCode);
    EXPECT_EQ(m.GetCode(), kCode);
    EXPECT_EQ(m.GetPointerSlot(), nullptr);
    EXPECT_EQ(m.GetTargetToken(), -1);
    EXPECT_EQ(m.GetReplyToken(), -1);
    EXPECT_EQ(m.GetReplyPort(), -1);
    EXPECT_EQ(m.GetFlags(), 0u);
    EXPECT_EQ(m.GetFlattenedSize(), 28u);
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_FALSE(m.IsFlat());
}

TEST(MessageTest, AddingGrowsTheFlattenedSizeByTheBytesStored)
{
    struct Case
    {
        char const* what;
        XStatus (*add)(XMessage&);
        uint32_t growth;
    };
    // A new array costs 26 bytes plus the name's length, then the element's bytes. For example,
    // the int32 "a" costs 26 + 1 + 4 = 31, and a second int32 in that same array adds only its 4
    // bytes. A string element adds a 4-byte length plus its text and NUL, so "xyz" gives 4 + 4. A
    // nested message also carries a 4-byte length ahead of its own 28-byte header.
    Case const cases[] = {
        {"int32 under a one-letter name", [](XMessage& m) { return m.AddInt32("a", 1); }, 26 + 1 + 4},
        {"second int32 in that array", [](XMessage& m) { return m.AddInt32("a", 2); }, 4},
        {"string with its NUL and length", [](XMessage& m) { return m.AddString("s", "xyz"); }, 26 + 1 + 4 + 4},
        {"bool", [](XMessage& m) { return m.AddBool("b", true); }, 26 + 1 + 1},
        {"rectangle", [](XMessage& m) { return m.AddRect("r", XRect(1, 2, 3, 4)); }, 26 + 1 + 16},
        {"point", [](XMessage& m) { return m.AddPoint("p", XPoint(1, 2)); }, 26 + 1 + 8},
        {"pointer, 4 bytes in any build", [](XMessage& m) { return m.AddPointer("q", &m); }, 26 + 1 + 4},
        {"empty nested message", [](XMessage& m) { return m.AddMessage("m", XMessage(5)); }, 26 + 1 + 4 + 28},
        {"raw bytes", [](XMessage& m) { return m.AddRawData("w", kXRawType, "abcdef", 6); }, 26 + 1 + 6},
    };
    // One message collects every case, so each growth is measured against the size the earlier
    // cases left behind.
    XMessage m(kCode);
    for (Case const& c : cases)
    {
        uint32_t const before = m.GetFlattenedSize();
        EXPECT_EQ(c.add(m), kXNoErr) << c.what;
        EXPECT_EQ(m.GetFlattenedSize() - before, c.growth) << c.what;
    }
}

TEST(MessageTest, EveryTypeReadsBackWhatWasAdded)
{
    // Each value goes under its own name and type, so each Get call below finds exactly one array.
    XMessage m;
    int target = 0;
    ASSERT_EQ(m.AddBool("bool", true), kXNoErr);
    ASSERT_EQ(m.AddInt8("int8", -8), kXNoErr);
    ASSERT_EQ(m.AddInt16("int16", -1600), kXNoErr);
    ASSERT_EQ(m.AddInt32("int32", -320000), kXNoErr);
    ASSERT_EQ(m.AddInt64("int64", -6400000000000LL), kXNoErr);
    ASSERT_EQ(m.AddFloat("float", 1.5f), kXNoErr);
    ASSERT_EQ(m.AddDouble("double", -2.25), kXNoErr);
    ASSERT_EQ(m.AddPointer("pointer", &target), kXNoErr);
    ASSERT_EQ(m.AddRect("rect", XRect(-1, 2, 30, 40)), kXNoErr);
    ASSERT_EQ(m.AddPoint("point", XPoint(-5, 6)), kXNoErr);
    ASSERT_EQ(m.AddColor("color", XRGB(1, 2, 3, 4)), kXNoErr);
    ASSERT_EQ(m.AddColor("rgb", 9, 8, 7), kXNoErr);
    ASSERT_EQ(m.AddString("string", "text"), kXNoErr);

    EXPECT_TRUE(m.GetBool("bool"));
    EXPECT_EQ(m.GetInt8("int8"), -8);
    EXPECT_EQ(m.GetInt16("int16"), -1600);
    EXPECT_EQ(m.GetInt32("int32"), -320000);
    EXPECT_EQ(m.GetInt64("int64"), -6400000000000LL);
    EXPECT_EQ(m.GetFloat("float"), 1.5f);
    EXPECT_EQ(m.GetDouble("double"), -2.25);
    EXPECT_EQ(m.GetPointer("pointer"), &target); // the full address, whatever its width
    EXPECT_EQ(m.GetRect("rect"), XRect(-1, 2, 30, 40));
    EXPECT_EQ(m.GetPoint("point"), XPoint(-5, 6));
    EXPECT_EQ(m.GetColor("color"), XRGB(1, 2, 3, 4));
    // The three-component AddColor stores an alpha of 255, as the expected XRGB shows.
    EXPECT_EQ(m.GetColor("rgb"), XRGB(9, 8, 7, 255));
    EXPECT_STREQ(m.GetString("string"), "text");

    // A value is found only in an array of its own type.
    float f = 0;
    EXPECT_EQ(m.FindFloat("int32", &f), kXErrFailed);
}

// When a look-up misses, Get calls return a zero-like default and Find calls return kXErrFailed. A
// missing colour's default still has alpha 255.
TEST(MessageTest, MissingValuesGiveDefaultsAndLeaveOutputsAlone)
{
    XMessage m;
    m.AddInt32("present", 1);

    EXPECT_EQ(m.GetInt64("absent"), 0);
    EXPECT_EQ(m.GetDouble("absent"), 0.0);
    EXPECT_EQ(m.GetColor("absent"), XRGB(0, 0, 0, 255));
    EXPECT_STREQ(m.GetString("absent"), "");
    EXPECT_EQ(m.GetRect("absent"), XRect(0, 0, 0, 0));
    EXPECT_EQ(m.GetPointer("absent"), nullptr);
    EXPECT_EQ(m.GetMessage("absent"), nullptr);
    // Index 1 is past the single element, so the default 0 comes back even though the name exists.
    EXPECT_EQ(m.GetInt32("present", 1), 0);

    int value = 77;
    EXPECT_EQ(m.FindInt32("present", &value, 1), kXErrFailed);
    // A negative index fails like an index past the end, and neither call writes to the output.
    EXPECT_EQ(m.FindInt32("present", &value, -1), kXErrFailed);
    EXPECT_EQ(value, 77);
    XRect rect(1, 1, 1, 1);
    EXPECT_EQ(m.FindRect("absent", rect), kXErrFailed);
    EXPECT_EQ(rect, XRect(1, 1, 1, 1));
    // A missing point is the one output that is reset.
    XPoint point(3, 3);
    EXPECT_EQ(m.FindPoint("absent", point), kXErrFailed);
    EXPECT_EQ(point, XPoint(0, 0));
}

// Matching ignores case but still needs equal lengths, so "valu" (a prefix) and "values" (an
// extension) both miss.
TEST(MessageTest, NamesMatchIgnoringCaseButNeverAcrossLengths)
{
    XMessage m;
    m.AddInt32("Value", 42);
    struct Case
    {
        char const* name;
        bool found;
    };
    for (Case const c : {Case{"value", true}, Case{"VALUE", true}, Case{"Value", true}, Case{"valu", false},
                         Case{"values", false}})
    {
        int v = 0;
        EXPECT_EQ(m.FindInt32(c.name, &v) == kXNoErr, c.found) << c.name;
    }
}

// Each refused add must return kXErrRefused and leave the message exactly as it was. That means 28
// + 31 = 59 bytes, one name and one int32 element in "i".
TEST(MessageTest, RefusedAddsChangeNothing)
{
    std::string const longest(255, 'n');
    std::string const tooLong(256, 'n');
    struct Case
    {
        char const* what;
        XStatus (*add)(XMessage&, std::string const&);
    };
    Case const cases[] = {
        {"null name", [](XMessage& m, std::string const&) { return m.AddInt32(nullptr, 1); }},
        {"null text", [](XMessage& m, std::string const&) { return m.AddString("s", nullptr); }},
        {"null raw data", [](XMessage& m, std::string const&) { return m.AddRawData("w", kXRawType, nullptr, 4); }},
        {"name over 255 bytes", [](XMessage& m, std::string const& n) { return m.AddInt32(n.c_str(), 1); }},
        {"raw element of another size",
         [](XMessage& m, std::string const&) { return m.AddRawData("i", kXInt32Type, "ab", 2); }},
        {"variable element into a fixed array",
         [](XMessage& m, std::string const&) { return m.AddRawData("i", kXInt32Type, "abcd", 4, false); }},
        {"the any-type code", [](XMessage& m, std::string const&) { return m.AddRawData("w", kXAnyType, "ab", 2); }},
    };
    for (Case const& c : cases)
    {
        // A new message per case keeps one refusal from hiding another.
        XMessage m;
        m.AddInt32("i", 1);
        EXPECT_EQ(c.add(m, tooLong), kXErrRefused) << c.what;
        EXPECT_EQ(m.GetFlattenedSize(), 28u + 31u) << c.what;
        EXPECT_EQ(m.CountNames(kXAnyType), 1) << c.what;
        EXPECT_EQ(m.GetArraySize(kXInt32Type, "i"), 1) << c.what;
    }
    XMessage m;
    EXPECT_EQ(m.AddInt32(longest.c_str(), 5), kXNoErr);
    EXPECT_EQ(m.GetInt32(longest.c_str()), 5);
}

// A name shared by two types makes two arrays. RemoveName removes only the one nearest the list
// front, which is the float added last, so the int32 survives with size 28 + 31.
TEST(MessageTest, SameNameWithTwoTypesMakesTwoArraysAndRemoveNameTakesTheNewest)
{
    XMessage m;
    m.AddInt32("x", 1);
    m.AddFloat("x", 2.0f);
    EXPECT_EQ(m.CountNames(kXAnyType), 2);
    EXPECT_EQ(m.RemoveName("x"), kXNoErr);
    EXPECT_EQ(m.GetInt32("x"), 1);
    EXPECT_EQ(m.CountNames(kXFloatType), 0);
    EXPECT_EQ(m.GetFlattenedSize(), 28u + 31u);
    EXPECT_EQ(m.RemoveName("x"), kXNoErr);
    // Once both arrays are gone, removing the name again is refused.
    EXPECT_EQ(m.RemoveName("x"), kXErrRefused);
    EXPECT_EQ(m.GetFlattenedSize(), 28u);
}

// Adding to an existing array moves it to the front only when the array has to grow.
TEST(MessageTest, ArraysAreListedNewestOrLatestGrownFirst)
{
    XMessage m;
    m.AddInt32("a", 1);
    m.AddInt32("b", 1);
    m.AddInt32("c", 1);
    EXPECT_EQ(NamesInOrder(m), (std::vector<std::string>{"c", "b", "a"}));
    m.AddInt32("a", 2); // grown: moves to the front
    EXPECT_EQ(NamesInOrder(m), (std::vector<std::string>{"a", "c", "b"}));
    // Room reserved at creation means no growth and no move.
    m.AddRawData("r", kXRawType, "ab", 2, true, 3);
    m.AddInt32("b", 2);
    m.AddRawData("r", kXRawType, "cd", 2);
    EXPECT_EQ(NamesInOrder(m), (std::vector<std::string>{"b", "r", "a", "c"}));
}

TEST(MessageTest, CountNamesGetNameAndGetArraySizeFollowListOrder)
{
    XMessage empty;
    // With no arrays, asking past the last int32 array gives the count of such arrays, which is 0.
    EXPECT_EQ(empty.GetArraySize(kXInt32Type, 0), 0);

    XMessage m;
    m.AddInt32("i1", 1);
    m.AddString("s", "a");
    m.AddInt32("i2", 1);
    m.AddInt32("i2", 2);
    m.AddInt32("i2", 3);

    EXPECT_EQ(m.CountNames(kXAnyType), 3);
    EXPECT_EQ(m.CountNames(kXInt32Type), 2);
    EXPECT_EQ(m.CountNames(kXDoubleType), 0);
    XString name;
    // Index 0 of the int32 arrays is "i2", the newest, so index 1 is "i1". Index 2 is past both
    // and yields an empty name.
    m.GetName(kXInt32Type, 1, name);
    EXPECT_STREQ(name.CStr(), "i1");
    m.GetName(kXInt32Type, 2, name);
    EXPECT_STREQ(name.CStr(), "");
    EXPECT_EQ(m.GetArraySize(kXInt32Type, 0), 3);
    EXPECT_EQ(m.GetArraySize(kXInt32Type, 1), 1);
    EXPECT_EQ(m.GetArraySize(kXInt32Type, 7), 2); // past the last: the number of such arrays
    // The look-up by name ignores case here too. A name that holds only a string array reports 0
    // int32 elements.
    EXPECT_EQ(m.GetArraySize(kXInt32Type, "I2"), 3);
    EXPECT_EQ(m.GetArraySize(kXInt32Type, "s"), 0);
}

// For fixed-size types, replacing at an index past the end appends, replacing an existing element
// keeps the byte size unchanged, and replacing under a missing name creates the array.
TEST(MessageTest, FixedSizeReplaceOverwritesInPlaceOrAppends)
{
    XMessage m;
    m.AddInt32("v", 10);
    EXPECT_EQ(m.ReplaceInt32("v", 11, 3), kXNoErr); // no index 3: appended as element 1
    EXPECT_EQ(m.GetArraySize(kXInt32Type, "v"), 2);
    EXPECT_EQ(m.GetInt32("v", 1), 11);
    uint32_t const size = m.GetFlattenedSize();
    EXPECT_EQ(m.ReplaceInt32("v", 12, 0), kXNoErr);
    EXPECT_EQ(m.GetInt32("v", 0), 12);
    EXPECT_EQ(m.GetFlattenedSize(), size);
    EXPECT_EQ(m.ReplaceColor("c", XRGB(1, 2, 3)), kXNoErr); // missing array: created
    EXPECT_EQ(m.GetColor("c"), XRGB(1, 2, 3));
}

TEST(MessageTest, ReplaceInt64MessageAndRawDataReplaceTheElement)
{
    XMessage m;
    m.AddInt64("big", 1);
    m.AddInt64("big", 2);
    XMessage first(100), second(200);
    first.AddString("who", "first");
    second.AddString("who", "second, longer");
    m.AddMessage("msg", first);
    m.AddMessage("msg", first);
    m.AddRawData("raw", kXRawType, "aaaa", 4);
    m.AddRawData("var", kXRawType, "x", 1, false);
    m.AddRawData("var", kXRawType, "yy", 2, false);

    // Replace works the same for 8-byte integers, nested messages of different length, fixed raw
    // data and variable raw data. The message "second" is longer than "first", so the stored size
    // has to change.
    EXPECT_EQ(m.ReplaceInt64("big", 1LL << 40, 1), kXNoErr);
    EXPECT_EQ(m.ReplaceMessage("msg", second, 0), kXNoErr);
    EXPECT_EQ(m.ReplaceRawData("raw", kXRawType, "bbbb", 4, 0), kXNoErr);
    EXPECT_EQ(m.ReplaceRawData("var", kXRawType, "zzz", 3, 0), kXNoErr);
    // A fixed-size raw array keeps its element size of 4, so a 2-byte replacement is refused and
    // "bbbb" stays.
    EXPECT_EQ(m.ReplaceRawData("raw", kXRawType, "cc", 2, 0), kXErrRefused); // fixed size differs

    EXPECT_EQ(m.GetInt64("big", 0), 1);
    EXPECT_EQ(m.GetInt64("big", 1), 1LL << 40);
    // GetMessage hands back a new object that the caller owns, hence unique_ptr.
    std::unique_ptr<XMessage> replaced(m.GetMessage("msg", 0));
    std::unique_ptr<XMessage> kept(m.GetMessage("msg", 1));
    EXPECT_EQ(replaced->GetCode(), 200u);
    EXPECT_STREQ(replaced->GetString("who"), "second, longer");
    EXPECT_EQ(kept->GetCode(), 100u);
    void const* data = nullptr;
    unsigned int size = 0;
    ASSERT_EQ(m.FindRawData("raw", kXRawType, &data, &size), kXNoErr);
    EXPECT_EQ(std::string(static_cast<char const*>(data), size), "bbbb");
    ASSERT_EQ(m.FindRawData("var", kXRawType, &data, &size, 0), kXNoErr);
    EXPECT_EQ(std::string(static_cast<char const*>(data), size), "zzz");
    ASSERT_EQ(m.FindRawData("var", kXRawType, &data, &size, 1), kXNoErr);
    EXPECT_EQ(std::string(static_cast<char const*>(data), size), "yy");

    // The size still counts exactly what a flattening writes.
    std::vector<unsigned char> bytes(m.GetFlattenedSize());
    EXPECT_EQ(m.Flatten(bytes.data(), static_cast<unsigned int>(bytes.size())), kXNoErr);
    uint32_t total = 0;
    std::memcpy(&total, bytes.data(), 4);
    EXPECT_EQ(total, m.GetFlattenedSize());
}

// ReplaceString does not overwrite in place. It drops the element at the index and appends the new
// text, so a, b with index 0 replaced becomes b, new.
TEST(MessageTest, ReplaceStringMovesTheReplacedTextToTheEnd)
{
    XMessage m;
    m.AddString("s", "a");
    m.AddString("s", "b");
    EXPECT_EQ(m.ReplaceString("s", "new", 0), kXNoErr);
    EXPECT_EQ(Strings(m, "s"), (std::vector<std::string>{"b", "new"}));
    // Unlike ReplaceInt32, an index past the end is refused here. Null name or text is refused
    // too, and none of these refusals changes the array.
    EXPECT_EQ(m.ReplaceString("s", "x", 2), kXErrRefused);
    EXPECT_EQ(m.ReplaceString(nullptr, "x", 0), kXErrRefused);
    EXPECT_EQ(m.ReplaceString("s", nullptr, 0), kXErrRefused);
    EXPECT_EQ(Strings(m, "s"), (std::vector<std::string>{"b", "new"}));
    EXPECT_EQ(m.ReplaceString("t", "fresh", 0), kXNoErr);
    EXPECT_STREQ(m.GetString("t"), "fresh");
}

// The int32 array "x" is nearer the list front, yet ReplaceString picks the string array of that
// name and leaves the integer untouched.
TEST(MessageTest, ReplaceStringLeavesOtherArraysOfTheSameNameAlone)
{
    XMessage m;
    m.AddString("x", "text");
    m.AddInt32("x", 7); // newer, so first in the list
    EXPECT_EQ(m.ReplaceString("x", "other", 0), kXNoErr);
    EXPECT_EQ(m.GetInt32("x"), 7);
    EXPECT_EQ(Strings(m, "x"), (std::vector<std::string>{"other"}));
}

// Removing the only element removes the whole array, so the size falls back to 28.
TEST(MessageTest, RemoveDataTakesOneElementAndTheArrayWithItsLast)
{
    XMessage m;
    m.AddInt32("one", 5);
    EXPECT_EQ(m.RemoveData("one", 0), kXNoErr);
    EXPECT_EQ(m.GetFlattenedSize(), 28u);
    EXPECT_TRUE(m.IsEmpty());

    m.AddString("s", "a");
    m.AddString("s", "bb");
    m.AddString("s", "c");
    uint32_t const size = m.GetFlattenedSize();
    // Removing "bb" saves its 4-byte length plus 3 bytes of text and NUL. The element after it
    // moves down to index 1.
    EXPECT_EQ(m.RemoveData("s", 1), kXNoErr);
    EXPECT_EQ(m.GetFlattenedSize(), size - 4 - 3);
    EXPECT_EQ(Strings(m, "s"), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(m.RemoveData("s", 2), kXErrRefused);
    EXPECT_EQ(m.RemoveData("missing", 0), kXNoErr);
}

// MakeEmpty drops every array and clears the queue link and reply slot. It keeps the code, the
// target token, the reply port and the flags.
TEST(MessageTest, ClearEmptiesDataButKeepsRouting)
{
    XMessage other;
    XMessage m(kCode);
    m.SetTargetToken(3);
    m.SetReplyPort(4);
    m.SetFlags(kXMsgDelivered);
    m.SetQueueLink(&other);
    m.SetReplySlot(&other);
    m.AddInt32("a", 1);
    EXPECT_EQ(m.MakeEmpty(), kXNoErr);
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetFlattenedSize(), 28u);
    EXPECT_EQ(m.GetQueueLink(), nullptr);
    EXPECT_EQ(m.GetReplySlot(), nullptr);
    EXPECT_EQ(m.GetCode(), kCode);
    EXPECT_EQ(m.GetTargetToken(), 3);
    EXPECT_EQ(m.GetReplyPort(), 4);
    EXPECT_EQ(m.GetFlags(), kXMsgDelivered);
}

// A copy duplicates the data and the routing, but not the queue link. It lists the arrays in
// reverse, so c, b, a becomes a, b, c.
TEST(MessageTest, CopyIsDeepAndListsArraysInReverse)
{
    int target = 0;
    XMessage queued;
    XMessage m(kCode);
    m.SetPointerSlot(&target);
    m.SetTargetToken(9);
    m.SetQueueLink(&queued);
    m.AddInt32("a", 1);
    m.AddString("b", "text");
    m.AddPointer("c", &target);

    XMessage copy(m);
    EXPECT_EQ(NamesInOrder(m), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(NamesInOrder(copy), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(copy.GetQueueLink(), nullptr);
    EXPECT_EQ(copy.GetPointerSlot(), &target);
    EXPECT_EQ(copy.GetTargetToken(), 9);
    EXPECT_EQ(copy.GetFlattenedSize(), m.GetFlattenedSize());
    EXPECT_EQ(copy.GetPointer("c"), &target);

    // Changing the original after copying must not show in the copy.
    m.ReplaceInt32("a", 2);
    EXPECT_EQ(copy.GetInt32("a"), 1);

    XMessage assigned(1);
    assigned.AddDouble("gone", 1.0);
    // Assignment reverses the order too: the copy's a, b, c comes back as c, b, a. The old "gone"
    // array disappears, and self-assignment below leaves the content intact.
    assigned = copy;
    XMessage& self = assigned; // assigning a message to itself
    assigned = self;
    EXPECT_EQ(NamesInOrder(assigned), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_STREQ(assigned.GetString("b"), "text");
    EXPECT_EQ(assigned.CountNames(kXDoubleType), 0);
}

// WasDelivered and IsReply read single bits. IsSourceWaiting needs the delivered and
// source-waiting bits with reply-sent clear. None of these flag sets makes IsSourceRemote true.
TEST(MessageTest, FlagPredicatesReadTheirBits)
{
    struct Case
    {
        uint32_t flags;
        bool delivered, reply, waiting;
    };
    Case const cases[] = {
        {0, false, false, false},
        {kXMsgDelivered, true, false, false},
        {kXMsgSourceWaiting, false, false, false},
        {kXMsgDelivered | kXMsgSourceWaiting, true, false, true},
        {kXMsgDelivered | kXMsgSourceWaiting | kXMsgReplySent, true, false, false},
        {kXMsgIsReply, false, true, false},
    };
    for (Case const& c : cases)
    {
        XMessage m;
        m.SetFlags(c.flags);
        EXPECT_EQ(m.WasDelivered(), c.delivered) << c.flags;
        EXPECT_EQ(m.IsReply(), c.reply) << c.flags;
        EXPECT_EQ(m.IsSourceWaiting(), c.waiting) << c.flags;
        EXPECT_FALSE(m.IsSourceRemote());
    }
}

// A nested message keeps its own code, pointer slot, pointers and strings through FindMessage and
// GetMessage.
TEST(MessageTest, NestedMessagesKeepTheirContentAndPointers)
{
    int a = 0, b = 0;
    XMessage inner(0x696E6E72);
    inner.SetPointerSlot(&a);
    inner.AddPointer("p", &b);
    inner.AddString("s", "deep");
    XMessage outer(kCode);
    outer.AddPointer("p", &a);
    ASSERT_EQ(outer.AddMessage("inner", inner), kXNoErr);

    XMessage found;
    ASSERT_EQ(outer.FindMessage("inner", found), kXNoErr);
    EXPECT_EQ(found.GetCode(), 0x696E6E72u);
    EXPECT_EQ(found.GetPointerSlot(), &a);
    EXPECT_EQ(found.GetPointer("p"), &b);
    EXPECT_STREQ(found.GetString("s"), "deep");

    std::unique_ptr<XMessage> got(outer.GetMessage("inner"));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->GetPointer("p"), &b);

    // Reading a nested message into the message that holds it.
    ASSERT_EQ(outer.FindMessage("inner", outer), kXNoErr);
    EXPECT_STREQ(outer.GetString("s"), "deep");
    EXPECT_EQ(outer.GetPointer("p"), &b);

    // A message nested into itself holds what it held before.
    XMessage self(7);
    self.AddPointer("p", &a);
    // Nesting a message into itself stores what it held before the add, so the stored copy has
    // only the "p" array.
    ASSERT_EQ(self.AddMessage("self", self), kXNoErr);
    std::unique_ptr<XMessage> copyOfSelf(self.GetMessage("self"));
    EXPECT_EQ(copyOfSelf->GetPointer("p"), &a);
    EXPECT_EQ(copyOfSelf->CountNames(kXAnyType), 1);

    // A missing element empties the output.
    EXPECT_EQ(outer.FindMessage("absent", found), kXErrFailed);
    EXPECT_TRUE(found.IsEmpty());
    EXPECT_EQ(found.GetFlattenedSize(), 28u);
}

// Typed reads check the stored shape. A 2-byte element is not read as an int32, text without a NUL
// is not read as a string, and bytes that do not parse are not read as a message. GetMessage still
// returns a non-null, empty message.
TEST(MessageTest, ElementsOfTheWrongShapeAreNotReadAsTheirType)
{
    // Raw data may put any bytes under any type code; typed reads must not run past them.
    XMessage m;
    m.AddRawData("short", kXInt32Type, "ab", 2);
    m.AddRawData("text", kXStringType, "no-nul", 6, false);
    m.AddRawData("msg", kXMessageType, "garbage", 7, false);
    int v = 0;
    char const* text = nullptr;
    XMessage nested;
    EXPECT_EQ(m.FindInt32("short", &v), kXErrFailed);
    EXPECT_EQ(m.FindString("text", &text), kXErrFailed);
    EXPECT_EQ(m.FindMessage("msg", nested), kXErrFailed);
    std::unique_ptr<XMessage> got(m.GetMessage("msg"));
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(got->IsEmpty());
}

} // namespace

// A message with many arrays finds names another way than a small one; whatever it is, the
// list order, the case-blind look-ups and two arrays sharing a name must behave as in a
// small message, through growing, removing, copying and a round trip through bytes.
TEST(MessageTest, ManyArraysKeepListOrderAndLookUps)
{
    // 300 names are enough for the message to switch to its other look-up method. The vector
    // "order" tracks the expected list, front first, after every change.
    constexpr int kCount = 300;
    XMessage m(kCode);
    std::vector<std::string> order; // front of the list first
    for (int i = 0; i < kCount; ++i)
    {
        std::string const name = "field" + std::to_string(i);
        ASSERT_EQ(m.AddInt32(name.c_str(), i), kXNoErr);
        order.insert(order.begin(), name);
    }
    // The float shares the name "field7" in other case. Being newest, it sits before field7's
    // int32 array in the list.
    ASSERT_EQ(m.AddFloat("FIELD7", 0.5f), kXNoErr); // same name, other type and case
    order.insert(order.begin(), "FIELD7");
    // "Field10" finds the int32 array "field10". Adding its second element grows the array, so it
    // moves from its place to the front.
    ASSERT_EQ(m.AddInt32("Field10", 1000), kXNoErr); // grown: moves to the front
    order.erase(std::find(order.begin(), order.end(), "field10"));
    order.insert(order.begin(), "field10");
    EXPECT_EQ(NamesInOrder(m), order);
    EXPECT_EQ(m.GetInt32("FIELD10", 1), 1000);
    EXPECT_EQ(m.GetFloat("field7"), 0.5f);
    EXPECT_EQ(m.GetInt32("field7"), 7);
    // With kXAnyType, the name resolves to the array nearest the front, which is the float with 1
    // element.
    EXPECT_EQ(m.GetArraySize(kXAnyType, "field7"), 1); // the float array, first in the list

    // Removing from the middle and from the front leaves every other name where it was.
    EXPECT_EQ(m.RemoveName("field7"), kXNoErr);   // the float, newest of the two
    order.erase(order.begin() + 1);
    // field150 held one element, so removing it removes the whole array.
    EXPECT_EQ(m.RemoveData("field150", 0), kXNoErr);
    order.erase(std::find(order.begin(), order.end(), "field150"));
    EXPECT_EQ(m.RemoveName("field10"), kXNoErr);
    order.erase(order.begin());
    // The name already has an int32 array, so this string array is a second, new array and goes to
    // the front.
    ASSERT_EQ(m.AddString("field3", "text"), kXNoErr); // beside the number array of that name
    order.insert(order.begin(), "field3");
    ASSERT_EQ(m.AddInt32("late", -1), kXNoErr);
    order.insert(order.begin(), "late");
    // Many removals, each closing a gap among names that share a run of the look-up.
    for (int i = 21; i < kCount; i += 7)
    {
        std::string const name = "field" + std::to_string(i);
        ASSERT_EQ(m.RemoveName(name.c_str()), kXNoErr) << name;
        order.erase(std::find(order.begin(), order.end(), name));
    }
    EXPECT_EQ(NamesInOrder(m), order);

    // A name counts as gone if it is 150, 10, or a multiple of 7 from 21 upward, which are the
    // names removed above. field7 and field14 keep their int32 arrays. Every other name must still
    // be found in any case with its original value.
    auto lookUpsHold = [](XMessage const& msg) {
        for (int i = 0; i < kCount; ++i)
        {
            std::string const name = "FIELD" + std::to_string(i);
            int value = -2;
            bool const gone = i == 150 || i == 10 || (i >= 21 && i % 7 == 0);
            EXPECT_EQ(msg.FindInt32(name.c_str(), &value), gone ? kXErrFailed : kXNoErr) << name;
            if (!gone)
                EXPECT_EQ(value, i) << name;
        }
        EXPECT_EQ(msg.GetInt32("late"), -1);
        EXPECT_STREQ(msg.GetString("field3"), "text");
        EXPECT_EQ(msg.CountNames(kXFloatType), 0);
    };
    lookUpsHold(m);

    // A copy and a message read back from bytes both list the arrays in reverse, so both are
    // checked against the reversed order.
    std::vector<std::string> const reversed(order.rbegin(), order.rend());
    XMessage const copy(m);
    EXPECT_EQ(NamesInOrder(copy), reversed);
    lookUpsHold(copy);

    std::vector<unsigned char> bytes(m.GetFlattenedSize());
    ASSERT_EQ(m.Flatten(bytes.data(), static_cast<unsigned int>(bytes.size())), kXNoErr);
    XMessage read;
    ASSERT_EQ(read.UnFlatten(bytes.data(), static_cast<unsigned int>(bytes.size())), kXNoErr);
    EXPECT_EQ(NamesInOrder(read), reversed);
    lookUpsHold(read);
    // The copy lists the arrays as the reader does, so both flatten to the same bytes.
    std::vector<unsigned char> fromCopy(copy.GetFlattenedSize()), fromRead(read.GetFlattenedSize());
    ASSERT_EQ(copy.Flatten(fromCopy.data(), static_cast<unsigned int>(fromCopy.size())), kXNoErr);
    ASSERT_EQ(read.Flatten(fromRead.data(), static_cast<unsigned int>(fromRead.size())), kXNoErr);
    EXPECT_EQ(fromCopy, fromRead);
}

namespace {

// A 64-bit hash over the bytes that XORs each byte in and then multiplies by a fixed odd constant,
// wrapping on overflow. It depends on byte order, so any change in array order changes it.
uint64_t BytesHash(std::vector<unsigned char> const& bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char b : bytes)
        hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// The buffer is exactly GetFlattenedSize bytes. A failed Flatten is recorded with EXPECT, and the
// buffer is still returned.
std::vector<unsigned char> FlattenedBytes(XMessage const& m)
{
    std::vector<unsigned char> bytes(m.GetFlattenedSize());
    EXPECT_EQ(m.Flatten(bytes.data(), static_cast<unsigned int>(bytes.size())), kXNoErr);
    return bytes;
}

// Every type's names, walked by index, are the names of that type in the list's order: a
// subsequence of the walk over all types, the counts adding up to the whole.
void ExpectTypeWalksFollowTheList(XMessage const& m, char const* when)
{
    std::vector<std::string> const all = NamesInOrder(m);
    int counted = 0;
    for (XTypeCode type : {kXBoolType, kXInt32Type, kXFloatType, kXStringType, kXMessageType, kXRawType})
    {
        int const count = m.CountNames(type);
        counted += count;
        size_t at = 0;
        for (int i = 0; i < count; ++i)
        {
            XString name;
            m.GetName(type, static_cast<unsigned int>(i), name);
            // Scans forward from the last match, so names of one type must appear in list order,
            // not merely be present.
            while (at < all.size() && all[at] != name.CStr())
                ++at;
            ASSERT_LT(at, all.size()) << when << ": type " << type << " name " << i << " " << name.CStr();
            EXPECT_EQ(m.GetArraySize(type, static_cast<unsigned int>(i)), m.GetArraySize(type, name.CStr()))
                << when << ": type " << type << " name " << i;
            ++at;
        }
        XString past;
        m.GetName(type, static_cast<unsigned int>(count), past);
        EXPECT_STREQ(past.CStr(), "") << when << ": type " << type;
        // Past the last name, GetName gives an empty name and GetArraySize by index gives the
        // count of arrays of that type.
        EXPECT_EQ(m.GetArraySize(type, static_cast<unsigned int>(count)), count) << when << ": type " << type;
    }
    EXPECT_EQ(counted, static_cast<int>(all.size())) << when;
    EXPECT_EQ(m.IsEmpty(), all.empty()) << when;
}

} // namespace

// A long history of adds, grows, replaces and removes over enough names that the message
// finds them through its hash, then removes until it walks its list again. The order of the
// arrays is part of the stored form (the newest or latest grown first), so the bytes are
// pinned: these are the bytes this sequence has always flattened to.
TEST(MessageTest, MixedHistoryFlattensToPinnedBytes)
{
    struct Checkpoint
    {
        int step;
        size_t size;
        uint64_t hash;
        int arrays;
    };
    // Checkpoint steps must rise, because the loop compares only the next checkpoint and stops at
    // the last one. Each checkpoint pins the flattened size, the hash of the bytes and the array
    // count at that step.
    Checkpoint const checkpoints[] = {
        {40, 1407, 0x2c70536c4ef00580ull, 32},
        {400, 12298, 0x9665c7444a8ed9f5ull, 274},
        {1500, 32814, 0xcb8765ea18a2e799ull, 677},
        {4000, 55812, 0xea4ba1438419d518ull, 1010},
        {4300, 46166, 0x7d4356314e70c59full, 843},
        {4800, 30592, 0x7953b218745fb6eaull, 586},
        {5600, 14905, 0x79d8174c3b2a5e6dull, 286},
        {7000, 2781, 0xa26e341f050d380ull, 49},
        {8200, 338, 0x9e239278cb3cc7abull, 4},
        {8800, 18220, 0x1a6d0365a39387bull, 374},
    };
    constexpr int kNames = 140;
    // Steps 4001 to 8200 only remove, shrinking the message until it walks its list again. From
    // step 8201 the mix adds once more.
    constexpr int kRemovingFrom = 4000; // from here every step removes,
    constexpr int kAddingAgainFrom = 8200; // and from here the mix goes on

    XMessage inner(0x6E657374);
    inner.AddString("label", "inner");
    XMessage m(kCode);
    uint32_t seed = 2024;
    // A linear congruential step on a 32-bit seed wraps modulo 2^32. Dropping the low 8 bits
    // leaves a 24-bit value, so bit 0x100000 and shifts up to 16 still vary.
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    size_t checkpoint = 0;
    for (int step = 1; step <= checkpoints[std::size(checkpoints) - 1].step; ++step)
    {
        uint32_t const r = next();
        std::string name = "Field" + std::to_string(r % kNames);
        if (r & 0x100000) // the same name in other cases finds the same arrays
            std::transform(name.begin(), name.end(), name.begin(), [](char c) { return c ^ 0x20; });
        char const* const n = name.c_str();
        // The text is 1 to 23 copies of one letter from a to z. The index is 0, 1 or 2, so it
        // sometimes lands past the end of an array.
        std::string const text(1 + (r >> 12) % 23, static_cast<char>('a' + r % 26));
        int const index = static_cast<int>((r >> 16) % 3);
        bool const removing = step > kRemovingFrom && step <= kAddingAgainFrom;
        // In the removing phase the op is 10 or 11. Otherwise it is 0 to 15, so int32 adds take 4
        // of 16 chances and op 15 falls to the default removal.
        uint32_t const op = removing ? 10 + (r >> 7) % 2 : (r >> 4) % 16;
        switch (op)
        {
        case 0: case 1: case 2: case 3: m.AddInt32(n, static_cast<int>(r)); break;
        case 4: m.AddString(n, text.c_str()); break;
        case 5: m.AddFloat(n, static_cast<float>(r % 1000) / 8); break;
        // Stores the first 2 bytes of r, with room reserved for 3 elements.
        case 6: m.AddRawData(n, kXRawType, &r, 2, true, 3); break; // room for more: no growth
        case 7: m.ReplaceString(n, text.c_str(), index); break;
        case 8: m.ReplaceInt32(n, -static_cast<int>(r), index); break;
        case 9: m.AddMessage(n, inner); break;
        case 10: m.RemoveName(n); break;
        case 11: m.RemoveData(n, index); break;
        case 12: m.AddBool(n, (r & 1) != 0); break;
        case 13: m.ReplaceString(n, "x", 0); break; // shorter: the array keeps its room
        case 14: m.AddString(n, "y"); break;
        default: m.RemoveName(n); break;
        }
        if (step != checkpoints[checkpoint].step)
            continue;
        std::string const when = "step " + std::to_string(step);
        // Size, hash and array count are checked before the bytes are read back, so a mismatch
        // names the step where it happened.
        std::vector<unsigned char> const bytes = FlattenedBytes(m);
        EXPECT_EQ(bytes.size(), checkpoints[checkpoint].size) << when;
        EXPECT_EQ(BytesHash(bytes), checkpoints[checkpoint].hash) << when << std::hex << " 0x" << BytesHash(bytes);
        EXPECT_EQ(m.CountNames(kXAnyType), checkpoints[checkpoint].arrays) << when;
        ExpectTypeWalksFollowTheList(m, when.c_str());
        // Reading the bytes twice and copying twice each reverse the list twice: both give
        // the same message again, every array at exactly its size.
        XMessage read, readAgain;
        ASSERT_EQ(read.UnFlatten(bytes.data(), static_cast<unsigned int>(bytes.size())), kXNoErr) << when;
        std::vector<unsigned char> const readBytes = FlattenedBytes(read);
        ASSERT_EQ(readAgain.UnFlatten(readBytes.data(), static_cast<unsigned int>(readBytes.size())), kXNoErr)
            << when;
        XMessage const copy(m);
        XMessage const copyAgain(copy);
        // Both routes reverse the list twice, so their flattenings must match byte for byte. The
        // copy of the copy must also list names exactly as m does.
        EXPECT_EQ(FlattenedBytes(readAgain), FlattenedBytes(copyAgain)) << when;
        EXPECT_EQ(NamesInOrder(copyAgain), NamesInOrder(m)) << when;
        ++checkpoint;
    }
}

// A large message read by index from several threads at once: the first reader of a type's
// names makes the counts behind them, and every reader sees the same names.
TEST(MessageTest, ThreadsReadingNamesByIndexAtOnceAgree)
{
    // Every third name gets a string array, the rest int32 arrays, so the string walk is a strict
    // subset of the full walk.
    XMessage m(kCode);
    for (int i = 0; i < 200; ++i)
    {
        std::string const name = "name" + std::to_string(i);
        if (i % 3 == 0)
            m.AddString(name.c_str(), "text");
        else
            m.AddInt32(name.c_str(), i);
    }
    m.AddInt32("name7", 2); // grown: the list is no longer the order of adding
    XMessage const& shared = m;
    // A copy of a copy lists the arrays as m does, with counts of its own.
    XMessage const copy(m);
    // A copy of a copy has m's order, which gives the expected walk.
    std::vector<std::string> const expected = NamesInOrder(XMessage(copy));
    std::vector<std::vector<std::string>> seen(4);
    std::vector<std::thread> readers;
    for (size_t t = 0; t < seen.size(); ++t)
        readers.emplace_back([&shared, &seen, t] {
            // Odd-numbered readers walk only string names and even-numbered readers walk every
            // array, so the two kinds of walk run at once over the same message.
            XTypeCode const type = t % 2 ? kXStringType : kXAnyType;
            // CountNames and GetName run concurrently on the same const message in each thread.
            for (int i = 0; i < shared.CountNames(type); ++i)
            {
                XString name;
                shared.GetName(type, static_cast<unsigned int>(i), name);
                seen[t].emplace_back(name.CStr());
            }
        });
    for (std::thread& reader : readers)
        reader.join();
    std::vector<std::string> strings;
    // Keeps the names whose number after the 4-letter "name" prefix divides by 3, in expected
    // order, which are the string arrays an odd reader should see.
    std::copy_if(expected.begin(), expected.end(), std::back_inserter(strings),
                 [](std::string const& name) { return std::stoi(name.substr(4)) % 3 == 0; });
    for (size_t t = 0; t < seen.size(); ++t)
        EXPECT_EQ(seen[t], t % 2 ? strings : expected) << "reader " << t;
}
