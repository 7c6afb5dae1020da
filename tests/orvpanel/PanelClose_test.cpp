// The panel's close button: it hides the window and ends the toolkit's loop at once, and
// the shut-down that follows writes the framework's last lines without saving the system
// preferences (only the quit command saves them).

#include "PanelEnvironment.h"
#include "PanelTestLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

TEST(PanelClose, CloseButtonHidesTheWindowQuitsAndShutsDownWithoutSavingPreferences)
{
    std::string const prefs = PanelEnvironment::root + "/System/prefs.mac";
    std::remove(prefs.c_str()); // what the start-up's idle steps may have saved
    ASSERT_TRUE(PanelWindow().IsVisible());
    ClickPanel(XPoint{34, 19});
    EXPECT_FALSE(PanelWindow().IsVisible());
    EXPECT_TRUE(juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    EXPECT_FALSE(XGuiModalStep()); // the loop ends

    PanelEnvironment::ShutDown();
    std::vector<std::string> const log = LogLines(PanelEnvironment::LogText());
    ASSERT_GE(log.size(), 3u);
    std::vector<std::string> const last(log.end() - 3, log.end());
    EXPECT_EQ((std::vector<std::string>{"Exiting VelGui...", "Exiting VelCore...", "All Modules Exited."}), last);
    for (std::string const& line : log)
        EXPECT_EQ(std::string::npos, line.find("SaveSystemPrefs")) << line;
    EXPECT_NE(access(prefs.c_str(), F_OK), 0) << "the close route wrote the preferences";
}
