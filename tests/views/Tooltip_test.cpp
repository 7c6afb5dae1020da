// Tooltips in a framework program started for real, on a virtual X display of the test's
// own, with the pointer moved and the window focused through X: a tip shows when the pointer
// moves onto its view and rests there, and the tooltip window does not look for one while
// the pointer has not moved (a window opening under it is no movement). Skipped only where
// Xvfb, libX11 or libXtst is missing.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/views/ProgramOnDisplay.h"

namespace {

// What the program does is waited for this long at most: how soon is not the point here.
constexpr int kWaitMs = 20000;

// Waits at most ms for the text to appear in the file.
bool waitForText(std::string const& file, std::string const& text, int ms)
{
    auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (TempFolder::Read(file).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace

using Tooltips = ProgramOnDisplay;

TEST_F(Tooltips, ShowWhenThePointerMovesOntoTheirViewButNotForAPointerAtRest)
{
    // The pointer waits where the view with the tip will open (140,120 to 340,240).
    user->Point(240, 180);
    std::string const output = this->output();
    ASSERT_NE(nullptr, start(ORV_TOOLTIP_APP));
    ASSERT_TRUE(waitForText(output, "ready", kWaitMs)) << TempFolder::Read(output);
    // Tips are for the program in front, which a window manager makes of a new window; the
    // display here has none.
    XUser::Found const window = user->WaitForWindow("Tooltip window", kWaitMs);
    ASSERT_NE(0u, window.window);
    ASSERT_TRUE(user->Focus(window.window));

    // Twice the delay before a tip has gone by in the program since it was in front and
    // heard the pointer over the view: the pointer did not move, so no tip.
    ASSERT_TRUE(waitForText(output, "quiet", kWaitMs)) << TempFolder::Read(output);
    EXPECT_EQ(std::string::npos, TempFolder::Read(output).find("tip shown")) << TempFolder::Read(output);

    // The pointer moves within the view and rests.
    user->Point(250, 185);
    user->Point(260, 190);
    ASSERT_TRUE(waitForText(output, "tip shown: Clock source", kWaitMs)) << TempFolder::Read(output);
    ASSERT_TRUE(app->Wait(kWaitMs)) << TempFolder::Read(output);
    EXPECT_EQ(0, app->ExitCode()) << TempFolder::Read(output);
}
