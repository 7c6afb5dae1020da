/*
 * Runs the firmware-update command from start to end. OnUpdateFirmware checks that a card is
 * present and selected, asks for an image file, has the download library check it against the
 * card, and asks the user about each issue the check reports. It then starts the download and
 * shows CDownloadProgressDlg, which does no work itself and only polls TVLFWDL_GetDownloadStatus
 * on a timer. CDownloadModeGuard keeps g_PanelFlags.downloadMode set for the whole command. Once
 * TVLFWDL_OpenDevice has succeeded, every early return calls TVLFWDL_CloseDevice first.
 */
#include "FirmwareUpdate.h"

#include "DeviceListCtrl.h"
#include "Resource.h"
#include "TVL_CPLApp.h"

#include "platform/mfc/CommonControls.h"
#include "platform/win32/TvlFwdl.h"

namespace {

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

int ErrorBox(const char* text)
{
    return AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

}  // namespace

CDownloadModeGuard::CDownloadModeGuard() : m_wasSet(g_PanelFlags.downloadMode)
{
    g_PanelFlags.downloadMode = true;
}

CDownloadModeGuard::~CDownloadModeGuard()
{
    g_PanelFlags.downloadMode = m_wasSet;
}

INT_PTR CFirmwareFileDialog::DoModal()
{
    m_ofn.lpstrTitle = "Please Select a .tvd file below...";
    return CFileDialog::DoModal();
}

// Status 3 gives the open-failed text, 4 the read-failed text, and 5 through 8 the not-a-firmware
// text; any other value gives the general error text.
void ShowFirmwareError(uint32_t status)
{
    UINT id = IDS_FW_ERROR;
    if (status == 3)
        id = IDS_FW_OPEN_FAILED;
    else if (status == 4)
        id = IDS_FW_READ_FAILED;
    else if (status >= 5 && status <= 8)
        id = IDS_FW_NOT_FIRMWARE;
    ErrorBox(LoadText(id));
}

BEGIN_MESSAGE_MAP(CDownloadProgressDlg, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CDownloadProgressDlg::CDownloadProgressDlg() : CDialog(IDD_DOWNLOAD_PROGRESS)
{
    AfxInitCommonControls();
}

BOOL CDownloadProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_strStatus = LoadText(IDS_FW_ERASING);
    UpdateData(FALSE);
    // Takes the first id from 1 upward that SetTimer accepts; if none is accepted, m_nTimer stays
    // 0, which OnTimer treats as no timer.
    for (UINT_PTR id = 1; id <= 0xFFFF; ++id)
        if (SetTimer(id, kPollPeriod)) {
            m_nTimer = id;
            break;
        }
    return TRUE;
}

void CDownloadProgressDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_PROGRESS_BAR, m_progress);
    DDX_Text(dx, IDC_PROGRESS_STATUS, m_strStatus);
}

void CDownloadProgressDlg::OnCancel()
{
    // While the card is being written there is no way out but the end of the download:
    // "Close" (and with it Escape and the close box) waits until then.
    CWnd* close = GetDlgItem(IDCANCEL);
    // The Close button is created disabled by its template, and only OnTimer enables it, once the
    // download has ended; if the button is missing, closing is not blocked.
    if (close && !close->IsWindowEnabled())
        return;
    CDialog::OnCancel();
}

void CDownloadProgressDlg::OnTimer(UINT_PTR id)
{
    // The m_nTimer != 0 test drops ticks that arrive after the timer was killed; other ids only
    // reach the base class.
    if (id == m_nTimer && m_nTimer != 0) {
        uint32_t done = 0, total = 0;
        const uint32_t status = TVLFWDL_GetDownloadStatus(&done, &total);
        bool ended = false;
        if (status == kTvlFwdlIdle || status == kTvlFwdlFinished) {
            m_strStatus = LoadText(IDS_FW_DONE);
            UpdateData(FALSE);
            ended = true;
        } else if (status == kTvlFwdlRunning) {
            // While done is 0, the erasing text from OnInitDialog stays and the bar is untouched;
            // e.g. done 4096 of total 65536 reads "4096 bytes of 65536 downloaded ... " and sets
            // the bar to 4096 of 0..65536.
            if (done != 0) {
                if (done == total)
                    m_strStatus = LoadText(IDS_FW_FINALIZING);
                else
                    m_strStatus.Format(LoadText(IDS_FW_PROGRESS), static_cast<int>(done),
                                       static_cast<int>(total));
                UpdateData(FALSE);
                m_progress.SetRange32(0, static_cast<int>(total));
                m_progress.SetPos(static_cast<int>(done));
            }
        } else {
            // Any other status ends the poll, and the status is printed in hex after "0x".
            m_strStatus.Format(LoadText(IDS_FW_FAILED), status);
            UpdateData(FALSE);
            ended = true;
        }
        if (ended) {
            KillTimer(m_nTimer);
            m_nTimer = 0;
            if (CWnd* close = GetDlgItem(IDCANCEL))
                close->EnableWindow(TRUE);
        }
    }
    CDialog::OnTimer(id);
}

void CTVL_CPLApp::OnUpdateFirmware()
{
    CDownloadModeGuard downloadMode;

    uint32_t count = 0;
    uint32_t status = TVLFWDL_EnumerateDevices(kDriverInterfaceId, &count);
    if (status != kTvlFwdlOk)
        ShowFirmwareError(status);
    if (count < 1) {
        ErrorBox("No 1394 device is present.");
        return;
    }
    // Set from the device list's selection by CSettingsPage::OnListItemChanged; it is -1 when
    // nothing is selected and is otherwise passed as the device index to TVLFWDL_OpenDevice.
    const int row = g_PanelFlags.selectedRow;
    if (row < 0) {
        ErrorBox("No 1394 device is selected.");
        return;
    }
    if (AfxMessageBox("Downloading firmware into the device is not undoable.  Are you sure you wish "
                      "to continue?",
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    CFirmwareFileDialog fileDialog(TRUE, "tvd", nullptr, 0x201005, "Firmware image (*.tvd)|*.tvd||",
                                   nullptr);
    if (fileDialog.DoModal() != IDOK)
        return;
    // Kept in a member so that path, which points into its buffer, stays valid for every library
    // call below.
    m_strFirmwarePath = fileDialog.GetPathName();
    const char* path = m_strFirmwarePath;

    TVLFWDL_FILE_INFO fileInfo{};
    if ((status = TVLFWDL_GetTvdFileInfo(path, &fileInfo)) != kTvlFwdlOk) {
        ShowFirmwareError(status);
        return;
    }
    if ((status = TVLFWDL_OpenDevice(static_cast<uint32_t>(row))) != kTvlFwdlOk) {
        ShowFirmwareError(status);
        return;
    }
    uint32_t flags = 0;
    if ((status = TVLFWDL_CheckDownload(path, &flags)) != kTvlFwdlOk) {
        ShowFirmwareError(status);
        TVLFWDL_CloseDevice();
        return;
    }

    // The check's bits are handled in order: 0x1 stops with the incompatible message; 0x2 asks
    // whether to accept losing user configuration, and only after a yes does 0x4 stop with the
    // missing-CnE message; 0x8 asks about a downgrade, with No as the default button.
    if (flags & 0x1u) {
        ErrorBox(LoadText(IDS_FW_INCOMPATIBLE));
        TVLFWDL_CloseDevice();
        return;
    }
    if (flags & 0x2u) {
        if (AfxMessageBox(LoadText(IDS_FW_CNE_REQUIRED), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            TVLFWDL_CloseDevice();
            return;
        }
        if (flags & 0x4u) {
            ErrorBox(LoadText(IDS_FW_CNE_MISSING));
            TVLFWDL_CloseDevice();
            return;
        }
    }
    if ((flags & 0x8u) &&
        AfxMessageBox(LoadText(IDS_FW_DOWNGRADE), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
        TVLFWDL_CloseDevice();
        return;
    }

    // The chain stops at the first failing call, leaving that call's code in status for the error
    // box.
    if ((status = TVLFWDL_SetTimeout(0, 25000)) != kTvlFwdlOk ||
        (status = TVLFWDL_SetTimeout(2, 2000)) != kTvlFwdlOk ||
        (status = TVLFWDL_StartDownload(path, flags | 0x1u)) != kTvlFwdlOk) {
        ShowFirmwareError(status);
        TVLFWDL_CloseDevice();
        return;
    }

    // Returns only once the user closes the dialog, which OnCancel allows only after the download
    // has ended.
    CDownloadProgressDlg progress;
    progress.DoModal();

    uint32_t done = 0, total = 0;
    TVLFWDL_GetDownloadStatus(&done, &total);
    if (AfxGetMainWnd())
        TVLFWDL_CloseDevice();
}
