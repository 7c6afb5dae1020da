/*
 * Adds and removes the panel's notification-area icon through the shell, both calls building their
 * record from the window and id set by Init, and both returning FALSE until Init has given a
 * window.
 */
#include "TrayIcon.h"

#include "Resource.h"

#include <cstring>

void CTrayIcon::Init(HWND window, uint32_t id)
{
    m_window = window;
    m_id = id;
}

NOTIFYICONDATAA CTrayIcon::Record() const
{
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = m_window;
    data.uID = m_id;
    return data;
}

BOOL CTrayIcon::Add(HICON icon, const char* tip)
{
    if (!m_window)
        return FALSE;
    NOTIFYICONDATAA data = Record();
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_APP_TRAYICON;
    data.hIcon = icon;
    if (tip) {
        // Long tips are cut to fit, keeping the last byte a terminator.
        std::strncpy(data.szTip, tip, sizeof data.szTip - 1);
        data.szTip[sizeof data.szTip - 1] = 0;
    }
    return Shell_NotifyIconA(NIM_ADD, &data);
}

BOOL CTrayIcon::Remove()
{
    if (!m_window)
        return FALSE;
    NOTIFYICONDATAA data = Record();
    return Shell_NotifyIconA(NIM_DELETE, &data);
}
