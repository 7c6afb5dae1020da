// The rotary pot: its angle, the drag that turns it, keys, the button mode, its frame from
// a description, and the knob the style draws.

#include "gui/controls/XPot.h"

#include "ControlTestSupport.h"

#include "gui/controls/SliderPainter.h"
#include "gui/views/XCursor.h"
#include "runtime/XMessagePort.h"
#include "tests/views/RecordingCanvas.h"
#include "tests/views/TestImages.h"

namespace {

class Pots : public ControlsTest
{
protected:
    // This clears the cursor move callback and the global style that some tests install, so
    // neither carries into later tests.
    void TearDown() override
    {
        XCursor::SetMoveProc(nullptr);
        XStyle::SetGlobalStyle(nullptr);
        ControlsTest::TearDown();
    }
    // A 30 x 30 pot in the window at (20, 30).
    std::unique_ptr<XPot> NewPot(XParam* p)
    {
        // In window coordinates the pot's centre is (35, 45).
        auto pot = std::make_unique<XPot>(XRect(20, 30, 50, 60), p, false);
        window.AddChild(pot.get());
        return pot;
    }

    XParamInfo const info = StepsRecord(0.0, 100.0, 101);
    FloatParam param{&info};
    TestWindow window{XRect(0, 0, 300, 120)};
};

} // namespace

TEST_F(Pots, AngleRunsFrom22To338DegreesOverTheSteps)
{
    XParamInfo const one = StepsRecord(0.0, 0.0, 1);
    FloatParam single(&one);
    XParamInfo const none = StepsRecord(0.0, 0.0, 0);
    FloatParam stepless(&none);
    XPot pot;
    struct Case
    {
        XParam* p;
        double value;
        uint32_t angle;
    } const cases[] = {
        {&param, 50.0, 180}, {&param, 0.0, 22}, {&param, 100.0, 338},
        // No range to turn through: the knob points up, as it is drawn.
        {&single, 0.0, 180}, {&stepless, 0.0, 180},
        {nullptr, 0.0, 0},
    };
    for (Case const& c : cases) {
        if (c.p != nullptr)
            c.p->ReadValue(c.value, false);
        // ParamToControlValue returns the pot's angle in degrees. With no parameter it returns 0.
        EXPECT_EQ(c.angle, pot.ParamToControlValue(c.p)) << c.value;
    }
}

TEST_F(Pots, DragTurnsByTheLargerMovementAndAltTurnsFinely)
{
    auto pot = NewPot(&param);
    InputEventLog log;
    log.Attach(param);
    struct Case
    {
        XPoint to;
        juce::ModifierKeys::Flags held;
        float steps;
    } const cases[] = {
        {{15, 13}, juce::ModifierKeys::noModifiers, 20.0f}, // 10 right, 3 down
        {{15, 13}, juce::ModifierKeys::altModifier, 5.0f},
        {{8, 20}, juce::ModifierKeys::noModifiers, -20.0f}, // 3 right, 10 down
        {{5, 0}, juce::ModifierKeys::noModifiers, 20.0f},   // straight up
    };
    for (Case const& c : cases) {
        log.events.clear();
        // Each case presses afresh at (5, 10), so the movement is measured from there. Only the
        // larger of the horizontal and vertical distances counts: right and up turn it up, and
        // down turns it down. Each drag posts exactly one steps event.
        pot->MouseDown(XPoint{5, 10}, kXMouseLeft);
        Hold(c.held);
        pot->MouseMove(c.to, kXMouseLeft);
        Hold(juce::ModifierKeys::noModifiers);
        pot->MouseUp(c.to, kXMouseLeft);
        ASSERT_EQ(1u, log.events.size());
        EXPECT_EQ(kParamEventSteps, log.events[0].type);
        EXPECT_FLOAT_EQ(c.steps, log.events[0].value) << c.to.x << "," << c.to.y;
    }
    pot->SetParam(nullptr);
}

TEST_F(Pots, ReleaseBringsThePointerBackWhereTheDragBegan)
{
    auto pot = NewPot(&param);
    std::vector<XPoint> moves;
    XCursor::SetMoveProc([&moves](int32_t x, int32_t y) { moves.push_back(XPoint{x, y}); });
    pot->MouseDown(XPoint{5, 6}, kXMouseLeft);
    EXPECT_FALSE(XCursorVisible());
    pot->MouseMove(XPoint{200, 6}, kXMouseLeft);
    pot->MouseUp(XPoint{200, 6}, kXMouseLeft);
    EXPECT_TRUE(XCursorVisible());
    // The pointer is moved back once, to the press point in window coordinates: (20 + 5, 30 + 6).
    EXPECT_EQ((std::vector<XPoint>{XPoint{25, 36}}), moves);
    EXPECT_FALSE(pot->IsClicked());
    pot->SetParam(nullptr);
}

TEST_F(Pots, KeysMoveAtLeastOneStepWhateverTheFactor)
{
    // On the 101-step pot, Up moves one step and PageUp or PageDown moves 16. On the 11-step pot,
    // Up and Down still move one step, though 60 pixels spread over 11 steps is several pixels per
    // step.
    auto pot = NewPot(&param); // 60 pixels on 101 steps
    XParamInfo const coarse = StepsRecord(0.0, 10.0, 11);
    FloatParam few(&coarse);
    auto small = std::make_unique<XPot>(XRect(80, 30, 110, 60), &few, false);
    window.AddChild(small.get()); // 60 pixels on 11 steps
    struct Case
    {
        XPot* pot;
        unsigned char key;
        double from;
        double expected;
    } const cases[] = {
        {pot.get(), kXKeyUp, 50.0, 51.0},        {pot.get(), kXKeyPageUp, 50.0, 66.0},
        {pot.get(), kXKeyPageDown, 50.0, 34.0},  {small.get(), kXKeyUp, 5.0, 6.0},
        {small.get(), kXKeyDown, 5.0, 4.0},      {small.get(), kXKeyPageUp, 5.0, 10.0},
    };
    for (Case const& c : cases) {
        c.pot->GetParam()->ReadValue(c.from, false);
        EXPECT_TRUE(c.pot->KeyDown(c.key, KeyModifier{}));
        EXPECT_DOUBLE_EQ(c.expected, c.pot->GetParam()->GetValue()) << int(c.key) << " from " << c.from;
    }
    pot->SetParam(nullptr);
    small->SetParam(nullptr);
}

TEST_F(Pots, ButtonModeSendsOnPressAndOnAReleaseInside)
{
    MessageCatcher catcher;
    auto pot = NewPot(nullptr);
    XMessage desc;
    desc.AddString("style", "simButton");
    // The "simButton" style turns the pot into a button with no parameter.
    pot->ParseDesc(desc);
    pot->SetMessage(new XMessage(0x706f7462)); // 'potb'
    pot->SetTarget(&catcher, nullptr);

    pot->MouseDown(XPoint{5, 5}, kXMouseLeft);
    pot->MouseUp(XPoint{5, 5}, kXMouseLeft);
    pot->MouseDown(XPoint{5, 5}, kXMouseLeft);
    pot->MouseUp(XPoint{90, 5}, kXMouseLeft); // let go outside
    pot->MouseDown(XPoint{90, 5}, kXMouseLeft); // pressed outside: nothing
    // The turn delivers the posted messages before they are counted. Expected are the two presses
    // inside and the one release inside; the release outside and the press outside send nothing.
    Turn();
    ASSERT_EQ(3u, catcher.messages.size());
    bool down = false;
    EXPECT_EQ(kXNoErr, catcher.messages[0].FindBool("isDown", &down));
    EXPECT_TRUE(down);
    // The release's message carries no "isDown", while both press messages carry it.
    EXPECT_NE(kXNoErr, catcher.messages[1].FindBool("isDown", &down));
    EXPECT_EQ(kXNoErr, catcher.messages[2].FindBool("isDown", &down));
    // In button mode the pot takes no keys.
    EXPECT_FALSE(pot->KeyDown(kXKeyUp, KeyModifier{}));
}

TEST_F(Pots, DescriptionSquaresTheFrameAndPlacesTheKnob)
{
    XPot pot;
    XMessage desc;
    desc.AddRect("frame", XRect(0, 0, 40, 30));
    desc.AddString("style", "noline");
    desc.AddString("type", "pan");
    pot.ParseDesc(desc);
    // The 40 x 30 frame is cut to a 30 x 30 square at the same top left.
    EXPECT_EQ(XRect(0, 0, 30, 30), pot.GetFrame());
    EXPECT_EQ((XPoint{15, 15}), pot.GetCenterPoint());
    EXPECT_EQ(10, pot.GetRadius());
    // The "noline" style turns off the value line.
    EXPECT_FALSE(pot.DrawValueLine());
    EXPECT_EQ(kPotPan, pot.GetPotType());
}

TEST_F(Pots, TouchAsksTheApplicationAboutTheParameter)
{
    auto pot = NewPot(&param);
    Turn();
    int32_t const port = TestApp().GetMsgPort();
    // A touch posts one message to the application's port and does not start a drag.
    EXPECT_TRUE(pot->TouchDown(XPoint{5, 5}));
    EXPECT_EQ(1, XMsgPort::CountWaiting(port));
    EXPECT_FALSE(pot->IsClicked());
    Turn(); // the application drops what nobody answers

    // With touching refused, a touch is a press: the drag starts and nothing is posted.
    pot->SetTouchAllowed(false);
    EXPECT_TRUE(pot->TouchDown(XPoint{5, 5}));
    EXPECT_EQ(0, XMsgPort::CountWaiting(port));
    EXPECT_TRUE(pot->IsClicked());
    pot->MouseUp(XPoint{5, 5}, kXMouseLeft);
    pot->SetParam(nullptr);
}

// ---- Drawing --------------------------------------------------------------------------------

TEST_F(Pots, PointerTurnsClockwiseFromDownLeftAroundTheCentre)
{
    struct Case
    {
        XRect rect;
        float value;
        char const* line;
    } const cases[] = {
        {XRect(0, 0, 30, 30), 0.5f, "DrawLine 15,15-15,4"},   // straight up
        {XRect(0, 0, 30, 30), 0.0f, "DrawLine 15,15-11,25"},  // 22 degrees from straight down
        {XRect(0, 0, 30, 30), 1.0f, "DrawLine 15,15-19,25"},
        {XRect(100, 50, 130, 80), 0.5f, "DrawLine 115,65-115,54"},
        {XRect(0, 0, 6, 6), 0.5f, "DrawLine 3,3-3,3"}, // too small for a pointer
    };
    // Each call draws exactly two lines, and only the start of the first is checked.
    for (Case const& c : cases) {
        RecordingCanvas canvas(200, 200);
        DrawHashLine(canvas, c.rect, c.value);
        std::vector<std::string> const lines = canvas.CallsStartingWith("DrawLine");
        ASSERT_EQ(2u, lines.size());
        // find returning 0 means the recorded call begins with the expected line, whatever colour
        // text follows.
        EXPECT_EQ(0u, lines[0].find(c.line)) << lines[0];
    }
}

TEST_F(Pots, StyleDrawsShadedRingsAndThePointer)
{
    XStyle style;
    XStyle::SetGlobalStyle(&style);
    auto pot = NewPot(&param);
    pot->SetTemplateForeColor(XRGB(200, 120, 60, 255));
    pot->SetTemplateBackColor(XRGB(236, 239, 243, 255));
    pot->SetTemplateTextColor(XRGB(255, 255, 255, 255));
    param.ReadValue(50.0, true);
    RecordingCanvas canvas;
    pot->Draw(canvas);
    std::vector<std::string> const circles = canvas.CallsStartingWith("FillCircle");
    // Of the five circles, the second is a black ring and the fifth is the face in the fore colour
    // (200, 120, 60).
    ASSERT_EQ(5u, circles.size());
    EXPECT_NE(std::string::npos, circles[1].find("#ff000000")) << "a black ring";
    EXPECT_NE(std::string::npos, circles[4].find("#ffc8783c")) << "the face in the fore colour";
    std::vector<std::string> const lines = canvas.CallsStartingWith("DrawLine");
    ASSERT_EQ(2u, lines.size());
    // The pointer uses the text colour, white here.
    EXPECT_NE(std::string::npos, lines[0].find("#ffffffff"));

    juce::Image const shot = window.Snapshot();
    SaveTestImage(shot, "controls_pot");
    // Window point (35, 40) is 5 pixels above the centre (35, 45), on the pointer at value 50.
    EXPECT_EQ(0xffffffffu, PixelAt(shot, 35, 40)) << "the pointer, straight up from the centre";
    EXPECT_EQ(0xffc8783cu, PixelAt(shot, 30, 48)) << "the face";
    pot->SetParam(nullptr);
}
