// The main frame: a fixed window that hides instead of closing, a status bar of two
// panes, and the notification-area icon that reopens or quits the panel.

#include "PanelFixture.h"

#include "apps/tvl_cpl/DeviceManager.h"

namespace {

// Every test starts the panel and stops at once if no frame was made.
class MainFrameTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        ASSERT_TRUE(Start());
        ASSERT_NE(Frame(), nullptr);
    }

    static std::vector<shell::TrayIcon> Icons() { return shell::TrayIcons(); }

    // Stands in for the notification area by sending WM_APP_TRAYICON with the icon id in wParam
    // and the mouse message in lParam; the id can be changed to test icons that are not the
    // frame's.
    void Click(UINT mouseMessage, UINT id = CMainFrame::kTrayIconId)
    {
        Frame()->SendMessage(WM_APP_TRAYICON, id, static_cast<LPARAM>(mouseMessage));
    }
};

TEST_F(MainFrameTest, CannotBeResizedOrMaximised)
{
    // Without a thick frame or maximise box the window keeps its size; the FWS bits are clear so
    // the framework does not change the title, while minimising stays possible.
    DWORD style = Frame()->GetStyle();
    EXPECT_EQ(style & WS_THICKFRAME, 0u);
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0u);
    EXPECT_EQ(style & (FWS_ADDTOTITLE | FWS_PREFIXTITLE), 0u);
    EXPECT_EQ(Frame()->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    EXPECT_NE(style & WS_MINIMIZEBOX, 0u);
}

TEST_F(MainFrameTest, StatusBarHasAStretchingPaneAndAFixedOne)
{
    CStatusBar& bar = Frame()->StatusBar();
    ASSERT_EQ(bar.GetCount(), 2);
    UINT id = 0, style = 0;
    int width = 0;
    // Pane 0 stretches to fill the bar, while pane 1 keeps its width of 150.
    bar.GetPaneInfo(0, id, style, width);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(style, SBPS_STRETCH);
    EXPECT_EQ(width, 200);
    bar.GetPaneInfo(1, id, style, width);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(style, SBPS_NORMAL);
    EXPECT_EQ(width, 150);
    EXPECT_EQ(bar.GetDlgCtrlID(), static_cast<int>(AFX_IDW_STATUS_BAR));
    EXPECT_EQ(bar.GetStyle(), 0x50008200u);
}

TEST_F(MainFrameTest, AddsItsIconWithTheTitleAsTip)
{
    auto icons = Icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].window, Frame()->m_hWnd);
    EXPECT_EQ(icons[0].id, CMainFrame::kTrayIconId);
    EXPECT_EQ(icons[0].callbackMessage, WM_APP_TRAYICON);
    EXPECT_EQ(icons[0].tip, "ORV Card Control Panel");
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    // The icon must have pixels that can be read, not just a handle.
    EXPECT_TRUE(winuser::IconPixels(icons[0].icon, w, h, pixels));
}

TEST_F(MainFrameTest, CloseBoxHidesAndTheIconShowsItAgain)
{
    // The command has low bits set besides SC_CLOSE, and the frame must still treat it as a close.
    Frame()->SendMessage(WM_SYSCOMMAND, SC_CLOSE | 2, 0);
    EXPECT_FALSE(Frame()->IsWindowVisible());
    // Hiding is not quitting: the icon stays and no quit is requested.
    EXPECT_EQ(Icons().size(), 1u);
    EXPECT_FALSE(winuser::QuitRequested());

    ASSERT_TRUE(shell::ClickTrayIcon(Frame()->m_hWnd, CMainFrame::kTrayIconId, WM_LBUTTONDOWN));
    winuser::PumpMessages();
    EXPECT_TRUE(Frame()->IsWindowVisible());
    EXPECT_EQ(GetForegroundWindow(), Frame()->m_hWnd);
}

// On a desktop without a notification area the icon is no way back: closing minimises,
// and whether there is an area is asked each time, not only at start.
TEST_F(MainFrameTest, WithoutANotificationAreaClosingMinimises)
{
    bool area = true;
    // The probe reads the flag by reference, so changing it later changes the answer; this is how
    // the test shows the question is asked on each close.
    shell::SetNotificationAreaProbe([&area] { return area; });
    Frame()->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(Frame()->IsWindowVisible());
    Frame()->SendMessage(WM_COMMAND, ID_TRAY_OPEN, 0);

    area = false;
    // Both the system close and the Hide command minimise when there is no area; restoring between
    // rounds makes the second round start from a normal window.
    for (UINT close : {static_cast<UINT>(WM_SYSCOMMAND), static_cast<UINT>(WM_COMMAND)}) {
        Frame()->SendMessage(close, close == WM_SYSCOMMAND ? SC_CLOSE : ID_TRAY_HIDE, 0);
        EXPECT_TRUE(Frame()->IsWindowVisible());
        EXPECT_TRUE(Frame()->IsIconic());
        Frame()->ShowWindow(SW_RESTORE);
    }
    // The probe is removed so that later tests get the default answer.
    shell::SetNotificationAreaProbe(nullptr);
}

TEST_F(MainFrameTest, OtherSystemCommandsKeepTheirDefault)
{
    Frame()->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(Frame()->IsIconic());
}

struct TrayCase {
    UINT id;
    UINT mouse;
    bool shows;
};

class TrayClickTest : public MainFrameTest, public ::testing::WithParamInterface<TrayCase> {};

// Only a left press or a left double-click on the frame's own icon id shows the window; a left
// release or any other id leaves it hidden.
TEST_P(TrayClickTest, OnlyALeftClickOnItsOwnIconShowsTheWindow)
{
    Frame()->ShowWindow(SW_HIDE);
    Click(GetParam().mouse, GetParam().id);
    EXPECT_EQ(Frame()->IsWindowVisible() != FALSE, GetParam().shows);
}

INSTANTIATE_TEST_SUITE_P(Clicks, TrayClickTest,
                         ::testing::Values(TrayCase{CMainFrame::kTrayIconId, WM_LBUTTONDOWN, true},
                                           TrayCase{CMainFrame::kTrayIconId, WM_LBUTTONDBLCLK, true},
                                           TrayCase{CMainFrame::kTrayIconId, WM_LBUTTONUP, false},
                                           TrayCase{0x42424243, WM_LBUTTONDOWN, false},
                                           TrayCase{0, WM_LBUTTONDBLCLK, false}));

TEST_F(MainFrameTest, RightClickMenuOffersExactlyOpenAndQuit)
{
    std::vector<winuser::MenuItemInfo> offered;
    POINT where{};
    // The pointer is reported at 300,200, and the menu must open at that point.
    winuser::SetCursorPosSource([](POINT& p) {
        p = POINT{300, 200};
        return true;
    });
    // Returning 0 chooses nothing, so the test sees only what was offered.
    winuser::SetPopupMenuHandler([&](HMENU menu, POINT at, HWND) -> UINT {
        offered = winuser::MenuItems(menu);
        where = at;
        return 0;
    });
    Click(WM_RBUTTONDOWN);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].text, "&Open");
    EXPECT_EQ(offered[0].id, ID_TRAY_OPEN);
    EXPECT_EQ(offered[1].text, "&Quit");
    EXPECT_EQ(offered[1].id, ID_TRAY_QUIT);
    EXPECT_EQ(where.x, 300);
    EXPECT_EQ(where.y, 200);
}

TEST_F(MainFrameTest, NoMenuWhenThePointerCannotBeRead)
{
    bool shown = false;
    // When the pointer position cannot be read, no menu is shown at all.
    winuser::SetCursorPosSource([](POINT&) { return false; });
    winuser::SetPopupMenuHandler([&](HMENU, POINT, HWND) -> UINT {
        shown = true;
        return 0;
    });
    Click(WM_RBUTTONDBLCLK);
    EXPECT_FALSE(shown);
}

TEST_F(MainFrameTest, QuitFromTheMenuEndsTheProgramAndRemovesTheIcon)
{
    // The handler answers as if Quit were chosen; PumpUntil lets the quit go through, after which
    // the icon is gone, the main window pointer is cleared and the device manager is closed.
    winuser::SetPopupMenuHandler([](HMENU, POINT, HWND) -> UINT { return ID_TRAY_QUIT; });
    Click(WM_RBUTTONDOWN);
    EXPECT_TRUE(PumpUntil([] { return winuser::QuitRequested(); }));
    EXPECT_TRUE(Icons().empty());
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    EXPECT_FALSE(g_DeviceManager.IsOpen());
}

TEST_F(MainFrameTest, OpenAndHideCommandsShowAndHide)
{
    Frame()->SendMessage(WM_COMMAND, ID_TRAY_HIDE, 0);
    EXPECT_FALSE(Frame()->IsWindowVisible());
    Frame()->SendMessage(WM_COMMAND, ID_TRAY_OPEN, 0);
    EXPECT_TRUE(Frame()->IsWindowVisible());
}

TEST_F(MainFrameTest, SelectPageMessageIsAcceptedWithoutAPageTree)
{
    // The frame returns 0 for page number 7 and stays visible.
    EXPECT_EQ(Frame()->SendMessage(WM_APP_SELECTPAGE, 7, 9), 0);
    EXPECT_TRUE(Frame()->IsWindowVisible());
}

}  // namespace
