// The scroll bar driven headless: presses, drags and releases as the toolkit delivers
// them, the repeat through the looper with an injected clock, the messages it sends; its
// drawing rendered off-screen (<build>/test-images/controls_scrollbars.png).

#include "gui/controls/XScrollBar.h"

#include "ControlTestSupport.h"

#include "gui/views/XViewPort.h"
#include "tests/views/TestImages.h"

namespace {

class ScrollBar : public ControlsTest
{
protected:
    void TearDown() override
    {
        for (XQView* child : children) {
            window.RemoveChild(child);
            delete child;
        }
        ControlsTest::TearDown();
    }

    // A vertical bar 20 x 220 in the window, sending a message to the catcher: buttons at
    // 0..20 and 200..220, the track from 21 to 199, a knob 17 long.
    XScrollBar* AddBar(int32_t min = 0, int32_t max = 1000, uint32_t value = 0, bool horizontal = false)
    {
        auto* bar = new XScrollBar(horizontal ? XRect(10, 10, 230, 30) : XRect(10, 10, 30, 230), horizontal ? 1 : 0);
        window.AddChild(bar);
        children.push_back(bar);
        XMessage desc;
        desc.AddBool("horizontal", horizontal);
        desc.AddInt32("min", min);
        desc.AddInt32("max", max);
        desc.AddRect("frame", bar->GetFrame());
        bar->ParseDesc(desc);
        bar->SetValue(value);
        bar->SetMessage(new XMessage(0x7363726C));
        bar->SetTarget(&catcher, nullptr);
        return bar;
    }
    // The "final" flags of the messages caught so far, and forgets them.
    std::vector<bool> TakeFinals()
    {
        Turn();
        std::vector<bool> finals;
        for (XMessage const& m : catcher.messages) {
            bool final = false;
            EXPECT_EQ(kXNoErr, m.FindBool("final", &final));
            finals.push_back(final);
        }
        catcher.messages.clear();
        return finals;
    }

    TestWindow window{XRect(0, 0, 400, 300)};
    MessageCatcher catcher;
    std::vector<XQView*> children;
};

} // namespace

TEST_F(ScrollBar, GeometryOfButtonsTrackAndKnob)
{
    XScrollBar* bar = AddBar();
    EXPECT_TRUE(bar->IsDrawn()) << "no skin: drawn with bevels";
    EXPECT_EQ(XRect(0, 0, 20, 20), bar->GetDecFrame());
    EXPECT_EQ(XRect(0, 200, 20, 220), bar->GetIncFrame());
    EXPECT_EQ(XRect(0, 21, 20, 37), bar->GetKnobFrame(0));
    EXPECT_EQ(XRect(0, 102, 20, 118), bar->GetKnobFrame(500));
    EXPECT_EQ(XRect(0, 183, 20, 199), bar->GetKnobFrame(1000));
    XScrollBar* wide = AddBar(0, 1000, 0, true);
    EXPECT_EQ(XRect(0, 0, 20, 20), wide->GetDecFrame());
    EXPECT_EQ(XRect(200, 0, 220, 20), wide->GetIncFrame());
    EXPECT_EQ(XRect(183, 0, 199, 20), wide->GetKnobFrame(1000));
}

// The knob's start stays under the same place of the pointer for the whole drag: the
// grab offset is taken off once, so the knob does not jump at the first move.
TEST_F(ScrollBar, DraggedKnobFollowsThePointerWithoutJumping)
{
    XScrollBar* bar = AddBar(0, 1000, 500);
    TakeFinals();
    XRect const knob = bar->GetKnobFrame(500);
    XPoint const grab(5, knob.top + 7);
    bar->MouseDown(grab, kXMouseLeft);
    bar->MouseMove(grab, kXMouseLeft);
    bar->MouseMove(XPoint(15, grab.y), kXMouseLeft); // across the bar only
    EXPECT_EQ(500u, bar->GetValue()) << "no movement along the bar, no change";
    for (int32_t shift : {20, -35, 1}) {
        bar->MouseMove(XPoint(5, grab.y + shift), kXMouseLeft);
        EXPECT_EQ(knob.top + shift, bar->GetKnobFrame(bar->GetValue()).top) << shift;
    }
    bar->MouseMove(grab, kXMouseLeft);
    EXPECT_EQ(500u, bar->GetValue());
    bar->MouseMove(XPoint(5, 400), kXMouseLeft);
    EXPECT_EQ(1000u, bar->GetValue()) << "past the end: the maximum";
    bar->MouseMove(XPoint(5, -50), kXMouseLeft);
    EXPECT_EQ(0u, bar->GetValue()) << "before the start: the minimum";
    bar->MouseUp(XPoint(5, -50), kXMouseLeft);
    std::vector<bool> finals = TakeFinals();
    ASSERT_FALSE(finals.empty());
    EXPECT_TRUE(finals.back()) << "the release sends the final message";
    finals.pop_back();
    EXPECT_EQ(std::vector<bool>(finals.size(), false), finals) << "every change during the drag is not final";

    bar->MouseDown(XPoint(5, bar->GetKnobFrame(0).top + 2), kXMouseLeft);
    bar->MouseUp(XPoint(5, 10), kXMouseLeft);
    EXPECT_TRUE(TakeFinals().empty()) << "a drag that changes nothing sends nothing";
}

// Arrows step by the small step, the track by ten of them; neither goes below the
// minimum nor past the maximum, and every value above the minimum steps down, 1 too.
TEST_F(ScrollBar, PressesStepWithinMinimumAndMaximum)
{
    XPoint const dec(5, 5), inc(5, 210), beforeKnob(5, 22), afterKnob(5, 199);
    struct Case
    {
        int32_t min;
        int32_t max;
        uint32_t start;
        XPoint at;
        uint32_t expected;
        size_t messages;
    } const cases[] = {
        {0, 1000, 1, dec, 0, 1},        {0, 1000, 2, dec, 1, 1},      {10, 100, 11, dec, 10, 1},
        {10, 100, 10, dec, 10, 0},      {0, 1000, 999, inc, 1000, 1}, {0, 1000, 1000, inc, 1000, 0},
        {0, 1000, 5, afterKnob, 15, 1}, {0, 1000, 995, afterKnob, 1000, 1},
        {0, 1000, 500, beforeKnob, 490, 1}, {0, 100, 5, beforeKnob, 0, 1}, {10, 100, 15, beforeKnob, 10, 1},
    };
    for (Case const& c : cases) {
        XScrollBar* bar = AddBar(c.min, c.max, c.start);
        EXPECT_EQ(c.start, bar->GetValue());
        TakeFinals();
        bar->MouseDown(c.at, kXMouseLeft);
        EXPECT_EQ(c.expected, bar->GetValue()) << c.min << " " << c.start << " at " << c.at.y;
        std::vector<bool> const finals = TakeFinals();
        EXPECT_EQ(c.messages, finals.size()) << c.start;
        EXPECT_EQ(std::vector<bool>(finals.size(), true), finals);
        bar->MouseUp(c.at, kXMouseLeft);
        TakeFinals();
        window.RemoveChild(bar);
    }
}

// The looper counts time in ticks of 17: a pulse comes at the first tick at or after its
// period, so the periods the bar asks for are seen rounded up to whole ticks.
TEST_F(ScrollBar, HeldArrowRepeatsFasterAndFasterUntilReleased)
{
    XManualClock clock(9000000000ull);
    XScopedClock useClock(&clock);
    XScrollBar* bar = AddBar(0, 1000, 0);
    bar->MouseDown(XPoint(5, 210), kXMouseLeft);
    EXPECT_EQ(1u, bar->GetValue()) << "a step at once";
    std::vector<uint32_t> periods;
    uint32_t last = bar->GetValue();
    uint32_t lastTicks = XGetTicks();
    for (int ms = 1; ms <= 1600; ++ms) {
        clock.AdvanceMilliseconds(1);
        Turn();
        if (bar->GetValue() != last) {
            EXPECT_EQ(last + 1, bar->GetValue());
            periods.push_back(XGetTicks() - lastTicks);
            last = bar->GetValue();
            lastTicks = XGetTicks();
        }
    }
    auto const inTicks = [](uint32_t ms) { return (ms + 16) / 17 * 17; };
    std::vector<uint32_t> expected;
    for (uint32_t ms : {200u, 180u, 160u, 140u, 120u, 100u, 80u, 60u, 40u, 20u, 20u, 20u})
        expected.push_back(inTicks(ms));
    ASSERT_GE(periods.size(), expected.size());
    periods.resize(expected.size());
    EXPECT_EQ(expected, periods) << "200 ms, then 20 less each time down to 20";
    bar->MouseUp(XPoint(5, 210), kXMouseLeft);
    TakeFinals();
    clock.AdvanceMilliseconds(500);
    Turn();
    EXPECT_EQ(last, bar->GetValue()) << "the first pulse after the release ends the repeat";

    // Down to the minimum: the pulse that finds the minimum ends the repeat.
    XScrollBar* low = AddBar(3, 1000, 4);
    low->MouseDown(XPoint(5, 5), kXMouseLeft);
    EXPECT_EQ(3u, low->GetValue());
    clock.AdvanceMilliseconds(200);
    Turn();
    EXPECT_EQ(3u, low->GetValue());
    low->MouseUp(XPoint(5, 5), kXMouseLeft);
    EXPECT_EQ(std::vector<bool>{true}, TakeFinals()) << "only the press changed the value";
}

TEST_F(ScrollBar, DescriptionKeysAndDisabledBar)
{
    auto* bar = new XScrollBar;
    window.AddChild(bar);
    children.push_back(bar);
    XMessage desc;
    desc.AddRect("frame", XRect(0, 0, 20, 100));
    desc.AddInt32("smallstep", 0);
    desc.AddString("scrolltarget", "content");
    desc.AddString("scrolltarget", "other");
    desc.AddString("scrolltarget", "");
    desc.AddString("scrolltarget", "ignored");
    bar->ParseDesc(desc);
    EXPECT_EQ(0, bar->GetMax()) << "no \"max\": 0, unlike the constructor's 1000";
    EXPECT_EQ(1, bar->GetSmallStep());
    EXPECT_EQ(10, bar->GetBigStep());
    EXPECT_STREQ("content,other", bar->GetScrollTargetNames().CStr());
    EXPECT_EQ(bar->GetKnobFrame(0), bar->GetKnobFrame(7)) << "no range: the knob fills the track";
    bar->SetValue(40);
    EXPECT_EQ(0u, bar->GetValue());

    XParamInfo const info = StepsRecord(0.0, 1.0, 64);
    FloatParam param(&info);
    XMessage bound;
    bound.AddRect("frame", XRect(0, 0, 20, 100));
    bound.AddPointer("param", &param);
    bound.AddInt32("max", 5);
    bar->ParseDesc(bound);
    EXPECT_EQ(64, bar->GetMax()) << "bound: the parameter's step count";

    XParamInfo const offInfo = StepsRecord(0.0, 1.0, 1);
    FloatParam off(&offInfo);
    bar->SetDisableParam(&off, 0.0);
    bar->SetValue(10);
    bar->MouseDown(XPoint(5, 95), kXMouseLeft);
    EXPECT_EQ(10u, bar->GetValue()) << "a disabled bar ignores presses";
    EXPECT_FALSE(bar->IsIncPressed());
    bar->MouseUp(XPoint(5, 95), kXMouseLeft);
}

TEST_F(ScrollBar, NamedViewportsFollowTheValue)
{
    auto* content = new XViewPort(XRect(40, 10, 240, 110));
    content->SetName("content");
    window.AddChild(content);
    children.push_back(content);
    XQView item(XRect(0, 0, 200, 400));
    content->AddChild(&item);
    auto* bar = new XScrollBar;
    XMessage desc;
    desc.AddRect("frame", XRect(240, 10, 260, 110));
    desc.AddString("scrolltarget", "content");
    bar->ParseDesc(desc);
    window.AddChild(bar);
    children.push_back(bar);
    ASSERT_EQ(1u, bar->CountScrollTargets());
    EXPECT_EQ(content, bar->GetScrollTarget(0));
    EXPECT_EQ(100, bar->GetMax()) << "no maximum: the first target's height";
    bar->SetValue(30);
    EXPECT_EQ(XPoint(0, -30), content->GetScrollPosition());
    EXPECT_EQ(-30, item.GetLeftTop().y);
    bar->SetValueExcluding(50, content);
    EXPECT_EQ(XPoint(0, -30), content->GetScrollPosition()) << "the excluded target stays";
    content->RemoveChild(&item);
}

TEST_F(ScrollBar, DrawnBarsRenderWithBevelledButtonsAndKnob)
{
    window.SetTemplateBackColor(XRGB(255, 255, 255));
    XScrollBar* vertical = AddBar(0, 1000, 300);
    XScrollBar* horizontal = AddBar(0, 1000, 700, true);
    horizontal->SetFrame(XRect(40, 10, 260, 30));
    for (XScrollBar* bar : {vertical, horizontal}) {
        bar->SetTemplateBackColor(XRGB(200, 204, 210));
        bar->SetTemplateForeColor(XRGB(60, 64, 70));
    }
    horizontal->MouseDown(XPoint(210, 10), kXMouseLeft); // the increment button, held
    juce::Image const shot = window.Snapshot();
    SaveTestImage(shot, "controls_scrollbars");
    // Vertical: dark frame, light inner edge, the face, the arrow's tip.
    EXPECT_EQ(0xff969aa0u, PixelAt(shot, 10, 10)) << "frame: back darkened by 50";
    EXPECT_EQ(0xfff5f9ffu, PixelAt(shot, 11, 11)) << "inner edge: back lightened by 45";
    EXPECT_EQ(0xffc8ccd2u, PixelAt(shot, 13, 40)) << "the track";
    XRect const knob = vertical->GetKnobFrame(300);
    EXPECT_EQ(0xff969aa0u, PixelAt(shot, 10, 10 + knob.top));
    EXPECT_EQ(0xfff5f9ffu, PixelAt(shot, 11, 10 + knob.top + 1));
    int arrow = 0; // pixels of the decrement button's arrow, in the fore colour
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            arrow += PixelAt(shot, x, y) == 0xff3c4046u ? 1 : 0;
    EXPECT_GT(arrow, 8);
    // The held button has no bevel.
    EXPECT_EQ(0xffc8ccd2u, PixelAt(shot, 40 + 200, 10)) << "pressed: no frame";
    EXPECT_EQ(0xff969aa0u, PixelAt(shot, 40, 10)) << "not pressed: framed";
    horizontal->MouseUp(XPoint(210, 10), kXMouseLeft);
}
