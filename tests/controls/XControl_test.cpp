// The control base: how a parameter's value becomes a control value and back, the disable
// parameter, the description keys, the wheel and Ctrl-click, the invoke message and the
// parameter notices.

#include "gui/controls/XControl.h"

#include "ControlTestSupport.h"

#include "model/XParamRegistry.h"
#include "runtime/XApplication.h"

namespace {

class ControlBase : public ControlsTest
{
};

// A control whose frame is w x h, on the parameter when one is given.
std::unique_ptr<XControl> control(int32_t w, int32_t h, XParam* param = nullptr)
{
    // Each call builds a new control at the origin. When a parameter is given, the control is
    // bound to it from the start, so it already shows that parameter's value.
    return std::make_unique<XControl>(XRect(0, 0, w, h), "ctl", param);
}

} // namespace

// The control value is the step index times the pixel size over the step count, with the fraction
// dropped. The pixel size is the longer side of the frame. For example, step 10 of 11 on 100
// pixels is 1000 / 11 = 90.9, which gives 90. On a 10 x 200 frame, 2000 / 11 gives 181.
TEST_F(ControlBase, ControlValueIsTheParameterStepScaledToThePixelSize)
{
    struct Case
    {
        char const* what;
        int32_t width;
        int32_t height;
        uint32_t steps;
        double value; // with range 0 .. steps - 1, the step index
        uint32_t expected;
    } const cases[] = {
        {"last of 11 steps on 100 pixels", 100, 10, 11, 10.0, 90},
        {"middle step", 100, 10, 11, 5.0, 45},
        {"first step", 100, 10, 11, 0.0, 0},
        {"taller than wide: the height counts", 10, 200, 11, 10.0, 181},
        {"steps equal pixels", 50, 50, 50, 7.0, 7},
        {"no steps: nothing to divide by", 100, 10, 0, 0.0, 0},
        {"no pixels", 0, 0, 11, 10.0, 0},
    };
    for (Case const& c : cases) {
        // The upper bound is steps - 1, so the value set below is the step index itself. With zero
        // or one step the upper bound stays at 1.
        XParamInfo const info = StepsRecord(0.0, c.steps > 1 ? c.steps - 1.0 : 1.0, c.steps);
        FloatParam param(&info);
        param.SetValue(c.value, false);
        auto ctl = control(c.width, c.height, &param);
        // ParamToControlValue computes the mapping directly. GetValue shows that binding in the
        // constructor already pushed the same result into the control.
        EXPECT_EQ(c.expected, ctl->ParamToControlValue(&param)) << c.what;
        EXPECT_EQ(c.expected, ctl->GetValue()) << c.what << ": bound with an immediate notice";
    }
}

// Both SetValue and ReadValue with notice true reach the bound control. Step 3 shows as 300 / 11 =
// 27 and step 4 as 36. Unbinding resets the value to 0 and drops the control from the parameter's
// watchers, so later changes are not seen.
TEST_F(ControlBase, ValueFollowsEveryChangeOfTheBoundParameterUntilUnbound)
{
    XParamInfo const info = StepsRecord(0.0, 10.0, 11);
    FloatParam param(&info);
    auto ctl = control(100, 10, &param);
    param.SetValue(3.0, true);
    EXPECT_EQ(27u, ctl->GetValue());
    param.ReadValue(4.0, true); // as user input
    EXPECT_EQ(36u, ctl->GetValue());

    ctl->SetParam(nullptr);
    EXPECT_EQ(0u, ctl->GetValue());
    EXPECT_EQ(0, param.CountWatchers());
    param.SetValue(9.0, true);
    EXPECT_EQ(0u, ctl->GetValue());
}

// The disable parameter holds 0, which is its disabling value, so the control starts disabled.
// Destroying both parameters must clear both pointers in the control, zero its value and enable it
// again.
TEST_F(ControlBase, ParameterThatGoesAwayIsForgotten)
{
    XParamInfo const info = StepsRecord(0.0, 10.0, 11);
    auto param = std::make_unique<FloatParam>(&info);
    auto disable = std::make_unique<FloatParam>(&info);
    param->SetValue(10.0, false);
    auto ctl = control(100, 10, param.get());
    ctl->SetDisableParam(disable.get(), 0.0);
    EXPECT_FALSE(ctl->IsEnabled());
    param.reset();
    disable.reset();
    EXPECT_EQ(nullptr, ctl->GetParam());
    EXPECT_EQ(nullptr, ctl->GetDisableParam());
    EXPECT_EQ(0u, ctl->GetValue());
    EXPECT_TRUE(ctl->IsEnabled());
}

// Values run from 0 to the pixel size inclusive and SetDelta clamps at both ends: 95 + 10 gives
// 100 and 5 - 10 gives 0. A size-1 control wraps instead, so 1 + 1 gives 0 and 0 - 1 gives 1. A
// size-0 control stays at 0.
TEST_F(ControlBase, SetDeltaClampsToThePixelSizeAndWrapsAtSizeOne)
{
    struct Case
    {
        int32_t size;
        uint32_t start;
        int32_t delta;
        uint32_t expected;
    } const cases[] = {
        {1, 1, +1, 0}, {1, 0, -1, 1}, {100, 95, +10, 100}, {100, 5, -10, 0}, {100, 50, +3, 53}, {100, 50, 0, 50},
        {0, 0, +1, 0},
    };
    for (Case const& c : cases) {
        auto ctl = control(c.size, c.size);
        ctl->SetValue(c.start);
        ctl->SetDelta(c.delta);
        EXPECT_EQ(c.expected, ctl->GetValue()) << c.size << " " << c.start << " " << c.delta;
    }
}

// The factor is steps over pixels: 100 steps on 100 pixels gives 1 and 50 steps gives 0.5. A
// single step is counted as two, so 2 / 100 gives 0.02. Without pixels, without a parameter, or
// while Shift is held, the factor is 1.
TEST_F(ControlBase, DeltaFactorSharesTheStepsOutOverThePixels)
{
    XParamInfo const oneStep = StepsRecord(0.0, 1.0, 1);
    XParamInfo const hundred = StepsRecord(0.0, 99.0, 100);
    XParamInfo const fifty = StepsRecord(0.0, 49.0, 50);
    FloatParam one(&oneStep), equal(&hundred), half(&fifty);
    EXPECT_FLOAT_EQ(0.02f, control(100, 10, &one)->GetDeltaFactor()); // one step counts as two
    EXPECT_FLOAT_EQ(1.0f, control(100, 10, &equal)->GetDeltaFactor());
    EXPECT_FLOAT_EQ(0.5f, control(100, 10, &half)->GetDeltaFactor());
    EXPECT_FLOAT_EQ(1.0f, control(0, 0, &half)->GetDeltaFactor()); // no pixels to share over
    EXPECT_FLOAT_EQ(1.0f, control(100, 10)->GetDeltaFactor());
    Hold(juce::ModifierKeys::shiftModifier);
    EXPECT_FLOAT_EQ(1.0f, control(100, 10, &one)->GetDeltaFactor());
}

// The control value is scaled back by steps over pixels and kept on a whole step. For example, 55
// × 11 / 110 is 5.5, which gives 5. With zero pixels the value comes back unchanged instead of
// being divided by zero.
TEST_F(ControlBase, ControlValueBackToAParameterValue)
{
    XParamInfo const info = StepsRecord(0.0, 10.0, 11);
    FloatParam param(&info);
    EXPECT_FLOAT_EQ(5.0f, control(110, 10, &param)->ControlToParamValue(55));
    EXPECT_FLOAT_EQ(7.0f, control(11, 1, &param)->ControlToParamValue(7)); // one pixel a step
    EXPECT_FLOAT_EQ(12.0f, control(0, 0, &param)->ControlToParamValue(12));  // no division by 0
}

TEST_F(ControlBase, DescribedDisableParameterDisablesForItsValues)
{
    XParamInfo const info = StepsRecord(0.0, 10.0, 11);
    FloatParam disable(&info);
    // The parameter is registered under a path so that the description's "disableparam" string can
    // find it.
    ASSERT_TRUE(disable.Register("controls\\disable"));
    struct Case
    {
        char const* what;
        char const* list;     // null: no string field
        int intValue;         // -1: no int32 field
        std::vector<double> disabledAt;
        std::vector<double> enabledAt;
    } const cases[] = {
        {"no values: 0", nullptr, -1, {0.0}, {1.0, 2.0}},
        {"list up to the first word that is no number", "1,3,x,5", -1, {1.0, 3.0}, {0.0, 5.0}},
        {"list up to the first empty word", "2,,4", -1, {2.0}, {4.0}},
        {"a number field", nullptr, 4, {4.0}, {0.0}},
        {"an empty list takes the number field", "", 6, {6.0}, {0.0}},
    };
    // The disabling values come from "disableVals". A comma list is read until its first empty
    // word or word that is not a number. An empty list falls back to the int32 field. With neither
    // entry, the control disables at 0.
    for (Case const& c : cases) {
        auto ctl = control(10, 10);
        XMessage desc;
        desc.AddString("disableparam", "controls\\disable");
        if (c.list != nullptr)
            desc.AddString("disableVals", c.list);
        if (c.intValue >= 0)
            desc.AddInt32("disableVals", c.intValue);
        // Each case gets a fresh control, so the values parsed in one case cannot leak into the
        // next.
        ctl->ParseDesc(desc);
        ASSERT_EQ(&disable, ctl->GetDisableParam()) << c.what;
        for (double v : c.disabledAt) {
            disable.SetValue(v, true);
            EXPECT_FALSE(ctl->IsEnabled()) << c.what << " at " << v;
            EXPECT_TRUE(ctl->IsParamDisabled()) << c.what << " at " << v;
        }
        for (double v : c.enabledAt) {
            disable.SetValue(v, true);
            EXPECT_TRUE(ctl->IsEnabled()) << c.what << " at " << v;
        }
    }
}

// Being switched off, by SetEnable(false) or the style word, wins over the disable parameter. The
// control is enabled only when it is switched on and the disable parameter does not hold its
// value, here 1.
TEST_F(ControlBase, SwitchedOffStaysOffWhateverTheDisableParameterHolds)
{
    XParamInfo const info = StepsRecord(0.0, 10.0, 11);
    XParamInfo const wheel = StepsRecord(0.0, 100.0, 101, 50.0);
    struct Case
    {
        char const* what;
        bool switchedOff;     // SetEnable(false), or the style word "disabled"
        bool byStyleWord;
        double disableValue;  // the disable parameter's value; it disables at 1
        bool enabled;
    } const cases[] = {
        {"on, parameter not disabling", false, false, 0.0, true},
        {"on, parameter disabling", false, false, 1.0, false},
        {"switched off, parameter not disabling", true, false, 0.0, false},
        {"described \"disabled\", parameter not disabling", true, true, 0.0, false},
        {"switched off, parameter disabling", true, false, 1.0, false},
    };
    for (Case const& c : cases) {
        // The wheel parameter starts at its default of 50. One upward notch moves it to 65 only
        // when the control is enabled.
        FloatParam disable(&info), param(&wheel);
        disable.SetValue(c.disableValue, false);
        auto ctl = control(100, 10, &param);
        ctl->SetDisableParam(&disable, 1.0);
        if (c.byStyleWord) {
            XMessage desc;
            desc.AddString("style", "disabled");
            ctl->ParseDesc(desc);
        } else if (c.switchedOff) {
            ctl->SetEnable(false);
        }
        EXPECT_EQ(c.enabled, ctl->IsEnabled()) << c.what;
        // What a control that is off refuses: the wheel (and with it clicks and keys).
        ctl->WheelDelta(XPoint(1, 1), 1);
        EXPECT_DOUBLE_EQ(c.enabled ? 65.0 : 50.0, param.GetValue()) << c.what;
    }
}

// Step 2 on 100 pixels shows as 200 / 11 = 18. A "param" pointer entry takes precedence over a
// "param" path in the same description.
TEST_F(ControlBase, DescribedParameterBindsByPointerOrPath)
{
    XParamInfo const info = StepsRecord(0.0, 10.0, 11);
    FloatParam byPath(&info), byPointer(&info);
    ASSERT_TRUE(byPath.Register("controls\\bound"));
    byPath.SetValue(2.0, false);
    auto ctl = control(100, 10);
    XMessage desc;
    desc.AddString("param", "controls\\bound");
    ctl->ParseDesc(desc);
    EXPECT_EQ(&byPath, ctl->GetParam());
    EXPECT_EQ(18u, ctl->GetValue());

    XMessage unknown;
    unknown.AddString("param", "controls\\nothing");
    ctl->ParseDesc(unknown);
    EXPECT_EQ(&byPath, ctl->GetParam()) << "a path that names nothing keeps the binding";

    XMessage pointer;
    pointer.AddPointer("param", &byPointer);
    pointer.AddString("param", "controls\\bound");
    ctl->ParseDesc(pointer);
    EXPECT_EQ(&byPointer, ctl->GetParam()) << "the pointer wins over the path";
}

// Style words are read from every "style" entry, split at commas and matched in any case. An empty
// word stops the rest of that entry, so "outputDisabled" is never reached.
TEST_F(ControlBase, StyleWordsOfEveryEntryInAnyCase)
{
    auto ctl = control(10, 10);
    XMessage desc;
    desc.AddString("style", "Disabled");
    desc.AddString("style", "NOTOUCH,softfocus,inputDisabled,,outputDisabled");
    ctl->ParseDesc(desc);
    EXPECT_FALSE(ctl->IsEnabled());
    EXPECT_FALSE(ctl->IsTouchAllowed());
    EXPECT_TRUE(ctl->HasSoftFocus());
    EXPECT_TRUE(ctl->IsInputDisabled());
    EXPECT_FALSE(ctl->IsOutputDisabled()) << "an empty word ends the list";
}

// Only the direction of the wheel counts. Up moves the parameter 15 steps of this 0..100 range and
// down moves it 15 back, so -3 gives 35 and not 5. Holding Alt shortens an up notch to 2 steps,
// and a zero delta is taken as up.
TEST_F(ControlBase, WheelNotchesStepTheParameter)
{
    XParamInfo const info = StepsRecord(0.0, 100.0, 101, 50.0);
    struct Case
    {
        char const* what;
        bool alt;
        int32_t delta;
        bool enabled;
        double expected;
    } const cases[] = {
        {"up", false, 1, true, 65.0},     {"down", false, -3, true, 35.0}, {"up with Alt", true, 1, true, 52.0},
        {"no notch counts as up", false, 0, true, 65.0}, {"disabled", false, 1, false, 50.0},
    };
    for (Case const& c : cases) {
        FloatParam param(&info);
        auto ctl = control(100, 10, &param);
        ctl->SetEnable(c.enabled);
        if (c.alt)
            Hold(juce::ModifierKeys::altModifier);
        ctl->WheelDelta(XPoint(1, 1), c.delta);
        // The held modifier is cleared after each case so that Alt does not carry over into the
        // next one.
        SetModifierQuery({});
        EXPECT_DOUBLE_EQ(c.expected, param.GetValue()) << c.what;
    }
}

// A plain press is not handled and returns false. A Ctrl press returns true and sets the parameter
// to its default of 3 as user input.
TEST_F(ControlBase, CtrlClickSetsTheDefaultValueAsUserInput)
{
    XParamInfo const info = StepsRecord(0.0, 10.0, 11, 3.0);
    FloatParam param(&info);
    param.SetValue(7.0, false);
    auto ctl = control(100, 10, &param);
    EXPECT_FALSE(ctl->MouseDown(XPoint(2, 2), kXMouseLeft));
    EXPECT_DOUBLE_EQ(7.0, param.GetValue());
    Hold(juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE(ctl->MouseDown(XPoint(2, 2), kXMouseLeft));
    EXPECT_DOUBLE_EQ(3.0, param.GetValue());

    param.SetValue(7.0, false);
    ctl->SetEnable(false);
    ctl->MouseDown(XPoint(2, 2), kXMouseLeft);
    EXPECT_DOUBLE_EQ(7.0, param.GetValue()) << "a disabled control leaves the press to the view";
}

// Invoke posts a copy of the stored message. The copy gets the control twice under "source", first
// as handler and then as invoker, plus its value and the window as "pView". Turn delivers the post
// to the catcher.
TEST_F(ControlBase, InvokeSendsACopyWithSourceValueAndView)
{
    MessageCatcher catcher;
    TestWindow window(XRect(0, 0, 200, 100));
    XMessage message(4711);
    message.AddString("what", "given");
    auto* ctl = new XControl(XRect(10, 10, 60, 30), "sender", message);
    window.AddChild(ctl);
    ctl->SetTarget(&catcher, nullptr);
    ctl->SetValue(5);

    EXPECT_EQ(kXNoErr, ctl->Invoke(nullptr));
    Turn();
    ASSERT_EQ(1u, catcher.messages.size());
    XMessage& sent = catcher.messages[0];
    EXPECT_EQ(4711u, sent.GetCode());
    EXPECT_STREQ("given", sent.GetString("what"));
    EXPECT_EQ(static_cast<XHandler*>(ctl), sent.GetPointer("source", 0));
    EXPECT_EQ(static_cast<XInvoker*>(ctl), sent.GetPointer("source", 1)) << "the invoker's own entry follows";
    EXPECT_EQ(5, sent.GetInt32("value"));
    EXPECT_EQ(&window, sent.GetPointer("pView"));
    int unused = 0;
    // The copy's added fields must not appear in the stored message, so a second Invoke starts
    // from the original again.
    EXPECT_NE(kXNoErr, ctl->GetMessage()->FindInt32("value", &unused)) << "the stored message stays as it was";
    window.RemoveChild(ctl);
    delete ctl;

    // A control built without a message has nothing to send, so Invoke fails.
    XControl silent(XRect(0, 0, 10, 10), "silent", static_cast<XParam*>(nullptr));
    EXPECT_EQ(static_cast<XStatus>(kXErrFailed), silent.Invoke(nullptr));
}

// AddChild must read the parameter itself, because the value was set without a notice. Step 10 on
// 100 pixels gives 90. Attaching also aims the message at the window.
TEST_F(ControlBase, AttachingAimsTheMessageAtTheWindowAndTakesTheParameterValue)
{
    XParamInfo const info = StepsRecord(0.0, 10.0, 11);
    FloatParam param(&info);
    TestWindow window(XRect(0, 0, 200, 100));
    auto* ctl = new XControl(XRect(10, 10, 110, 20), "ctl", &param);
    ctl->SetMessage(new XMessage(99));
    param.SetValue(10.0, false); // no notice: attaching must read it
    window.AddChild(ctl);
    EXPECT_EQ(90u, ctl->GetValue());
    XLooper* looper = nullptr;
    EXPECT_EQ(static_cast<XHandler*>(&window), ctl->GetTarget(&looper));
    window.RemoveChild(ctl);
    delete ctl;
}

// The target path is the application's name followed by "catcher". Each "messageArgs" pair becomes
// a field, and "channel=3" turns into an int32.
TEST_F(ControlBase, DescribedMessageTargetAndCommand)
{
    MessageCatcher catcher;
    XString target;
    target.Format("%s\\catcher", TestApp().GetName());

    XControl byMessage;
    XMessage desc;
    desc.AddInt32("message", 1234);
    desc.AddString("target", target.CStr());
    desc.AddString("messageArgs", "channel=3,mode=fast");
    byMessage.ParseDesc(desc);
    ASSERT_NE(nullptr, byMessage.GetMessage());
    EXPECT_EQ(1234u, byMessage.GetMessage()->GetCode());
    EXPECT_EQ(3, byMessage.GetMessage()->GetInt32("channel"));
    EXPECT_STREQ("fast", byMessage.GetMessage()->GetString("mode"));
    EXPECT_EQ(kXNoErr, byMessage.Invoke(nullptr));
    Turn();
    ASSERT_EQ(1u, catcher.messages.size());
    EXPECT_EQ(1234u, catcher.messages[0].GetCode());

    XControl byCommand;
    XMessage both;
    both.AddInt32("message", 1234);
    both.AddString("target", target.CStr());
    both.AddString("command", "ignored");
    // A "cmd" entry replaces the message with kXMsgRunCommand carrying that name, and the
    // "command" entry's name is not used. The "paramDelta" entry is stored as given.
    both.AddString("cmd", "quitnow");
    both.AddFloat("paramDelta", 2.5f);
    byCommand.ParseDesc(both);
    ASSERT_NE(nullptr, byCommand.GetMessage());
    EXPECT_EQ(kXMsgRunCommand, byCommand.GetMessage()->GetCode());
    EXPECT_STREQ("quitnow", byCommand.GetMessage()->GetString("commandname"));
    XLooper* looper = nullptr;
    EXPECT_EQ(&catcher, byCommand.GetTarget(&looper)) << "the command keeps the described target";
    EXPECT_FLOAT_EQ(2.5f, byCommand.GetParamDelta());
}

TEST_F(ControlBase, LabelMessageSetsTheLabelAndRepaintsTheControl)
{
    TestWindow window(XRect(0, 0, 200, 100));
    auto* ctl = new XControl(XRect(10, 10, 60, 30), "old", static_cast<XParam*>(nullptr));
    window.AddChild(ctl);
    // The recorder counts repaint requests, so exactly one must follow the rename.
    RepaintRecorder* repaints = recordRepaints(*ctl);
    XMessage rename(kXMsgSetLabel);
    rename.AddString("label", "new");
    ctl->ReceiveMessage(&rename);
    EXPECT_STREQ("new", ctl->GetLabel().CStr());
    EXPECT_EQ(1u, repaints->areas.size());
    // A label message without a "label" string clears the label.
    XMessage empty(kXMsgSetLabel);
    ctl->ReceiveMessage(&empty);
    EXPECT_STREQ("", ctl->GetLabel().CStr());
    window.RemoveChild(ctl);
    delete ctl;
}
