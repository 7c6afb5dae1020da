/*
 * Implements the row kinds declared with XListRow. String rows keep field texts and field types in
 * two parallel arrays that AppendString and SetString grow together. A parameter row watches its
 * parameter and asks its list to repaint it when the value changes. A property row keeps its name
 * as field 0. An owner-managed row asks its list view for texts, types and comparisons by its row
 * id.
 */
#include "gui/lists/XListRow.h"

#include "gui/lists/XListView.h"
#include "gui/views/XFont.h"
#include "gui/views/XQView.h"
#include "gui/views/XStyle.h"
#include "model/XParam.h"

XRGB const gDefSelectedRowBack{172, 156, 87, 255};
XRGB const gDefSelectedRowFore{0, 0, 0, 255};
XRGB XListRow::s_SelectedRowBackColor = gDefSelectedRowBack;
XRGB XListRow::s_SelectedRowForeColor = gDefSelectedRowFore;

namespace {

// Parameter notices of a value change.
constexpr unsigned int kParamValueChanged = 1000000;
constexpr unsigned int kParamValueSet = 1000001;

} // namespace

// ---- XListRow -------------------------------------------------------------------------------

int32_t XListRow::GetHeight(XQView* view)
{
    // A spacer, or a call with no view to measure, gets a fixed height of 5 pixels.
    if (IsSpacer() || view == nullptr)
        return 5;
    // The font's text height passes through uint16_t before widening to int32_t, so the row height
    // is a whole number in 0..65535.
    return static_cast<uint16_t>(view->GetFont()->GetTextHeight(true));
}

void XListRow::Paint(XRect const& cell, XCanvas& canvas, XStyle& style, uint32_t field, bool selected,
                     bool highlighted, bool focused, bool dividers, bool alternate, bool active)
{
    style.DrawListRow(this, cell, canvas, static_cast<int32_t>(field), selected, highlighted, focused, dividers,
                      alternate, active);
}

bool XListRow::HitTest(XQView*, XRect const&, int32_t, XPoint)
{
    return true;
}

// ---- XListStringRow -------------------------------------------------------------------------

int16_t XListStringRow::QSortCompare(XListRow const* other, int32_t field) const
{
    // When the other row offers its sort text, the held text is compared with it directly,
    // case-blind. Otherwise the other row's field text is fetched, and a null other row compares
    // as the empty text.
    if (other != nullptr)
        if (char const* theirs = other->SortText(field))
            return storedText(field).Cmp(theirs, false);
    XString theirs;
    if (other != nullptr)
        other->GetFieldText(static_cast<uint32_t>(field), theirs);
    return storedText(field).Cmp(theirs.CStr(), false);
}

char const* XListStringRow::SortText(int32_t field) const
{
    return storedText(field).CStr();
}

void XListStringRow::GetFieldText(uint32_t field, XString& text) const
{
    // A field past the last held text reads as the empty text.
    text = field < static_cast<uint32_t>(m_Texts.size()) ? m_Texts[static_cast<int>(field)] : XString();
}

int32_t XListStringRow::GetFieldType(uint32_t field) const
{
    // There may be fewer types than texts; a missing type counts as kText.
    return field < m_Types.size() ? m_Types[field] : kText;
}

void XListStringRow::AppendString(char const* text, FieldType type)
{
    // Text and type are appended together, so field n's type stays at index n. A null text is
    // stored as the empty text.
    m_Texts.add(XString(text != nullptr ? text : ""));
    m_Types.push_back(type);
}

void XListStringRow::SetString(char const* text, int32_t field, FieldType type)
{
    if (field < 0)
        return;
    // Example: with 2 fields, SetString(text, 5, type) appends, and the text becomes field 2.
    if (field >= m_Texts.size()) {
        AppendString(text, type);
        return;
    }
    m_Texts.set(field, XString(text != nullptr ? text : ""));
    if (m_Types.size() <= static_cast<size_t>(field))
        m_Types.resize(static_cast<size_t>(field) + 1, kText);
    m_Types[static_cast<size_t>(field)] = type;
}

void XListStringRow::Clear()
{
    m_Texts.clear();
    m_Types.clear();
}

// ---- XParamRow ------------------------------------------------------------------------------

XParamRow::XParamRow(XParam* param, XListView* list) : XHandler(""), m_Param(param), m_List(list)
{
    // Registers so the parameter's notices reach ParamMessage; the destructor removes the row
    // again before it goes.
    if (m_Param != nullptr)
        m_Param->AddWatcher(this, 0, true);
}

XParamRow::~XParamRow()
{
    if (m_Param != nullptr)
        m_Param->RemoveWatcher(this);
}

void XParamRow::GetFieldText(uint32_t field, XString& text) const
{
    if (m_Param == nullptr)
        return;
    // Only fields 0 and 1 exist. Any other field, or a row without a parameter, leaves the
    // caller's text as it was.
    if (field == 0)
        text = m_Param->GetName();
    else if (field == 1)
        text = m_Param->GetStr();
}

void XParamRow::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    // Only a value change or set of this row's own parameter, while the list is visible, is
    // handled here, by repainting the row at the index given by its row id. Everything else goes
    // to XHandler.
    if (m_List != nullptr && m_List->IsVisible() && (code == kParamValueChanged || code == kParamValueSet)
        && param == m_Param) {
        m_List->InvalidateRow(GetRowId());
        return;
    }
    XHandler::ParamMessage(code, param, userData);
}

// ---- XPropertyRow ---------------------------------------------------------------------------

XPropertyRow::XPropertyRow(IPropertyData* source, char const* name, bool spacer, int32_t id)
    : XListStringRow(id), m_Source(source), m_Name(spacer ? "spacer" : (name != nullptr ? name : "")), m_Spacer(spacer)
{
}

void XPropertyRow::SetString(char const* text, int32_t index)
{
    // Field 0 holds the name, so property index 0 is field 1.
    XListStringRow::SetString(text, index + 1, kText);
}

void XPropertyRow::Clear()
{
    XListStringRow::Clear();
    // Putting the name back keeps the index shift in SetString valid after a clear.
    AppendString(m_Name.CStr(), kText);
}

// ---- XHistoryRow ----------------------------------------------------------------------------

XHistoryRow::XHistoryRow(bool done, int32_t id) : XListStringRow(id), m_Done(done)
{
    AppendString(done ? "widgets\\history_checkbox.png" : "widgets\\history_checkboxL.png", kImage);
}

void XHistoryRow::Paint(XRect const& cell, XCanvas& canvas, XStyle& style, uint32_t field, bool, bool highlighted,
                        bool focused, bool dividers, bool alternate, bool active)
{
    // The history shows which steps are done, whatever the list has selected.
    XListStringRow::Paint(cell, canvas, style, field, m_Done, highlighted, focused, dividers, alternate, active);
}

// ---- XOwnerManagedRow -----------------------------------------------------------------------

void XOwnerManagedRow::GetFieldText(uint32_t field, XString& text) const
{
    // The text is cleared first, so without a list or a row id the caller gets the empty text.
    text = XString();
    if (m_List != nullptr && GetRowId() >= 0)
        m_List->GetFieldText(GetRowId(), static_cast<int32_t>(field), text);
}

int32_t XOwnerManagedRow::GetFieldType(uint32_t field) const
{
    if (m_List != nullptr && GetRowId() >= 0)
        return m_List->GetFieldType(static_cast<uint32_t>(GetRowId()), field);
    return kText;
}

int16_t XOwnerManagedRow::QSortCompare(XListRow const* other, int32_t field) const
{
    // Without a list, another row, or a row id on either side, the rows compare equal.
    if (m_List != nullptr && other != nullptr && GetRowId() >= 0 && other->GetRowId() >= 0)
        return m_List->CompareRows(GetRowId(), other->GetRowId(), field);
    return 0;
}
