/*
 * Builds in memory every resource the panel registers: the strings, the main and tray menus, the
 * editing accelerators, a drawn icon, and dialog templates for the About box, the view's empty
 * form, the settings page, the name dialog and the download progress. Each item is handed to the
 * window layer under the id that the rest of the panel loads it by. RegisterPanelResources runs
 * the whole registration only once per process, however often it is called.
 */
#include "Resource.h"

#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/WinApp.h"

#include <cmath>
#include <mutex>
#include <utility>

namespace {

// Child style for the page and form templates, which live inside the view rather than as pop-up
// windows.
constexpr DWORD kChildForm = WS_CHILD;

// The panel's icon: a blue disc with a white ring, drawn at start-up.
std::vector<uint32_t> PanelIcon(int size)
{
    // Pixels outside the disc stay 0, which makes them fully transparent.
    std::vector<uint32_t> argb(static_cast<size_t>(size * size), 0);
    // For size 32, both the centre and the radius are 15.5, so the ring covers distances from
    // 6.975 to 11.16; the ring test comes second and so overrides the blue.
    const double centre = (size - 1) / 2.0, outer = size / 2.0 - 0.5;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double d = std::hypot(x - centre, y - centre);
            uint32_t pixel = 0;
            if (d <= outer)
                pixel = 0xFF1C5FAAu;
            if (d <= outer * 0.72 && d >= outer * 0.45)
                pixel = 0xFFFFFFFFu;
            argb[static_cast<size_t>(y * size + x)] = pixel;
        }
    return argb;
}

// The settings page, the name dialog and the download progress, with their strings.
void RegisterPageResources()
{
    // The format patterns must match their callers: IDS_FW_PROGRESS takes two ints (done and
    // total), and IDS_FW_FAILED takes one value printed as two hex digits. A \n in a message-box
    // text starts a new line.
    const std::pair<UINT, const char*> strings[] = {
        {IDS_FW_INCOMPATIBLE,
         "The firmware cannot be downloaded because\nfirmware and device are not compatible!"},
        {IDS_FW_CNE_REQUIRED, "A CnE download is required resulting in user configuration\ndata to be "
                              "lost. Do you want to continue?"},
        {IDS_FW_CNE_MISSING,
         "The firmware cannot be downloaded because\nit doesn't contain the required CnE data!"},
        {IDS_FW_DOWNGRADE, "You are about to downgrade the device's firmware. Do you want to continue?"},
        {IDS_FW_ERASING, "Erasing Device.  One moment..."},
        {IDS_FW_PROGRESS, "%d bytes of %d downloaded ... "},
        {IDS_FW_DONE, "Download successfully finished."},
        {IDS_FW_FAILED, "Download failed. Error code 0x%02X."},
        {IDS_FW_ERROR, "An error has occurred."},
        {IDS_FW_OPEN_FAILED, "Unable to open firmware file!"},
        {IDS_FW_NOT_FIRMWARE, "The selected file is not a valid firmware!"},
        {IDS_FW_READ_FAILED, "Unable to read firmware file!"},
        {IDS_FW_FINALIZING, "Finalizing firmware upgrade.  One moment..."},
        {IDS_COL_NAME, "Device Name"},
        {IDS_COL_SERIAL, "Serial Num"},
        {IDS_DEVICES_CONNECTED, "Device(s) connected."},
        {IDS_SAMPLES, "samples"},
        {IDS_MS, "ms"},
        {IDS_COL_CHANNEL_MODE, "Channel Mode"},
        {IDS_COL_VERSION, "Version"},
    };
    for (const auto& entry : strings)
        winuser::RegisterStringResource(entry.first, entry.second);

    constexpr DWORD kVisible = WS_CHILD | WS_VISIBLE;
    constexpr DWORD kRadio = kVisible | WS_TABSTOP | BS_AUTORADIOBUTTON;
    constexpr DWORD kPush = kVisible | WS_TABSTOP | BS_PUSHBUTTON;
    constexpr DWORD kSlider = kVisible | WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS;

    // In dialog units the page is 367 by 231, the same size as the empty form, and the header
    // bitmap fills its top 68 units.
    AfxDialogTemplate page;
    page.cx = 367;
    page.cy = 231;
    page.style = kChildForm;
    // Tab order follows this order of creation. WS_GROUP on Internal starts the group that holds
    // both sync radios. The page sets the slider ranges and the text values at run time.
    page.controls = {
        {"Static", "", static_cast<int>(IDB_PAGE_HEADER), 0, 0, 367, 68, kVisible | SS_BITMAP},
        {WC_LISTVIEWA, "", static_cast<int>(IDC_DEVICE_LIST), 7, 72, 353, 52,
         kVisible | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
        {"Static", "Sync Mode:", -1, 14, 140, 60, 10, kVisible},
        {"Button", "Internal", static_cast<int>(IDC_SYNC_INTERNAL), 76, 138, 40, 12, kRadio | WS_GROUP},
        {"Button", "External - Word", static_cast<int>(IDC_SYNC_EXTERNAL), 121, 138, 72, 12, kRadio},
        {"Static", "Sample Rate:", -1, 14, 160, 60, 10, kVisible},
        {WC_COMBOBOXA, "", static_cast<int>(IDC_RATE), 76, 158, 70, 14,
         kVisible | WS_TABSTOP | CBS_DROPDOWNLIST},
        {"Static", "Streaming State:", -1, 14, 182, 60, 10, kVisible},
        {"Static", "Starting up...", static_cast<int>(IDC_STREAM_STATE), 76, 182, 110, 10, kVisible},
        {"Static", "ASIO Drop Outs:", -1, 14, 198, 60, 10, kVisible},
        {"Static", "", static_cast<int>(IDC_DROPOUTS), 76, 198, 60, 10, kVisible},
        {"Static", "ASIO buffer depth:", static_cast<int>(IDC_ASIO_LABEL), 196, 134, 100, 10, kVisible},
        {TRACKBAR_CLASSA, "Slider3", static_cast<int>(IDC_ASIO_SLIDER), 196, 144, 118, 14, kSlider},
        {"Button", "Apply", static_cast<int>(IDC_APPLY_ASIO), 318, 144, 38, 14, kPush},
        {"Static", "0 ms\n0 samples", static_cast<int>(IDC_ASIO_TEXT), 196, 159, 118, 20, kVisible},
        {"Static", "WDM buffer depth:", static_cast<int>(IDC_WDM_LABEL), 196, 181, 100, 10, kVisible},
        {TRACKBAR_CLASSA, "Slider4", static_cast<int>(IDC_WDM_SLIDER), 196, 191, 118, 14, kSlider},
        {"Button", "Apply", static_cast<int>(IDC_APPLY_WDM), 318, 191, 38, 14, kPush},
        {"Static", "0 ms\n0 samples", static_cast<int>(IDC_WDM_TEXT), 196, 206, 118, 20, kVisible},
        // Last, so that clicks inside it reach the controls it frames.
        {"Button", "", static_cast<int>(IDC_SETTINGS_GROUP), 7, 127, 353, 102, kVisible | BS_GROUPBOX},
    };
    AfxRegisterDialogTemplate(IDD_SETTINGS_PAGE, page);

    AfxDialogTemplate name;
    name.caption = "Edit Device Name";
    name.cx = 186;
    name.cy = 62;
    // ES_AUTOHSCROLL lets a name run wider than the field, while CEditNameDlg limits its length.
    // OK is the default button, so Enter runs CEditNameDlg::OnOK.
    name.controls = {
        {"Static", "Device name", static_cast<int>(IDC_NAME_LABEL), 7, 9, 50, 10, kVisible},
        {WC_EDITA, "", static_cast<int>(IDC_NAME_EDIT), 60, 7, 119, 14,
         kVisible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
        {"Button", "OK", IDOK, 75, 41, 50, 14, kVisible | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"Button", "Cancel", IDCANCEL, 129, 41, 50, 14, kPush},
    };
    AfxRegisterDialogTemplate(IDD_EDIT_NAME, name);

    AfxDialogTemplate progress;
    progress.caption = "Download Progress";
    progress.cx = 332;
    progress.cy = 67;
    // Close carries IDCANCEL and is created disabled, so Escape and the close box also reach
    // CDownloadProgressDlg::OnCancel, which refuses to close while the button is disabled.
    progress.controls = {
        {"Static", "Status...", static_cast<int>(IDC_PROGRESS_STATUS), 7, 7, 318, 10, kVisible},
        {PROGRESS_CLASSA, "", static_cast<int>(IDC_PROGRESS_BAR), 7, 22, 318, 14, kVisible | WS_BORDER},
        {"Button", "Close", IDCANCEL, 141, 46, 50, 14, kPush | WS_DISABLED},
    };
    AfxRegisterDialogTemplate(IDD_DOWNLOAD_PROGRESS, progress);
}

// The class library's standard editing keys on the frame's resource id.
void RegisterEditingKeys()
{
    // Every entry sets FVIRTKEY, so the letters below are virtual-key codes.
    constexpr BYTE kKey = FVIRTKEY, kCtrl = FVIRTKEY | FCONTROL, kShift = FVIRTKEY | FSHIFT,
                   kAlt = FVIRTKEY | FALT;
    winuser::RegisterAcceleratorResource(
        IDR_MAINFRAME, {
                           {kCtrl, 'N', ID_FILE_NEW},
                           {kCtrl, 'O', ID_FILE_OPEN},
                           {kCtrl, 'S', ID_FILE_SAVE},
                           {kCtrl, 'Z', ID_EDIT_UNDO},
                           {kAlt, VK_BACK, ID_EDIT_UNDO},
                           {kCtrl, 'X', ID_EDIT_CUT},
                           {kShift, VK_DELETE, ID_EDIT_CUT},
                           {kCtrl, 'C', ID_EDIT_COPY},
                           {kCtrl, VK_INSERT, ID_EDIT_COPY},
                           {kCtrl, 'V', ID_EDIT_PASTE},
                           {kShift, VK_INSERT, ID_EDIT_PASTE},
                           {kKey, VK_F6, ID_NEXT_PANE},
                           {kShift, VK_F6, ID_PREV_PANE},
                       });
}

void Register()
{
    using winuser::MenuTemplateItem;
    // MFC's document string: substrings split at \n, in the order window title, document name,
    // new-file name, filter, extension, file type id and file type name; an empty substring leaves
    // its field unset.
    winuser::RegisterStringResource(
        IDR_MAINFRAME, "ORV Card Control Panel\n\nOB-TK/RZ Control Panel\n\n\nOB-TK/RZ.Document\n"
                       "OB-TK/RZ Document");
    winuser::RegisterStringResource(IDS_PANEL_TITLE, "ORV Card Control Panel");
    winuser::RegisterStringResource(AFX_IDS_APP_TITLE, "ORV Card Control Panel");
    winuser::RegisterStringResource(IDS_SETTINGS, "Settings");
    // A command prompt: the text before \n is the status-bar message, and the text after it is the
    // tooltip.
    winuser::RegisterStringResource(ID_TRAY_HIDE, "Hide the control panel.\nHide");

    winuser::RegisterMenuResource(
        IDR_MAINFRAME,
        {MenuTemplateItem{"&Tools", 0,
                          {MenuTemplateItem{"&Update Firmware on Card...", ID_UPDATE_FIRMWARE, {}},
                           MenuTemplateItem{"&Reset All Cards...", ID_RESET_ALL_CARDS, {}}}},
         MenuTemplateItem{"&Help", 0, {MenuTemplateItem{"&About ORV Card...", ID_APP_ABOUT, {}}}}});
    // One popup holding Open and Quit, which CMainFrame::OnTrayNotify takes as sub-menu 0.
    winuser::RegisterMenuResource(
        IDR_TRAYMENU, {MenuTemplateItem{"Tray", 0,
                                        {MenuTemplateItem{"&Open", ID_TRAY_OPEN, {}},
                                         MenuTemplateItem{"&Quit", ID_TRAY_QUIT, {}}}}});
    // A 32 by 32 icon drawn by PanelIcon rather than stored as an image.
    winuser::RegisterIconResource(IDR_MAINFRAME, 32, 32, PanelIcon(32));
    RegisterEditingKeys();

    // The picture, and under it the OK button that an About box's dialog resource has, so
    // that the box closes from the keyboard and by a click as well as from its close box.
    AfxDialogTemplate about;
    about.caption = "About ORV Card Control Panel";
    about.cx = 187;
    about.cy = 90;
    about.controls.push_back(AfxDialogControl{"Static", "", -1, 0, 0, 187, 68,
                                              WS_CHILD | WS_VISIBLE | SS_BITMAP});
    about.controls.push_back(AfxDialogControl{"Button", "OK", IDOK, 130, 72, 50, 14,
                                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON});
    AfxRegisterDialogTemplate(IDD_ABOUTBOX, about);

    AfxDialogTemplate form;
    form.cx = 367;
    form.cy = 231;
    form.style = kChildForm;
    AfxRegisterDialogTemplate(IDD_PANEL_FORM, form);
    RegisterPageResources();
}

}  // namespace

void RegisterPanelResources()
{
    // Later and concurrent calls skip or wait for the first Register. If Register throws, the flag
    // stays unset and the next call runs it again.
    static std::once_flag once;
    std::call_once(once, Register);
}
