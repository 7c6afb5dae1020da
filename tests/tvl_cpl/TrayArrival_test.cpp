// The panel started on a desktop whose notification area comes up later, as a desktop
// panel may at log-in: once the area appears the panel's icon is docked in it and closing
// the window hides it there; a tray that takes the selection but never docks the icon
// leaves the window only minimised, never hidden with no way back. The panel runs on an
// Xvfb of the test's own with a stand-in tray.

#include <gtest/gtest.h>

#include "ScreenShot.h"
#include "VirtualDesktop.h"  // last: its X headers define short macro names
#include "StandInTray.h"

namespace {

class TrayArrival : public VirtualDesktopTest {
protected:
    // The panel, up on a desktop with no notification area: its window shows and it
    // listens on the root window for an area that announces itself later.
    std::unique_ptr<ChildProcess> StartPanel(XUser::Found& shown)
    {
        // The close request the test sends is the one a window manager's close box sends.
        User().PrepareCloseRequests();
        // Nobody listens to the root window's structure before the panel does.
        EXPECT_FALSE(User().WaitForRootListener(StructureNotifyMask, 0));
        auto panel = std::make_unique<ChildProcess>(TVL_CPL_PROGRAM, std::vector<std::string>{},
                                                    PanelEnvironment(), m_folder + "/panel.log");
        shown = User().WaitForWindow(kPanelTitle, kWaitMs);
        EXPECT_TRUE(User().WaitForRootListener(StructureNotifyMask, kWaitMs))
            << "the panel never listened for a notification area";
        // Settled: its page has read the driver and is drawn, so its start-up is over and
        // what follows meets the running panel.
        EXPECT_TRUE(ScreenShows(DisplayName(), "tvl_cpl_tray_arrival_start.png", kWaitMs,
                                [&](const ScreenShot& shot) { return PageShowsItsRate(shot, shown.x, shown.y); }))
            << panel->Output();
        return panel;
    }

    void Quit(ChildProcess& panel)
    {
        ChildProcess exit(TVL_CPL_PROGRAM, {"-exit"}, PanelEnvironment(), m_folder + "/exit.log");
        ASSERT_TRUE(exit.Wait(kWaitMs)) << exit.Output();
        ASSERT_TRUE(panel.Wait(kWaitMs)) << panel.Output();
        EXPECT_EQ(panel.ExitCode(), 0) << panel.Output();
    }
};

TEST_F(TrayArrival, TrayThatAppearsLaterGetsTheIconAndTheClosedWindowHidesThere)
{
    XUser::Found shown;
    auto panel = StartPanel(shown);
    ASSERT_NE(shown.window, 0u) << panel->Output();

    StandInTray tray(DisplayName(), true);
    ASSERT_TRUE(tray.Usable());
    ASSERT_TRUE(tray.WaitFor(1, kWaitMs)) << "the panel never asked the new tray to take its icon";

    User().RequestClose(shown.window);
    EXPECT_TRUE(User().WaitUntilGone(kPanelTitle, kWaitMs)) << "hidden in the tray";
    EXPECT_TRUE(panel->Running()) << panel->Output();

    // The way back: a second start brings the hidden panel up again.
    ChildProcess again(TVL_CPL_PROGRAM, {}, PanelEnvironment(), m_folder + "/again.log");
    ASSERT_TRUE(again.Wait(kWaitMs)) << again.Output();
    EXPECT_NE(User().WaitForWindow(kPanelTitle, kWaitMs).window, 0u) << panel->Output();
    Quit(*panel);
}

TEST_F(TrayArrival, TrayThatNeverDocksTheIconLeavesTheClosedWindowMinimised)
{
    XUser::Found shown;
    auto panel = StartPanel(shown);
    ASSERT_NE(shown.window, 0u) << panel->Output();

    StandInTray tray(DisplayName(), false);
    ASSERT_TRUE(tray.Usable());
    ASSERT_TRUE(tray.WaitFor(1, kWaitMs)) << "the panel never asked the new tray to take its icon";

    User().RequestClose(shown.window);
    // Without a window manager a minimised window stays on the screen; the panel's own
    // state says which it is.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    HWND window = nullptr;
    while (!((window = FindWindowA(nullptr, kPanelTitle)) && IsIconic(window)) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(window, nullptr) << panel->Output();
    EXPECT_TRUE(IsIconic(window)) << "minimised";
    EXPECT_FALSE(User().Gone(kPanelTitle)) << "not hidden: there is no icon to bring it back with";
    Quit(*panel);
}

}  // namespace
