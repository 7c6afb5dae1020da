/*
 * Implements a list-view control whose columns, rows, per-cell texts, item data, extended style
 * and scroll position live in a model reached through Model(). Most methods read or edit that
 * model directly, then call Changed() to repaint the whole window. Accessors that use the model
 * first check that it exists and that indexes are in range, returning 0, -1, FALSE, null or an
 * empty string otherwise. Item state changes and scrolling go through AfxListSetItemState and the
 * LVM_ENSUREVISIBLE message instead.
 */
#include "ListCtrl.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

void CListCtrl::Changed()
{
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Shared lookup for the row getters and setters: a pointer into the model's items, or null when
// there is no model or the index is out of range.
AfxListItem* CListCtrl::Item(int item) const
{
    AfxListViewModel* m = Model();
    if (!m || item < 0 || static_cast<size_t>(item) >= m->items.size())
        return nullptr;
    return &m->items[static_cast<size_t>(item)];
}

int CListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width)
{
    AfxListViewModel* m = Model();
    if (!m || column < 0)
        return -1;
    // Out-of-range positions append: with 3 columns, column 10 inserts at 3, and 3 is returned.
    size_t at = std::min(static_cast<size_t>(column), m->columns.size());
    m->columns.insert(m->columns.begin() + static_cast<long>(at),
                      AfxListColumn{heading ? heading : "", format, width < 0 ? 0 : width});
    // Shifts each row's cell texts so they stay under their columns; rows whose texts end at or
    // before the insertion point need nothing, since missing cells read as empty.
    for (auto& item : m->items)
        if (item.texts.size() > at)
            item.texts.insert(item.texts.begin() + static_cast<long>(at), std::string());
    Changed();
    return static_cast<int>(at);
}

int CListCtrl::GetColumnWidth(int column) const
{
    AfxListViewModel* m = Model();
    if (!m || column < 0 || column >= static_cast<int>(m->columns.size()))
        return 0;
    return m->columns[static_cast<size_t>(column)].width;
}

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle)
{
    AfxListViewModel* m = Model();
    if (!m)
        return 0;
    DWORD old = m->exStyle;
    m->exStyle = exStyle;
    Changed();
    return old;
}

DWORD CListCtrl::GetExtendedStyle() const
{
    AfxListViewModel* m = Model();
    return m ? m->exStyle : 0;
}

int CListCtrl::GetItemCount() const
{
    AfxListViewModel* m = Model();
    return m ? static_cast<int>(m->items.size()) : 0;
}

int CListCtrl::InsertItem(int item, LPCSTR text)
{
    AfxListViewModel* m = Model();
    if (!m || item < 0)
        return -1;
    size_t at = std::min(static_cast<size_t>(item), m->items.size());
    AfxListItem entry;
    // A new row holds only its first-column text; later cells are added by SetItemText.
    entry.texts.push_back(text ? text : "");
    m->items.insert(m->items.begin() + static_cast<long>(at), std::move(entry));
    Changed();
    return static_cast<int>(at);
}

BOOL CListCtrl::DeleteAllItems()
{
    AfxListViewModel* m = Model();
    if (!m)
        return FALSE;
    m->items.clear();
    // Resets the top row so it cannot point past the now empty list.
    m->top = 0;
    Changed();
    return TRUE;
}

BOOL CListCtrl::EnsureVisible(int item)
{
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), 0));
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCSTR text)
{
    AfxListViewModel* m = Model();
    // Allows subitem 0 even when no columns exist, by treating the limit as at least 1.
    if (!m || item < 0 || item >= GetItemCount() || subItem < 0 ||
        subItem >= std::max<int>(1, static_cast<int>(m->columns.size())))
        return FALSE;
    auto& texts = m->items[static_cast<size_t>(item)].texts;
    // Cells grow on demand: setting subitem 3 on a row with one text resizes it to 4, leaving
    // cells 1 and 2 empty.
    if (texts.size() <= static_cast<size_t>(subItem))
        texts.resize(static_cast<size_t>(subItem) + 1);
    texts[static_cast<size_t>(subItem)] = text ? text : "";
    Changed();
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    const AfxListItem* row = Item(item);
    if (!row || subItem < 0)
        return CString();
    const auto& texts = row->texts;
    return static_cast<size_t>(subItem) < texts.size() ? CString(texts[static_cast<size_t>(subItem)])
                                                       : CString();
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    AfxListItem* row = Item(item);
    if (!row)
        return FALSE;
    row->data = data;
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int item) const
{
    const AfxListItem* row = Item(item);
    return row ? row->data : 0;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    // State is stored by the helper through the window handle; repaints only when it reports
    // success.
    BOOL done = AfxListSetItemState(m_hWnd, item, state, mask);
    if (done)
        Changed();
    return done;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const
{
    const AfxListItem* row = Item(item);
    // Only the bits asked for in mask are returned.
    return row ? row->state & mask : 0;
}

int CListCtrl::GetNextItem(int start, UINT flags) const
{
    // Searches strictly after start, so -1 begins at row 0; with neither flag set, the next row
    // matches, and with both, a row must be selected and focused.
    for (int i = std::max(0, start + 1); i < GetItemCount(); ++i) {
        UINT state = GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED);
        if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED))
            continue;
        if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED))
            continue;
        return i;
    }
    return -1;
}

BOOL CListCtrl::GetItemRect(int item, LPRECT rect, UINT code) const
{
    AfxListViewModel* m = Model();
    if (!m || !rect || item < 0 || item >= GetItemCount())
        return FALSE;
    *rect = m->ItemRect(item, static_cast<int>(code));
    return TRUE;
}

// The range is ignored and the whole window is repainted.
BOOL CListCtrl::RedrawItems(int, int)
{
    Changed();
    return TRUE;
}
