#include "EditNameDlg.h"

#include "Resource.h"

#include "platform/mfc/CommonControls.h"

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
    return TRUE;
}

void CEditNameDlg::OnOK()
{
    UpdateData(TRUE);
    if (m_pRecord)
        m_pRecord->SetName(m_strName.Str());  // 39 characters at most, zero at offset 47
    EndDialog(IDOK);
}

void CEditNameDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_NAME_EDIT, m_strName);
}
