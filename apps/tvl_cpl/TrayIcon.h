#pragma once
// CTrayIcon: the panel's one icon in the notification area, through which a hidden
// panel is reopened or quit.

#include "platform/win32/Shell.h"

#include <cstdint>

class CTrayIcon {
public:
    void Init(HWND window, uint32_t id);
    // The shell's result; 0 when no window is set.
    BOOL Add(HICON icon, const char* tip);
    BOOL Remove();

private:
    // The record's size, owner window and id: all that a removal names.
    NOTIFYICONDATAA Record() const;

    HWND m_window = nullptr;
    uint32_t m_id = 0;
};
