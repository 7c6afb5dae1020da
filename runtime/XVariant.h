#pragma once
// XVariant: the typed value through which a named property is read and written. It
// carries one value of a known kind and turns it to and from text, so that description
// files, editors and the property registry can handle any property without knowing its
// C++ type. Every kind has its own slot; changing the value of one kind leaves the other
// slots as they were.

#include "foundation/XString.h"
#include "foundation/XValueTypes.h"

#include <cstdint>

// The kind codes. 10, 11 and 15 carry no value and have no text form.
enum class XVariantKind : int32_t
{
    Empty = 0,
    Bool = 1,
    Char = 2,
    Int32 = 3,
    UInt32 = 4,
    Int64 = 5,  // kept as its low 32 bits
    UInt64 = 6, // kept as its low 32 bits
    Float = 7,
    Double = 8,
    String = 9,
    Rect = 12,
    RGB = 13,
    Point = 14,
    Enum = 15,
};

class XVariant
{
public:
    XVariant() = default;
    // A variant of that kind holding its zero value.
    explicit XVariant(XVariantKind kind);
    explicit XVariant(bool value);
    explicit XVariant(char value);
    explicit XVariant(int32_t value);
    explicit XVariant(uint32_t value);
    explicit XVariant(int64_t value);
    explicit XVariant(uint64_t value);
    explicit XVariant(float value);
    explicit XVariant(double value);
    explicit XVariant(XString const& value);
    explicit XVariant(char const* value);
    explicit XVariant(XRect const& value);
    explicit XVariant(XRGB const& value);
    explicit XVariant(XPoint const& value);
    XVariant(XVariant const&) = default;
    XVariant& operator=(XVariant const&) = default;
    virtual ~XVariant() = default;

    // The kind code (an XVariantKind value).
    int32_t type() const { return m_Kind; }

    // The value as text by its kind: bool "true"/"false", char "%c", the four integer
    // kinds "%d" of the 32-bit word, float "%.4f", double "%.8f", rect "x,y,w,h", colour
    // "#aarrggbb", point "x,y"; the kinds without a value give the empty text.
    virtual XString toString() const;

    // Replaces the value of the present kind from text, read as the C library's scanf
    // reads it; the kind never changes. A rect or colour whose four numbers are not all
    // there becomes its zero value; the kinds without a value are left alone.
    void setFromString(XString const& text);

    // Takes the other variant's kind and copies only the slot of that kind.
    void setValue(XVariant const& other);

    // The slots, whatever the kind (the integer kinds share one 32-bit word).
    bool boolValue() const { return m_Scalar.b != 0; }
    char charValue() const { return m_Scalar.c; }
    int32_t int32Value() const { return m_Scalar.i; }
    uint32_t uint32Value() const { return static_cast<uint32_t>(m_Scalar.i); }
    float floatValue() const { return m_Scalar.f; }
    double doubleValue() const { return m_Scalar.d; }
    XString const& stringValue() const { return m_Text; }
    XRect const& rectValue() const { return m_Rect; }
    XRGB const& rgbValue() const { return m_Color; }
    XPoint const& pointValue() const { return m_Point; }

    // The name of a kind as a property reports it ("bool", "int32", "rgb", ...); the
    // kinds 0, 10 and 11 and unknown codes have the empty name.
    static char const* kindName(int32_t kind);

private:
    // One 8-byte slot shared by the scalar kinds; bool is kept as a byte so that any
    // byte pattern reads back as a valid bool.
    union Scalar
    {
        uint64_t all;
        uint8_t b;
        char c;
        int32_t i;
        float f;
        double d;
    };

    int32_t m_Kind = 0;
    Scalar m_Scalar{0};
    XString m_Text;
    XRect m_Rect;
    XPoint m_Point;
    XRGB m_Color;
};

// Text readers, each as the C library's sscanf reads with the conversion named; a
// value that cannot be read gives 0 (the rect (0,0,0,0), the colour opaque black).
uint32_t fromStringAsHexNumber(XString const& text);      // "%X"
int fromStringAsInt(XString const& text);                 // "%d"
unsigned int fromStringAsUInt(XString const& text);       // "%u"
long fromStringAsLong(XString const& text);               // "%ld"
unsigned long fromStringAsULong(XString const& text);     // "%lu"
int64_t fromStringAsInt64(XString const& text);           // signed decimal
uint64_t fromStringAsUInt64(XString const& text);         // unsigned decimal
float fromStringAsFloat(XString const& text);             // "%f"
double fromStringAsDouble(XString const& text);           // decimal real
char fromStringAsChar(XString const& text);               // the first character
int fromStringAsShort(XString const& text);               // "%hd", sign-extended
XPoint fromStringAsPoint(XString const& text);            // "x,y"; each number read is kept
XRect fromStringAsRect(XString const& text);              // "x,y,w,h"; all four or nothing
XRGB fromStringAsRGB(XString const& text);                // "#aarrggbb"; all four or nothing
bool fromStringAsBool(XString const& text);               // exactly "true"
