/*
 * Checks how XDesktop assigns views and indices to screens, using a screen list the fixture
 * installs in place of the real monitors. It also checks conversion between XRect and the Carbon
 * Rect, whose edges are 16-bit.
 */
#include "GuiTestEnvironment.h"

#include "gui/views/XDesktop.h"

#include <gtest/gtest.h>

namespace {

// Two monitors side by side: 1920 x 1080 on the left, 1280 x 1024 on the right.
class TwoScreens : public ViewCachesTest
{
protected:
    void SetUp() override
    {
        ViewCachesTest::SetUp();
        // ViewCachesTest's TearDown removes this source, so later cases see the real screens
        // again.
        XDesktop::SetScreenSource([] {
            return std::vector<XRect>{XRect(0, 0, 1920, 1080), XRect(1920, 0, 3200, 1024)};
        });
    }

    XDesktop& desktop = *XDesktop::Instance();
};

TEST_F(TwoScreens, ViewsBelongToTheScreenHoldingTheirTopLeftCorner)
{
    struct Case
    {
        int x, y;
        unsigned int index;
        XRect screen;
    } const cases[] = {
        {100, 100, 0, XRect(0, 0, 1920, 1080)},
        {1919, 1079, 0, XRect(0, 0, 1920, 1080)},
        {1920, 0, 1, XRect(1920, 0, 3200, 1024)},      // on the right one's left edge
        {2000, 1030, 0, XRect(0, 0, 1024, 768)},       // below the right screen: none
        {500, -20, 0, XRect(0, 0, 1024, 768)},         // above all screens
    };
    for (Case const& c : cases) {
        juce::Component view;
        view.setBounds(c.x, c.y, 50, 50);
        EXPECT_EQ(desktop.GetScreenRect(view), c.screen) << c.x << "," << c.y;
        EXPECT_EQ(desktop.GetScreenIndex(view), c.index) << c.x << "," << c.y;
    }
}

TEST_F(TwoScreens, ScreensByIndexFallBackToTheFirst)
{
    EXPECT_EQ(desktop.CountScreens(), 2);
    EXPECT_EQ(desktop.GetScreenRect(1u), XRect(1920, 0, 3200, 1024));
    // An index past the last screen gives the first screen's rectangle.
    EXPECT_EQ(desktop.GetScreenRect(5u), XRect(0, 0, 1920, 1080));
}

TEST(CarbonRects, EdgesAreSixteenBitsWithTheirSign)
{
    Rect mac;
    GetMacRect(mac, XRect(-10, 20, 70000, 40));
    EXPECT_EQ(mac.left, -10);
    EXPECT_EQ(mac.top, 20);
    // 70000 & 0xFFFF is 4464, which fits in a signed 16-bit edge.
    EXPECT_EQ(mac.right, static_cast<int16_t>(70000 & 0xFFFF));
    EXPECT_EQ(mac.bottom, 40);

    Rect back;
    back.top = -10;
    back.left = 5;
    back.bottom = 300;
    back.right = -2;
    XRect r;
    GetXRect(r, back);
    // Rect's top, left, bottom and right map to XRect's left 5, top -10, right -2 and bottom 300,
    // with signs kept.
    EXPECT_EQ(r, XRect(5, -10, -2, 300));
}

} // namespace
