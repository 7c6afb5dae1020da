#pragma once
// CComboBox: the class library's object for a drop-down list: texts with item data and
// the current selection, kept in the control's model. The user's choice reaches the
// parent as CBN_SELCHANGE.

#include "CommonControls.h"

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    void ResetContent()
    {
        if (auto* m = Model()) {
            m->items.clear();
            m->selection = CB_ERR;
            Changed();
        }
    }
    // Appends (the panel's combo boxes are not sorted); the new index or CB_ERR.
    int AddString(LPCSTR text)
    {
        auto* m = Model();
        if (!m)
            return CB_ERR;
        m->items.push_back(AfxComboItem{text ? text : "", 0});
        Changed();
        return static_cast<int>(m->items.size()) - 1;
    }
    int GetCount() const { return Model() ? static_cast<int>(Model()->items.size()) : 0; }
    int SetItemData(int index, DWORD_PTR data)
    {
        auto* m = Model();
        if (!m || index < 0 || index >= GetCount())
            return CB_ERR;
        m->items[static_cast<size_t>(index)].data = data;
        return 0;
    }
    DWORD_PTR GetItemData(int index) const
    {
        auto* m = Model();
        if (!m || index < 0 || index >= GetCount())
            return static_cast<DWORD_PTR>(CB_ERR);
        return m->items[static_cast<size_t>(index)].data;
    }
    int GetCurSel() const { return Model() ? Model()->selection : CB_ERR; }
    // -1 clears the selection; an index out of range clears it too and gives CB_ERR.
    int SetCurSel(int index)
    {
        auto* m = Model();
        if (!m)
            return CB_ERR;
        const bool valid = index >= 0 && index < GetCount();
        m->selection = valid ? index : CB_ERR;
        Changed();
        return valid ? index : CB_ERR;
    }
    CString GetLBText(int index) const
    {
        auto* m = Model();
        if (!m || index < 0 || index >= GetCount())
            return CString();
        return CString(m->items[static_cast<size_t>(index)].text);
    }

    AfxComboBoxModel* Model() const { return AfxComboBoxOf(m_hWnd); }

private:
    void Changed() { ::InvalidateRect(m_hWnd, nullptr, TRUE); }
};

#define ON_CBN_SELCHANGE(id, memberFxn)                                                        \
    {WM_COMMAND, static_cast<UINT>(CBN_SELCHANGE), static_cast<UINT>(id),                      \
     [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT { (AFX_THIS(t)->*(memberFxn))(); return 0; }},
