#pragma once
// CPageDialog: a page of the panel, a dialog that lives as a modeless child of the view.

#include "platform/mfc/Afx.h"

class CPageDialog : public CDialog {
public:
    explicit CPageDialog(UINT templateId) : CDialog(templateId) {}
    BOOL Create(CWnd* parent) { return CDialog::Create(m_nIDTemplate, parent); }
};
