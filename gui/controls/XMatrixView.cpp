/*
 * Lays out, draws and hit-tests a grid whose geometry all comes from GetRowColSizes: fixed row and
 * column sizes, or else the inner bounds shared out evenly. GetCellRect, Layout, Draw and
 * performAction each build on those two sizes, so they agree on where a cell lies. Every setter
 * stores its value, calls Layout to fit the frame to the grid and invalidates. Draw paints the
 * background, the header strips, the frame and the lines, then the delegate's texts and the
 * highlight. A press on a cell is turned into a column and row and handed to the delegate with its
 * screen point.
 */
#include "gui/controls/XMatrixView.h"

#include <cstdint>
#include <cstdlib>

#include "gui/views/XCanvas.h"
#include "gui/views/XColorRules.h"
#include "gui/views/XFont.h"
#include "runtime/XMessage.h"

namespace {

// Percent passed to ScaledColor with the canvas back colour to fill any header strip whose colour
// the delegate does not supply.
constexpr int kHeaderLightenPercent = 115;

// Products such as row * rowHeight are computed in long, which can be wider than 32 bits. Clamping
// keeps them at the ends of the coordinate range instead of letting them wrap when narrowed.
int32_t clampToCoordinate(long value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace

XQView* CreateMatrixView()
{
    return new XMatrixView;
}

XMatrixView::XMatrixView() = default;

XMatrixView::XMatrixView(long rows, long cols) : m_NumRows(rows), m_NumCols(cols) {}

XMatrixView::~XMatrixView() = default;

// ---- Geometry -------------------------------------------------------------------------------

XRect XMatrixView::GetInnerBounds() const
{
    // Only left and top move: the headers take the top-left band of the bounds, and right and
    // bottom stay as they are.
    XRect r = GetBounds(true);
    r.left = clampToCoordinate(r.left + m_RowHeaderWidth);
    r.top = clampToCoordinate(r.top + m_ColHeaderHeight);
    return r;
}

void XMatrixView::GetRowColSizes(long& rowHeight, long& colWidth) const
{
    XRect const inner = GetInnerBounds();
    // labs accepts a rectangle with its edges reversed, and the integer division drops any
    // remainder. For example, an inner width of 203 with 4 columns gives 50 per column.
    if (m_RowHeight > 0)
        rowHeight = m_RowHeight;
    else
        rowHeight = m_NumRows > 0 ? std::labs(static_cast<long>(inner.bottom) - inner.top) / m_NumRows : 0;
    if (m_ColWidth > 0)
        colWidth = m_ColWidth;
    else
        colWidth = m_NumCols > 0 ? std::labs(static_cast<long>(inner.right) - inner.left) / m_NumCols : 0;
}

XRect XMatrixView::GetCellRect(long col, long row) const
{
    // Both indexes negative would be the corner above the row headers, which is not a cell, so it
    // returns an empty rect like any index past the last row or column.
    if ((col < 0 && row < 0) || col >= m_NumCols || row >= m_NumRows)
        return XRect(0, 0, 0, 0);
    long rh = 0;
    long cw = 0;
    GetRowColSizes(rh, cw);
    // Header rects start at 1 and end one short so they sit inside the frame and grid lines. With
    // row height 20 and header height 25, row 1's header spans 46..64.
    if (col < 0)
        return XRect(1, clampToCoordinate(row * rh + m_ColHeaderHeight + 1), clampToCoordinate(m_RowHeaderWidth - 1),
                     clampToCoordinate((row + 1) * rh + m_ColHeaderHeight - 1));
    if (row < 0)
        return XRect(clampToCoordinate(col * cw + m_RowHeaderWidth + 1), 1,
                     clampToCoordinate((col + 1) * cw + m_RowHeaderWidth - 1), clampToCoordinate(m_ColHeaderHeight - 1));
    // Plain cells are not inset. Their left and top edges lie on grid lines, and Draw steps inside
    // them itself. With a row header of 30 and cell width 50, column 2 spans 130..180.
    long const left = col * cw + m_RowHeaderWidth;
    long const top = row * rh + m_ColHeaderHeight;
    return XRect(clampToCoordinate(left), clampToCoordinate(top), clampToCoordinate(left + cw),
                 clampToCoordinate(top + rh));
}

void XMatrixView::Layout()
{
    long rh = 0;
    long cw = 0;
    GetRowColSizes(rh, cw);
    XRect frame = GetFrame();
    // Only the size changes: left and top are kept from the current frame.
    XRect const old = frame;
    // One pixel more each way holds the grid's closing line (the frame), so the last row
    // and column are as large as the others instead of being cut by it.
    frame.right = clampToCoordinate(frame.left + m_NumCols * cw + m_RowHeaderWidth + (m_NumCols > 0 ? 1 : 0));
    // With 4 columns of 50 and a row header of 30, the width becomes 231.
    frame.bottom = clampToCoordinate(frame.top + m_NumRows * rh + m_ColHeaderHeight + (m_NumRows > 0 ? 1 : 0));
    // An unchanged frame skips the invalidation and SetFrame, so repeated calls cost nothing.
    if (frame == old)
        return;
    // The invalidation runs before SetFrame, while the old frame is still in place, so the area
    // that a shrinking grid leaves behind is repainted along with the rest.
    invalidateParentOrSelf();
    SetFrame(frame);
}

void XMatrixView::invalidateParentOrSelf()
{
    // The parent's whole bounds are repainted so the space outside a changed frame is redrawn too.
    // A grid without a parent can only repaint itself.
    if (XQView* parent = GetParent())
        parent->Invalidate(parent->GetBounds(true));
    else
        Invalidate(GetBounds(true));
}

void XMatrixView::AttachedToWindow()
{
    XQView::AttachedToWindow();
    // Transparent, so the parent shows through wherever the grid does not paint.
    SetTransparent(true);
    Layout();
}

// ---- Changing the grid ----------------------------------------------------------------------

void XMatrixView::SetNumRows(long rows)
{
    m_NumRows = rows;
    Layout();
    invalidateParentOrSelf();
}

void XMatrixView::SetNumCols(long cols)
{
    m_NumCols = cols;
    Layout();
    invalidateParentOrSelf();
}

void XMatrixView::SetRowHeight(long height)
{
    m_RowHeight = height;
    Layout();
    invalidateParentOrSelf();
}

void XMatrixView::SetColWidth(long width)
{
    m_ColWidth = width;
    Layout();
    invalidateParentOrSelf();
}

void XMatrixView::SetRowHeaderWidth(long width)
{
    m_RowHeaderWidth = width;
    Layout();
    Invalidate(GetBounds(true));
}

void XMatrixView::SetColHeaderHeight(long height)
{
    m_ColHeaderHeight = height;
    Layout();
    Invalidate(GetBounds(true));
}

void XMatrixView::AddRow()
{
    SetNumRows(m_NumRows + 1);
    Layout();
    invalidateParentOrSelf();
}

void XMatrixView::AddCol()
{
    SetNumCols(m_NumCols + 1);
    Layout();
    Invalidate(GetBounds(true));
}

// The bounds are taken before shrinking. The rows that vanish lie outside the new frame, so
// invalidating them afterwards would miss them.
void XMatrixView::RemoveAllRows()
{
    XRect const before = GetBounds(true);
    SetNumRows(0);
    Layout();
    Invalidate(before);
}

void XMatrixView::InvalCell(long col, long row)
{
    Invalidate(GetCellRect(col, row));
}

void XMatrixView::InvalCol(long col)
{
    // The column header rect stretched down to the bounds' bottom covers the header and every cell
    // of the column, staying inside its two vertical lines.
    XRect r = GetCellRect(col, -1);
    r.bottom = GetBounds(true).bottom;
    Invalidate(r);
}

void XMatrixView::InvalRow(long row)
{
    XRect r = GetCellRect(-1, row);
    r.right = GetBounds(true).right;
    Invalidate(r);
}

void XMatrixView::HighlightCell(long col, long row, XRGB* colour)
{
    m_HighlightOn = true;
    // A null colour keeps the colour used for the previous highlight.
    if (colour != nullptr)
        m_HighlightColor = *colour;
    m_HighlightCol = col;
    m_HighlightRow = row;
    InvalCell(col, row);
}

void XMatrixView::UnHighlightCell()
{
    // The rect is taken before the indexes are reset, because GetCellRect(-1, -1) is empty.
    XRect const previous = GetCellRect(m_HighlightCol, m_HighlightRow);
    m_HighlightOn = false;
    m_HighlightCol = -1;
    m_HighlightRow = -1;
    Invalidate(previous);
}

void XMatrixView::ParseDesc(XMessage& desc)
{
    XQView::ParseDesc(desc);
    // All of the geometry is read before the grid is laid out once: laying out after each
    // key would size automatic rows and columns from a half-described grid (no columns yet,
    // no header yet) and shrink the described frame.
    bool changed = false;
    // A missing key leaves the field as it was. The value is read as 32 bits and widened to long.
    auto take = [&desc, &changed](char const* key, long& field) {
        int32_t value = 0;
        if (desc.FindInt32(key, &value) != kXNoErr)
            return;
        field = value;
        changed = true;
    };
    take("numRows", m_NumRows);
    take("numCols", m_NumCols);
    take("rowHeight", m_RowHeight);
    take("colWidth", m_ColWidth);
    take("rowHeaderWidth", m_RowHeaderWidth);
    take("colHeaderHeight", m_ColHeaderHeight);
    // A description with none of the grid keys leaves the layout alone.
    if (!changed)
        return;
    Layout();
    invalidateParentOrSelf();
}

// ---- Drawing --------------------------------------------------------------------------------

void XMatrixView::drawText(XCanvas& canvas, XRect rect, XString const& text, int32_t textHeight)
{
    // A line of text centred in the rectangle: moving the whole rectangle down by half the
    // spare height, as first designed, centred the text a second time in the canvas and
    // set it low.
    int32_t const height = std::abs(rect.bottom - rect.top);
    // Only a rectangle taller than the text is narrowed. With a height of 30 and text 12 high, top
    // moves down by 9 and bottom sits 12 below it. A shorter rectangle is passed as it is.
    if (height > textHeight) {
        rect.top += (height - textHeight) / 2;
        rect.bottom = rect.top + textHeight;
    }
    canvas.DrawString(rect, XUString(text), -1, -1);
}

void XMatrixView::Draw(XCanvas& canvas)
{
    // The base draws first, and CanDraw can still end the drawing before anything of the grid is
    // painted.
    XQView::Draw(canvas);
    if (!CanDraw())
        return;
    long rh = 0;
    long cw = 0;
    GetRowColSizes(rh, cw);
    LoadCanvasDefaults(canvas);
    XRect const b = GetBounds(true);
    canvas.EraseRect(b);

    XRGB const headerDefault = ScaledColor(canvas.GetBackColor(), kHeaderLightenPercent);
    auto fillHeader = [&](XRect const& strip, bool (IMatrixDelegate::*ask)(XMatrixView*, XRGB&)) {
        // The delegate receives the back colour. If it returns false, or there is no delegate, the
        // lightened default is used instead, whatever the delegate wrote.
        XRGB colour = canvas.GetBackColor();
        if (m_Delegate == nullptr || !(m_Delegate->*ask)(this, colour))
            colour = headerDefault;
        canvas.FillRect(strip, colour);
    };
    // Column header strip: from the end of the row headers to the right edge. The corner above the
    // row headers belongs to neither strip.
    fillHeader(XRect(clampToCoordinate(m_RowHeaderWidth), 0, b.right, clampToCoordinate(m_ColHeaderHeight)),
               &IMatrixDelegate::GetColHeaderColor);
    fillHeader(XRect(0, clampToCoordinate(m_ColHeaderHeight), clampToCoordinate(m_RowHeaderWidth), b.bottom),
               &IMatrixDelegate::GetRowHeaderColor);

    LoadCanvasDefaults(canvas);
    // One line all round: its right and bottom edges are the last column's and row's
    // closing lines.
    canvas.FrameRect(b);
    // One line at each column's left edge and each row's top edge. The first sits on the header
    // boundary, and the last column's right edge is the frame drawn above.
    for (long i = 0; i < m_NumCols; ++i) {
        int32_t const x = clampToCoordinate(m_RowHeaderWidth + i * cw);
        canvas.DrawLine(x, b.top + 1, x, b.bottom - 1, true, true);
    }
    for (long j = 0; j < m_NumRows; ++j) {
        int32_t const y = clampToCoordinate(m_ColHeaderHeight + j * rh);
        canvas.DrawLine(b.left + 1, y, b.right - 1, y, true, true);
    }

    // Without a delegate the grid shows no text at all, only its lines and header colours.
    if (m_Delegate != nullptr) {
        canvas.SetForeColor(GetTemplateTextColor());
        int32_t const h = GetFont()->GetTextHeight(true);
        for (long c = 0; c < m_NumCols; ++c) {
            // Column headers are asked for only when there is a header row to show them.
            if (m_ColHeaderHeight > 0)
                drawText(canvas, GetCellRect(c, -1), m_Delegate->GetColHeaderText(this, c), h);
            for (long r = 0; r < m_NumRows; ++r) {
                // Once per row: drawn again for every column, the smoothed text of a
                // header would darken into bold.
                if (m_RowHeaderWidth > 0 && c == 0)
                    drawText(canvas, GetCellRect(-1, r), m_Delegate->GetRowHeaderText(this, r), h);
                // Inside the cell's own grid lines (its left and top edges).
                XRect cell = GetCellRect(c, r);
                ++cell.left;
                ++cell.top;
                drawText(canvas, cell, m_Delegate->GetCellText(this, c, r), h);
            }
        }
    }

    // Drawn last, over the text and the lines, on the full cell rect, so the frame covers the
    // cell's own grid lines.
    if (m_HighlightOn) {
        canvas.SetForeColor(m_HighlightColor);
        canvas.FrameRect(GetCellRect(m_HighlightCol, m_HighlightRow));
    }
}

// ---- Input ----------------------------------------------------------------------------------

bool XMatrixView::performAction(XPoint const& point, MatrixActionType type)
{
    if (m_Delegate == nullptr)
        return false;
    // Presses on a header or on the corner are not cell presses and fall through to the view base.
    if (point.x < m_RowHeaderWidth || point.y < m_ColHeaderHeight)
        return false;
    long rh = 0;
    long cw = 0;
    GetRowColSizes(rh, cw);
    // Guards the divisions below when there are no rows or columns and the size is automatic.
    if (rh == 0 || cw == 0)
        return false;
    // With a row header of 30, a column header of 25, cells of 50 by 20 and a press at (140, 60),
    // this gives column 2 and row 1.
    long const col = (point.x - m_RowHeaderWidth) / cw;
    long const row = (point.y - m_ColHeaderHeight) / rh;
    // Fixed sizes can leave space past the last row or column inside the frame, so the computed
    // index is checked against the counts.
    if (row < 0 || col < 0 || row >= m_NumRows || col >= m_NumCols)
        return false;
    XPoint onScreen = point;
    // The delegate receives the point in screen coordinates, for example to open a popup there.
    ConvertToGlobal(onScreen);
    XMessage message(0);
    message.AddPoint("clickedPos", onScreen);
    m_Delegate->CellAction(this, col, row, type, &message);
    return true;
}

bool XMatrixView::MouseDown(XPoint const& point, unsigned int button)
{
    // The view base sees the press only when it did not land on a cell with a delegate.
    return performAction(point, kMatrixMouseDown) || XQView::MouseDown(point, button);
}

bool XMatrixView::TouchDown(XPoint const& point)
{
    return performAction(point, kMatrixTouchDown) || XQView::TouchDown(point);
}
