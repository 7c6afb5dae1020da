#pragma once
// CListCtrl: the class library's object for a list view control. It reads and changes
// the control's model (columns, rows with their texts, data and state) by window handle,
// so it works the same on a control made from a dialog template once it is bound.

#include "CommonControls.h"

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1);
    int GetColumnWidth(int column) const;
    DWORD SetExtendedStyle(DWORD exStyle);  // returns the previous style
    DWORD GetExtendedStyle() const;

    int GetItemCount() const;
    // Inserts an item with its first column's text; its index, or -1.
    int InsertItem(int item, LPCSTR text);
    BOOL DeleteAllItems();
    BOOL SetItemText(int item, int subItem, LPCSTR text);
    CString GetItemText(int item, int subItem) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    // Changes the state bits of `mask` (LVIS_*); the parent hears of a change.
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    // The next item after `start` (-1: from the first) with the LVNI_* state, or -1.
    int GetNextItem(int start, UINT flags) const;
    BOOL GetItemRect(int item, LPRECT rect, UINT code) const;
    BOOL RedrawItems(int first, int last);
    // Scrolls the list so that `item` is shown whole.
    BOOL EnsureVisible(int item);

    // The model behind the window (null while unbound).
    AfxListViewModel* Model() const { return AfxListViewOf(m_hWnd); }

private:
    void Changed();
    // The row `item` of the model, or null when unbound or out of range.
    AfxListItem* Item(int item) const;
};

#define ON_WM_LBUTTONDBLCLK()                                                                  \
    {WM_LBUTTONDBLCLK, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                \
         AFX_THIS(t)->OnLButtonDblClk(static_cast<UINT>(w),                                    \
                                      CPoint(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)))); \
         return 0; }},

// A point as message handlers receive it.
struct CPoint : POINT {
    CPoint() : POINT{0, 0} {}
    CPoint(LONG px, LONG py) : POINT{px, py} {}
};
