#pragma once
// CEdit: the class library's object for an edit box: the most the user may type into it,
// its selection, and a balloon that tells the user about what was typed.

#include "CommonControls.h"

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    // The most bytes of text (UTF-8) the user may give the box.
    void SetLimitText(UINT bytes) { SendMessage(EM_LIMITTEXT, bytes, 0); }
    UINT GetLimitText() const { return static_cast<UINT>(::SendMessageA(m_hWnd, EM_GETLIMITTEXT, 0, 0)); }
    // Byte offsets; -1 for the end of the text.
    void SetSel(int start, int end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
    BOOL ShowBalloonTip(LPCSTR title, LPCSTR text, int icon = TTI_NONE)
    {
        EDITBALLOONTIP tip{sizeof(EDITBALLOONTIP), title, text, icon};
        return static_cast<BOOL>(SendMessage(EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip)));
    }
    BOOL HideBalloonTip() { return static_cast<BOOL>(SendMessage(EM_HIDEBALLOONTIP)); }
};

#define ON_EN_MAXTEXT(id, memberFxn)                                                           \
    {WM_COMMAND, static_cast<UINT>(EN_MAXTEXT), static_cast<UINT>(id),                         \
     [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT { (AFX_THIS(t)->*(memberFxn))(); return 0; }},
