// The value types' texts: a property's value read from text by every kind. Whatever the
// text, a value is read; the text it writes then reads back as the same text.

#include "FuzzSupport.h"

#include "runtime/XVariant.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

XVariantKind const kKinds[] = {
    XVariantKind::Empty, XVariantKind::Bool,   XVariantKind::Char,  XVariantKind::Int32,
    XVariantKind::UInt32, XVariantKind::Int64, XVariantKind::UInt64, XVariantKind::Float,
    XVariantKind::Double, XVariantKind::String, XVariantKind::Rect, XVariantKind::RGB,
    XVariantKind::Point, XVariantKind::Enum,
};

// A rect's text is its corner and its size; the far edges come back when corner plus size
// stays within an int.
bool sizesFit(XRect const& r)
{
    int64_t const width = std::llabs(static_cast<int64_t>(r.right) - r.left);
    int64_t const height = std::llabs(static_cast<int64_t>(r.bottom) - r.top);
    return width <= INT32_MAX && height <= INT32_MAX && r.left + width <= INT32_MAX && r.top + height <= INT32_MAX &&
           r.right >= r.left && r.bottom >= r.top;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    XVariant const written[] = {
        XVariant(true), XVariant('x'), XVariant(int32_t(-2147483647 - 1)), XVariant(uint32_t(4294967295u)),
        XVariant(int64_t(1) << 40), XVariant(uint64_t(18446744073709551615ull)), XVariant(3.14159f),
        XVariant(-2.5e-7), XVariant("Caf\xC3\xA9 \xF0\x80\x80\x81"), XVariant(XRect(1, -2, 30, 40)),
        XVariant(XRGB(1, 2, 3, 4)), XVariant(XPoint(-7, 8)),
    };
    for (XVariant const& v : written)
        seeds.push_back(v.toString().CStr());
    seeds.push_back("nan");
    seeds.push_back("-inf");
    seeds.push_back("#zz112233");
    seeds.push_back("2147483647,2147483647,2147483647,2147483647");
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const text(reinterpret_cast<char const*>(data), size);
    XString const source(text.c_str());
    for (XVariantKind kind : kKinds) {
        XVariant read(kind);
        read.setFromString(source);
        FUZZ_CHECK(read.type() == static_cast<int32_t>(kind));
        XString const once = read.toString();
        XVariant::kindName(static_cast<int32_t>(kind));
        // A copy of the value by its kind carries the same text.
        XVariant copy;
        copy.setValue(read);
        FUZZ_CHECK(copy.toString() == once);
        XVariant again(kind);
        again.setFromString(once);
        if (kind == XVariantKind::Rect && !sizesFit(read.rectValue()))
            continue; // its text gives the size, which took the far edge round the int's range
        if (again.toString() != once)
            std::fprintf(stderr, "%s: \"%s\" read back as \"%s\"\n", XVariant::kindName(static_cast<int32_t>(kind)),
                         once.CStr(), again.toString().CStr());
        FUZZ_CHECK(again.toString() == once);
    }
    return 0;
}
