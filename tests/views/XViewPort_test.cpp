// The viewport scrolls its children and hands unclaimed mouse events to its parent in
// content coordinates; the layout view places its children again on every size change.

#include "gui/views/XLayoutView.h"
#include "gui/views/XViewPort.h"

#include <gtest/gtest.h>

#include <vector>

#include "ViewCaches.h"
#include "gui/views/XGuiHooks.h"

namespace {

// GUI hooks are reset before and after each test so the menu hook set below cannot leak into other
// tests.
class Viewport : public ViewCachesTest
{
protected:
    void SetUp() override
    {
        ViewCachesTest::SetUp();
        ResetGuiHooks();
    }
    void TearDown() override
    {
        ResetGuiHooks();
        ViewCachesTest::TearDown();
    }
};

// A parent that keeps the points and buttons of the mouse events it is handed.
class MouseLog : public XQView
{
public:
    using XQView::XQView;
    // Each handler records the event and claims it by returning true; WheelDelta stores its steps
    // cast to unsigned, so -2 is recorded as static_cast<unsigned>(-2).
    bool MouseDown(XPoint const& p, unsigned int b) override { return note("down", p, b); }
    bool MouseMove(XPoint const& p, unsigned int b) override { return note("move", p, b); }
    bool MouseUp(XPoint const& p, unsigned int b) override { return note("up", p, b); }
    bool WheelDelta(XPoint const& p, int32_t steps) override { return note("wheel", p, static_cast<unsigned>(steps)); }

    struct Event
    {
        std::string what;
        XPoint at;
        unsigned int detail;
    };
    std::vector<Event> events;

private:
    bool note(char const* what, XPoint const& p, unsigned int detail)
    {
        events.push_back({what, p, detail});
        return true;
    }
};

} // namespace

// ScrollTo sets an absolute offset and moves children by the change only: after -10,0 then
// -30,-10, a goes from 10,20 to -20,10 and b from 50,60 to 20,50.
TEST_F(Viewport, ScrollingMovesChildrenByExactlyWhatTheOffsetTakes)
{
    XViewPort port(XRect{0, 0, 100, 100});
    XQView a(XRect{10, 20, 30, 40});
    XQView b(XRect{50, 60, 70, 80});
    port.AddChild(&a);
    port.AddChild(&b);

    port.ScrollTo(XPoint{-10, 0});
    port.ScrollTo(XPoint{-30, -10});
    EXPECT_EQ((XPoint{-30, -10}), port.GetScrollPosition());
    EXPECT_EQ((XPoint{-20, 10}), a.GetLeftTop());
    EXPECT_EQ((XPoint{20, 50}), b.GetLeftTop());

    // Past the start the offset stops at 0, and so does the content: scrolling back home
    // puts every child where it began.
    port.ScrollBy(XPoint{45, 25});
    // Here -30,-10 plus 45,25 would be 15,15, but the offset stops at 0,0, so the children move
    // back by exactly 30,10.
    EXPECT_EQ((XPoint{0, 0}), port.GetScrollPosition());
    EXPECT_EQ((XPoint{10, 20}), a.GetLeftTop());
    port.ScrollBy(XPoint{5, 0});
    EXPECT_EQ((XPoint{10, 20}), a.GetLeftTop()) << "nothing to scroll back at the start";
    port.ScrollTo(XPoint{-7, -3});
    port.ScrollTo(XPoint{0, 0});
    EXPECT_EQ((XPoint{10, 20}), a.GetLeftTop());
    EXPECT_EQ((XPoint{50, 60}), b.GetLeftTop());

    // The children live on the stack, so they are removed before the port is destroyed.
    port.RemoveChild(&a);
    port.RemoveChild(&b);
}

TEST_F(Viewport, MouseEventsReachTheParentInContentCoordinates)
{
    // A static lets the lambda count calls without capturing anything.
    static int menusOpened;
    menusOpened = 0;
    GetGuiHooks().openMenu = [](XQMenu*, XPoint const&, IViewContainer*, XMessage*, XFont*) { ++menusOpened; };
    MouseLog parent(XRect{0, 0, 300, 300});
    XViewPort port(XRect{10, 20, 110, 120});
    parent.AddChild(&port);
    port.ScrollTo(XPoint{-5, -40});

    // Each point reaches the parent shifted by the port's left top and minus the offset: x 1+10+5
    // = 16, y 2+20+40 = 62.
    EXPECT_TRUE(port.MouseDown(XPoint{1, 2}, kXMouseLeft));
    port.MouseMove(XPoint{3, 4}, kXMouseLeft);
    port.MouseUp(XPoint{3, 4}, kXMouseLeft);
    // The pointer is only handed to the hook, which ignores it.
    port.SetContextMenu(reinterpret_cast<XQMenu*>(0x1234)); // only passed through
    EXPECT_TRUE(port.MouseDown(XPoint{1, 2}, kXMouseRight));
    EXPECT_EQ(1, menusOpened) << "the menu opens and the press still goes on";
    EXPECT_FALSE(port.WheelDelta(XPoint{1, 2}, 0));
    port.WheelDelta(XPoint{1, 2}, -2);

    struct Expected
    {
        char const* what;
        XPoint at;
        unsigned int detail;
    } const expected[] = {
        {"down", {1 + 10 + 5, 2 + 20 + 40}, kXMouseLeft},
        {"move", {3 + 10 + 5, 4 + 20 + 40}, kXMouseLeft},
        {"up", {3 + 10 + 5, 4 + 20 + 40}, kXMouseLeft},
        {"down", {1 + 10 + 5, 2 + 20 + 40}, kXMouseRight},
        {"wheel", {1 + 10 + 5, 2 + 20 + 40}, static_cast<unsigned>(-2)},
    };
    ASSERT_EQ(std::size(expected), parent.events.size()) << "a wheel of 0 steps reaches nobody";
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(expected[i].what, parent.events[i].what) << i;
        EXPECT_EQ(expected[i].at, parent.events[i].at) << i;
        EXPECT_EQ(expected[i].detail, parent.events[i].detail) << i;
    }
    // A port with no parent has nobody to pass the press to, so it returns false.
    XViewPort orphan(XRect{0, 0, 10, 10});
    EXPECT_FALSE(orphan.MouseDown(XPoint{1, 1}, kXMouseLeft));
    parent.RemoveChild(&port);
}

// A child narrower than the layout is centred (60 in 100 gives 20..80), a wider one is cut to
// 0..100, the child added with two fractions keeps its frame, and a plain Component is added,
// shown and centred.
TEST_F(Viewport, LayoutViewCentresFixedChildrenAndKeepsEveryChildOnTheBottomEdge)
{
    XLayoutView layout(XRect{0, 0, 100, 200});
    XQView narrow(XRect{0, 150, 60, 170});
    XQView wide(XRect{0, 10, 150, 30});
    XQView free(XRect{7, 100, 37, 120});
    juce::Component plain;
    plain.setBounds(0, 50, 40, 10);
    layout.AddLayoutChild(&narrow, XRect{0, 0, 60, 20}, 1);
    layout.AddLayoutChild(&wide, XRect{0, 0, 150, 20}, 2);
    layout.AddLayoutChild(&free, XRect{0, 0, 30, 20}, 0.5f, 0.5f);
    layout.AddLayoutChild(&plain, XRect{0, 0, 40, 10}, 3);
    EXPECT_EQ((XRect{20, 150, 80, 170}), narrow.GetFrame());
    EXPECT_EQ((XRect{0, 10, 100, 30}), wide.GetFrame());
    EXPECT_EQ((XRect{7, 100, 37, 120}), free.GetFrame());
    EXPECT_EQ(&layout, plain.getParentComponent());
    EXPECT_TRUE(plain.isVisible());
    EXPECT_EQ(juce::Rectangle<int>(30, 50, 40, 10), plain.getBounds());

    // A second add keeps the first record.
    layout.AddLayoutChild(&narrow, XRect{0, 0, 10, 10}, 0.0f, 0.0f);
    ASSERT_NE(nullptr, layout.FindLayoutData(&narrow));
    EXPECT_FALSE(layout.FindLayoutData(&narrow)->proportional);
    EXPECT_EQ(60, layout.FindLayoutData(&narrow)->rect.right);

    // Every child moves down by 30, keeping its distance from the bottom, and centred children
    // centre again: narrow at (200-60)/2 = 70 and wide at 25..175, while free keeps x 7.
    layout.SetFrame(XRect{0, 0, 200, 230}); // 100 wider, 30 taller
    EXPECT_EQ((XRect{70, 180, 130, 200}), narrow.GetFrame());
    EXPECT_EQ((XRect{25, 40, 175, 60}), wide.GetFrame());
    EXPECT_EQ((XRect{7, 130, 37, 150}), free.GetFrame());

    layout.RemoveChild(&narrow);
    EXPECT_EQ(nullptr, layout.FindLayoutData(&narrow)) << "a child that left keeps no record";
    layout.RemoveChild(&wide);
    layout.RemoveChild(&free);
    layout.RemoveChild(&plain);
}
