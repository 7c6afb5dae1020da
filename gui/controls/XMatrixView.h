#pragma once
// XMatrixView: a grid of cells with an optional header row above and header column to the
// left. The grid draws only its background, header strips, lines and an optional
// highlight frame; the texts, the header colours and what a press on a cell does come from
// a delegate that the application gives it. It sizes itself to its rows and columns.

#include <cstdint>

#include "foundation/XString.h"
#include "foundation/XValueTypes.h"
#include "gui/views/XQView.h"

class XCanvas;
class XMatrixView;
class XMessage;

enum MatrixActionType : int32_t
{
    kMatrixMouseDown = 0,
    kMatrixTouchDown = 1,
};

// What a grid asks of the application. Not owned by the grid.
class IMatrixDelegate
{
public:
    virtual ~IMatrixDelegate() = default;
    virtual XString GetCellText(XMatrixView* grid, long col, long row) = 0;
    virtual XString GetColHeaderText(XMatrixView* grid, long col) = 0;
    virtual XString GetRowHeaderText(XMatrixView* grid, long row) = 0;
    // colour comes in as the canvas back colour; true to fill the strip with it as left.
    virtual bool GetColHeaderColor(XMatrixView* grid, XRGB& colour) = 0;
    virtual bool GetRowHeaderColor(XMatrixView* grid, XRGB& colour) = 0;
    // message carries the point "clickedPos" in screen coordinates.
    virtual void CellAction(XMatrixView* grid, long col, long row, MatrixActionType type, XMessage* message) = 0;
};

class XMatrixView : public XQView
{
public:
    XMatrixView();
    XMatrixView(long rows, long cols);
    ~XMatrixView() override;

    // Transparent once attached, and laid out.
    void AttachedToWindow() override;
    // "numRows", "numCols", "rowHeight", "colWidth", "rowHeaderWidth", "colHeaderHeight".
    void ParseDesc(XMessage& desc) override;
    // A grid always takes presses, whatever its parent says.
    bool IsEnabled() const override { return true; }
    void Draw(XCanvas& canvas) override;
    // A press on a cell goes to the delegate; anywhere else to the view base.
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool TouchDown(XPoint const& point) override;

    void SetDelegate(IMatrixDelegate* delegate) { m_Delegate = delegate; }
    IMatrixDelegate* GetDelegate() const { return m_Delegate; }

    // The bounds less the header column and row.
    XRect GetInnerBounds() const;
    // The fixed sizes, else the inner size shared out evenly (0 without rows or columns).
    void GetRowColSizes(long& rowHeight, long& colWidth) const;
    // A cell (col, row >= 0), a row header (col < 0) or a column header (row < 0); empty
    // outside the grid.
    XRect GetCellRect(long col, long row) const;
    void InvalCell(long col, long row);
    void InvalCol(long col);
    void InvalRow(long row);
    void HighlightCell(long col, long row, XRGB* colour);
    void UnHighlightCell();

    void SetNumRows(long rows);
    void SetNumCols(long cols);
    void SetRowHeight(long height);
    void SetColWidth(long width);
    void SetRowHeaderWidth(long width);
    void SetColHeaderHeight(long height);
    void AddRow();
    void AddCol();
    void RemoveAllRows();
    // The frame keeps its top left and takes the grid's size.
    void Layout();

    long GetNumRows() const { return m_NumRows; }
    long GetNumCols() const { return m_NumCols; }
    bool IsHighlightOn() const { return m_HighlightOn; }
    long GetHighlightCol() const { return m_HighlightCol; }
    long GetHighlightRow() const { return m_HighlightRow; }

private:
    bool performAction(XPoint const& point, MatrixActionType type);
    void invalidateParentOrSelf();
    void drawText(XCanvas& canvas, XRect rect, XString const& text, int32_t textHeight);

    IMatrixDelegate* m_Delegate = nullptr;
    long m_NumRows = 0;
    long m_NumCols = 0;
    long m_RowHeaderWidth = 0;
    long m_ColHeaderHeight = 0;
    long m_RowHeight = 0;
    long m_ColWidth = 0;
    bool m_HighlightOn = false;
    long m_HighlightRow = -1;
    long m_HighlightCol = -1;
    XRGB m_HighlightColor = gYellowRGB;
};

// The factory's create procedure for "matrix".
XQView* CreateMatrixView();
