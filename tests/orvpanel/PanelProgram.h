#pragma once
// The real ORVPanel program on a virtual X display of the test's own, on the simulated
// bus, with its log, settings and preferences in private folders: start it, find its
// window, take screenshots, end it as a user or the system would. Also a copy of the
// program with its resources in a folder of the test's own, for starts whose installed
// files are missing, damaged or read-only. Tests are skipped only where Xvfb, libX11 or
// libXtst is missing.

#include "PanelLook.h"
#include "PanelTestLog.h"
#include "ShownWindow.h"
#include "tests/runtime/FileTestFolder.h"
#include "tests/tvl_cpl/ChildProcess.h"
#include "tests/tvl_cpl/VirtualDisplay.h"

#include "runtime/XSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef ORV_PANEL_PROGRAM
#error "ORV_PANEL_PROGRAM names the ORVPanel program (set by tests/orvpanel/CMakeLists.txt)"
#endif

constexpr char kPanelWindowName[] = "ORV Control Panel";
constexpr int kPanelWaitMs = 20000;
constexpr int kPanelScreenWidth = 1024;
constexpr int kPanelScreenHeight = 768;

// The screen as a picture, from a binary PPM. The converter writes 16-bit samples (each
// 8-bit value times 257, big-endian) once the screen holds more than one visual, as it does
// with the toolkit's window on it; the high byte is then the screen's own value.
inline juce::Image PanelScreenshot(std::string const& display)
{
    std::string const ppm = Capture("DISPLAY=" + display + " xwd -root -silent | xwdtopnm 2>/dev/null");
    int width = 0, height = 0, maxValue = 0, consumed = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &maxValue, &consumed) != 3 ||
        (maxValue != 255 && maxValue != 65535))
        return {};
    size_t const sample = maxValue == 255 ? 1 : 2;
    size_t const start = static_cast<size_t>(consumed) + 1;
    if (ppm.size() < start + static_cast<size_t>(width) * static_cast<size_t>(height) * 3 * sample)
        return {};
    juce::Image image(juce::Image::RGB, width, height, false);
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t const i =
                start + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3 * sample;
            pixels.setPixelColour(x, y,
                                  juce::Colour(uint8_t(ppm[i]), uint8_t(ppm[i + sample]), uint8_t(ppm[i + 2 * sample])));
        }
    return image;
}

inline void SavePanelTestImage(juce::Image const& image, char const* name)
{
    juce::File const file = juce::File(ORV_TEST_IMAGE_DIR).getChildFile(juce::String(name) + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

// The settings folder the started programs share with this test program. The settings
// store binds itself to one file for the life of a process, so the places a test keeps go
// to the same file in every test, and each started program reads them there.
inline std::string const& PanelSettingsFolder()
{
    static TempFolder const folder;
    static bool const bound = [] {
        setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
        XSettings first("Velmoran", "ORVPanel");
        return true;
    }();
    (void)bound;
    return folder.Path();
}

// The program and its System folder as the build put them side by side.
inline std::string PanelProgramFolder()
{
    std::string const program(ORV_PANEL_PROGRAM);
    return program.substr(0, program.rfind('/'));
}

class PanelProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!VirtualDisplay::Available())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
        user = std::make_unique<ShownWindowFinder>(display.Name());
        if (!user->Usable())
            GTEST_SKIP() << "libX11 or libXtst is not installed";
        ASSERT_TRUE(folder.IsValid());
        ASSERT_FALSE(PanelSettingsFolder().empty());
        mkdir((folder / "run").c_str(), 0700);
    }

    // The environment a panel runs in here; entries of `own` ("NAME=value", or "NAME" to
    // remove it) win.
    std::vector<std::string> panelEnvironment(std::vector<std::string> own = {}) const
    {
        for (std::string base : {"DISPLAY=" + display.Name(), "XDG_DATA_HOME=" + (folder / "data"),
                                 "XDG_CONFIG_HOME=" + PanelSettingsFolder(), "ORV_RUNTIME_DIR=" + (folder / "run"),
                                 std::string("ORV_FW_BUS=sim"), std::string("ORV_FW_SIM_CONFIG")}) {
            std::string const name = base.substr(0, base.find('='));
            bool overridden = false;
            for (std::string const& entry : own)
                overridden |= entry.substr(0, entry.find('=')) == name;
            if (!overridden)
                own.push_back(base);
        }
        return own;
    }

    // Starts the program (the built one unless another is named) with the arguments; the
    // output goes to <folder>/<output>.
    ChildProcess* start(std::vector<std::string> environment = {}, std::string const& output = "panel.txt",
                        std::string const& program = ORV_PANEL_PROGRAM, std::vector<std::string> arguments = {})
    {
        m_Panel = std::make_unique<ChildProcess>(program, std::move(arguments),
                                                 panelEnvironment(std::move(environment)), folder / output);
        return m_Panel.get();
    }

    ChildProcess& panel() { return *m_Panel; }

    // Ends the program with the signal (Ctrl-C by default); its exit code.
    int stop(int signal = SIGINT)
    {
        kill(m_Panel->Pid(), signal);
        EXPECT_TRUE(m_Panel->Wait(kPanelWaitMs)) << m_Panel->Output();
        // The server drops the window a moment after the program ends; a search made before
        // that would find this window instead of the next start's.
        EXPECT_TRUE(user->WaitUntilGone(kPanelWindowName, kPanelWaitMs));
        return m_Panel->ExitCode();
    }

    static void keepPlace(int left, int top, int width, int height)
    {
        XSettings settings;
        settings.BeginGroup("windows");
        settings.BeginGroup(kPanelWindowName);
        settings.WriteEntryLong("left", left);
        settings.WriteEntryLong("top", top);
        settings.WriteEntryLong("right", left + width);
        settings.WriteEntryLong("bottom", top + height);
        // On disk for the program started next, as at the end of a run.
        EXPECT_TRUE(XSettings::Save());
    }

    // The place the settings file keeps, as the next start reads it (the file on disk).
    static ShownWindowFinder::Place keptPlace()
    {
        juce::PropertiesFile::Options options;
        options.ignoreCaseOfKeyNames = true;
        juce::PropertiesFile onDisk(juce::File(PanelSettingsFolder() + "/Velmoran/ORVPanel.prf"), options);
        ShownWindowFinder::Place place;
        place.found = onDisk.containsKey("/windows/ORV Control Panel/left");
        place.x = onDisk.getIntValue("/windows/ORV Control Panel/left");
        place.y = onDisk.getIntValue("/windows/ORV Control Panel/top");
        return place;
    }

    // The panel's window once the server shows it. The toolkit names its windows in UTF-8,
    // which a search by name through the plain name property never matches.
    ShownWindowFinder::Place waitForWindow() { return user->WaitFor(kPanelWindowName, kPanelWaitMs); }

    // A copy of the program and its System folder in <folder>/install, for starts whose
    // installed files differ; the program file is a second name of the built one where the
    // file system allows. The copy's program path.
    std::string install()
    {
        std::string const to = folder / "install";
        std::filesystem::create_directories(to + "/System");
        std::string const program = to + "/ORVPanel";
        if (link(ORV_PANEL_PROGRAM, program.c_str()) != 0)
            std::filesystem::copy_file(ORV_PANEL_PROGRAM, program);
        std::filesystem::copy_file(PanelProgramFolder() + "/System/System.rsc", to + "/System/System.rsc");
        return program;
    }

    VirtualDisplay display;
    std::unique_ptr<ShownWindowFinder> user; // closed before the display ends
    TempFolder folder;

private:
    std::unique_ptr<ChildProcess> m_Panel;
};
