// The matrix grid: how it sizes itself and places cells and headers, which presses reach
// its delegate, the header strips' colours, the highlight frame, and a grid with texts
// rendered from a delegate.

#include "gui/controls/XMatrixView.h"

#include "ControlTestSupport.h"
#include "tests/views/RecordingCanvas.h"
#include "tests/views/TestImages.h"

#include "gui/views/XFont.h"

namespace {

class Delegate : public IMatrixDelegate
{
public:
    XString GetCellText(XMatrixView*, long col, long row) override
    {
        XString text;
        text.Format("%ld.%ld", row + 1, col + 1);
        return text;
    }
    XString GetColHeaderText(XMatrixView*, long col) override
    {
        static char const* const names[] = {"Low", "Mid", "High", "Air"};
        return XString(col >= 0 && col < 4 ? names[col] : "?");
    }
    XString GetRowHeaderText(XMatrixView*, long row) override
    {
        XString text;
        text.Format("%ld", row + 1);
        return text;
    }
    bool GetColHeaderColor(XMatrixView*, XRGB& colour) override
    {
        if (!colHeader)
            return false;
        colour = *colHeader;
        return true;
    }
    bool GetRowHeaderColor(XMatrixView*, XRGB&) override { return false; }
    void CellAction(XMatrixView*, long col, long row, MatrixActionType type, XMessage* message) override
    {
        XPoint at;
        message->FindPoint("clickedPos", at);
        actions.push_back({col, row, type, at});
    }

    struct Action
    {
        long col;
        long row;
        MatrixActionType type;
        XPoint at;
    };
    std::vector<Action> actions;
    XRGB const* colHeader = nullptr;
};

// 3 rows of 20 and 4 columns of 50 behind a header column of 30 and a header row of 18.
void Describe(XMatrixView& grid, XRect frame, bool fixedSizes)
{
    XMessage desc(0);
    desc.AddRect("frame", frame);
    desc.AddInt32("numRows", 3);
    desc.AddInt32("numCols", 4);
    if (fixedSizes) {
        desc.AddInt32("rowHeight", 20);
        desc.AddInt32("colWidth", 50);
    }
    desc.AddInt32("rowHeaderWidth", 30);
    desc.AddInt32("colHeaderHeight", 18);
    grid.ParseDesc(desc);
}

class MatrixGrid : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        m_Window = std::make_unique<TestWindow>(XRect(0, 0, 300, 120));
    }
    void TearDown() override
    {
        for (XMatrixView* grid : m_Grids) {
            m_Window->RemoveChild(grid);
            delete grid;
        }
        m_Window.reset();
        ControlsTest::TearDown();
    }
    XMatrixView& Add(XRect frame, bool fixedSizes)
    {
        auto* grid = new XMatrixView;
        Describe(*grid, frame, fixedSizes);
        m_Window->AddChild(grid);
        m_Grids.push_back(grid);
        return *grid;
    }

    std::unique_ptr<TestWindow> m_Window;
    std::vector<XMatrixView*> m_Grids;
};

} // namespace

TEST_F(MatrixGrid, SizesItselfAndPlacesCellsAndHeaders)
{
    XMatrixView& fixed = Add(XRect(5, 7, 6, 8), true);
    EXPECT_TRUE(fixed.IsTransparent());
    EXPECT_EQ(XRect(5, 7, 236, 86), fixed.GetFrame()); // 230 x 78, and a pixel each way for the closing line
    struct Case
    {
        long col;
        long row;
        XRect rect;
    } const cases[] = {
        {2, 1, XRect(130, 38, 180, 58)},  // a cell
        {2, -1, XRect(131, 1, 179, 17)},  // the header of column 2
        {-1, 1, XRect(1, 39, 29, 57)},    // the header of row 1
        {-1, -1, XRect(0, 0, 0, 0)},
        {4, 0, XRect(0, 0, 0, 0)},
        {0, 3, XRect(0, 0, 0, 0)},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.rect, fixed.GetCellRect(c.col, c.row)) << c.col << "," << c.row;

    XMatrixView& automatic = Add(XRect(0, 0, 230, 78), false);
    long rh = 0;
    long cw = 0;
    automatic.GetRowColSizes(rh, cw);
    EXPECT_EQ(20, rh);
    EXPECT_EQ(50, cw);
    EXPECT_EQ(XRect(0, 0, 231, 79), automatic.GetFrame());

    automatic.AddRow(); // automatic rows share the same height among four now
    automatic.GetRowColSizes(rh, cw);
    EXPECT_EQ(15, rh);
}

TEST_F(MatrixGrid, PressesOnCellsGoToTheDelegateAndHeadersToTheViewBase)
{
    XMatrixView& grid = Add(XRect(20, 10, 21, 11), true);
    EXPECT_FALSE(grid.MouseDown(XPoint(140, 50), kXMouseLeft)) << "no delegate: the view base";
    Delegate delegate;
    grid.SetDelegate(&delegate);
    EXPECT_FALSE(grid.MouseDown(XPoint(20, 50), kXMouseLeft)); // the header column
    EXPECT_FALSE(grid.MouseDown(XPoint(140, 10), kXMouseLeft)); // the header row
    EXPECT_TRUE(delegate.actions.empty());

    EXPECT_TRUE(grid.MouseDown(XPoint(140, 50), kXMouseLeft));
    EXPECT_TRUE(grid.TouchDown(XPoint(31, 19)));
    ASSERT_EQ(2u, delegate.actions.size());
    EXPECT_EQ(2, delegate.actions[0].col);
    EXPECT_EQ(1, delegate.actions[0].row);
    EXPECT_EQ(kMatrixMouseDown, delegate.actions[0].type);
    EXPECT_EQ(XPoint(160, 60), delegate.actions[0].at); // the window stands at the origin
    EXPECT_EQ(0, delegate.actions[1].col);
    EXPECT_EQ(0, delegate.actions[1].row);
    EXPECT_EQ(kMatrixTouchDown, delegate.actions[1].type);
}

TEST_F(MatrixGrid, HeaderStripsAndHighlightColours)
{
    XMatrixView& grid = Add(XRect(0, 0, 1, 1), true);
    grid.SetTemplateBackColor(XRGB(200, 100, 40, 255));
    grid.HighlightCell(2, 1, nullptr);
    RecordingCanvas canvas;
    grid.Draw(canvas);
    std::vector<std::string> const fills = canvas.CallsStartingWith("FillRect");
    ASSERT_EQ(2u, fills.size());
    EXPECT_EQ("FillRect 30,0,231,18 #ffe6732e", fills[0]); // lightened to 115 %
    EXPECT_EQ("FillRect 0,18,30,79 #ffe6732e", fills[1]);
    EXPECT_EQ("FrameRect 130,38,180,58 #ffffff00", canvas.calls.back());

    Delegate delegate;
    XRGB const blue(0, 0, 200, 255);
    delegate.colHeader = &blue;
    grid.SetDelegate(&delegate);
    grid.UnHighlightCell();
    RecordingCanvas again;
    grid.Draw(again);
    EXPECT_EQ("FillRect 30,0,231,18 #ff0000c8", again.CallsStartingWith("FillRect")[0]);
    EXPECT_TRUE(again.CallsStartingWith("FrameRect 130,38").empty());
    EXPECT_EQ(-1, grid.GetHighlightCol());
}

TEST_F(MatrixGrid, RendersTheDelegatesTexts)
{
    XMatrixView& grid = Add(XRect(10, 10, 11, 11), true);
    grid.SetFont(XFont::GetFont("DejaVu Sans", 10, false, false, false));
    grid.SetTemplateForeColor(XRGB(150, 158, 170, 255));
    grid.SetTemplateBackColor(XRGB(222, 226, 232, 255));
    grid.SetTemplateTextColor(XRGB(43, 48, 56, 255));
    grid.SetTextJustification(kXJustifyCenter);
    Delegate delegate;
    grid.SetDelegate(&delegate);
    XRGB gold(230, 160, 0, 255);
    grid.HighlightCell(1, 2, &gold);
    juce::Image const shot = m_Window->Snapshot();
    SaveTestImage(shot, "matrix_grid");
    EXPECT_EQ(0xff969eaau, PixelAt(shot, 10 + 130, 10 + 45)); // the line left of column 2
    EXPECT_EQ(toJUCEColour(gold).getARGB(), PixelAt(shot, 10 + 80, 10 + 70)); // the highlight's left edge

    // The last row is as tall as the others: its closing line is the frame, one pixel below
    // its 19 pixels of inside, as the line below the first row is.
    juce::uint32 const line = 0xff969eaau;
    juce::uint32 const inside = toJUCEColour(XRGB(222, 226, 232, 255)).getARGB();
    for (int rowBottom : {18 + 20, 18 + 60}) {
        EXPECT_EQ(line, PixelAt(shot, 10 + 40, 10 + rowBottom)) << rowBottom;
        EXPECT_EQ(inside, PixelAt(shot, 10 + 40, 10 + rowBottom - 1)) << rowBottom;
    }
    // Cell texts sit in the middle of their cells: as much room above the ink as below.
    XRect const cell = grid.GetCellRect(0, 0); // (30, 18, 80, 38), its grid lines at its top and left
    int top = -1;
    int bottom = -1;
    for (int y = cell.top + 1; y < cell.bottom; ++y)
        for (int x = cell.left + 1; x < cell.right; ++x)
            if (shot.getPixelAt(10 + x, 10 + y).getBrightness() < 0.5f) {
                top = top < 0 ? y : top;
                bottom = y;
            }
    ASSERT_GE(top, 0) << "the cell's text is drawn";
    EXPECT_LE(std::abs((top - (cell.top + 1)) - (cell.bottom - 1 - bottom)), 1) << top << ".." << bottom;
}
