// Starting the desktop's audio set-up program, with a script standing in for it.

#include "platform/launch/AudioSetupTool.h"

#include "tests/platform/Eventually.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A private PATH with stand-in tools; each writes its argument count to a marker file.
class LaunchTest : public ::testing::Test
{
protected:
    // Only this test's own tool folder is on PATH, so a name can be found only if Tool() wrote it
    // there. TearDown puts the old PATH back.
    void SetUp() override
    {
        ASSERT_TRUE(bin.IsValid());
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        setenv("PATH", bin.Path().c_str(), 1);
        setenv("ORV_TEST_MARK", (marks.Path() + "/").c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", oldPath.c_str(), 1);
        unsetenv("ORV_TEST_MARK");
    }

    // A tool that leaves "<its name>" in the marks folder holding its argument count.
    std::string Tool(const std::string& name, mode_t mode = 0755)
    {
        const std::string path = bin / name;
        // The script writes `$#`, its argument count, so a start with no arguments leaves "0\n"
        // and a start with two leaves "2\n".
        TempFolder::Write(path, "#!/bin/sh\necho $# > \"${ORV_TEST_MARK}" + name + "\"\n");
        // The mode is a parameter so that a test can make a tool that is present but not
        // executable.
        chmod(path.c_str(), mode);
        return path;
    }
    bool Ran(const std::string& name) { return TempFolder::Exists(marks / name); }
    // Waits until the tool has run and been collected: a zombie still answers kill 0.
    bool RanAndReaped(const AudioSetupLaunch& launch, const std::string& name)
    {
        return Eventually([&] {
            // The tool must have run with no arguments, and its pid must be gone (ESRCH). A child
            // that exited but was never waited for still exists as a zombie, so kill 0 would
            // succeed on it.
            return TempFolder::Read(marks / name) == "0\n" && kill(launch.pid, 0) != 0 && errno == ESRCH;
        });
    }

    TempFolder bin;
    TempFolder marks;
    std::string oldPath;
};

TEST_F(LaunchTest, FirstInstalledToolStartsWithoutArgumentsAndIsCollected)
{
    Tool("second-tool");
    Tool("third-tool");
    // The list is split on ';', with spaces around entries ignored. The first entry is missing and
    // the second is found, so the search stops there and the third never runs.
    const AudioSetupLaunch launch = LaunchAudioSetupTool("not-installed; second-tool ;third-tool");
    ASSERT_EQ(launch.result, AudioSetupLaunch::Result::Started);
    EXPECT_EQ(launch.program, bin / "second-tool");
    EXPECT_TRUE(RanAndReaped(launch, "second-tool"));
    EXPECT_FALSE(Ran("third-tool"));
}

TEST_F(LaunchTest, AbsolutePathEntriesAreStartedAsTheyAre)
{
    TempFolder elsewhere;
    const std::string path = elsewhere / "tool";
    TempFolder::Write(path, "#!/bin/sh\necho $# > \"${ORV_TEST_MARK}absolute\"\n");
    chmod(path.c_str(), 0755);
    // This absolute path is not on PATH, yet it is still started as written.
    const AudioSetupLaunch launch = LaunchAudioSetupTool(path);
    ASSERT_EQ(launch.result, AudioSetupLaunch::Result::Started);
    EXPECT_TRUE(RanAndReaped(launch, "absolute"));
}

TEST_F(LaunchTest, EntriesThatAreNotPlainNamesAreNeverRun)
{
    Tool("tool");
    // FindInstalledTool gets each entry whole. A space, shell sign, quote, slash or ".." therefore
    // makes it something other than a plain name, and nothing is found. Splitting into words
    // happens only in LaunchAudioSetupTool.
    const char* const entries[] = {
        "tool --help", "$(tool)", "`tool`", "tool|tool", "./tool", "bin/tool", "\"tool\"", "..", "tool&",
    };
    for (const char* entry : entries)
        EXPECT_TRUE(FindInstalledTool({entry}, bin.Path().c_str()).empty()) << entry;
    // In every entry here the program word itself is not a plain name, so the whole list comes out
    // NotFound and the tool never leaves a marker.
    EXPECT_EQ(LaunchAudioSetupTool("$(tool) --help;./tool;\"tool\" x;tool|tool").result,
              AudioSetupLaunch::Result::NotFound);
    EXPECT_FALSE(Ran("tool"));
}

// The words after the program are its arguments, as written: no shell reads them, so a
// '$(...)' stays text.
TEST_F(LaunchTest, EntryWithArgumentsStartsItsProgramWithThem)
{
    struct Case {
        const char* list;
        std::vector<std::string> arguments;
    } const cases[] = {
        {"tool --flag", {"--flag"}},
        {"not-installed --x; tool  --start \t $(rm) ", {"--start", "$(rm)"}},
        {"tool", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        Tool("tool");
        // The old marker is removed, so the count read below can only come from this turn's
        // launch.
        std::remove((marks / "tool").c_str());
        const AudioSetupLaunch launch = LaunchAudioSetupTool(c.list);
        ASSERT_EQ(launch.result, AudioSetupLaunch::Result::Started);
        EXPECT_EQ(launch.program, bin / "tool");
        EXPECT_EQ(launch.arguments, c.arguments);
        // The marker holds the argument count the script saw. The second case gives "2\n", which
        // shows that "$(rm)" reached it as one literal argument.
        EXPECT_TRUE(Eventually([&] { return TempFolder::Read(marks / "tool") == std::to_string(c.arguments.size()) + "\n"; }));
    }
}

TEST_F(LaunchTest, OnlyExecutableFilesInAbsoluteFoldersCount)
{
    Tool("not-executable", 0644);
    mkdir((bin / "a-folder").c_str(), 0755);
    // A file without execute bits and a folder are both skipped, even though the name matches.
    EXPECT_TRUE(FindInstalledTool({"not-executable", "a-folder"}, bin.Path().c_str()).empty());
    // Empty and relative PATH entries would search the current folder.
    const std::string cwdPath = ":.:relative";
    EXPECT_TRUE(FindInstalledTool({"tool"}, cwdPath.c_str()).empty());
    // With no PATH at all, the search finds nothing rather than falling back to some folder.
    EXPECT_TRUE(FindInstalledTool({"tool"}, nullptr).empty());
    Tool("tool");
    const std::string mixed = "/nonexistent::" + bin.Path();
    // The empty entry between "::" is skipped and the missing folder is passed over, so the bin
    // folder still supplies the tool.
    EXPECT_EQ(FindInstalledTool({"tool"}, mixed.c_str()), bin / "tool");
}

TEST_F(LaunchTest, MissingToolsAndBrokenOnesAreReportedNotFatal)
{
    EXPECT_EQ(LaunchAudioSetupTool("none-of-these;nor-this").result, AudioSetupLaunch::Result::NotFound);
    // An empty list has no entries, so the result is NotFound.
    EXPECT_EQ(LaunchAudioSetupTool("").result, AudioSetupLaunch::Result::NotFound);
    // Marked executable but neither a program nor a script: the start itself fails.
    const std::string broken = bin / "broken";
    TempFolder::Write(broken, "not a program");
    chmod(broken.c_str(), 0755);
    // The file is found and is executable, so the result is Failed rather than NotFound, with the
    // path kept and a nonzero error.
    const AudioSetupLaunch launch = LaunchAudioSetupTool("broken");
    EXPECT_EQ(launch.result, AudioSetupLaunch::Result::Failed);
    EXPECT_EQ(launch.program, broken);
    EXPECT_NE(launch.error, 0);
}

TEST(AudioSetupToolList, DefaultsAreGraphicalProgramsInOrder)
{
    // The built-in list is split the same way as a user's list. Each entry must be a single word
    // with no slash, and pavucontrol comes first.
    const auto entries = SplitToolList(kAudioSetupToolDefaults);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), "pavucontrol");
    for (const std::string& entry : entries)
        EXPECT_EQ(entry.find_first_of(" /"), std::string::npos) << entry;
}

}  // namespace
