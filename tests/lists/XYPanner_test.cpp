// The XY panner as the user meets it: where its balls sit for their parameters' values,
// what clicks and drags write back, what a Control-click resets, what it draws (recorded
// call by call, and rendered to <build>/test-images/lists_xypanner.png), and how it reads
// its description.

#include "gui/lists/XYPanner.h"

#include "PannerTestSupport.h"

#include "gui/lists/SurroundPanner.h"
#include "gui/views/XQViewFactory.h"
#include "tests/views/RecordingCanvas.h"
#include "tests/views/TestImages.h"

namespace {

// Each test deletes the panners it adds; cases that make several panners delete each one before
// making the next.
class XYPanners : public PannerTest
{
protected:
    // Mouse down at the point and up again.
    static void Click(XYPanner& panner, XPoint const& at)
    {
        // The press and the release come at the same point with the left button, so nothing is
        // dragged between them.
        panner.MouseDown(at, kXMouseLeft);
        panner.MouseUp(at, kXMouseLeft);
    }
};

} // namespace

TEST_F(XYPanners, BallsSitWhereTheirValuesLie)
{
    struct Case
    {
        char const* what;
        double xMin, xMax, xValue, yMin, yMax, yValue;
        XRect expected;
    } const cases[] = {
        {"middle of 0..1", 0, 1, 0.5, 0, 1, 0.5, XRect(47, 47, 53, 53)},
        {"y grows upward", 0, 1, 0.0, 0, 1, 1.0, XRect(-3, -3, 3, 3)},
        {"x over -1..1 at 0: the horizontal middle", -1, 1, 0.0, 0, 1, 0.0, XRect(47, 97, 53, 103)},
        {"a range ending at 0 is placed like any other", -1, 0, -0.5, -1, 0, -0.25, XRect(47, 22, 53, 28)},
        {"an empty range leaves the ball where it was", 0.5, 0.5, 0.5, 0, 1, 0.5, XRect(0, 0, 0, 0)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        FloatParam* x = Param(c.xMin, c.xMax, c.xValue);
        FloatParam* y = Param(c.yMin, c.yMax, c.yValue);
        XYPanner* panner = Add(Balls({{x, y}}), XRect(0, 0, 100, 100));
        EXPECT_EQ(c.expected, panner->GetBall(0)->rect);
        delete panner;
    }
}

// After attaching, the last ball is current; a change to x0 makes ball 0 current, moves its center
// to (100, 50) and makes x0 the panner's parameter.
TEST_F(XYPanners, AValueChangeMovesTheBallAndMakesItCurrent)
{
    FloatParam* x0 = Param(0, 1, 0.5);
    FloatParam* y0 = Param(0, 1, 0.5);
    FloatParam* x1 = Param(0, 1, 0.2);
    FloatParam* y1 = Param(0, 1, 0.2);
    XYPanner* panner = Add(Balls({{x0, y0}, {x1, y1}}), XRect(0, 0, 100, 100));
    EXPECT_EQ(1, panner->GetCurrentBall()) << "the last ball after attaching";
    x0->SetValue(1.0, true);
    EXPECT_EQ(0, panner->GetCurrentBall());
    EXPECT_EQ(XRect(97, 47, 103, 53), panner->GetBall(0)->rect);
    EXPECT_EQ(x0, panner->GetParam());
    delete panner;
}

// In a 200 by 100 field, x runs over -10..10, so a click at column 50 gives -10 + 20 × 50 / 200 =
// -5.
TEST_F(XYPanners, ClicksAndDragsWriteTheClampedPlace)
{
    FloatParam* x = Param(-10, 10, 0);
    FloatParam* y = Param(0, 100, 50);
    XYPanner* panner = Add(Balls({{x, y}}), XRect(0, 0, 200, 100));

    Click(*panner, XPoint(50, 0));
    EXPECT_EQ(100.0, y->GetValue()) << "the top edge is the maximum";
    EXPECT_EQ(-5.0, x->GetValue());
    Click(*panner, XPoint(200, 100));
    EXPECT_EQ(0.0, y->GetValue()) << "the bottom edge is the minimum";
    EXPECT_EQ(10.0, x->GetValue());

    // Grab the ball where it was drawn and drag it out of the field.
    RecordingCanvas canvas(200, 100);
    // A ball is grabbed only inside its drawn rectangle, which is set by drawing, so the panner is
    // drawn first.
    panner->Draw(canvas);
    XRect const r = panner->GetBall(0)->drawnRect;
    panner->MouseDown(XPoint(r.left + 1, r.top + 1), kXMouseLeft);
    EXPECT_EQ(0, panner->GetGrabbedBall());
    // A drag to (-40, -30) lies outside the field, so both values clamp, x to its minimum -10 and
    // y to its maximum 100; the release clears the grab to -1.
    panner->MouseMove(XPoint(-40, -30), kXMouseLeft);
    EXPECT_EQ(100.0, y->GetValue());
    EXPECT_EQ(-10.0, x->GetValue());
    panner->MouseUp(XPoint(-40, -30), kXMouseLeft);
    EXPECT_EQ(-1, panner->GetGrabbedBall());
    delete panner;
}

// With two balls, a click away from both moves neither; a lone ball jumps to the click, so (10,
// 10) in 100 by 100 gives x 0.1 and y 0.9.
TEST_F(XYPanners, AClickOnEmptyFieldMovesOnlyALoneBall)
{
    FloatParam* x0 = Param(0, 1, 0.5);
    FloatParam* y0 = Param(0, 1, 0.5);
    FloatParam* x1 = Param(0, 1, 0.5);
    FloatParam* y1 = Param(0, 1, 0.5);
    XYPanner* two = Add(Balls({{x0, y0}, {x1, y1}}), XRect(0, 0, 100, 100));
    Click(*two, XPoint(10, 10));
    EXPECT_EQ(0.5, x0->GetValue());
    EXPECT_EQ(0.5, x1->GetValue());
    delete two;

    XYPanner* one = Add(Balls({{x0, y0}}), XRect(0, 0, 100, 100));
    Click(*one, XPoint(10, 10));
    EXPECT_EQ(0.1, x0->GetValue());
    EXPECT_EQ(0.9, y0->GetValue());
    delete one;
}

TEST_F(XYPanners, ControlClickOnABallResetsItsParameters)
{
    // The fourth argument sets the values a Control-click restores, as the expected 0.25 and 0.75
    // show.
    FloatParam* x = Param(0, 1, 0.9, 0.25);
    FloatParam* y = Param(0, 1, 0.9, 0.75);
    FloatParam* other = Param(0, 1, 0.1);
    XYPanner* panner = Add(Balls({{x, y}, {other, other}}), XRect(0, 0, 100, 100));
    RecordingCanvas canvas(100, 100);
    // Drawing sets the ball's drawn rectangle, which the Control-click has to land inside.
    panner->Draw(canvas);
    Hold(juce::ModifierKeys::ctrlModifier);
    XRect const r = panner->GetBall(0)->drawnRect;
    Click(*panner, XPoint(r.left + 2, r.top + 2));
    EXPECT_EQ(0.25, x->GetValue());
    EXPECT_EQ(0.75, y->GetValue());
    delete panner;
}

TEST_F(XYPanners, LabelsNeedABallWiderThanNinePixels)
{
    FloatParam* x = Param(0, 1, 0.5);
    FloatParam* y = Param(0, 1, 0.5);
    for (int const size : {9, 10}) {
        SCOPED_TRACE(size);
        XMessage desc = Balls({{x, y}});
        desc.AddInt32("ballheight", size);
        desc.AddString("ballName", "L");
        XYPanner* panner = Add(desc, XRect(0, 0, 100, 100));
        // The ball's rectangle is set directly, so only its size decides whether the label is
        // drawn: a 10-pixel ball gets one DrawString and a 9-pixel ball gets none.
        panner->GetBall(0)->rect = XRect(10, 10, 10 + size, 10 + size);
        RecordingCanvas canvas(100, 100);
        panner->Draw(canvas);
        EXPECT_EQ(size > 9 ? 1u : 0u, canvas.CallsStartingWith("DrawString").size());
        delete panner;
    }
}

// Every channel drops by the same amount, the smallest channel but at most 50: (30, 80, 200) loses
// 30 and (120, 130, 140) loses 50, so no channel goes below zero.
TEST_F(XYPanners, TheCrossIsALittleDarkerThanTheBackground)
{
    struct Case
    {
        XRGB back, cross;
    } const cases[] = {
        {XRGB(30, 80, 200), XRGB(0, 50, 170)},
        {XRGB(120, 130, 140), XRGB(70, 80, 90)},
    };
    for (Case const& c : cases) {
        XMessage desc;
        desc.AddColor("backcolor", c.back);
        XYPanner* panner = Add(desc, XRect(0, 0, 100, 60));
        RecordingCanvas canvas(100, 60);
        panner->Draw(canvas);
        std::string const colour = RecordingCanvas::Colour(c.cross);
        // In a 100 by 60 field the cross runs through the middle: a horizontal line at y 30 and a
        // vertical line at x 50.
        EXPECT_EQ((std::vector<std::string>{"DrawLine 0,30-99,30 " + colour + " w1", "DrawLine 50,0-50,60 " + colour + " w1"}),
                  canvas.CallsStartingWith("DrawLine"));
        delete panner;
    }
}

TEST_F(XYPanners, DescriptionEndsTheBallsAtTheFirstMissingParameter)
{
    FloatParam* x = Param(0, 1, 0.5);
    FloatParam* y = Param(0, 1, 0.5);
    ASSERT_TRUE(x->Register("pannertest\\x"));
    ASSERT_TRUE(y->Register("pannertest\\y"));
    XMessage desc;
    // The second pair names no registered parameter, so reading stops there and only one ball is
    // made.
    for (char const* xPath : {"pannertest\\x", "no\\such\\param", "pannertest\\x"}) {
        desc.AddString("xparam", xPath); // the third pair, after the gap, is not read
        desc.AddString("yparam", "pannertest\\y");
    }
    desc.AddInt32("ballheight", 0);
    // The style words are read in mixed case, and both turn their features off.
    desc.AddString("style", "NoCrosshairs,nolabels");
    XYPanner* panner = Add(desc, XRect(0, 0, 100, 100));
    ASSERT_EQ(1, panner->CountBalls());
    EXPECT_EQ(6, panner->GetBall(0)->size) << "a ball height below 1 gives 6";
    EXPECT_STREQ("0", panner->GetBall(0)->name.CStr()) << "unnamed balls are numbered";
    EXPECT_FALSE(panner->HasCrosshairs());
    EXPECT_FALSE(panner->HasLabels());
    delete panner;
}

TEST_F(XYPanners, TheFactoryMakesBothPanners)
{
    // One registration makes both the "xypanner" and the "surroundpanner" names creatable, and
    // each name gives its own class.
    RegisterXYPanner();
    XQView* xy = XQViewFactory::CreateView("xypanner");
    XQView* surround = XQViewFactory::CreateView("surroundpanner");
    EXPECT_NE(nullptr, dynamic_cast<XYPanner*>(xy));
    EXPECT_NE(nullptr, dynamic_cast<SurroundPanner*>(surround));
    delete xy;
    delete surround;
}

TEST_F(XYPanners, RenderedPanner)
{
    FloatParam* x0 = Param(0, 1, 0.25);
    FloatParam* y0 = Param(0, 1, 0.75);
    FloatParam* x1 = Param(0, 1, 0.7);
    FloatParam* y1 = Param(0, 1, 0.3);
    XMessage desc = Balls({{x0, y0}, {x1, y1}});
    desc.AddInt32("ballheight", 18);
    desc.AddString("ballName", "L");
    desc.AddString("ballName", "R");
    desc.AddColor("color1", XRGB(230, 120, 40));
    desc.AddColor("color1", XRGB(60, 160, 240));
    desc.AddColor("color2", XRGB(255, 255, 255));
    desc.AddColor("color2", XRGB(255, 255, 255));
    desc.AddColor("backcolor", XRGB(40, 44, 52));
    desc.AddColor("forecolor", XRGB(90, 200, 120));
    XYPanner* panner = Add(desc, XRect(10, 10, 210, 160));

    // The panner sits at (10, 10) in the window, so every sampled point adds 10 to panner
    // coordinates: in 200 by 150, ball 1 at (0.7, 0.3) lies at (140, 150 - 45 = 105).
    juce::Image const shot = window.Snapshot();
    SaveTestImage(shot, "lists_xypanner");
    // Ball 0 at (50, 37) in the panner; ball 1, the current one, at (140, 105) with the
    // crosshairs through it.
    EXPECT_EQ(juce::Colour(230, 120, 40).getARGB(), PixelAt(shot, 10 + 50 - 6, 10 + 37));
    EXPECT_EQ(juce::Colour(60, 160, 240).getARGB(), PixelAt(shot, 10 + 140 + 4, 10 + 105 + 5));
    EXPECT_EQ(juce::Colour(90, 200, 120).getARGB(), PixelAt(shot, 10 + 20, 10 + 105)) << "horizontal crosshair";
    EXPECT_EQ(juce::Colour(40, 44, 52).getARGB(), PixelAt(shot, 10 + 20, 10 + 20)) << "background";
    // Row 75 is the middle of the 150-pixel height, so the cross passes there; it is (40, 44, 52)
    // with 40 taken from each channel.
    EXPECT_EQ(juce::Colour(0, 4, 12).getARGB(), PixelAt(shot, 10 + 20, 10 + 75)) << "the cross";
    delete panner;
}
