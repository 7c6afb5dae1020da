// A framework program started for real, under a virtual X display: through our own main
// and loop it shows its windows, fires a looper timer through the idle hook, is asked to
// quit from another thread and shuts down in order. Skipped only where Xvfb is missing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/runtime/FileTestFolder.h"
#include "tests/tvl_cpl/ChildProcess.h"
#include "tests/views/ProgramRoot.h"

namespace {

std::vector<std::string> logLines(std::string const& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The index of the first line that ends with the text, or -1.
int findLine(std::vector<std::string> const& lines, std::string const& text)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() >= text.size() && lines[i].compare(lines[i].size() - text.size(), text.size(), text) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// The program adds no skin, which it says once at start; and at quit the log reports a
// save of the preferences only when one happened: without its System folder nothing is
// written, and the log says so instead of "Success".
TEST(SmokeApp, StartsThroughOurMainFiresALooperTimerAndQuitsInOrder)
{
    if (access("/usr/bin/xvfb-run", X_OK) != 0 || access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    struct Case
    {
        char const* what;
        bool systemFolder;
        std::string saveLine; // how the log ends the save at quit
    } const cases[] = {
        {"with its System folder", true, "XApplication::SaveSystemPrefs Success"},
        {"without its System folder", false,
         "XApplication::SaveSystemPrefs not done at quit: the folder of \"/System/prefs.mac\" is missing, nothing "
         "was written"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        ASSERT_TRUE(folder.IsValid());
        std::string const root = MakeProgramRoot(folder, ORV_SMOKE_APP);
        ASSERT_FALSE(root.empty());
        if (!c.systemFolder)
            std::filesystem::remove_all(root + "/System");

        ChildProcess app("/usr/bin/xvfb-run",
                         {"-a", "-s", "-screen 0 1024x768x24 -nolisten tcp", ORV_SMOKE_APP, root},
                         {"XDG_DATA_HOME=" + (folder / "data")}, folder / "output.txt");
        ASSERT_TRUE(app.Started());
        ASSERT_TRUE(app.Wait(60000)) << app.Output();
        EXPECT_EQ(0, app.ExitCode()) << app.Output();

        std::vector<std::string> const lines = logLines(TempFolder::Read(folder / "data/views_smoke_app/log.txt"));
        ASSERT_FALSE(lines.empty()) << app.Output();
        std::string const noSkin = "no skin was added (XResourceMgr::AddSkin): no picture, dialog template or window "
                                   "file of a skin is found; the colours and fonts are read all the same";
        int const skinLine = findLine(lines, noSkin);
        int const rootLine = findLine(lines, "Root Folder: " + root);
        int const stacked = findLine(lines, "Child window kept above the main window");
        int const timer = findLine(lines, "Looper timer fired");
        std::string saveLine = c.saveLine;
        if (!c.systemFolder)
            saveLine.insert(saveLine.find("/System/prefs.mac"), root);
        int const saved = findLine(lines, saveLine);
        int const gui = findLine(lines, "Exiting VelGui...");
        int const core = findLine(lines, "Exiting VelCore...");
        int const all = findLine(lines, "All Modules Exited.");
        EXPECT_EQ(-1, rootLine); // written before the log opens, as the start-up order has it
        EXPECT_GE(skinLine, 0);
        EXPECT_LT(skinLine, timer);
        EXPECT_GE(stacked, 0);
        EXPECT_GE(timer, 0);
        EXPECT_GT(saved, timer);
        EXPECT_EQ(saved + 1, gui);
        EXPECT_EQ(gui + 1, core);
        EXPECT_EQ(core + 1, all);
        for (size_t i = static_cast<size_t>(all) + 1; i < lines.size(); ++i)
            ADD_FAILURE() << "after the last shut-down line: " << lines[i];
        if (!c.systemFolder) {
            EXPECT_EQ(-1, findLine(lines, "XApplication::SaveSystemPrefs Success"));
            EXPECT_FALSE(TempFolder::Exists(root + "/System"));
        }
        // Said once, on standard error too.
        std::string const output = app.Output();
        size_t const said = output.find(noSkin);
        EXPECT_NE(std::string::npos, said) << output;
        EXPECT_EQ(said, output.rfind(noSkin)) << output;
    }
}
