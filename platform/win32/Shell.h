#pragma once
// The notification-area icon of the shell. The icons a program adds are kept as a model
// here; a presenter (the MFC layer on JUCE) shows them where the desktop has a tray and
// reports the user's clicks back as the icon's callback message.

#include "WinTypes.h"

#include <functional>
#include <string>
#include <vector>

struct NOTIFYICONDATAA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    CHAR szInfo[256];
    UINT uTimeout;
    CHAR szInfoTitle[64];
    DWORD dwInfoFlags;
};
typedef NOTIFYICONDATAA* PNOTIFYICONDATAA;

#define NIM_ADD     0x00000000u
#define NIM_MODIFY  0x00000001u
#define NIM_DELETE  0x00000002u
#define NIF_MESSAGE 0x00000001u
#define NIF_ICON    0x00000002u
#define NIF_TIP     0x00000004u

// Adds, changes or deletes the icon {hWnd, uID}. The record's size must be
// sizeof(NOTIFYICONDATAA). Adding an icon that exists, or changing or deleting one that
// does not, fails.
BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data);

namespace shell {

struct TrayIcon {
    HWND window = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;
    HICON icon = nullptr;
    std::string tip;
};

// The icons present now, in the order they were added.
std::vector<TrayIcon> TrayIcons();

// Told after every change of the icon set; called on the thread that changed it.
void SetTrayObserver(std::function<void()> observer);

// What a click on an icon does: posts its callback message to its window with the icon
// id and the mouse message (WM_LBUTTONDOWN, WM_RBUTTONDOWN, ...).
BOOL ClickTrayIcon(HWND window, UINT id, UINT mouseMessage);

// Whether `window` has an icon in the notification area.
bool HasTrayIcon(HWND window);

// Whether the desktop shows the program's icons in a notification area now: a tray is
// there and holds them. Not every desktop has one, one may come or go while the program
// runs, and a tray may take an icon late or never, so the presenter answers it afresh
// each time; with no probe installed the area counts as present.
void SetNotificationAreaProbe(std::function<bool()> probe);
bool NotificationAreaPresent();

}  // namespace shell
