// The canvas on the toolkit, checked pixel by pixel on off-screen canvases (no display is
// needed). Rendered sheets are saved in <build>/test-images.

#include "GuiTestEnvironment.h"
#include "TestImages.h"

#include "gui/views/JUCECanvas.h"
#include "gui/views/XFont.h"
#include "gui/views/XImage.h"

#include <gtest/gtest.h>

namespace {

constexpr juce::uint32 kClear = 0x00000000;
constexpr juce::uint32 kRed = 0xffff0000;
constexpr juce::uint32 kBlack = 0xff000000;

// The smallest rectangle holding every pixel that is not fully transparent.
juce::Rectangle<int> inkBounds(juce::Image const& image)
{
    // bounds starts as the empty rectangle at 0,0, so an image with no ink gives an empty result;
    // callers check isEmpty before they compare bounds.
    juce::Rectangle<int> bounds;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0) {
                // The first inked pixel becomes the bounds itself and later ones are joined to it.
                // For example, ink at (3,2) and (5,4) gives x 3, y 2, width 3, height 3.
                juce::Rectangle<int> const pixel(x, y, 1, 1);
                bounds = any ? bounds.getUnion(pixel) : pixel;
                any = true;
            }
    return bounds;
}

// Counts only exact ARGB matches, so partly blended edge pixels are never counted as the colour.
int countPixels(juce::Image const& image, juce::uint32 argb)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += PixelAt(image, x, y) == argb ? 1 : 0;
    return n;
}

// True when every pixel is either untouched or fully the given colour: no smoothing.
bool crisp(juce::Image const& image, juce::uint32 argb)
{
    // Returns false at the first pixel that is partly transparent or of another colour, so any
    // smoothing at a line's edge fails the check.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            juce::uint32 const p = PixelAt(image, x, y);
            if (p != kClear && p != argb)
                return false;
        }
    return true;
}

// The image is made without clearing, and clear then paints every pixel over its whole bounds, so
// the result is an opaque block of one colour.
XImage solidImage(int w, int h, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, w, h, false);
    image.clear(image.getBounds(), colour);
    return XImage(image);
}

using JUCECanvasPixels = ViewCachesTest;

// XRect takes left, top, right and bottom, which is the order the failure message prints them in.
// (0,0,10,10) covers 10 by 10 = 100 pixels. (8,2,4,6) has right before left, yet it still covers
// columns 8 to 11 and rows 2 to 5.
TEST_F(JUCECanvasPixels, RectanglesCoverWidthTimesHeightFromTheirTopLeft)
{
    struct Case
    {
        XRect rect;
        juce::Rectangle<int> covered; // empty: nothing drawn
    } const cases[] = {
        {XRect(0, 0, 10, 10), {0, 0, 10, 10}},
        {XRect(0, 0, 1, 1), {0, 0, 1, 1}},
        {XRect(5, 5, 5, 9), {}},                  // no width
        {XRect(8, 2, 4, 6), {8, 2, 4, 4}},        // right before left: still from left, rightwards
    };
    // Each case draws on its own cleared canvas, so counts from one case never carry into the
    // next.
    for (Case const& c : cases) {
        JUCECanvas canvas(16, 16, true);
        canvas.FillRect(c.rect, gRedRGB);
        juce::Image const& image = canvas.GetImage();
        EXPECT_EQ(countPixels(image, kRed), c.covered.getWidth() * c.covered.getHeight()) << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
        // A case that expects nothing is checked by its zero count alone, because its ink bounds
        // would be the empty default.
        if (!c.covered.isEmpty()) {
            EXPECT_EQ(inkBounds(image), c.covered);
        }
    }
}

// Both ends of a line are inked. From 2 to 7 is 6 pixels, from 9 up to 1 is 9, and the shallow
// line from x 0 to x 9 has one pixel per column, 10 in all.
TEST_F(JUCECanvasPixels, OnePixelLinesAndFramesAreCrispAndIncludeTheirEnds)
{
    struct Case
    {
        char const* what;
        XPoint from, to;
        int pixels;
    } const cases[] = {
        {"horizontal", {2, 5}, {7, 5}, 6},
        {"vertical upwards", {3, 9}, {3, 1}, 9},
        {"diagonal", {1, 1}, {8, 8}, 8},
        {"shallow", {0, 0}, {9, 3}, 10},
        {"a point", {4, 4}, {4, 4}, 1},
    };
    for (Case const& c : cases) {
        JUCECanvas canvas(12, 12, true);
        canvas.DrawLine(c.from.x, c.from.y, c.to.x, c.to.y, false, false);
        juce::Image const& image = canvas.GetImage();
        EXPECT_TRUE(crisp(image, kBlack)) << c.what;
        EXPECT_EQ(countPixels(image, kBlack), c.pixels) << c.what;
        // Both the start and the end pixel must be inked whichever way the line runs.
        EXPECT_EQ(PixelAt(image, c.from.x, c.from.y), kBlack) << c.what;
        EXPECT_EQ(PixelAt(image, c.to.x, c.to.y), kBlack) << c.what;
    }

    JUCECanvas canvas(12, 12, true);
    // The frame (1,1,11,6) inks columns 1 to 10 and rows 1 to 5. The top and bottom rows give 10
    // each and each side adds the 3 rows between them, 26 in all, so right and bottom are
    // exclusive edges.
    canvas.FrameRect(XRect(1, 1, 11, 6));
    EXPECT_TRUE(crisp(canvas.GetImage(), kBlack));
    EXPECT_EQ(countPixels(canvas.GetImage(), kBlack), 2 * 10 + 2 * 3);
    EXPECT_EQ(inkBounds(canvas.GetImage()), juce::Rectangle<int>(1, 1, 10, 5));
}

TEST_F(JUCECanvasPixels, ThickLinesUseThePenWidth)
{
    JUCECanvas canvas(20, 20, true);
    // A 4-pixel pen on a horizontal line should give 4 rows of ink; one more row is allowed for
    // where the thick stroke lands on the pixel grid.
    canvas.SetPenWidth(4);
    canvas.DrawLine(2, 10, 17, 10, false, false);
    juce::Rectangle<int> const ink = inkBounds(canvas.GetImage());
    EXPECT_GE(ink.getHeight(), 4);
    EXPECT_LE(ink.getHeight(), 5);
}

// LineTo draws from the pen position and then moves the pen to the end. Row 1 from x 1 to 10 gives
// 10 pixels, and the second segment shares (10,1), so it adds only 9.
TEST_F(JUCECanvasPixels, PenMovesWithLineTo)
{
    JUCECanvas canvas(12, 12, true);
    canvas.SetPenPos(XPoint(1, 1));
    canvas.LineTo(10, 1, false);
    canvas.LineTo(10, 10, false);
    EXPECT_EQ(canvas.GetPenPos(), XPoint(10, 10));
    EXPECT_EQ(countPixels(canvas.GetImage(), kBlack), 10 + 9);
}

// Restoring a state with origin (5,7) shifts every later drawing call. The rectangle at 0,0 lands
// at (5,7), and the line at y 5 from x 0 to 3 lands on row 12, columns 5 to 8.
TEST_F(JUCECanvasPixels, TheOriginMovesEverything)
{
    JUCECanvas canvas(20, 20, true);
    XCanvasState state;
    state.origin = XPoint(5, 7);
    canvas.RestoreState(state);
    canvas.FillRect(XRect(0, 0, 2, 2), gRedRGB);
    canvas.DrawLine(0, 5, 3, 5, false, false);
    EXPECT_EQ(PixelAt(canvas.GetImage(), 5, 7), kRed);
    EXPECT_EQ(PixelAt(canvas.GetImage(), 0, 0), kClear);
    EXPECT_EQ(PixelAt(canvas.GetImage(), 8, 12), kBlack);
}

TEST_F(JUCECanvasPixels, FilledTrianglesPointTheirWay)
{
    struct Case
    {
        TriangleDirection direction;
        XPoint tip;
        XPoint base;
    } const cases[] = {
        {kTriangleUp, {10, 5}, {10, 14}},
        {kTriangleDown, {10, 14}, {10, 5}},
        {kTriangleRight, {14, 10}, {5, 10}},
        {kTriangleLeft, {5, 10}, {14, 10}},
    };
    for (Case const& c : cases) {
        JUCECanvas canvas(20, 20, true);
        // A triangle of size 10 around (10,10) fills the square from 5 to 14 both ways, whatever
        // its direction.
        canvas.DrawFillTriangle(XPoint(10, 10), 10, c.direction);
        juce::Image const& image = canvas.GetImage();
        EXPECT_EQ(inkBounds(image), juce::Rectangle<int>(5, 5, 10, 10)) << c.direction;
        // Near the base the triangle is wide; near the tip it is narrow.
        bool const horizontalBase = c.direction <= kTriangleDown;
        // Counts pixels more than half opaque along the row through p for up and down, or along
        // the column for left and right, so faint edges are not counted.
        auto widthAt = [&](XPoint p) {
            int n = 0;
            for (int i = 0; i < 20; ++i)
                n += image.getPixelAt(horizontalBase ? i : p.x, horizontalBase ? p.y : i).getAlpha() > 128 ? 1 : 0;
            return n;
        };
        EXPECT_GT(widthAt(c.base), 6) << c.direction;
        EXPECT_LT(widthAt(c.tip), 3) << c.direction;
    }
}

// ---- Blits ------------------------------------------------------------------------------

TEST_F(JUCECanvasPixels, CanvasBlitsCopyOrScaleWithTheSourceAlpha)
{
    JUCECanvas source(10, 10, true);
    // A fully red 10 by 10 source serves every blit below.
    source.FillRect(XRect(0, 0, 10, 10), gRedRGB);

    JUCECanvas same(30, 30, true);
    // The source part runs from 5 to 20, but the source canvas ends at 10. Only a 5 by 5 block is
    // copied, unscaled, because the source and destination parts are both 15 wide.
    same.Blit(&source, XRect(5, 5, 20, 20), XRect(0, 0, 15, 15), kBlitCopy);
    EXPECT_EQ(inkBounds(same.GetImage()), juce::Rectangle<int>(0, 0, 5, 5)); // cut to the source canvas

    JUCECanvas scaled(30, 30, true);
    // Parts of different sizes scale: 10 by 10 stretched to fill 20 by 30.
    scaled.Blit(&source, XRect(0, 0, 10, 10), XRect(0, 0, 20, 30), kBlitCopy);
    EXPECT_EQ(inkBounds(scaled.GetImage()), juce::Rectangle<int>(0, 0, 20, 30));

    JUCECanvas faint(10, 10, true);
    // The source canvas's alpha applies to the blit, so red at alpha 128 lands at about half
    // opacity on the clear canvas.
    source.SetAlpha(128);
    faint.Blit(&source, XRect(0, 0, 10, 10), XRect(0, 0, 10, 10), kBlitCopy);
    EXPECT_NEAR(faint.GetImage().getPixelAt(3, 3).getAlpha(), 128, 2);

    JUCECanvas untouched(10, 10, true);
    // A destination with right (0) before left (9) draws nothing; unlike FillRect, the blit does
    // not reorder it. A null source canvas draws nothing either, so all 100 pixels stay clear.
    untouched.Blit(&source, XRect(0, 0, 10, 10), XRect(9, 0, 0, 10), kBlitCopy); // inverted
    untouched.Blit(static_cast<XCanvas*>(nullptr), XRect(0, 0, 10, 10), XRect(0, 0, 10, 10), kBlitCopy);
    EXPECT_EQ(countPixels(untouched.GetImage(), kClear), 100);
}

TEST_F(JUCECanvasPixels, ImageBlitsAreUnscaledAndCutToTheSmallest)
{
    XImage image = solidImage(6, 4, juce::Colours::red);
    JUCECanvas canvas(20, 20, true);
    // Image blits never scale. The 6 by 4 image is cut to the smallest of image, source part and
    // destination part, and lands as 6 by 4 at (2,3).
    canvas.Blit(&image, XRect(0, 0, 10, 10), XRect(2, 3, 20, 20), kBlitCopy);
    EXPECT_EQ(inkBounds(canvas.GetImage()), juce::Rectangle<int>(2, 3, 6, 4));

    JUCECanvas part(20, 20, true);
    // Starting at x 4 leaves only image columns 4 and 5, and the 3 by 3 destination cuts the
    // height from 4 to 3.
    part.Blit(&image, XRect(4, 0, 10, 10), XRect(0, 0, 3, 3), kBlitCopy);
    EXPECT_EQ(inkBounds(part.GetImage()), juce::Rectangle<int>(0, 0, 2, 3)); // two columns left of x 4

    // A default XImage has no pixels, so neither blit nor stretch blit changes anything.
    XImage empty;
    JUCECanvas none(5, 5, true);
    none.Blit(&empty, XRect(0, 0, 5, 5), XRect(0, 0, 5, 5), kBlitCopy);
    none.StretchBlit(&empty, XRect(0, 0, 5, 5), XRect(0, 0, 5, 5), kBlitCopy);
    EXPECT_EQ(countPixels(none.GetImage(), kClear), 25);
}

TEST_F(JUCECanvasPixels, StretchBlitsTileWhenMuchWiderElseScale)
{
    // A 10-pixel source: left half red, right half blue, so each tile shows its seam.
    juce::Image picture(juce::Image::ARGB, 10, 4, true);
    picture.clear({0, 0, 5, 4}, juce::Colours::red);
    picture.clear({5, 0, 5, 4}, juce::Colours::blue);
    XImage image(picture);
    // Counts columns whose top row is strongly red, which tells how much of the red half each
    // layout shows.
    auto redColumns = [](juce::Image const& img) {
        int n = 0;
        for (int x = 0; x < img.getWidth(); ++x)
            n += img.getPixelAt(x, 0).getRed() > 200 ? 1 : 0;
        return n;
    };

    JUCECanvas tiled(95, 4, true);
    tiled.StretchBlit(&image, XRect(0, 0, 10, 4), XRect(0, 0, 95, 4), kBlitCopy);
    // Nine whole tiles of five red columns, and the whole source squeezed into the last five.
    EXPECT_NEAR(redColumns(tiled.GetImage()), 9 * 5 + 2.5, 1);
    // The last column is pure blue; the low byte of the packed ARGB word is blue.
    EXPECT_EQ(PixelAt(tiled.GetImage(), 94, 0) & 0xff, 0xffu);

    // At 89 wide the source is stretched instead of tiled: half of 89 columns, about 44, come out
    // red.
    JUCECanvas scaled(89, 4, true);
    scaled.StretchBlit(&image, XRect(0, 0, 10, 4), XRect(0, 0, 89, 4), kBlitCopy);
    EXPECT_NEAR(redColumns(scaled.GetImage()), 44, 2);
}

// A source part without width used to divide the tiling test by zero.
TEST_F(JUCECanvasPixels, StretchBlitOfNothingDrawsNothing)
{
    XImage image = solidImage(10, 10, juce::Colours::red);
    JUCECanvas canvas(95, 10, true);
    // This source part has no width (left and right are both 3), and the next one has no height.
    // Neither may draw, so all 95 by 10 = 950 pixels stay clear.
    canvas.StretchBlit(&image, XRect(3, 0, 3, 10), XRect(0, 0, 95, 10), kBlitCopy);
    canvas.StretchBlit(&image, XRect(0, 4, 10, 4), XRect(0, 0, 95, 10), kBlitCopy);
    EXPECT_EQ(countPixels(canvas.GetImage(), kClear), 950);
}

TEST_F(JUCECanvasPixels, TranslucentFillsBlendOverWhatIsThere)
{
    JUCECanvas canvas(40, 40, true);
    canvas.FillRect(XRect(0, 0, 40, 40), gWhiteRGB);
    canvas.SetForeColor(gBlackRGB);
    // Black at alpha 128 over opaque white leaves about 255 × (1 − 128/255) ≈ 127 in each channel,
    // and the result stays opaque because the white below it is.
    canvas.FillRectAlpha(XRect(10, 10, 30, 30), 128);
    juce::Colour const inside = canvas.GetImage().getPixelAt(20, 20);
    EXPECT_NEAR(inside.getRed(), 127, 2);
    EXPECT_EQ(inside.getAlpha(), 255);
    EXPECT_EQ(PixelAt(canvas.GetImage(), 5, 5), 0xffffffffu);
}

TEST_F(JUCECanvasPixels, ResizeStartsAnEmptyOffScreenImageUnlessTheSizeIsKept)
{
    JUCECanvas canvas(10, 10, true);
    canvas.FillRect(XRect(0, 0, 10, 10), gRedRGB);
    // Resizing to the current size keeps the pixels already drawn.
    canvas.Resize(10, 10);
    EXPECT_EQ(PixelAt(canvas.GetImage(), 0, 0), kRed);
    // A new size starts a fresh clear image: 20 by 5 gives 100 clear pixels.
    canvas.Resize(20, 5);
    EXPECT_EQ(canvas.GetBounds(), XRect(0, 0, 20, 5));
    EXPECT_EQ(countPixels(canvas.GetImage(), kClear), 100);

    juce::Image target(juce::Image::ARGB, 30, 20, true);
    juce::Graphics g(target);
    // A canvas on a Graphics context takes its bounds from that context's clip, 30 by 20 here. It
    // has no image of its own until Resize makes one.
    JUCECanvas onContext(g);
    EXPECT_EQ(onContext.GetBounds(), XRect(0, 0, 30, 20));
    EXPECT_FALSE(onContext.GetImage().isValid());
    onContext.Resize(4, 4);
    EXPECT_TRUE(onContext.GetImage().isValid());

    // A zero-sized canvas has no valid image, and drawing on it must not create one.
    JUCECanvas nothing(0, 0, false);
    nothing.FillRect(XRect(0, 0, 5, 5), gRedRGB); // no pixels: draws nowhere
    EXPECT_FALSE(nothing.GetImage().isValid());
}

// ---- Text -------------------------------------------------------------------------------

class JUCECanvasText : public ViewCachesTest
{
protected:
    void SetUp() override
    {
        ViewCachesTest::SetUp();
        // Every text test copies this 12-point arial font, so the cases compare like with like.
        canvas.SetFont(XFont::GetFont("arial", 12, false, false, false));
    }
    JUCECanvas canvas{200, 60, true};
};

TEST_F(JUCECanvasText, JustificationPlacesASingleLine)
{
    XRect const box(0, 0, 200, 60);
    struct Case
    {
        int32_t flags;
        unsigned char defaultJustification;
        char const* where;
    } const cases[] = {
        {-1, kTextHCentred, "centre"},           // the canvas default, centred both ways
        {164, kTextLeft, "centre"},              // the button label's word: framework bit 128 ignored
        {161, kTextLeft, "left middle"},         // the check box label's word
        {kTextRight | kTextTop, kTextLeft, "right top"},
    };
    // Each case uses a new canvas whose default justification is set first, so the flags can
    // either override that default or fall back to it.
    for (Case const& c : cases) {
        JUCECanvas fresh(200, 60, true);
        fresh.SetFont(canvas.GetFont());
        fresh.SetJustification(c.defaultJustification);
        fresh.DrawString(box, "Internal", c.flags, 0);
        juce::Rectangle<int> const ink = inkBounds(fresh.GetImage());
        ASSERT_FALSE(ink.isEmpty()) << c.flags;
        std::string const where = c.where;
        // The position name picks the checks. The else branch is right-top: the ink ends within 4
        // pixels of the right edge of 200 and starts within 4 rows of the top.
        if (where == "centre") {
            EXPECT_NEAR(ink.getCentreX(), 100, 3) << c.flags;
            EXPECT_NEAR(ink.getCentreY(), 30, 3) << c.flags;
        } else if (where == "left middle") {
            EXPECT_LE(ink.getX(), 2) << c.flags;
            EXPECT_NEAR(ink.getCentreY(), 30, 3) << c.flags;
        } else {
            EXPECT_GE(ink.getRight(), 196) << c.flags;
            EXPECT_LE(ink.getY(), 4) << c.flags;
        }
    }
}

TEST_F(JUCECanvasText, MultiLineTextStartsOneLineDownAndWraps)
{
    JUCECanvas tall(120, 100, true);
    tall.SetFont(canvas.GetFont());
    tall.DrawString(XRect(0, 0, 120, 100), "one two three four five six seven", kTextMultiLine, 0);
    juce::Rectangle<int> const ink = inkBounds(tall.GetImage());
    // The font's line height is the yardstick: the first line must start inside it and the ink
    // must be taller than it.
    int const lineHeight = canvas.GetFont()->GetTextHeight(true);
    // The first baseline is one line below the top, so the first line shows whole.
    EXPECT_GE(ink.getY(), 1);
    EXPECT_LT(ink.getY(), lineHeight);
    EXPECT_GT(ink.getHeight(), lineHeight);  // wrapped onto more lines
    // Wrapping keeps every line inside the 120-pixel box.
    EXPECT_LE(ink.getRight(), 120);
}

TEST_F(JUCECanvasText, NothingWithoutAFontOrText)
{
    JUCECanvas plain(50, 20, true);
    // This canvas has no font set, so text in a box draws nothing. Empty text and a null font draw
    // nothing as well, leaving all 50 by 20 = 1000 pixels clear.
    plain.DrawString(XRect(0, 0, 50, 20), "text", -1, 0);
    plain.DrawString(XFont::GetFont("arial", 12, false, false, false), XPoint(0, 15), "", 5, false);
    plain.DrawString(nullptr, XPoint(0, 15), "text", 4, false);
    EXPECT_EQ(countPixels(plain.GetImage(), kClear), 1000);
}

TEST_F(JUCECanvasText, TextAtAPointShowsItsFirstCharacters)
{
    XFont* font = canvas.GetFont();
    JUCECanvas whole(200, 30, true);
    whole.DrawString(font, XPoint(2, 20), "Internal", 100, false);
    JUCECanvas part(200, 30, true);
    // A count of 3 draws only the first three characters, so the ink should end near x 2 plus the
    // width of "Int", give or take 3 pixels.
    part.DrawString(font, XPoint(2, 20), "Internal", 3, false);
    int const partWidth = inkBounds(part.GetImage()).getRight();
    EXPECT_LT(partWidth, inkBounds(whole.GetImage()).getRight());
    EXPECT_NEAR(partWidth, 2 + font->GetTextWidth("Int", true), 3);
    // The ink stays on or above the baseline at y 20, with one row of slack.
    EXPECT_LE(inkBounds(whole.GetImage()).getBottom(), 21); // on the baseline
}

TEST_F(JUCECanvasText, EightBitAndUtf8TextBothDraw)
{
    // The two byte forms must each draw more than 25 pixels wide, so neither encoding is dropped
    // as bad text.
    for (char const* text : {"Gr\xc3\xbc\xc3\x9f" "e", "Gr\xfc\xdf" "e"}) {
        JUCECanvas c(100, 30, true);
        c.SetFont(canvas.GetFont());
        c.DrawString(XRect(0, 0, 100, 30), text, kTextLeft, 0);
        EXPECT_GT(inkBounds(c.GetImage()).getWidth(), 25) << text;
    }
}

// ---- A sheet to look at -----------------------------------------------------------------

TEST_F(JUCECanvasPixels, DrawingSheet)
{
    JUCECanvas canvas(420, 160, true);
    canvas.FillRect(XRect(0, 0, 420, 160), XRGB(236, 238, 241));
    canvas.SetBackColor(XRGB(236, 238, 241));
    canvas.DrawFrame(XRect(10, 10, 90, 60), 0);
    canvas.DrawFrame(XRect(100, 10, 180, 60), kFrameSunken);
    canvas.DrawFrame(XRect(190, 10, 270, 60), kFrameSingleRing);
    canvas.SetForeColor(XRGB(70, 110, 180));
    canvas.FillSunkenRect(XRect(280, 10, 400, 60), XRGB(250, 250, 250), XRGB(90, 90, 90), 4);
    XRGB from(40, 60, 90);
    XRGB to(200, 220, 250);
    canvas.DrawGradient(XRect(10, 70, 130, 110), from, to, true, 0);
    canvas.SetForeColor(XRGB(200, 60, 40));
    canvas.DrawFillTriangle(XPoint(160, 90), 30, kTriangleUp);
    canvas.FillCircle(210, 90, 15, false);
    canvas.SetForeColor(XRGB(20, 20, 20));
    canvas.DrawCircle(250, 90, 15, false);
    canvas.FillPie(275, 72, 36, 36, 0.0f, 2.0f, false);
    canvas.FrameRoundedRect(XRect(320, 72, 400, 108));
    canvas.DrawLine(10, 120, 120, 150, false, false);
    canvas.SetFont(XFont::GetFont("arial", 12, false, false, false));
    canvas.DrawString(XRect(130, 115, 410, 150), "Crisp frames, gradients and text", kTextHCentred, 0);
    // The sheet is saved before the checks, so the image is there to look at even when a check
    // fails.
    SaveTestImage(canvas.GetImage(), "canvas_sheet");

    // Every shape draws inside its own box, and nothing lands between the boxes.
    juce::Image const& image = canvas.GetImage();
    // This is the packed form of the background XRGB(236, 238, 241) filled at the start.
    juce::uint32 const paper = 0xffeceef1;
    struct Shape
    {
        char const* name;
        juce::Rectangle<int> box;
    } const shapes[] = {
        {"plain frame", {10, 10, 80, 50}},      {"sunken frame", {100, 10, 80, 50}},
        {"ring frame", {190, 10, 80, 50}},      {"sunken fill", {280, 10, 120, 50}},
        {"gradient", {10, 70, 120, 40}},        {"triangle", {144, 74, 32, 32}},
        {"filled circle", {195, 75, 31, 31}},   {"circle", {235, 75, 31, 31}},
        {"pie", {275, 72, 37, 37}},             {"rounded frame", {320, 72, 80, 36}},
        {"line", {10, 120, 111, 31}},           {"text", {130, 115, 280, 35}},
    };
    auto inkIn = [&](juce::Rectangle<int> box) {
        int n = 0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                n += PixelAt(image, x, y) != paper ? 1 : 0;
        return n;
    };
    int stray = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            bool inside = false;
            for (Shape const& shape : shapes)
                inside = inside || shape.box.expanded(1).contains(x, y);
            stray += !inside && PixelAt(image, x, y) != paper ? 1 : 0;
        }
    EXPECT_EQ(stray, 0) << "ink outside every shape's box";
    for (Shape const& shape : shapes)
        EXPECT_GT(inkIn(shape.box), 0) << shape.name;
    // A few colours that tell the shapes apart.
    EXPECT_EQ(PixelAt(image, 340, 35), 0xff466eb4u) << "sunken fill: the fore colour inside its border";
    // 0xffc83c28 packs XRGB(200, 60, 40), the fore colour for the triangle and the filled circle.
    EXPECT_EQ(PixelAt(image, 210, 90), 0xffc83c28u) << "filled circle";
    EXPECT_EQ(PixelAt(image, 250, 90), paper) << "an outlined circle stays open";
    EXPECT_EQ(PixelAt(image, 160, 100), 0xffc83c28u) << "triangle";
    // Row 71 lies near the top of the gradient box (70 to 110) and row 108 near its bottom. The
    // colours run from (40,60,90) to (200,220,250), so the top must be darker.
    juce::Colour const top = image.getPixelAt(70, 71), bottom = image.getPixelAt(70, 108);
    EXPECT_LT(top.getBrightness(), bottom.getBrightness()) << "gradient runs from dark to light";
}

} // namespace
