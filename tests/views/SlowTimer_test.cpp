// A framework program whose looper timer is due again before its handler is done (the
// handler works 150 ms, the period is 20 ms), started for real on a virtual X display of
// the test's own: a click and a key still reach its window at once, each measured from the
// event sent through X to the colour on the screen. Skipped only where Xvfb, libX11 or
// libXtst is missing.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/views/ProgramOnDisplay.h"

namespace {

constexpr uint32_t kGreen = 0x00C000, kBlue = 0x0000C0;

// Milliseconds from now until the screen shows the colour at (x, y); -1 when it does not
// within ms.
int64_t msUntilColour(XUser& user, int x, int y, uint32_t colour, int ms)
{
    auto const from = std::chrono::steady_clock::now();
    auto const until = from + std::chrono::milliseconds(ms);
    for (;;) {
        std::vector<uint32_t> const pixel = user.Pixels(x, y, 1, 1);
        auto const at = std::chrono::steady_clock::now();
        if (pixel.size() == 1 && pixel[0] == colour)
            return std::chrono::duration_cast<std::chrono::milliseconds>(at - from).count();
        if (at >= until)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

using SlowTimer = ProgramOnDisplay;

TEST_F(SlowTimer, ClickAndKeyReachTheWindowAtOnceThoughATimerIsAlwaysDue)
{
    std::string const output = this->output();
    ASSERT_NE(nullptr, start(ORV_SLOW_TIMER_APP));
    ASSERT_TRUE(app->WaitForOutput("ready", 20000)) << TempFolder::Read(output);
    XUser::Found const window = user->WaitForWindow("Slow timer window", 20000);
    ASSERT_NE(0u, window.window);
    ASSERT_TRUE(user->Focus(window.window));
    int const x = window.x + 100, y = window.y + 75;
    ASSERT_GE(msUntilColour(*user, x, y, 0x808080, 20000), 0) << "the window was never drawn";

    user->Click(x, y);
    int64_t const clickMs = msUntilColour(*user, x, y, kGreen, 20000);
    EXPECT_GE(clickMs, 0) << "the click never showed";
    EXPECT_LT(clickMs, 500) << "ms from the click to the screen";
    RecordProperty("click_to_screen_ms", static_cast<int>(clickMs));

    user->Key(XK_space);
    int64_t const keyMs = msUntilColour(*user, x, y, kBlue, 20000);
    EXPECT_GE(keyMs, 0) << "the key never showed";
    EXPECT_LT(keyMs, 500) << "ms from the key to the screen";
    RecordProperty("key_to_screen_ms", static_cast<int>(keyMs));

    kill(app->Pid(), SIGTERM);
    ASSERT_TRUE(app->Wait(20000)) << TempFolder::Read(output);
    EXPECT_EQ(0, app->ExitCode()) << TempFolder::Read(output);
    // The slow handler ran all along, before, between and after the click and the key.
    std::string const said = TempFolder::Read(output);
    size_t const at = said.find("pulses: ");
    ASSERT_NE(std::string::npos, at) << said;
    EXPECT_GE(std::atoi(said.c_str() + at + 8), 3) << said;
}
