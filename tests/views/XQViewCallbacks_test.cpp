// The toolkit's callbacks as views see them: mouse codes and points, double clicks, wheel
// steps, keys and modifiers, size changes and the resize-mask layout, painting.

#include "gui/views/XQView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestImages.h"
#include "ViewTestApp.h"
#include "gui/views/XCursor.h"
#include "model/FloatParam.h"
#include "tests/model/ParamRecord.h"

namespace {

// An enabled view that writes down every framework call it gets, with the double-click
// flag in force.
class InputView : public XQView
{
public:
    // Defaults to a 100 by 100 frame at the origin, so test points up to 99,99 fall inside it.
    explicit InputView(XRect const& frame = XRect{0, 0, 100, 100}) : XQView(frame) {}

    // Returns the public flag so a test can switch the view off and see its events go to the
    // parent instead.
    bool IsEnabled() const override { return enabled; }
    bool MouseDown(XPoint const& p, unsigned int b) override { return note("down", p, b); }
    bool MouseMove(XPoint const& p, unsigned int b) override { return note("move", p, b); }
    bool MouseUp(XPoint const& p, unsigned int b) override { return note("up", p, b); }
    // Records the point and the whole step count the base class worked out from the toolkit's
    // wheel amount.
    bool WheelDelta(XPoint const& p, int32_t d) override
    {
        calls.push_back("wheel " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(d));
        return true;
    }
    // Records the framework key code in decimal and the modifier bits, so typing 0x11B shows up as
    // "key 283".
    bool KeyDown(XKey key, KeyModifier const& mods) override
    {
        calls.push_back("key " + std::to_string(key) + " m" + std::to_string(mods.bits));
        return true;
    }
    // Receives the width and height change since the last size, not the new size.
    void FrameSized(XPoint const& change) override
    {
        calls.push_back("sized " + std::to_string(change.x) + "," + std::to_string(change.y));
    }

    // Every recorded call in arrival order; tests compare the whole list so that missing and extra
    // calls both fail.
    std::vector<std::string> calls;
    bool enabled = true;

private:
    // Formats one mouse call as "what x,y button", writing "none" only for kXMouseNoButtons and
    // the number for any other code, even 0. It appends " double" while the static double-click
    // flag is set.
    bool note(char const* what, XPoint const& p, unsigned int b)
    {
        std::string call = std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " ";
        call += b == kXMouseNoButtons ? std::string("none") : std::to_string(static_cast<int32_t>(b));
        if (IsDoubleClick())
            call += " double";
        calls.push_back(call);
        return true;
    }
};

// Builds a toolkit mouse event at a whole-pixel point on the given component, which is both its
// event and originating component. The mouse-down point and time equal the event's own, and clicks
// sets the click count.
juce::MouseEvent mouseEvent(juce::Component& component, int x, int y, juce::ModifierKeys mods, int clicks = 1)
{
    juce::Point<float> const at(static_cast<float>(x), static_cast<float>(y));
    juce::Time const now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                            now, at, now, clicks, false);
}

// Button masks for the toolkit events; kNone has no buttons, as a plain move has.
juce::ModifierKeys const kLeft(juce::ModifierKeys::leftButtonModifier);
juce::ModifierKeys const kRight(juce::ModifierKeys::rightButtonModifier);
juce::ModifierKeys const kMiddle(juce::ModifierKeys::middleButtonModifier);
juce::ModifierKeys const kNone;

// Fixture for the tests that press buttons, so the global button state is reset after each of
// them.
class ViewCallbacks : public ViewCachesTest
{
protected:
    void TearDown() override
    {
        // Zeroed before the base TearDown so the global is clear even when a test ends with a
        // button still down.
        gMouseButtonDown = 0;
        ViewCachesTest::TearDown();
    }
};

} // namespace

// ---- Mouse ------------------------------------------------------------------------------------

TEST_F(ViewCallbacks, PressesMovesAndReleasesCarryButtonCodesInViewCoordinates)
{
    // The left press sets the global gMouseButtonDown to the left code, and the release clears it
    // back to 0; ViewCallbacks::TearDown zeroes it after every test so a press left open cannot
    // leak into the next one.
    InputView view;
    view.mouseDown(mouseEvent(view, 3, 4, kLeft));
    EXPECT_EQ(kXMouseLeft, gMouseButtonDown);
    view.mouseDrag(mouseEvent(view, 5, 6, kLeft));
    // Within the window, the release of a left press reports code 1 as well as the press.
    view.mouseUp(mouseEvent(view, 5, 6, kLeft)); // a release still names its button
    EXPECT_EQ(0u, gMouseButtonDown);
    view.mouseDown(mouseEvent(view, 7, 8, kRight));
    view.mouseUp(mouseEvent(view, 7, 8, kRight));
    view.mouseMove(mouseEvent(view, 9, 9, kNone));
    EXPECT_EQ((std::vector<std::string>{"down 3,4 1", "move 5,6 1", "up 5,6 1", "down 7,8 2", "up 7,8 2",
                                        "move 9,9 none"}),
              view.calls);
}

// A middle press is handled as a touch. While it is down, drags with other buttons are dropped,
// and the base's empty touch handlers record nothing.
TEST_F(ViewCallbacks, MiddleButtonIsATouchAndOnlyTouchMovesCountWhileItIsDown)
{
    InputView view;
    view.mouseDown(mouseEvent(view, 1, 1, kMiddle));
    EXPECT_EQ(kXMouseMiddle, gMouseButtonDown);
    view.mouseDrag(mouseEvent(view, 2, 2, kLeft)); // ignored while the touch is down
    view.mouseUp(mouseEvent(view, 2, 2, kMiddle));
    EXPECT_TRUE(view.calls.empty()); // the touch handlers of the base do nothing
    view.mouseMove(mouseEvent(view, 3, 3, kNone));
    EXPECT_EQ(std::vector<std::string>{"move 3,3 none"}, view.calls);
}

TEST_F(ViewCallbacks, SecondPressAndReleaseOfADoubleClickAreTheDoubleClick)
{
    InputView view;
    view.mouseDown(mouseEvent(view, 1, 1, kLeft, 1));
    view.mouseUp(mouseEvent(view, 1, 1, kLeft, 1));
    view.mouseDown(mouseEvent(view, 1, 1, kLeft, 2));
    view.mouseUp(mouseEvent(view, 1, 1, kLeft, 2));
    // The toolkit's separate double-click call adds no fifth entry. Only the second press and
    // release, which carry two clicks, are marked double.
    view.mouseDoubleClick(mouseEvent(view, 1, 1, kLeft, 2)); // delivers nothing more
    EXPECT_EQ((std::vector<std::string>{"down 1,1 1", "up 1,1 1", "down 1,1 1 double", "up 1,1 1 double"}),
              view.calls);
    // After the second release the static flag is clear again, so later events are not taken for
    // double clicks.
    EXPECT_FALSE(XQView::IsDoubleClick());
}

// The child sits at 10,10 in a 50 by 50 window. A release at 5,5 is inside the window and reaches
// the view as code 0. A release at x 80 is outside it, so the view gets the pressed right button,
// code 2.
TEST_F(ViewCallbacks, ReleaseThatNamesNoButtonEndsThePressOnlyOutsideTheWindow)
{
    InputView window(XRect{0, 0, 50, 50});
    InputView view(XRect{10, 10, 40, 40});
    window.AddChild(&view);
    view.mouseDown(mouseEvent(view, 5, 5, kRight));
    view.mouseUp(mouseEvent(view, 5, 5, kNone));
    view.mouseDown(mouseEvent(view, 5, 5, kRight));
    view.mouseUp(mouseEvent(view, 80, 5, kNone));
    EXPECT_EQ((std::vector<std::string>{"down 5,5 2", "up 5,5 0", "down 5,5 2", "up 80,5 2"}), view.calls);
    window.RemoveChild(&view);
}

// The disabled child's point is moved into parent coordinates by adding the child's origin, so 1,2
// becomes 21,32.
TEST_F(ViewCallbacks, DisabledViewHandsItsEventsToItsParentComponent)
{
    InputView parent;
    InputView child(XRect{20, 30, 60, 70});
    parent.AddChild(&child);
    child.enabled = false;
    child.mouseDown(mouseEvent(child, 1, 2, kLeft));
    child.mouseUp(mouseEvent(child, 1, 2, kLeft));
    EXPECT_TRUE(child.calls.empty());
    EXPECT_EQ((std::vector<std::string>{"down 21,32 1", "up 21,32 1"}), parent.calls);
    parent.RemoveChild(&child);

    // With no parent left, a disabled view's press goes nowhere and nothing throws.
    child.mouseDown(mouseEvent(child, 1, 2, kLeft)); // no parent: dropped
    EXPECT_TRUE(child.calls.empty());
}

TEST_F(ViewCallbacks, PressesAreIgnoredWhileTheBusyCursorShows)
{
    InputView view;
    XCursor::s_IsBusyCursorVisible = true;
    view.mouseDown(mouseEvent(view, 1, 1, kLeft));
    EXPECT_TRUE(view.calls.empty());
}

// A view that is switched off still gets wheel steps, as the enabled flag below shows.
TEST_F(ViewCallbacks, WheelMovesInWholeStepsAwayFromZeroEvenWhenDisabled)
{
    struct Case
    {
        float amount;
        int32_t steps;
    } const cases[] = {{0.25f, 1}, {-0.25f, -1}, {50.0f / 256.0f, 1}, {1.5f, 2}, {-1.5f, -2}, {0.0f, 0}};
    InputView view;
    view.enabled = false;
    for (Case const& c : cases) {
        view.calls.clear();
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = c.amount;
        view.mouseWheelMove(mouseEvent(view, 4, 4, kNone), wheel);
        // Exactly one call per wheel event; ASSERT stops the loop before reading calls[0] from an
        // empty list.
        ASSERT_EQ(1u, view.calls.size());
        EXPECT_EQ("wheel 4,4 " + std::to_string(c.steps), view.calls[0]) << c.amount;
    }
}

// ---- Keys -------------------------------------------------------------------------------------

TEST(ViewKeys, ToolkitKeysBecomeFrameworkCodes)
{
    struct Case
    {
        juce::KeyPress key;
        unsigned char code;
    } const cases[] = {
        {juce::KeyPress('Q'), 'q'},
        {juce::KeyPress('q'), 'q'},
        {juce::KeyPress('5'), '5'},
        {juce::KeyPress(juce::KeyPress::F2Key), 16},
        {juce::KeyPress(juce::KeyPress::F12Key), 26},
        {juce::KeyPress(juce::KeyPress::returnKey), 10},
        {juce::KeyPress(juce::KeyPress::escapeKey), 27},
        {juce::KeyPress(juce::KeyPress::spaceKey), 32},
        {juce::KeyPress(juce::KeyPress::backspaceKey), 8},
        {juce::KeyPress(juce::KeyPress::deleteKey), 127},
        {juce::KeyPress(juce::KeyPress::insertKey), 5},
        {juce::KeyPress(juce::KeyPress::homeKey), 1},
        {juce::KeyPress(juce::KeyPress::endKey), 4},
        {juce::KeyPress(juce::KeyPress::pageUpKey), 11},
        {juce::KeyPress(juce::KeyPress::pageDownKey), 12},
        {juce::KeyPress(juce::KeyPress::leftKey), 28},
        {juce::KeyPress(juce::KeyPress::rightKey), 29},
        {juce::KeyPress(juce::KeyPress::upKey), 30},
        {juce::KeyPress(juce::KeyPress::downKey), 31},
    };
    // The key's text description is streamed on failure to name the case that broke.
    for (Case const& c : cases)
        EXPECT_EQ(c.code, GetXKeyFromJUCE(c.key)) << c.key.getTextDescription();
}

TEST(ViewKeys, ModifiersSetBothBitsOfTheirGroupAndCapsLockCountsAsShift)
{
    using juce::ModifierKeys;
    KeyModifier mods{0xFFFFFFFFu}; // replaced whole
    // Ctrl and Alt each set both bits of their own group, giving 12 | 48 = 60, and the old
    // all-ones value leaves no trace.
    GetKeyModifiers(mods, juce::KeyPress('a', ModifierKeys::ctrlModifier | ModifierKeys::altModifier, 0));
    EXPECT_EQ(12u | 48u, mods.bits);
    GetKeyModifiers(mods, juce::KeyPress('a', ModifierKeys::shiftModifier, 0));
    EXPECT_EQ(3u, mods.bits);

    // A parameter registered under "keyboard\\caps" is what GetKeyModifiers reads as the caps lock
    // state.
    XParamInfo info = ParamRecord(1, "caps", 2, 0.0, 1.0, 2);
    {
        FloatParam caps(&info);
        ASSERT_TRUE(caps.Register("keyboard\\caps"));
        // With caps set to 1, a key with no modifiers gets the shift bits, 3.
        caps.SetValue(1.0, false);
        GetKeyModifiers(mods, juce::KeyPress('a'));
        EXPECT_EQ(3u, mods.bits);
        caps.SetValue(0.0, false);
        GetKeyModifiers(mods, juce::KeyPress('a'));
        EXPECT_EQ(0u, mods.bits);
        // Left at 1 before the scope ends, so the 0 below comes from the parameter being destroyed
        // and not from its value.
        caps.SetValue(1.0, false);
    }
    GetKeyModifiers(mods, juce::KeyPress('a')); // the keyboard's parameter is gone
    EXPECT_EQ(0u, mods.bits);
}

// A character beyond ASCII keeps its whole code: cut to its low byte, "ě" (U+011B) was
// Escape and "ĉ" (U+0109) Tab. A key that is neither named nor types anything (the
// toolkit's F13 and on) reaches no view.
TEST_F(ViewCallbacks, TypedCharactersBeyondAsciiKeepTheirWholeCode)
{
    struct Case
    {
        juce::KeyPress key;
        uint32_t code;
    } const cases[] = {
        {juce::KeyPress(0x11B, {}, 0x11B), 0x11B},      {juce::KeyPress(0x109, {}, 0x109), 0x109},
        {juce::KeyPress(0xE9, {}, 0xE9), 0xE9},         {juce::KeyPress(0xC4, {}, 0xC4), 0xC4},
        {juce::KeyPress(0x20AC, {}, 0x20AC), 0x20AC},   {juce::KeyPress(0x1F600, {}, 0x1F600), 0x1F600},
        {juce::KeyPress(0x10A, {}, 0x10A), 0x10A},      {juce::KeyPress(juce::KeyPress::F13Key), 0},
    };
    // Failures print the toolkit key code in hex to match the table.
    for (Case const& c : cases)
        EXPECT_EQ(c.code, GetXKeyFromJUCE(c.key)) << std::hex << c.key.getKeyCode();

    InputView window;
    InputView child(XRect{0, 0, 10, 10});
    window.AddChild(&child);
    // 0x11B is passed on whole, and the window logs it as decimal 283.
    EXPECT_TRUE(child.keyPressed(juce::KeyPress(0x11B, {}, 0x11B)));
    // F13 maps to 0. keyPressed returns false so the toolkit can handle it, and no view records a
    // call.
    EXPECT_FALSE(child.keyPressed(juce::KeyPress(juce::KeyPress::F13Key))) << "left to the toolkit";
    EXPECT_EQ(std::vector<std::string>{"key 283 m0"}, window.calls);
    window.RemoveChild(&child);
}

TEST_F(ViewCallbacks, KeyGoesToTheTopLevelView)
{
    InputView window;
    InputView child(XRect{0, 0, 10, 10});
    window.AddChild(&child);
    // Shift plus 'A' reaches the top-level view as 'a' (97) with shift bits 3, and the child that
    // got the key records nothing.
    EXPECT_TRUE(child.keyPressed(juce::KeyPress('A', juce::ModifierKeys::shiftModifier, 'A')));
    EXPECT_EQ(std::vector<std::string>{"key 97 m3"}, window.calls);
    EXPECT_TRUE(child.calls.empty());
    window.RemoveChild(&child);
}

// ---- Size -------------------------------------------------------------------------------------

TEST_F(ViewCallbacks, ResizeReportsTheChangeSinceTheLastSize)
{
    InputView view(XRect{0, 0, 0, 0});
    // From an empty frame, the change is the full new size, 30,20.
    view.setSize(30, 20); // the first size after an empty frame is all change
    view.setSize(35, 20);
    // Setting the same size again adds no call, and moving the view without resizing adds none
    // either.
    view.setSize(35, 20);
    view.setTopLeftPosition(5, 5);
    EXPECT_EQ((std::vector<std::string>{"sized 30,20", "sized 5,0"}), view.calls);
}

// Each case builds a fresh parent and child so no earlier resize carries into the next one.
TEST_F(ViewCallbacks, ChildrenFollowTheirParentsSizeByTheirResizeMask)
{
    struct Case
    {
        char const* what;
        int32_t mask;
        XRect frame;
        int oldWidth, oldHeight, newWidth, newHeight;
        XRect expected;
    } const cases[] = {
        {"left top keeps its place", 5, XRect{10, 10, 30, 30}, 100, 100, 120, 140, XRect{10, 10, 30, 30}},
        {"right bottom follows", 10, XRect{10, 10, 30, 30}, 100, 100, 120, 140, XRect{30, 50, 50, 70}},
        {"all stretches", 15, XRect{10, 10, 30, 30}, 100, 100, 120, 140, XRect{10, 10, 50, 70}},
        {"centred moves by half", 16, XRect{10, 10, 30, 30}, 100, 100, 201, 100, XRect{60, 10, 80, 30}},
        {"centred stops at the left", 16, XRect{10, 10, 30, 30}, 100, 100, 10, 100, XRect{0, 10, 15, 30}},
        {"centred with left", 17, XRect{10, 10, 30, 30}, 100, 100, 120, 100, XRect{10, 10, 40, 30}},
        {"centred with right", 18, XRect{10, 10, 30, 30}, 100, 100, 120, 100, XRect{20, 10, 50, 30}},
        {"centred with both edges stretches", 19, XRect{10, 10, 30, 30}, 100, 100, 120, 100, XRect{10, 10, 50, 30}},
        {"vertically centred", 32, XRect{10, 10, 30, 30}, 100, 100, 100, 150, XRect{10, 35, 30, 55}},
    };
    for (Case const& c : cases) {
        XQView parent(XRect{0, 0, c.oldWidth, c.oldHeight});
        XQView child(c.frame);
        child.SetResizeMask(c.mask);
        parent.AddChild(&child);
        parent.setSize(c.newWidth, c.newHeight);
        EXPECT_EQ(c.expected, child.GetFrame()) << c.what;
        parent.RemoveChild(&child);
    }
}

// The first size given to an empty parent is only recorded, so the child keeps its frame even with
// kXResizeAll. The next change of 10 then stretches the child's right edge from 30 to 40.
TEST_F(ViewCallbacks, FirstParentSizeAfterAnEmptyParentOnlyRecordsIt)
{
    XQView parent(XRect{0, 0, 0, 0});
    XQView child(XRect{10, 10, 30, 30});
    child.SetResizeMask(kXResizeAll);
    parent.AddChild(&child);
    parent.setSize(100, 100);
    EXPECT_EQ((XRect{10, 10, 30, 30}), child.GetFrame());
    parent.setSize(110, 100);
    EXPECT_EQ((XRect{10, 10, 40, 30}), child.GetFrame());
    parent.RemoveChild(&child);
}

TEST_F(ViewCallbacks, JoiningAParentNamesTheComponentAfterTheView)
{
    XQView parent;
    XQView child;
    child.SetName("Volume");
    parent.AddChild(&child);
    EXPECT_EQ(juce::String("Volume"), child.getName());
    parent.RemoveChild(&child);
}

// ---- Painting ---------------------------------------------------------------------------------

TEST_F(ViewCallbacks, PaintDrawsEachViewThroughACanvas)
{
    // Each view takes its background from s_LastBackColor when it is built, so the colour is set
    // before each constructor.
    XQView::s_LastBackColor = XRGB{40, 44, 52, 255};
    XQView window(XRect{0, 0, 120, 80});
    XQView::s_LastBackColor = XRGB{97, 175, 239, 255};
    XQView panel(XRect{20, 20, 100, 60});
    XQView::s_LastBackColor = gBlackRGB;
    XQView hole(XRect{40, 30, 60, 50});
    // The transparent hole paints no background, so the panel's colour shows through it.
    hole.SetTransparent(true);
    window.AddChild(&panel);
    panel.AddChild(&hole);

    // Cleared to transparent before painting, so every checked pixel comes from a view and not
    // from leftover data.
    juce::Image image(juce::Image::ARGB, 120, 80, true);
    {
        // The Graphics is scoped so it is destroyed before the image is saved and read.
        juce::Graphics g(image);
        window.paintEntireComponent(g, true);
    }
    SaveTestImage(image, "view_tree_paint");
    EXPECT_EQ(0xff282c34u, PixelAt(image, 5, 5));   // the window's background
    EXPECT_EQ(0xff61afefu, PixelAt(image, 25, 25)); // the panel over it
    EXPECT_EQ(0xff61afefu, PixelAt(image, 65, 45)); // seen through the transparent view
    // 110,70 lies outside the panel, which ends at 100,60, so only the window shows there.
    EXPECT_EQ(0xff282c34u, PixelAt(image, 110, 70));
    panel.RemoveChild(&hole);
    window.RemoveChild(&panel);
}
