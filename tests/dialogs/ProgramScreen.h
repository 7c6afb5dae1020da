#pragma once
// What the screen tests of the dialogs share: a virtual X display of the test's own, a user
// at it (keys and clicks through XTest), and a framework program started on it in a root
// folder with the framework's resources, whose standard output says what the user sees.
// Skipped only where Xvfb, libX11 or libXtst is missing.

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/runtime/FileTestFolder.h"
#include "tests/tvl_cpl/ChildProcess.h"
#include "tests/tvl_cpl/VirtualDisplay.h"
#include "tests/views/ProgramRoot.h"

#include "tests/tvl_cpl/XUser.h" // last: its X headers define short macro names

class ProgramScreen : public ::testing::Test
{
protected:
    static constexpr int kWaitMs = 20000;

    void SetUp() override
    {
        if (!VirtualDisplay::Available())
            GTEST_SKIP() << "Xvfb is not installed";
        display = std::make_unique<VirtualDisplay>();
        ASSERT_FALSE(display->Name().empty()) << "Xvfb did not start";
        user = std::make_unique<XUser>(display->Name());
        if (!user->Usable())
            GTEST_SKIP() << "libX11 or libXtst is missing";
        ASSERT_TRUE(folder.IsValid());
    }
    void TearDown() override
    {
        app.reset();
        user.reset();
        display.reset();
    }

    // Starts the program with the arguments, on the display, its output to be read by
    // said(); false when it did not start.
    bool launch(std::string const& program, std::vector<std::string> const& args)
    {
        output = folder / "output.txt";
        app = std::make_unique<ChildProcess>(program, args,
                                             std::vector<std::string>{"DISPLAY=" + display->Name(),
                                                                      "XDG_DATA_HOME=" + (folder / "data"),
                                                                      "XDG_CONFIG_HOME=" + (folder / "config")},
                                             output);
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
    std::string said() const { return TempFolder::Read(output); }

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
        Capture("DISPLAY=" + display->Name() + " xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > '" +
                picture.getFullPathName().toStdString() + "' 2>/dev/null");
        return juce::ImageFileFormat::loadFrom(picture);
    }

    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<XUser> user;
    TempFolder folder;
    std::string output;
    std::unique_ptr<ChildProcess> app;
};
