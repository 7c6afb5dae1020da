// Modifier and mouse state asked outside events, through the seams tests use in place of
// the toolkit's real-time queries.

#include "gui/views/XInputQueries.h"

#include <gtest/gtest.h>

#include "GuiTestEnvironment.h"
#include "gui/views/XQView.h"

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
    InitMACInputSystem();
    HasAltAsync();
    GetMouseButtonsAsync();
    GetMousePosAsync();
}
