// The real ORVPanel program on a virtual X display of the test's own, on the simulated bus:
// its window appears under its name, a screenshot shows the skin's pictures and the version
// text at their places, the window comes back at the place the settings keep (onto the
// screen when that place lies off it), and an interrupt ends it with the framework's last
// log lines. Skipped only where Xvfb is not installed.

#include "PanelLook.h"
#include "PanelTestLog.h"
#include "ShownWindow.h"
#include "tests/runtime/FileTestFolder.h"
#include "tests/tvl_cpl/ChildProcess.h"
#include "tests/tvl_cpl/VirtualDisplay.h"

#include "foundation/XLog.h"
#include "gui/views/XImage.h"
#include "gui/views/XResourceMgr.h"
#include "runtime/XSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char kWindowName[] = "ORV Control Panel";
constexpr int kWaitMs = 20000;
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kInset = kPanelInset;

// The screen as a picture, from a binary PPM. The converter writes 16-bit samples (each
// 8-bit value times 257, big-endian) once the screen holds more than one visual, as it does
// with the toolkit's window on it; the high byte is then the screen's own value.
juce::Image screenshot(std::string const& display)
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

void saveImage(juce::Image const& image, char const* name)
{
    juce::File const file = juce::File(ORV_TEST_IMAGE_DIR).getChildFile(juce::String(name) + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

// The settings folder of this test program. The settings store binds itself to one file
// for the life of a process, so the places a test keeps go to the same file in every test,
// and each started program reads them there.
std::string const& settingsFolder()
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

class PanelScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0)
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
        user = std::make_unique<ShownWindowFinder>(display.Name());
        if (!user->Usable())
            GTEST_SKIP() << "libX11 or libXtst is not installed";
        ASSERT_TRUE(folder.IsValid());
        ASSERT_FALSE(settingsFolder().empty());
    }

    ChildProcess* start()
    {
        m_Panel = std::make_unique<ChildProcess>(
            ORV_PANEL_PROGRAM, std::vector<std::string>{},
            std::vector<std::string>{"DISPLAY=" + display.Name(), "XDG_DATA_HOME=" + (folder / "data"),
                                     "XDG_CONFIG_HOME=" + settingsFolder(), "ORV_FW_BUS=sim", "ORV_FW_SIM_CONFIG"},
            folder / "panel.txt");
        return m_Panel.get();
    }

    // Ends the program as Ctrl-C would; its exit code.
    int stop()
    {
        kill(m_Panel->Pid(), SIGINT);
        EXPECT_TRUE(m_Panel->Wait(kWaitMs)) << m_Panel->Output();
        // The server drops the window a moment after the program ends; a search made before
        // that would find this window instead of the next start's.
        EXPECT_TRUE(user->WaitUntilGone(kWindowName, kWaitMs));
        return m_Panel->ExitCode();
    }

    static void keepPlace(int left, int top, int width, int height)
    {
        XSettings settings;
        settings.BeginGroup("windows");
        settings.BeginGroup(kWindowName);
        settings.WriteEntryLong("left", left);
        settings.WriteEntryLong("top", top);
        settings.WriteEntryLong("right", left + width);
        settings.WriteEntryLong("bottom", top + height);
    }

    // The panel's window once the server shows it. The toolkit names its windows in UTF-8,
    // which a search by name through the plain name property never matches.
    ShownWindowFinder::Place waitForWindow() { return user->WaitFor(kWindowName, kWaitMs); }

    VirtualDisplay display;
    std::unique_ptr<ShownWindowFinder> user; // closed before the display ends
    TempFolder folder;

private:
    std::unique_ptr<ChildProcess> m_Panel;
};

} // namespace

TEST_F(PanelScreen, WindowShowsTheSkinPicturesAndTheVersionAndEndsCleanly)
{
    // The first start: no place kept from an earlier test.
    std::remove((settingsFolder() + "/Velmoran/ORVPanel.prf").c_str());
    ASSERT_TRUE(start()->Started());
    ShownWindowFinder::Place const place = waitForWindow();
    ASSERT_TRUE(place.found) << Capture("cat '" + (folder / "panel.txt") + "'");
    EXPECT_EQ(557 + 2 * kInset, place.width);
    EXPECT_EQ(445 + 2 * kInset, place.height);
    // Centred on the screen at the first start: the gaps on either side differ by at most
    // the odd pixel.
    EXPECT_LE(std::abs(kScreenWidth - place.width - 2 * place.x), 1) << place.x;
    EXPECT_LE(std::abs(kScreenHeight - place.height - 2 * place.y), 1) << place.y;

    // The skin's pictures, read from the program's own resources.
    juce::ScopedJuceInitialiser_GUI toolkit;
    std::string const program(ORV_PANEL_PROGRAM);
    std::string const system = program.substr(0, program.rfind('/')) + "/System";
    SetSystemFolder(system.c_str());
    XResourceMgr* resources = XResourceMgr::Instance();
    resources->LoadResources();
    resources->AddSkin("Skin1");
    auto picture = [&](char const* name) {
        XImage* image = resources->GetImage(XString(name), false);
        return image != nullptr ? image->GetJuceImage() : juce::Image();
    };

    int const left = place.x + kInset, top = place.y + kInset;
    // The window may paint a moment after it is mapped.
    juce::Image screen;
    auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    do {
        screen = screenshot(display.Name());
        ASSERT_TRUE(screen.isValid());
        if (PictureMismatches(screen, picture("btn_audi_norm.png"), left + 170, top + 293) == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < until);
    saveImage(screen, "orvpanel_screen");

    ExpectPanelLook(screen, left, top, picture);
    resources->ResetAll();

    EXPECT_EQ(0, stop());
    std::string const log = TempFolder::Read(folder / "data/ORVPanel/log.txt");
    std::vector<std::string> const lines = LogLines(log);
    ASSERT_GE(lines.size(), 4u) << log;
    EXPECT_NE(std::string::npos, log.find("FireWire bus: simulated bus, 3 devices (built-in)")) << log;
    EXPECT_EQ((std::vector<std::string>{"Exiting VelGui...", "Exiting VelCore...", "All Modules Exited."}),
              std::vector<std::string>(lines.end() - 3, lines.end()));
}

TEST_F(PanelScreen, WindowComesBackAtItsKeptPlaceOrOntoTheScreen)
{
    struct Case
    {
        int left, top;
        bool onScreenAsKept;
    } const cases[] = {
        {100, 80, true},
        {3000, 2500, false}, // off every screen
        {-900, 40, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top));
        keepPlace(c.left, c.top, 557 + 2 * kInset, 445 + 2 * kInset);
        ASSERT_TRUE(start()->Started());
        ShownWindowFinder::Place const place = waitForWindow();
        ASSERT_TRUE(place.found);
        if (c.onScreenAsKept) {
            EXPECT_EQ(c.left, place.x);
            EXPECT_EQ(c.top, place.y);
        } else {
            EXPECT_GE(place.x, 0);
            EXPECT_GE(place.y, 0);
            EXPECT_LE(place.x + place.width, kScreenWidth);
            EXPECT_LE(place.y + place.height, kScreenHeight);
        }
        EXPECT_EQ(0, stop());
    }
}
