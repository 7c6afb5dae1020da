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

// Registers the panel's strings, menus, dialogs and icon with the window layer (once).
void RegisterPanelResources();
