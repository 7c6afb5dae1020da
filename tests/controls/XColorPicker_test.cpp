// The colour swatch: the colour a value shows, what a click does when enabled, disabled,
// with no colour dialog and with a colour chosen in the toolkit's colour selector (run
// through the framework's modal step, with no display), and how it is drawn.

#include "gui/controls/XColorPicker.h"

#include "ControlTestSupport.h"
#include "tests/views/RecordingCanvas.h"
#include "tests/views/TestImages.h"

#include "gui/views/XColorDialog.h"
#include "gui/views/XGuiModule.h"
#include "gui/views/XQViewFactory.h"

namespace {

int gDialogs = 0;
bool noDialog(XRGB&)
{
    ++gDialogs;
    return false;
}

// The toolkit's dialog, as a component of no window; what the user does in it was posted
// before it opened.
bool headlessDialog(XRGB& colour)
{
    ++gDialogs;
    return RunColorDialog(colour, false);
}

class ColorPicker : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        gDialogs = 0;
    }
    void TearDown() override
    {
        SetColorDialogRunner(nullptr);
        if (m_Picker != nullptr)
            m_Window.RemoveChild(m_Picker);
        delete m_Picker;
        ControlsTest::TearDown();
    }
    XColorPicker& Make()
    {
        m_Picker = new XColorPicker;
        m_Picker->SetFrame(XRect(10, 10, 40, 30));
        m_Window.AddChild(m_Picker);
        return *m_Picker;
    }

    TestWindow m_Window{XRect(0, 0, 100, 60)};
    XColorPicker* m_Picker = nullptr;
};

// Answers the open colour dialog once it is up: picks the colour and presses the button.
void AnswerDialog(XRGB colour, bool ok)
{
    juce::MessageManager::callAsync([colour, ok] {
        auto* panel = dynamic_cast<XColorDialogPanel*>(juce::Component::getCurrentlyModalComponent());
        ASSERT_NE(nullptr, panel);
        panel->Selector().setCurrentColour(toJUCEColour(colour), juce::dontSendNotification);
        (ok ? panel->OkButton() : panel->CancelButton()).onClick();
    });
}

} // namespace

TEST_F(ColorPicker, ValueShowsItsLowThreeBytesAsTheColour)
{
    XColorPicker& picker = Make();
    struct Case
    {
        uint32_t value;
        XRGB colour;
    } const cases[] = {
        {0x00336699u, XRGB(153, 102, 51, 255)},
        {0xFF336699u, XRGB(153, 102, 51, 255)}, // the top byte means nothing
        {0x00FFFFFFu, XRGB(255, 255, 255, 255)},
    };
    for (Case const& c : cases) {
        picker.SetValue(c.value);
        EXPECT_EQ(c.colour, picker.GetTemplateForeColor()) << std::hex << c.value;
        EXPECT_EQ(c.value, picker.GetValue());
    }
    RecordingCanvas canvas;
    picker.Draw(canvas);
    EXPECT_EQ((std::vector<std::string>{"FillRect 0,0,30,20 #ffffffff", "FrameRect 0,0,30,20 #ff000000"}),
              canvas.calls);

    VelGui_Init();
    std::unique_ptr<XQView> made(XQViewFactory::CreateView("colorpicker"));
    EXPECT_NE(nullptr, dynamic_cast<XColorPicker*>(made.get()));
}

TEST_F(ColorPicker, BoundPickerCountsTheParametersSteps)
{
    XParamInfo const info = StepsRecord(0.0, 9.0, 10);
    FloatParam param(&info);
    XColorPicker& picker = Make();
    EXPECT_EQ(100u, picker.GetControlPixelSize());
    picker.SetParam(&param);
    EXPECT_EQ(10u, picker.GetControlPixelSize());
    param.SetValue(3.0, true);
    EXPECT_EQ(3u, picker.GetValue());
}

TEST_F(ColorPicker, ClickWithoutADialogOnlyTakesTheFocus)
{
    SetColorDialogRunner(noDialog);
    XColorPicker& picker = Make();
    picker.SetValue(0x336699u);
    EXPECT_TRUE(picker.MouseDown(XPoint(3, 3), kXMouseLeft));
    EXPECT_EQ(1, gDialogs);
    EXPECT_EQ(0x336699u, picker.GetValue());
    EXPECT_EQ(XRGB(153, 102, 51, 255), picker.GetTemplateForeColor());
    EXPECT_EQ(&picker, m_Window.GetFocusChild());

    // Without a screen the toolkit's own dialog shows nothing and says so (with one it
    // would wait for a person).
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr) {
        SetColorDialogRunner(nullptr);
        XRGB colour(1, 2, 3, 255);
        EXPECT_EQ(0, NativeColorPickerDialog(colour));
        EXPECT_EQ(XRGB(1, 2, 3, 255), colour);
    }
}

TEST_F(ColorPicker, DisabledPickerOpensNoDialogAndTakesNoFocus)
{
    SetColorDialogRunner(noDialog);
    XColorPicker& picker = Make();
    picker.SetEnable(false);
    picker.MouseDown(XPoint(3, 3), kXMouseLeft);
    EXPECT_EQ(0, gDialogs);
    EXPECT_EQ(nullptr, m_Window.GetFocusChild());
}

TEST_F(ColorPicker, ColourChosenInTheSelectorBecomesTheValueAndIsSent)
{
    SetColorDialogRunner(headlessDialog);
    MessageCatcher catcher;
    XColorPicker& picker = Make();
    picker.SetMessage(new XMessage(4711));
    picker.SetTarget(&catcher, nullptr);
    picker.SetValue(0x336699u);

    AnswerDialog(XRGB(10, 200, 30, 255), false);
    picker.MouseDown(XPoint(3, 3), kXMouseLeft);
    EXPECT_EQ(0x336699u, picker.GetValue()) << "cancelled";

    AnswerDialog(XRGB(10, 200, 30, 255), true);
    picker.MouseDown(XPoint(3, 3), kXMouseLeft);
    EXPECT_EQ(2, gDialogs);
    EXPECT_EQ(0x1EC80Au, picker.GetValue());
    EXPECT_EQ(XRGB(10, 200, 30, 255), picker.GetTemplateForeColor());
    Turn();
    ASSERT_EQ(1u, catcher.messages.size());
    EXPECT_EQ(4711u, catcher.messages[0].GetCode());
    EXPECT_EQ(0x1EC80A, catcher.messages[0].GetInt32("value"));
}

TEST_F(ColorPicker, DialogOffersTheColourItWasGiven)
{
    XColorDialogPanel panel(XRGB(47, 111, 219, 128));
    EXPECT_EQ(XRGB(47, 111, 219, 255), panel.GetColour()) << "opaque: the value has no alpha";
    EXPECT_TRUE(panel.OkButton().isVisible());
    EXPECT_TRUE(panel.CancelButton().getBounds().getRight() < panel.OkButton().getX());
}

namespace {

class SkinnedColorDialog : public SkinnedControlsTest
{
};

} // namespace

// As a program shows it, with the framework's skin and its style: the skin's light look,
// not the toolkit's dark grey.
TEST_F(SkinnedColorDialog, WearsTheSkinsLightLook)
{
    XColorDialogPanel panel(XRGB(47, 111, 219, 128));
    juce::Image const shot = panel.createComponentSnapshot(panel.getLocalBounds());
    SaveTestImage(shot, "colour_dialog");
    EXPECT_EQ(toJUCEColour(SkinColor("windowBackground")), shot.getPixelAt(3, shot.getHeight() - 3));
    juce::Rectangle<int> const ok = panel.OkButton().getBounds();
    EXPECT_GT(shot.getPixelAt(ok.getX() + 4, ok.getCentreY()).getBrightness(), 0.8f) << "a light button face";
}
