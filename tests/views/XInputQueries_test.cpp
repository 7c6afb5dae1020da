// Modifier and mouse state asked outside events, through the seams tests use in place of
// the toolkit's real-time queries.

#include "gui/views/XInputQueries.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "GuiTestEnvironment.h"
#include "NoDisplayChild.h"
#include "gui/views/XNativeWindow.h"
#include "gui/views/XQView.h"
#include "tests/platform/Eventually.h"

// The few Xlib calls the test makes, declared here: the library's header's names clash with
// the framework's.
extern "C" {
void* XOpenDisplay(char const* name);
int XCloseDisplay(void* display);
unsigned long XDefaultRootWindow(void* display);
int XWarpPointer(void* display, unsigned long from, unsigned long to, int fromX, int fromY, unsigned fromWidth,
                 unsigned fromHeight, int toX, int toY);
int XSync(void* display, int discard);
}

namespace {

class InputQueries : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetModifierQuery({});
        SetMousePositionQuery({});
    }
};

} // namespace

TEST_F(InputQueries, ModifierQueriesReadTheInjectedState)
{
    using juce::ModifierKeys;
    struct Case
    {
        int flags;
        bool alt, control, shift;
        unsigned int buttons;
    } const cases[] = {
        {0, false, false, false, 0},
        {ModifierKeys::altModifier | ModifierKeys::shiftModifier, true, false, true, 0},
        {ModifierKeys::ctrlModifier, false, true, false, 0},
        {ModifierKeys::commandModifier, false, true, false, 0},
        {ModifierKeys::leftButtonModifier, false, false, false, 1},
        {ModifierKeys::rightButtonModifier | ModifierKeys::ctrlModifier, false, true, false, 1},
    };
    for (Case const& c : cases) {
        SetModifierQuery([&c] { return ModifierKeys(c.flags); });
        EXPECT_EQ(c.alt, HasAltAsync()) << c.flags;
        EXPECT_EQ(c.control, HasControlAsync()) << c.flags;
        EXPECT_EQ(c.shift, HasShiftAsync()) << c.flags;
        EXPECT_EQ(c.buttons, GetMouseButtonsAsync()) << c.flags;
    }
}

TEST_F(InputQueries, ViewsReadTheMouseInTheirOwnCoordinates)
{
    SetMousePositionQuery([] { return XPoint{130, 245}; });
    SetModifierQuery([] { return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier); });
    XQView window(XRect{100, 200, 300, 400});
    XQView view(XRect{10, 20, 50, 60});
    window.AddChild(&view);
    XPoint where;
    unsigned int buttons = 0;
    EXPECT_EQ(1u, view.GetMouse(where, buttons));
    EXPECT_EQ((XPoint{20, 25}), where);
    window.RemoveChild(&view);
}

TEST_F(InputQueries, ToolkitQueriesAnswerWithOrWithoutADisplay)
{
    // Headless: the modifiers of the last event (none came) and the origin. The child says
    // what the queries answered; one that asked a server would find the pointer elsewhere.
    {
        NoDisplayForChildren noDisplay;
        EXPECT_EXIT(
            {
                InitMACInputSystem();
                XPoint const at = GetMousePosAsync();
                std::fprintf(stderr, "alt %d, buttons %u, at %d,%d, display %d\n", HasAltAsync() ? 1 : 0,
                             GetMouseButtonsAsync(), at.x, at.y, XHaveDisplay() ? 1 : 0);
                std::fflush(stderr);
                std::_Exit(0); // the test program's own ending is not the child's
            },
            ::testing::ExitedWithCode(0), "(^|\n)alt 0, buttons 0, at 0,0, display 0\n$");
    }
    InitMACInputSystem();
    if (!XHaveDisplay())
        GTEST_SKIP() << "no display; the case without one ran above";
    // On a display the answers come from the server: the pointer is put somewhere else
    // through a connection of the test's own, and the query follows it there.
    void* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    for (XPoint const to : {XPoint{37, 53}, XPoint{211, 149}}) {
        XWarpPointer(display, 0, XDefaultRootWindow(display), 0, 0, 0, 0, to.x, to.y);
        XSync(display, 0);
        XPoint at;
        EXPECT_TRUE(Eventually([&] { return (at = GetMousePosAsync()) == to; }))
            << "at " << at.x << "," << at.y << ", wanted " << to.x << "," << to.y;
    }
    XCloseDisplay(display);
    EXPECT_FALSE(HasAltAsync());
    EXPECT_FALSE(HasControlAsync());
    EXPECT_EQ(0u, GetMouseButtonsAsync());
}
