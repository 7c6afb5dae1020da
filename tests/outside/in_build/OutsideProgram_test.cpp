// tests/outside's program as its user meets it: started on the test run's display it shows
// the window its description builds, with every view type the description asks for
// registered; closed as a window manager's close box asks, it ends in order and cleanly
// (under a sanitizer, any report ends it with an error).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/runtime/FileTestFolder.h"
#include "tests/tvl_cpl/ChildProcess.h"
#include "tests/tvl_cpl/XUser.h"

TEST(OutsideProgram, ShowsItsDescribedWindowAndEndsInOrderWhenClosed)
{
    char const* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no display";
    XUser user(display);
    if (!user.Usable())
        GTEST_SKIP() << "libX11 or libXtst is missing";
    user.PrepareCloseRequests();
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());

    ChildProcess app(ORV_OUTSIDE_APP, {},
                     {"XDG_DATA_HOME=" + (folder / "data"), "XDG_CONFIG_HOME=" + (folder / "config")},
                     folder / "output.txt");
    ASSERT_TRUE(app.Started());
    XUser::Found const window = user.WaitForWindow("Outside program", 60000);
    if (window.window == 0) {
        app.Kill();
        app.Wait(10000);
        FAIL() << "the window never showed\n" << app.Output();
    }
    EXPECT_EQ(400, window.width);
    EXPECT_EQ(230, window.height);
    user.RequestClose(window.window);
    ASSERT_TRUE(app.Wait(60000)) << app.Output();
    EXPECT_EQ(0, app.ExitCode()) << app.Output();

    std::string const log = TempFolder::Read(folder / "data/outside_app/log.txt");
    EXPECT_NE(std::string::npos, log.find("All Modules Exited.")) << log;
    EXPECT_EQ(std::string::npos, log.find("no view type")) << log;
}
