// The text label: what it draws and in which colours, when a parameter notice repaints it,
// how a multi-line label wraps, dragging in "trackmouse" mode and the "autoshow" label.

#include "gui/controls/XText.h"

#include "ControlTestSupport.h"

#include "model/StringParam.h"
#include "tests/views/RecordingCanvas.h"

namespace {

class TextLabel : public ControlsTest
{
protected:
    // Each added label is taken out of the window and then deleted, before the base class tears
    // down.
    void TearDown() override
    {
        for (XQView* child : children) {
            window.RemoveChild(child);
            delete child;
        }
        ControlsTest::TearDown();
    }
    // The fixture takes ownership of the label and frees it in TearDown.
    XText* Add(XText* text)
    {
        window.AddChild(text);
        children.push_back(text);
        return text;
    }
    // The label's drawing calls.
    static std::vector<std::string> Drawn(XText& text)
    {
        RecordingCanvas canvas;
        text.Draw(canvas);
        // Only the DrawString calls are kept. Each one carries the rectangle, the text, the font
        // and the colour, and the tests compare all of them.
        return canvas.CallsStartingWith("DrawString");
    }

    TestWindow window{XRect(0, 0, 400, 300)};
    std::vector<XQView*> children;
};

} // namespace

TEST_F(TextLabel, DrawsItsParametersDisplayTextElseItsLabel)
{
    XParamInfo const info = ParamRecord(2, "VersionStr", kUnitsString, 0.0, 0.0, 0);
    StringParam version(&info);
    version.SetValue("1.00.a0", true);
    XText* bound = Add(new XText(XRect(485, 430, 537, 440), &version, XRGB(99, 99, 99),
                                 XFont::GetFont("arial", 11, false, false, false), kXJustifyCenter));
    XText* plain = Add(new XText(XRect(0, 0, 80, 20), "Plain"));
    // The label is drawn in its own coordinates, so the 52-by-10 frame becomes 0,0,52,10. Grey 99
    // is #ff636363.
    EXPECT_EQ((std::vector<std::string>{"DrawString 0,0,52,10 '1.00.a0' f164 #ff636363"}), Drawn(*bound));
    EXPECT_EQ(1u, Drawn(*plain).size());
    EXPECT_NE(std::string::npos, Drawn(*plain)[0].find("'Plain' f161"));
    version.SetValue("1.00.b1", true);
    // After the value changes, the next draw shows the new text.
    EXPECT_NE(std::string::npos, Drawn(*bound)[0].find("'1.00.b1'"));
}

TEST_F(TextLabel, NoticeRepaintsOnlyWhenTheShownTextChangesAndNeverWhileHidden)
{
    XParamInfo const info = ParamRecord(1, "count", kUnitsWhole, 0.0, 10.0, 11);
    FloatParam count(&info);
    XText* label = Add(new XText(XRect(10, 10, 60, 30), &count));
    Drawn(*label); // what it shows now
    RepaintRecorder* repaints = recordRepaints(window);
    // A whole-unit parameter shows 0.4 as "0", so the shown text is unchanged and nothing
    // repaints.
    count.SetValue(0.4, true); // still shows "0"
    EXPECT_TRUE(repaints->areas.empty());
    count.SetValue(2.0, true);
    ASSERT_EQ(1u, repaints->areas.size());
    // The area is in window coordinates: the frame 10,10..60,30 is 50 by 20.
    EXPECT_EQ(juce::Rectangle<int>(10, 10, 50, 20), repaints->areas[0]) << "the parent repaints the label's frame";
    label->Hide();
    repaints->areas.clear();
    count.SetValue(5.0, true);
    EXPECT_TRUE(repaints->areas.empty());
}

TEST_F(TextLabel, DisabledLabelIsDimmedOrWhenTooDarkBrightened)
{
    XParamInfo const info = StepsRecord(0.0, 1.0, 1);
    FloatParam disable(&info);
    struct Case
    {
        XRGB fore;
        char const* drawn;
    } const cases[] = {
        {XRGB(0, 0, 0), "#ff646464"},
        {XRGB(200, 100, 40), "#ff643214"},
        {XRGB(50, 250, 250, 128), "#8037ffff"}, // halved red is 25: brightened as far as white allows
    };
    for (Case const& c : cases) {
        XText* label = Add(new XText(XRect(0, 0, 80, 20), "Dim", c.fore, kXJustifyLeft));
        // The label is off while the parameter holds 0.0, its current value. Setting 1.0 switches
        // it on, and the end of the loop sets 0.0 again so the next case starts off.
        label->SetDisableParam(&disable, 0.0);
        std::vector<std::string> const drawn = Drawn(*label);
        ASSERT_EQ(1u, drawn.size());
        EXPECT_NE(std::string::npos, drawn[0].find(c.drawn)) << drawn[0];
        disable.SetValue(1.0, false);
        EXPECT_EQ(1u, Drawn(*label).size());
        EXPECT_EQ(std::string::npos, Drawn(*label)[0].find(c.drawn)) << "enabled: its own colour";
        disable.SetValue(0.0, false);
    }
}

TEST_F(TextLabel, ShadowIsDrawnFirstOnePixelRightAndDownInADarkerColour)
{
    XText* label = Add(new XText(XRect(0, 0, 80, 20), "Shadow", XRGB(100, 150, 200), kXJustifyLeft));
    XMessage desc;
    desc.AddBool("drawShadow", true);
    label->ParseDesc(desc);
    // The shadow colour is 40 % of each channel (100, 150, 200 become 40, 60, 80), and the shadow
    // is offset by one pixel to 1,1,81,21.
    EXPECT_EQ((std::vector<std::string>{"DrawString 1,1,81,21 'Shadow' f161 #ff283c50",
                                        "DrawString 0,0,80,20 'Shadow' f161 #ff6496c8"}),
              Drawn(*label));
}

TEST_F(TextLabel, MultiLineLabelWrapsAtSpacesToFitItsWidth)
{
    XText probe(XRect(0, 0, 10, 10), "");
    // The wrap widths used by the cases are measured on a label built the same way as the labels
    // under test.
    int32_t const twoWords = probe.GetMaxTextWidth("aaa aaa");
    ASSERT_GT(twoWords, 0);
    struct Case
    {
        char const* what;
        char const* text;
        int32_t width;
        char const* expected;
    } const cases[] = {
        {"the third word goes down", "aaa aaa aaa", twoWords, "aaa aaa\r\naaa"},
        {"it all fits", "aaa aaa aaa", 4 * twoWords, "aaa aaa aaa"},
        {"a word wider than the label stays", "aaaaaaaaaaaaaaaaaaaa", twoWords, "aaaaaaaaaaaaaaaaaaaa"},
        {"a line break whose line fits is kept", "aaa aaa\r\naaa aaa aaa", twoWords, "aaa aaa\r\naaa aaa\r\naaa"},
        {"doubled spaces stay inside a line", "aaa  aaa aaa", twoWords + 2 * probe.GetMaxTextWidth(" "),
         "aaa  aaa\r\naaa"},
    };
    for (Case const& c : cases) {
        XText* label = Add(new XText(XRect(0, 0, c.width, 60), ""));
        XMessage desc;
        desc.AddString("style", "multiline");
        // The "multiline" style turns wrapping on. SetLabelWrapped then stores the text with \r\n
        // at each break.
        label->ParseDesc(desc);
        label->SetLabelWrapped(c.text);
        EXPECT_STREQ(c.expected, label->GetLabel().CStr()) << c.what;
    }
    XText* single = Add(new XText(XRect(0, 0, twoWords, 20), ""));
    single->SetLabelWrapped("aaa aaa aaa");
    EXPECT_STREQ("aaa aaa aaa", single->GetLabel().CStr()) << "a single-line label is not wrapped";
}

TEST_F(TextLabel, MultiLineLabelWrapsAgainWhenShownAtANewWidth)
{
    XText probe(XRect(0, 0, 10, 10), "");
    int32_t const twoWords = probe.GetMaxTextWidth("aaa aaa");
    XText* label = Add(new XText(XRect(0, 0, 4 * twoWords, 60), ""));
    label->SetMultiline(true);
    label->SetLabelWrapped("aaa aaa aaa");
    EXPECT_STREQ("aaa aaa aaa", label->GetLabel().CStr());
    label->Hide();
    label->SetFrame(XRect(0, 0, twoWords, 60));
    // The width changes while the label is hidden. Showing it again wraps the text to the new
    // 7-letter width.
    label->Show();
    EXPECT_STREQ("aaa aaa\r\naaa", label->GetLabel().CStr());
}

TEST_F(TextLabel, MaxTextWidthIsThatOfTheWidestLine)
{
    XText label(XRect(0, 0, 10, 10), "");
    int32_t const shortWord = label.GetMaxTextWidth("aa");
    int32_t const longWord = label.GetMaxTextWidth("bbbbbb");
    EXPECT_EQ(longWord, label.GetMaxTextWidth("aa\r\nbbbbbb"));
    EXPECT_EQ(longWord, label.GetMaxTextWidth("bbbbbb\r\naa"));
    // An empty string and a null pointer both give -1.
    EXPECT_GT(label.GetMaxTextWidth("\r\naa"), shortWord) << "a leading break is measured as part of one line";
    EXPECT_EQ(-1, label.GetMaxTextWidth(""));
    EXPECT_EQ(-1, label.GetMaxTextWidth(nullptr));
}

TEST_F(TextLabel, DraggingATrackMouseLabelStepsItsParameter)
{
    struct Case
    {
        char const* what;
        XRect frame;
        uint32_t steps;
        bool shift;
        XPoint to; // from (10, 50)
        double expected;
    } const cases[] = {
        {"up 10 on one step a pixel", XRect(0, 0, 20, 100), 100, false, XPoint(10, 40), 60.0},
        {"up 10 with Shift on any parameter", XRect(0, 0, 20, 100), 1000, true, XPoint(10, 40), 60.0},
        {"tall label, diagonally", XRect(0, 0, 20, 100), 100, false, XPoint(15, 40), 55.0},
        {"tall label, sideways only", XRect(0, 0, 20, 100), 100, false, XPoint(30, 50), 50.0},
        {"wide label, diagonally", XRect(0, 0, 100, 20), 100, false, XPoint(15, 40), 60.0},
    };
    for (Case const& c : cases) {
        // steps - 1 is the maximum and 50 the default, so every case starts from the middle.
        XParamInfo const info = StepsRecord(0.0, c.steps - 1.0, c.steps, 50.0);
        FloatParam param(&info);
        // With one step a pixel, a drag 10 pixels up adds 10, giving 60. The Shift case reaches
        // the same 60 on 1000 steps.
        param.SetValue(50.0, false);
        XText* label = Add(new XText(c.frame, &param));
        XMessage desc;
        desc.AddBool("trackmouse", true);
        label->ParseDesc(desc);
        ASSERT_TRUE(label->IsEnabled());
        EXPECT_EQ(8, label->GetPartCursor(XPoint(1, 1)));
        if (c.shift)
            Hold(juce::ModifierKeys::shiftModifier);
        label->MouseDown(XPoint(10, 50), kXMouseLeft);
        label->MouseMove(c.to, kXMouseLeft);
        label->MouseUp(c.to, kXMouseLeft);
        label->MouseMove(XPoint(10, 0), kXMouseNoButtons); // after the release: nothing
        // This clears the Shift held by the previous case before the value is checked and the next
        // label is built.
        SetModifierQuery({});
        EXPECT_DOUBLE_EQ(c.expected, param.GetValue()) << c.what;
        window.RemoveChild(label);
    }
}

TEST_F(TextLabel, AutoShowLabelAppearsOnUserChangesAndHides2000TicksLater)
{
    XManualClock clock(30000000000ull);
    XScopedClock useClock(&clock);
    XParamInfo const info = StepsRecord(0.0, 10.0, 11);
    FloatParam param(&info);
    auto* label = new XText(XRect(0, 0, 80, 20), "");
    XMessage desc;
    desc.AddPointer("param", &param);
    desc.AddString("style", "autoshow");
    label->ParseDesc(desc);
    Add(label);
    // The "autoshow" style hides a label with a parameter as soon as it is attached to the window.
    EXPECT_FALSE(label->IsVisible()) << "hidden once attached";

    param.SetValue(3.0, true); // by the program: stays hidden
    EXPECT_FALSE(label->IsVisible());
    param.ReadValue(4.0, true); // by the user
    EXPECT_TRUE(label->IsVisible());
    clock.AdvanceMilliseconds(1500);
    Turn();
    // 1500 ms after the first change, a second user change restarts the 2000-tick timer. At 3000
    // ms in total the label is therefore still shown, and it hides only at 1500 + 700 = 2200 ms
    // after the restart.
    param.ReadValue(5.0, true); // the timer starts again
    clock.AdvanceMilliseconds(1500);
    Turn();
    EXPECT_TRUE(label->IsVisible());
    clock.AdvanceMilliseconds(700);
    Turn();
    EXPECT_FALSE(label->IsVisible());

    XText* unbound = Add(new XText(XRect(0, 30, 80, 50), "No parameter"));
    XMessage without;
    without.AddString("style", "autoshow");
    unbound->ParseDesc(without);
    // Without a "param" entry, "autoshow" does not take effect.
    EXPECT_FALSE(unbound->AutoShows()) << "autoshow needs a parameter";
}
