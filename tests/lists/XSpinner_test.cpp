// The spinner: its two layouts, the field it makes for its parameter, stepping with its
// buttons and with the keys in its field, and handing its buttons' messages to another
// target.

#include "gui/lists/XSpinner.h"

#include "TextEditTestSupport.h"

#include "gui/controls/XButton.h"
#include "gui/lists/XTimeView.h"
#include "model/TimeParam.h"

namespace {

class Spinner : public TextFieldTest
{
protected:
    // The spinner is built from the description first and then handed to the fixture's Add, whose
    // result is returned.
    XSpinner* Make(XMessage& desc)
    {
        auto* spinner = new XSpinner;
        spinner->ParseDesc(desc);
        return Add(spinner);
    }
    // A spinner 80 by 24 on the parameter, with the style word when one is given.
    XSpinner* MakeOn(XParam& param, char const* style = nullptr)
    {
        XMessage desc;
        desc.AddRect("frame", XRect(0, 0, 80, 24));
        desc.AddPointer("param", &param);
        if (style != nullptr)
            desc.AddString("style", style);
        return Make(desc);
    }
    // Copies the field's text out, so it can be compared after later changes.
    static std::string Shown(XTextEditView* field)
    {
        XString text;
        field->GetText(text);
        return text.CStr();
    }
    // A press and release at (2, 2), which lies inside either button. The step arrives as a
    // message, so tests call Turn afterwards.
    static void Click(XButton* button)
    {
        button->MouseDown(XPoint(2, 2), kXMouseLeft);
        button->MouseUp(XPoint(2, 2), kXMouseLeft);
    }
};

} // namespace

// "-" then "+" at the right, each the spinner's whole height (stacked, each was half of
// it: about nine pixels of button on a usual spinner).
TEST_F(Spinner, PlainLayoutPutsTheButtonsSideBySideAtTheRight)
{
    struct Case
    {
        char const* what;
        char const* buttonWidth;
        char const* separator;
        XRect up, down, field;
    } const cases[] = {
        {"no keys: half the height wide", nullptr, nullptr, XRect(30, 0, 40, 20), XRect(20, 0, 30, 20),
         XRect(0, 0, 18, 20)},
        {"no separator", nullptr, "0", XRect(30, 0, 40, 20), XRect(20, 0, 30, 20), XRect(0, 0, 20, 20)},
        {"narrower buttons", "6", "4", XRect(34, 0, 40, 20), XRect(28, 0, 34, 20), XRect(0, 0, 24, 20)},
    };
    // On a 40 by 20 frame, with no keys, each button is 10 wide (half the height): up is at
    // 30..40, down at 20..30, and the field ends at 18, a 2-pixel gap. A separator of "0" lets the
    // field reach 20. Width "6" with separator "4" gives up at 34..40, down at 28..34, and the
    // field ending at 28 - 4 = 24.
    for (Case const& c : cases) {
        XMessage desc;
        desc.AddRect("frame", XRect(0, 0, 40, 20));
        if (c.buttonWidth != nullptr)
            desc.AddString("buttonwidth", c.buttonWidth);
        if (c.separator != nullptr)
            desc.AddString("separatorwidth", c.separator);
        XSpinner* spinner = Make(desc);
        EXPECT_FALSE(spinner->IsFancyRender()) << c.what;
        EXPECT_EQ(c.up, spinner->GetUpButton()->GetFrame()) << c.what;
        EXPECT_EQ(c.down, spinner->GetDownButton()->GetFrame()) << c.what;
        EXPECT_EQ(c.field, spinner->GetField()->GetFrame()) << c.what;
        EXPECT_EQ(XString("+"), spinner->GetUpButton()->GetLabel()) << c.what;
        EXPECT_TRUE(spinner->GetField()->GetEdit()->IsInSpinner()) << c.what;
        EXPECT_EQ(nullptr, dynamic_cast<XTimeView*>(spinner->GetField())) << "no parameter: a plain field";
    }
}

TEST_F(Spinner, PictureLayoutPutsAPictureAtEachEnd)
{
    XMessage desc;
    desc.AddRect("frame", XRect(10, 10, 130, 30));
    desc.AddString("style", "fancyRender");
    XSpinner* spinner = Make(desc);
    ASSERT_TRUE(spinner->IsFancyRender()) << "the skin has the four pictures";
    // The description asked for a height of 20 (10..30), but the frame becomes 24 high.
    XRect const frame = spinner->GetFrame();
    EXPECT_EQ(24, frame.bottom - frame.top) << "as high as the right picture";
    // The down picture takes 0..20 at the left and the up picture 100..120 at the right. The field
    // sits between them, 4 pixels down and ending at 20, while the text area spans the full 0..23.
    EXPECT_EQ(XRect(0, 0, 20, 24), spinner->GetDownButton()->GetFrame());
    EXPECT_EQ(XRect(100, 0, 120, 24), spinner->GetUpButton()->GetFrame());
    EXPECT_EQ(XRect(20, 4, 100, 20), spinner->GetField()->GetFrame());
    EXPECT_EQ(XRect(20, 0, 100, 23), spinner->GetTextArea());
    // In this layout the field draws no frame of its own.
    EXPECT_FALSE(spinner->GetField()->DrawsFrame());
}

TEST_F(Spinner, ButtonsStepTheParameterAndTheFieldFollows)
{
    XParamInfo const info = ParamRecord(1, "count", kUnitsWhole, 0.0, 10.0, 11);
    FloatParam count(&info);
    count.SetValue(3.0, true);
    // The "numeric" style word makes the field's edit numeric.
    XSpinner* spinner = MakeOn(count, "numeric");
    EXPECT_EQ(ParamDisplayText(&count).CStr(), Shown(spinner->GetField()));
    EXPECT_TRUE(spinner->GetField()->GetEdit()->IsNumeric());
    Click(spinner->GetUpButton());
    // The step reaches the parameter only on Turn: 3 becomes 4, and later two downs take 4 to 2.
    Turn();
    EXPECT_DOUBLE_EQ(4.0, count.GetValue());
    EXPECT_EQ(ParamDisplayText(&count).CStr(), Shown(spinner->GetField()));
    Click(spinner->GetDownButton());
    Click(spinner->GetDownButton());
    Turn();
    EXPECT_DOUBLE_EQ(2.0, count.GetValue());
}

TEST_F(Spinner, TimeParameterGetsATimeCodeField)
{
    // The description has no style word; a TimeParam alone gives the spinner a time-code field,
    // shown in SMPTE form.
    TimeParam locate(XTime("00:01:02:03", kTimeFormatSMPTE).GetSMPTE());
    XMessage desc;
    desc.AddRect("frame", XRect(0, 0, 120, 24));
    desc.AddPointer("param", &locate);
    XSpinner* spinner = Make(desc);
    auto* field = dynamic_cast<XTimeView*>(spinner->GetField());
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(kTimeFormatSMPTE, field->GetTimeFormat());
    EXPECT_EQ("00:01:02:03", Shown(field));
    EXPECT_TRUE(field->GetEdit()->IsInSpinner());
    EXPECT_TRUE(field->GetEdit()->GetIsTimeEdit());
}

TEST_F(Spinner, AnotherTargetTakesTheButtonsMessages)
{
    XSpinner unattached;
    MessageCatcher catcher;
    // A spinner with no buttons yet rejects any target with this status, and a built spinner
    // rejects a null target with the same status.
    EXPECT_EQ(static_cast<XStatus>(0x80000002), unattached.SetTarget(&catcher, nullptr)) << "no buttons yet";

    XParamInfo const info = ParamRecord(1, "count", kUnitsWhole, 0.0, 10.0, 11);
    FloatParam count(&info);
    XSpinner* spinner = MakeOn(count);
    EXPECT_EQ(static_cast<XStatus>(0x80000002), spinner->SetTarget(nullptr, nullptr));
    EXPECT_EQ(kXNoErr, spinner->SetTarget(&catcher, nullptr));
    // With a target set, a click posts kXMsgStepUp with the parameter's pointer to the catcher,
    // and the value stays 0.0.
    Click(spinner->GetUpButton());
    Turn();
    ASSERT_EQ(1u, catcher.messages.size());
    EXPECT_EQ(kXMsgStepUp, catcher.messages[0].GetCode());
    void* param = nullptr;
    EXPECT_EQ(kXNoErr, catcher.messages[0].FindPointer("param", &param));
    EXPECT_EQ(&count, param);
    EXPECT_DOUBLE_EQ(0.0, count.GetValue()) << "the spinner itself no longer steps";
    // Removes the catcher from the application before it is destroyed.
    TestApp().RemoveHandler(&catcher);
}

// Up, Down and the page keys in the spinner's field step the number the field shows, and
// that is the value the spinner holds after each key, at the ends of the range too, and
// after Return and the field's losing the keys.
TEST_F(Spinner, KeysInItsFieldStepTheValueItHolds)
{
    XParamInfo const info = ParamRecord(1, "level", kUnitsWhole, 0.0, 100.0, 101);
    FloatParam level(&info);
    level.SetValue(57.0, true);
    XTextEditView* field = MakeOn(level)->GetField();
    KeyModifier const none;
    // Tab moves the keys into the spinner's field; the steps below depend on that.
    ASSERT_TRUE(window.HandleKeyDown(kXKeyTab, none));
    ASSERT_EQ(field->GetEdit(), XTextEdit::FocusEdit()) << "Tab gives the field the keys";

    struct Step
    {
        unsigned char key;
        double setFirst; // the value is set to this before the key, when not negative
        double value;
    } const steps[] = {
        {kXKeyUp, -1, 58.0},   {kXKeyUp, -1, 59.0},   {kXKeyUp, -1, 60.0},  {kXKeyPageDown, -1, 50.0},
        {kXKeyDown, -1, 49.0}, {kXKeyUp, 99.0, 100.0}, {kXKeyUp, -1, 100.0}, {kXKeyPageDown, 5.0, 0.0},
    };
    // From 57, three Ups give 58, 59 and 60, PageDown drops by 10 to 50, and Down gives 49. Set to
    // 99, Up reaches the top at 100 and a further Up stays there. Set to 5, PageDown stops at 0.
    for (Step const& step : steps) {
        SCOPED_TRACE(std::to_string(step.key) + " from " + Shown(field));
        if (step.setFirst >= 0.0) {
            level.SetValue(step.setFirst, true);
            // After a direct set, all the field's text is selected, and the next key steps from
            // the value just set.
            field->GetEdit()->SelectAll();
        }
        window.HandleKeyDown(step.key, none);
        Turn();
        EXPECT_DOUBLE_EQ(step.value, level.GetValue());
        // After every key, the field shows the parameter's display text, so the field and the
        // value agree.
        EXPECT_EQ(ParamDisplayText(&level).CStr(), Shown(field));
    }

    level.SetValue(57.0, true);
    field->GetEdit()->SelectAll();
    // Three Ups with no Turn between them, then Return and the loss of focus. The value ends at 57
    // + 3 = 60, so neither Return nor the focus loss changes it again.
    for (int i = 0; i < 3; ++i)
        window.HandleKeyDown(kXKeyUp, none);
    window.HandleKeyDown(kXKeyReturn, none);
    field->MakeFocus(false);
    Turn();
    EXPECT_DOUBLE_EQ(60.0, level.GetValue());
    EXPECT_EQ(ParamDisplayText(&level).CStr(), Shown(field));
}
