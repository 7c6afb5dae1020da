#pragma once
// The small value types every layer passes around: a colour, integer and real points,
// an inclusive rectangle, the named colours, scaled-multiply helpers and a live-object
// counter. Their byte-stream forms live with the streams (IDataIO.h); their text forms
// are here because settings and description files read them from text.

#include "foundation/XString.h"

#include <cstdint>

// A colour as four bytes in stored order: red, green, blue, alpha (255 is opaque).
struct XRGB
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;

    constexpr XRGB() = default;
    constexpr XRGB(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
        : r(red), g(green), b(blue), a(alpha) {}

    // Moves red, green and blue a quarter of the way towards other (truncating towards
    // zero, so differences below 4 do not move); alpha stays.
    XRGB& operator&=(XRGB const& other);

    constexpr bool operator==(XRGB const& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(XRGB const& o) const { return !(*this == o); }
};

struct XPoint
{
    int32_t x = 0;
    int32_t y = 0;

    constexpr XPoint() = default;
    constexpr XPoint(int32_t px, int32_t py) : x(px), y(py) {}

    // "x,y" in decimal, no blanks.
    operator XString() const;
    // Reads "x,y"; blanks anywhere are ignored, missing digits read as 0.
    XPoint& operator=(XString const& text);

    constexpr bool operator==(XPoint const& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(XPoint const& o) const { return !(*this == o); }
};

// Edges are inclusive: the rectangle covers left..right and top..bottom.
struct XRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr XRect() = default;
    constexpr XRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    // "left,top,right,bottom" in decimal, no blanks.
    operator XString() const;
    // Reads "left,top,right,bottom" ignoring blanks; a rectangle whose left exceeds its
    // right or whose bottom lies above its top becomes {0,0,0,0}.
    XRect& operator=(XString const& text);

    constexpr bool operator==(XRect const& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(XRect const& o) const { return !(*this == o); }
};

struct XDoublePoint
{
    double x = 0.0;
    double y = 0.0;

    constexpr XDoublePoint() = default;
    constexpr XDoublePoint(double px, double py) : x(px), y(py) {}

    constexpr bool operator==(XDoublePoint const& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(XDoublePoint const& o) const { return !(*this == o); }
};

// False, leaving out untouched, when a and b do not overlap; rectangles that share only
// an edge overlap on it.
bool Intersect(XRect const& a, XRect const& b, XRect& out);

// a * b in 64 bits, divided by c, truncated; 0 when c is 0. The two "round" names are
// kept for their callers and truncate as well.
uint32_t XMulDiv(uint32_t a, uint32_t b, uint32_t c);
uint32_t MulDivRound(uint32_t a, uint32_t b, uint32_t c);
uint32_t NearMulDivRound(uint32_t a, uint32_t b, uint32_t c);

// Truncate toward zero and clamp, so that stored or shown values never overflow the
// integer they land in. Not-a-number gives 0; SaturateToUInt32 also gives 0 below zero.
uint32_t SaturateToUInt32(double value);
int32_t SaturateToInt32(double value);

// Named colours, all opaque.
inline constexpr XRGB gRedRGB{255, 0, 0, 255};
inline constexpr XRGB gBlueRGB{0, 0, 255, 255};
inline constexpr XRGB gBlackRGB{0, 0, 0, 255};
inline constexpr XRGB gWhiteRGB{255, 255, 255, 255};
inline constexpr XRGB gOffWhiteRGB{230, 230, 230, 255};
inline constexpr XRGB gGrayRGB{100, 100, 100, 255};
inline constexpr XRGB gLightGrayRGB{190, 190, 190, 255};
inline constexpr XRGB gDarkGrayRGB{50, 50, 50, 255};
inline constexpr XRGB gYellowRGB{255, 255, 0, 255};
// Magenta: the default transparent key of skin images.
inline constexpr XRGB gDefaultColorKey{255, 0, 255, 255};

// Number of live XUnknown objects.
extern int32_t gObjectCount;

// A base that counts its live objects in gObjectCount.
class XUnknown
{
public:
    XUnknown();
    XUnknown(XUnknown const&);
    XUnknown& operator=(XUnknown const&) = default;
    virtual ~XUnknown();
};
