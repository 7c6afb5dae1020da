// The panel's close button: it keeps the window's place, hides the window and ends the
// toolkit's loop at once, and the shut-down that follows writes the framework's last lines
// without saving the system preferences (only the quit command saves them).
//
// Ending the loop is what a process does once, so each run of the case starts the program
// afresh in a child process, whose panel the case closes; the test process starts no panel.

#include "PanelEnvironment.h"
#include "PanelTestLog.h"

#include "runtime/XSettings.h"
#include "tests/runtime/ChildRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Set in the environment of the child process that runs the case.
char const kCaseProcess[] = "ORV_PANEL_CLOSE_CASE_PROCESS";
bool const gPanelStartsHere = (PanelEnvironment::s_StartsHere = std::getenv(kCaseProcess) != nullptr);

// The close route itself, in the process whose panel it ends.
void closeThePanel()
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

// This program run again with only the case, and its whole output (standard output and
// error); it is ended when it has not finished within `seconds`.
ChildRun runCaseInChild(std::string const& name, unsigned int seconds)
{
    // The program's full path: the panel finds the framework's resources beside it.
    char program[4096] = {};
    ssize_t const length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0)
        return ChildRun{};
    return RunInChild(
        [&name, &program] {
            dup2(2, 1);
            setenv(kCaseProcess, "1", 1);
            std::string const filter = "--gtest_filter=" + name;
            char const* const argv[] = {program, filter.c_str(), "--gtest_repeat=1", "--gtest_color=no", nullptr};
            execv(program, const_cast<char* const*>(argv));
            return 127;
        },
        seconds);
}

} // namespace

TEST(PanelClose, CloseButtonHidesTheWindowQuitsAndShutsDownWithoutSavingPreferences)
{
    if (gPanelStartsHere) {
        closeThePanel();
        return;
    }
    ::testing::TestInfo const* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string const name = std::string(info->test_suite_name()) + "." + info->name();
    // Under the sanitizers on a loaded machine a start takes seconds; a hang is ended.
    ChildRun const run = runCaseInChild(name, 300);
    EXPECT_EQ(0, run.signal) << run.said;
    EXPECT_EQ(0, run.code) << run.said;
    EXPECT_NE(std::string::npos, run.said.find("[       OK ] " + name)) << "the case did not run:\n" << run.said;
}
