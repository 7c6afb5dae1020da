/*
 * Holds a list view's rows and column strips and handles their selection, sorting, scrolling, keys
 * and mouse input. It does not own the rows, but it creates and deletes the XListColumn strips.
 * Rows sit in m_Rows in display order, and each takes one pitch, so position times GetPitch() is a
 * row's top in content coordinates. m_Columns keeps columns by index, m_DisplayOrder maps each
 * display position to an index, and LayoutColumns places the strips left to right in that order.
 * The selection's first and last positions are cached, marked unknown by selectionDirty and
 * recounted on demand; ReportOnce merges the reports of multi-row changes into one.
 */
#include "gui/lists/XListContainer.h"

#include <algorithm>
#include <cstdlib>

#include "gui/controls/XScaler.h"
#include "gui/lists/XListRow.h"
#include "gui/lists/XListSorter.h"
#include "gui/lists/XListTextSort.h"
#include "gui/lists/XListView.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XInputQueries.h"
#include "gui/views/XStyle.h"

namespace {

// A press must move this far (in x or y) before it becomes a drag.
constexpr int32_t kDragDistance = 3;

} // namespace

XListContainer::XListContainer(XListView* owner, XRect const& frame, uint32_t flags)
    : XViewPort(frame), m_List(owner), m_Flags(flags)
{
    SetResizeMask(0);
}

XListContainer::~XListContainer()
{
    // The column strips are this area's own children; the rows are not its to delete.
    for (XListColumn* column : m_Columns)
        delete column;
}

// ---- Rows -----------------------------------------------------------------------------------

int32_t XListContainer::InsertRow(XListRow* row, bool repaint)
{
    // A null row is refused with -1; any other row is appended and its position returned.
    if (row == nullptr)
        return -1;
    int32_t const n = CountRows();
    m_Rows.push_back(row);
    // The row height only grows to the tallest row inserted; removing rows never lowers it.
    SetRowHeight(row->GetHeight(this));
    // A row that arrives already selected makes the cached bounds stale.
    if (row->IsSelected())
        selectionDirty();
    // With keep-selection on, a row inserted while nothing is selected is selected at once, unless
    // it is a spacer.
    if (m_List != nullptr && m_List->GetKeepSelection() && !AnyRowsSelected())
        SelectRow(n, true, true);
    // Repaints only when the new row's bottom lies within the bounds: with pitch 20 and a bounds
    // bottom of 200, rows 0 to 9 are invalidated and row 10 is not.
    if (repaint && (n + 1) * GetPitch() <= GetBounds().bottom) {
        XRect const bounds = GetBounds();
        for (XListColumn* column : m_Columns)
            column->Invalidate(XRect(bounds.left, n * GetPitch(), bounds.right, (n + 1) * GetPitch()));
    }
    return n;
}

XListRow* XListContainer::RemoveRow(int32_t position, bool)
{
    XListRow* removed = nullptr;
    // An out-of-range position removes nothing and returns null, but the selection is still
    // reported.
    if (position >= 0 && position < CountRows()) {
        removed = m_Rows[static_cast<size_t>(position)];
        m_Rows.erase(m_Rows.begin() + position);
        selectionDirty();
    }
    reportSelection();
    return removed;
}

XListRow* XListContainer::RemoveRow(XListRow* row, bool repaint)
{
    int32_t const position = GetRowIndex(row);
    if (position < 0)
        return nullptr;
    return RemoveRow(position, repaint);
}

void XListContainer::Clear()
{
    // The strips are invalidated while the rows still exist. The selection bounds, anchor, end and
    // hit column are then set to none directly, and the view is told of an empty selection.
    for (XListColumn* column : m_Columns)
        column->Invalidate(column->GetVisBounds());
    m_Rows.clear();
    m_Anchor = m_End = m_HitColumn = -1;
    m_FirstSelected = m_LastSelected = -1;
    m_SelectionKnown = true;
    if (m_List != nullptr) {
        m_List->EmitRowSelected(nullptr, false);
        m_List->SelectionChanged(-1, -1);
    }
}

XListRow* XListContainer::GetListRow(int32_t position) const
{
    return position >= 0 && position < CountRows() ? m_Rows[static_cast<size_t>(position)] : nullptr;
}

int32_t XListContainer::GetRowIndex(XListRow const* row) const
{
    if (row == nullptr)
        return -1;
    auto const found = std::find(m_Rows.begin(), m_Rows.end(), row);
    return found == m_Rows.end() ? -1 : static_cast<int32_t>(found - m_Rows.begin());
}

// Returns 1 after a swap and 0 when either position is out of range; a selected row may have
// moved, so the cached bounds are marked stale.
int32_t XListContainer::SwapListRow(int32_t a, int32_t b)
{
    if (a < 0 || b < 0 || a >= CountRows() || b >= CountRows())
        return 0;
    std::swap(m_Rows[static_cast<size_t>(a)], m_Rows[static_cast<size_t>(b)]);
    selectionDirty();
    return 1;
}

bool XListContainer::AnyRowsSelected() const
{
    return GetFirstSelected() >= 0;
}

void XListContainer::InvalidateRow(int32_t position)
{
    int32_t const pitch = GetPitch();
    // Each strip is invalidated over the row's band, which stops one pixel above the next row.
    for (int32_t p = 0; p < CountDisplayPositions(); ++p) {
        if (XListColumn* column = GetColumn(p))
            column->Invalidate(XRect(0, position * pitch, column->Width(), position * pitch + pitch - 1));
    }
}

void XListContainer::SetRowHeight(int32_t height)
{
    m_RowHeight = std::max(m_RowHeight, height);
}

// ---- Selection ------------------------------------------------------------------------------

void XListContainer::recountSelection() const
{
    // A full scan: with rows 2 and 5 selected it sets first to 2 and last to 5, and with none
    // selected both stay -1.
    m_FirstSelected = m_LastSelected = -1;
    for (size_t p = 0; p < m_Rows.size(); ++p) {
        if (m_Rows[p]->IsSelected()) {
            if (m_FirstSelected < 0)
                m_FirstSelected = static_cast<int32_t>(p);
            m_LastSelected = static_cast<int32_t>(p);
        }
    }
    m_SelectionKnown = true;
}

int32_t XListContainer::GetFirstSelected() const
{
    if (!m_SelectionKnown)
        recountSelection();
    return m_FirstSelected;
}

int32_t XListContainer::GetLastSelected() const
{
    if (!m_SelectionKnown)
        recountSelection();
    return m_LastSelected;
}

void XListContainer::reportSelection()
{
    if (m_List != nullptr)
        m_List->SelectionChanged(GetFirstSelected(), GetLastSelected());
}

// Holds back selection reports while alive. The counter nests, and only the outermost holder's
// destructor sends the single pending report, with the bounds as they are at that moment.
class XListContainer::ReportOnce
{
public:
    explicit ReportOnce(XListContainer& area) : m_Area(area) { ++m_Area.m_ReportsHeld; }
    ~ReportOnce()
    {
        if (--m_Area.m_ReportsHeld == 0 && m_Area.m_ReportPending) {
            m_Area.m_ReportPending = false;
            m_Area.reportSelection();
        }
    }
    ReportOnce(ReportOnce const&) = delete;
    ReportOnce& operator=(ReportOnce const&) = delete;

private:
    XListContainer& m_Area;
};

void XListContainer::SelectRow(int32_t position, bool select, bool repaint)
{
    XListRow* row = GetListRow(position);
    // Out-of-range positions, spacer rows and rows already in the requested state are left alone,
    // so they cause no signal or repaint.
    if (row == nullptr || row->IsSpacer() || row->IsSelected() == select)
        return;
    row->FlipChanged();
    row->SetSelectedFlag(select);
    if (select) {
        // Growing the bounds keeps them exact; a deselection at an end leaves them unknown
        // until someone asks.
        if (m_SelectionKnown) {
            // Example: bounds 3 to 6 with row 9 selected become 3 to 9; with nothing selected
            // (-1), the new row becomes both ends.
            m_FirstSelected = m_FirstSelected < 0 ? position : std::min(m_FirstSelected, position);
            m_LastSelected = std::max(m_LastSelected, position);
        }
        // Inside a ReportOnce the report waits. Otherwise the view is told at once, with this
        // row's position and the last selected position.
        if (m_ReportsHeld > 0)
            m_ReportPending = true;
        else if (m_List != nullptr)
            m_List->SelectionChanged(position, GetLastSelected());
    } else if (position == m_FirstSelected || position == m_LastSelected) {
        // Deselecting an end row makes the cached bounds stale, while an inner row leaves them
        // right; a deselection sends no SelectionChanged here.
        selectionDirty();
    }
    if (m_List != nullptr)
        m_List->EmitRowSelected(row, select);
    // The repaint band reaches one pixel beyond the row on every side.
    if (repaint) {
        int32_t const pitch = GetPitch();
        for (XListColumn* column : m_Columns)
            column->Invalidate(XRect(-1, position * pitch - 1, column->Width() + 1, (position + 1) * pitch + 1));
    }
}

void XListContainer::Select(int32_t first, int32_t last, bool exclusive)
{
    // The SelectRow calls below send at most one SelectionChanged, when this function returns.
    ReportOnce report(*this);
    // The ends may come in either order: Select(7, 3, false) selects rows 3 to 7.
    auto lo = static_cast<uint32_t>(first);
    auto hi = static_cast<uint32_t>(last);
    if (lo > hi)
        std::swap(lo, hi);
    auto const count = static_cast<uint32_t>(CountRows());
    // Exclusive mode first deselects every row outside the range, then selects the range up to the
    // last row; SelectRow skips rows already in the wanted state.
    if (exclusive) {
        for (uint32_t p = 0; p < count; ++p) {
            if (p < lo || p > hi)
                SelectRow(static_cast<int32_t>(p), false, true);
        }
        for (uint32_t p = lo; p <= hi && p < count; ++p)
            SelectRow(static_cast<int32_t>(p), true, true);
        return;
    }
    if (count == 0)
        return;
    // Otherwise both ends are clamped to the last row and the range is added to the existing
    // selection: with 5 rows, Select(3, 10, false) selects rows 3 and 4.
    if (lo >= count)
        lo = count - 1;
    if (hi >= count)
        hi = count - 1;
    for (uint32_t p = lo; p <= hi; ++p)
        SelectRow(static_cast<int32_t>(p), true, true);
}

void XListContainer::SelectAllRows(bool select)
{
    ReportOnce report(*this);
    for (int32_t p = 0; p < CountRows(); ++p)
        SelectRow(p, select, true);
}

void XListContainer::GetSelRectRange(int32_t* first, int32_t* last) const
{
    // The pitch is at least 1, so the division always works. Example: pitch 20 with a top of 45
    // and a bottom of 130 gives rows 2 to 6.
    int32_t const pitch = std::max(1, GetPitch());
    int32_t a = m_RangeRect.top / pitch;
    int32_t b = m_RangeRect.bottom / pitch;
    if (a > b)
        std::swap(a, b);
    if (first != nullptr)
        *first = std::max(0, a);
    if (last != nullptr)
        *last = std::min(CountRows() - 1, b);
}

// ---- Columns --------------------------------------------------------------------------------

int32_t XListContainer::InsertColumn(char const* title, int32_t width, unsigned char justification,
                                     int32_t position, int32_t fieldId)
{
    // Frames here leave out their right and bottom edges, so the strip's right edge is the
    // column's width itself.
    auto* column = new XListColumn(this, XRect(0, 0, width, XListColumn::kStripHeight), title, fieldId);
    // The strip becomes a child of this area and takes the area's template colours; the destructor
    // deletes it.
    AddChild(column, false);
    column->SetTextJustification(justification);
    column->SetTemplateBackColor(GetTemplateBackColor());
    column->SetTemplateForeColor(GetTemplateForeColor());
    int32_t index;
    // A position outside 0 to the column count appends. The new index is always appended to the
    // display order, so the new column shows last.
    if (position == -1 || position < 0 || position >= CountColumns()) {
        index = CountColumns();
        m_Columns.push_back(column);
    } else {
        index = position;
        m_Columns.insert(m_Columns.begin() + position, column);
    }
    m_DisplayOrder.push_back(index);
    LayoutColumns();
    return index;
}

XListColumn* XListContainer::GetColumn(int32_t displayPosition) const
{
    // An out-of-range display position gives null.
    if (displayPosition < 0 || displayPosition >= CountDisplayPositions())
        return nullptr;
    return GetColumnUnmapped(m_DisplayOrder[static_cast<size_t>(displayPosition)]);
}

int32_t XListContainer::GetColumnMappedIndex(int32_t displayPosition) const
{
    // An out-of-range position returns 0, not -1.
    if (displayPosition < 0 || displayPosition >= CountDisplayPositions())
        return 0;
    return m_DisplayOrder[static_cast<size_t>(displayPosition)];
}

XListColumn* XListContainer::GetColumnUnmapped(int32_t index) const
{
    if (index < 0 || index >= CountDisplayPositions() || index >= CountColumns())
        return nullptr;
    return m_Columns[static_cast<size_t>(index)];
}

int32_t XListContainer::GetColumnWidth(int32_t displayPosition) const
{
    XListColumn* column = GetColumn(displayPosition);
    return column != nullptr ? column->Width() : 0;
}

// Only the right edge changes; every strip is then placed again, so later columns shift by the
// difference.
void XListContainer::SetColumnWidth(int32_t displayPosition, int32_t width)
{
    if (XListColumn* column = GetColumn(displayPosition)) {
        XRect frame = column->GetFrame();
        frame.right = frame.left + width;
        column->SetFrame(frame);
        LayoutColumns();
    }
}

// The entry is taken out before the target is clamped, so "to" counts positions without the moved
// one: [A, B, C] with MoveColumn(0, 2) becomes [B, C, A].
void XListContainer::MoveColumn(int32_t from, int32_t to)
{
    if (from < 0 || from >= CountDisplayPositions())
        return;
    int32_t const entry = m_DisplayOrder[static_cast<size_t>(from)];
    m_DisplayOrder.erase(m_DisplayOrder.begin() + from);
    to = std::clamp(to, 0, CountDisplayPositions());
    m_DisplayOrder.insert(m_DisplayOrder.begin() + to, entry);
    LayoutColumns();
}

int32_t XListContainer::GetDisplayPosition(int32_t columnIndex) const
{
    auto const found = std::find(m_DisplayOrder.begin(), m_DisplayOrder.end(), columnIndex);
    return found == m_DisplayOrder.end() ? -1 : static_cast<int32_t>(found - m_DisplayOrder.begin());
}

int32_t XListContainer::GetWidthOfAllColumns() const
{
    int32_t total = 0;
    for (XListColumn* column : m_Columns)
        total += column->Width();
    return total;
}

void XListContainer::LayoutColumns()
{
    int32_t x = 0;
    // Strips are placed at the current vertical scroll offset and packed by width: widths 50 and
    // 80 put them at x 0 and 50.
    int32_t const y = GetScrollPosition().y;
    for (int32_t p = 0; p < CountDisplayPositions(); ++p) {
        if (XListColumn* column = GetColumn(p)) {
            column->MoveViewTo(XPoint(x, y));
            x += column->Width();
        }
    }
    m_TotalColumnWidth = x;
}

// ---- Sorting --------------------------------------------------------------------------------

void XListContainer::Sort(int32_t displayPosition, bool toggle)
{
    // A click with toggle on the column already sorted flips the direction; any other click sorts
    // ascending.
    if (!m_AllowSorting || displayPosition < 0)
        return;
    XListColumn* column = GetColumn(displayPosition);
    if (toggle && column != nullptr && column->GetFieldId() == m_SortField)
        m_Descending = !m_Descending;
    else
        m_Descending = false;
    if (column != nullptr) {
        m_SortField = column->GetFieldId();
        if (m_Sorter != nullptr)
            m_Sorter->SetColumn(displayPosition);
        Sort();
    }
}

void XListContainer::SetSortColumn(int32_t displayPosition)
{
    if (XListColumn* column = GetColumn(displayPosition)) {
        m_SortField = column->GetFieldId();
        if (m_Sorter != nullptr)
            m_Sorter->SetColumn(displayPosition);
    }
}

// Positions here count from 1: CompareRowsAt(1, 2) compares rows 0 and 1. A position out of range
// compares equal, and the result is negated when descending or when reverse is asked.
int16_t XListContainer::CompareRowsAt(long a, long b, bool reverse) const
{
    XListRow const* first = GetListRow(static_cast<int32_t>(a - 1));
    XListRow const* second = GetListRow(static_cast<int32_t>(b - 1));
    if (first == nullptr || second == nullptr)
        return 0;
    auto const r = static_cast<int16_t>(first->QSortCompare(second, m_SortField));
    return m_Descending || reverse ? static_cast<int16_t>(-r) : r;
}

void XListContainer::Sort()
{
    // The sort field must be a column index; with no rows nothing is sorted or repainted.
    if (!m_AllowSorting || m_SortField < 0 || m_SortField >= CountColumns() || m_Rows.empty())
        return;
    // gSortedContainer names this container only for the sort's duration.
    gSortedContainer = this;
    if (m_Sorter != nullptr) {
        m_Sorter->SetContainer(this);
        m_Sorter->Sort(CountRows());
    } else {
        // The rows' own comparison, through a merge sort rather than the position-swapping
        // quicksort: that one takes time growing with the square of the row count on rows
        // that are already in order, which is what every second title click sorts. Shift is
        // read once, so every comparison of one sort agrees.
        bool const reverse = HasShiftAsync();
        bool const flip = m_Descending || reverse;
        int32_t const field = m_SortField;
        // When SortRowsByText returns false, the rows are sorted here instead. The stable sort
        // keeps equal rows in their previous order.
        if (!SortRowsByText(m_Rows, field, flip)) {
            std::stable_sort(m_Rows.begin(), m_Rows.end(), [field, flip](XListRow const* a, XListRow const* b) {
                int const r = a->QSortCompare(b, field);
                return flip ? r > 0 : r < 0;
            });
        }
        // Rows moved, so the bounds are recounted on next use; the sorter path does not mark them
        // here.
        selectionDirty();
    }
    repaint();
    gSortedContainer = nullptr;
}

// ---- Vertical scrolling ---------------------------------------------------------------------

int32_t XListContainer::GetVisibleHeight() const
{
    // Inside a list view, the visible height is the view's height less its header; without a list
    // view it is the area's own height.
    if (m_List == nullptr)
        return Height();
    return m_List->Height() - m_List->GetHeaderHeight();
}

double XListContainer::GetScrollLeftTop() const
{
    // Scrolling moves the content up, so the negated y is the content offset of the top visible
    // pixel.
    return -GetScrollPosition().y;
}

double XListContainer::GetScrollRightBottom() const
{
    return GetScrollLeftTop() + GetVisibleHeight();
}

double XListContainer::GetScrollMax() const
{
    return GetTotalHeight();
}

void XListContainer::SetScrollValue(double value)
{
    // The value is truncated and clamped to the scroll range: with total 500 and visible 200, 450
    // becomes 300. When everything fits, total minus visible is negative and the second test makes
    // it 0.
    auto v = static_cast<int32_t>(value);
    int32_t const total = GetTotalHeight();
    int32_t const visible = GetVisibleHeight();
    if (v + visible > total)
        v = total - visible;
    if (v < 0)
        v = 0;
    ScrollTo(XPoint(GetScrollPosition().x, -v));
}

void XListContainer::StepScroll(bool towardsTop)
{
    // Each step is one row, shortened so it stops exactly at the top or end: at offset 15 with
    // pitch 20, the step up is 15.
    int32_t step = GetPitch();
    int32_t const offset = -GetScrollPosition().y;
    if (towardsTop) {
        if (offset < step)
            step = offset;
        if (step == 0)
            return;
        ScrollBy(XPoint(0, step));
    } else {
        int32_t const total = GetTotalHeight();
        int32_t const visible = GetVisibleHeight();
        if (offset + visible + step > total)
            step = total - offset - visible;
        if (step < 1)
            return;
        ScrollBy(XPoint(0, -step));
    }
    // The bar polls only for a changed range, so a step from the wheel or a key would
    // otherwise leave its knob where it was.
    if (m_List != nullptr) {
        if (XScaler* bar = m_List->GetVerticalScrollBar())
            bar->repaint();
    }
}

void XListContainer::StepScroll(bool towardsTop, bool h)
{
    // Horizontal requests are ignored, here and in the two overloads below; this area scrolls only
    // vertically.
    if (!h)
        StepScroll(towardsTop);
}

void XListContainer::SetScrollValue(double value, bool h)
{
    if (!h)
        SetScrollValue(value);
}

void XListContainer::ScrollZoom(double start, double end, bool h)
{
    if (!h)
        ScrollZoom(start, end);
}

void XListContainer::ScrollZoom(double start, double)
{
    // Only the start is used: it becomes the top offset, with negative starts taken as 0.
    SetScrollValue(std::max(0.0, start));
}

void XListContainer::MakeVisible(int32_t position, bool centre)
{
    int32_t const pitch = GetPitch();
    if (pitch == 0)
        return;
    int32_t const visible = Height() + 1;
    int32_t const total = GetTotalHeight();
    int32_t offset = -GetScrollPosition().y;
    // When everything fits, the view returns to the top.
    if (visible >= total) {
        offset = 0;
    } else if (centre) {
        // The row's middle goes to the middle of the view, clamped to the range. Example: pitch
        // 20, visible 201 and total 1000 put row 30 at 600 - 100 + 10 = 510.
        offset = std::clamp(position * pitch - visible / 2 + pitch / 2, 0, total - visible);
    } else {
        int32_t const top = position * pitch;
        int32_t const bottom = (position + 1) * pitch;
        // Otherwise the view moves as little as possible. A row above the view goes to the top. A
        // row ending below the view is aligned by its bottom, unless it also starts above the
        // view, in which case its top goes to the top.
        if (bottom <= offset + visible) {
            if (top < offset)
                offset = top;
        } else {
            offset = top >= offset ? bottom - visible : top;
        }
    }
    ScrollTo(XPoint(GetScrollPosition().x, -offset));
}

// ---- Keys -----------------------------------------------------------------------------------

bool XListContainer::KeyDown(XKey key, KeyModifier const& modifiers)
{
    return HandleKey(key, modifiers);
}

bool XListContainer::HandleKey(XKey key, KeyModifier const& modifiers)
{
    // Nothing is handled without a list view or rows, and false lets the key go elsewhere.
    if (m_List == nullptr || m_Rows.empty())
        return false;
    switch (key) {
    case kXKeyUp:
    case kXKeyPageUp:
    case kXKeyDown:
    case kXKeyPageDown: {
        bool const up = key == kXKeyUp || key == kXKeyPageUp;
        bool const page = key == kXKeyPageUp || key == kXKeyPageDown;
        // A page is the number of whole rows in the bounds: a bounds bottom of 200 with pitch 20
        // steps 10 rows.
        moveEnd(up, page ? GetBounds().bottom / std::max(1, GetPitch()) : 1, modifiers);
        return true;
    }
    case kXKeyReturn:
        // Return invokes the selected range but still reports the key as unhandled.
        if (GetFirstSelected() >= 0)
            m_List->Invoked(GetFirstSelected(), GetLastSelected());
        return false;
    case kXKeyDelete:
        // Delete is consumed even when the list does not allow deleting.
        if (m_List->GetDeleteKey()) {
            m_List->DeleteRow();
            m_List->UpdateContents();
        }
        return true;
    default:
        return false;
    }
}

void XListContainer::moveEnd(bool up, int32_t step, KeyModifier const& modifiers)
{
    // With nothing selected, the first row is selected whatever the direction.
    if (GetFirstSelected() < 0) {
        m_Anchor = m_End = 0;
    } else if (m_End == -1) {
        if (m_Anchor != -1)
            m_End = m_Anchor;
        else
            m_Anchor = m_End = up ? GetLastSelected() : GetFirstSelected();
    } else {
        // Moving up stops at row 0, and moving down is clamped to the last row below.
        m_End = up ? std::max(0, m_End - step) : m_End + step;
        if (m_Anchor == -1)
            m_Anchor = m_End;
    }
    int32_t const last = CountRows() - 1;
    m_Anchor = std::min(m_Anchor, last);
    m_End = std::min(m_End, last);
    // Shift extends from the anchor in multi-select lists; otherwise the anchor follows the end
    // and only that row stays selected.
    if (modifiers.HasShift() && IsMultiSelect()) {
        Select(m_Anchor, m_End, true);
    } else {
        m_Anchor = m_End;
        Select(m_End, m_End, true);
    }
    MakeVisible(m_End, false);
    m_List->repaint();
}

// ---- Mouse ----------------------------------------------------------------------------------

int32_t XListContainer::rowAt(int32_t contentY) const
{
    int32_t const pitch = GetPitch();
    // Positions above the content or past the last row give -1.
    if (pitch <= 0 || contentY < 0)
        return -1;
    int32_t const position = contentY / pitch;
    return position < CountRows() ? position : -1;
}

bool XListContainer::MouseDown(XPoint const& point, unsigned int)
{
    MakeFocus(true);
    m_PressPoint = point;
    // The point is in the area's coordinates; subtracting the scroll position gives content
    // coordinates, where row p starts at p * pitch.
    XPoint const content(point.x - GetScrollPosition().x, point.y - GetScrollPosition().y);
    m_MouseDown = true;
    m_HitColumn = -1;
    int32_t const pitch = GetPitch();
    int32_t const position = pitch > 0 && content.y >= 0 ? content.y / pitch : -1;
    m_Anchor = m_End = position;
    // A double click sets the anchor and end but changes no selection and sends no signal here.
    if (IsDoubleClick())
        return true;

    XListRow* row = GetListRow(position);
    // The search stops at the first strip whose frame contains x, and m_HitColumn is set only when
    // the row accepts the hit in that cell.
    if (row != nullptr && !m_Columns.empty()) {
        for (int32_t p = 0; p < CountDisplayPositions(); ++p) {
            XListColumn* column = GetColumn(p);
            if (column == nullptr)
                continue;
            XRect const frame = column->GetFrame();
            if (content.x >= frame.left && content.x < frame.right) {
                XRect const cell(frame.left, position * pitch, frame.right, position * pitch + pitch);
                if (row->HitTest(column, cell, GetColumnMappedIndex(p), content))
                    m_HitColumn = p;
                break;
            }
        }
    }
    if (m_List != nullptr)
        m_List->RowClickedSignal.emit(row);

    // A miss clears the whole selection unless the list keeps it; this covers a press beside the
    // rows and a cell whose row rejects the hit. Every row was just deselected, so the bounds are
    // set to none directly.
    if (m_HitColumn < 0) {
        // A press beside the rows.
        if (m_List != nullptr && m_List->GetKeepSelection())
            return true;
        for (int32_t p = 0; p < CountRows(); ++p)
            SelectRow(p, false, true);
        m_FirstSelected = m_LastSelected = -1;
        m_SelectionKnown = true;
        return true;
    }
    // A callback returning true takes over the press and leaves the selection as it is.
    if (m_Callbacks != nullptr && m_Callbacks->RowMouseDown(m_List, row, m_HitColumn))
        return true;

    bool const wasSelected = row->IsSelected();
    // Single-select: a press on the selected row deselects it unless the list keeps its selection,
    // and a press elsewhere moves the selection there.
    if (!IsMultiSelect()) {
        if (m_List != nullptr && m_List->GetKeepSelection() && wasSelected)
            return true;
        SelectAllRows(false);
        if (!wasSelected)
            SelectRow(position, true, true);
    } else if (HasShiftAsync()) {
        // Shift selects from the first selected row to the press, or from the press to the end
        // when nothing was selected.
        int32_t const first = GetFirstSelected();
        SelectAllRows(false);
        if (first == -1)
            Select(position, CountRows() - 1, true);
        else
            Select(first, position, true);
    } else if (HasControlAsync()) {
        SelectRow(position, !wasSelected, true);
    } else if (m_List != nullptr && m_List->GetToggleSelections()) {
        SelectRow(position, !wasSelected, true);
    } else if (!wasSelected) {
        // A press on a selected row keeps the whole selection, so that it can be dragged.
        Select(position, position, true);
    }
    return true;
}

bool XListContainer::MouseMove(XPoint const& point, unsigned int)
{
    if (!m_MouseDown || m_Dragging)
        return false;
    // A move under kDragDistance in both x and y is no drag. Only the first move past it acts,
    // because m_Dragging then stays set until release.
    if (std::abs(point.x - m_PressPoint.x) < kDragDistance && std::abs(point.y - m_PressPoint.y) < kDragDistance)
        return false;
    m_Dragging = true;
    if (m_List == nullptr)
        return true;
    // The point is carried through global coordinates into the list view's coordinates for
    // DragSelection.
    XPoint inList = point;
    ConvertToGlobal(inList);
    m_List->ConvertFromGlobal(inList);
    // A row callback may take over the drag; otherwise the list drags its selection.
    if (m_HitColumn >= 0 && m_Callbacks != nullptr) {
        int32_t const position = rowAt(point.y - GetScrollPosition().y);
        if (XListRow* row = GetListRow(position)) {
            if (m_Callbacks->RowDragStart(m_List, row, m_HitColumn))
                return true;
        }
    }
    m_List->DragSelection(inList);
    return true;
}

bool XListContainer::MouseUp(XPoint const& point, unsigned int)
{
    m_MouseDown = false;
    // The release reaches the callbacks only when the press hit a cell, and the row passed is the
    // one under the release.
    if (m_Callbacks != nullptr && m_HitColumn >= 0) {
        if (XListRow* row = GetListRow(rowAt(point.y - GetScrollPosition().y)))
            m_Callbacks->RowMouseUp(m_List, row, m_HitColumn);
    }
    // With the anchor cleared, the next arrow key moves from the end set by the press and anchors
    // at its new position.
    m_HitColumn = -1;
    m_Anchor = -1;
    m_Dragging = false;
    return true;
}

// ---- Focus, messages, drawing ---------------------------------------------------------------

void XListContainer::Activated(bool active)
{
    XQView::Activated(active);
    if (m_List != nullptr)
        m_List->EmitActivated(active);
}

void XListContainer::ReceiveMessage(XMessage* message)
{
    // Null messages are dropped before the base class sees them.
    if (message != nullptr)
        XQView::ReceiveMessage(message);
}

bool XListContainer::HasFocus()
{
    if (hasKeyboardFocus(false))
        return true;
    // Focus on any column strip counts as focus for the area.
    return std::any_of(m_Columns.begin(), m_Columns.end(), [](XListColumn* c) { return c->hasKeyboardFocus(false); });
}

void XListContainer::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    // The list view's style is preferred over the area's own.
    if (XStyle* style = m_List != nullptr ? m_List->GetStyle() : GetStyle())
        style->DrawListBackground(canvas, GetBounds());
}

// ---- XListColumn ----------------------------------------------------------------------------

XListColumn::XListColumn(XListContainer* owner, XRect const& frame, char const* title, int32_t fieldId)
    : XQView(frame), m_Owner(owner), m_FieldId(fieldId)
{
    // A null title becomes an empty label.
    SetLabel(title != nullptr ? title : "");
}

void XListColumn::Draw(XCanvas& canvas)
{
    XListView* list = m_Owner != nullptr ? m_Owner->GetListView() : nullptr;
    if (list == nullptr)
        return;
    XStyle* style = list->GetStyle();
    int32_t const pitch = m_Owner->GetPitch();
    if (style == nullptr || pitch <= 0)
        return;
    XRect const visible = GetVisBounds();
    if (visible.bottom <= visible.top)
        return;
    // Every row position touching the visible part is painted, rounding up for partly shown rows:
    // a top of 30 and a bottom of 95 with pitch 20 give rows 1 to 5.
    int32_t const first = std::max(0, visible.top / pitch);
    int32_t const last = first + (visible.bottom - visible.top + pitch - 1) / pitch;

    bool const focus = list->HasFocus();
    bool const dividers = m_Owner->GetDrawDividers();
    bool const active = list->GetIsActive();
    LoadCanvasDefaults(canvas);
    XRect const bounds = GetBounds();
    for (int32_t p = first; p <= last; ++p) {
        XRect const cell(bounds.left, p * pitch, bounds.right, (p + 1) * pitch);
        // Even positions get the alternate flag, and positions past the last row are drawn as
        // empty rows, so the stripes continue below the list.
        bool const alternate = p % 2 == 0;
        XListRow* row = m_Owner->GetListRow(p);
        if (row == nullptr)
            style->DrawEmptyListRow(canvas, cell, alternate);
        else
            row->Paint(cell, canvas, *style, static_cast<uint32_t>(m_FieldId), row->IsSelected(), row->IsHighlighted(),
                       focus, dividers, alternate, active);
    }
}

bool XListColumn::MouseDown(XPoint const& point, unsigned int button)
{
    if (button == kXMouseLeft && IsDoubleClick() && m_Owner != nullptr) {
        int32_t const pitch = m_Owner->GetPitch();
        XListView* list = m_Owner->GetListView();
        // A left double click on an existing row finds this strip's display position and passes
        // its column index to the list; if the list does not handle it, the base view gets the
        // press.
        if (list != nullptr && pitch > 0 && point.y >= 0 && point.y / pitch < m_Owner->CountRows()) {
            int32_t position = 0;
            while (position < m_Owner->CountDisplayPositions() && m_Owner->GetColumn(position) != this)
                ++position;
            if (list->DoDoubleClick(point, m_Owner->GetColumnMappedIndex(position)))
                return true;
        }
    }
    return XQView::MouseDown(point, button);
}
