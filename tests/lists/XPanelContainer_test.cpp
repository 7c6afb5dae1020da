// Collapsible panels and the scrolling stack that holds them: how a panel sizes itself as
// it opens and closes and which presses toggle it, how the stack counts, re-stacks, scrolls,
// drops and removes its panels, how it reads its description, and what it draws (rendered
// to <build>/test-images/lists_panels.png).

#include "gui/lists/XPanelContainerView.h"

#include "MenuTestSupport.h"

#include "gui/controls/XScaler.h"
#include "gui/views/XQViewFactory.h"
#include "tests/views/TestImages.h"

#include <string>
#include <vector>

namespace {

class Panels : public MenusTest
{
protected:
    // Swaps in a fresh XStyle as the global style so every panel in these tests draws and lays out
    // with default settings; the previous pointer is kept so TearDown can restore it.
    void SetUp() override
    {
        MenusTest::SetUp();
        m_PreviousStyle = XStyle::GetGlobalStyle();
        XStyle::SetGlobalStyle(&m_Style);
    }
    void TearDown() override
    {
        // Clears the double-click flag here as well as in the test, so a case that fails part-way
        // cannot leave the next test's single presses read as double clicks.
        gIsDoubleClick = false;
        // Restores the style before the base TearDown, in the reverse order of SetUp.
        XStyle::SetGlobalStyle(m_PreviousStyle);
        MenusTest::TearDown();
    }
    // A panel whose open content is openHeight high, titled, optionally closed before it
    // is attached.
    static XPanelView* Panel(int32_t openHeight, bool open = true, char const* title = "")
    {
        // The frame height becomes the panel's open height once attached: Panel(100) later
        // measures 120, the 20 header plus the 100 given here.
        auto* panel = new XPanelView;
        panel->SetFrame(XRect(0, 0, 100, openHeight));
        XVariant text{XString(title)};
        panel->HeaderTitle.set(text);
        // Setting the open parameter to zero before attachment makes the panel start closed, so it
        // is sized as a bare header when the window takes it.
        if (!open)
            panel->GetOpenParam().SetValue(0.0, true);
        return panel;
    }
    // A container with the frame, attached in the window unless told otherwise.
    XPanelContainerView* Container(XRect const& frame, char const* style = nullptr, bool attach = true,
                                   bool hideMax = false, bool scalerImages = true)
    {
        // The description is parsed before SetFrame, so the frame given here is the one that
        // stays, whatever the description set.
        auto* container = new XPanelContainerView;
        XMessage desc;
        // Only non-default settings are added, so a call with defaults parses a description
        // holding just the frame.
        if (!scalerImages)
            desc.AddBool("useScalerImages", false);
        if (style != nullptr)
            desc.AddString("style", style);
        if (hideMax)
            desc.AddBool("hideMaxScrollbar", true);
        desc.AddRect("frame", frame);
        container->ParseDesc(desc);
        container->SetFrame(frame);
        if (attach)
            window.AddChild(container);
        return container;
    }
    // Frame extents are right minus left and bottom minus top, so a zero result means the view was
    // given no room at all on that axis.
    static int32_t Height(XQView const& view) { return view.GetFrame().bottom - view.GetFrame().top; }
    static int32_t Width(XQView const& view) { return view.GetFrame().right - view.GetFrame().left; }
    // Three panels of heights 20, 120 and 20 in a vertical container 100 high.
    XPanelContainerView* ThreePanels(std::vector<XPanelView*>& panels)
    {
        // With c and a closed they are 20 each and b open is 20 + 100 = 120, so the stack is 160
        // against a 100-high container and can scroll by up to 60.
        XPanelContainerView* container = Container(XRect(0, 0, 160, 100));
        panels = {Panel(100, false, "a"), Panel(100, true, "b"), Panel(100, false, "c")};
        for (XPanelView* panel : panels)
            container->AddPanel(panel, true);
        return container;
    }
    // The titles of the container's panels in their order.
    static std::string Order(XPanelContainerView& container)
    {
        std::string order;
        for (uint32_t i = 0; i < container.CountPanels(); ++i)
            order += container.GetPanel(i)->HeaderTitle.value().CStr();
        return order;
    }

    XStyle m_Style;
    XStyle* m_PreviousStyle = nullptr;
    // A 300 by 260 window is large enough for every container used here, including the 220 by 240
    // rendered stack placed at (10, 10).
    TestWindow window{XRect(0, 0, 300, 260), XRGB(60, 70, 90)};
};

} // namespace

// ---- One panel ---------------------------------------------------------------------------

TEST_F(Panels, APanelTakesItsHeightAsOpenHeightAndShrinksToItsHeaderWhenClosed)
{
    XPanelView* panel = Panel(100);
    window.AddChild(panel);
    EXPECT_EQ(100, panel->OpenHeight.value());
    // OpenClickRect is checked with inclusive edges: the press cases below find both (5, 2) and
    // (22, 19) inside it and (23, 10) outside.
    EXPECT_EQ(120, Height(*panel)) << "20 header + 100 content";
    EXPECT_EQ(XRect(5, 2, 22, 19), panel->OpenClickRect.value());
    ASSERT_NE(nullptr, panel->GetContentView());
    EXPECT_GT(Height(*panel->GetContentView()), 0) << "the content area lies below the header, not above it";

    struct Step
    {
        double value;
        int32_t height;
    } const steps[] = {{0.0, 20}, {0.5, 120}, {0.0, 20}, {1.0, 120}};
    for (Step const& step : steps) {
        SCOPED_TRACE(step.value);
        // The second argument of SetValue is passed as true here, as everywhere in these tests
        // where the change must reach the panel.
        panel->GetOpenParam().SetValue(step.value, true);
        EXPECT_EQ(step.height, Height(*panel));
    }
    delete panel;
}

TEST_F(Panels, PressesThatToggleAPanel)
{
    struct Case
    {
        char const* what;
        XPoint at;
        unsigned int button;
        bool doubleClick;
        bool toggles;
    } const cases[] = {
        {"top left corner of the disclosure mark", XPoint(5, 2), kXMouseLeft, false, true},
        {"bottom right corner of the disclosure mark", XPoint(22, 19), kXMouseLeft, false, true},
        {"just right of the disclosure mark", XPoint(23, 10), kXMouseLeft, false, false},
        {"double click in the header", XPoint(60, 10), kXMouseLeft, true, true},
        {"double click below the header", XPoint(60, 40), kXMouseLeft, true, false},
        {"another button on the disclosure mark", XPoint(10, 10), 2, false, false},
    };
    // Each case gets a fresh open panel so a toggle in one case cannot change the starting state
    // of the next.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        XPanelView* panel = Panel(100);
        window.AddChild(panel);
        // The double-click flag is global and read during the press, so it is set just around this
        // one press and cleared straight after.
        gIsDoubleClick = c.doubleClick;
        panel->MouseDown(c.at, c.button);
        panel->MouseUp(c.at, c.button);
        gIsDoubleClick = false;
        // A panel that toggled from open is now closed, so IsOpen must be the opposite of the
        // toggles flag.
        EXPECT_EQ(!c.toggles, panel->IsOpen());
        delete panel;
    }
}

TEST_F(Panels, ChildrenGoIntoTheContentViewOnceAttached)
{
    XPanelView* panel = Panel(60);
    auto* early = new XQView(XRect(0, 0, 10, 10));
    // Before attachment the panel has no content view, so AddChild keeps the child on the panel
    // itself.
    panel->AddChild(early);
    EXPECT_EQ(panel, early->GetParent()) << "before attachment there is no content view";
    window.AddChild(panel);
    auto* late = new XQView(XRect(0, 0, 10, 10));
    // After attachment AddChild redirects the child into the content view rather than the panel.
    panel->AddChild(late);
    EXPECT_EQ(panel->GetContentView(), late->GetParent());
    delete panel; // and the content view with late in it
    delete early;
}

// ---- The stack ---------------------------------------------------------------------------

TEST_F(Panels, ClosingAPanelReStacksAndScrollsBackWhenAllFit)
{
    std::vector<XPanelView*> p;
    XPanelContainerView* container = ThreePanels(p);
    EXPECT_EQ(160, container->GetTotalExtent());
    // 40 lies within the 0..60 range that a 160 stack in a 100 container allows, so it is accepted
    // unchanged.
    container->SetScrollValue(40, false);
    EXPECT_EQ(40.0, container->GetScrollLeftTop(false));

    // Closing b drops it from 120 to 20, so the total falls from 160 to 20 + 20 + 20 = 60, below
    // the 100 of the container.
    p[1]->ToggleOpen();
    EXPECT_EQ(60, container->GetTotalExtent());
    EXPECT_EQ(p[1]->GetFrame().bottom, p[2]->GetFrame().top);
    EXPECT_EQ(p[0]->GetFrame().bottom, p[1]->GetFrame().top);
    EXPECT_EQ(0.0, container->GetScrollLeftTop(false)) << "the stack fits: back to the start";
    delete container;
}

TEST_F(Panels, PanelsAddedBeforeAttachmentLandInTheViewportWhenAttached)
{
    // attach is false, so the container has no viewport yet and panels added now cannot be placed
    // in it.
    XPanelContainerView* container = Container(XRect(0, 0, 160, 100), nullptr, false);
    XPanelView* a = Panel(40, true, "a");
    XPanelView* b = Panel(40, true, "b");
    container->AddPanel(a, true);
    container->AddPanel(b, true);
    EXPECT_EQ(nullptr, container->GetViewPort());

    window.AddChild(container);
    ASSERT_NE(nullptr, container->GetViewPort());
    EXPECT_EQ(container->GetViewPort(), a->GetParent());
    EXPECT_EQ(container->GetViewPort(), b->GetParent());
    // Panel(40) was given frame height 40, so its open height is 40 and with the 20 header it
    // measures 60; two such panels give the 120 total.
    EXPECT_EQ(60, Height(*a)) << "attached with the container, so sized as an open panel";
    EXPECT_EQ(a->GetFrame().bottom, b->GetFrame().top);
    EXPECT_EQ(120, container->GetTotalExtent());
    delete container;
}

TEST_F(Panels, AHorizontalStackGivesAClosedPanelNoWidth)
{
    // The style is matched without regard to case, as the description test below confirms with
    // "HORIZONTAL".
    XPanelContainerView* container = Container(XRect(0, 0, 200, 120), "Horizontal");
    XPanelView* a = Panel(80, true, "a");
    // In a horizontal stack the panel's width along the stack axis is taken from this frame,
    // replacing the 100 that Panel set.
    a->SetFrame(XRect(0, 0, 80, 50));
    container->AddPanel(a, true);
    XPanelView* b = Panel(80, true, "b");
    b->SetFrame(XRect(0, 0, 70, 50));
    container->AddPanel(b, true);
    // In a horizontal stack the cross axis is the height, and each panel is stretched to the
    // container's full 120.
    EXPECT_EQ(120, Height(*a)) << "stretched across the container";
    a->ToggleOpen();
    // Closed, a loses its whole extent along the stack axis, unlike a vertical panel which keeps
    // its 20 header.
    EXPECT_EQ(0, Width(*a));
    EXPECT_EQ(a->GetFrame().right, b->GetFrame().left);
    delete container;
}

TEST_F(Panels, DropsReorderAndKeepAVerticalStackAColumn)
{
    struct Case
    {
        char const* what;
        // after is the panel the moved one is placed behind; a null after puts it at the front, as
        // the "b to the front" case shows.
        int moved, after; // indexes into a, b, c; -1: null
        char const* order;
    } const cases[] = {
        {"a behind c", 0, 2, "bca"},
        {"c behind a", 2, 0, "acb"},
        {"b to the front", 1, -1, "bac"},
        {"a behind itself stays", 0, 0, "abc"},
    };
    // The empty style yields the vertical default, so the same drop cases run once per
    // orientation.
    for (char const* style : {"", "horizontal"}) {
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in a " + (*style ? "horizontal" : "vertical") + " stack");
            XPanelContainerView* container = Container(XRect(0, 0, 160, 100), style);
            std::vector<XPanelView*> p = {Panel(30, true, "a"), Panel(30, true, "b"), Panel(30, true, "c")};
            for (XPanelView* panel : p)
                container->AddPanel(panel, true);
            container->DropPanel(p[c.moved], c.after < 0 ? nullptr : p[c.after]);
            EXPECT_EQ(c.order, Order(*container));
            // When a panel is dropped behind itself the order stays "abc" and only the order is
            // checked; the layout checks below apply to real moves.
            if (c.moved == c.after) {
                delete container;
                continue;
            }
            XRect const first = container->GetPanel(0)->GetFrame();
            XRect const second = container->GetPanel(1)->GetFrame();
            // A horizontal stack lines its panels up at the same top with each right edge meeting
            // the next left edge.
            if (*style) {
                EXPECT_EQ(first.top, second.top);
                EXPECT_EQ(first.right, second.left);
            } else {
                // Dropping must re-lay the panels and not just reorder the list, so the first two
                // frames must touch after the move.
                EXPECT_EQ(first.left, second.left) << "a vertical stack stays a column";
                EXPECT_EQ(first.bottom, second.top);
            }
            delete container;
        }
    }
}

TEST_F(Panels, ScrollingStopsAtBothEnds)
{
    // Three panels 120 high give 360; the container is 100 high, so the end is at 260.
    XPanelContainerView* container = Container(XRect(0, 0, 160, 100));
    for (char const* title : {"a", "b", "c"})
        container->AddPanel(Panel(100, true, title), true);
    // Three open panels are 3 × (20 + 100) = 360, which fixes the 260 limit that the cases rely
    // on.
    ASSERT_EQ(360, container->GetTotalExtent());
    struct Case
    {
        char const* what;
        double from;
        bool towardStart;
        double to;
    } const cases[] = {
        {"a step toward the end", 0, false, 15},
        {"the last step lands exactly at the end", 250, false, 260},
        {"no step past the end", 260, false, 260},
        {"a short step back to the start", 10, true, 0},
        {"no step before the start", 0, true, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        container->SetScrollValue(c.from, false);
        container->StepScroll(c.towardStart, false);
        EXPECT_EQ(c.to, container->GetScrollLeftTop(false));
    }
    // SetScrollValue applies the same clamping as stepping: -5 becomes 0 and 1000 becomes 260.
    container->SetScrollValue(-5, false);
    EXPECT_EQ(0.0, container->GetScrollLeftTop(false));
    container->SetScrollValue(1000, false);
    EXPECT_EQ(260.0, container->GetScrollLeftTop(false));
    // The wheel on a panel is passed up to the container: from 260, a delta of 3 moves one 15 step
    // back to 245.
    container->GetPanel(0)->WheelDelta(XPoint(10, 10), 3);
    EXPECT_EQ(245.0, container->GetScrollLeftTop(false)) << "the wheel steps the container";
    delete container;
}

TEST_F(Panels, RemovingAPanelClosesTheGapAndPullsTheScrollBack)
{
    XPanelContainerView* container = Container(XRect(0, 0, 160, 100));
    for (char const* title : {"a", "b", "c"})
        container->AddPanel(Panel(100, true, title), true);
    // 50 of 260 possible, so the second panel's top sits 50 above where it would be unscrolled.
    container->SetScrollValue(50, false);
    int32_t const secondTop = container->GetPanel(1)->GetFrame().top;
    // Removing a moves b and c up by a's 120 and shrinks the total to 240, which in a 100
    // container still scrolls; the scroll is pulled back by the removed 120.
    container->RemovePanel(0);
    EXPECT_EQ("bc", Order(*container));
    EXPECT_EQ(secondTop + 50 - 120, container->GetPanel(0)->GetFrame().top) << "moved up, then scrolled back by 50";
    EXPECT_EQ(0.0, container->GetScrollLeftTop(false)) << "50 - 120 is below 1";
    // Out-of-range indexes are ignored for removal and yield nullptr from GetPanel, leaving the
    // count at 2.
    container->RemovePanel(7);
    EXPECT_EQ(2u, container->CountPanels());
    EXPECT_EQ(nullptr, container->GetPanel(7));
    delete container;
}

TEST_F(Panels, TheScalerHidesWhileAllPanelsFit)
{
    // hideMax is true, which lets the scaler disappear while the stack fits in the container.
    XPanelContainerView* container = Container(XRect(0, 0, 160, 100), nullptr, true, true);
    XScaler* scaler = container->GetScaler();
    ASSERT_NE(nullptr, scaler);
    // The width is read before any panel is added, so it is the strip the viewport gives back when
    // the scaler hides.
    int32_t const scalerWidth = Width(*scaler);
    // One open Panel(40) is 60 high, well within the 100 of the container, so no scrolling is
    // needed.
    container->AddPanel(Panel(40, true, "a"), true);
    EXPECT_FALSE(scaler->IsVisible());
    EXPECT_EQ(160, Width(*container->GetViewPort())) << "the viewport covers the scaler's strip";
    // A second panel makes 120 against 100, so the scaler shows again and the viewport narrows by
    // its strip.
    container->AddPanel(Panel(40, true, "b"), true);
    EXPECT_TRUE(scaler->IsVisible()) << "120 of panels in 100";
    EXPECT_EQ(160 - scalerWidth, Width(*container->GetViewPort()));
    delete container;
}

TEST_F(Panels, TheDescriptionAndTheFactory)
{
    struct Case
    {
        char const* style;
        bool horizontal;
    } const cases[] = {{"HORIZONTAL", true}, {"small,horizontal", true}, {"horizontally", false}, {"", false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.style);
        // Unattached, so only the parsed description is tested and no layout happens.
        XPanelContainerView* container = Container(XRect(0, 0, 100, 100), c.style, false);
        EXPECT_EQ(c.horizontal, container->IsHorizontal());
        delete container;
    }
    // The factory knows the names only after registration, and the names are given in different
    // case here: "PanelContainer" and "panel".
    RegisterPanelViews();
    XQView* container = XQViewFactory::CreateView("PanelContainer");
    XQView* panel = XQViewFactory::CreateView("panel");
    EXPECT_NE(nullptr, dynamic_cast<XPanelContainerView*>(container));
    EXPECT_NE(nullptr, dynamic_cast<XPanelView*>(panel));
    delete container;
    delete panel;
}

// ---- Drawing -----------------------------------------------------------------------------

TEST_F(Panels, RenderedStack)
{
    // Not attached scaler images (last argument false) and the default scrollbar behaviour; the
    // frame places the viewport at (10, 10) in the window, which the pixel helper below relies on.
    XPanelContainerView* container = Container(XRect(10, 10, 230, 250), nullptr, true, false, false);
    container->SetTemplateBackColor(XRGB(40, 44, 52));
    char const* titles[] = {"Input", "Equaliser", "Dynamics", "Output"};
    int32_t const heights[] = {60, 80, 60, 90};
    bool const open[] = {true, false, true, true};
    // Heights 60, 80, 60, 90 with Equaliser closed give panels of 80, 20, 80 and 110 in the stack.
    for (int i = 0; i < 4; ++i) {
        XPanelView* panel = Panel(heights[i], open[i], titles[i]);
        panel->SetTemplateBackColor(XRGB(200, 206, 214));
        panel->SetTemplateForeColor(XRGB(20, 24, 30));
        panel->SetTemplateTextColor(XRGB(20, 24, 30));
        container->AddPanel(panel, true);
        // Added after the panel is attached, so the child lands in the content view at (10, 8)
        // relative to the content.
        auto* inside = new XQView(XRect(10, 8, 120, 20));
        inside->SetTemplateBackColor(XRGB(90, 150, 210));
        panel->AddChild(inside);
    }
    // 30 scrolls the 80-high Input panel partly up, leaving the closed Equaliser and the open
    // Dynamics below it.
    container->SetScrollValue(30, false);
    juce::Image const shot = window.Snapshot();
    SaveTestImage(shot, "lists_panels");

    // The first panel is scrolled out of sight; the second is closed, the third open.
    XPanelView* closed = container->GetPanel(1);
    XPanelView* openPanel = container->GetPanel(2);
    EXPECT_EQ(20, Height(*closed));
    // Points in a panel, in window coordinates: the viewport lies at (10, 10).
    auto pixel = [&shot](XPanelView* panel, int x, int y) {
        XRect const f = panel->GetFrame();
        // Panel frames are relative to the viewport, so the viewport's (10, 10) offset is added to
        // reach window pixels.
        return PixelAt(shot, 10 + f.left + x, 10 + f.top + y);
    };
    // The ink is the panels' fore colour, in which the disclosure triangle is drawn.
    juce::uint32 const ink = juce::Colour(20, 24, 30).getARGB();
    // The mark is centred at (13, 10): a down triangle is widest above the centre, a right
    // triangle left of it.
    EXPECT_EQ(ink, pixel(openPanel, 13, 7)) << "open: points down";
    EXPECT_NE(ink, pixel(openPanel, 10, 10));
    EXPECT_EQ(ink, pixel(closed, 10, 10)) << "closed: points right";
    EXPECT_NE(ink, pixel(closed, 13, 7));
    // With the content taken as 2 in and 20 down in the panel, this is 60 across and 14 down in
    // the content, inside the child's 10..120 by 8..20 rectangle.
    EXPECT_EQ(juce::Colour(90, 150, 210).getARGB(), pixel(container->GetPanel(3), 2 + 60, 20 + 14))
        << "a child in the content";
    // 150 across and 50 down lies inside the open Dynamics panel but outside its child and header,
    // so it shows the panel's own back colour.
    EXPECT_EQ(juce::Colour(200, 206, 214).getARGB(), pixel(openPanel, 150, 50)) << "the panel's background";
    delete container;
}
