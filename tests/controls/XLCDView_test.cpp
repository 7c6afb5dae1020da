// The character display: writes by row, part of a row and character through its messages,
// fields that light when written and go dark a while after the last write, inverted
// characters, the cell width that follows the view or is fixed, and a display that never
// joined a window.

#include "gui/controls/XLCDView.h"

#include "ControlTestSupport.h"
#include "tests/views/RecordingCanvas.h"
#include "tests/views/TestImages.h"

#include "gui/views/JUCECanvas.h"
#include "gui/views/XFont.h"

namespace {

// The three colours differ by far more than the 40-per-channel tolerance CellShows allows, so a
// match on one rules out the others.
XRGB const kGlow(0, 230, 0, 255);  // the characters
XRGB const kDark(10, 20, 10, 255); // the glass
XRGB const kLit(255, 40, 40, 255); // a lit field

class LCDView : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        m_Window = std::make_unique<TestWindow>(XRect(0, 0, 260, 80));
    }
    // The view is detached from the window before it is deleted, so the window never holds a
    // deleted child. Deleting a null m_View is a no-op, so tests that never call Make tear down as
    // well.
    void TearDown() override
    {
        if (m_View != nullptr)
            m_Window->RemoveChild(m_View);
        delete m_View;
        m_Window.reset();
        ControlsTest::TearDown();
    }

    // A 2 x 16 display in two fields per row, 200 x 50, attached to the window.
    XLCDView& Make(bool brighten, void (*extra)(XMessage&) = nullptr)
    {
        // The frame (10, 10, 210, 60) gives the view 200 x 50 pixels. With 16 columns in 2 fields
        // per row, columns 0..7 and 8..15 form the two fields of each row, 4 fields in all.
        m_View = new XLCDView;
        XMessage desc(0);
        desc.AddRect("frame", XRect(10, 10, 210, 60));
        desc.AddInt32("numRows", 2);
        desc.AddInt32("numCols", 16);
        desc.AddInt32("numFields", 2);
        desc.AddBool("brighten", brighten);
        desc.AddColor("litColor", kLit);
        desc.AddColor("forecolor", kGlow);
        desc.AddColor("backcolor", kDark);
        desc.AddPointer("font", XFont::GetFont("DejaVu Sans Mono", 14, true, false, false));
        // The hook adds keys such as indents to the description before it is parsed.
        if (extra != nullptr)
            extra(desc);
        m_View->ParseDesc(desc);
        // Parsing comes first so that attaching builds the picture at the described size. The
        // first test depends on this rebuild lighting the fields of a brightening display.
        m_Window->AddChild(m_View);
        return *m_View;
    }

    // The message is taken by value, so the view receives a fresh copy and a const table of steps
    // can be sent as it stands.
    static void Send(XLCDView& view, XMessage message) { view.ReceiveMessage(&message); }
    static XMessage Char(int code, int col, int row)
    {
        XMessage m(kXMsgLCDSetChar);
        // Codes above 127, such as 200, wrap to a negative int8 (200 - 256 = -56). This puts them
        // outside 32..126.
        m.AddInt8("lcd_char", static_cast<signed char>(code));
        m.AddInt32("col", col);
        m.AddInt32("row", row);
        return m;
    }
    // The message code is a parameter, so one builder makes both the whole-row and the part-row
    // messages.
    static XMessage Text(unsigned int code, char const* text, int row, int col)
    {
        XMessage m(code);
        m.AddString("lcd_text", text);
        m.AddInt32("row", row);
        m.AddInt32("col", col);
        return m;
    }
    static XMessage Invert(bool on, int len, int startCol, int row)
    {
        XMessage m(kXMsgLCDInvert);
        m.AddBool("doInvert", on);
        m.AddInt32("len", len);
        m.AddInt32("startCol", startCol);
        m.AddInt32("row", row);
        return m;
    }
    static std::string Row(XLCDView& view, int row)
    {
        // GetText holds the rows one after another, 16 characters each to match numCols, so row 1
        // starts at offset 16.
        return std::string(view.GetText().CStr() + row * 16, 16);
    }

    // Whether any pixel of the cell's picture is near the colour.
    static bool CellShows(XLCDView& view, unsigned long col, unsigned long row, XRGB colour)
    {
        // This returns false when the offscreen is not a JUCECanvas. A single pixel near the
        // colour is enough, so anti-aliased glyph edges count, and alpha is ignored.
        auto* canvas = dynamic_cast<JUCECanvas*>(view.GetOffscreen());
        if (canvas == nullptr)
            return false;
        juce::Image const& image = canvas->GetImage();
        // The cell rectangle is in the offscreen's own coordinates, with no window offset added.
        XRect const cell = view.GetCellRect(col, row);
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x) {
                juce::Colour const c = image.getPixelAt(x, y);
                if (std::abs(c.getRed() - colour.r) < 40 && std::abs(c.getGreen() - colour.g) < 40 &&
                    std::abs(c.getBlue() - colour.b) < 40)
                    return true;
            }
        return false;
    }

    std::unique_ptr<TestWindow> m_Window;
    XLCDView* m_View = nullptr;
};

} // namespace

TEST_F(LCDView, WrittenFieldLightsAndGoesDarkAfterTheLastWrite)
{
    XManualClock clock(7000000000ull);
    // The scoped clock makes the view read the manual clock, so time moves only when the test
    // advances it.
    XScopedClock useClock(&clock);
    XLCDView& lcd = Make(true);
    // Attachment rebuilt the picture, which lights every field of a brightening display;
    // let those go dark first.
    clock.AdvanceMilliseconds(1100);
    // Turning the loop lets the view act on the elapsed time and let its fields go dark.
    Turn();
    for (unsigned long field = 0; field < 4; ++field)
        ASSERT_FALSE(lcd.FieldIsLit(field)) << field;

    Send(lcd, Char('#', 9, 1));
    // Column 9 is in the second field of row 1, so the index is 1 * 2 + 1 = 3.
    EXPECT_EQ(3u, lcd.GetFieldIndex(9, 1));
    EXPECT_TRUE(lcd.FieldIsLit(3));
    EXPECT_FALSE(lcd.FieldIsLit(2));
    EXPECT_TRUE(CellShows(lcd, 9, 1, kLit));
    EXPECT_FALSE(CellShows(lcd, 9, 1, kGlow));

    clock.AdvanceMilliseconds(600);
    Turn();
    // If this write did not restart the timer, field 3 would already be dark at the next check,
    // 1200 ms after the first write.
    Send(lcd, Char('=', 14, 1)); // the same field: it stays lit 1000 ms from here
    clock.AdvanceMilliseconds(600);
    Turn();
    EXPECT_TRUE(lcd.FieldIsLit(3));
    // This point is 1100 ms after the second write, so the field has gone dark and the character
    // is back in the glow colour.
    clock.AdvanceMilliseconds(500);
    Turn();
    EXPECT_FALSE(lcd.FieldIsLit(3));
    EXPECT_TRUE(CellShows(lcd, 9, 1, kGlow));
    EXPECT_FALSE(CellShows(lcd, 9, 1, kLit));
}

TEST_F(LCDView, MessagesWriteRowsPartsAndCharacters)
{
    XLCDView& lcd = Make(false);
    struct Step
    {
        XMessage message;
        std::string row0;
        std::string row1;
    } const steps[] = {
        {Text(kXMsgLCDSetRow, "ABCDEFGHIJKLMNOPQRS", 0, 3), "ABCDEFGHIJKLMNOP", "                "},
        // A shorter row blanks the rest; "col" means nothing to a whole row.
        {Text(kXMsgLCDSetRow, "Gain:", 0, 7), "Gain:           ", "                "},
        {Text(kXMsgLCDSetSubRow, "-12.5 dB  x", 0, 12), "Gain:       -12.", "                "},
        {Char(200, 0, 0), " ain:       -12.", "                "}, // outside 32..126: a space
        {Char('*', 15, 1), " ain:       -12.", "               *"},
        {Char('!', 16, 1), " ain:       -12.", "               *"}, // past the row: nothing
        {Text(kXMsgLCDSetRow, "nowhere", 2, 0), " ain:       -12.", "               *"},
        {XMessage(kXMsgLCDClear), "                ", "                "},
    };
    // The steps build on each other, so each expected row pair is the state after all the earlier
    // messages. Step 3 writes only columns 12..15, which leaves "Gain:" in place. Step 4 replaces
    // the 'G'.
    for (Step const& s : steps) {
        Send(lcd, s.message);
        EXPECT_EQ(s.row0, Row(lcd, 0));
        EXPECT_EQ(s.row1, Row(lcd, 1));
    }
}

TEST_F(LCDView, InvertedCharactersSwapColoursUntilCleared)
{
    XLCDView& lcd = Make(false);
    Send(lcd, Text(kXMsgLCDSetRow, "MMMMMMMMMMMMMMMM", 0, 0));
    // This inverts columns 2, 3 and 4 of row 0. IsCharInverted takes (row, col), the opposite
    // order from GetCellRect(col, row).
    Send(lcd, Invert(true, 3, 2, 0));
    EXPECT_TRUE(lcd.IsCharInverted(0, 2));
    EXPECT_TRUE(lcd.IsCharInverted(0, 4));
    EXPECT_FALSE(lcd.IsCharInverted(0, 5));
    // A column far past the row reads as not inverted.
    EXPECT_FALSE(lcd.IsCharInverted(0, 99));
    // The cell's ground is the fore colour now.
    XRect const cell = lcd.GetCellRect(3, 0);
    auto* canvas = dynamic_cast<JUCECanvas*>(lcd.GetOffscreen());
    ASSERT_NE(nullptr, canvas);
    EXPECT_EQ(toJUCEColour(kGlow).getARGB(), PixelAt(canvas->GetImage(), cell.left + 1, cell.top));

    Send(lcd, Invert(true, 4, 13, 1)); // 13 + 4 > 16: ignored
    // None of the request is applied, not even columns 13..15, which would fit.
    EXPECT_FALSE(lcd.IsCharInverted(1, 13));

    // Here doInvert is false, with a zero length and row -1. It clears the inversion shown at row
    // 0, column 3.
    Send(lcd, Invert(false, 0, 0, -1));
    EXPECT_FALSE(lcd.IsCharInverted(0, 3));
    EXPECT_EQ(toJUCEColour(kGlow).getARGB(), PixelAt(canvas->GetImage(), cell.left + 1, cell.top))
        << "no redraw until the next write or rebuild";
    lcd.RebuildOffscreen();
    // After the rebuild, the cleared cell's ground is the glass colour again.
    EXPECT_EQ(toJUCEColour(kDark).getARGB(), PixelAt(canvas->GetImage(), cell.left + 1, cell.top));

    // New colours redraw the picture at once.
    XRGB const amber(250, 160, 0, 255);
    lcd.SetTemplateBackColor(amber);
    EXPECT_EQ(toJUCEColour(amber).getARGB(), PixelAt(canvas->GetImage(), cell.left + 1, cell.top));
}

TEST_F(LCDView, CellWidthFollowsTheViewUntilFixed)
{
    // The left indent of 8 is taken out of the width before it is split among the 16 columns.
    XLCDView& lcd = Make(false, [](XMessage& d) {
        d.AddInt32("leftIndent", 8);
        d.AddInt32("topIndent", 2);
    });
    EXPECT_TRUE(lcd.IsTextWidthAuto());
    EXPECT_FLOAT_EQ(12.0f, lcd.GetTextWidth()); // (200 - 8) / 16
    int32_t const h = lcd.GetFont()->GetTextHeight(true);
    // Column 3 spans 8 + 36 = 44 to 56, one 12-pixel cell. Row 1 spans one font text height.
    EXPECT_EQ(XRect(8 + 12 * 3, h + 5 + 2, 8 + 12 * 4, 2 * h + 5 + 2), lcd.GetCellRect(3, 1));

    Send(lcd, Text(kXMsgLCDSetRow, "keep", 0, 0));
    XMessage width(kXMsgLCDTextWidth);
    width.AddInt32("textWidth", 10);
    Send(lcd, width);
    EXPECT_FALSE(lcd.IsTextWidthAuto());
    EXPECT_EQ(std::string(16, ' '), Row(lcd, 0)) << "a new width clears the display";
    // The view is now 240 wide. An automatic width would become (240 - 8) / 16 = 14.5, but the
    // fixed 10 holds.
    lcd.SetFrame(XRect(10, 10, 250, 60)); // a rebuild at another size
    EXPECT_FLOAT_EQ(10.0f, lcd.GetTextWidth());
}

TEST_F(LCDView, DisplayOutsideAWindowShowsRedAndTakesNoWrites)
{
    // This display is a local that is never added to a window.
    XLCDView lcd;
    XMessage desc(0);
    desc.AddRect("frame", XRect(0, 0, 30, 20));
    desc.AddInt32("numRows", 1);
    desc.AddInt32("numCols", 4);
    lcd.ParseDesc(desc);
    lcd.setVisible(true);
    lcd.SetRow("ABCD", 0);
    // SetRow leaves the text empty while the display has no window.
    EXPECT_EQ(0, lcd.GetText().Length());
    RecordingCanvas canvas;
    lcd.Draw(canvas);
    // The only drawing is one red fill of the whole 30 x 20 frame.
    EXPECT_EQ(std::vector<std::string>{"FillRect 0,0,30,20 #ffff0000"}, canvas.calls);
}

TEST_F(LCDView, RendersTextAndAnInvertedField)
{
    XLCDView& lcd = Make(false, [](XMessage& d) {
        d.AddInt32("leftIndent", 4);
        d.AddInt32("topIndent", 4);
    });
    Send(lcd, Text(kXMsgLCDSetRow, "CH 1  Vocal", 0, 0));
    Send(lcd, Text(kXMsgLCDSetRow, "Gain   -12.5 dB", 1, 0));
    Send(lcd, Invert(true, 4, 0, 0));
    juce::Image const shot = m_Window->Snapshot();
    SaveTestImage(shot, "lcd_display");
    // Window point (205, 55) is view point (195, 45). That is inside the frame, away from any
    // text, so it shows the glass.
    EXPECT_EQ(toJUCEColour(kDark).getARGB(), PixelAt(shot, 205, 55));
    XRect const cell = lcd.GetCellRect(2, 0); // the inverted space between "CH" and "1"
    // The view's origin of 10 is added to turn cell coordinates into window coordinates. The point
    // is 4 pixels in from the cell's corner.
    EXPECT_EQ(toJUCEColour(kGlow).getARGB(), PixelAt(shot, 10 + cell.left + 4, 10 + cell.top + 4));
}
