// The text field control: its description, its parameter (shown, committed, refused), its
// messages, the touch request for on-screen entry, and the factory row.

#include "TextEditTestSupport.h"

#include "gui/lists/XTextFieldsModule.h"
#include "gui/views/XQViewFactory.h"
#include "model/StringParam.h"
#include "model/TimeParam.h"

namespace {

// Fixture for text field tests: it adds helpers that build a field from a description message and
// read its text back as a std::string.
class TextField : public TextFieldTest
{
protected:
    // The touch test points the application's text-entry request at a catcher that lives only
    // inside that test, so the target is cleared here, before the base class tears down.
    void TearDown() override
    {
        TestApp().SetMessageTarget(kXMsgTextEntryRequest, nullptr);
        TextFieldTest::TearDown();
    }
    // Each described field gets the same frame and goes through the fixture's Add, so every test
    // reads it the same way; ParseDesc applies the text, style, colours and parameter from the
    // message.
    RecordingField* Described(XMessage& desc)
    {
        RecordingField* field = Add(new RecordingField(XRect(10, 10, 150, 30)));
        field->ParseDesc(desc);
        return field;
    }
    // Reads through GetText into an XString and copies it out, so EXPECT_EQ compares contents
    // rather than pointers.
    static std::string FieldText(XTextEditView* field)
    {
        XString text;
        field->GetText(text);
        return text.CStr();
    }
};

} // namespace

// Style flags may share one comma-separated entry or sit in repeated "style" entries, and
// mixed-case names such as "READONLY" and "noFrame" are still recognised.
TEST_F(TextField, DescriptionSetsTextModesAndHighlight)
{
    XMessage desc;
    desc.AddString("text", "secret");
    desc.AddString("style", "READONLY,Password");
    desc.AddString("style", "noFrame");
    desc.AddColor("forecolor", XRGB(10, 20, 30));
    RecordingField* field = Described(desc);
    XTextEdit* edit = field->GetEdit();
    EXPECT_EQ("secret", FieldText(field));
    EXPECT_TRUE(edit->GetReadOnly());
    EXPECT_TRUE(edit->IsPasswordMode());
    EXPECT_FALSE(edit->IsNumeric());
    EXPECT_FALSE(field->DrawsFrame());
    EXPECT_EQ(XRGB(10, 20, 30), edit->GetHiliteBackColor()) << "no hilitebackcolor: the text colour";

    // A second description checks the other flags: "simpleframe" still draws a frame, and an
    // explicit hilitebackcolor overrides the text colour.
    XMessage other;
    other.AddString("style", "numeric,inspinner,simpleframe");
    other.AddColor("hilitebackcolor", XRGB(1, 2, 3));
    RecordingField* second = Described(other);
    EXPECT_TRUE(second->GetEdit()->IsNumeric());
    EXPECT_TRUE(second->GetEdit()->IsInSpinner());
    EXPECT_TRUE(second->HasSimpleFrame());
    EXPECT_TRUE(second->DrawsFrame());
    EXPECT_EQ(XRGB(1, 2, 3), second->GetEdit()->GetHiliteBackColor());
}

// The clipping child lies inside the frame and three pixels more in from either end, so the
// text does not start on the frame line.
TEST_F(TextField, ChildrenClipTheWideEditInsideTheFrameAndAMargin)
{
    // A 100x24 field: the child is inset one pixel for the frame and three more at each end,
    // giving x 1+3=4 to 100-4=96 and y 1 to 24-1=23.
    RecordingField* field = Field("x", 0, XRect(10, 10, 110, 34));
    EXPECT_EQ(XRect(4, 1, 96, 23), field->GetClippingChild()->GetFrame());
    EXPECT_EQ(field->GetClippingChild(), field->GetEdit()->GetParent());
    EXPECT_EQ(16000000, field->GetEdit()->Width());
    // Resizing recomputes the child from the new 200x30 frame, giving (4, 1, 196, 29), and the
    // edit's height follows the child: 29 - 1 = 28.
    field->SetFrame(XRect(10, 10, 210, 40));
    EXPECT_EQ(XRect(4, 1, 196, 29), field->GetClippingChild()->GetFrame());
    EXPECT_EQ(28, field->GetEdit()->Height());
}

// Only a real change adds an undo record: setting the same text again adds none, and clearing the
// field adds none either.
TEST_F(TextField, SetTextRecordsOnlyRealChanges)
{
    RecordingField* field = Field("", 0);
    XTextEdit* edit = field->GetEdit();
    field->SetText(XUString("abc"), true);
    EXPECT_EQ(1, edit->CountUndoNodes());
    EXPECT_EQ(3, edit->GetCursor().x) << "the cursor after the text";
    field->SetText(XUString("abc"), true);
    EXPECT_EQ(1, edit->CountUndoNodes()) << "the same text: nothing";
    field->SetText(XUString(""), true);
    EXPECT_EQ("", FieldText(field));
    EXPECT_EQ(1, edit->CountUndoNodes()) << "clearing records nothing";
}

// kXMsgSetText replaces the text with nothing selected and puts the cursor after it: "new text" is
// 8 characters, so the cursor is at 8.
TEST_F(TextField, TextAndSelectAllMessages)
{
    RecordingField* field = Field("old", 0);
    XMessage set(kXMsgSetText);
    set.AddString("text", "new text");
    field->ReceiveMessage(&set);
    EXPECT_EQ("new text", FieldText(field));
    EXPECT_FALSE(field->GetEdit()->HasSelection());
    EXPECT_EQ(8, field->GetEdit()->GetCursor().x);

    // With "selectAll" set to true, the same message leaves the whole new text selected.
    XMessage selected(kXMsgSetText);
    selected.AddString("text", "other");
    selected.AddBool("selectAll", true);
    field->ReceiveMessage(&selected);
    EXPECT_TRUE(field->IsAllSelected());

    // The selection is collapsed first, so the select-all message has a visible effect to check.
    field->GetEdit()->SetSelectionRange(XPoint(0, 0), XPoint(0, 0), true);
    XMessage selectAll(kXMsgSelectAllText);
    field->ReceiveMessage(&selectAll);
    EXPECT_TRUE(field->IsAllSelected());
}

// The expected text comes from ParamDisplayText, so the test never hard-codes the parameter's
// display format.
TEST_F(TextField, BoundFieldShowsCommitsAndRestoresItsParameter)
{
    XParamInfo const info = ParamRecord(1, "gain", kUnitsWhole, 0.0, 100.0, 101);
    FloatParam gain(&info);
    gain.SetValue(12.0, true);
    XMessage desc;
    desc.AddPointer("param", &gain);
    RecordingField* field = Described(desc);
    EXPECT_EQ(ParamDisplayText(&gain).CStr(), FieldText(field));

    gain.SetValue(40.0, true);
    EXPECT_EQ(ParamDisplayText(&gain).CStr(), FieldText(field)) << "a notice rewrites the text";

    // Typing "55" over the selected text and then dropping the focus parses the text into the
    // parameter.
    field->MakeFocus(true);
    field->GetEdit()->SelectAll();
    for (char const* k = "55"; *k != 0; ++k)
        field->GetEdit()->KeyDown(static_cast<unsigned char>(*k), KeyModifier{});
    field->MakeFocus(false);
    EXPECT_DOUBLE_EQ(55.0, gain.GetValue()) << "losing the focus commits";

    // "x" cannot be parsed, so the value stays 55 and the shown text reverts to the parameter's.
    field->MakeFocus(true);
    field->GetEdit()->SelectAll();
    field->GetEdit()->KeyDown('x', KeyModifier{});
    EXPECT_EQ("x", FieldText(field));
    field->MakeFocus(false);
    EXPECT_DOUBLE_EQ(55.0, gain.GetValue());
    EXPECT_EQ(ParamDisplayText(&gain).CStr(), FieldText(field)) << "a refused text gives way to the parameter's";

    // Step messages move the parameter by its steps.
    XMessage up(kXMsgStepUp);
    field->ReceiveMessage(&up);
    EXPECT_DOUBLE_EQ(56.0, gain.GetValue());

    // A disabled parameter takes no commit.
    XParamInfo const offInfo = StepsRecord(0.0, 1.0, 1);
    FloatParam off(&offInfo);
    field->SetDisableParam(&off, 0.0);
    field->SetText(XUString("77"), false);
    XMessage commit(kXMsgEditCommitted);
    field->ReceiveMessage(&commit);
    EXPECT_DOUBLE_EQ(56.0, gain.GetValue());
}

// The completion message is posted rather than sent at once, so Turn() must run before the catcher
// can hold it; it carries the field under "texteditview".
TEST_F(TextField, LosingFocusFiresTheCompletionMessage)
{
    MessageCatcher catcher;
    RecordingField* field = Field("abc", 0);
    field->SetTarget(&catcher, nullptr);
    field->MakeFocus(false);
    Turn();
    ASSERT_EQ(1u, catcher.messages.size());
    EXPECT_EQ(kXMsgTextEditComplete, catcher.messages[0].GetCode());
    void* pointer = nullptr;
    ASSERT_EQ(kXNoErr, catcher.messages[0].FindPointer("texteditview", &pointer));
    EXPECT_EQ(field, pointer);
    // The catcher is a local, so it is removed from the application before it goes out of scope.
    TestApp().RemoveHandler(&catcher);
}

// Each case checks the request fields against the description: "isDateSpinner" only for a time
// parameter in a spinner, "isNumeric" only for the numeric style, and "param" only when a
// parameter is bound.
TEST_F(TextField, TouchAsksTheApplicationForOnScreenEntry)
{
    MessageCatcher catcher;
    TestApp().SetMessageTarget(kXMsgTextEntryRequest, &catcher);
    TimeParam time(kTimeFormatSMPTE);
    ASSERT_TRUE(time.Register("Time\\locate"));
    struct Case
    {
        char const* what;
        char const* style;
        XParam* param;
        bool expectDate;
    } const cases[] = {
        {"plain field", "numeric", nullptr, false},
        {"time parameter in a spinner", "inspinner", &time, true},
        {"time parameter outside a spinner", "", &time, false},
    };
    for (Case const& c : cases) {
        // The catcher is emptied per case, so exactly one request is counted for each touch.
        catcher.messages.clear();
        XMessage desc;
        desc.AddString("style", c.style);
        if (c.param != nullptr)
            desc.AddPointer("param", c.param);
        RecordingField* field = Described(desc);
        EXPECT_TRUE(field->TouchDown(XPoint(3, 3))) << c.what;
        Turn();
        ASSERT_EQ(1u, catcher.messages.size()) << c.what;
        XMessage const& request = catcher.messages[0];
        void* pointer = nullptr;
        EXPECT_EQ(kXNoErr, request.FindPointer("textview", &pointer));
        EXPECT_EQ(field, pointer) << c.what;
        EXPECT_EQ(c.expectDate, request.GetBool("isDateSpinner")) << c.what;
        EXPECT_EQ(std::string(c.style) == "numeric", request.GetBool("isNumeric")) << c.what;
        EXPECT_EQ(c.param != nullptr, request.FindPointer("param", &pointer) == kXNoErr) << c.what;
    }
    catcher.messages.clear();
    XMessage noTouch;
    noTouch.AddString("style", "notouch");
    // With "notouch", TouchDown still reports the touch as handled but posts no request.
    EXPECT_TRUE(Described(noTouch)->TouchDown(XPoint(3, 3)));
    Turn();
    EXPECT_TRUE(catcher.messages.empty()) << "touch off: nothing asked";
    TestApp().RemoveHandler(&catcher);
}

// Registering the module adds a factory row named "edittext"; the field is created through that
// row's proc and owned by the unique_ptr.
TEST_F(TextField, FactoryMakesTextFieldsFromTheirTypeName)
{
    VelTextFields_Register();
    bool found = false;
    for (size_t i = 0; i < CountViewRows(); ++i)
        if (std::string(GetViewRows()[i].name) == "edittext")
            found = GetViewRows()[i].proc != nullptr;
    EXPECT_TRUE(found);
    std::unique_ptr<XQView> view;
    for (size_t i = 0; i < CountViewRows(); ++i)
        if (std::string(GetViewRows()[i].name) == "edittext")
            view.reset(GetViewRows()[i].proc());
    // If no row matched, view stays null, the cast gives null and the ASSERT stops the test; a
    // created field starts with a 100x100 frame at the origin.
    auto* field = dynamic_cast<XTextEditView*>(view.get());
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(XRect(0, 0, 100, 100), field->GetFrame());
}
