/*
 * Frame-window behaviour of the panel. Creation fixes the window size, builds the status bar, sets
 * the title and puts the icon into the notification area; destruction removes the icon. The icon's
 * mouse messages arrive as WM_APP_TRAYICON and either show the window or pop up the tray menu,
 * whose commands land in OnOpen and OnQuit. WM_APP_SELECTPAGE is passed on to the active view.
 */
#include "MainFrame.h"

#include "Resource.h"
#include "TVL_CPLApp.h"
#include "TVL_CPLView.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_MESSAGE(WM_APP_SELECTPAGE, &CMainFrame::OnSelectPage)
    ON_MESSAGE(WM_APP_TRAYICON, &CMainFrame::OnTrayNotify)
    ON_COMMAND(ID_TRAY_OPEN, &CMainFrame::OnOpen)
    ON_COMMAND(ID_TRAY_QUIT, &CMainFrame::OnQuit)
    ON_COMMAND(ID_TRAY_HIDE, &CMainFrame::OnHide)
    ON_WM_SYSCOMMAND()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
constexpr DWORD kStatusBarStyle = 0x50008200u;  // visible bottom child with a size grip
// Two separator entries (id 0), so no pane text is taken from string resources; OnCreate then
// gives the panes their ids, styles and widths.
const UINT kIndicators[] = {0, 0};
}  // namespace

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // Removes the sizing border and the maximize box, and stops the document name being added to
    // the title; OnCreate sets the title itself.
    cs.style &= ~static_cast<LONG>(WS_THICKFRAME | WS_MAXIMIZEBOX | FWS_ADDTOTITLE | FWS_PREFIXTITLE);
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_wndStatusBar.Create(this, kStatusBarStyle, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, 2))
        return -1;
    m_wndStatusBar.SetPaneInfo(0, 0, SBPS_STRETCH, 200);
    m_wndStatusBar.SetPaneInfo(1, 1, SBPS_NORMAL, 150);
    RecalcLayout();

    // What a second start of the panel sends ("-exit" and "-asio"); nothing else is taken
    // from another process. Said before the title opens the window's door, so a start that
    // waits for the door finds it taking what it sends.
    winuser::AcceptRemotePost(m_hWnd, WM_COMMAND, ID_TRAY_QUIT);
    winuser::AcceptRemotePost(m_hWnd, WM_APP_SELECTPAGE, 0);

    CString title;
    title.LoadString(IDS_PANEL_TITLE);
    SetWindowText(title);

    auto* app = dynamic_cast<CTVL_CPLApp*>(AfxGetApp());
    m_trayIcon.Init(m_hWnd, kTrayIconId);
    m_trayIcon.Add(app ? app->TrayIcon() : nullptr, title);
    return 0;
}

void CMainFrame::OnDestroy()
{
    m_trayIcon.Remove();
    CWnd::OnDestroy();
}

void CMainFrame::OnSysCommand(UINT id, LPARAM position)
{
    // Windows uses the low four bits of a system command, so they are masked off before the
    // comparison.
    if ((id & 0xFFF0u) == SC_CLOSE) {
        ShowWindow(SW_HIDE);
        return;
    }
    CWnd::OnSysCommand(id, position);
}

LRESULT CMainFrame::OnTrayNotify(WPARAM iconId, LPARAM mouseMessage)
{
    // Notifications for any other icon id are ignored.
    if (iconId != kTrayIconId)
        return 0;
    switch (static_cast<UINT>(mouseMessage)) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnOpen();
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: {
        POINT at{};
        if (!GetCursorPos(&at))
            break;
        CMenu menu;
        if (!menu.LoadMenu(IDR_TRAYMENU))
            break;
        if (CMenu* popup = menu.GetSubMenu(0)) {
            // The window is brought to the foreground before the menu is shown; Windows needs this
            // for the menu to close when the user clicks elsewhere.
            SetForegroundWindow();
            popup->TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, this);
        }
        menu.DestroyMenu();
        break;
    }
    default:
        break;
    }
    return 0;
}

LRESULT CMainFrame::OnSelectPage(WPARAM, LPARAM)
{
    if (auto* view = dynamic_cast<CTVL_CPLView*>(GetActiveView()))
        view->SelectStoredPage();
    return 0;
}

void CMainFrame::OnOpen()
{
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
}

void CMainFrame::OnQuit()
{
    // Posted rather than handled at once, so the exit runs after the current command, such as a
    // tray-menu choice, has returned.
    PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
}

void CMainFrame::OnHide()
{
    ShowWindow(SW_HIDE);
}
