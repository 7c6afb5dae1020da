#pragma once
// The firmware update: the menu command writes an image file into the card selected in
// the device list through the firmware-download library, with the user's confirmations,
// and follows the download in a progress dialog. While it runs, the settings page shows
// "Download mode" instead of asking the driver about the stream.

#include "platform/mfc/Afx.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/ProgressCtrl.h"

#include <cstdint>

// Sets the download-mode flag for its lifetime, so every way out of the command clears it;
// one inside another leaves it set for the outer.
class CDownloadModeGuard {
public:
    CDownloadModeGuard();
    ~CDownloadModeGuard();
    CDownloadModeGuard(const CDownloadModeGuard&) = delete;
    CDownloadModeGuard& operator=(const CDownloadModeGuard&) = delete;

private:
    bool m_wasSet;
};

// The open-file dialog for a firmware image, with its own title.
class CFirmwareFileDialog : public CFileDialog {
public:
    using CFileDialog::CFileDialog;
    INT_PTR DoModal() override;
};

// Polls the running download every 250 ms and shows how far it got; "Close" is enabled
// once it has ended.
class CDownloadProgressDlg : public CDialog {
public:
    static constexpr UINT kPollPeriod = 250;  // ms

    CDownloadProgressDlg();

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnTimer(UINT_PTR id);

    UINT_PTR TimerId() const { return m_nTimer; }

protected:
    CString m_strStatus;
    UINT_PTR m_nTimer = 0;
    CProgressCtrl m_progress;

    DECLARE_MESSAGE_MAP()
};

// The error box for a non-zero status of the firmware-download library.
void ShowFirmwareError(uint32_t status);
