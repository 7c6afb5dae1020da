#pragma once
// A framework program a dialog test drives on a display of its own (ProgramOnDisplay): started
// with its arguments, what it says read back, ended as a session's end ends it, the screen
// saved as a picture, and what the desktop must read of a modal dialog. Included last: the X
// headers define short macro names.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tests/views/ProgramOnDisplay.h"

class DialogProgramOnDisplay : public ProgramOnDisplay
{
protected:
    static constexpr int kWaitMs = 20000;

    void SetUp() override
    {
        ProgramOnDisplay::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(folder.IsValid());
    }

    // Starts the program with the arguments (and NAME=value settings of its environment
    // beyond the display's and its folders'), on the display, its output to be read by
    // said(); false when it did not start.
    bool launch(std::string const& program, std::vector<std::string> const& args,
                std::vector<std::string> environment = {})
    {
        environment.insert(environment.end(), {"DISPLAY=" + display.Name(), "XDG_DATA_HOME=" + (folder / "data"),
                                               "XDG_CONFIG_HOME=" + (folder / "config")});
        app = std::make_unique<ChildProcess>(program, args, environment, output());
        return app->Started();
    }

    // Whether the program has said the text (at or after that place of its output) within
    // the wait.
    bool waitFor(std::string const& text, size_t from = 0)
    {
        auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (said().find(text, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until || !app->Running())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        return true;
    }
    std::string said() const { return TempFolder::Read(output()); }

    // Ends the program as a session's end does; its exit code, once it has ended cleanly.
    int end()
    {
        kill(app->Pid(), SIGTERM);
        EXPECT_TRUE(app->Wait(kWaitMs)) << said();
        std::string const text = said();
        EXPECT_EQ(std::string::npos, text.find("LeakSanitizer")) << text;
        EXPECT_EQ(std::string::npos, text.find("JUCE Assertion")) << text;
        return app->ExitCode();
    }

    // The screen as a picture, saved under the test images.
    juce::Image screen(char const* name) const
    {
        juce::File const picture = juce::File(ORV_TEST_IMAGE_DIR).getChildFile(juce::String(name) + ".png");
        picture.getParentDirectory().createDirectory();
        picture.deleteFile();
        Capture("DISPLAY=" + display.Name() + " xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > '" +
                picture.getFullPathName().toStdString() + "' 2>/dev/null");
        return juce::ImageFileFormat::loadFrom(picture);
    }

    // The window tells the desktop its title, that it is a modal dialog, and that it belongs
    // above the owner.
    void ExpectModalDialogOver(Window dialog, Window owner, std::string const& title)
    {
        EXPECT_EQ(title, user->TextProperty(dialog, "_NET_WM_NAME"));
        EXPECT_EQ(owner, user->TransientFor(dialog));
        EXPECT_EQ(std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"},
                  user->AtomsProperty(dialog, "_NET_WM_WINDOW_TYPE"));
        std::vector<std::string> const states = user->AtomsProperty(dialog, "_NET_WM_STATE");
        EXPECT_NE(states.end(), std::find(states.begin(), states.end(), "_NET_WM_STATE_MODAL"));
    }
};
