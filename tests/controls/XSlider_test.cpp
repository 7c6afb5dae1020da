// The linear slider: its knob geometry, the pointer's scaled value, the mouse and key
// input a parameter receives, Shift-swiping, and what the style paints for it.

#include "gui/controls/XSlider.h"

#include "ControlTestSupport.h"

#include "gui/controls/SliderPainter.h"
#include "gui/controls/XText.h"
#include "gui/views/XCursor.h"
#include "gui/views/XQPopupWindow.h"
#include "tests/views/RecordingCanvas.h"

#include <cmath>
#include <thread>

namespace {

// Every input event a parameter sees, the gesture's own begin and end included.
class GestureLog
{
public:
    // record casts the user word back to this log, so the log has to stay alive for as long as the
    // parameter can send input events to it.
    void Attach(XParam& param) { param.SetInputEventProc(record, reinterpret_cast<XParamUserWord>(this)); }
    std::vector<int32_t> types;

private:
    // Appends each event type in the order it arrives and returns true. The tests compare the
    // whole sequence, so both the order and the count matter.
    static bool record(XParam*, XParamEvent const& event, XParamUserWord data)
    {
        reinterpret_cast<GestureLog*>(data)->types.push_back(event.type);
        return true;
    }
};

// Builds a left-button event at (x, y) in c's own coordinates. c is both the event and the
// originating component, the press position is the same point, and the click count is 1. This lets
// a test call the toolkit callbacks directly, as the window would.
juce::MouseEvent MouseAt(juce::Component& c, int x, int y, juce::ModifierKeys mods)
{
    juce::Point<float> const at(static_cast<float>(x), static_cast<float>(y));
    juce::Time const now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1,
                            false);
}

// Left button only, with no keyboard modifiers held.
juce::ModifierKeys const kLeft(juce::ModifierKeys::leftButtonModifier);

class Sliders : public ControlsTest
{
protected:
    void TearDown() override
    {
        for (XSlider* s : sliders)
            delete s;
        ControlsTest::TearDown();
    }
    // The fixture owns each slider and deletes it in TearDown. The colours are fixed and the final
    // flag is false in every test.
    XSlider& Add(XRect const& frame, XParam* p)
    {
        sliders.push_back(new XSlider(frame, p, XRGB(200, 200, 200, 255), XRGB(40, 40, 40, 255), false));
        window.AddChild(sliders.back());
        return *sliders.back();
    }

    // 101 steps from 0 to 1, so one step is 0.01. info is declared before param so that it exists
    // when param takes its address.
    XParamInfo const info = StepsRecord(0.0, 1.0, 101);
    FloatParam param{&info};
    TestWindow window{XRect(0, 0, 400, 300)};
    std::vector<XSlider*> sliders;
};

} // namespace

TEST_F(Sliders, KnobGeometryAndTravel)
{
    // A width of 115 less 100 of travel leaves a 15-pixel knob. Value 100 puts the knob at
    // 100..115, the far end, and 110 is clamped to the same place.
    XSlider& h = Add(XRect(0, 0, 115, 20), nullptr);
    EXPECT_EQ(100u, h.GetControlPixelSize());
    EXPECT_EQ(XRect(100, 0, 115, 20), h.GetKnobRect(100));
    EXPECT_EQ(XRect(100, 0, 115, 20), h.GetKnobRect(110)) << "kept inside the bounds";

    // The knob is a quarter of the 200-pixel height, 50, which leaves 150 of travel. Values count
    // upward, so 0 sits at the bottom (150..200) and 150 at the top.
    XSlider& v = Add(XRect(200, 0, 220, 200), nullptr);
    EXPECT_EQ(150u, v.GetControlPixelSize()) << "a quarter of the height is the knob";
    EXPECT_EQ(XRect(0, 150, 20, 200), v.GetKnobRect(0));
    EXPECT_EQ(XRect(0, 0, 20, 50), v.GetKnobRect(150));
}

TEST_F(Sliders, PointerPositionsGiveScaledValues)
{
    XSlider& h = Add(XRect(0, 0, 115, 20), nullptr);
    XSlider& v = Add(XRect(200, 0, 220, 200), nullptr);
    struct Case
    {
        XSlider* slider;
        XPoint at;
        float expected;
    } const cases[] = {
        {&h, {7, 5}, 0.0f},    {&h, {108, 5}, 1.0f},  {&h, {57, 5}, 0.495f}, {&h, {-30, 5}, 0.0f},
        {&v, {5, 0}, 1.0f},    {&v, {5, 200}, 0.0f},  {&v, {5, 100}, 0.5f},
    };
    // On h the pointer is first reduced by half the 15-pixel knob, so 57 gives (57 - 7.5) / 100 =
    // 0.495. Both 7 and -30 clamp to 0, and 108 clamps to 1. On v the scale runs upward: y 100
    // gives (200 - 100 - 25) / 150 = 0.5.
    for (Case const& c : cases)
        EXPECT_NEAR(c.expected, c.slider->PixelToScaleValue(c.at), 1e-5) << c.at.x << "," << c.at.y;
}

TEST_F(Sliders, PressOnTheKnobKeepsTheValueAndTheDragFollowsFromTheGrabPoint)
{
    XSlider& s = Add(XRect(0, 0, 116, 20), &param); // 101 pixels for 101 steps
    // A width of 116 leaves 101 pixels of travel, so 0.5 becomes control value 50.
    param.ReadValue(0.5, true);
    ASSERT_EQ(50u, s.GetValue());
    GestureLog log;
    // The log is attached only after the setup, so it records just the gesture's events.
    log.Attach(param);

    // The knob spans 50..65; pressed 3 pixels left of its centre (57).
    s.MouseDown(XPoint{54, 10}, kXMouseLeft);
    EXPECT_DOUBLE_EQ(0.5, param.GetValue());
    EXPECT_TRUE(s.IsDragging());
    // The pointer is hidden while dragging and shown again on release, as the checks after MouseUp
    // confirm.
    EXPECT_FALSE(XCursorVisible());
    // The knob's centre follows 3 pixels right of the pointer: (67 - 7.5) / 101 of the
    // 100 steps, truncated.
    s.MouseMove(XPoint{64, 10}, kXMouseLeft);
    EXPECT_NEAR(0.58, param.GetValue(), 1e-6);
    s.MouseUp(XPoint{64, 10}, kXMouseLeft);
    EXPECT_TRUE(XCursorVisible());
    EXPECT_FALSE(s.IsDragging());
    // The press itself sent no value.
    EXPECT_EQ((std::vector<int32_t>{kParamEventBegin, kParamEventValue, kParamEventEnd}), log.types);
}

TEST_F(Sliders, PressBesideTheKnobJumpsToThePointerAndKnobOnlyRefusesIt)
{
    XSlider& s = Add(XRect(0, 0, 115, 20), &param);
    s.MouseDown(XPoint{57, 10}, kXMouseLeft);
    // The press misses the knob at 0..15, so the slider jumps straight to the pointer's scaled
    // value.
    EXPECT_NEAR(0.49, param.GetValue(), 1e-6); // 0.495 of 100 steps
    s.MouseMove(XPoint{27, 10}, kXMouseLeft);
    EXPECT_NEAR(0.19, param.GetValue(), 1e-6) << "no grab offset after a jump";
    s.MouseUp(XPoint{27, 10}, kXMouseLeft);

    // Resetting to 0 puts the knob back at 0..15, so a press at 80 lands beside it.
    param.ReadValue(0.0, false);
    XVariant on(true);
    // The property is set through a variant, the path the property store takes, rather than
    // through a direct setter.
    s.knobOnly.set(on); // as the property store writes it
    s.MouseDown(XPoint{80, 10}, kXMouseLeft);
    EXPECT_DOUBLE_EQ(0.0, param.GetValue());
    EXPECT_FALSE(s.IsDragging());
    s.MouseMove(XPoint{90, 10}, kXMouseLeft);
    EXPECT_DOUBLE_EQ(0.0, param.GetValue());
}

TEST_F(Sliders, ModifiersAndButtonsThatStartNoDrag)
{
    XParamInfo const withDefault = StepsRecord(0.0, 1.0, 101, 0.25);
    FloatParam p(&withDefault);
    XSlider& s = Add(XRect(0, 0, 115, 20), &p);
    Hold(juce::ModifierKeys::ctrlModifier);
    s.MouseDown(XPoint{90, 10}, kXMouseLeft);
    // With Ctrl held, the press resets the parameter to its default, 0.25 here, instead of
    // starting a drag.
    EXPECT_DOUBLE_EQ(0.25, p.GetValue()) << "Ctrl-click resets to the default";
    EXPECT_FALSE(s.IsDragging());
    Hold(juce::ModifierKeys::noModifiers);

    s.SetEnable(false);
    s.MouseDown(XPoint{90, 10}, kXMouseLeft);
    EXPECT_FALSE(s.IsDragging());
    s.SetEnable(true);

    // Only the left button drags once pressed.
    s.MouseDown(XPoint{20, 10}, kXMouseLeft);
    // The press at 20 jumped the value. A move that reports only the right button must leave it
    // there.
    double const pressed = p.GetValue();
    s.MouseMove(XPoint{90, 10}, kXMouseRight);
    EXPECT_DOUBLE_EQ(pressed, p.GetValue());
    s.MouseUp(XPoint{90, 10}, kXMouseLeft);
    // p is local to this test and is destroyed before TearDown deletes the slider, so it is
    // detached here first.
    s.SetParam(nullptr);
}

// The toolkit hands a press to the component under the pointer: the slider's own callbacks,
// inside a real window that moves when a press on its own surface is dragged.
TEST_F(Sliders, PressOnADisabledSliderNeitherMovesItNorDragsTheWindow)
{
    // Three ways a slider can be off: switched off before the press, disabled by a parameter
    // holding 1, or switched off between the press and the drag.
    enum class Off { Switched, ByDisableParameter, DuringTheDrag };
    struct Case
    {
        char const* what;
        Off off;
    } const cases[] = {
        {"switched off", Off::Switched},
        {"off by its disable parameter", Off::ByDisableParameter},
        {"switched off after the press", Off::DuringTheDrag},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a real window. Saving of the window position is turned off before
        // Initialize.
        XQPopupWindow popup(nullptr, XRect(200, 200, 500, 400), "Drag", 0);
        popup.GetWindowStyle().saveWindowPos = false;
        popup.Initialize();
        popup.Show();
        // A two-step switch. Once it reads 1.0, the disable threshold set on the slider, the
        // slider counts as off.
        XParamInfo const switchInfo = StepsRecord(0.0, 1.0, 2);
        FloatParam off(&switchInfo);
        auto* slider = new XSlider(XRect(20, 40, 135, 60), &param, XRGB(200, 200, 200, 255),
                                   XRGB(40, 40, 40, 255), false);
        popup.AddChild(slider);
        param.ReadValue(0.0, false);
        if (c.off == Off::Switched)
            slider->SetEnable(false);
        if (c.off == Off::ByDisableParameter) {
            slider->SetDisableParam(&off, 1.0);
            off.ReadValue(1.0, false);
        }
        // The window's screen bounds are recorded first, so any drag of the window shows up as a
        // change.
        juce::Rectangle<int> const before = popup.getScreenBounds();

        slider->mouseDown(MouseAt(*slider, 7, 10, kLeft)); // on the knob at 0
        if (c.off == Off::DuringTheDrag)
            slider->SetEnable(false);
        // The drag goes far above the slider. A window that had taken the press would move by that
        // distance.
        slider->mouseDrag(MouseAt(*slider, 90, -150, kLeft));
        slider->mouseUp(MouseAt(*slider, 90, -150, kLeft));

        EXPECT_EQ(before, popup.getScreenBounds()) << "the window was dragged";
        EXPECT_DOUBLE_EQ(0.0, param.GetValue());
        EXPECT_FALSE(slider->IsDragging()) << "the release ends a drag the slider took";
        EXPECT_TRUE(XCursorVisible());
        // The popup is local to the loop body, so the slider is removed and deleted before the
        // popup goes away.
        popup.RemoveChild(slider);
        delete slider;
    }

    // While the properties editor is shown, a press picks the view to edit, disabled or not.
    static XQView* picked = nullptr;
    GetGuiHooks().propertiesSetActiveView = [](XQView* view) {
        picked = view;
        return true;
    };
    XSlider& off = Add(XRect(0, 0, 115, 20), &param);
    off.SetEnable(false);
    off.mouseDown(MouseAt(off, 7, 10, kLeft));
    off.mouseUp(MouseAt(off, 7, 10, kLeft));
    EXPECT_EQ(&off, picked);
}

// A label takes no input, but it is not switched off: a press on it goes on to the window
// below, which drags, as a press on the window's own surface does.
TEST_F(Sliders, PressOnAPlainLabelStillDragsTheWindow)
{
    XQPopupWindow popup(nullptr, XRect(200, 200, 500, 400), "Drag", 0);
    popup.GetWindowStyle().saveWindowPos = false;
    popup.Initialize();
    popup.Show();
    auto* label = new XText(XRect(20, 40, 135, 60), "Version 1.00");
    popup.AddChild(label);
    juce::Rectangle<int> const before = popup.getScreenBounds();

    label->mouseDown(MouseAt(*label, 7, 10, kLeft));
    // The pointer moves 40 right and 30 down from the press. This is the movement the window must
    // follow.
    label->mouseDrag(MouseAt(*label, 47, 40, kLeft));
    label->mouseUp(MouseAt(*label, 47, 40, kLeft));

    EXPECT_NE(before, popup.getScreenBounds()) << "the press stopped at the label";
    popup.RemoveChild(label);
    delete label;
}

TEST_F(Sliders, WithoutAParameterThePointerSetsTheControlValue)
{
    XSlider& h = Add(XRect(0, 0, 115, 20), nullptr);
    // With no parameter, the value is the pointer's pixel less half the knob, so 57 gives 50.
    h.MouseDown(XPoint{57, 10}, kXMouseLeft);
    EXPECT_EQ(50u, h.GetValue());
    // The limit is the slider's width of 115, not its 100 pixels of travel.
    h.MouseMove(XPoint{500, 10}, kXMouseLeft);
    EXPECT_EQ(115u, h.GetValue()) << "limited to the length of the slider";
    h.MouseUp(XPoint{500, 10}, kXMouseLeft);

    XSlider& v = Add(XRect(200, 0, 220, 200), nullptr);
    v.MouseDown(XPoint{10, 100}, kXMouseLeft); // 200 - 25 - 100
    EXPECT_EQ(75u, v.GetValue());
    v.MouseUp(XPoint{10, 100}, kXMouseLeft);
}

TEST_F(Sliders, ArrowAndPageKeysStepByTheDeltaFactor)
{
    // 100 pixels of travel on 1001 steps: ten steps a pixel.
    XParamInfo const fine = StepsRecord(0.0, 1000.0, 1001);
    FloatParam p(&fine);
    XSlider& s = Add(XRect(0, 0, 115, 20), &p);
    // 100 pixels on 11 steps: the factor is below one, and every key still moves a step.
    XParamInfo const coarse = StepsRecord(0.0, 10.0, 11);
    FloatParam q(&coarse);
    XSlider& c = Add(XRect(0, 30, 115, 50), &q);
    struct Case
    {
        XSlider* slider;
        unsigned char key;
        juce::ModifierKeys::Flags held;
        double expected;
    } const cases[] = {
        {&s, kXKeyUp, juce::ModifierKeys::noModifiers, 510.0},
        {&s, kXKeyUp, juce::ModifierKeys::shiftModifier, 501.0},
        {&s, kXKeyPageDown, juce::ModifierKeys::noModifiers, 400.0},
        {&s, kXKeyPageDown, juce::ModifierKeys::shiftModifier, 490.0},
        {&s, kXKeyPageUp, juce::ModifierKeys::noModifiers, 600.0},
        {&c, kXKeyUp, juce::ModifierKeys::noModifiers, 6.0},
        {&c, kXKeyDown, juce::ModifierKeys::noModifiers, 4.0},
    };
    for (Case const& k : cases) {
        // Each case restarts from the middle, 500 or 5, so every expectation is exactly one key
        // press away from it.
        k.slider->GetParam()->ReadValue(k.slider == &s ? 500.0 : 5.0, false);
        Hold(k.held);
        EXPECT_TRUE(k.slider->KeyDown(k.key, KeyModifier{}));
        EXPECT_DOUBLE_EQ(k.expected, k.slider->GetParam()->GetValue()) << int(k.key) << " " << int(k.held);
    }
    Hold(juce::ModifierKeys::noModifiers);
    // A key the slider does not use is reported as not handled.
    EXPECT_FALSE(s.KeyDown('a', KeyModifier{}));
    s.SetParam(nullptr);
    c.SetParam(nullptr);
}

TEST_F(Sliders, ValueNoticesRepaintOnlyTheOldAndNewKnob)
{
    XSlider& s = Add(XRect(10, 10, 126, 30), &param); // 101 pixels for 101 steps
    // The first draw records drawn value 0, which is where the old knob area comes from.
    window.Snapshot(); // draws: the drawn value is 0
    RepaintRecorder* repaints = recordRepaints(s);
    param.ReadValue(0.3, true);
    EXPECT_EQ(30u, s.GetValue());
    ASSERT_EQ(1u, repaints->areas.size());
    // The old knob at 0..15 and the new one at 30..45 are joined into one area in the slider's own
    // coordinates: 45 wide and the full 20 high.
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 45, 20), repaints->areas[0]);
}

TEST_F(Sliders, ShiftDragSwipesTheValueAcrossLikeSliders)
{
    std::vector<std::unique_ptr<FloatParam>> params;
    std::vector<XSlider*> row;
    for (int i = 0; i < 3; ++i) {
        params.push_back(std::make_unique<FloatParam>(&info));
        // Three 200-pixel-tall sliders at x 0, 40 and 80, all sharing a name. A drag to x 95 in
        // the first slider's coordinates lands on the third.
        XSlider& s = Add(XRect(40 * i, 50, 40 * i + 20, 250), params.back().get());
        s.SetName("channel");
        s.SetSwipeable(true);
        row.push_back(&s);
    }
    params[0]->ReadValue(0.8, true);
    // Shift held; pressed on the first slider's knob, dragged right across the third.
    Hold(juce::ModifierKeys::shiftModifier);
    juce::ModifierKeys const left(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    XRect const knob = row[0]->GetKnobRect(row[0]->GetValue());
    // Pressing inside the knob keeps the value from jumping. Keeping the same y on the drag keeps
    // the first slider near 0.8.
    int const y = knob.top + 5;
    row[0]->mouseDown(MouseAt(*row[0], 10, y, left));
    EXPECT_EQ(row[0], window.GetSwipeChild());
    row[0]->mouseDrag(MouseAt(*row[0], 95, y, left));
    // The first slider's own move ran first (its value is read back from the pixel).
    float const swiped = static_cast<float>(params[0]->GetValue());
    EXPECT_NEAR(0.8, swiped, 0.03);
    EXPECT_FLOAT_EQ(swiped, static_cast<float>(params[1]->GetValue()));
    EXPECT_FLOAT_EQ(swiped, static_cast<float>(params[2]->GetValue()));

    // Shift let go: the swipe ends, the drag goes on.
    Hold(juce::ModifierKeys::noModifiers);
    // Shift is let go mid-drag. The swipe ends at this move, but the first slider goes on dragging
    // until the release.
    row[0]->mouseDrag(MouseAt(*row[0], 95, y + 10, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ(nullptr, window.GetSwipeChild());
    EXPECT_TRUE(row[0]->IsDragging());
    row[0]->mouseUp(MouseAt(*row[0], 95, y + 10, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    EXPECT_FALSE(row[0]->IsDragging());
    for (XSlider* s : row)
        s->SetParam(nullptr);
}

TEST_F(Sliders, ShiftOnASliderThatMayNotSwipeStillDrags)
{
    XSlider& s = Add(XRect(0, 0, 115, 20), &param);
    // The press at 7 is on the knob at 0, so there is no grab offset. The move to 57 then gives
    // 0.49 as in a jump.
    s.MouseDown(XPoint{7, 10}, kXMouseLeft);
    Hold(juce::ModifierKeys::shiftModifier);
    s.MouseMove(XPoint{57, 10}, kXMouseLeft);
    EXPECT_EQ(nullptr, window.GetSwipeChild());
    EXPECT_NEAR(0.49, param.GetValue(), 1e-6);
    s.MouseUp(XPoint{57, 10}, kXMouseLeft);
}

TEST_F(Sliders, AutomationOnAnotherThreadMovesTheKnobAtTheIdleRefresh)
{
    // The manual clock makes the idle refresh depend only on the explicit AdvanceMilliseconds
    // calls.
    XManualClock clock(9000000000ull);
    XScopedClock useClock(&clock);
    XSlider& s = Add(XRect(0, 0, 116, 20), &param); // 101 pixels for 101 steps
    Turn();
    std::thread automation([this] {
        // Twenty automated values, the last being 20 / 100 * 4 = 0.8, which is 80 on the 101
        // pixels of travel.
        for (int i = 1; i <= 20; ++i)
            param.SetValueAutomated(i / 100.0 * 4.0, true);
    });
    automation.join();
    EXPECT_EQ(0u, s.GetValue()) << "nothing changes on the automation thread";
    // The refresh runs at the Turn after the clock has advanced 101 ms.
    clock.AdvanceMilliseconds(101);
    Turn(); // the idle work refreshes the queued controls
    EXPECT_EQ(80u, s.GetValue());
    window.Snapshot();
    // The drawn value only catches up when the window draws.
    EXPECT_EQ(80u, s.GetDrawnValue());
    s.SetParam(nullptr);
}

// ---- Painting -------------------------------------------------------------------------------

class SliderPainting : public ControlsTest
{
protected:
    XStyle style;
};

TEST_F(SliderPainting, DrawnKnobEdgeIsDarkenedOrElseLightened)
{
    XSlider slider(XRect(0, 0, 20, 100), XRGB(0, 0, 0, 255), XRGB(0, 0, 0, 255), true);
    struct Case
    {
        XRGB face;
        XRGB edge;
        XRGB second;
    } const cases[] = {
        {XRGB(0, 100, 0, 255), XRGB(150, 250, 150, 255), XRGB(255, 255, 255, 255)},
        {XRGB(60, 80, 100, 255), XRGB(0, 20, 40, 255), XRGB(0, 40, 80, 255)},
    };
    // The first face is dark and gets a lighter edge, each channel raised by 150, with a white
    // second line. The second face gets a darker edge.
    for (Case const& c : cases) {
        RecordingCanvas canvas;
        canvas.SetForeColor(c.face);
        // A horizontal knob 20 pixels tall at 40..60. The edge line runs along its middle row, 50,
        // inset 2 pixels, and the second line runs along row 51, inset 3.
        PaintSlider(style, &slider, XRect(0, 0, 20, 100), XRect(0, 40, 20, 60), canvas, false, false, false);
        std::string const e = RecordingCanvas::Colour(c.edge);
        std::string const s = RecordingCanvas::Colour(c.second);
        EXPECT_EQ((std::vector<std::string>{"FillRect 0,40,20,60 " + RecordingCanvas::Colour(c.face)}),
                  canvas.CallsStartingWith("FillRect 0,40"));
        EXPECT_EQ((std::vector<std::string>{"FrameRect 0,40,20,60 " + e}), canvas.CallsStartingWith("FrameRect"));
        std::vector<std::string> lines = canvas.CallsStartingWith("DrawLine");
        ASSERT_GE(lines.size(), 2u);
        // The last two lines drawn are the knob's edge line and the second line.
        lines.erase(lines.begin(), lines.end() - 2); // the groove's rows come first
        EXPECT_EQ((std::vector<std::string>{"DrawLine 2,50-18,50 " + e + " w1", "DrawLine 3,51-17,51 " + s + " w1"}),
                  lines);
    }
}

TEST_F(SliderPainting, GrooveIsFourPixelsAcrossTheMiddleOfTheTrack)
{
    XSlider slider(XRect(0, 0, 115, 20), XRGB(200, 200, 200, 255), XRGB(100, 100, 100, 255), true);
    RecordingCanvas canvas;
    canvas.SetBackColor(XRGB(100, 100, 100, 255));
    PaintSlider(style, &slider, XRect(0, 0, 115, 20), XRect(0, 0, 15, 20), canvas, true, false, false);
    // Rows 8 and 9 fade in, 10 and 11 fade out, from 30 % of the background in the
    // middle; the knob's fifth is left free at each end.
    std::vector<std::string> const rows = canvas.CallsStartingWith("DrawLine 3,");
    // The four rows are 8 to 11, the middle of the 20-pixel track. They run from x 3 to 112, which
    // is 3 pixels, a fifth of the 15-pixel knob, short of each end of the 115 width.
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ("DrawLine 3,8-112,8 #ff646464 w1", rows[0]);
    // 30 % of the background's 100 is 30, which is 0x1e in each channel of row 10.
    EXPECT_EQ("DrawLine 3,10-112,10 #ff1e1e1e w1", rows[2]);
    EXPECT_EQ(0u, rows[3].find("DrawLine 3,11-112,11"));
    EXPECT_TRUE(canvas.CallsStartingWith("EraseRect").empty()) << "a transparent slider erases nothing";
}
