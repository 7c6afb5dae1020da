// The close box, the minimise and maximise buttons and the toggle switch: what each sends,
// and the colours the close box takes from the skin.

#include "gui/controls/XWindowButtons.h"

#include "ControlTestSupport.h"

#include "gui/controls/XCheckBox.h"
#include "gui/controls/XText.h"
#include "gui/views/XGuiModule.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XQViewFactory.h"

namespace {

// A window that keeps the messages it is sent and counts the clicks of its buttons.
class RecordingWindow : public TestWindow
{
public:
    RecordingWindow() : TestWindow(XRect(0, 0, 200, 100)) {}
    // Keeps a copy of each message rather than the pointer, so the tests can read its code and
    // fields after the call returns.
    void ReceiveMessage(XMessage* message) override { messages.push_back(*message); }
    // Connected to the maximize button's clickSignal; it only counts calls and posts nothing, so
    // `messages` stays empty when maximising.
    void Maximize() { ++maximizes; }

    std::vector<XMessage> messages;
    int maximizes = 0;
};

class WindowButtons : public ControlsTest
{
protected:
    // Each child added through Add is taken out of the window before it is deleted, so the window
    // never holds a deleted view; the base TearDown runs last.
    void TearDown() override
    {
        for (XQView* child : children) {
            window.RemoveChild(child);
            delete child;
        }
        ControlsTest::TearDown();
    }
    // The default frame is a 20 by 20 box near the top-right corner of the 200 by 100 window; the
    // button is also recorded for TearDown to remove and delete.
    template <class B>
    B* Add(B* button, XRect const& frame = XRect(170, 4, 190, 24))
    {
        button->SetFrame(frame);
        window.AddChild(button);
        children.push_back(button);
        return button;
    }

    RecordingWindow window;
    std::vector<XQView*> children;
};

// In the button's own coordinates (5,5) lies inside the 20 by 20 box, while (500,500) lies beyond
// both the button and the window.
XPoint const kInside(5, 5);
XPoint const kOutside(500, 500);

} // namespace

// A press taken back by releasing outside sends nothing. A press and release inside sends one
// close request that names the box as "source" and has a "value" of 0.
TEST_F(WindowButtons, CloseBoxAsksItsWindowToCloseOnAReleaseInside)
{
    XCloseBox* close = Add(new XCloseBox);
    EXPECT_STREQ("closeBox", close->GetName());
    close->MouseDown(kInside, kXMouseLeft);
    close->MouseUp(kOutside, kXMouseLeft);
    Turn();
    EXPECT_TRUE(window.messages.empty()) << "let go outside: nothing";
    close->MouseDown(kInside, kXMouseLeft);
    close->MouseUp(kInside, kXMouseLeft);
    Turn();
    ASSERT_EQ(1u, window.messages.size());
    EXPECT_EQ(kXMsgCloseRequested, window.messages[0].GetCode());
    EXPECT_EQ(static_cast<XHandler*>(close), window.messages[0].GetPointer("source"));
    EXPECT_EQ(0, window.messages[0].GetInt32("value"));
}

// The description asks for message 777 and gives a parameter; the box keeps the code but ends up
// with no parameter at all.
TEST_F(WindowButtons, DescribedCloseBoxKeepsItsOwnMessageAndDropsAnyParameter)
{
    XParamInfo const info = StepsRecord(0.0, 1.0, 1);
    FloatParam param(&info);
    auto* close = new XCloseBox;
    XMessage desc;
    desc.AddInt32("message", 777);
    desc.AddPointer("param", &param);
    close->ParseDesc(desc);
    close->SetTarget(&window, nullptr);
    Add(close);
    EXPECT_EQ(nullptr, close->GetParam());
    close->MouseDown(kInside, kXMouseLeft);
    close->MouseUp(kInside, kXMouseLeft);
    Turn();
    ASSERT_EQ(1u, window.messages.size());
    EXPECT_EQ(777u, window.messages[0].GetCode());
}

// With no "closeButtonDim" or "closeButtonLit" in the dictionary, a close box has a plain
// XButton's colours. `skinned` is built after both entries are set and takes them.
TEST_F(WindowButtons, CloseBoxTakesTheSkinsCloseColoursWhenThereAreAny)
{
    XCloseBox plain;
    XButton button;
    EXPECT_EQ(button.GetDimColor(), plain.GetDimColor());
    EXPECT_EQ(button.GetLitColor(), plain.GetLitColor());
    XColorDictionary::s_GlobalColorDictionary.SetColor("closeButtonDim", XRGB(236, 95, 87));
    XColorDictionary::s_GlobalColorDictionary.SetColor("closeButtonLit", XRGB(200, 66, 58));
    XCloseBox skinned;
    EXPECT_EQ(XRGB(236, 95, 87), skinned.GetDimColor());
    EXPECT_EQ(XRGB(200, 66, 58), skinned.GetLitColor());
}

// The button is lit while pressed and unlit again after a release outside. Only a release inside
// fires clickSignal, and it does so at once, before any Turn.
TEST_F(WindowButtons, MaximizeClickReachesTheWindowOnlyWhenLetGoInside)
{
    XMaximizeButton* maximize = Add(new XMaximizeButton);
    maximize->clickSignal.connect(&window, &RecordingWindow::Maximize);
    maximize->MouseDown(kInside, kXMouseLeft);
    EXPECT_TRUE(maximize->IsLit(maximize->GetValue()));
    maximize->MouseUp(kOutside, kXMouseLeft);
    EXPECT_EQ(0, window.maximizes) << "a press taken back does nothing";
    EXPECT_FALSE(maximize->IsLit(maximize->GetValue()));
    maximize->MouseDown(kInside, kXMouseLeft);
    maximize->MouseUp(kInside, kXMouseLeft);
    EXPECT_EQ(1, window.maximizes);
    Turn();
    EXPECT_TRUE(window.messages.empty()) << "it invokes nothing";
}

// The buttons of a window that draws its own frame come from the controls' own start-up,
// which every case of this file runs: no stand-in.
TEST_F(WindowButtons, DrawnFrameWindowsGetWorkingTitleBarButtonsFromTheControls)
{
    XQPopupWindow popup(nullptr, XRect(40, 40, 340, 240), "Settings", 0);
    popup.SetName("TitleButtons");
    popup.GetWindowStyle().saveWindowPos = false;
    popup.GetWindowStyle().hasMinimize = true;
    popup.GetWindowStyle().hasMaximize = true;
    popup.Initialize();
    popup.Show();
    // Each title-bar button must be of the controls' own type, and the close box's parent is the
    // popup itself.
    auto* close = dynamic_cast<XCloseBox*>(popup.GetCloseButton());
    auto* maximize = dynamic_cast<XMaximizeButton*>(popup.GetMaximizeButton());
    auto* minimize = dynamic_cast<XMinimizeButton*>(popup.GetMinimizeButton());
    ASSERT_NE(nullptr, close);
    ASSERT_NE(nullptr, maximize);
    ASSERT_NE(nullptr, minimize);
    EXPECT_EQ(&popup, close->getParentComponent());

    if (popup.getPeer() != nullptr) {
        // On a display the clicks reach the window's own Maximize. (Minimising needs a
        // window manager, which the test display lacks; the button is joined the same way.)
        maximize->MouseDown(kInside, kXMouseLeft);
        maximize->MouseUp(kInside, kXMouseLeft);
        EXPECT_TRUE(popup.isFullScreen());
        maximize->MouseDown(kInside, kXMouseLeft);
        maximize->MouseUp(kInside, kXMouseLeft);
        EXPECT_FALSE(popup.isFullScreen());
    }

    // The popup is not the main window, so the close box's request hides it once the request is
    // handled.
    close->MouseDown(kInside, kXMouseLeft);
    close->MouseUp(kInside, kXMouseLeft);
    Turn();
    EXPECT_FALSE(popup.IsVisible()) << "the close box closes a window that is not the main one";
}

TEST_F(WindowButtons, ToggleSwitchSendsItsMessageAtThePressAndAgainAtTheRelease)
{
    // The clock stands still until advanced. The 450 ms step gives a repeating button time to
    // repeat, yet the switch, though described with "repeatClick", sends nothing more.
    XManualClock clock(21000000000ull);
    XScopedClock useClock(&clock);
    XToggleSwitch* toggle = Add(new XToggleSwitch);
    XMessage desc;
    desc.AddInt32("message", 888);
    desc.AddString("style", "repeatClick");
    toggle->ParseDesc(desc);
    toggle->SetTarget(&window, nullptr);
    // The left button is reported held with the pointer at (175,10), inside the default frame
    // (170,4)-(190,24). Only the switch's own rule keeps it from repeating.
    Hold(juce::ModifierKeys::leftButtonModifier);
    SetMousePositionQuery([] { return XPoint(175, 10); });

    toggle->MouseDown(kInside, kXMouseLeft);
    Turn();
    ASSERT_EQ(1u, window.messages.size());
    EXPECT_EQ(1, window.messages[0].GetInt32("value"));
    EXPECT_TRUE(window.messages[0].GetBool("isDown"));
    clock.AdvanceMilliseconds(450);
    Turn();
    EXPECT_EQ(1u, window.messages.size()) << "a toggle switch never repeats";
    toggle->MouseUp(kInside, kXMouseLeft);
    Turn();
    ASSERT_EQ(2u, window.messages.size());
    EXPECT_EQ(0, window.messages[1].GetInt32("value"));
    // The release message carries value 0 and no "isDown" field at all, so FindBool returns an
    // error rather than false.
    bool isDown = false;
    EXPECT_NE(kXNoErr, window.messages[1].FindBool("isDown", &isDown));
}

// "Button" must give an XButton that is not a checkbox, while "switch" only has to be some
// XButton.
TEST_F(WindowButtons, FactoryMakesTheControlsTypes)
{
    VelGui_Init();
    struct Case
    {
        char const* type;
        bool (*is)(XQView*);
    } const cases[] = {
        {"checkbox", [](XQView* v) { return dynamic_cast<XCheckBox*>(v) != nullptr; }},
        {"Button", [](XQView* v) { return dynamic_cast<XButton*>(v) != nullptr && !dynamic_cast<XCheckBox*>(v); }},
        {"switch", [](XQView* v) { return dynamic_cast<XButton*>(v) != nullptr; }},
        {"text", [](XQView* v) { return dynamic_cast<XText*>(v) != nullptr; }},
        {"closebox", [](XQView* v) { return dynamic_cast<XCloseBox*>(v) != nullptr; }},
        {"toggleswitch", [](XQView* v) { return dynamic_cast<XToggleSwitch*>(v) != nullptr; }},
    };
    for (Case const& c : cases) {
        // If CreateView returns null, the dynamic_cast in the check also gives null, so the case
        // fails instead of crashing.
        std::unique_ptr<XQView> view(XQViewFactory::CreateView(c.type));
        EXPECT_TRUE(c.is(view.get())) << c.type;
    }
}
