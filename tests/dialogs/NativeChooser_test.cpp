// The native file dialogs on the toolkit's real chooser, in a framework program under a
// virtual X display: each chooser runs through the framework's modal step (the program's
// looper timer keeps firing while it is up and plays the user), a choice comes back as the
// selected path with OK, and Cancel keeps the earlier choice. Skipped only where Xvfb is
// missing.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/runtime/FileTestFolder.h"
#include "tests/tvl_cpl/ChildProcess.h"
#include "tests/views/ProgramRoot.h"

namespace {

struct Line
{
    std::string dialog, selected, title;
    int result = -1, pulses = 0;
};

std::vector<Line> readLines(std::string const& text)
{
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string row;
    while (std::getline(in, row)) {
        std::istringstream words(row);
        Line line;
        // The toolkit's and the X server's own messages share the output.
        bool const ours = row.rfind("open ", 0) == 0 || row.rfind("open-cancelled ", 0) == 0
                          || row.rfind("save ", 0) == 0 || row.rfind("folder ", 0) == 0;
        if (ours && words >> line.dialog >> line.result >> line.selected >> line.pulses) {
            std::getline(words >> std::ws, line.title);
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace

TEST(NativeChooser, DialogsRunThroughTheModalStepAndReturnTheChoice)
{
    if (access("/usr/bin/xvfb-run", X_OK) != 0 || access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::string const root = MakeProgramRoot(folder, ORV_CHOOSER_APP);
    ASSERT_FALSE(root.empty());
    std::string const browse = folder / "takes";
    ASSERT_EQ(0, mkdir(browse.c_str(), 0700));
    std::ofstream(browse + "/take.wav") << "RIFF";
    std::ofstream(browse + "/notes.txt") << "notes";

    ChildProcess app("/usr/bin/xvfb-run", {"-a", "-s", "-screen 0 1024x768x24 -nolisten tcp", ORV_CHOOSER_APP, root, browse},
                     {"XDG_DATA_HOME=" + (folder / "data")}, folder / "output.txt");
    ASSERT_TRUE(app.Started());
    ASSERT_TRUE(app.Wait(60000)) << app.Output();
    EXPECT_EQ(0, app.ExitCode()) << app.Output();

    std::vector<Line> const lines = readLines(app.Output());
    ASSERT_EQ(4u, lines.size()) << app.Output();
    for (Line const& line : lines) {
        SCOPED_TRACE(line.dialog);
        EXPECT_GE(line.pulses, 3); // the looper ran while the chooser was up
    }
    EXPECT_EQ("open", lines[0].dialog);
    EXPECT_EQ(1, lines[0].result);
    EXPECT_EQ(browse + "/take.wav", lines[0].selected);
    EXPECT_EQ("Open a take", lines[0].title);

    EXPECT_EQ("open-cancelled", lines[1].dialog);
    EXPECT_EQ(2, lines[1].result);
    EXPECT_EQ(browse + "/take.wav", lines[1].selected);

    EXPECT_EQ("save", lines[2].dialog);
    EXPECT_EQ(1, lines[2].result);
    EXPECT_EQ(browse + "/mix.wav", lines[2].selected);
    EXPECT_EQ("Save the mix", lines[2].title);

    EXPECT_EQ("folder", lines[3].dialog);
    EXPECT_EQ(1, lines[3].result);
    EXPECT_EQ(browse, lines[3].selected);
}
