#pragma once
// XListContainer: the row area of a list view. It keeps the rows (in display order, not
// owned), the columns and the order they are shown in, the selection, the row height and
// the sort state; it turns presses and keys into selection changes, reports them to its
// list view, starts row drags, and is the list's vertical scroll target. Each column is an
// XListColumn, a tall strip-shaped child that paints its field of the visible rows only.
//
// The selection lives in the rows' selected flags and nowhere else: the first and last
// selected positions are derived from the flags, so removing or sorting rows can never
// leave them pointing at rows that are not selected.
//
// Positions: a row position indexes the rows, a display position the display order, a
// column index the columns. The row at position p fills content y from p * pitch up to
// (p + 1) * pitch, the pitch being the row height plus the row spacing of 3. Content
// coordinates are row-area coordinates less the vertical scroll offset.

#include <cstdint>
#include <vector>

#include "gui/views/IScalerTarget.h"
#include "gui/views/XViewPort.h"

class XListColumn;
class XListRow;
class XListSorter;
class XListView;

// Optional mouse callbacks of a row area; each answers whether it handled the event.
class IListContainerCallbacks
{
public:
    virtual ~IListContainerCallbacks() = default;
    virtual bool RowMouseDown(XListView* list, XListRow* row, int32_t hitColumn) = 0;
    virtual bool RowDragStart(XListView* list, XListRow* row, int32_t hitColumn) = 0;
    virtual bool RowMouseUp(XListView* list, XListRow* row, int32_t hitColumn) = 0;
};

// Bit 0 of the flags word: several rows may be selected.
constexpr uint32_t kListMultiSelect = 1;
constexpr int32_t kListRowSpacing = 3;

class XListContainer : public XViewPort, public IScalerTarget
{
public:
    XListContainer(XListView* owner, XRect const& frame, uint32_t flags);
    // Deletes the column strips; forgets the rows without deleting them.
    ~XListContainer() override;

    // ---- Rows ----------------------------------------------------------------------------
    // Appends the row, raises the row height to its height, selects it when the list keeps
    // a selection and none is left; gives its position.
    int32_t InsertRow(XListRow* row, bool repaint);
    // Take the row out and give it (null when there was none); either way the list is told
    // the selection as it now stands.
    XListRow* RemoveRow(int32_t position, bool repaint);
    XListRow* RemoveRow(XListRow* row, bool repaint);
    void Clear();
    XListRow* GetListRow(int32_t position) const;
    int32_t GetRowIndex(XListRow const* row) const;
    int32_t CountRows() const { return static_cast<int32_t>(m_Rows.size()); }
    // 1 when both positions are valid and the rows changed places, else 0.
    int32_t SwapListRow(int32_t a, int32_t b);
    int32_t GetTotalHeight() const { return CountRows() * GetPitch(); }
    bool AnyRowsSelected() const;
    // Repaints the row's band in every column strip.
    void InvalidateRow(int32_t position);

    int32_t GetRowHeight() const { return m_RowHeight; }
    // The row height only grows.
    void SetRowHeight(int32_t height);
    int32_t GetPitch() const { return m_RowHeight + m_RowSpacing; }

    // ---- Selection -----------------------------------------------------------------------
    // The position must name a row. Spacers never change; an unchanged flag does nothing.
    // Selecting reports the change to the list view; every change emits the row signal.
    void SelectRow(int32_t position, bool select, bool repaint);
    // Exclusive: rows outside first..last are deselected and those inside selected.
    // Additive: the range, cut to the rows, is selected. The two are ordered as unsigned
    // numbers, so -1 counts as the largest. A range is reported to the list view once, with
    // the selection it leaves, not row by row: selecting 100,000 rows must not post as many
    // messages.
    void Select(int32_t first, int32_t last, bool exclusive);
    void SelectAllRows(bool select);
    // The lowest and highest selected positions, -1 when nothing is selected.
    int32_t GetFirstSelected() const;
    int32_t GetLastSelected() const;
    int32_t GetAnchor() const { return m_Anchor; }
    int32_t GetEnd() const { return m_End; }
    void SetAnchorAndEnd(int32_t anchor, int32_t end) { m_Anchor = anchor; m_End = end; }
    void GetSelRectRange(int32_t* first, int32_t* last) const;
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    bool IsMultiSelect() const { return (m_Flags & kListMultiSelect) != 0; }

    // ---- Columns -------------------------------------------------------------------------
    int32_t InsertColumn(char const* title, int32_t width, unsigned char justification, int32_t position,
                         int32_t fieldId);
    XListColumn* GetColumn(int32_t displayPosition) const;
    int32_t GetColumnMappedIndex(int32_t displayPosition) const;
    XListColumn* GetColumnUnmapped(int32_t index) const;
    int32_t CountColumns() const { return static_cast<int32_t>(m_Columns.size()); }
    int32_t CountDisplayPositions() const { return static_cast<int32_t>(m_DisplayOrder.size()); }
    int32_t GetColumnWidth(int32_t displayPosition) const;
    void SetColumnWidth(int32_t displayPosition, int32_t width);
    // The display-order entry at from moves to to.
    void MoveColumn(int32_t from, int32_t to);
    // The display position of column index, -1 when it is not shown.
    int32_t GetDisplayPosition(int32_t columnIndex) const;
    int32_t GetWidthOfAllColumns() const;
    int32_t GetTotalColumnWidth() const { return m_TotalColumnWidth; }
    // Places the strips side by side in display order at the vertical scroll offset.
    void LayoutColumns();
    void SetAltRowColor(XRGB colour) { m_AltRowColor = colour; }
    XRGB GetAltRowColor() const { return m_AltRowColor; }
    void SetDrawDividers(bool dividers) { m_Dividers = dividers; }
    bool GetDrawDividers() const { return m_Dividers; }

    // ---- Sorting -------------------------------------------------------------------------
    // Sorts by the column at the display position; with toggle a second sort by the same
    // column reverses the direction, otherwise the order is ascending.
    void Sort(int32_t displayPosition, bool toggle);
    // Sorts by the current sort field and direction.
    void Sort();
    void SetSortColumn(int32_t displayPosition);
    void SetAllowSorting(bool allow) { m_AllowSorting = allow; }
    bool GetAllowSorting() const { return m_AllowSorting; }
    int32_t GetSortField() const { return m_SortField; }
    bool IsDescending() const { return m_Descending; }
    void SetListSorter(XListSorter* sorter) { m_Sorter = sorter; }
    // The comparison of two 1-based positions by the sort field and direction; reverse
    // stands for Shift held while the sort runs.
    int16_t CompareRowsAt(long a, long b, bool reverse) const;

    // ---- Vertical scrolling (the list's scroll target) -----------------------------------
    double GetScrollLeftTop() const;
    double GetScrollRightBottom() const;
    double GetScrollMax() const;
    void SetScrollValue(double value);
    void StepScroll(bool towardsTop);
    void ScrollZoom(double start, double end);
    // Scrolls the row into view, in the middle with centre.
    void MakeVisible(int32_t position, bool centre);
    // The list view's bounds height less its title band.
    int32_t GetVisibleHeight() const;

    // The list's vertical scroll bar drives the operations above through these; the row
    // area scrolls sideways only inside the title band, so the horizontal axis is inert.
    double GetScrollLeftTop(bool h) override { return h ? 0.0 : GetScrollLeftTop(); }
    double GetScrollRightBottom(bool h) override { return h ? 0.0 : GetScrollRightBottom(); }
    double GetScrollMax(bool h) override { return h ? 0.0 : GetScrollMax(); }
    bool HasOverview(bool) override { return false; }
    void DrawOverview(XCanvas*, XRect const&, XRect const&, bool) override {}
    void ScrollZoom(double start, double end, bool h) override;
    void SetScrollValue(double value, bool h) override;
    void StepScroll(bool towardsTop, bool h) override;
    bool CanResize(bool) override { return false; }

    // ---- Input ---------------------------------------------------------------------------
    bool HandleKey(XKey key, KeyModifier const& modifiers);
    bool KeyDown(XKey key, KeyModifier const& modifiers) override;
    // The rows take the list's keys: the container is the list's tab stop.
    bool IsTabStop() override { return m_List != nullptr; }
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool MouseMove(XPoint const& point, unsigned int buttons) override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;
    void SetCallbacks(IListContainerCallbacks* callbacks) { m_Callbacks = callbacks; }
    int32_t GetHitColumn() const { return m_HitColumn; }
    bool IsDragging() const { return m_Dragging; }

    void Activated(bool active) override;
    void ReceiveMessage(XMessage* message) override;
    bool IsEnabled() const override { return true; }
    void Draw(XCanvas& canvas) override;
    bool HasFocus() override;
    XListView* GetListView() const { return m_List; }

private:
    void moveEnd(bool up, int32_t step, KeyModifier const& modifiers);
    void reportSelection();
    // Holds the reports of selected rows back while a range changes, then sends one.
    class ReportOnce;
    friend class ReportOnce;
    void selectionDirty() { m_SelectionKnown = false; }
    void recountSelection() const;
    // A row at content y, or -1.
    int32_t rowAt(int32_t contentY) const;

    std::vector<XListColumn*> m_Columns;
    std::vector<XListRow*> m_Rows;
    XListView* m_List;
    uint32_t m_Flags;
    XRect m_RangeRect;
    bool m_Dragging = false;
    int32_t m_Anchor = -1;
    int32_t m_HitColumn = -1;
    int32_t m_End = -1;
    // The derived selection bounds, recounted from the flags when unknown.
    mutable int32_t m_FirstSelected = -1;
    mutable int32_t m_LastSelected = -1;
    mutable bool m_SelectionKnown = true;
    int32_t m_ReportsHeld = 0;
    bool m_ReportPending = false;
    int32_t m_RowSpacing = kListRowSpacing;
    int32_t m_RowHeight = 0;
    int32_t m_TotalColumnWidth = 0;
    bool m_MouseDown = false;
    bool m_Descending = false;
    std::vector<int32_t> m_DisplayOrder;
    XRGB m_AltRowColor{0, 0, 0, 255};
    bool m_AllowSorting = true;
    int32_t m_SortField = 0;
    bool m_Dividers = false;
    XPoint m_PressPoint;
    XListSorter* m_Sorter = nullptr;
    IListContainerCallbacks* m_Callbacks = nullptr;
};

// One column of the row area: a strip as wide as the column and 16000000 pixels tall that
// paints its field of each visible row. Its label is the column title.
class XListColumn : public XQView
{
public:
    XListColumn(XListContainer* owner, XRect const& frame, char const* title, int32_t fieldId);

    int32_t GetFieldId() const { return m_FieldId; }
    XListContainer* GetOwner() const { return m_Owner; }
    bool IsEnabled() const override { return true; }
    // Paints the rows whose bands meet the visible part of the strip, and empty rows below
    // the last one.
    void Draw(XCanvas& canvas) override;
    // The second press of a double click on a row goes to the list view; everything else
    // passes to the row area.
    bool MouseDown(XPoint const& point, unsigned int button) override;

    static constexpr int32_t kStripHeight = 16000000;

private:
    XListContainer* m_Owner;
    int32_t m_FieldId;
};
