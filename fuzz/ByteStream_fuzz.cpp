// The byte streams every stored form is read through, and the number texts of the text
// type. A stream's readers must never read past their bytes or hand back a text without
// its end; every value they accept, written back with the matching writer, must read back
// as the same value (the stored text forms are not one form per content, so the check is
// on values, not on the input's bytes).

#include "FuzzSupport.h"

#include "foundation/IDataIO.h"
#include "foundation/XMemory.h"
#include "foundation/XString.h"
#include "foundation/XValueTypes.h"

#include <cinttypes>
#include <cstring>
#include <memory>
#include <string>

namespace {

enum Kind : uint8_t
{
    kBool, kInt8, kInt16, kInt32, kInt64, kFloat, kDouble, kCText, kText, kShortText,
    kColor, kPoint, kRect, kDoublePoint, kLE16, kLE32, kLE64, kBE16, kBE32, kBE64,
    kFloatLE, kDoubleLE, kFloatBE, kDoubleBE, kKinds
};

template <class Value>
bool carry(IDataIO& in, IDataIO& out)
{
    Value value{};
    in >> value;
    if (in.GetStatus() != kXNoErr)
        return false;
    out << value;
    return true;
}

// Reads one value of the kind from `in`; when that left the stream good, writes it to
// `out` and answers true.
bool transfer(Kind kind, IDataIO& in, IDataIO& out)
{
    switch (kind)
    {
    case kBool: return carry<bool>(in, out);
    case kInt8: return carry<signed char>(in, out);
    case kInt16: return carry<short>(in, out);
    case kInt32: return carry<int>(in, out);
    case kInt64: return carry<long long>(in, out);
    case kFloat: return carry<float>(in, out);
    case kDouble: return carry<double>(in, out);
    case kCText:
    {
        char* text = nullptr;
        in >> text;
        std::unique_ptr<char[]> owned(text);
        if (in.GetStatus() != kXNoErr)
            return false;
        out << static_cast<char const*>(text);
        return true;
    }
    case kText: return carry<XString>(in, out);
    case kShortText:
    {
        XString text;
        in.ReadString(text);
        if (in.GetStatus() != kXNoErr)
            return false;
        out.WriteString(text.CStr());
        return true;
    }
    case kColor: return carry<XRGB>(in, out);
    case kPoint: return carry<XPoint>(in, out);
    case kRect: return carry<XRect>(in, out);
    case kDoublePoint: return carry<XDoublePoint>(in, out);
    case kLE16: { uint16_t v = in.ReadLE16(); return in.GetStatus() == kXNoErr && out.WriteLE16(v) == 2; }
    case kLE32: { uint32_t v = in.ReadLE32(); return in.GetStatus() == kXNoErr && out.WriteLE32(v) == 4; }
    case kLE64: { uint64_t v = in.ReadLE64(); return in.GetStatus() == kXNoErr && out.WriteLE64(v) == 8; }
    case kBE16: { uint16_t v = in.ReadBE16(); return in.GetStatus() == kXNoErr && out.WriteBE16(v) == 2; }
    case kBE32: { uint32_t v = in.ReadBE32(); return in.GetStatus() == kXNoErr && out.WriteBE32(v) == 4; }
    case kBE64: { uint64_t v = in.ReadBE64(); return in.GetStatus() == kXNoErr && out.WriteBE64(v) == 8; }
    case kFloatLE: { float v = in.ReadFloatLE(); return in.GetStatus() == kXNoErr && out.WriteFloatLE(v) == 4; }
    case kDoubleLE: { double v = in.ReadDoubleLE(); return in.GetStatus() == kXNoErr && out.WriteDoubleLE(v) == 8; }
    case kFloatBE: { float v = in.ReadFloatBE(); return in.GetStatus() == kXNoErr && out.WriteFloatBE(v) == 4; }
    case kDoubleBE: { double v = in.ReadDoubleBE(); return in.GetStatus() == kXNoErr && out.WriteDoubleBE(v) == 8; }
    default: return false;
    }
}

std::string bytesOf(XMemory const& block)
{
    return std::string(static_cast<char const*>(block.GetData()), static_cast<size_t>(block.GetSize()));
}

// The number texts of the text type on any text, and the numbers' own text forms back.
void checkNumberTexts(std::string const& text)
{
    XString const s(text.c_str());
    s.IsNum();
    s.GetFloatValue();
    s.GetDoubleValue();
    s.GetTrailingIntValue();
    s.GetHexValue32();
    int const whole = s.GetIntValue();
    FUZZ_CHECK(XString(whole).GetIntValue() == whole);
    long long const large = s.GetLargeIntValue();
    FUZZ_CHECK(XString(large).GetLargeIntValue() == large);
    uint64_t const hex = s.GetHexValue64();
    FUZZ_CHECK(XString::Formatted("%" PRIx64, hex).GetHexValue64() == hex);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    // Ops for every kind once, then the values as the writers lay them out.
    std::vector<std::string> seeds;
    for (int32_t order : {1, 0})
    {
        std::string head(1, static_cast<char>(order == 1 ? 1 : 0));
        head += static_cast<char>(kKinds);
        for (uint8_t k = 0; k < kKinds; ++k)
            head += static_cast<char>(k);
        XMemory block;
        XMemoryIO out(block, kAccessWrite);
        out.SetByteOrder(order);
        out << true << static_cast<signed char>(-5) << static_cast<short>(300) << 42 << (1LL << 40) << 0.5f
            << (1.0 / 3.0) << "c text" << XString("text") ;
        out.WriteString("short text");
        out << XRGB(1, 2, 3, 4) << XPoint(-3, 4) << XRect(1, 2, 3, 4) << XDoublePoint(0.25, -8.0);
        out.WriteLE16(0x1234);
        out.WriteLE32(0x12345678);
        out.WriteLE64(0x123456789ABCDEF0ull);
        out.WriteBE16(0x1234);
        out.WriteBE32(0x12345678);
        out.WriteBE64(0x123456789ABCDEF0ull);
        out.WriteFloatLE(1.5f);
        out.WriteDoubleLE(-2.5);
        out.WriteFloatBE(1.5f);
        out.WriteDoubleBE(-2.5);
        seeds.push_back(head + bytesOf(block));
    }
    seeds.push_back(std::string("\x02\x00", 2) + "-2147483648 0x7fffffff 12.5e3");
    return seeds;
}

// Byte 0: bit 0 the byte order (little-endian when set), bit 1 reads through an XMemoryIO
// instead of a window. Byte 1: how many values (up to 64); then one byte per value naming
// its kind; the rest is the stream.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    fuzz::Bytes input(data, size);
    uint8_t const mode = input.Take();
    int32_t const order = (mode & 1) != 0 ? 1 : 0;
    size_t const count = input.Take() % 65;
    std::string kinds;
    for (size_t i = 0; i < count; ++i)
        kinds += static_cast<char>(input.Take() % kKinds);
    std::string payload = input.Rest();
    checkNumberTexts(payload);
    if (payload.empty())
        return 0;

    XMemory source;
    FUZZ_CHECK(source.CatMem(payload.data(), static_cast<int32_t>(payload.size())) == kXNoErr);
    MemoryDataIO window(payload.data(), static_cast<unsigned long>(payload.size()));
    XMemoryIO memory(source, kAccessRead);
    IDataIO& in = (mode & 2) != 0 ? static_cast<IDataIO&>(memory) : window;
    in.SetByteOrder(order);

    XMemory firstBlock;
    XMemoryIO first(firstBlock, kAccessWrite);
    first.SetByteOrder(order);
    size_t carried = 0;
    while (carried < kinds.size() && transfer(static_cast<Kind>(kinds[carried]), in, first))
        ++carried;
    FUZZ_CHECK(in.BytesLeft() >= 0 && in.BytesLeft() <= static_cast<int64_t>(payload.size()));
    in.ReadEntireStreamAsString();

    // The values written, read again with the same kinds, give the same bytes once more.
    std::string firstBytes = bytesOf(firstBlock);
    if (firstBytes.empty())
        return 0;
    MemoryDataIO again(firstBytes.data(), static_cast<unsigned long>(firstBytes.size()));
    again.SetByteOrder(order);
    XMemory secondBlock;
    XMemoryIO second(secondBlock, kAccessWrite);
    second.SetByteOrder(order);
    for (size_t i = 0; i < carried; ++i)
        FUZZ_CHECK(transfer(static_cast<Kind>(kinds[i]), again, second));
    FUZZ_CHECK(bytesOf(secondBlock) == firstBytes);
    return 0;
}
