// The open dialog on a real (virtual) X display, in a framework program of its own: once a
// file is chosen and the dialog has gone, the main window under it shows itself again
// without waiting for a click (<build>/test-images/dialogs_open_dialog_gone.png). Skipped
// only where Xvfb is not installed.

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/runtime/FileTestFolder.h"
#include "tests/tvl_cpl/ChildProcess.h"
#include "tests/tvl_cpl/VirtualDisplay.h"

namespace {

// The main window's background in the program.
juce::Colour const kMainWindowColour(52, 73, 94);

// The screen as a picture, saved under the test images.
juce::Image screenOf(std::string const& display, juce::File const& picture)
{
    picture.deleteFile();
    Capture("DISPLAY=" + display + " xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > '" +
            picture.getFullPathName().toStdString() + "' 2>/dev/null");
    return juce::ImageFileFormat::loadFrom(picture);
}

} // namespace

TEST(FileDialogOnAScreen, TheWindowUnderAClosedDialogShowsItselfAgainWithoutAClick)
{
    if (!VirtualDisplay::Available() || access("/usr/bin/xwd", X_OK) != 0)
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    TempFolder folder;
    TempFolder browse;
    TempFolder::Write(browse / "take.wav", "take");
    std::string const program(ORV_FILEDIALOG_APP);
    std::string const root = program.substr(0, program.rfind('/'));
    ChildProcess app(program, {root, browse.Path(), "take.wav", "20000"},
                     {"DISPLAY=" + display.Name(), "XDG_DATA_HOME=" + (folder / "data"),
                      "XDG_CONFIG_HOME=" + (folder / "config")},
                     folder / "output.txt");
    ASSERT_TRUE(app.Started());

    int left = 0, top = 0, right = 0, bottom = 0;
    bool chosen = false;
    for (auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !chosen && std::chrono::steady_clock::now() < until;) {
        std::string const out = app.Output();
        chosen = out.find("open ") != std::string::npos;
        if (!chosen)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::string const output = app.Output();
    ASSERT_TRUE(chosen) << output;
    EXPECT_NE(std::string::npos, output.find("open 1 " + browse.Path() + "/take.wav\n")) << output;
    // The program's own line: what the start-up says may hold the word too.
    std::string const lines = "\n" + output;
    size_t const at = lines.find("\ndialog ");
    ASSERT_NE(std::string::npos, at) << output;
    ASSERT_EQ(4, std::sscanf(lines.c_str() + at + 1, "dialog %d %d %d %d", &left, &top, &right, &bottom)) << output;

    // Where the dialog stood: its title, its list, its buttons.
    juce::Point<int> const probes[] = {{(left + right) / 2, top + 10},
                                       {(left + right) / 2, (top + bottom) / 2},
                                       {right - 60, bottom - 25}};
    juce::File const picture = juce::File(ORV_TEST_IMAGE_DIR).getChildFile("dialogs_open_dialog_gone.png");
    picture.getParentDirectory().createDirectory();
    juce::Image screen;
    auto const shown = [&] {
        for (juce::Point<int> const& p : probes)
            if (screen.getPixelAt(p.x, p.y).withAlpha(1.0f) != kMainWindowColour)
                return false;
        return true;
    };
    // The program paints on the toolkit's schedule, later under load; a picture left behind
    // stays for good.
    for (auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(5);;) {
        screen = screenOf(display.Name(), picture);
        if ((screen.isValid() && shown()) || std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    kill(app.Pid(), SIGTERM);
    EXPECT_TRUE(app.Wait(20000)) << app.Output();

    ASSERT_TRUE(screen.isValid());
    for (juce::Point<int> const& p : probes)
        EXPECT_EQ(kMainWindowColour.toDisplayString(false),
                  screen.getPixelAt(p.x, p.y).withAlpha(1.0f).toDisplayString(false))
            << "at " << p.x << "," << p.y;
}
