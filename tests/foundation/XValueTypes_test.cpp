/*
 * Checks the small value types and helpers: colour blending and named colours, text conversion of
 * points and rectangles in both directions, rectangle intersection, 64-bit multiply-divide,
 * saturating double-to-integer conversion and the live-object counter. Most tests run a table of
 * worked cases through one loop and echo the input on failure.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/XString.h"
#include "foundation/XValueTypes.h"

// Found by argument lookup, so failures print the values.
static std::ostream& operator<<(std::ostream& os, XRGB const& c)
{
    // Channels are cast to int so the bytes print as numbers rather than as characters.
    return os << '{' << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ',' << int(c.a) << '}';
}

static std::ostream& operator<<(std::ostream& os, XRect const& r)
{
    return os << '{' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << '}';
}

static std::ostream& operator<<(std::ostream& os, XPoint const& p)
{
    return os << '{' << p.x << ',' << p.y << '}';
}

TEST(XRGBBlend, MovesAQuarterTowardsTheOtherColourAndKeepsAlpha)
{
    struct Case { XRGB from, towards, expected; };
    // Every channel but alpha moves by the difference divided by 4, truncated toward zero. So 200
    // towards 0 gives 200 + (-200)/4 = 150, and 10 towards 14 gives 10 + 4/4 = 11, while 10
    // towards 13 stays at 10. Alpha keeps the starting value.
    Case const cases[] = {
        {{200, 0, 100, 255}, {0, 200, 100, 0}, {150, 50, 100, 255}},
        {{1, 0, 0, 9}, {0, 0, 0, 0}, {1, 0, 0, 9}},                 // a gap below 4 stays
        {{0, 3, 255, 7}, {255, 0, 0, 255}, {63, 3, 192, 7}},        // -255/4 truncates to -63
        {{10, 10, 10, 1}, {13, 14, 6, 2}, {10, 11, 9, 1}},
    };
    for (Case const& c : cases)
    {
        XRGB colour = c.from;
        colour &= c.towards;
        EXPECT_EQ(colour, c.expected) << "from " << c.from << " towards " << c.towards;
    }
}

TEST(NamedColours, HaveTheirDocumentedValuesAndAreOpaque)
{
    struct Case { XRGB colour; int r, g, b; };
    Case const cases[] = {
        {gRedRGB, 255, 0, 0},         {gBlueRGB, 0, 0, 255},        {gBlackRGB, 0, 0, 0},
        {gWhiteRGB, 255, 255, 255},   {gOffWhiteRGB, 230, 230, 230}, {gGrayRGB, 100, 100, 100},
        {gLightGrayRGB, 190, 190, 190}, {gDarkGrayRGB, 50, 50, 50}, {gYellowRGB, 255, 255, 0},
        {gDefaultColorKey, 255, 0, 255},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.colour, XRGB(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255));
}

TEST(PointText, WritesBothNumbersJoinedByAComma)
{
    EXPECT_STREQ(XString(XPoint(-3, 12)).CStr(), "-3,12");
    EXPECT_STREQ(XString(XPoint(0, 0)).CStr(), "0,0");
}

TEST(PointText, ReadsIgnoringBlanksWithMissingNumbersAsZero)
{
    struct Case { char const* text; XPoint expected; };
    Case const cases[] = {
        {"-3, 12", {-3, 12}},
        {" 7 ,\t-8 ", {7, -8}},
        {"5", {5, 0}},
        {",4", {0, 4}},
        {"x,y", {0, 0}},
        {"1,2,3", {1, 2}},
        {"", {0, 0}},
    };
    for (Case const& c : cases)
    {
        // Starting at 99,99 shows that the assignment writes both coordinates, so a missing or
        // unreadable number becomes 0 rather than keeping the old value.
        XPoint p(99, 99);
        p = XString(c.text);
        EXPECT_EQ(p, c.expected) << '"' << c.text << '"';
    }
}

TEST(RectText, WritesFourNumbersJoinedByCommas)
{
    EXPECT_STREQ(XString(XRect(-1, 2, 30, 400)).CStr(), "-1,2,30,400");
}

TEST(RectText, ReadsIgnoringBlanksAndRefusesInvertedRectangles)
{
    struct Case { char const* text; XRect expected; };
    Case const cases[] = {
        {"1,2,3,4", {1, 2, 3, 4}},
        {" 1 , 2 ,3 ,  4 ", {1, 2, 3, 4}},
        {"5, 5, 1, 9", {0, 0, 0, 0}},      // left beyond right
        {"0,9,5,1", {0, 0, 0, 0}},         // bottom above top
        {"2,2,2,2", {2, 2, 2, 2}},         // a single point is a rectangle
        {"-10,-20,-5,-1", {-10, -20, -5, -1}},
        {"1,2,3", {0, 0, 0, 0}},           // bottom reads as 0, above top 2
        {"0,0,3", {0, 0, 3, 0}},
    };
    for (Case const& c : cases)
    {
        // A refused rectangle is written as all zeros rather than left at 7,7,7,7. "0,0,3" is
        // accepted because its missing bottom reads as 0, which equals its top.
        XRect r(7, 7, 7, 7);
        r = XString(c.text);
        EXPECT_EQ(r, c.expected) << '"' << c.text << '"';
    }
}

TEST(RectIntersect, OverlapIsTheInnerEdgesAndSharedEdgesCount)
{
    struct Case { XRect a, b; bool overlaps; XRect expected; };
    // Edges count: rectangles touching only at corner 10,10 overlap in the one-point rectangle
    // 10,10,10,10, while a one-unit gap from 10 to 11 is no overlap.
    Case const cases[] = {
        {{0, 0, 10, 10}, {10, 10, 20, 20}, true, {10, 10, 10, 10}},
        {{0, 0, 10, 10}, {11, 0, 20, 10}, false, {}},
        {{11, 0, 20, 10}, {0, 0, 10, 10}, false, {}},
        {{0, 11, 10, 20}, {0, 0, 10, 10}, false, {}},
        {{0, 0, 10, 10}, {0, 11, 10, 20}, false, {}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
        {{-5, -5, 5, 5}, {0, -10, 20, 0}, true, {0, -5, 5, 0}},
    };
    for (Case const& c : cases)
    {
        // The -1 sentinel checks that Intersect leaves the output untouched when there is no
        // overlap.
        XRect out(-1, -1, -1, -1);
        EXPECT_EQ(Intersect(c.a, c.b, out), c.overlaps) << c.a << " and " << c.b;
        EXPECT_EQ(out, c.overlaps ? c.expected : XRect(-1, -1, -1, -1)) << c.a << " and " << c.b;
    }
}

TEST(MulDiv, MultipliesInSixtyFourBitsAndTruncatesUnderEveryName)
{
    struct Case { uint32_t a, b, c, expected; };
    // 4000000000 * 3 needs more than 32 bits before the division by 4 gives 3000000000. 5 * 5 / 6
    // = 25/6 is expected as 4 under all three names, so the rounding names truncate here too.
    Case const cases[] = {
        {7, 1, 2, 3},
        {4000000000u, 3, 4, 3000000000u},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {5, 5, 6, 4},
        {0, 123, 7, 0},
        // An empty control or a zero rate divides by 0: a defined 0, not a crash.
        {5, 7, 0, 0},
        {0, 0, 0, 0},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(XMulDiv(c.a, c.b, c.c), c.expected);
        EXPECT_EQ(MulDivRound(c.a, c.b, c.c), c.expected);
        EXPECT_EQ(NearMulDivRound(c.a, c.b, c.c), c.expected);
    }
}

TEST(Saturate, TruncatesTowardZeroAndClampsAtTheIntegerEnds)
{
    double const nan = std::nan("");
    struct Case { double value; uint32_t asUnsigned; int32_t asSigned; };
    // NaN gives 0 in both forms. Negatives clamp to 0 as unsigned but truncate toward zero as
    // signed, so -2.9 gives 0 and -2. Values past a type's range give that range's end.
    Case const cases[] = {
        {2.9, 2u, 2},
        {-2.9, 0u, -2},
        {nan, 0u, 0},
        {4294967295.0, 4294967295u, INT32_MAX},
        {1e20, 4294967295u, INT32_MAX},
        {2147483647.5, 2147483647u, INT32_MAX},
        {-2147483648.0, 0u, INT32_MIN},
        {-1e20, 0u, INT32_MIN},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(SaturateToUInt32(c.value), c.asUnsigned) << c.value;
        EXPECT_EQ(SaturateToInt32(c.value), c.asSigned) << c.value;
    }
}

TEST(LiveObjectCounter, CountsEveryLivingObjectIncludingCopies)
{
    // The count is checked relative to its value here, so objects alive elsewhere do not affect
    // the test. The copy b counts as one more object.
    int32_t before = gObjectCount;
    {
        XUnknown a;
        XUnknown b(a);
        auto* c = new XUnknown;
        EXPECT_EQ(gObjectCount, before + 3);
        delete c;
        EXPECT_EQ(gObjectCount, before + 2);
    }
    // Leaving the scope destroys a and b, which returns the count to where it started.
    EXPECT_EQ(gObjectCount, before);
}
