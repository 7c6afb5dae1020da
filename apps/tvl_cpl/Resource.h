#pragma once
// Resource ids, command ids and private window messages of the card panel.

#include "platform/win32/WinTypes.h"

// Private window messages.
constexpr UINT WM_APP_SELECTPAGE = 0x8001;   // select the view's stored tree item
constexpr UINT WM_APP_DRIVEREVENT = 0x8002;  // the driver has events pending
constexpr UINT WM_APP_TRAYICON = 0x8003;     // a mouse message on the notification-area icon

// Commands.
constexpr UINT ID_TRAY_OPEN = 32771;
constexpr UINT ID_TRAY_QUIT = 32772;
constexpr UINT ID_TRAY_HIDE = 32773;
constexpr UINT ID_UPDATE_FIRMWARE = 32776;
constexpr UINT ID_RESET_ALL_CARDS = 32777;

// Resources.
constexpr UINT IDR_MAINFRAME = 128;     // menu, accelerators, document string, icon
constexpr UINT IDR_TRAYMENU = 150;      // the notification-area menu
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDD_PANEL_FORM = 101;    // the view's empty form
constexpr UINT IDD_SETTINGS_PAGE = 103;
constexpr UINT IDB_ABOUT_PICTURE = 1035;
constexpr UINT IDC_PAGE_TREE = 1000;
constexpr UINT IDS_SETTINGS = 61206;
constexpr UINT IDS_PANEL_TITLE = 61234;

// The settings page (dialog 103), the name dialog (137) and the download progress (153).
constexpr UINT IDD_EDIT_NAME = 137;
constexpr UINT IDD_DOWNLOAD_PROGRESS = 153;
constexpr UINT IDB_PAGE_HEADER = 151;
constexpr UINT IDC_DEVICE_LIST = 1001;
constexpr UINT IDC_NAME_LABEL = 1004;
constexpr UINT IDC_NAME_EDIT = 1005;
constexpr UINT IDC_APPLY_ASIO = 1035;
constexpr UINT IDC_DROPOUTS = 1038;
constexpr UINT IDC_RATE = 1044;
constexpr UINT IDC_SETTINGS_GROUP = 1052;
constexpr UINT IDC_ASIO_SLIDER = 1053;
constexpr UINT IDC_ASIO_TEXT = 1054;
constexpr UINT IDC_APPLY_WDM = 1055;
constexpr UINT IDC_WDM_SLIDER = 1056;
constexpr UINT IDC_WDM_TEXT = 1057;
constexpr UINT IDC_WDM_LABEL = 1060;
constexpr UINT IDC_ASIO_LABEL = 1061;
constexpr UINT IDC_STREAM_STATE = 1092;
constexpr UINT IDC_PROGRESS_STATUS = 1095;
constexpr UINT IDC_PROGRESS_BAR = 1096;
constexpr UINT IDC_SYNC_INTERNAL = 1101;
constexpr UINT IDC_SYNC_EXTERNAL = 1102;

// Strings of the page, the device list and the firmware update.
constexpr UINT IDS_FW_INCOMPATIBLE = 130;
constexpr UINT IDS_FW_CNE_REQUIRED = 131;
constexpr UINT IDS_FW_CNE_MISSING = 132;
constexpr UINT IDS_FW_DOWNGRADE = 133;
constexpr UINT IDS_FW_ERASING = 136;
constexpr UINT IDS_FW_PROGRESS = 137;
constexpr UINT IDS_FW_DONE = 139;
constexpr UINT IDS_FW_FAILED = 140;
constexpr UINT IDS_FW_ERROR = 144;
constexpr UINT IDS_FW_OPEN_FAILED = 145;
constexpr UINT IDS_FW_NOT_FIRMWARE = 146;
constexpr UINT IDS_FW_READ_FAILED = 147;
constexpr UINT IDS_FW_FINALIZING = 149;
constexpr UINT IDS_COL_NAME = 61212;
constexpr UINT IDS_COL_SERIAL = 61213;
constexpr UINT IDS_DEVICES_CONNECTED = 61215;
constexpr UINT IDS_SAMPLES = 61224;
constexpr UINT IDS_MS = 61225;
constexpr UINT IDS_COL_CHANNEL_MODE = 61261;
constexpr UINT IDS_COL_VERSION = 61263;

// Registers the panel's strings, menus, dialogs and icon with the window layer (once).
void RegisterPanelResources();
