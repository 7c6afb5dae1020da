// The scroll pane: its inner viewport grows with the content, scaler bars come and go
// with the content's size, the viewport scrolls within its content by value, step and
// wheel or runs as a marquee on the looper's timer with an injected clock; rendered
// off-screen (<build>/test-images/controls_scrollpane.png).

#include "gui/controls/XScrollPane.h"

#include "ControlTestSupport.h"

#include "gui/controls/XScaler.h"
#include "tests/views/TestImages.h"

namespace {

class ScrollPane : public ControlsTest
{
protected:
    // Deletes the content views first, then removes and deletes the panes.
    void TearDown() override
    {
        for (XQView* view : content)
            delete view;
        for (XScrollPane* pane : panes) {
            window.RemoveChild(pane);
            delete pane;
        }
        ControlsTest::TearDown();
    }

    // A described pane of 300 x 200 in the window, with the given style entries.
    XScrollPane* AddPane(std::vector<char const*> const& style = {}, XMessage* extra = nullptr)
    {
        auto* pane = new XScrollPane;
        // The extra entries are copied, then the frame and each style entry are added as separate
        // "style" strings.
        XMessage desc = extra != nullptr ? *extra : XMessage();
        desc.AddRect("frame", XRect(10, 10, 310, 210));
        for (char const* entry : style)
            desc.AddString("style", entry);
        pane->ParseDesc(desc);
        window.AddChild(pane);
        panes.push_back(pane);
        return pane;
    }
    // A content view of that frame added to the pane.
    XQView* AddContent(XScrollPane* pane, XRect const& frame)
    {
        auto* view = new XQView(frame);
        content.push_back(view);
        pane->AddChild(view);
        return view;
    }
    // The marquee pane has no bars at all, so a null bar counts as hidden.
    static bool Shown(XScaler* bar) { return bar != nullptr && bar->isVisible(); }

    TestWindow window{XRect(0, 0, 400, 300)};
    std::vector<XScrollPane*> panes;
    std::vector<XQView*> content;
};

} // namespace

TEST_F(ScrollPane, BarsAppearWhenTheContentDoesNotFit)
{
    struct Case
    {
        int32_t width, height;
        bool vertical, horizontal;
    } const cases[] = {
        {100, 200, true, false},  // exactly as tall as the pane: the vertical bar shows
        {300, 100, false, false}, // exactly as wide: no horizontal bar
        {301, 100, false, true},
        {400, 400, true, true},
    };
    for (Case const& c : cases) {
        XScrollPane* pane = AddPane();
        AddContent(pane, XRect(0, 0, c.width, c.height));
        // The inner viewport sits 1 pixel in from the pane's corner and grows to the content's
        // size.
        EXPECT_EQ(XRect(1, 1, 1 + c.width, 1 + c.height), pane->GetInner()->GetFrame()) << "the content's extent";
        EXPECT_EQ(c.vertical, Shown(pane->GetVerticalBar())) << c.width << " x " << c.height;
        EXPECT_EQ(c.horizontal, Shown(pane->GetHorizontalBar())) << c.width << " x " << c.height;
        // Both bars exist even when hidden: the vertical one takes the last 20 pixels of width,
        // the horizontal one the last 20 of height.
        EXPECT_EQ(XRect(280, 0, 300, 200), pane->GetVerticalBar()->GetFrame());
        // The horizontal bar stops where the vertical bar begins.
        EXPECT_EQ(XRect(0, 180, c.vertical ? 280 : 300, 200), pane->GetHorizontalBar()->GetFrame());
        // A hidden bar has no target yet, so the count tells whether the bar was ever shown.
        EXPECT_EQ(c.vertical ? 1u : 0u, pane->GetVerticalBar()->CountTargets()) << "a bar gets its target when shown";
    }
}

TEST_F(ScrollPane, StyleEntriesAreComparedWhole)
{
    struct Case
    {
        // Content of 10 x 10 always fits, so any bar that shows comes from the style alone.
        std::vector<char const*> style;
        bool vertical, horizontal;
    } const cases[] = {
        {{"showVScroll"}, true, false},
        {{"SHOWHSCROLL"}, false, true},
        {{"showVScroll", "showHScroll"}, true, true},
        {{"showVScroll,showHScroll"}, false, false},
    };
    for (Case const& c : cases) {
        XScrollPane* pane = AddPane(c.style);
        AddContent(pane, XRect(0, 0, 10, 10));
        EXPECT_EQ(c.vertical, pane->AlwaysShowsVertical());
        EXPECT_EQ(c.horizontal, pane->AlwaysShowsHorizontal());
        EXPECT_EQ(c.vertical, Shown(pane->GetVerticalBar()));
        EXPECT_EQ(c.horizontal, Shown(pane->GetHorizontalBar()));
    }
}

TEST_F(ScrollPane, ScrollingStaysWithinTheContent)
{
    XScrollPane* pane = AddPane();
    // 500 high content in a 200 high view gives offsets from 0 to 300.
    XQView* item = AddContent(pane, XRect(0, 0, 100, 500));
    XScrollPane::SubView* inner = pane->GetInner();
    struct Step
    {
        char const* what;
        double value; // SetScrollValue, or a step back (1) / forward (0)
        int32_t expectedTop;
    } const steps[] = {
        {"value", 1000, 300}, {"value", -5, 0},   {"value", 4, 4},      {"back", 1, 0},
        {"forward", 0, 10},   {"value", 295, 295}, {"forward", 0, 300}, {"forward", 0, 300},
    };
    for (Step const& s : steps) {
        if (std::string(s.what) == "value")
            pane->SetScrollValue(s.value, false);
        else
            pane->StepScroll(s.value != 0, false);
        EXPECT_EQ(s.expectedTop, inner->GetScrollLeftTop(false)) << s.what << " " << s.value;
        EXPECT_EQ(-s.expectedTop, item->GetLeftTop().y) << "the content moves with the offset";
    }
    EXPECT_EQ(500.0, pane->GetScrollMax(false));
    // The visible end is the offset plus the view's height: 300 + 200.
    EXPECT_EQ(300.0 + 200.0, pane->GetScrollRightBottom(false));
    inner->WheelDelta(XPoint(5, 5), 1);
    EXPECT_EQ(290, inner->GetScrollLeftTop(false)) << "a wheel up scrolls back by the step";
    inner->WheelDelta(XPoint(5, 5), -1);
    EXPECT_EQ(300, inner->GetScrollLeftTop(false));
    // The end 400 is ignored; the start -20 is cut to 0.
    pane->ScrollZoom(-20.0, 400.0, false);
    EXPECT_EQ(0, inner->GetScrollLeftTop(false)) << "no zoom: only the start is used";
}

// The content's size is measured as if it were not scrolled: content added while
// scrolled does not shrink the range under the offset.
TEST_F(ScrollPane, ContentAddedWhileScrolledKeepsTheRange)
{
    XScrollPane* pane = AddPane();
    XQView* first = AddContent(pane, XRect(0, 0, 100, 500));
    pane->SetScrollValue(300.0, false);
    // At offset 300, y 200 on screen is content y 500, so the new view reaches 510.
    XQView* more = AddContent(pane, XRect(0, 200, 100, 210)); // where the visible part shows 500
    EXPECT_EQ(510.0, pane->GetScrollMax(false));
    EXPECT_EQ(300.0, pane->GetScrollLeftTop(false));
    pane->SetScrollValue(0.0, false);
    EXPECT_EQ(0, first->GetLeftTop().y);
    EXPECT_EQ(500, more->GetLeftTop().y);
}

TEST_F(ScrollPane, BarsScrollTheContent)
{
    XScrollPane* pane = AddPane();
    AddContent(pane, XRect(0, 0, 100, 500));
    XScaler* bar = pane->GetVerticalBar();
    ASSERT_TRUE(Shown(bar));
    // Local y 195 lies in the bottom 20 pixels of the 200 high bar, where the increment button is;
    // one step is 10.
    bar->MouseDown(XPoint(10, 195), kXMouseLeft); // the increment button at the bottom
    bar->MouseUp(XPoint(10, 195), kXMouseLeft);
    EXPECT_EQ(10, pane->GetInner()->GetScrollLeftTop(false));
    bar->WheelDelta(XPoint(10, 100), -1);
    EXPECT_EQ(20, pane->GetInner()->GetScrollLeftTop(false));
}

TEST_F(ScrollPane, MarqueeScrollsAPixelAPulseAndStartsAgainAtTheTop)
{
    XManualClock clock(9000000000ull);
    XScopedClock useClock(&clock);
    XMessage extra;
    extra.AddInt32("marquee period", 10);
    extra.AddInt32("stepsize", 10);
    // Asks for a period of 10 and a step of 10, and the checks below show both changed.
    XScrollPane* pane = AddPane({"Marquee"}, &extra);
    AddContent(pane, XRect(0, 0, 100, 203));
    XScrollPane::SubView* inner = pane->GetInner();
    ASSERT_TRUE(inner->IsMarquee());
    EXPECT_EQ(nullptr, pane->GetVerticalBar()) << "a marquee has no bars";
    inner->Show();
    // A marquee moves 1 pixel a pulse, whatever step size the description gives.
    EXPECT_EQ(1, inner->GetStepSize());
    EXPECT_EQ(30, inner->GetMarqueePeriod()) << "never faster than every 30 ms";
    // The looper counts time in ticks of 17, so 30 ms are seen as 34.
    std::vector<int32_t> tops;
    std::vector<uint32_t> gaps;
    uint32_t lastTicks = XGetTicks();
    int32_t top = 0;
    while (tops.size() < 6) {
        clock.AdvanceMilliseconds(1);
        Turn();
        // A recorded point also has to come after more than 40 ticks with no move, so a stalled
        // marquee shows up as a wrong gap instead of an endless loop.
        if (inner->GetScrollLeftTop(false) != top || XGetTicks() - lastTicks > 40) {
            top = static_cast<int32_t>(inner->GetScrollLeftTop(false));
            tops.push_back(top);
            gaps.push_back(XGetTicks() - lastTicks);
            lastTicks = XGetTicks();
        }
    }
    // Content 203 in a 200 high pane gives offsets 0..3, after which it wraps to 0.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 0, 1, 2}), tops) << "content 203 in a pane 200 high";
    // (30 + 16) / 17 x 17 = 34 ticks between moves.
    EXPECT_EQ(std::vector<uint32_t>(6, 34u), gaps);
    inner->Hide();
    Turn(); // the timer's removal is posted
    clock.AdvanceMilliseconds(100);
    Turn();
    // The offset stays at the 2 it had when hidden.
    EXPECT_EQ(2, inner->GetScrollLeftTop(false)) << "hidden, it stops";
}

TEST_F(ScrollPane, PaneBuiltInCodeGetsItsViewportWhenAttached)
{
    auto* pane = new XScrollPane(XRect(0, 0, 120, 80));
    pane->SetTemplateBackColor(XRGB(1, 2, 3));
    // Before the pane is attached it has no viewport, and the scroll queries fall back to start 0
    // and max 1.
    EXPECT_EQ(nullptr, pane->GetInner());
    EXPECT_EQ(0.0, pane->GetScrollLeftTop(true));
    EXPECT_EQ(1.0, pane->GetScrollMax(true));
    window.AddChild(pane);
    panes.push_back(pane);
    ASSERT_NE(nullptr, pane->GetInner());
    EXPECT_EQ(XRect(0, 0, 120, 80), pane->GetInner()->GetFrame());
    // The viewport built on attach fills the pane, takes its back colour and gets no resize mask.
    EXPECT_EQ(XRGB(1, 2, 3), pane->GetInner()->GetTemplateBackColor());
    EXPECT_EQ(0, pane->GetInner()->GetResizeMask());
}

TEST_F(ScrollPane, RendersContentBarsAndFrame)
{
    XStyle style;
    XStyle::SetGlobalStyle(&style);
    window.SetTemplateBackColor(XRGB(255, 255, 255));
    XMessage extra;
    extra.AddBool("drawFrame", true);
    extra.AddColor("forecolor", XRGB(90, 96, 104));
    extra.AddColor("backcolor", XRGB(246, 248, 250));
    extra.AddColor("scrollForecolor", XRGB(60, 64, 70));
    extra.AddColor("scrollBackcolor", XRGB(214, 218, 224));
    XScrollPane* pane = AddPane({}, &extra);
    XRGB const stripes[] = {XRGB(47, 111, 219), XRGB(236, 95, 87), XRGB(80, 170, 110)};
    for (int i = 0; i < 12; ++i) {
        // Twelve rows, each 32 high, start 40 apart from y 8, and reach x 420, so both bars are
        // needed.
        XQView* row = AddContent(pane, XRect(8, 8 + i * 40, 420, 40 + i * 40));
        row->SetTemplateBackColor(stripes[i % 3]);
    }
    pane->SetScrollValue(60.0, false);
    juce::Image const shot = window.Snapshot();
    SaveTestImage(shot, "controls_scrollpane");
    XStyle::SetGlobalStyle(nullptr);
    // Scrolled by 60, content y 93 (the third row) shows 33 pixels into the viewport.
    EXPECT_EQ(toJUCEColour(stripes[2]), shot.getPixelAt(10 + 1 + 20, 10 + 1 + 48 + 40 - 60 + 5));
    // Pane x 280 is the vertical bar's left edge, which the style draws in black.
    EXPECT_EQ(juce::Colours::black, shot.getPixelAt(10 + 280, 10 + 100)) << "the vertical bar's track edge";
}
