#pragma once
// CButton: the class library's object for a push button, check box or radio button;
// what it adds to a window is the check state.

#include "CommonControls.h"

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    void SetCheck(int check) { AfxSetButtonCheck(m_hWnd, check); }
    int GetCheck() const { return AfxButtonCheck(m_hWnd); }
};
