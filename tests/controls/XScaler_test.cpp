// The scaler bar driven headless against a target that records what it is asked: knob
// geometry, presses on the buttons and the track, knob drags that pan or zoom, edge drags,
// the wheel, the repeat through the looper with an injected clock, and the style's
// painting on a recording canvas.

#include "gui/controls/XScaler.h"

#include "ControlTestSupport.h"

#include "gui/controls/XScrollBar.h"
#include "tests/views/RecordingCanvas.h"
#include "tests/views/TestImages.h"

#include <cstdio>

namespace {

// A range from 0 to max of which left .. right is visible; keeps every command.
class FakeTarget : public IScalerTarget
{
public:
    // Starts with no overview and no resizing; tests switch these on through the public fields
    // before the bar draws or is pressed.
    FakeTarget(double l, double r, double m) : left(l), right(r), max(m) {}

    double GetScrollLeftTop(bool) override { return left; }
    double GetScrollRightBottom(bool) override { return right; }
    double GetScrollMax(bool) override { return max; }
    bool HasOverview(bool) override { return overview; }
    void DrawOverview(XCanvas*, XRect const&, XRect const&, bool) override { note("overview"); }
    // Unlike SetScrollValue, this applies the new range, so the knob geometry and the next drag
    // step read the result of the previous one.
    void ScrollZoom(double l, double r, bool) override
    {
        note("zoom " + number(l) + " " + number(r));
        left = l;
        right = r;
    }
    // Only records the value and leaves left and right as they were, so the knob stays where it
    // was after a track press.
    void SetScrollValue(double v, bool) override { note("value " + number(v)); }
    void StepScroll(bool back, bool) override { note(back ? "back" : "forward"); }
    bool CanResize(bool) override { return resizable; }
    void BeginScrollInput(bool) override { note("begin"); }
    void EndScrollInput(bool) override { note("end"); }

    // The commands since the last call, without the begin and end of the interaction.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        for (std::string const& c : calls)
            if (c != "begin" && c != "end")
                taken.push_back(c);
        // Clearing lets each Take report only what the last action caused.
        calls.clear();
        return taken;
    }

    double left;
    double right;
    double max;
    bool resizable = false;
    bool overview = false;
    std::vector<std::string> calls;

private:
    // Formats with %g so whole numbers print without a fraction, as in "zoom 120 220", which keeps
    // the expected strings short.
    static std::string number(double v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
    void note(std::string const& call) { calls.push_back(call); }
};

using Calls = std::vector<std::string>;

class Scaler : public ControlsTest
{
protected:
    // Removes and deletes every bar that AddBar made before the base fixture tears down the rest.
    void TearDown() override
    {
        for (XQView* child : children) {
            window.RemoveChild(child);
            delete child;
        }
        ControlsTest::TearDown();
    }

    // A horizontal bar 240 x 20 with buttons: decrement 0..20, increment 220..240, track
    // 20..220 (200 pixels).
    XScaler* AddBar(FakeTarget* target, bool horizontal = true, bool buttons = true)
    {
        // The bar is built from a description, as a skin would build it; its local bounds start at
        // 0, so the frame at 10,10 gives parts from 0 to 240.
        auto* bar = new XScaler;
        XMessage desc;
        desc.AddRect("frame", horizontal ? XRect(10, 10, 250, 30) : XRect(10, 10, 30, 250));
        desc.AddBool("horizontal", horizontal);
        desc.AddBool("buttons", buttons);
        bar->ParseDesc(desc);
        window.AddChild(bar);
        children.push_back(bar);
        // A null target leaves the bar without one, which the knob-geometry test uses to check the
        // fallback.
        if (target != nullptr)
            bar->SetScaleTarget(target);
        return bar;
    }

    TestWindow window{XRect(0, 0, 400, 300)};
    std::vector<XQView*> children;
};

} // namespace

// Track 200 pixels for max 1000 gives 0.2 pixels a value. For 100..200 that is 20..40, plus the
// track start 20 gives 40..60, raised to 24 long: 40..64. For 950..1050 it is 210..230, past 220,
// so it is moved back to 196..220.
TEST_F(Scaler, KnobShowsTheVisiblePartAtLeast24Long)
{
    struct Case
    {
        double left, right, max;
        int32_t knobLeft, knobRight;
    } const cases[] = {
        {100, 200, 1000, 40, 64},   // 20 long, raised to 24, 20 pixels into the track
        {950, 1050, 1000, 196, 220}, // moved back to end at the track's end
        {0, 500, 1000, 20, 120},
        {0, 1000, 0, 20, 220},      // no maximum: the span stands in for it
    };
    for (Case const& c : cases) {
        FakeTarget target(c.left, c.right, c.max);
        XScaler* bar = AddBar(&target);
        EXPECT_EQ(XRect(0, 0, 20, 20), bar->GetDecFrame());
        EXPECT_EQ(XRect(220, 0, 240, 20), bar->GetIncFrame());
        EXPECT_EQ(XRect(20, 0, 220, 20), bar->GetKnobTrack());
        EXPECT_EQ(XRect(c.knobLeft, 0, c.knobRight, 20), bar->GetKnobFrame()) << c.left << " " << c.right;
        // Taken out of the window so that each case's bar is checked on its own.
        window.RemoveChild(bar);
    }
    // Vertical with no buttons: the decrement part is empty and the track takes the whole bar.
    XScaler* alone = AddBar(nullptr, false, false);
    EXPECT_EQ(XRect(0, 0, 0, 0), alone->GetDecFrame());
    EXPECT_EQ(alone->GetKnobTrack(), alone->GetKnobFrame()) << "no target: the knob fills the track";
}

TEST_F(Scaler, ButtonsStepAndRepeatWhileHeld)
{
    // The manual clock, installed for the test's scope, lets the test step time in single
    // milliseconds rather than wait.
    XManualClock clock(9000000000ull);
    XScopedClock useClock(&clock);
    FakeTarget target(0, 100, 1000);
    XScaler* bar = AddBar(&target);
    struct Case
    {
        XPoint at;
        char const* step;
        int periodMs;
    } const cases[] = {{XPoint(230, 10), "forward", 50}, {XPoint(5, 10), "back", 100}};
    for (Case const& c : cases) {
        bar->MouseDown(c.at, kXMouseLeft);
        EXPECT_EQ(Calls{c.step}, target.Take()) << "a step at once";
        for (int pulse = 0; pulse < 3; ++pulse) {
            // One millisecond short of the period must bring no step, and the last millisecond
            // must bring exactly one, for three pulses in a row.
            clock.AdvanceMilliseconds(static_cast<uint64_t>(c.periodMs - 1));
            Turn();
            EXPECT_TRUE(target.Take().empty()) << c.step << " early at pulse " << pulse;
            clock.AdvanceMilliseconds(1);
            Turn();
            EXPECT_EQ(Calls{c.step}, target.Take()) << c.step << " pulse " << pulse;
        }
        bar->MouseUp(c.at, kXMouseLeft);
        EXPECT_FALSE(bar->IsIncPressed() || bar->IsDecPressed());
        // Half a second after the release would hold several periods, so any leftover repeat would
        // show here.
        clock.AdvanceMilliseconds(500);
        Turn();
        EXPECT_TRUE(target.Take().empty()) << "the release ends the repeat";
    }
}

TEST_F(Scaler, TrackPressCentresTheKnobOnThePoint)
{
    // 500..600 maps to 120..140 in the track, raised to 24 long, so the knob's half is 12.
    FakeTarget target(500, 600, 1000); // 5 values a pixel, knob 120..144
    XScaler* bar = AddBar(&target);
    // The press sets the value so that the knob's centre lands under the point: 200 - 20 - 12 =
    // 168 pixels, times 5 values a pixel, gives 840.
    bar->MouseDown(XPoint(200, 10), kXMouseLeft);
    bar->MouseUp(XPoint(200, 10), kXMouseLeft);
    EXPECT_EQ((Calls{"begin", "value 840", "end"}), target.calls) << "(200 - 20 - 12) x 5, within one input";
    target.calls.clear();
    // 25 - 20 - 12 is -7 pixels, which is cut to value 0.
    bar->MouseDown(XPoint(25, 10), kXMouseLeft);
    EXPECT_EQ(Calls{"value 0"}, target.Take()) << "less than half a knob into the track";
    bar->MouseUp(XPoint(25, 10), kXMouseLeft);
}

TEST_F(Scaler, KnobDragPansAlongAndZoomsAcrossOutsideItsBand)
{
    // 100..200 of 1000 gives a knob 40..64. ScrollZoom in the fake applies each result, so every
    // step starts from the range the step before left.
    FakeTarget target(100, 200, 1000); // knob 40..64, 5 values a pixel
    XScaler* bar = AddBar(&target);
    // Cursor 5 is shown over the knob and 0 over the bare track.
    EXPECT_EQ(5, bar->GetPartCursor(XPoint(50, 10))) << "the hand over the knob";
    EXPECT_EQ(0, bar->GetPartCursor(XPoint(150, 10)));
    bar->MouseDown(XPoint(50, 10), kXMouseLeft);
    EXPECT_EQ(XScaler::kTrackKnob, bar->GetTrackingMode());
    struct Step
    {
        XPoint to;
        bool shift;
        std::vector<std::string> expected;
    } const steps[] = {
        {XPoint(54, 12), false, {"zoom 120 220"}},  // mostly along: pans only
        {XPoint(55, 16), false, {"zoom 120 220"}},  // mostly across, inside the band: nothing moves
        {XPoint(56, 26), false, {"zoom 70 270"}},   // across, out of the band: widens by 10 x 5 each side
        {XPoint(56, 36), true, {"zoom 70 270"}},    // Shift held: no zoom
        {XPoint(-500, 36), false, {"zoom 0 200"}},  // cut at the start
    };
    for (Step const& s : steps) {
        // The modifier state is set before every move, so a Shift from one step does not carry
        // over to the next.
        if (s.shift)
            Hold(juce::ModifierKeys::shiftModifier);
        else
            Hold(juce::ModifierKeys::noModifiers);
        bar->MouseMove(s.to, kXMouseLeft);
        EXPECT_EQ(s.expected, target.Take()) << s.to.x << "," << s.to.y;
    }
    // Releasing anywhere ends tracking, whatever the point.
    bar->MouseUp(XPoint(0, 0), kXMouseLeft);
    EXPECT_EQ(XScaler::kTrackNothing, bar->GetTrackingMode());
}

TEST_F(Scaler, EdgesOfTheKnobResizeTheVisiblePartWhenTheTargetAllows)
{
    // 100..300 maps to 20..60 pixels, plus the track start, giving a knob 40..80.
    FakeTarget target(100, 300, 1000); // knob 40..80
    target.resizable = true;
    XScaler* bar = AddBar(&target);
    // Cursor 7 shows near the knob's ends only when the target allows resizing; the middle keeps
    // the hand, cursor 5.
    EXPECT_EQ(7, bar->GetPartCursor(XPoint(44, 10))) << "left-right resize at an edge";
    EXPECT_EQ(5, bar->GetPartCursor(XPoint(60, 10)));
    bar->MouseDown(XPoint(42, 10), kXMouseLeft);
    EXPECT_EQ(XScaler::kTrackStartEdge, bar->GetTrackingMode());
    // The new start is the pointer's place in the track times 5: (30 - 20) x 5 = 50, and the end
    // stays at 300.
    bar->MouseMove(XPoint(30, 10), kXMouseLeft);
    EXPECT_EQ(Calls{"zoom 50 300"}, target.Take()) << "(30 - 20) x 5";
    bar->MouseMove(XPoint(200, 10), kXMouseLeft);
    EXPECT_TRUE(target.Take().empty()) << "past the other edge changes nothing";
    bar->MouseUp(XPoint(200, 10), kXMouseLeft);

    // After the first drag the range is 50..300, so the knob spans 30..80; 2 pixels inside its
    // right end grabs the end edge.
    bar->MouseDown(XPoint(bar->GetKnobFrame().right - 2, 10), kXMouseLeft);
    EXPECT_EQ(XScaler::kTrackEndEdge, bar->GetTrackingMode());
    // (120 - 20) x 5 = 500 moves only the end.
    bar->MouseMove(XPoint(120, 10), kXMouseLeft);
    EXPECT_EQ(Calls{"zoom 50 500"}, target.Take());
    bar->MouseUp(XPoint(120, 10), kXMouseLeft);
}

TEST_F(Scaler, WheelStepsBackForUpOnAVerticalBarAndLeftOnAHorizontalOne)
{
    FakeTarget target(0, 100, 1000);
    // Both bars share one target, so the order of the recorded steps shows each bar's direction.
    XScaler* vertical = AddBar(&target, false);
    vertical->WheelDelta(XPoint(5, 50), 1);
    vertical->WheelDelta(XPoint(5, 50), -1);
    EXPECT_EQ((Calls{"back", "forward"}), target.Take());
    XScaler* horizontal = AddBar(&target, true);
    horizontal->WheelDelta(XPoint(50, 5), 1);
    horizontal->WheelDelta(XPoint(50, 5), -1);
    EXPECT_EQ((Calls{"forward", "back"}), target.Take());
}

TEST_F(Scaler, DescriptionAndFallbacks)
{
    FakeTarget target(0, 100, 1000);
    auto* bar = new XScaler;
    XMessage desc;
    desc.AddRect("frame", XRect(0, 0, 200, 16));
    desc.AddBool("horizontal", true);
    // A style entry holding a comma-joined list, in mixed case, does not turn images on while the
    // skin has no pictures.
    desc.AddString("style", "thin,USEIMAGES");
    desc.AddBool("hasOverview", true);
    bar->ParseDesc(desc);
    window.AddChild(bar);
    children.push_back(bar);
    EXPECT_TRUE(bar->IsHorizontal());
    EXPECT_FALSE(bar->UsesImages()) << "no skin pictures: drawn by the style";
    EXPECT_TRUE(bar->HasButtons()) << "the buttons stay on";
    EXPECT_TRUE(bar->HasOverview());

    // A target that draws its own miniature of the content takes the bar's place; once the
    // bar has none, the style draws the bar.
    bar->SetScaleTarget(&target);
    // Setting the same target twice keeps a single entry.
    bar->SetScaleTarget(&target);
    EXPECT_EQ(1u, bar->CountTargets());
    target.overview = true;
    RecordingCanvas canvas(200, 16);
    // With an overview, the target paints into the bar and the canvas records no drawing of its
    // own.
    bar->Draw(canvas);
    EXPECT_EQ(Calls{"overview"}, target.Take());
    EXPECT_TRUE(canvas.calls.empty());
    bar->SetHasOverview(false);
    XStyle style;
    // A global style is needed for the bar to draw itself; it is reset afterwards so later tests
    // start without one.
    XStyle::SetGlobalStyle(&style);
    bar->Draw(canvas);
    EXPECT_FALSE(canvas.calls.empty());
    XStyle::SetGlobalStyle(nullptr);
    // Resetting sends the target back to value 0.
    bar->ResetTarget();
    EXPECT_EQ(Calls{"value 0"}, target.Take());
}

TEST_F(Scaler, StylePaintsButtonsFlatWhileHeldAndTheKnobRaised)
{
    FakeTarget target(0, 100, 1000);
    XScaler* bar = AddBar(&target);
    XStyle style;
    auto paint = [&] {
        RecordingCanvas canvas(240, 20);
        canvas.SetForeColor(XRGB(60, 64, 70));
        canvas.SetBackColor(XRGB(200, 204, 210));
        // The fore and back colours come from the canvas, so the expected colours below follow
        // from them.
        style.DrawScaler(bar, bar->GetBounds(true), canvas, false);
        return canvas.calls;
    };
    // Keeps the calls whose text begins with the prefix, in the order they were drawn.
    auto const starting = [](Calls const& calls, std::string const& prefix) {
        Calls found;
        for (std::string const& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                found.push_back(c);
        return found;
    };
    Calls const idle = paint();
    Calls const frames = starting(idle, "FrameRect");
    Calls const expected{
        "FrameRect 220,0,240,20 #ff969aa0", // increment button, raised
        "FrameRect 0,0,20,20 #ff969aa0",    // decrement button
        "FrameRect 20,0,220,20 #ff000000",  // track
        "FrameRect 20,0,44,20 #ff000000",   // knob
    };
    EXPECT_EQ(expected, frames);
    // The prefix matches only the erase of the whole track, not of smaller parts inside it.
    EXPECT_EQ((Calls{"EraseRect 20,0,220,20 #ff8c8e93"}), starting(idle, "EraseRect 20,0,220"))
        << "the track at 70 % of the back colour";

    bar->MouseDown(XPoint(230, 10), kXMouseLeft);
    Calls const held = starting(paint(), "FrameRect");
    // Holding the increment button drops its frame, and the other three frames keep their order.
    EXPECT_EQ(Calls(expected.begin() + 1, expected.end()), held) << "the held button is flat";
    bar->MouseUp(XPoint(230, 10), kXMouseLeft);
}

namespace {

// Uses the skinned base fixture as it stands, adding nothing of its own.
class SkinnedScaler : public SkinnedControlsTest
{
};

} // namespace

// The skin's pictures: scroll bars and "useImages" scaler bars take their thickness from
// them and draw from them, at rest and with an arrow held.
TEST_F(SkinnedScaler, SkinPicturesDrawScrollBarsAndScalers)
{
    TestWindow window(XRect(0, 0, 300, 200), SkinColor("windowBackground"));
    std::vector<XQView*> views;
    auto add = [&](XQView* view) {
        window.AddChild(view);
        views.push_back(view);
    };
    // The last argument chooses the direction, 0 vertical and 1 horizontal; the frames are 30
    // thick, while the checks below expect 16.
    auto* vertical = new XScrollBar(XRect(10, 10, 40, 190), 0);
    auto* horizontal = new XScrollBar(XRect(40, 10, 280, 40), 1);
    EXPECT_FALSE(vertical->IsDrawn());
    EXPECT_EQ(16, vertical->Width()) << "as wide as the thumb picture";
    EXPECT_EQ(16, horizontal->Height());
    for (XScrollBar* bar : {vertical, horizontal}) {
        bar->SetTemplateBackColor(SkinColor("scrollbarBack"));
        add(bar);
    }
    vertical->SetValue(250);
    horizontal->SetValue(600);
    // Local point 235,8 lies in the last 16 pixels of the 240-long bar, which is the right arrow.
    horizontal->MouseDown(XPoint(235, 8), kXMouseLeft); // the right arrow, held

    FakeTarget target(200, 500, 1000);
    XScaler* scalers[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto* scaler = new XScaler;
        XMessage desc;
        // Two scalers from descriptions with "useImages", one horizontal and one vertical, both on
        // the same target.
        desc.AddRect("frame", i == 0 ? XRect(60, 60, 240, 90) : XRect(260, 60, 290, 190));
        desc.AddBool("horizontal", i == 0);
        desc.AddString("style", "useImages");
        desc.AddColor("backcolor", SkinColor("scrollbarBack"));
        scaler->ParseDesc(desc);
        EXPECT_TRUE(scaler->UsesImages());
        add(scaler);
        scaler->SetScaleTarget(&target);
        scalers[i] = scaler;
    }
    EXPECT_EQ(16, scalers[0]->Height()) << "as thick as the arrow picture";
    EXPECT_EQ(16, scalers[1]->Width());
    // In the vertical scaler 16 wide, 8,5 lies inside the top arrow.
    scalers[1]->MouseDown(XPoint(8, 5), kXMouseLeft); // the top arrow, held

    // A scaler the style draws, as a list's: in this skin it takes the same look, at its
    // own thickness.
    auto* drawn = new XScaler;
    {
        XMessage desc;
        desc.AddRect("frame", XRect(225, 100, 245, 190));
        desc.AddBool("buttons", true);
        desc.AddColor("backcolor", SkinColor("scrollbarBack"));
        drawn->ParseDesc(desc);
    }
    EXPECT_FALSE(drawn->UsesImages());
    add(drawn);
    drawn->SetScaleTarget(&target);
    drawn->MouseDown(XPoint(10, 5), kXMouseLeft); // its top arrow, held

    // The snapshot is taken while all three arrows are still held, so they are drawn pressed.
    juce::Image const shot = window.Snapshot();
    SaveTestImage(shot, "controls_scroll_skin");
    juce::Colour const accent = toJUCEColour(SkinColor("buttonLit"));
    // The horizontal bar starts at 40 and ends at 280, so its right arrow begins at 264; 3 pixels
    // in and 8 down hits the arrow's face.
    EXPECT_EQ(accent, shot.getPixelAt(40 + 240 - 16 + 3, 10 + 8)) << "the held arrow on the accent";
    EXPECT_EQ(accent, shot.getPixelAt(260 + 3, 60 + 8));
    EXPECT_NE(accent, shot.getPixelAt(40 + 3, 10 + 8)) << "the other arrow at rest";
    EXPECT_EQ(accent, shot.getPixelAt(225 + 3, 100 + 8)) << "the drawn scaler's held arrow, on the accent too";
    EXPECT_NE(juce::Colours::black, shot.getPixelAt(225, 150)) << "no black-edged track of the bevelled look";
    horizontal->MouseUp(XPoint(235, 8), kXMouseLeft);
    scalers[1]->MouseUp(XPoint(8, 5), kXMouseLeft);
    drawn->MouseUp(XPoint(10, 5), kXMouseLeft);
    // The views are created with new here and the fixture does not own them, so they are removed
    // and deleted by hand.
    for (XQView* view : views) {
        window.RemoveChild(view);
        delete view;
    }
}
