/*
 * Each constructor fills the slot that belongs to its kind, and the kind code then decides which
 * slot toString, setFromString and setValue use. The two 64-bit integer kinds keep only their low
 * 32 bits, through wrapped, so all four integer kinds share one word and print with "%d". A rect
 * is printed as left,top,width,height, and it is read back by adding the width and height to the
 * left and top edges, with both directions wrapping at 32 bits. The free readers at the end each
 * parse text with sscanf and start from a zero value, which is returned unchanged when nothing can
 * be read.
 */
#include "runtime/XVariant.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Rect widths and heights are edge differences and rect edges are sums; both wrap at 32
// bits, so that any rect prints and reads back to itself without overflowing.
int32_t wrapped(int64_t value)
{
    // Going through uint64 and then uint32 keeps only the low 32 bits before the value is viewed
    // as signed. For example, 0x100000005 gives 5.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

int32_t wrappedDistance(int32_t from, int32_t to)
{
    // The difference is taken in 64 bits, so it cannot overflow. Left INT32_MIN and right
    // INT32_MAX give 4294967295, which wraps to -1. Reading it back, INT32_MIN + (-1) wraps to
    // INT32_MAX.
    return wrapped(std::llabs(static_cast<int64_t>(to) - from));
}
} // namespace

XVariant::XVariant(XVariantKind kind) : m_Kind(static_cast<int32_t>(kind)) {}

// The bool is kept as the byte 0 or 1.
XVariant::XVariant(bool value) : m_Kind(static_cast<int32_t>(XVariantKind::Bool)) { m_Scalar.b = value ? 1 : 0; }

XVariant::XVariant(char value) : m_Kind(static_cast<int32_t>(XVariantKind::Char)) { m_Scalar.c = value; }

XVariant::XVariant(int32_t value) : m_Kind(static_cast<int32_t>(XVariantKind::Int32)) { m_Scalar.i = value; }

XVariant::XVariant(uint32_t value) : m_Kind(static_cast<int32_t>(XVariantKind::UInt32))
{
    // Values above INT32_MAX are stored as negative numbers, so "%d" prints them signed.
    // uint32Value casts the word back to unsigned.
    m_Scalar.i = static_cast<int32_t>(value);
}

XVariant::XVariant(int64_t value) : m_Kind(static_cast<int32_t>(XVariantKind::Int64)) { m_Scalar.i = wrapped(value); }

XVariant::XVariant(uint64_t value) : m_Kind(static_cast<int32_t>(XVariantKind::UInt64))
{
    // The value is first viewed as int64 and then cut to its low 32 bits, the same as for Int64.
    m_Scalar.i = wrapped(static_cast<int64_t>(value));
}

XVariant::XVariant(float value) : m_Kind(static_cast<int32_t>(XVariantKind::Float)) { m_Scalar.f = value; }

XVariant::XVariant(double value) : m_Kind(static_cast<int32_t>(XVariantKind::Double)) { m_Scalar.d = value; }

XVariant::XVariant(XString const& value) : m_Kind(static_cast<int32_t>(XVariantKind::String)), m_Text(value) {}

XVariant::XVariant(char const* value) : m_Kind(static_cast<int32_t>(XVariantKind::String)), m_Text(value) {}

XVariant::XVariant(XRect const& value) : m_Kind(static_cast<int32_t>(XVariantKind::Rect)), m_Rect(value) {}

XVariant::XVariant(XRGB const& value) : m_Kind(static_cast<int32_t>(XVariantKind::RGB)), m_Color(value) {}

XVariant::XVariant(XPoint const& value) : m_Kind(static_cast<int32_t>(XVariantKind::Point)), m_Point(value) {}

XString XVariant::toString() const
{
    // Empty, Enum, codes 10 and 11, and any unknown code all reach the default case and give empty
    // text.
    switch (static_cast<XVariantKind>(m_Kind))
    {
    case XVariantKind::Bool:
        return XString(m_Scalar.b != 0 ? "true" : "false");
    case XVariantKind::Char:
        return XString::Formatted("%c", m_Scalar.c);
    case XVariantKind::Int32:
    case XVariantKind::UInt32:
    case XVariantKind::Int64:
    case XVariantKind::UInt64:
        return XString::Formatted("%d", m_Scalar.i);
    case XVariantKind::Float:
        // The float is widened to double explicitly because it is passed through varargs. With
        // only four decimals, reading the text back can lose precision.
        return XString::Formatted("%.4f", static_cast<double>(m_Scalar.f));
    case XVariantKind::Double:
        return XString::Formatted("%.8f", m_Scalar.d);
    case XVariantKind::String:
        return m_Text;
    case XVariantKind::Rect:
        // Width and height are printed as the absolute edge differences, not as the right and
        // bottom edges themselves.
        return XString::Formatted("%d,%d,%d,%d", m_Rect.left, m_Rect.top, wrappedDistance(m_Rect.left, m_Rect.right),
                                  wrappedDistance(m_Rect.top, m_Rect.bottom));
    case XVariantKind::RGB:
        // Alpha comes first, and each channel is printed as two lowercase hex digits.
        return XString::Formatted("#%02x%02x%02x%02x", m_Color.a, m_Color.r, m_Color.g, m_Color.b);
    case XVariantKind::Point:
        return XString::Formatted("%d,%d", m_Point.x, m_Point.y);
    default:
        return XString();
    }
}

void XVariant::setFromString(XString const& text)
{
    // The kind stays as it is and only its own slot is replaced.
    switch (static_cast<XVariantKind>(m_Kind))
    {
    case XVariantKind::Bool:
        m_Scalar.b = fromStringAsBool(text) ? 1 : 0;
        break;
    case XVariantKind::Char:
        m_Scalar.c = fromStringAsChar(text);
        break;
    case XVariantKind::Int32:
        m_Scalar.i = fromStringAsInt(text);
        break;
    case XVariantKind::UInt32:
        // The unsigned result is stored in the shared signed word, the same way the uint32
        // constructor stores it.
        m_Scalar.i = static_cast<int32_t>(fromStringAsUInt(text));
        break;
    case XVariantKind::Int64:
        m_Scalar.i = wrapped(fromStringAsInt64(text));
        break;
    case XVariantKind::UInt64:
        m_Scalar.i = wrapped(static_cast<int64_t>(fromStringAsUInt64(text)));
        break;
    case XVariantKind::Float:
        m_Scalar.f = fromStringAsFloat(text);
        break;
    case XVariantKind::Double:
        m_Scalar.d = fromStringAsDouble(text);
        break;
    case XVariantKind::String:
        m_Text = text;
        break;
    case XVariantKind::Rect:
        m_Rect = fromStringAsRect(text);
        break;
    case XVariantKind::RGB:
        m_Color = fromStringAsRGB(text);
        break;
    case XVariantKind::Point:
        m_Point = fromStringAsPoint(text);
        break;
    default:
        break;
    }
}

void XVariant::setValue(XVariant const& other)
{
    // The kind is copied before the switch so the switch works on the other variant's kind. The
    // slots of other kinds in this variant keep their old contents.
    m_Kind = other.m_Kind;
    switch (static_cast<XVariantKind>(m_Kind))
    {
    case XVariantKind::Bool:
        m_Scalar.b = other.m_Scalar.b;
        break;
    case XVariantKind::Char:
        m_Scalar.c = other.m_Scalar.c;
        break;
    case XVariantKind::Int32:
    case XVariantKind::UInt32:
    case XVariantKind::Int64:
    case XVariantKind::UInt64:
        m_Scalar.i = other.m_Scalar.i;
        break;
    case XVariantKind::Float:
        m_Scalar.f = other.m_Scalar.f;
        break;
    case XVariantKind::Double:
        m_Scalar.d = other.m_Scalar.d;
        break;
    case XVariantKind::String:
        m_Text = other.m_Text;
        break;
    case XVariantKind::Rect:
        m_Rect = other.m_Rect;
        break;
    case XVariantKind::RGB:
        m_Color = other.m_Color;
        break;
    case XVariantKind::Point:
        m_Point = other.m_Point;
        break;
    default:
        break;
    }
}

// Enum has a name here, even though toString gives it empty text.
char const* XVariant::kindName(int32_t kind)
{
    switch (static_cast<XVariantKind>(kind))
    {
    case XVariantKind::Bool: return "bool";
    case XVariantKind::Char: return "char";
    case XVariantKind::Int32: return "int32";
    case XVariantKind::UInt32: return "uint32";
    case XVariantKind::Int64: return "int64";
    case XVariantKind::UInt64: return "uint64";
    case XVariantKind::Float: return "float";
    case XVariantKind::Double: return "double";
    case XVariantKind::String: return "string";
    case XVariantKind::Rect: return "rect";
    case XVariantKind::RGB: return "rgb";
    case XVariantKind::Point: return "point";
    case XVariantKind::Enum: return "enum";
    default: return "";
    }
}

// ---- Text readers ------------------------------------------------------------------------

namespace
{
template <class T>
T scanOne(XString const& text, char const* format)
{
    T value{};
    // The sscanf return value is ignored, so a failed conversion leaves value at T{}, which is
    // zero. Each caller's T must match the pointer type its conversion expects.
    std::sscanf(text.CStr(), format, &value);
    return value;
}
} // namespace

uint32_t fromStringAsHexNumber(XString const& text) { return scanOne<unsigned int>(text, "%X"); }
int fromStringAsInt(XString const& text) { return scanOne<int>(text, "%d"); }
unsigned int fromStringAsUInt(XString const& text) { return scanOne<unsigned int>(text, "%u"); }
long fromStringAsLong(XString const& text) { return scanOne<long>(text, "%ld"); }
unsigned long fromStringAsULong(XString const& text) { return scanOne<unsigned long>(text, "%lu"); }
int64_t fromStringAsInt64(XString const& text) { return scanOne<long long>(text, "%lld"); }
uint64_t fromStringAsUInt64(XString const& text) { return scanOne<unsigned long long>(text, "%llu"); }
float fromStringAsFloat(XString const& text) { return scanOne<float>(text, "%f"); }
double fromStringAsDouble(XString const& text) { return scanOne<double>(text, "%lf"); }
// This returns the first character of the text as it stands, with no parsing.
char fromStringAsChar(XString const& text) { return text.CStr()[0]; }
// The short is read as a short and then widened to int, which preserves its sign.
int fromStringAsShort(XString const& text) { return scanOne<short>(text, "%hd"); }
// Only an exact match counts, so "True" or "1" reads as false.
bool fromStringAsBool(XString const& text) { return text == "true"; }

XPoint fromStringAsPoint(XString const& text)
{
    int x = 0;
    int y = 0;
    // Numbers that are not read stay 0. For example, "5" gives the point (5,0).
    std::sscanf(text.CStr(), "%d,%d", &x, &y);
    return XPoint(x, y);
}

XRect fromStringAsRect(XString const& text)
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    // All four numbers must be present. For example, "10,20,30,40" gives left 10, top 20, right 40
    // and bottom 60.
    if (std::sscanf(text.CStr(), "%d,%d,%d,%d", &x, &y, &w, &h) != 4)
        return XRect();
    return XRect(x, y, wrapped(static_cast<int64_t>(x) + w), wrapped(static_cast<int64_t>(y) + h));
}

XRGB fromStringAsRGB(XString const& text)
{
    unsigned int a = 0;
    unsigned int r = 0;
    unsigned int g = 0;
    unsigned int b = 0;
    // Each %02x reads at most two hex digits, with alpha first. The XRGB constructor takes red,
    // green, blue and then alpha.
    if (std::sscanf(text.CStr(), "#%02x%02x%02x%02x", &a, &r, &g, &b) != 4)
        return XRGB();
    return XRGB(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a));
}
