#pragma once
// XListView: the framework's multi-column list. A band of column titles over a scrolling
// area of rows, with single or multiple selection, sorting by a column, in-place renaming
// of a field by a derived view, and dragging a row out of the list. Descriptions create it
// by the type name "list".
//
// The list view is the public face: it owns the pieces, reads the description, lays the
// pieces out, sends the list's messages and emits its signals. The rows (XListRow) live in
// the row area (XListContainer), which keeps the selection and handles keys and mouse; the
// titles are the header band (XListHeader), whose one child is the row area. Whoever
// inserts a row keeps it; the only rows the list deletes are those it made itself for a
// description's "addrow" entries, when it goes.
//
// A vertical scroll bar (XScaler, with the row area as its target) is made the first time
// the rows do not fit and afterwards only shown and hidden.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/ObjectArray.h"
#include "gui/lists/XTextEditView.h"
#include "gui/views/XQView.h"
#include "runtime/XInvoker.h"
#include "runtime/XSignal.h"

class XFont;
class XListColumn;
class XListContainer;
class XListHeader;
class XListRow;
class XListSorter;
class XListStringRow;
class XScaler;
class XTextEditView;
class IListContainerCallbacks;

// Messages the list sends through its invoker.
constexpr unsigned int kXMsgListSelectionChanged = 20000014; // int32 "nFirstRow", "nLastRow"
constexpr unsigned int kXMsgListDoubleClick = 20000015;      // int32 "rowIndex", "column"
// A text field finished editing (pointer "texteditview"): kXMsgTextEditComplete, defined
// once with the text field, so that a file may include both.

class XListView : public XQView, public XInvoker
{
public:
    // Multiple selection, the title band and the row area; targets the application.
    XListView();
    // Bit 0 of the flags: multiple selection; bit 2: the title band is inset by 2 pixels.
    XListView(XRect const& frame, char const* name, uint32_t flags);
    // Stops watching the parameter, disconnects the signals and deletes the rows it made
    // for "addrow" entries; other rows stay alive.
    ~XListView() override;

    sigslot::signal2<XListRow*, int32_t> RowDoubleClickSignal;
    sigslot::signal2<int32_t, int32_t> SelectionChangedSignal;
    sigslot::signal1<bool> ActivatedSignal;
    sigslot::signal2<XListRow*, bool> RowSelectionSignal;
    sigslot::signal1<XListRow*> RowClickedSignal;

    virtual char const* GetListClass() const { return "XListView"; }

    // ---- Rows ----------------------------------------------------------------------------
    void InsertRow(XListRow* row, bool update);
    XListRow* RemoveRow(int32_t index, bool update);
    XListRow* RemoveRow(XListRow* row, bool update);
    int32_t RemoveSelectedRows();
    // Removes the first selected row (nothing when none is selected).
    virtual void DeleteRow();
    void Clear();
    XListRow* GetRow(int32_t index) const;
    // The row under a point in row-area content coordinates.
    XListRow* GetRow(XPoint const& contentPoint) const;
    int32_t GetRowIndex(XListRow const* row) const;
    int32_t GetRowIndex(XPoint const& contentPoint) const;
    int32_t GetRowCount() const;
    int32_t GetColumnCount() const;
    int32_t HitTest(XPoint const& point);
    int32_t GetRowHeight() const;
    void SetRowHeight(int32_t height);
    int32_t GetRowPos(int32_t index) const;
    XRect GetRowFrame(XListRow const* row) const;
    void InvalidateRow(int32_t index);

    // ---- Columns -------------------------------------------------------------------------
    int32_t InsertColumn(char const* title, int32_t width, unsigned char justification, int32_t position,
                         int32_t fieldId);
    void MoveColumn(int32_t from, int32_t to);
    void SetColumnWidth(int32_t displayPosition, int32_t width);
    int32_t GetColumnWidth(int32_t displayPosition) const;
    int32_t GetHeaderHeight() const;

    // ---- Selection -----------------------------------------------------------------------
    void Select(int32_t index, bool exclusive);
    void Select(int32_t first, int32_t last, bool exclusive);
    void Select(XListRow* row);
    bool IsSelected(int32_t index) const;
    // The lowest and highest selected positions, -1 when nothing is selected.
    int32_t GetFirstSelected() const;
    int32_t GetLastSelected() const;
    XListRow* GetFirstSelectedRow() const;
    // 0, or 0x80000002 for a null array.
    XStatus GetSelectedRows(ObjectArray<XListRow>* out) const;
    void SetMultiSelect(bool multi);
    void Highlight(int32_t first, int32_t last, bool exclusive, bool on);
    void Highlight(int32_t index, bool exclusive, bool on);
    void MakeVisible(int32_t index, bool centre);

    // ---- Sorting -------------------------------------------------------------------------
    void Sort();
    void Sort(int32_t displayPosition, bool toggle);
    virtual void SetAllowSorting(bool allow);
    void SetListSorter(XListSorter* sorter);

    // ---- Messages, callbacks, settings ---------------------------------------------------
    void SetSelChangeMsg(XMessage* message);
    void SetInvokeMsg(XMessage* message);
    XMessage* GetSelChangeMsg() const { return m_SelChangeMsg.get(); }
    XMessage* GetInvokeMsg() const { return m_InvokeMsg.get(); }
    void SetCallbacks(IListContainerCallbacks* callbacks);
    virtual void SetParam(XParam* param);
    XParam* GetParam() override { return m_Param; }
    void SetIsActive(bool active);
    bool GetIsActive() const { return m_Active; }
    void EmitActivated(bool active) { ActivatedSignal.emit(active); }
    void EmitRowSelected(XListRow* row, bool selected) { RowSelectionSignal.emit(row, selected); }
    int32_t GetVisInternalWidth() const { return Width(); }
    int32_t GetVisInternalHeight() const { return Height() - GetHeaderHeight(); }
    bool GetKeepSelection() const { return m_KeepSelection; }
    void SetKeepSelection(bool keep) { m_KeepSelection = keep; }
    bool GetDeleteKey() const { return m_DeleteKey; }
    void SetDeleteKey(bool enabled) { m_DeleteKey = enabled; }
    bool GetToggleSelections() const { return m_ToggleSelections; }
    bool GetAllowDrag() const { return m_AllowDrag; }
    void SetAllowDrag(bool allow) { m_AllowDrag = allow; }
    void SetForceVertical(bool force) { m_ForceVertical = force; }
    bool GetFrameFlag() const { return m_FrameFlag; }
    bool GetNoHeader() const { return m_NoHeader; }
    bool GetAttach() const { return m_Attach; }
    // Null until the rows first need more height than the list shows.
    XScaler* GetVerticalScrollBar() const { return m_VScrollBar; }
    XScaler* GetHorizontalScrollBar() const { return m_HScrollBar; }
    XFont* GetHeaderFont() const { return m_HeaderFont; }
    XListContainer* GetContainer() const { return m_Container; }
    XListHeader* GetHeader() const { return m_Header; }

    // ---- Operations derived views refine -------------------------------------------------
    virtual void Invoked(int32_t first, int32_t last);
    // Reports a selection change: message 20000014 and SelectionChangedSignal.
    virtual void SelectionChanged(int32_t first, int32_t last);
    // Starts dragging the row under the point (list coordinates); false when no drag could
    // begin.
    virtual bool DragSelection(XPoint const& point);
    virtual char const* GetDragDescription() const { return "XListView"; }
    virtual void UpdateContents();
    virtual bool DoDoubleClick(XPoint const& contentPoint, int32_t column);
    // Opens the rename field a derived view makes (SetupRenamePtr) over the row's field,
    // holding its text all selected and the keyboard focus. The field tells the list when
    // editing ends, and EditComplete takes it from there.
    virtual void RenameRowColumn(int32_t row, int32_t column);
    virtual void RenameRowColumn(XListRow* row, int32_t column);
    virtual int32_t GetFieldID(char const* name) const;
    virtual void GetFieldText(int32_t rowId, int32_t field, XString& text) const;
    virtual int32_t GetFieldType(uint32_t rowId, uint32_t field) const;
    virtual int16_t CompareRows(int32_t rowId1, int32_t rowId2, int32_t field) const;
    virtual void AdjustScrollBars();
    // Describes the rename field: light text on dark grey with a simple frame, in the
    // list's font, over the rectangle, holding the text (a time code for timeCode).
    virtual void DecorateRenameTextEdit(XTextEditView* field, XRect const& rect, XString const& text, bool timeCode);
    // A derived view makes its rename field here and answers whether it edits a time code.
    virtual bool SetupRenamePtr(int32_t column, XListRow* row);
    // The rename field finished editing. Gives the focus back to the rows; a derived view
    // applies the text (when the field's edit was committed rather than cancelled with
    // Escape: XTextEditView::WasCommitted) and takes the field away.
    virtual void EditComplete();
    virtual void InvokeSelChangedMsg(int32_t first, int32_t last);

    // Lays out the title band, the row area and the columns; the row height follows the
    // font.
    void Layout();

    // ---- XQView --------------------------------------------------------------------------
    void AttachedToWindow() override;
    void FrameSized(XPoint const& delta) override;
    void ParseDesc(XMessage& desc) override;
    void Show() override;
    void ReceiveMessage(XMessage* message) override;
    bool IsEnabled() const override { return true; }
    void Draw(XCanvas& canvas) override;
    bool KeyDown(XKey key, KeyModifier const& modifiers) override;
    bool WheelDelta(XPoint const& point, int32_t delta) override;
    bool HasFocus() override;

protected:
    // For derived views that edit a field in place.
    XListRow* m_RenameRow = nullptr;
    int32_t m_RenameColumn = -1;
    XTextEditView* m_RenameField = nullptr;
    // The list never makes a horizontal bar; a derived view that wants one makes it, adds
    // it as a child and keeps it; the list then shows, hides and places it.
    XScaler* m_HScrollBar = nullptr;

private:
    void construct(XRect const& frame, uint32_t flags);
    void readColumnEntry(char const* text);
    void readRowEntry(char const* text);
    XFont* readHeaderFont(char const* text);

    XListContainer* m_Container = nullptr;
    XListHeader* m_Header = nullptr;
    std::unique_ptr<XMessage> m_SelChangeMsg;
    std::unique_ptr<XMessage> m_InvokeMsg;
    bool m_FrameFlag = false;
    bool m_NoHeader = false;
    bool m_Attach = false;
    bool m_ToggleSelections = false;
    XParam* m_Param = nullptr;
    bool m_ScrollBarImages = true;
    bool m_ForceHorizontal = false;
    bool m_DeleteKey = true;
    bool m_ForceVertical = false;
    XScaler* m_VScrollBar = nullptr;
    int32_t m_ScrollBarWidth = 20;
    int32_t m_HeaderHeight = 20;
    bool m_KeepSelection = false;
    bool m_AllowDrag = false;
    bool m_Active = true;
    XFont* m_HeaderFont = nullptr;
    std::vector<XListStringRow*> m_DescribedRows;
};
