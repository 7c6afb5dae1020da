#pragma once
// A framework program that a test starts for real on a virtual X display of the test's own,
// with a person at that display (XUser) to point, click and type: its root folder, log and
// settings live in the test's folder, and what it prints goes to <folder>/output.txt. Cases
// are skipped only where Xvfb, libX11 or libXtst is missing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/runtime/FileTestFolder.h"
#include "tests/tvl_cpl/ChildProcess.h"
#include "tests/tvl_cpl/VirtualDisplay.h"
#include "tests/tvl_cpl/XUser.h"
#include "tests/views/ProgramRoot.h"

class ProgramOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!VirtualDisplay::Available())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(display.Name().empty());
        user = std::make_unique<XUser>(display.Name());
        if (!user->Usable())
            GTEST_SKIP() << "libX11 or libXtst is missing";
    }

    // Starts the program on the display, its root folder made first; null when the root
    // could not be made.
    ChildProcess* start(std::string const& program)
    {
        std::string const root = MakeProgramRoot(folder, program);
        if (root.empty())
            return nullptr;
        app = std::make_unique<ChildProcess>(program, std::vector<std::string>{root},
                                             std::vector<std::string>{"DISPLAY=" + display.Name(),
                                                                      "XDG_DATA_HOME=" + (folder / "data"),
                                                                      "XDG_CONFIG_HOME=" + (folder / "config")},
                                             output());
        return app->Started() ? app.get() : nullptr;
    }

    std::string output() const { return folder / "output.txt"; }

    VirtualDisplay display;
    std::unique_ptr<XUser> user; // closed before the display ends
    TempFolder folder;
    std::unique_ptr<ChildProcess> app; // ended first
};
