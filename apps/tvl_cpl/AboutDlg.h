#pragma once
// CAboutDlg: the About box, a picture of the panel and its OK button.

#include "Resource.h"

#include "platform/mfc/Afx.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
};
