/*
 * Implements the list view, which owns a title band that in turn owns the row area and its
 * columns. Nearly every row, column, selection and sorting call checks that the row area exists,
 * forwards to it, then lays out and repaints. Layout splits the view's bounds among the scroll
 * bars and the title band, which places the row area under the titles. ParseDesc builds columns,
 * rows, colours and fonts from a description, and renaming shows a text field over a cell that
 * reports back through ReceiveMessage.
 */
#include "gui/lists/XListView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/XStringArray.h"
#include "gui/controls/XScaler.h"
#include "gui/lists/XListContainer.h"
#include "gui/lists/XListHeader.h"
#include "gui/lists/XListRow.h"
#include "gui/lists/XListSorter.h"
#include "gui/lists/XRowDrag.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XFont.h"
#include "gui/views/XImage.h"
#include "gui/views/XStyle.h"
#include "model/XParam.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"

namespace {

// This bit of the construction flags sets m_FrameFlag, which makes Layout inset everything by 2
// pixels on each side.
constexpr uint32_t kFlagInsetFrame = 4;
constexpr uint32_t kFactoryFlags = 5;
constexpr XStatus kNullArray = static_cast<XStatus>(0x80000002);
// Title band background used when the description gives no color1.
constexpr XRGB kDefaultTitleBack{222, 223, 216, 255};

// The text split at commas, empty pieces kept.
XStringArray splitAtCommas(char const* text)
{
    XStringArray pieces;
    pieces.addTokens(text != nullptr ? text : "", ",", "");
    return pieces;
}

// Accepts an optional sign followed by at least one digit and nothing else: "-12" passes, while
// "-", "" and "12a" do not.
bool isNumber(XString const& text)
{
    char const* s = text.CStr();
    if (*s == '-' || *s == '+')
        ++s;
    if (*s == 0)
        return false;
    for (; *s != 0; ++s) {
        if (*s < '0' || *s > '9')
            return false;
    }
    return true;
}

} // namespace

// The default constructor builds with a 1x1 frame and kFactoryFlags, and leaves m_FrameFlag at its
// default.
XListView::XListView() : XInvoker(XApplication::GetInstance())
{
    construct(XRect(0, 0, 1, 1), kFactoryFlags);
}

XListView::XListView(XRect const& frame, char const*, uint32_t flags)
    : XQView(frame), XInvoker(XApplication::GetInstance())
{
    m_FrameFlag = (flags & kFlagInsetFrame) != 0;
    // The 1x1 frame is a placeholder; Layout gives the title band its real frame.
    construct(XRect(0, 0, 1, 1), flags);
}

void XListView::construct(XRect const& frame, uint32_t flags)
{
    // The title band makes the row area, so the list takes its pointer from there rather than
    // making one itself.
    m_Header = new XListHeader(this, frame, flags);
    m_Container = m_Header->GetContainer();
    AddChild(m_Header, false);
}

XListView::~XListView()
{
    if (m_Param != nullptr)
        m_Param->RemoveWatcher(this);
    // Signals are disconnected before the children go, so no slot is reached while the list is
    // being torn down.
    RowDoubleClickSignal.disconnect_all();
    SelectionChangedSignal.disconnect_all();
    ActivatedSignal.disconnect_all();
    RowSelectionSignal.disconnect_all();
    RowClickedSignal.disconnect_all();
    // Views do not delete their children, so the list deletes the title band it owns (which
    // takes the row area and the columns with it) and the scroll bar it made; the rows the
    // description made go too. The bar goes first: it points at the row area.
    delete m_VScrollBar;
    m_VScrollBar = nullptr;
    m_Container = nullptr;
    delete m_Header;
    m_Header = nullptr;
    // Only rows made by readRowEntry are deleted here; rows passed to InsertRow stay with whoever
    // made them.
    for (XListStringRow* row : m_DescribedRows)
        delete row;
}

// ---- Rows -----------------------------------------------------------------------------------

void XListView::InsertRow(XListRow* row, bool update)
{
    if (m_Container == nullptr)
        return;
    m_Container->InsertRow(row, true);
    if (update)
        UpdateContents();
}

XListRow* XListView::RemoveRow(int32_t index, bool update)
{
    if (m_Container == nullptr)
        return nullptr;
    // The removed row is handed back and is not deleted here.
    XListRow* row = m_Container->RemoveRow(index, true);
    if (update)
        UpdateContents();
    return row;
}

XListRow* XListView::RemoveRow(XListRow* row, bool update)
{
    if (m_Container == nullptr)
        return nullptr;
    XListRow* removed = m_Container->RemoveRow(row, true);
    if (update)
        UpdateContents();
    return removed;
}

int32_t XListView::RemoveSelectedRows()
{
    if (m_Container == nullptr)
        return 0;
    bool removedAny = false;
    int32_t position = 0;
    // After a removal the position is not advanced, because the next row has slid into it.
    // Example: rows 0–3 with 1 and 2 selected: row 1 goes, the old row 2 is now at 1 and goes too,
    // then the old row 3 at 1 is kept.
    while (position < m_Container->CountRows()) {
        XListRow* row = m_Container->GetListRow(position);
        if (row != nullptr && row->IsSelected()) {
            m_Container->RemoveRow(position, true);
            UpdateContents();
            removedAny = true;
        } else {
            ++position;
        }
    }
    if (removedAny)
        UpdateContents();
    return 0;
}

void XListView::DeleteRow()
{
    if (m_Container == nullptr)
        return;
    // The position comes from the rows' flags, so it names a selected row even after
    // rows were removed or sorted.
    m_Container->RemoveRow(m_Container->GetFirstSelected(), true);
    UpdateContents();
}

void XListView::Clear()
{
    if (m_Container == nullptr)
        return;
    m_Container->Clear();
    UpdateContents();
}

XListRow* XListView::GetRow(int32_t index) const
{
    return m_Container != nullptr ? m_Container->GetListRow(index) : nullptr;
}

XListRow* XListView::GetRow(XPoint const& contentPoint) const
{
    return GetRow(GetRowIndex(contentPoint));
}

int32_t XListView::GetRowIndex(XListRow const* row) const
{
    return m_Container != nullptr ? m_Container->GetRowIndex(row) : -1;
}

int32_t XListView::GetRowIndex(XPoint const& contentPoint) const
{
    if (m_Container == nullptr || m_Container->GetPitch() <= 0 || contentPoint.y < 0)
        return -1;
    // Example: a pitch of 18 and a y of 40 give row 2. A negative y, a pitch of 0 or less, or a
    // point below the last row gives -1.
    int32_t const position = contentPoint.y / m_Container->GetPitch();
    return position < m_Container->CountRows() ? position : -1;
}

int32_t XListView::GetRowCount() const
{
    return m_Container != nullptr ? m_Container->CountRows() : 0;
}

int32_t XListView::GetColumnCount() const
{
    return m_Container != nullptr ? m_Container->CountColumns() : 0;
}

int32_t XListView::HitTest(XPoint const& point)
{
    if (m_Container == nullptr)
        return -1;
    XPoint p = point;
    m_Container->ConvertFromGlobal(p);
    ConvertToGlobal(p);
    return GetRowIndex(p);
}

int32_t XListView::GetRowHeight() const
{
    return m_Container != nullptr ? m_Container->GetRowHeight() : 0;
}

void XListView::SetRowHeight(int32_t height)
{
    if (m_Container != nullptr)
        m_Container->SetRowHeight(height);
}

int32_t XListView::GetRowPos(int32_t index) const
{
    if (m_Container == nullptr)
        return 0;
    // Example: pitch 18, index 3, row area top 20 and a scroll y of -36 give 54 + 20 - 36 = 38.
    return m_Container->GetPitch() * index + m_Container->GetFrame().top + m_Container->GetScrollPosition().y;
}

XRect XListView::GetRowFrame(XListRow const* row) const
{
    int32_t const position = GetRowIndex(row);
    if (position < 0)
        return XRect(0, 0, 0, 0);
    int32_t const offset = m_Container->GetScrollPosition().y;
    // The frame spans every column and is the row height tall, measured in the row area's
    // coordinates with the scroll offset applied.
    int32_t const top = m_Container->GetPitch() * position + offset;
    return XRect(0, top, m_Container->GetWidthOfAllColumns(), top + m_Container->GetRowHeight());
}

void XListView::InvalidateRow(int32_t index)
{
    if (m_Container != nullptr)
        m_Container->InvalidateRow(index);
    repaint();
}

// ---- Columns --------------------------------------------------------------------------------

int32_t XListView::InsertColumn(char const* title, int32_t width, unsigned char justification, int32_t position,
                                int32_t fieldId)
{
    if (m_Container == nullptr)
        return -1;
    // Without a field id, the column's field is the current column count, so fields follow
    // insertion order.
    if (fieldId < 0)
        fieldId = m_Container->CountColumns();
    int32_t const index = m_Container->InsertColumn(title, width, justification, position, fieldId);
    // A new column takes the list's font and template colours, as ParseDesc gives the columns it
    // makes.
    if (XListColumn* column = m_Container->GetColumnUnmapped(index)) {
        column->SetFont(GetFont());
        column->SetTemplateBackColor(GetTemplateBackColor());
        column->SetTemplateForeColor(GetTemplateForeColor());
    }
    Layout();
    repaint();
    return index;
}

void XListView::MoveColumn(int32_t from, int32_t to)
{
    // Only the source position is checked here; the target goes to the row area as given.
    if (m_Container == nullptr || from < 0 || from >= m_Container->CountDisplayPositions())
        return;
    m_Container->MoveColumn(from, to);
    Layout();
    repaint();
}

void XListView::SetColumnWidth(int32_t displayPosition, int32_t width)
{
    if (m_Container == nullptr)
        return;
    m_Container->SetColumnWidth(displayPosition, width);
    Layout();
    repaint();
}

int32_t XListView::GetColumnWidth(int32_t displayPosition) const
{
    return m_Container != nullptr ? m_Container->GetColumnWidth(displayPosition) : 0;
}

int32_t XListView::GetHeaderHeight() const
{
    return m_Header != nullptr ? m_Header->GetHeight() : 0;
}

// ---- Selection ------------------------------------------------------------------------------

void XListView::Select(int32_t index, bool exclusive)
{
    Select(index, index, exclusive);
}

void XListView::Select(int32_t first, int32_t last, bool exclusive)
{
    // With no rows nothing happens. The anchor and end are set to the range so that later range
    // selection starts from it.
    if (m_Container == nullptr || m_Container->CountRows() == 0)
        return;
    m_Container->Select(first, last, exclusive);
    m_Container->SetAnchorAndEnd(first, last);
    repaint();
}

void XListView::Select(XListRow* row)
{
    if (row == nullptr || m_Container == nullptr)
        return;
    int32_t const position = GetRowIndex(row);
    m_Container->Select(position, position, true);
    m_Container->SetAnchorAndEnd(position, position);
    repaint();
}

bool XListView::IsSelected(int32_t index) const
{
    XListRow const* row = GetRow(index);
    return row != nullptr && row->IsSelected();
}

int32_t XListView::GetFirstSelected() const
{
    return m_Container != nullptr ? m_Container->GetFirstSelected() : -1;
}

int32_t XListView::GetLastSelected() const
{
    return m_Container != nullptr ? m_Container->GetLastSelected() : -1;
}

XListRow* XListView::GetFirstSelectedRow() const
{
    return GetRow(GetFirstSelected());
}

XStatus XListView::GetSelectedRows(ObjectArray<XListRow>* out) const
{
    // A null array gets kNullArray; otherwise the array is cleared before the selected rows are
    // added in display order.
    if (out == nullptr)
        return kNullArray;
    out->Clear();
    for (int32_t p = 0; p < GetRowCount(); ++p) {
        if (XListRow* row = GetRow(p); row->IsSelected())
            out->AddItem(row);
    }
    return kXNoErr;
}

void XListView::SetMultiSelect(bool multi)
{
    if (m_Container == nullptr)
        return;
    uint32_t const flags = m_Container->GetFlags();
    // Only the multi-select bit is set or cleared; the other flags are kept.
    m_Container->SetFlags(multi ? flags | kListMultiSelect : flags & ~kListMultiSelect);
}

void XListView::Highlight(int32_t first, int32_t last, bool exclusive, bool on)
{
    int32_t const count = GetRowCount();
    if (last < 0)
        return;
    first = std::max(first, 0);
    if (first >= count)
        return;
    // The range is clamped to the rows. Example: with 5 rows, first -2 and last 9 become 0..4. A
    // negative last, or a first at or past the count, does nothing.
    last = std::min(last, count - 1);
    int32_t const from = exclusive ? 0 : first;
    int32_t const to = exclusive ? count - 1 : last;
    for (int32_t p = from; p <= to; ++p) {
        XListRow* row = GetRow(p);
        // Exclusive walks every row and turns the highlight on exactly inside the range, whatever
        // on says; otherwise only the range is set to on.
        bool const wanted = exclusive ? (p >= first && p <= last) : on;
        // Only rows whose highlight actually changes are invalidated.
        if (row->IsHighlighted() != wanted) {
            row->SetHighlightedFlag(wanted);
            m_Container->InvalidateRow(p);
        }
    }
    repaint();
}

void XListView::Highlight(int32_t index, bool exclusive, bool on)
{
    Highlight(index, index, exclusive, on);
}

void XListView::MakeVisible(int32_t index, bool centre)
{
    if (m_Container != nullptr)
        m_Container->MakeVisible(index, centre);
}

// ---- Sorting --------------------------------------------------------------------------------

void XListView::Sort()
{
    if (m_Container != nullptr)
        m_Container->Sort();
}

void XListView::Sort(int32_t displayPosition, bool toggle)
{
    if (m_Container != nullptr)
        m_Container->Sort(displayPosition, toggle);
}

void XListView::SetAllowSorting(bool allow)
{
    if (m_Container != nullptr)
        m_Container->SetAllowSorting(allow);
}

void XListView::SetListSorter(XListSorter* sorter)
{
    if (m_Container != nullptr)
        m_Container->SetListSorter(sorter);
}

// ---- Messages and settings ------------------------------------------------------------------

void XListView::SetSelChangeMsg(XMessage* message)
{
    // The message is taken over and the old one released; passing the held pointer again is
    // ignored so it is not released while still in use.
    if (message != m_SelChangeMsg.get())
        m_SelChangeMsg.reset(message);
}

void XListView::SetInvokeMsg(XMessage* message)
{
    if (message != m_InvokeMsg.get())
        m_InvokeMsg.reset(message);
}

void XListView::SetCallbacks(IListContainerCallbacks* callbacks)
{
    if (m_Container != nullptr)
        m_Container->SetCallbacks(callbacks);
}

void XListView::SetParam(XParam* param)
{
    // The watcher moves from the old parameter to the new one; the same parameter changes nothing.
    if (param == m_Param)
        return;
    if (m_Param != nullptr)
        m_Param->RemoveWatcher(this);
    m_Param = param;
    if (m_Param != nullptr)
        m_Param->AddWatcher(this, 0, true);
}

void XListView::SetIsActive(bool active)
{
    if (active == m_Active)
        return;
    m_Active = active;
    repaint();
}

void XListView::Invoked(int32_t, int32_t)
{
    // Without an invoke message, an invocation does nothing.
    if (m_InvokeMsg)
        Invoke(m_InvokeMsg.get());
}

void XListView::SelectionChanged(int32_t first, int32_t last)
{
    // The selection message goes out before the signal is emitted.
    InvokeSelChangedMsg(first, last);
    SelectionChangedSignal.emit(first, last);
}

void XListView::InvokeSelChangedMsg(int32_t first, int32_t last)
{
    XMessage message(kXMsgListSelectionChanged);
    message.AddInt32("nFirstRow", first);
    message.AddInt32("nLastRow", last);
    Invoke(&message);
}

bool XListView::DoDoubleClick(XPoint const& contentPoint, int32_t column)
{
    // A point below the last row gives position -1, and the message and signal are still sent with
    // it.
    int32_t const position = GetRowIndex(contentPoint);
    if (GetRowCount() > 0) {
        m_Container->Select(position, position, true);
        m_Container->SetAnchorAndEnd(position, position);
        repaint();
    }
    XMessage message(kXMsgListDoubleClick);
    message.AddInt32("rowIndex", position);
    message.AddInt32("column", column);
    Invoke(&message);
    RowDoubleClickSignal.emit(GetRow(position), column);
    return true;
}

// Default answers to the questions owner-managed rows ask their list: no field id, no text, type
// 0, and every pair of rows equal.
int32_t XListView::GetFieldID(char const*) const
{
    return -1;
}

void XListView::GetFieldText(int32_t, int32_t, XString&) const {}

int32_t XListView::GetFieldType(uint32_t, uint32_t) const
{
    return 0;
}

int16_t XListView::CompareRows(int32_t, int32_t, int32_t) const
{
    return 0;
}

void XListView::ReceiveMessage(XMessage* message)
{
    // Only the end of editing from this list's own rename field is taken here; any other message
    // goes to XQView.
    if (message != nullptr && message->GetCode() == kXMsgTextEditComplete) {
        void* field = nullptr;
        if (message->FindPointer("texteditview", &field) == kXNoErr && field != nullptr
            && field == static_cast<void*>(m_RenameField)) {
            EditComplete();
            return;
        }
    }
    XQView::ReceiveMessage(message);
}

// ---- Renaming in place ----------------------------------------------------------------------

void XListView::RenameRowColumn(XListRow* row, int32_t column)
{
    RenameRowColumn(GetRowIndex(row), column);
}

void XListView::RenameRowColumn(int32_t row, int32_t column)
{
    if (m_Container == nullptr || row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount())
        return;
    XListRow* listRow = GetRow(row);
    XListColumn* listColumn = m_Container->GetColumnUnmapped(column);
    // A second rename does not start while m_RenameRow is set.
    if (listRow == nullptr || listColumn == nullptr || m_RenameRow != nullptr)
        return;
    int32_t const pitch = m_Container->GetPitch();
    // The cell top uses the same formula as GetRowPos.
    int32_t const top = pitch * row + m_Container->GetFrame().top + m_Container->GetScrollPosition().y;
    XRect rect(listColumn->GetFrame().left, top, listColumn->GetFrame().right, top + pitch);
    XString text;
    listRow->GetFieldText(static_cast<uint32_t>(column), text);
    // The hook reports whether the text is a time code and is where m_RenameField is set up. The
    // base returns false and sets nothing, so the field is shown only when a hook provides one.
    bool const timeCode = SetupRenamePtr(column, listRow);
    if (m_RenameField == nullptr)
        return;
    m_RenameColumn = column;
    // The field stays clear of the scroll bar and inside the list.
    if (m_VScrollBar != nullptr && m_VScrollBar->IsVisible() && rect.right > m_VScrollBar->GetFrame().left)
        rect.right = m_VScrollBar->GetFrame().left - 1;
    // The field is also kept one pixel inside the list's right bound.
    rect.right = std::min(rect.right, GetBounds().right - 1);
    DecorateRenameTextEdit(m_RenameField, rect, text, timeCode);
    // The field reports the end of editing to the list (1004000), not to the application.
    m_RenameField->SetTarget(this, nullptr);
    m_RenameField->SelectAll();
    // A field already in the list is reused, not added again.
    if (m_RenameField->GetParent() != this)
        AddChild(m_RenameField, false);
    m_RenameField->Show();
    m_RenameField->MakeFocus(true);
}

void XListView::DecorateRenameTextEdit(XTextEditView* field, XRect const& rect, XString const& text, bool timeCode)
{
    if (field == nullptr)
        return;
    // The field is set up through a description message: frame, the cell's text as label and text,
    // fixed colours, the list's font, and SMPTE time format for a time code.
    XMessage desc;
    desc.AddRect("frame", rect);
    desc.AddString("label", text.CStr());
    desc.AddString("text", text.CStr());
    desc.AddColor("forecolor", XRGB{255, 255, 255, 255});
    desc.AddColor("backcolor", XRGB{50, 50, 50, 255});
    desc.AddColor("hilitebackcolor", XRGB{80, 80, 80, 255});
    desc.AddColor("hiliteforecolor", XRGB{0, 0, 0, 255});
    desc.AddString("style", "simpleframe");
    desc.AddBool("defaultFocus", true);
    desc.AddPointer("font", GetFont());
    if (timeCode)
        desc.AddString("timeformat", "SMPTE");
    field->ParseDesc(desc);
}

bool XListView::SetupRenamePtr(int32_t, XListRow*)
{
    return false;
}

void XListView::EditComplete()
{
    // When editing ends, keyboard focus goes back to the row area.
    if (m_Container != nullptr)
        m_Container->MakeFocus(true);
}

// ---- Dragging -------------------------------------------------------------------------------

bool XListView::DragSelection(XPoint const& point)
{
    if (!m_AllowDrag || m_Container == nullptr)
        return false;
    auto* dragContainer = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (dragContainer == nullptr)
        return false;
    int32_t const pitch = m_Container->GetPitch();
    // The row under the point is found by taking away the title band's height and dividing by the
    // pitch.
    int32_t const y = point.y - GetHeaderHeight();
    int32_t const position = pitch > 0 && y >= 0 ? y / pitch : -1;
    XListRow* row = GetRow(position);
    if (row == nullptr)
        return false;
    std::vector<int32_t> widths;
    // Column widths are gathered in unmapped order and stop at the first missing column.
    for (int32_t i = 0; i < m_Container->CountColumns(); ++i) {
        XListColumn* column = m_Container->GetColumnUnmapped(i);
        if (column == nullptr)
            break;
        widths.push_back(column->Width());
    }
    XRect frame = GetRowFrame(row);
    int32_t const shift = frame.top - y;
    frame.top += shift;
    frame.bottom += shift;
    juce::Image picture;
    // A row's own drag image is used when it has one; otherwise a picture is painted from the row
    // with the column widths.
    if (XImage* own = row->GetDragImage())
        picture = own->GetJuceImage();
    else
        picture = MakeRowDragImage(row, GetStyle(), widths, frame);
    // Without a valid picture the press still counts as handled, but no drag starts.
    if (!picture.isValid())
        return true;
    dragContainer->startDragging(juce::var(GetDragDescription()), this, juce::ScaledImage(picture), false);
    return true;
}

// ---- Layout ---------------------------------------------------------------------------------

void XListView::AdjustScrollBars()
{
    if (m_Header == nullptr || m_Container == nullptr)
        return;
    int32_t const visible = Height() - GetHeaderHeight();
    // The visible height is the list's height minus the title band. The vertical bar is hidden
    // when all rows fit, unless m_ForceVertical is set.
    if (m_Container->GetTotalHeight() <= visible && !m_ForceVertical) {
        if (m_VScrollBar != nullptr && m_VScrollBar->IsVisible()) {
            m_VScrollBar->ResetTarget();
            m_VScrollBar->Hide();
        }
    } else {
        // The vertical bar is made lazily the first time it is needed, and is aimed at the row
        // area so it scrolls the rows.
        if (m_VScrollBar == nullptr) {
            // Made square in the bottom-right corner; Layout gives it its full height.
            XRect const b = GetBounds();
            XMessage desc;
            desc.AddBool("buttons", true);
            desc.AddRect("frame", XRect(b.right - m_ScrollBarWidth, b.bottom - m_ScrollBarWidth, b.right, b.bottom));
            desc.AddBool("horizontal", false);
            m_VScrollBar = new XScaler;
            m_VScrollBar->ParseDesc(desc);
            AddChild(m_VScrollBar, false);
            m_VScrollBar->SetScaleTarget(m_Container);
        }
        if (!m_VScrollBar->IsVisible())
            m_VScrollBar->Show();
    }
    // A horizontal bar is managed only when one exists. It is shown while the columns together are
    // wider than the list.
    if (m_HScrollBar != nullptr) {
        if (Width() < m_Container->GetWidthOfAllColumns()) {
            if (!m_HScrollBar->IsVisible())
                m_HScrollBar->Show();
        } else if (m_HScrollBar->IsVisible()) {
            m_HScrollBar->ResetTarget();
            m_HScrollBar->Hide();
        }
    }
}

void XListView::Layout()
{
    if (m_Header == nullptr || m_Container == nullptr)
        return;
    int32_t height = m_HeaderHeight;
    // With noheader the title band gets height 0, so the row area starts at the top.
    if (m_NoHeader)
        height = 0;
    // Scroll bar visibility is settled first, because the split below depends on which bars are
    // shown.
    AdjustScrollBars();
    XRect bounds = GetBounds();
    if (m_FrameFlag && bounds.bottom > bounds.top && bounds.right > bounds.left)
        bounds = XRect(bounds.left + 2, bounds.top + 2, bounds.right - 2, bounds.bottom - 2);
    XRect header = bounds;
    XRect vertical = bounds;
    XRect horizontal = bounds;
    bool const vShown = m_VScrollBar != nullptr && m_VScrollBar->IsVisible();
    bool const hShown = m_HScrollBar != nullptr && m_HScrollBar->IsVisible();
    if (vShown) {
        vertical.left = vertical.right - m_VScrollBar->Width();
        header.right -= m_VScrollBar->Width();
    }
    if (hShown) {
        horizontal.top = horizontal.bottom - m_HScrollBar->Height();
        header.bottom -= m_HScrollBar->Height();
    }
    // In the corner the vertical bar stops at the horizontal bar's top, and the horizontal bar
    // stops at the vertical bar's left. Example: bounds 0,0,200,100 with 15-pixel bars give
    // vertical 185,0,200,85, horizontal 0,85,185,100 and title band 0,0,185,85.
    if (vShown) {
        if (hShown)
            vertical.bottom = horizontal.top;
        m_VScrollBar->SetFrame(vertical);
    }
    if (hShown) {
        if (vShown)
            horizontal.right = vertical.left;
        m_HScrollBar->SetFrame(horizontal);
    }
    auto const fontHeight = static_cast<int32_t>(static_cast<uint16_t>(GetFont()->GetTextHeight(true)));
    // The row height is raised to the font's text height but is never lowered here.
    if (fontHeight > m_Container->GetRowHeight())
        m_Container->SetRowHeight(fontHeight);
    m_Header->SetHeight(height);
    m_Header->SetFrame(header);
    m_Header->Layout();
    m_Container->LayoutColumns();
}

void XListView::UpdateContents()
{
    // A hidden list skips layout and repainting; Show calls this again after making the list
    // visible.
    if (!IsVisible())
        return;
    Layout();
    repaint();
}

void XListView::AttachedToWindow()
{
    XQView::AttachedToWindow();
    Layout();
}

void XListView::FrameSized(XPoint const& delta)
{
    XQView::FrameSized(delta);
    Layout();
    repaint();
}

void XListView::Show()
{
    XQView::Show();
    UpdateContents();
    // Showing also re-sorts the rows by the current sort column.
    if (m_Container != nullptr)
        m_Container->Sort();
}

void XListView::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    if (XStyle* style = GetStyle())
        style->DrawListBackground(canvas, GetBounds());
}

bool XListView::KeyDown(XKey key, KeyModifier const& modifiers)
{
    // Keys go to the row area, which decides whether they are consumed.
    return m_Container != nullptr && m_Container->HandleKey(key, modifiers);
}

bool XListView::WheelDelta(XPoint const&, int32_t delta)
{
    // Only the wheel's direction matters: a positive delta passes true, and the amount is ignored.
    // The wheel is always reported as handled.
    if (m_Container != nullptr)
        m_Container->StepScroll(delta > 0);
    return true;
}

bool XListView::HasFocus()
{
    return hasKeyboardFocus(false) || (m_Header != nullptr && m_Header->HasFocus());
}

// ---- Descriptions ---------------------------------------------------------------------------

void XListView::ParseDesc(XMessage& desc)
{
    XQView::ParseDesc(desc);
    char const* text = nullptr;
    // Every "style" entry is read, each compared case-blind with Cmp(…, false); words that are not
    // recognised are ignored.
    for (int i = 0; desc.FindString("style", &text, i) == kXNoErr; ++i) {
        XString const word(text);
        if (word.Cmp("noheader", false) == 0) {
            m_NoHeader = true;
        } else if (word.Cmp("attachbottomright", false) == 0) {
            m_Attach = true;
            SetResizeMask(kXResizeAll);
        } else if (word.Cmp("drawdividers", false) == 0) {
            m_Container->SetDrawDividers(true);
        } else if (word.Cmp("nosort", false) == 0) {
            SetAllowSorting(false);
        } else if (word.Cmp("drawframe", false) == 0) {
            m_FrameFlag = true;
        } else if (word.Cmp("toggleselections", false) == 0) {
            m_ToggleSelections = true;
        } else if (word.Cmp("noscrollbarimages", false) == 0) {
            m_ScrollBarImages = false;
        } else if (word.Cmp("forceHorizScrollBar", false) == 0) {
            m_ForceHorizontal = true;
        }
    }
    // Columns are built before rows, so a row's fields meet columns that already exist.
    for (int i = 0; desc.FindString("insertcolumn", &text, i) == kXNoErr; ++i)
        readColumnEntry(text);
    for (int i = 0; desc.FindString("addrow", &text, i) == kXNoErr; ++i)
        readRowEntry(text);

    int32_t value = 0;
    // A sort column is accepted only below the column count.
    if (desc.FindInt32("sortColumn", &value) == kXNoErr && value < GetColumnCount())
        m_Container->SetSortColumn(value);
    if (desc.FindInt32("rowHeight", &value) == kXNoErr && value > 0)
        m_Container->SetRowHeight(value);

    // Defaults: the title band background is kDefaultTitleBack, its text is black, and alternate
    // rows take the list's own background.
    XRGB titleBack = kDefaultTitleBack;
    XRGB titleFore = gBlackRGB;
    XRGB altRow = GetTemplateBackColor();
    desc.FindColor("color1", titleBack);
    desc.FindColor("color2", titleFore);
    desc.FindColor("color3", altRow);
    XFont* headerFont = GetFont();
    if (desc.FindString("headerfont", &text) == kXNoErr)
        headerFont = readHeaderFont(text);
    if (desc.FindInt32("headerHeight", &value) == kXNoErr)
        m_HeaderHeight = value;

    // Colours and fonts go to the title band, the row area and each existing column. The title
    // band's height is set last, from noheader and headerHeight.
    m_Header->SetTemplateBackColor(titleBack);
    m_Header->SetTemplateForeColor(titleFore);
    m_Container->SetTemplateBackColor(GetTemplateBackColor());
    m_Container->SetTemplateForeColor(GetTemplateForeColor());
    m_Container->SetAltRowColor(altRow);
    m_HeaderFont = headerFont;
    m_Header->SetFont(headerFont);
    m_Container->SetFont(GetFont());
    for (int32_t i = 0; i < m_Container->CountColumns(); ++i) {
        if (XListColumn* column = m_Container->GetColumnUnmapped(i)) {
            column->SetFont(GetFont());
            column->SetTemplateBackColor(GetTemplateBackColor());
            column->SetTemplateForeColor(GetTemplateForeColor());
        }
    }
    m_Header->SetHeight(m_NoHeader ? 0 : m_HeaderHeight);
}

void XListView::readColumnEntry(char const* text)
{
    XString const entry(text != nullptr ? text : "");
    // Title, width and alignment end at the first three commas; the field name is the rest.
    XString pieces[3];
    char const* s = entry.CStr();
    for (XString& piece : pieces) {
        char const* comma = std::strchr(s, ',');
        if (comma == nullptr) {
            piece = XString(s);
            s += std::strlen(s);
            continue;
        }
        piece = XString(s, static_cast<int>(comma - s));
        s = comma + 1;
    }
    XString fieldName(s);
    // A width that is not numeric reads as 0.
    int32_t const width = static_cast<int32_t>(std::strtol(pieces[1].CStr(), nullptr, 10));
    XString const alignment = pieces[2].ToLowerCase();
    unsigned char justification = kXJustifyLeft;
    if (alignment.Cmp("center") == 0)
        justification = kXJustifyCenter;
    else if (alignment.Cmp("right") == 0)
        justification = kXJustifyRight;
    if (fieldName.Length() == 0)
        fieldName = pieces[0];
    int32_t fieldId = GetFieldID(fieldName.CStr());
    // A field name the list does not know takes the current column count as its field id.
    if (fieldId < 0)
        fieldId = GetColumnCount();
    InsertColumn(pieces[0].CStr(), width, justification, -1, fieldId);
}

void XListView::readRowEntry(char const* text)
{
    // Each described row is a string row owned by the list, which deletes it in its destructor. It
    // is inserted without a layout, since ParseDesc lays out later.
    auto* row = new XListStringRow();
    m_DescribedRows.push_back(row);
    m_Container->InsertRow(row, false);
    XStringArray const pieces = splitAtCommas(text);
    // Appending stops at the first empty piece, so "a,,b" gives a row with the single field "a".
    for (int i = 0; i < pieces.size() && pieces[i].Length() > 0; ++i)
        row->AppendString(pieces[i].CStr(), XListRow::kText);
}

XFont* XListView::readHeaderFont(char const* text)
{
    XStringArray const pieces = splitAtCommas(text);
    // Pieces 2 to 4 each become one of GetFont's three flags: true only for a number other than 0.
    auto flag = [&pieces](int i) { return isNumber(pieces[i]) && std::atoi(pieces[i].CStr()) != 0; };
    int32_t const size = XFont::SizeFromWord(pieces[1], 10);
    XFont* font = XFont::GetFont(pieces[0].CStr(), size, flag(2), flag(3), flag(4));
    // If no font is found, the list's own font is used.
    return font != nullptr ? font : GetFont();
}
