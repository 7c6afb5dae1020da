// The fader bar: its lit part in every draw style, the sunken border, the inverted input,
// the areas a value change repaints, and the bars as drawn.

#include "gui/controls/XFaderBar.h"

#include "ControlTestSupport.h"

#include "tests/views/TestImages.h"

namespace {

class FaderBars : public ControlsTest
{
protected:
    // The global style is installed before any bar exists and cleared after the bars are deleted.
    void SetUp() override
    {
        ControlsTest::SetUp();
        XStyle::SetGlobalStyle(&style);
    }
    void TearDown() override
    {
        for (XFaderBar* b : bars)
            delete b;
        XStyle::SetGlobalStyle(nullptr);
        ControlsTest::TearDown();
    }
    // The fixture colours are lit green, a dark background and an orange highlight. A sunken bar
    // gets a border 4 pixels wide, so a 108-pixel frame leaves 100 pixels of travel.
    XFaderBar& Add(XRect const& frame, FBDrawStyle drawStyle, bool sunken = false, XParam* p = nullptr)
    {
        bars.push_back(new XFaderBar);
        XFaderBar& b = *bars.back();
        b.SetFrame(frame);
        b.SetTemplateForeColor(XRGB(40, 160, 90, 255));
        b.SetTemplateBackColor(XRGB(30, 30, 30, 255));
        b.SetHiliteColor(XRGB(230, 120, 40, 255));
        b.SetDrawStyle(drawStyle);
        if (sunken)
            b.SetEffect(true, 4, XRGB(200, 200, 200, 255));
        window.AddChild(&b);
        if (p != nullptr)
            b.SetParam(p);
        return b;
    }

    XStyle style;
    TestWindow window{XRect(0, 0, 400, 300), XRGB(236, 239, 243, 255)};
    std::vector<XFaderBar*> bars;
};

} // namespace

// Normal bars fill from the left or the bottom, and inverted bars fill from the opposite end.
// Positive/negative bars fill between the middle, 50, and the value. Growing bars light (size -
// value) / 2 pixels on each side of the centre, so 0 lights everything and 100 lights nothing. On
// sunken bars, value 40 lights 30 pixels each side of 54.
TEST_F(FaderBars, LitPartInEveryStyle)
{
    XFaderBar& h = Add(XRect(0, 0, 100, 20), kFBNormal);
    XFaderBar& v = Add(XRect(0, 0, 20, 100), kFBNormal);
    XFaderBar& hs = Add(XRect(0, 0, 108, 28), kFBNormal, true);
    XFaderBar& vs = Add(XRect(0, 0, 28, 108), kFBNormal, true);
    struct Case
    {
        XFaderBar* bar;
        FBDrawStyle drawStyle;
        uint32_t value;
        XRect lit;
    } const cases[] = {
        {&h, kFBNormal, 30, {0, 0, 30, 20}},
        {&v, kFBNormal, 30, {0, 70, 20, 100}},
        {&h, kFBInverted, 30, {70, 0, 100, 20}},
        {&v, kFBInverted, 30, {0, 0, 20, 30}},
        {&h, kFBPosNeg, 30, {30, 0, 50, 20}},
        {&h, kFBPosNeg, 70, {50, 0, 70, 20}},
        {&h, kFBGrowFromCenter, 0, {0, 0, 100, 20}},
        {&h, kFBGrowFromCenter, 100, {50, 0, 50, 20}},
        // A vertical positive/negative bar lights upward from the middle for values above
        // it, as a press near its top sets them.
        {&v, kFBPosNeg, 70, {0, 30, 20, 50}},
        {&v, kFBPosNeg, 30, {0, 50, 20, 70}},
        // Sunken bars measure from their active area, the middle included.
        {&hs, kFBNormal, 30, {4, 4, 34, 24}},
        {&vs, kFBNormal, 30, {4, 74, 24, 104}},
        {&hs, kFBPosNeg, 70, {54, 4, 74, 24}},
        {&vs, kFBPosNeg, 70, {4, 34, 24, 54}},
        {&hs, kFBGrowFromCenter, 40, {24, 4, 84, 24}},
        {&vs, kFBGrowFromCenter, 40, {4, 24, 24, 84}},
    };
    for (Case const& c : cases) {
        // The bars are shared between cases, so each case sets its draw style first.
        c.bar->SetDrawStyle(c.drawStyle);
        EXPECT_EQ(c.lit, c.bar->GetLitRect(c.value)) << c.drawStyle << " at " << c.value << " on a "
                                                     << c.bar->Width() << "x" << c.bar->Height();
    }
}

TEST_F(FaderBars, SunkenBorderNarrowsTheTravelAndInvertedTurnsTheInputAround)
{
    XFaderBar& sunken = Add(XRect(0, 0, 108, 28), kFBNormal, true);
    // The 4-pixel border is taken from each side of the 108 x 28 frame, leaving 100 pixels of
    // travel.
    EXPECT_EQ(XRect(4, 4, 104, 24), sunken.GetActiveBounds());
    EXPECT_EQ(100u, sunken.GetControlPixelSize());

    XFaderBar& inverted = Add(XRect(0, 40, 100, 60), kFBInverted);
    // An inverted bar reads its input from the right end: x = 0 is the top of the scale and x =
    // 100 is the bottom. A press at x = 20 on 0..1 therefore sets 1 - 20/100 = 0.8.
    EXPECT_FLOAT_EQ(1.0f, inverted.PixelToScaleValue(XPoint{0, 10}));
    EXPECT_FLOAT_EQ(0.0f, inverted.PixelToScaleValue(XPoint{100, 10}));

    XParamInfo const info = StepsRecord(0.0, 1.0, 101);
    FloatParam p(&info);
    inverted.SetParam(&p);
    inverted.MouseDown(XPoint{20, 10}, kXMouseLeft);
    EXPECT_NEAR(0.8, p.GetValue(), 1e-6);
    inverted.MouseUp(XPoint{20, 10}, kXMouseLeft);
    inverted.SetParam(nullptr);
}

TEST_F(FaderBars, ValueChangesRepaintTheStripBetweenTheLitEdges)
{
    XParamInfo const info = StepsRecord(0.0, 100.0, 101);
    FloatParam p(&info);
    // 101 pixels for 101 steps: the control value is the step.
    XFaderBar& h = Add(XRect(10, 10, 111, 30), kFBNormal, false, &p);
    XFaderBar& pan = Add(XRect(10, 50, 115, 70), kFBPanning, false, &p);
    p.ReadValue(50.0, true);
    // This draw records the value the panning bar last drew, so the old knob can be measured
    // before the change.
    window.Snapshot();
    XRect const oldKnob = pan.GetKnobRect(pan.GetDrawnValue());
    RepaintRecorder* barRepaints = recordRepaints(h);
    RepaintRecorder* panRepaints = recordRepaints(pan);
    p.ReadValue(40.0, true);
    ASSERT_EQ(1u, barRepaints->areas.size());
    EXPECT_EQ(juce::Rectangle<int>(40, 0, 11, 20), barRepaints->areas[0]);
    // A panning bar is drawn as a slider: the old knob must go too.
    ASSERT_EQ(1u, panRepaints->areas.size());
    EXPECT_TRUE(panRepaints->areas[0].contains(juce::Rectangle<int>(oldKnob.left, oldKnob.top,
                                                                    oldKnob.right - oldKnob.left,
                                                                    oldKnob.bottom - oldKnob.top)))
        << panRepaints->areas[0].toString();
    // Both bars are unbound before the parameter goes out of scope.
    h.SetParam(nullptr);
    pan.SetParam(nullptr);
}

TEST_F(FaderBars, DrawnBarsLightTheirValueSide)
{
    XParamInfo const info = StepsRecord(0.0, 100.0, 101);
    FloatParam p(&info);
    // The value is set without a notice before binding, so each bar must read 70 when it attaches.
    p.ReadValue(70.0, false);
    XFaderBar& normal = Add(XRect(10, 10, 30, 110), kFBNormal, false, &p);
    XFaderBar& posNeg = Add(XRect(50, 10, 70, 110), kFBPosNeg, false, &p);
    XFaderBar& sunkenGrow = Add(XRect(90, 10, 198, 38), kFBGrowFromCenter, true, &p);
    XFaderBar& inverted = Add(XRect(90, 60, 190, 80), kFBInverted, false, &p);
    juce::Image const shot = window.Snapshot();
    SaveTestImage(shot, "controls_fader_bars");

    // These are the fixture's lit, highlight and background colours written as ARGB.
    juce::uint32 const lit = 0xff28a05a;
    juce::uint32 const hilite = 0xffe67828;
    juce::uint32 const unlit = 0xff1e1e1e;
    struct Point
    {
        int x, y;
        juce::uint32 colour;
    } const points[] = {
        {20, 100, lit}, {20, 30, unlit},        // normal: lit from the bottom
        {60, 45, hilite}, {60, 75, unlit},      // positive: above the middle
        {144, 24, lit}, {100, 24, unlit},       // grows from the centre of the sunken area
        {180, 70, lit}, {100, 70, unlit},       // inverted: lit from the right
    };
    for (Point const& pt : points)
        EXPECT_EQ(pt.colour, PixelAt(shot, pt.x, pt.y)) << pt.x << "," << pt.y;
    // Unbinding before the parameter is destroyed keeps the bars from watching a parameter that no
    // longer exists.
    for (XFaderBar* b : {&normal, &posNeg, &sunkenGrow, &inverted})
        b->SetParam(nullptr);
}
