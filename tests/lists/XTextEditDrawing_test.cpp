// The text edit engine's visual half: where a click lands, the password mask, the disabled
// look, centred text, the selection fill, shift-clicks, and picking and stepping time-code
// fields with the mouse.

#include "TextEditTestSupport.h"

#include "tests/views/RecordingCanvas.h"

namespace {

// Records each FillRectAlpha with its rectangle, the current fore colour and the alpha, so the
// selection fill can be matched as text.
class SelectionCanvas : public RecordingCanvas
{
public:
    void FillRectAlpha(XRect const& r, unsigned char alpha) override
    {
        calls.push_back("FillRectAlpha " + Rect(r) + " " + Colour(m_ForeColor) + " a" + std::to_string(alpha));
    }
};

class TextEditDrawing : public TextFieldTest
{
protected:
    void TearDown() override
    {
        // gIsDoubleClick is a global, so it is reset after every test to keep later clicks from
        // counting as double clicks.
        gIsDoubleClick = false;
        TextFieldTest::TearDown();
    }
    // Width in pixels in the edit's own font, so expected positions follow the font rather than
    // fixed numbers.
    static int32_t Width(XTextEdit* edit, char const* text) { return edit->GetFont()->GetTextWidth(XUString(text), true); }
    static std::vector<std::string> Drawn(XTextEdit* edit, char const* prefix)
    {
        SelectionCanvas canvas;
        edit->RenderLine(canvas, 0);
        return canvas.CallsStartingWith(prefix);
    }
    // Press and release at the same point; a y of 5 lies inside the one-line field.
    static void Click(XTextEdit* edit, int32_t x, int32_t y = 5)
    {
        edit->MouseDown(XPoint(x, y), kXMouseLeft);
        edit->MouseUp(XPoint(x, y), kXMouseLeft);
    }
};

} // namespace

TEST_F(TextEditDrawing, AClickLandsInTheNearestGap)
{
    RecordingField* field = Field("abc", 0);
    XTextEdit* edit = field->GetEdit();
    int32_t const a = Width(edit, "a");
    int32_t const ab = Width(edit, "ab");
    // For example, if "a" is 7 wide and "ab" is 14, then "b" is 7 and half is 4: x = 10 maps to
    // gap 1 and x = 11 to gap 2.
    int32_t const half = (ab - a + 1) / 2; // of "b", rounded up
    struct Case
    {
        int32_t x;
        int32_t expect;
    } const cases[] = {
        {0, 0}, {ab - half + 1, 2}, {ab - half, 1}, {ab, 2}, {Width(edit, "abc") + 40, 3},
    };
    // An x beyond the end of the text clamps to the last gap, 3.
    for (Case const& c : cases)
        EXPECT_EQ(XPoint(c.expect, 0), edit->PixelsToCharPosition(XPoint(c.x, 5))) << "x " << c.x;
    Click(edit, ab - half + 1);
    EXPECT_EQ(2, edit->GetCursor().x);
    // Gap 2 maps back to exactly the width of "ab".
    EXPECT_EQ(XPoint(ab, 2), edit->CharPositionToPixels(XPoint(2, 0)));
}

TEST_F(TextEditDrawing, PasswordModeShowsAndMeasuresStars)
{
    RecordingField* field = Field("ab\xC3\xA9", 0);
    XTextEdit* edit = field->GetEdit();
    edit->SetPasswordMode(true);
    EXPECT_EQ("***", std::string(edit->ShownText().CStr())) << "one star a character, not a byte";
    // Pixel positions are measured on the stars, not on the real characters: gap 2 sits at the
    // width of "**".
    EXPECT_EQ(Width(edit, "**"), edit->CharPositionToPixels(XPoint(2, 0)).x);
    EXPECT_EQ(XPoint(3, 0), edit->PixelsToCharPosition(XPoint(Width(edit, "***") - 1, 5)));
    std::vector<std::string> const strings = Drawn(edit, "DrawString");
    ASSERT_EQ(1u, strings.size());
    // The drawn string is the mask itself.
    EXPECT_NE(std::string::npos, strings[0].find("'***'"));
}

TEST_F(TextEditDrawing, DisabledFieldDimsItsColours)
{
    XParamInfo const info = StepsRecord(0.0, 1.0, 1);
    FloatParam disable(&info);
    struct Case
    {
        XRGB text;
        XRGB back;
        char const* expectText;
        char const* expectBack;
    } const cases[] = {
        {XRGB(0, 0, 0), XRGB(255, 255, 255), "#ff646464", "#ffe5e5e5"},   // black goes grey, white 90 %
        {XRGB(200, 100, 50), XRGB(100, 100, 100), "#ff643219", "#ff5a5a5a"},
        {XRGB(40, 200, 240), XRGB(0, 0, 0), "#ff37d7ff", "#ff000000"},   // lightened by 255 - 240
    };
    // In the second case the text channels are halved (200, 100, 50 become 0x64, 0x32, 0x19) and
    // the grey back goes to 90 % (100 becomes 0x5a).
    for (Case const& c : cases) {
        RecordingField* field = Field("Text", 0);
        // The field is drawn without focus, so it shows the look it has when not being edited.
        field->MakeFocus(false);
        field->SetDisableParam(&disable, 0.0);
        XTextEdit* edit = field->GetEdit();
        edit->SetTemplateForeColor(c.text);
        edit->SetTemplateBackColor(c.back);
        std::vector<std::string> const strings = Drawn(edit, "DrawString");
        ASSERT_EQ(1u, strings.size());
        EXPECT_NE(std::string::npos, strings[0].find(c.expectText)) << strings[0];
        std::vector<std::string> const erased = Drawn(edit, "EraseRect");
        ASSERT_FALSE(erased.empty());
        EXPECT_NE(std::string::npos, erased[0].find(c.expectBack)) << erased[0];
    }
}

TEST_F(TextEditDrawing, CentredFieldShowsItsTextCentredWhenNotEdited)
{
    RecordingField* field = Field("12", 0, XRect(10, 10, 110, 30));
    field->MakeFocus(false);
    XTextEdit* edit = field->GetEdit();
    edit->SetTextJustification(kXJustifyCenter);
    std::vector<std::string> strings = Drawn(edit, "DrawString");
    ASSERT_EQ(1u, strings.size());
    // Centred and left justification record the text with different trailing fields, f4 and f1.
    EXPECT_NE(std::string::npos, strings[0].find("'12' f4")) << strings[0];
    EXPECT_EQ(0u, strings[0].find("DrawString 1,")) << "inside the clipping child, one pixel in: " << strings[0];
    edit->SetTextJustification(kXJustifyLeft);
    strings = Drawn(edit, "DrawString");
    EXPECT_NE(std::string::npos, strings[0].find("'12' f1")) << strings[0];
}

TEST_F(TextEditDrawing, SelectionIsFilledAtHalfOpacity)
{
    RecordingField* field = Field("abcd", 0);
    XTextEdit* edit = field->GetEdit();
    edit->SetHiliteBackColor(XRGB(47, 111, 219));
    edit->SetSelectionRange(XPoint(1, 0), XPoint(3, 0), true);
    std::vector<std::string> const fills = Drawn(edit, "FillRectAlpha");
    ASSERT_EQ(1u, fills.size());
    // The fill runs from the width of "a" to the width of "abc" plus 2, over the full line height,
    // in the hilite colour (47, 111, 219 is 2f, 6f, db) at alpha 128.
    std::string const expected = "FillRectAlpha " + std::to_string(Width(edit, "a")) + ",0,"
                                 + std::to_string(Width(edit, "abc") + 2) + "," + std::to_string(edit->Height())
                                 + " #ff2f6fdb a128";
    EXPECT_EQ(expected, fills[0]);
}

TEST_F(TextEditDrawing, ShiftClickMovesTheNearerEnd)
{
    struct Case
    {
        int32_t at;
        char const* expect;
    } const cases[] = {{7, "4..7"}, {5, "5..8"}, {6, "6..8"}, {2, "2..8"}, {9, "4..9"}};
    // The selection is 4..8. A click at 7 is nearer 8, so the end moves to 7. At 5 the start
    // moves. At 6, equally near both ends, the start moves. A click at 2 or 9 lies outside and
    // moves the nearer end.
    for (Case const& c : cases) {
        RecordingField* field = Field("abcdefghij", 0);
        XTextEdit* edit = field->GetEdit();
        edit->SetSelectionRange(XPoint(4, 0), XPoint(8, 0), true);
        Hold(juce::ModifierKeys::shiftModifier);
        Click(edit, edit->CharPositionToPixels(XPoint(c.at, 0)).x);
        // Clears the held modifier so the next case starts without shift.
        SetModifierQuery({});
        EXPECT_EQ(c.expect, Sel(edit)) << "click at " << c.at;
    }
}

TEST_F(TextEditDrawing, DraggingSelectsFromWhereThePressWas)
{
    RecordingField* field = Field("abcdef", 0);
    XTextEdit* edit = field->GetEdit();
    edit->MouseDown(XPoint(edit->CharPositionToPixels(XPoint(4, 0)).x, 5), kXMouseLeft);
    // Dragging left of the press selects 1..4, and dragging right then gives 4..6, so the press
    // point stays the anchor.
    edit->MouseMove(XPoint(edit->CharPositionToPixels(XPoint(1, 0)).x, 5), kXMouseLeft);
    EXPECT_EQ("1..4", Sel(edit));
    edit->MouseMove(XPoint(edit->CharPositionToPixels(XPoint(6, 0)).x, 5), kXMouseLeft);
    EXPECT_EQ("4..6", Sel(edit));
    edit->MouseUp(XPoint(0, 5), kXMouseLeft);
    edit->MouseMove(XPoint(0, 5), kXMouseNoButtons);
    EXPECT_EQ("4..6", Sel(edit)) << "released: moving selects nothing";
}

TEST_F(TextEditDrawing, TimeCodeFieldsArePickedAndSteppedWithTheMouse)
{
    // A manual clock lets the test move time by hand, so the 300 ms repeat fires only when the
    // test says.
    XManualClock clock(30000000000ull);
    XScopedClock useClock(&clock);
    RecordingField* field = Field("00:12:34:00", 0, XRect(10, 10, 160, 30));
    XTextEdit* edit = field->GetEdit();
    edit->SetIsTimeEdit(true);
    // Gap 4 lies inside the minutes, which span gaps 3..5.
    int32_t const minutes = edit->CharPositionToPixels(XPoint(4, 0)).x;

    // The global double-click flag is set only around this one click.
    gIsDoubleClick = true;
    Click(edit, minutes);
    gIsDoubleClick = false;
    EXPECT_EQ("3..5", Sel(edit)) << "a double click picks the minutes";
    // Picking a field marks the edit as changed.
    EXPECT_TRUE(edit->IsChanged());
    int32_t const h = edit->Height();
    // Over the picked minutes, the top edge gives the step-up cursor and the bottom edge the
    // step-down cursor; over the seconds, which are not picked, the cursor is the text beam.
    EXPECT_EQ(kXCursorStepUp, edit->GetPartCursor(XPoint(minutes, 1)));
    EXPECT_EQ(kXCursorStepDown, edit->GetPartCursor(XPoint(minutes, h - 1)));
    EXPECT_EQ(kXCursorTextBeam, edit->GetPartCursor(XPoint(edit->CharPositionToPixels(XPoint(8, 0)).x, 1)));

    // A press on the upper half steps once at once and then every 300 ms while held.
    edit->MouseDown(XPoint(minutes, 1), kXMouseLeft);
    EXPECT_EQ("00:13:34:00", Text(edit));
    EXPECT_EQ(0, field->Count(kXMsgEditCommitted)) << "a step press does not commit";
    // 310 ms passes the 300 ms repeat once, giving one more step, to 14.
    clock.AdvanceMilliseconds(310);
    Turn();
    EXPECT_EQ("00:14:34:00", Text(edit));
    edit->MouseUp(XPoint(minutes, 1), kXMouseLeft);
    // 610 ms after the release would have been two more repeats, and none happen.
    clock.AdvanceMilliseconds(610);
    Turn();
    EXPECT_EQ("00:14:34:00", Text(edit)) << "the release stops the repeat";

    // A press elsewhere commits the picked field before it moves the cursor.
    Click(edit, edit->CharPositionToPixels(XPoint(10, 0)).x);
    EXPECT_EQ(1, field->Count(kXMsgEditCommitted));
    // The cursor is at gap 10 with nothing selected.
    EXPECT_EQ("10..10", Sel(edit));
}

TEST_F(TextEditDrawing, LongTextScrollsToKeepTheCursorInside)
{
    RecordingField* field = Field("", 0, XRect(10, 10, 70, 30));
    XTextEdit* edit = field->GetEdit();
    Type(edit, "a long text that does not fit");
    // Measured against the clipping child's inner width, not the field's frame.
    int32_t const inner = field->GetClippingChild()->Width();
    int32_t const cursorX = edit->CharPositionToPixels(edit->GetCursor()).x;
    // A negative scroll position means the text is shifted left.
    EXPECT_LT(edit->GetScrollPosition().x, 0);
    EXPECT_GE(cursorX, 0);
    EXPECT_LT(cursorX, inner) << "the cursor stays visible";
    // Clicks map through the scroll: a click on the cursor's place keeps it there.
    Click(edit, cursorX);
    EXPECT_EQ(edit->GetLength(), edit->GetCursor().x);
    // Home puts the cursor at 0 and scrolls back to the start.
    Press(edit, kXKeyHome);
    EXPECT_EQ(0, edit->GetScrollPosition().x);
}
