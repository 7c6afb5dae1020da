#include "foundation/XValueTypes.h"

#include "foundation/XString.h"
#include "platform/carbon/OSAtomic.h"

int32_t gObjectCount = 0;

XRGB& XRGB::operator&=(XRGB const& other)
{
    // Integer division truncates towards zero, which is what keeps small gaps still.
    auto step = [](uint8_t from, uint8_t to) {
        int diff = int(from) - int(to);
        return uint8_t(int(from) - diff / 4);
    };
    r = step(r, other.r);
    g = step(g, other.g);
    b = step(b, other.b);
    return *this;
}

namespace
{
// Splits text at its first comma: the part before goes to head (as an integer), the
// rest stays in text. Without a comma the whole text is the head.
int32_t takeNumber(XString& text)
{
    int comma = text.IndexOfChar(',');
    if (comma < 0)
    {
        int32_t value = text.GetIntValue();
        text = "";
        return value;
    }
    int32_t value = text.Left(unsigned(comma)).GetIntValue();
    text = text.SubString(comma + 1);
    return value;
}

XString withoutBlanks(XString const& text)
{
    return text.RemoveCharacters(" \t\r\n\v\f");
}
} // namespace

XPoint::operator XString() const
{
    return XString::Formatted("%d,%d", int(x), int(y));
}

XPoint& XPoint::operator=(XString const& text)
{
    XString rest = withoutBlanks(text);
    x = takeNumber(rest);
    y = rest.GetIntValue();
    return *this;
}

XRect::operator XString() const
{
    return XString::Formatted("%d,%d,%d,%d", int(left), int(top), int(right), int(bottom));
}

XRect& XRect::operator=(XString const& text)
{
    XString rest = withoutBlanks(text);
    int32_t l = takeNumber(rest);
    int32_t t = takeNumber(rest);
    int32_t r = takeNumber(rest);
    int32_t b = rest.GetIntValue();
    if (l <= r && b >= t)
        *this = XRect(l, t, r, b);
    else
        *this = XRect();
    return *this;
}

bool Intersect(XRect const& a, XRect const& b, XRect& out)
{
    if (a.left > b.right || a.right < b.left || a.top > b.bottom || a.bottom < b.top)
        return false;
    out = XRect(a.left > b.left ? a.left : b.left,
                a.top > b.top ? a.top : b.top,
                a.right < b.right ? a.right : b.right,
                a.bottom < b.bottom ? a.bottom : b.bottom);
    return true;
}

uint32_t XMulDiv(uint32_t a, uint32_t b, uint32_t c)
{
    // Controls and time conversions pass sizes and rates that can be 0; that must not
    // end the process.
    if (c == 0)
        return 0;
    return uint32_t(uint64_t(a) * uint64_t(b) / uint64_t(c));
}

uint32_t MulDivRound(uint32_t a, uint32_t b, uint32_t c)
{
    return XMulDiv(a, b, c);
}

uint32_t NearMulDivRound(uint32_t a, uint32_t b, uint32_t c)
{
    return XMulDiv(a, b, c);
}

uint32_t SaturateToUInt32(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967295.0)
        return 4294967295u;
    return static_cast<uint32_t>(value);
}

int32_t SaturateToInt32(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

XUnknown::XUnknown()
{
    OSAtomicAdd32(1, &gObjectCount);
}

XUnknown::XUnknown(XUnknown const&) : XUnknown()
{
}

XUnknown::~XUnknown()
{
    OSAtomicAdd32(-1, &gObjectCount);
}
