#pragma once
// The rows of a list view. Rows are plain objects, not views: the row area keeps pointers
// to them in display order, asks each for its height when it arrives, has it paint one
// field at a time into the cells of the column strips, asks whether a press on a cell
// counts, and has two rows compare themselves when it sorts. Whoever makes a row owns it;
// the list never deletes one.
//
// A row holds its fields itself (XListStringRow and its kinds), takes them from a
// parameter (XParamRow) or asks its list view for them by its row id (XOwnerManagedRow).

#include <cstdint>
#include <vector>

#include "foundation/XString.h"
#include "foundation/XStringArray.h"
#include "foundation/XValueTypes.h"
#include "runtime/XHandler.h"

class IPropertyData;
class XCanvas;
class XImage;
class XListView;
class XParam;
class XQView;
class XStyle;

class XListRow
{
public:
    // What a field's text means: plain text, the resource path of an image drawn centred
    // in the cell, or the name of a drawn glyph (".renderCircle", ".renderArrow").
    enum FieldType : int32_t
    {
        kText = 0,
        kImage = 1,
        kGlyph = 2,
    };

    XListRow() = default;
    explicit XListRow(int32_t rowId) : m_RowId(rowId) {}
    virtual ~XListRow() = default;

    // 5 for a spacer or without a view, else the text height of the view's font.
    virtual int32_t GetHeight(XQView* view);
    // Paints one field into the cell through the style.
    virtual void Paint(XRect const& cell, XCanvas& canvas, XStyle& style, uint32_t field, bool selected,
                       bool highlighted, bool focused, bool dividers, bool alternate, bool active);
    // Negative, 0 or positive as this row sorts before, with or after other by the field.
    virtual int16_t QSortCompare(XListRow const* other, int32_t field) const = 0;
    // The text this row sorts by, for a row whose QSortCompare is the comparison of that
    // text, ignoring case, with the other row's own; null for a row that compares some
    // other way. The text stays valid until the row changes. The row area sorts rows that
    // all give one by these texts alone.
    virtual char const* SortText(int32_t field) const { return nullptr; }
    // Whether a press at the point of the cell counts; anywhere in a cell does.
    virtual bool HitTest(XQView* column, XRect const& cell, int32_t columnIndex, XPoint point);
    // A spacer is drawn as a thin line and can never be selected.
    virtual bool IsSpacer() const { return false; }
    virtual void GetFieldText(uint32_t field, XString& text) const = 0;
    virtual int32_t GetFieldType(uint32_t field) const { return kText; }
    virtual char const* GetRowClass() const { return "XListRow"; }
    // A row's own drag picture; null has the drag paint the row instead.
    virtual XImage* GetDragImage() { return nullptr; }

    bool IsSelected() const { return m_Selected; }
    bool IsHighlighted() const { return m_Highlighted; }
    bool IsChanged() const { return m_Changed; }
    int32_t GetRowId() const { return m_RowId; }
    void SetRowId(int32_t id) { m_RowId = id; }

    // The selection and the highlight belong to the list, which sets them through these.
    void SetSelectedFlag(bool selected) { m_Selected = selected; }
    void FlipChanged() { m_Changed = !m_Changed; }
    void SetHighlightedFlag(bool highlighted) { m_Highlighted = highlighted; }

    // Class-wide selected-row colours, kept for programs that read them; the style's row
    // drawing takes its colours from the colour dictionary instead.
    static void SetSelectedRowBackColor(XRGB colour) { s_SelectedRowBackColor = colour; }
    static void SetSelectedRowForeColor(XRGB colour) { s_SelectedRowForeColor = colour; }
    static XRGB s_SelectedRowBackColor;
    static XRGB s_SelectedRowForeColor;

private:
    bool m_Selected = false;
    bool m_Highlighted = false;
    bool m_Changed = false;
    int32_t m_RowId = -1;
};

extern XRGB const gDefSelectedRowBack;
extern XRGB const gDefSelectedRowFore;

// A row that holds its field texts and their types itself.
class XListStringRow : public XListRow
{
public:
    using XListRow::XListRow;

    // Final, so that the text below is always what string rows sort by.
    int16_t QSortCompare(XListRow const* other, int32_t field) const final;
    // The held text of the field (the empty text past the last), whatever a derived kind
    // shows there.
    char const* SortText(int32_t field) const final;
    void GetFieldText(uint32_t field, XString& text) const override;
    int32_t GetFieldType(uint32_t field) const override;
    char const* GetRowClass() const override { return "XListStringRow"; }

    virtual void AppendString(char const* text, FieldType type);
    // A field at or past the count is appended (it becomes the next field, whatever number
    // was asked for); a negative one changes nothing.
    virtual void SetString(char const* text, int32_t field, FieldType type);
    virtual void Clear();

    int32_t CountFields() const { return m_Texts.size(); }

private:
    // The text this row holds for the field, whatever a derived kind shows there: sorting
    // compares what string rows hold.
    XString const& storedText(int32_t field) const { return m_Texts[field]; }

    XStringArray m_Texts;
    std::vector<int32_t> m_Types;
};

// A row showing a parameter: its name in field 0 and its display text in field 1. It
// watches the parameter and repaints itself in its list when the value changes; its row
// id is its position in the list.
class XParamRow : public XListStringRow, public XHandler
{
public:
    XParamRow(XParam* param, XListView* list);
    ~XParamRow() override;

    void GetFieldText(uint32_t field, XString& text) const override;
    int32_t GetFieldType(uint32_t) const override { return kText; }
    char const* GetRowClass() const override { return "XParamRow"; }
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;

    XParam* GetParam() const { return m_Param; }

private:
    XParam* m_Param;
    XListView* m_List;
};

// A row of a property list: field 0 holds its name (or "spacer" for a spacer row).
class XPropertyRow : public XListStringRow
{
public:
    XPropertyRow(IPropertyData* source, char const* name, bool spacer, int32_t id);

    bool IsSpacer() const override { return m_Spacer; }
    // The text of the property at index, which is field index + 1.
    virtual void SetString(char const* text, int32_t index);
    using XListStringRow::SetString;
    // Removes every field and puts the name back as field 0.
    void Clear() override;
    char const* GetRowClass() const override { return "XPropertyRow"; }

    IPropertyData* GetSource() const { return m_Source; }
    XString const& GetName() const { return m_Name; }

private:
    IPropertyData* m_Source;
    XString m_Name;
    bool m_Spacer;
};

// A row of an edit-history list: a check-box image that shows whether the step is done,
// and the selected look exactly when it is.
class XHistoryRow : public XListStringRow
{
public:
    XHistoryRow(bool done, int32_t id);

    void Paint(XRect const& cell, XCanvas& canvas, XStyle& style, uint32_t field, bool selected, bool highlighted,
               bool focused, bool dividers, bool alternate, bool active) override;
    char const* GetRowClass() const override { return "XHistoryRow"; }

    bool IsDone() const { return m_Done; }

private:
    bool m_Done;
};

// A row whose fields live with its list view: texts, types and comparisons are asked of
// the list by the row id.
class XOwnerManagedRow : public XListRow
{
public:
    XOwnerManagedRow(XListView* list, int32_t rowId) : XListRow(rowId), m_List(list) {}

    void GetFieldText(uint32_t field, XString& text) const override;
    int32_t GetFieldType(uint32_t field) const override;
    int16_t QSortCompare(XListRow const* other, int32_t field) const override;
    char const* GetRowClass() const override { return "XOwnerManagedRow"; }

private:
    XListView* m_List;
};
