// "Open Audio MIDI Setup": the setting names the tool, a stand-in script plays it.

#include "apps/orvpanel/AudioSetupSetting.h"

#include "platform/launch/AudioSetupTool.h"
#include "runtime/XSettings.h"
#include "runtime/XSettingsFile.h"
#include "tests/orvpanel/PanelTestLog.h"
#include "tests/platform/Eventually.h"

#include <juce_data_structures/juce_data_structures.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

// The settings store lives in a private configuration folder for the whole program.
class SettingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
        XSettings first("TestMaker", "ORVPanel");
    }
    TempFolder folder;
};
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new SettingsEnvironment);

class AudioSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A store without the entry, whatever the case before configured: the file as a
        // hand edit that took every entry out leaves it. What the case before wrote is saved
        // first, so that no later save of the store puts it back.
        XSettings::Save();
        TempFolder::Write(XSettings::GetFilePath(), XSettingsFile::Format({}));
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        setenv("PATH", bin.Path().c_str(), 1);
        const std::string script = bin / "stand-in-setup";
        TempFolder::Write(script, "#!/bin/sh\necho started > \"" + (marks / "ran") + "\"\n");
        chmod(script.c_str(), 0755);
    }
    void TearDown() override { setenv("PATH", oldPath.c_str(), 1); }

    void Configure(const char* list)
    {
        XSettings settings;
        settings.BeginGroup(kAudioSetupGroup);
        settings.WriteEntryStr(kAudioSetupEntry, list);
    }

    TempFolder bin;
    TempFolder marks;
    std::string oldPath;
};

TEST_F(AudioSetupTest, WithoutTheSettingTheWellKnownProgramsAreTried)
{
    EXPECT_STREQ(GetAudioSetupToolList().CStr(), kAudioSetupToolDefaults);
}

TEST_F(AudioSetupTest, ConfiguredToolIsStartedAndLogged)
{
    PanelTestLog log;
    Configure("not-installed;stand-in-setup");
    EXPECT_TRUE(OpenAudioSetupTool().started);
    EXPECT_TRUE(Eventually([this] { return TempFolder::Read(marks / "ran") == "started\n"; }));
    EXPECT_TRUE(log.Holds("Audio set-up tool started: " + (bin / "stand-in-setup"))) << log.Text();
}

TEST_F(AudioSetupTest, MissingToolIsLoggedAndNothingElse)
{
    PanelTestLog log;
    // The list reaches the log as text, never as a format.
    Configure("%s%n%x;no-such-tool");
    const AudioSetupOutcome outcome = OpenAudioSetupTool();
    EXPECT_FALSE(outcome.started);
    EXPECT_TRUE(log.Holds("No audio set-up tool is installed; tried: %s%n%x;no-such-tool (setting Prefs/AudioSetupTool)"))
        << log.Text();
    EXPECT_FALSE(TempFolder::Exists(marks / "ran"));
    // What the user is told names what was tried, the entry to set and the file it is in.
    const std::string told = outcome.problem.CStr();
    for (const std::string& part : {std::string("Tried: %s%n%x, no-such-tool."), std::string("\"AudioSetupTool\""),
                                    std::string("\"Prefs\""),
                                    XSettings::GetFilePath()})
        EXPECT_NE(told.find(part), std::string::npos) << part << " in " << told;
}

TEST_F(AudioSetupTest, ToolThatCannotStartIsSaidWithItsReason)
{
    const std::string broken = bin / "broken-tool";
    TempFolder::Write(broken, "not a program");
    chmod(broken.c_str(), 0755);
    Configure("broken-tool --flag");
    const AudioSetupOutcome outcome = OpenAudioSetupTool();
    EXPECT_FALSE(outcome.started);
    EXPECT_NE(std::string(outcome.problem.CStr()).find("The audio set-up tool " + broken + " could not be started"),
              std::string::npos)
        << outcome.problem.CStr();
}

}  // namespace
