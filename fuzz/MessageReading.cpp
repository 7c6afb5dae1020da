/*
 * Walks a message by type code, reading the first elements of each named array through that type's
 * finder and descending into nested messages, and checks that the flattened form is stable across
 * two reads. readElement and readArrays call each other, one level deeper per nested message.
 * SampleMessages builds the messages the seed writers flatten.
 */
#include "MessageReading.h"

#include "FuzzSupport.h"

#include "foundation/XString.h"

#include <algorithm>
#include <cstring>

namespace fuzz {
namespace {

// Bounds the recursion: a nested message at depth 8 is still found but not walked.
constexpr int kMaxDepth = 8;
// Caps each array at four reads so one huge array does not slow every run.
constexpr int kElementsRead = 4;

// Declared ahead because readElement calls it for nested messages.
void readArrays(XMessage const& message, int depth);

// A finder may refuse an element (an array of the type's name filled with elements of
// another size is not read as that type); what matters is that it never reads outside.
void readElement(XMessage const& message, XTypeCode type, char const* name, int index, int depth)
{
    switch (type)
    {
    case kXBoolType: { bool v = false; message.FindBool(name, &v, index); break; }
    case kXInt8Type: { signed char v = 0; message.FindInt8(name, &v, index); break; }
    case kXInt16Type: { short v = 0; message.FindInt16(name, &v, index); break; }
    case kXInt32Type: { int v = 0; message.FindInt32(name, &v, index); break; }
    case kXInt64Type: { long long v = 0; message.FindInt64(name, &v, index); break; }
    case kXFloatType: { float v = 0; message.FindFloat(name, &v, index); break; }
    case kXDoubleType: { double v = 0; message.FindDouble(name, &v, index); break; }
    case kXPointerType:
    {
        void* pointer = nullptr;
        if (message.FindPointer(name, &pointer, index) == kXNoErr)
            FUZZ_CHECK(pointer == nullptr);
        break;
    }
    case kXRectType: { XRect v; message.FindRect(name, v, index); break; }
    case kXPointType: { XPoint v; message.FindPoint(name, v, index); break; }
    case kXColorType: { XRGB v; message.FindColor(name, v, index); break; }
    case kXStringType:
    {
        char const* text = nullptr;
        // A text found must end before the message's total flattened size, so a length or
        // terminator lying outside its bytes fails here.
        if (message.FindString(name, &text, index) == kXNoErr)
            FUZZ_CHECK(text != nullptr && std::strlen(text) < message.GetFlattenedSize());
        break;
    }
    case kXMessageType:
    {
        XMessage nested;
        if (message.FindMessage(name, nested, index) == kXNoErr && depth < kMaxDepth)
        {
            // A nested message obeys the same null pointer-slot rule as the top one.
            FUZZ_CHECK(nested.GetPointerSlot() == nullptr);
            readArrays(nested, depth + 1);
        }
        break;
    }
    // Every type code without a case above, raw data included, is read as raw bytes of that type.
    default:
    {
        void const* data = nullptr;
        unsigned int size = 0;
        if (message.FindRawData(name, type, &data, &size, index) == kXNoErr && size > 0)
        {
            // Every byte is touched, so that an element reaching past its chunk shows.
            unsigned char sum = 0;
            for (unsigned int i = 0; i < size; ++i)
                sum ^= static_cast<unsigned char const*>(data)[i];
            (void)sum;
        }
        break;
    }
    }
}

void readArrays(XMessage const& message, int depth)
{
    // Tries every code from kXBoolType to kXRawType; a code with no names costs only a CountNames
    // call.
    for (uint32_t t = kXBoolType; t <= kXRawType; ++t)
    {
        XTypeCode const type = static_cast<XTypeCode>(t);
        for (int i = 0; i < message.CountNames(type); ++i)
        {
            XString name;
            message.GetName(type, static_cast<unsigned int>(i), name);
            // GetArraySize takes the name's index i; std::min keeps the count at four or below.
            int const count = std::min(message.GetArraySize(type, i), kElementsRead);
            for (int j = 0; j < count; ++j)
                readElement(message, type, name.CStr(), j, depth);
        }
    }
}

} // namespace

void ReadEveryValue(XMessage const& message)
{
    FUZZ_CHECK(message.GetPointerSlot() == nullptr);
    readArrays(message, 0);
}

std::vector<unsigned char> Flattened(XMessage const& message)
{
    std::vector<unsigned char> bytes(message.GetFlattenedSize());
    // Flatten must succeed into a buffer of exactly the size GetFlattenedSize reported.
    FUZZ_CHECK(message.Flatten(bytes.data(), static_cast<unsigned int>(bytes.size())) == kXNoErr);
    return bytes;
}

void CheckStoredRoundTrip(XMessage const& message)
{
    std::vector<unsigned char> const first = Flattened(message);
    XMessage once;
    // Only twice is compared with first, since once may hold its arrays in the other order; each
    // UnFlatten must accept bytes this code flattened.
    FUZZ_CHECK(once.UnFlatten(first.data(), static_cast<unsigned int>(first.size())) == kXNoErr);
    std::vector<unsigned char> const second = Flattened(once);
    XMessage twice;
    FUZZ_CHECK(twice.UnFlatten(second.data(), static_cast<unsigned int>(second.size())) == kXNoErr);
    FUZZ_CHECK(Flattened(twice) == first);
}

std::vector<XMessage> SampleMessages()
{
    std::vector<XMessage> samples;
    XMessage every(0x70726566); // 'pref'
    every.AddBool("on", true);
    every.AddInt8("small", -5);
    every.AddInt16("short", 300);
    every.AddInt32("count", 42);
    // A second Add under one name makes a two-element array, so index 1 is read too.
    every.AddInt32("count", -42);
    every.AddInt64("large", 1LL << 40);
    every.AddFloat("level", 0.5f);
    every.AddDouble("exact", 1.0 / 3.0);
    every.AddPointer("none", nullptr);
    every.AddRect("window", XRect(10, 20, 110, 220));
    every.AddPoint("at", XPoint(-3, 4));
    every.AddColor("tint", XRGB(255, 128, 0, 200));
    every.AddString("name", "Studio A");
    // An empty text, the shortest a string element can hold.
    every.AddString("name", "");
    unsigned char const raw[] = {0, 1, 2, 0xFF};
    every.AddRawData("raw", kXRawType, raw, sizeof raw);
    every.AddRawData("blob", kXRawType, "variable", 8, false);
    samples.push_back(every);

    XMessage outer(20000025);
    XMessage inner(7);
    inner.AddString("path", "global\\SyncMode");
    inner.AddFloat("value", 1.0f);
    outer.AddMessage("param", inner);
    // The second element of the "param" array is an empty nested message.
    outer.AddMessage("param", XMessage(8));
    samples.push_back(outer);
    // A message with no arrays at all.
    samples.push_back(XMessage(0));
    return samples;
}

} // namespace fuzz
