// Menus on the toolkit's real popup menu, in a framework program under a virtual X display:
// each menu runs through the framework's modal step (the program's looper timer keeps
// firing while it is up and plays the user with the keyboard), the item picked with the
// arrow keys and Return runs and is reported, and Escape dismisses; a popup control's menu
// given up while it shows goes only once it has closed. Skipped only where Xvfb is missing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/runtime/FileTestFolder.h"
#include "tests/tvl_cpl/ChildProcess.h"
#include "tests/views/ProgramRoot.h"

namespace {

struct Line
{
    std::string scenario, chosen;
    double value = -1.0;
    int pulses = 0;
};

std::vector<Line> readLines(std::string const& text)
{
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string row;
    while (std::getline(in, row)) {
        // The toolkit's and the X server's own messages share the output.
        bool ours = false;
        for (char const* scenario : {"keys ", "param ", "escape ", "replaced ", "deleted "})
            ours = ours || row.rfind(scenario, 0) == 0;
        std::istringstream words(row);
        Line line;
        if (ours && words >> line.scenario >> line.chosen >> line.value >> line.pulses)
            lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST(RealPopupMenu, MenusRunThroughTheModalStepAndReturnTheChoice)
{
    if (access("/usr/bin/xvfb-run", X_OK) != 0 || access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::string const root = MakeProgramRoot(folder, ORV_MENU_APP);
    ASSERT_FALSE(root.empty());

    ChildProcess app("/usr/bin/xvfb-run", {"-a", "-s", "-screen 0 1024x768x24 -nolisten tcp", ORV_MENU_APP, root},
                     {"XDG_DATA_HOME=" + (folder / "data")}, folder / "output.txt");
    ASSERT_TRUE(app.Started());
    ASSERT_TRUE(app.Wait(60000)) << app.Output();
    EXPECT_EQ(0, app.ExitCode()) << app.Output();

    std::vector<Line> const lines = readLines(app.Output());
    ASSERT_EQ(5u, lines.size()) << app.Output();
    for (Line const& line : lines) {
        SCOPED_TRACE(line.scenario);
        EXPECT_GE(line.pulses, 3); // the looper ran while the menu was up
    }
    EXPECT_EQ("Beta", lines[0].chosen) << "the separator is skipped by the arrow keys";
    EXPECT_EQ("3", lines[1].chosen);
    EXPECT_EQ(3.0, lines[1].value) << "the chosen value item set its parameter";
    EXPECT_EQ("-", lines[2].chosen);
    EXPECT_EQ(3.0, lines[2].value);
    // A popup control's menu given up while it shows (its control's parameter replaced,
    // the control deleted) is taken down and deleted once closed, and runs nothing; under
    // the sanitizers the program would stop at the first use of a deleted menu.
    for (size_t i = 3; i < 5; ++i) {
        SCOPED_TRACE(lines[i].scenario);
        EXPECT_EQ("-", lines[i].chosen);
        EXPECT_EQ(1.0, lines[i].value);
    }
}
