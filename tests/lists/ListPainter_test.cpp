// The style's painting of lists: the drawing rules checked call by call on a recording
// canvas, with the default colours of an empty colour dictionary.

#include "gui/lists/ListPainter.h"

#include "ListTestSupport.h"

#include "tests/views/RecordingCanvas.h"

namespace {

// Each case gets the lists registered and the paint caches cleared (through WithLists), and a
// default style it draws with directly. The helpers return the recording canvas's call log, one
// string per drawing call, so a test can compare exact coordinates and colours.
class ListPainting : public WithLists<ControlsTest>
{
protected:
    // Paints one row into a fresh 200 x 100 recording canvas for column 0. Only the selected,
    // divider and even flags vary; the other flags stay fixed for every test.
    std::vector<std::string> Row(XListRow& row, XRect const& rect, bool selected, bool dividers, bool even)
    {
        RecordingCanvas canvas(200, 100);
        m_Style.DrawListRow(&row, rect, canvas, 0, selected, false, false, dividers, even, true);
        return canvas.calls;
    }
    // Sets an Arial 10 font on the canvas before drawing, so the header title is measured and
    // recorded with the same font in every case.
    std::vector<std::string> Header(XRect const& rect, uint32_t state, bool arrow, char const* title = "Name")
    {
        RecordingCanvas canvas(200, 100);
        canvas.SetFont(XFont::GetFont("arial", 10, false, false, false));
        m_Style.DrawListHeaderCell(canvas, XUString(title), rect, arrow, state, false);
        return canvas.calls;
    }
    // A row with a single field of the given type, returned by value so each test owns its row.
    static XListStringRow Field(char const* text, XListRow::FieldType type)
    {
        XListStringRow row;
        row.AppendString(text, type);
        return row;
    }

    // Never made the global style; its colours are the defaults of an empty colour dictionary.
    XStyle m_Style;
};

} // namespace

TEST_F(ListPainting, PlainRowsAlternateAndSelectedRowsShadeToTheMiddle)
{
    XListStringRow row = Field("x", XListRow::kText);
    // The first call is always the background erase. An even row is the darker of the two
    // alternating shades.
    EXPECT_EQ("EraseRect 0,0,100,20 #ffdee2e4", Row(row, XRect(0, 0, 100, 20), false, false, true)[0]); // 222,226,228
    EXPECT_EQ("EraseRect 0,0,100,20 #ffeaeef0", Row(row, XRect(0, 0, 100, 20), false, false, false)[0]); // 234,238,240

    std::vector<std::string> const selected = Row(row, XRect(0, 0, 100, 20), true, false, false);
    // Upper half from (72, 72, 255) to (60, 60, 240), lower half back.
    EXPECT_EQ("DrawLine 0,0-100,0 #ff4848ff w1", selected.front());
    // The selected gradient is one line per pixel row. In a 20-high rect, index 10 is the line at
    // y = 10, where the upper half ends at its darkest colour.
    EXPECT_EQ("DrawLine 0,10-100,10 #ff3c3cf0 w1", selected[10]);
    // The text is drawn last, inset 5 pixels from the cell's left edge.
    EXPECT_EQ("DrawString 5,", selected.back().substr(0, 13));
    EXPECT_NE(std::string::npos, selected.back().find("#ffffffff")) << "selected text is white";
}

TEST_F(ListPainting, DividersSitOnTheCellsLastLineForTextAndBelowItForImages)
{
    XListStringRow textRow = Field("x", XListRow::kText);
    XListStringRow imageRow = Field("missing.png", XListRow::kImage);
    // A text row's divider sits on the last pixel row (bottom 20 - 1 = 19). An image row's divider
    // sits at y = 20, just below the cell.
    EXPECT_EQ("DrawLine 0,19-100,19 #ff000000 w1", Row(textRow, XRect(0, 0, 100, 20), false, true, false).back());
    EXPECT_EQ("DrawLine 0,20-100,20 #ff000000 w1", Row(imageRow, XRect(0, 0, 100, 20), false, true, false).back());
    // With dividers off and an unloadable image, only the background erase is recorded.
    EXPECT_EQ(1u, Row(imageRow, XRect(0, 0, 100, 20), false, false, false).size()) << "a missing image draws nothing";
}

TEST_F(ListPainting, GlyphsKeepThePlainTextColourOnSelectedRows)
{
    XListStringRow arrow = Field(".RENDERARROW", XListRow::kGlyph);
    std::vector<std::string> const calls = Row(arrow, XRect(0, 0, 40, 20), true, true, false);
    // A triangle of size 8 is four nested outlines around (20, 10), in black.
    std::vector<std::string> lines;
    // Keeps only the black calls, so the background and any other colours don't hide the glyph's
    // lines.
    for (std::string const& c : calls)
        if (c.find(" #ff000000 ") != std::string::npos)
            lines.push_back(c);
    ASSERT_FALSE(lines.empty());
    // The outermost outline's first edge runs from (20 - 4, 10 - 4) to (20 + 4, 10), half the size
    // of 8 on each side of the centre.
    EXPECT_EQ("DrawLine 16,6-24,10 #ff000000 w1", lines.front());

    XListStringRow circle = Field(".renderCircle", XListRow::kGlyph);
    EXPECT_EQ("FillCircle", Row(circle, XRect(0, 0, 40, 20), false, false, false).back().substr(0, 10));
    // An unrecognised glyph name draws nothing beyond the background, even with dividers on.
    XListStringRow unknown = Field(".renderSquare", XListRow::kGlyph);
    EXPECT_EQ(1u, Row(unknown, XRect(0, 0, 40, 20), false, true, false).size());
}

TEST_F(ListPainting, SpacerRowsAreAGreyLineAcrossTheMiddle)
{
    XPropertyRow spacer(nullptr, "s", true, 0);
    // A 10-high spacer row draws its line at y = 5, across the full 60-pixel width.
    EXPECT_EQ("DrawLine 0,5-60,5 #ff3c3c3c w1", Row(spacer, XRect(0, 0, 60, 10), false, false, false).back());
    RecordingCanvas canvas;
    // A null row draws nothing at all, not even a background.
    m_Style.DrawListRow(nullptr, XRect(0, 0, 10, 10), canvas, 0, false, false, false, false, false, false);
    EXPECT_TRUE(canvas.calls.empty());
}

TEST_F(ListPainting, HeaderCellsAreRaisedSunkenOrFlat)
{
    // Header background: 70 % of (234, 238, 240).
    struct Case
    {
        uint32_t state;
        char const* back;
        char const* top;
        char const* bottom;
    };
    // State 0 is raised (light top, dark bottom), state 2 swaps the two edges, and state 3 uses
    // one darker colour for the fill and both edges.
    Case const cases[] = {
        {0, "#ffa4a7a8", "#ffd5d9da", "#ff737576"},
        {2, "#ffa4a7a8", "#ff737576", "#ffd5d9da"},
        {3, "#ff949697", "#ff949697", "#ff949697"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.state);
        std::vector<std::string> const calls = Header(XRect(0, 0, 100, 20), c.state, false);
        EXPECT_EQ(std::string("EraseRect 0,0,100,20 ") + c.back, calls[0]);
        EXPECT_EQ(std::string("DrawLine 99,0--1,0 ") + c.top + " w1", calls[1]);
        // Calls 2 and 4, the side edges, are left unchecked.
        EXPECT_EQ(std::string("DrawLine 100,19--1,19 ") + c.bottom + " w1", calls[3]);
        EXPECT_EQ("DrawString 0,0,100,20 'Name' f4 #ff000000", calls[5]);
    }
}

TEST_F(ListPainting, TheSortArrowShowsOnlyWhereItClearsTheTitle)
{
    // Without an arrow a header cell makes six calls (erase, four edges, title); a 120-wide cell
    // adds the arrow's calls.
    EXPECT_GT(Header(XRect(0, 0, 120, 20), 0, true).size(), 6u);
    EXPECT_EQ(6u, Header(XRect(0, 0, 40, 20), 0, true).size()) << "too narrow: no arrow";
}

TEST_F(ListPainting, BackgroundHasAOnePixelBorder)
{
    RecordingCanvas canvas;
    m_Style.DrawListBackground(canvas, XRect(0, 0, 50, 40));
    // A one-pixel border colour is drawn first, then the fill inset by one pixel on every side.
    EXPECT_EQ((std::vector<std::string>{"FillRect 0,0,50,40 #ff222628", "FillRect 1,1,49,39 #ffeaeef0"}),
              canvas.calls);
    RecordingCanvas empty;
    m_Style.DrawEmptyListRow(empty, XRect(0, 0, 50, 10), false);
    EXPECT_EQ(std::vector<std::string>{"FillRect 0,0,50,10 #ffeaeef0"}, empty.calls);
}

// The row font is remembered between rows; once the fonts are released (the toolkit's
// shut-down, a test's clean-up) the remembered one is gone and must not be drawn with.
TEST_F(ListPainting, RowsPaintWithAFreshFontAfterTheFontsWereReleased)
{
    XListStringRow row = Field("x", XListRow::kText);
    std::vector<std::string> const before = Row(row, XRect(0, 0, 100, 20), false, false, false);
    XFont::ResetAll();
    // The same calls are recorded before and after the release, so painting after it rebuilds the
    // font instead of using the released one.
    EXPECT_EQ(before, Row(row, XRect(0, 0, 100, 20), false, false, false));
}
