// The drawing XCanvas builds from the primitive operations (frames, gradients, sunken
// rectangles, translucent fills, triangles, text fitting), checked on the calls it makes.

#include "GuiTestEnvironment.h"
#include "RecordingCanvas.h"

#include "gui/views/XCanvas.h"
#include "gui/views/XFont.h"
#include "gui/views/XImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Formats a colour exactly as RecordingCanvas writes it into its call log, so expected strings
// built here compare equal to recorded ones.
std::string colour(XRGB const& c)
{
    return RecordingCanvas::Colour(c);
}

// ViewCachesTest resets the view caches around each case, so scratch canvases set up in one case
// are gone in the next; each case also gets a fresh 100 x 100 recording canvas with an empty call
// list.
class CanvasDrawing : public ViewCachesTest
{
protected:
    RecordingCanvas canvas{100, 100};
};

TEST_F(CanvasDrawing, RaisedFrameHasTwoRingsAndAnErasedInside)
{
    XRGB const h = GetDefaultColor(kFrameHighlight);
    XRGB const s = GetDefaultColor(kFrameShadow);
    std::string const hm = colour(Tint(h, 0.6f));
    std::string const sm = colour(Tint(s, 0.5f));
    canvas.SetForeColor(XRGB(1, 2, 3));
    canvas.SetBackColor(XRGB(9, 9, 9));
    canvas.DrawFrame(XRect(10, 20, 30, 40), 0);
    // XRect is left, top, right, bottom. The outer ring runs up the left edge and along the top in
    // the highlight tinted by 0.6, then down the right at 29 and back along the bottom in the
    // shadow tinted by 0.5. The inner ring repeats this one pixel in, and the inside from 12,22 to
    // 28,38 is erased in the back colour.
    Calls const expected = {
        "DrawLine 10,39-10,20 " + hm + " w1", "DrawLine 10,20-29,20 " + hm + " w1",
        "DrawLine 29,20-29,39 " + sm + " w1", "DrawLine 29,39-10,39 " + sm + " w1",
        "DrawLine 11,38-11,21 " + hm + " w1", "DrawLine 11,21-28,21 " + hm + " w1",
        "DrawLine 28,21-28,38 " + sm + " w1", "DrawLine 28,38-11,38 " + sm + " w1",
        "EraseRect 12,22,28,38 " + colour(XRGB(9, 9, 9)),
    };
    EXPECT_EQ(canvas.calls, expected);
    // The frame's colours do not stay on the canvas, but the pen is left where the last inner line
    // ended, at 11,38.
    EXPECT_EQ(canvas.GetForeColor(), XRGB(1, 2, 3));
    EXPECT_EQ(canvas.GetPenPos(), XPoint(11, 38));
}

TEST_F(CanvasDrawing, FrameFlags)
{
    std::string const h = colour(GetDefaultColor(kFrameHighlight));
    std::string const s = colour(GetDefaultColor(kFrameShadow));
    std::string const hm = colour(Tint(GetDefaultColor(kFrameHighlight), 0.6f));
    std::string const sm = colour(Tint(GetDefaultColor(kFrameShadow), 0.5f));
    // Each flag value is checked at both ends of its call list and at the fifth call, where an
    // inner ring starts after the four outer lines. The values differ in the colours the rings
    // take, whether a FrameRect replaces the outer lines, whether an inner ring exists, and
    // whether the list ends with an erase.
    struct Case
    {
        unsigned int flags;
        std::string first;     // the first call
        std::string innerTop;  // the first inner-ring line, "" without one
        std::string last;      // the last call
    } const cases[] = {
        {0x8, "DrawLine 0,9-0,0 " + s + " w1", "DrawLine 1,8-1,1 " + s + " w1", "EraseRect 2,2,8,8 #ff000000"},
        {0x18, "DrawLine 0,9-0,0 " + hm + " w1", "DrawLine 1,8-1,1 " + hm + " w1", "EraseRect 2,2,8,8 #ff000000"},
        {0x20, "DrawLine 0,9-0,0 " + h + " w1", "", "EraseRect 1,1,9,9 #ff000000"},
        {0x80, "DrawLine 0,9-0,0 " + hm + " w1", "DrawLine 1,8-1,1 " + h + " w1", "EraseRect 2,2,8,8 #ff000000"},
        {0x88, "DrawLine 0,9-0,0 " + s + " w1", "DrawLine 1,8-1,1 " + s + " w1", "EraseRect 2,2,8,8 #ff000000"},
        {0x100, "FrameRect 0,0,10,10 " + s, "", "EraseRect 2,2,8,8 #ff000000"},
        {0x10020, "DrawLine 0,9-0,0 " + h + " w1", "", "DrawLine 9,9-0,9 " + s + " w1"},
    };
    for (Case const& c : cases) {
        canvas.calls.clear();
        canvas.DrawFrame(XRect(0, 0, 10, 10), c.flags);
        ASSERT_FALSE(canvas.calls.empty());
        EXPECT_EQ(canvas.calls.front(), c.first) << std::hex << c.flags;
        EXPECT_EQ(canvas.calls.back(), c.last) << std::hex << c.flags;
        if (!c.innerTop.empty()) {
            ASSERT_GE(canvas.calls.size(), 5u);
            EXPECT_EQ(canvas.calls[4], c.innerTop) << std::hex << c.flags;
        } else {
            // Without an inner ring, no more than the four outer lines are drawn.
            EXPECT_LE(canvas.CallsStartingWith("DrawLine").size(), 4u) << std::hex << c.flags;
        }
    }

    // Softened colours start from tinted highlight and shadow.
    canvas.calls.clear();
    canvas.DrawFrame(XRect(0, 0, 10, 10), 0x220);
    EXPECT_EQ(canvas.calls.front(), "DrawLine 0,9-0,0 " + colour(Tint(GetDefaultColor(kFrameHighlight), 0.6f)) + " w1");
}

TEST_F(CanvasDrawing, GradientStripsStepTheirColourAndShape)
{
    XRGB from(0, 0, 0);
    XRGB to(40, 80, 120);
    canvas.SetForeColor(XRGB(7, 7, 7));
    // A rectangle of zero height gives no strips and leaves the foreground colour as it was.
    canvas.DrawGradient(XRect(0, 5, 10, 5), from, to, true, 0);
    EXPECT_TRUE(canvas.calls.empty());
    EXPECT_EQ(canvas.GetForeColor(), XRGB(7, 7, 7));

    canvas.DrawGradient(XRect(10, 0, 20, 4), from, to, true, 2);
    // Four rows, one per pixel of height, each starting one pixel further in on both sides. The
    // colour steps by a quarter of the difference, so the second row is 40/4, 80/4, 120/4 =
    // 10,20,30.
    Calls const narrowing = {
        "FillRect 10,0,21,1 #ff000000", "FillRect 11,1,20,2 #ff0a141e",
        "FillRect 12,2,19,3 #ff14283c", "FillRect 13,3,18,4 #ff1e3c5a",
    };
    EXPECT_EQ(canvas.calls, narrowing);
    // The foreground colour is left at the last strip's colour.
    EXPECT_EQ(canvas.GetForeColor(), XRGB(30, 60, 90));

    canvas.calls.clear();
    canvas.DrawGradient(XRect(0, 0, 3, 10), from, to, false, 3);
    // Columns over a width of 3, each one pixel taller at both ends. The steps are truncated
    // thirds, so red goes 0, 40/3 = 13, 80/3 = 26.
    Calls const widening = {
        "FillRect 0,3,1,8 #ff000000", "FillRect 1,2,2,9 #ff0d1a28", "FillRect 2,1,3,10 #ff1a3550"};
    EXPECT_EQ(canvas.calls, widening);
}

TEST_F(CanvasDrawing, SunkenRectOfWidthOne)
{
    canvas.SetForeColor(XRGB(100, 100, 100));
    // The inside starts one pixel in and takes the canvas's foreground colour, 100; the strips
    // take the last colour argument, 50.
    canvas.FillSunkenRect(XRect(0, 0, 10, 8), XRGB(200, 200, 200), XRGB(50, 50, 50), 1);
    Calls const expected = {
        "FillRect 1,1,10,8 #ff646464",  // the inside
        "FillRect 0,0,11,1 #ff323232",  // top: one row
        "FillRect 0,0,1,9 #ff323232",   // left: one column (the bottom and right strips are empty)
    };
    EXPECT_EQ(canvas.calls, expected);
}

TEST_F(CanvasDrawing, GradientFillDrawsOneLinePerRowWithTheCanvasAlpha)
{
    canvas.SetForeColor(XRGB(7, 7, 7));
    canvas.FillGradient(XRect(0, 0, 10, 0), XRGB(0, 0, 0), XRGB(255, 255, 255), true);
    EXPECT_TRUE(canvas.calls.empty());

    canvas.SetAlpha(128);
    canvas.FillGradient(XRect(0, 0, 10, 2), XRGB(0, 0, 0), XRGB(100, 100, 100), true);
    // With alpha 128, each row is a one-pixel line across the full width, with its alpha taken
    // from the canvas (#80). Its colour steps by 100/2 = 50 per row, and the foreground colour is
    // restored afterwards.
    Calls const expected = {"DrawLine 0,0-10,0 #80000000 w1", "DrawLine 0,1-10,1 #80323232 w1"};
    EXPECT_EQ(canvas.calls, expected);
    EXPECT_EQ(canvas.GetForeColor(), XRGB(7, 7, 7));
}

TEST_F(CanvasDrawing, TranslucentFillsTileTheScratchCanvas)
{
    canvas.SetForeColor(XRGB(10, 20, 30));
    // At full alpha the fill is a plain FillRect in the foreground colour and uses no scratch
    // canvas.
    canvas.FillRectAlpha(XRect(0, 0, 5, 5), 255);
    EXPECT_EQ(canvas.calls, Calls{"FillRect 0,0,5,5 #ff0a141e"});

    XCanvas::SetupScratchCanvases(10, 10);
    canvas.calls.clear();
    canvas.FillRectAlpha(XRect(100, 200, 125, 215), 100);
    // The 25 x 15 area is tiled row by row with the 10 x 10 scratch canvas: columns of 10, 10 and
    // 5 pixels, then the same over the last 5 rows, six blits in all.
    Calls const tiles = {
        "BlitCanvas 0,0,10,10 -> 100,200,110,210 m0", "BlitCanvas 0,0,10,10 -> 110,200,120,210 m0",
        "BlitCanvas 0,0,5,10 -> 120,200,125,210 m0",  "BlitCanvas 0,0,10,5 -> 100,210,110,215 m0",
        "BlitCanvas 0,0,10,5 -> 110,210,120,215 m0",  "BlitCanvas 0,0,5,5 -> 120,210,125,215 m0",
    };
    EXPECT_EQ(canvas.calls, tiles);

    // With every scratch canvas taken, nothing is drawn.
    XCanvas* taken[3] = {GetScratchSurface(), GetScratchSurface(), GetScratchSurface()};
    // After three surfaces are taken, a fourth request gives null, and a translucent fill that
    // cannot get one draws nothing.
    EXPECT_EQ(GetScratchSurface(), nullptr);
    canvas.calls.clear();
    canvas.FillRectAlpha(XRect(0, 0, 5, 5), 100);
    EXPECT_TRUE(canvas.calls.empty());
    for (XCanvas* c : taken)
        ReleaseScratchSurface(c);
    EXPECT_NE(GetScratchSurface(), nullptr);
}

TEST_F(CanvasDrawing, ScratchCanvasesOnlyGrow)
{
    XCanvas::SetupScratchCanvases(10, 10);
    XCanvas* scratch = GetScratchSurface();
    // Each dimension grows to the larger of the current and requested size: 10 x 10 asked for 20 x
    // 5 becomes 20 x 10, and a smaller request changes nothing.
    CheckMaxScratchCanvasSize(20, 5);
    EXPECT_EQ(scratch->GetBounds(), XRect(0, 0, 20, 10));
    CheckMaxScratchCanvasSize(5, 5);
    EXPECT_EQ(scratch->GetBounds(), XRect(0, 0, 20, 10));
    ReleaseScratchSurface(scratch);
}

TEST_F(CanvasDrawing, OutlinedTrianglesNestInwards)
{
    canvas.DrawFillTriangle(XPoint(10, 10), 1, kTriangleUp);
    EXPECT_TRUE(canvas.calls.empty());
    canvas.DrawFillTriangle(XPoint(10, 10), -4, kTriangleRight);
    // Around 10,10 with size -4, the right-pointing outline spans 8 to 12, and a second one a
    // pixel further in spans 9 to 11.
    Calls const expected = {
        "DrawLine 8,8-12,10 #ff000000 w1", "DrawLine 12,10-8,12 #ff000000 w1", "DrawLine 8,12-8,8 #ff000000 w1",
        "DrawLine 9,9-11,10 #ff000000 w1", "DrawLine 11,10-9,11 #ff000000 w1", "DrawLine 9,11-9,9 #ff000000 w1",
    };
    EXPECT_EQ(canvas.calls, expected);
}

TEST_F(CanvasDrawing, ImagesDrawTheirTopLeftPartOfTheDestinationSize)
{
    XImage image(juce::Image(juce::Image::ARGB, 50, 50, true));
    // Only a region the destination's size, 0,0,20,20, is read from the image's top-left corner,
    // not the whole 50 x 50 image.
    canvas.DrawImage(&image, XRect(30, 40, 10, 20), kBlitTransparent);
    EXPECT_EQ(canvas.calls, Calls{"BlitImage 0,0,20,20 -> 30,40,10,20 m36"});
}

TEST_F(CanvasDrawing, PiesAndArcsOfRectanglesUseTheirSize)
{
    canvas.FillPie(XRect(30, 30, 10, 20), 0.0f, 1.0f, false);
    canvas.DrawArc(XRect(0, 0, 8, 4), 0.0f, 1.0f);
    EXPECT_EQ(canvas.calls[0], "FillPie 30,30,50,40 0.000000:1.000000");
    EXPECT_EQ(canvas.calls[1], "DrawArc 0,0,8,4");
}

TEST_F(CanvasDrawing, ResetDropsOriginClipAndAlphaOnly)
{
    XCanvasState state;
    state.origin = XPoint(5, 6);
    canvas.RestoreState(state);
    canvas.SetAlpha(10);
    canvas.SetForeColor(XRGB(1, 1, 1));
    canvas.SetPenWidth(3);
    canvas.Reset();
    EXPECT_EQ(canvas.GetOrigin(), XPoint());
    EXPECT_EQ(canvas.GetAlpha(), 255);
    EXPECT_EQ(canvas.GetForeColor(), XRGB(1, 1, 1));
    EXPECT_EQ(canvas.GetPenWidth(), 3);
}

// ---- Fitting text ----------------------------------------------------------------------

TEST_F(CanvasDrawing, SingleLineTextRectsWithoutAFont)
{
    // Without a font, "abc" is measured 2 pixels wide, an empty string 1, and both 10 high. With
    // justify 4 the text centres on 30, halfway between 10 and 50, giving 29 to 31.
    struct Case
    {
        char const* text;
        unsigned char justify;
        XRect in;
        XRect out;
    } const cases[] = {
        {"abc", 1, XRect(10, 0, 50, 0), XRect(10, 0, 12, 10)},
        {"abc", 2, XRect(10, 0, 50, 0), XRect(48, 0, 50, 10)},
        {"abc", 4, XRect(10, 0, 50, 0), XRect(29, 0, 31, 10)},
        {"", 1, XRect(10, 0, 50, 0), XRect(10, 0, 11, 10)},
        {"", 2, XRect(10, 0, 50, 0), XRect(49, 0, 50, 10)},
        {"", 4, XRect(10, 0, 50, 0), XRect(30, 0, 31, 10)},
        {"", 8, XRect(10, 0, 50, 0), XRect(10, 0, 50, 10)},
    };
    for (Case const& c : cases) {
        XRect r = c.in;
        canvas.AdjustSingleLineTextRect(c.text, r, c.justify, 0);
        EXPECT_EQ(r, c.out) << "'" << c.text << "' " << int(c.justify);
    }
}

TEST_F(CanvasDrawing, SingleLineTextRectsInAFont)
{
    XFont* font = XFont::GetFont("arial", 10, false, false, false);
    canvas.SetFont(font);
    int const w = font->GetTextWidth("Internal", true);
    XRect r(0, 5, 200, 5);
    canvas.AdjustSingleLineTextRect("Internal", r, 2, 0);
    // Right-justified, the rectangle keeps its right edge at 200 and starts one pixel beyond the
    // text width to its left; its height becomes the font's text height.
    EXPECT_EQ(r, XRect(200 - w - 1, 5, 200, 5 + font->GetTextHeight(true)));
    // Too wide to place: it keeps its left edge.
    XRect narrow(0, 0, w - 1, 0);
    canvas.AdjustSingleLineTextRect("Internal", narrow, 2, 0);
    EXPECT_EQ(narrow.left, 0);
}

TEST_F(CanvasDrawing, LongTextsAreCroppedWithDots)
{
    XFont* font = XFont::GetFont("arial", 10, false, false, false);
    XString const longText("Very long label text.wav");
    // The crop keeps the head of the text and its last character around the dots. The third width
    // is that crop's width plus one, and the result must measure less.
    struct Case
    {
        XString text;
        int width;
        bool expectDots;
    } const cases[] = {
        {"eleven char", 5, false},             // fewer than 12 characters: kept however narrow
        {longText, 1000, false},               // fits
        {longText, font->GetTextWidth("Very lon...v", true) + 1, true},
    };
    for (Case const& c : cases) {
        XString text = c.text;
        CropAndAddDots(font, text, XRect(0, 0, c.width, 10));
        if (!c.expectDots) {
            EXPECT_EQ(text, c.text);
            continue;
        }
        EXPECT_STREQ(text.CStr(), "Very lon...v");
        EXPECT_LT(font->GetTextWidth(text, true), c.width);
    }

    XString tiny = longText;
    // Room for only the dots leaves "..."; at width 2 a single dot is left.
    CropAndAddDots(font, tiny, XRect(0, 0, font->GetTextWidth("...", true) + 1, 10));
    EXPECT_STREQ(tiny.CStr(), "...");
    XString tinier = longText;
    CropAndAddDots(font, tinier, XRect(0, 0, 2, 10));
    EXPECT_STREQ(tinier.CStr(), ".");
}

// ---- Colour helpers --------------------------------------------------------------------

TEST(CanvasColours, TintPullsTowardsGreyAndMidColourBlends)
{
    // A factor of 0.6 keeps most of each channel and pulls the rest towards grey, leaving alpha at
    // 9. At 2.0, white and black come back unchanged, so channels stay within 0 to 255.
    EXPECT_EQ(Tint(XRGB(255, 0, 100, 9), 0.6f), XRGB(203, 50, 110, 9));
    EXPECT_EQ(Tint(XRGB(255, 255, 255), 2.0f), XRGB(255, 255, 255));
    EXPECT_EQ(Tint(XRGB(0, 0, 0), 2.0f), XRGB(0, 0, 0));
    // Halfway, each channel and the alpha is the mean, e.g. (255 + 55) / 2 = 155. Fractions above
    // 1 or below 0 give the second or first colour.
    EXPECT_EQ(GetMidColor(XRGB(0, 0, 0, 255), XRGB(100, 200, 50, 55), 0.5f), XRGB(50, 100, 25, 155));
    EXPECT_EQ(GetMidColor(XRGB(0, 0, 0), XRGB(100, 200, 50), 7.0f), XRGB(100, 200, 50));
    EXPECT_EQ(GetMidColor(XRGB(0, 0, 0), XRGB(100, 200, 50), -1.0f), XRGB(0, 0, 0));
}

TEST(CanvasColours, DefaultColourTable)
{
    EXPECT_EQ(GetDefaultColor(kFrameHighlight), XRGB(245, 245, 245));
    EXPECT_EQ(GetDefaultColor(kDefaultColor8), XRGB(49, 105, 198));
    // ResetViewCaches does not touch the process-wide default table, so the changed entry is put
    // back.
    XRGB const saved = GetDefaultColor(kDefaultColor12);
    SetDefaultColor(kDefaultColor12, XRGB(1, 2, 3));
    EXPECT_EQ(GetDefaultColor(kDefaultColor12), XRGB(1, 2, 3));
    SetDefaultColor(kDefaultColor12, saved);
}

} // namespace
