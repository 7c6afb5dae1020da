#include "EditNameDlg.h"

#include "Resource.h"

#include "platform/mfc/CommonControls.h"

BEGIN_MESSAGE_MAP(CEditNameDlg, CDialog)
    ON_EN_MAXTEXT(IDC_NAME_EDIT, &CEditNameDlg::OnNameFull)
END_MESSAGE_MAP()

CEditNameDlg::CEditNameDlg(DeviceRecord* record, CWnd* parent)
    : CDialog(IDD_EDIT_NAME, parent), m_pRecord(record)
{
    AfxInitCommonControls();
}

BOOL CEditNameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_strName.Format("%s", m_pRecord ? m_pRecord->Name().c_str() : "");
    UpdateData(FALSE);
    // The field holds what the record does, so that nothing typed is cut off at OK.
    m_edit.SetLimitText(static_cast<UINT>(kDriverNameRoom - 1));
    return TRUE;
}

void CEditNameDlg::OnNameFull()
{
    m_edit.ShowBalloonTip("The name is full",
                          "A card keeps 39 bytes of a name: a plain letter takes one, \xC3\xA9 two.",
                          TTI_WARNING);
}

void CEditNameDlg::OnOK()
{
    UpdateData(TRUE);
    // A card without a name would show as a blank row.
    if (m_strName.Str().find_first_not_of(" \t") == std::string::npos) {
        ::SetFocus(m_edit.m_hWnd);
        m_edit.SetSel(0, -1);
        m_edit.ShowBalloonTip("The name is empty", "Type a name for the card.", TTI_WARNING);
        return;
    }
    if (m_pRecord)
        m_pRecord->SetName(m_strName.Str());  // 39 bytes at most, zero at offset 47
    EndDialog(IDOK);
}

void CEditNameDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_NAME_EDIT, m_edit);
    DDX_Text(dx, IDC_NAME_EDIT, m_strName);
}
