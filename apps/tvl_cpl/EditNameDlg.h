#pragma once
// CEditNameDlg: asks for a card's new name and writes it into the device record it was
// given (at most 39 characters, always terminated).

#include "DriverRecords.h"

#include "platform/mfc/Afx.h"

class CEditNameDlg : public CDialog {
public:
    CEditNameDlg(DeviceRecord* record, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

    const CString& Text() const { return m_strName; }

protected:
    CString m_strName;
    DeviceRecord* m_pRecord;
};
