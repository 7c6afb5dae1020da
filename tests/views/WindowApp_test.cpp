// Windows on a real desktop, under a virtual X display: the main window and a child stand
// on the desktop, the child is kept above the main window, and the positions saved when
// the program quits come back at the next start (a child left off every screen comes
// back onto it). Skipped only where Xvfb is missing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tests/runtime/FileTestFolder.h"
#include "tests/tvl_cpl/ChildProcess.h"
#include "tests/views/ProgramRoot.h"

namespace {

class WindowProgram
{
public:
    WindowProgram()
    {
        m_Root = MakeProgramRoot(m_Folder, ORV_WINDOW_APP);
        EXPECT_FALSE(m_Root.empty());
    }

    // Runs the program once and returns its log.
    std::string Run(char const* mode, std::string& output)
    {
        std::string const outputFile = m_Folder / (std::string(mode) + "-output.txt");
        ChildProcess app("/usr/bin/xvfb-run", {"-a", "-s", "-screen 0 1024x768x24 -nolisten tcp", ORV_WINDOW_APP, m_Root, mode},
                         {"XDG_DATA_HOME=" + (m_Folder / "data"), "XDG_CONFIG_HOME=" + (m_Folder / "config")}, outputFile);
        EXPECT_TRUE(app.Started());
        EXPECT_TRUE(app.Wait(60000));
        output = TempFolder::Read(outputFile);
        EXPECT_EQ(0, app.ExitCode()) << output;
        return TempFolder::Read(m_Folder / "data/views_window_app/log.txt");
    }

private:
    TempFolder m_Folder;
    std::string m_Root;
};

bool hasLine(std::string const& log, std::string const& line)
{
    return log.find(line + "\r\n") != std::string::npos;
}

} // namespace

TEST(WindowsOnADesktop, StandOnItStayAboveTheMainWindowAndComeBackWhereTheyWereLeft)
{
    if (access("/usr/bin/xvfb-run", X_OK) != 0 || access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    WindowProgram program;
    std::string output;
    std::string const first = program.Run("move", output);
    EXPECT_TRUE(hasLine(first, "Screens: 1, first: 0,0,1024,768")) << first << output;
    EXPECT_TRUE(hasLine(first, "On the desktop: main 1, child 1")) << first;
    EXPECT_TRUE(hasLine(first, "Child kept above the main window: 1")) << first;
    EXPECT_TRUE(hasLine(first, "Main window kept above another: 0")) << first;
    EXPECT_TRUE(hasLine(first, "Main frame: 60,60,460,360")) << first;
    EXPECT_TRUE(hasLine(first, "XApplication::SaveSystemPrefs Success")) << first;

    std::string const second = program.Run("restore", output);
    EXPECT_TRUE(hasLine(second, "Main frame: 150,120,550,420")) << second << output;
    EXPECT_TRUE(hasLine(second, "Child frame: 704,568,1024,768")) << second; // back on the screen
    EXPECT_TRUE(hasLine(second, "Child kept above the main window: 1")) << second;
}
