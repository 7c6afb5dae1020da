// The panel's close button: it keeps the window's place, hides the window and ends the
// toolkit's loop at once, and the shut-down that follows writes the framework's last lines
// without saving the system preferences (only the quit command saves them).

#include "PanelEnvironment.h"
#include "PanelTestLog.h"

#include "runtime/XSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

TEST(PanelClose, CloseButtonHidesTheWindowQuitsAndShutsDownWithoutSavingPreferences)
{
    std::string const prefs = PanelEnvironment::root + "/System/prefs.mac";
    std::string const keptPrefs = PanelEnvironment::Folder() + "/config/ORVPanel/prefs.mac";
    // What the start-up's idle steps may have saved: the close route must save nothing more.
    std::remove(prefs.c_str());
    std::remove(keptPrefs.c_str());
    ASSERT_TRUE(PanelWindow().IsVisible());
    // Where the user left the window, moments before closing it.
    PanelWindow().setTopLeftPosition(210, 160);
    ClickPanel(XPoint{34, 19});
    {
        XSettings settings;
        settings.BeginGroup("windows");
        settings.BeginGroup("ORV Control Panel");
        EXPECT_EQ(210, settings.ReadEntryLong("left", -1));
        EXPECT_EQ(160, settings.ReadEntryLong("top", -1));
    }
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
    EXPECT_NE(access(keptPrefs.c_str(), F_OK), 0) << "the close route wrote the preferences";
}
