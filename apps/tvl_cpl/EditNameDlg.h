#pragma once
// CEditNameDlg: asks for a card's new name and writes it into the device record it was
// given. The field takes no more than the record's name field holds (39 bytes, always
// terminated) and says so when full; an empty name is not taken.

#include "DriverRecords.h"

#include "platform/mfc/Afx.h"
#include "platform/mfc/Edit.h"

class CEditNameDlg : public CDialog {
public:
    CEditNameDlg(DeviceRecord* record, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

    const CString& Text() const { return m_strName; }

protected:
    void OnNameFull();

    CString m_strName;
    CEdit m_edit;
    DeviceRecord* m_pRecord;

    DECLARE_MESSAGE_MAP()
};
