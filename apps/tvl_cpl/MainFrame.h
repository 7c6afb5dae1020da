#pragma once
// CMainFrame: the panel's only top-level window, fixed in size, with a two-pane status
// bar and an icon in the notification area. Closing it only hides it; the panel ends
// through the Quit command.

#include "TrayIcon.h"

#include "platform/mfc/Afx.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    static constexpr uint32_t kTrayIconId = 0x42424242;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    CStatusBar& StatusBar() { return m_wndStatusBar; }

    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnSysCommand(UINT id, LPARAM position);
    LRESULT OnTrayNotify(WPARAM iconId, LPARAM mouseMessage);
    LRESULT OnSelectPage(WPARAM, LPARAM);
    void OnOpen();
    void OnQuit();
    void OnHide();

protected:
    CMainFrame() = default;

    CStatusBar m_wndStatusBar;
    CTrayIcon m_trayIcon;

    DECLARE_MESSAGE_MAP()
};
