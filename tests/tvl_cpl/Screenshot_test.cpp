// The panel on a real (virtual) X display: its frame shows with menu and status bar under
// the title "ORV Card Control Panel", and a screenshot of the screen is not blank; used
// with the pointer and the keys, its drop-down list opens under its box and its message
// box and rename dialog show in the same light look, the box centred on the panel, and
// what is typed into the rename dialog shows in its field, each key at once. The
// screenshots are saved in the build folder. The test brings its own Xvfb and is skipped
// only where Xvfb (or, for the second part, libXtst) is not installed.

#include "ChildProcess.h"
#include "VirtualDisplay.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <set>
#include <vector>

#include "ScreenShot.h"
#include "VirtualDesktop.h"  // last: its X headers define short macro names

namespace {

constexpr const char* kTitle = "ORV Card Control Panel";
constexpr int kWaitMs = 20000;

// Distinct colours of a binary PPM (P6, 8 or 16 bits a sample); 0 when it cannot be read.
size_t DistinctColours(const std::string& ppm)
{
    int width = 0, height = 0, maxValue = 0, consumed = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &maxValue, &consumed) != 3 ||
        maxValue <= 0 || maxValue > 65535)
        return 0;
    const size_t sample = maxValue > 255 ? 2 : 1;  // 16-bit samples are big-endian
    size_t start = static_cast<size_t>(consumed) + 1;
    size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3 * sample;
    if (ppm.size() < start + bytes)
        return 0;
    std::set<uint32_t> colours;
    for (size_t i = start; i < start + bytes && colours.size() < 64; i += 3 * sample)
        colours.insert((uint32_t(uint8_t(ppm[i])) << 16) | (uint32_t(uint8_t(ppm[i + sample])) << 8) |
                       uint8_t(ppm[i + 2 * sample]));
    return colours.size();
}

TEST(Screenshot, PanelShowsItsTitledFrameOnTheDisplay)
{
    if (!VirtualDisplay::Available())
        GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";

    TempFolder temp;
    ASSERT_TRUE(temp.IsValid());
    const std::string folder = temp.Path(), runtime = folder + "/run";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);

    ChildProcess panel(TVL_CPL_PROGRAM, {},
                       {"DISPLAY=" + display.Name(), "ORV_RUNTIME_DIR=" + runtime,
                        "XDG_STATE_HOME=" + folder + "/state", "TVL_SIM_CONFIG"},
                       folder + "/panel.log");
    ASSERT_TRUE(panel.Started());

    // Wait until the X window with the panel's title is mapped.
    const std::string x = "DISPLAY=" + display.Name() + " ";
    std::string id, info;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (std::chrono::steady_clock::now() < until) {
        std::string tree = Capture(x + "xwininfo -root -tree 2>/dev/null");
        size_t at = tree.find(std::string("\"") + kTitle + "\"");
        if (at != std::string::npos) {
            size_t start = tree.rfind("0x", at);
            id = tree.substr(start, tree.find(' ', start) - start);
            info = Capture(x + "xwininfo -id " + id + " 2>/dev/null");
            if (info.find("IsViewable") != std::string::npos)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(info.find("IsViewable"), std::string::npos) << panel.Output();

    // The frame fits the view, with the menu bar above and the status bar below.
    int width = 0, height = 0;
    std::sscanf(info.c_str() + info.find("Width:"), "Width: %d", &width);
    std::sscanf(info.c_str() + info.find("Height:"), "Height: %d", &height);
    EXPECT_EQ(width, 550) << info;
    EXPECT_EQ(height, 375 + 20 + 22) << info;

    std::string name = Capture(x + "xprop -id " + id + " _NET_WM_NAME WM_NAME 2>/dev/null");
    EXPECT_NE(name.find(std::string("WM_NAME(UTF8_STRING) = \"") + kTitle + "\""), std::string::npos)
        << name;

    // The screen is not blank once the panel has painted.
    size_t colours = 0;
    std::string ppm;
    while (std::chrono::steady_clock::now() < until && colours < 4) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ppm = Capture(x + "xwd -root -silent | xwdtopnm 2>/dev/null");
        colours = DistinctColours(ppm);
    }
    EXPECT_GE(colours, 4u) << ppm.size() << " bytes: " << ppm.substr(0, 16);
    Capture(x + "xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > tvl_cpl_screenshot.png 2>/dev/null");

    ChildProcess exit(TVL_CPL_PROGRAM, {"-exit"},
                      {"DISPLAY=" + display.Name(), "ORV_RUNTIME_DIR=" + runtime,
                       "XDG_STATE_HOME=" + folder + "/state", "TVL_SIM_CONFIG"},
                      folder + "/exit.log");
    EXPECT_TRUE(exit.Wait(kWaitMs)) << exit.Output();
    EXPECT_TRUE(panel.Wait(kWaitMs)) << panel.Output();
    EXPECT_EQ(panel.ExitCode(), 0) << panel.Output();
}

using ScreenshotByHand = VirtualDesktopTest;

// A box or dialog of the panel drawn where its window stands: light, with its default
// button's blue frame, which the page it covers (`under`, taken before) does not have
// there. Its window is mapped before it is drawn, and the page under it is light too.
bool DrawnInThePanelsLook(const ScreenShot& shot, const ScreenShot& under, const XUser::Found& window)
{
    constexpr uint32_t kAccent = 0x0078d7;
    constexpr int kDefaultButtonFrame = 150;  // pixels; a frame 2 wide round a 75 x 23 button is ~390
    const int x = window.x, y = window.y, width = window.width, height = window.height;
    const double frame = double(kDefaultButtonFrame) / (width * height);
    return shot.Share(x, y, width, height) > 0.85 &&
           shot.Share(x, y, width, height, kAccent) >= under.Share(x, y, width, height, kAccent) + frame;
}

// The inside of the rename dialog's name field, from the dialog's top left corner.
constexpr int kFieldX = 92, kFieldY = 13, kFieldWidth = 174, kFieldHeight = 18;

// Opens the rename dialog of the first card of the panel (`frame`) on `display` with a double click on its
// name, as a person does, and waits until the dialog is drawn over `under`, the screen as
// it was before. The dialog's window, 0 when it did not come or was not drawn.
XUser::Found OpenRenameDialog(const std::string& display, XUser& user, const XUser::Found& frame,
                              const ScreenShot& under)
{
    user.Click(frame.x + 40, frame.y + 22 + 117 + 20 + 9, 2);
    const XUser::Found rename = user.WaitForWindow("Edit Device Name", kWaitMs);
    if (rename.window == 0 ||
        !ScreenShows(display, "tvl_cpl_rename_screen.png", kWaitMs,
                     [&](const ScreenShot& shot) { return DrawnInThePanelsLook(shot, under, rename); }))
        return {};
    return rename;
}

TEST_F(ScreenshotByHand, DropDownMessageBoxAndRenameDialogTakeThePanelsLook)
{
    XUser& user = User();
    const std::vector<std::string> environment = PanelEnvironment();
    ChildProcess panel(TVL_CPL_PROGRAM, {}, environment, m_folder + "/panel.log");
    const XUser::Found frame = user.WaitForWindow(kTitle, kWaitMs);
    ASSERT_NE(frame.window, 0u) << panel.Output();
    // Client places of the page's controls (pixels; the menu bar is 22 high).
    const int left = frame.x, top = frame.y + 22;
    const int comboX = left + kRateX, comboY = top + kRateY, comboWidth = kRateWidth, comboHeight = kRateHeight;
    auto listUnderTheBox = [&](const ScreenShot& shot) { return ListUnderTheBox(shot, comboX, comboY + comboHeight); };
    ASSERT_TRUE(ScreenShows(DisplayName(), "tvl_cpl_screenshot_filled.png", kWaitMs,
                            [&](const ScreenShot& shot) { return PageShowsItsRate(shot, frame.x, frame.y); }))
        << panel.Output();

    // The rate list opens under its box, as wide as it, light.
    user.Click(comboX + comboWidth / 2, comboY + comboHeight / 2);
    EXPECT_TRUE(ScreenShows(DisplayName(), "tvl_cpl_dropdown.png", kWaitMs, listUnderTheBox))
        << "a light list right under the box";
    user.Key(XK_Escape);
    user.Click(left + 500, top + 30);  // on the banner: closes the list if it is still open
    EXPECT_TRUE(ScreenShows(DisplayName(), "tvl_cpl_dropdown_closed.png", kWaitMs,
                            [&](const ScreenShot& shot) { return !listUnderTheBox(shot); }));

    // "Update Firmware" with no card chosen: the box that says so, centred on the panel.
    const auto toolsMenuOpen = [&](const ScreenShot& shot) {  // light on the dark banner, an item lit or not
        return shot.Share(left + 10, frame.y + 26, 120, 30) + shot.Share(left + 10, frame.y + 26, 120, 30, 0xcce8ff) > 0.7;
    };
    user.Click(left + 20, frame.y + 11);
    ASSERT_TRUE(ScreenShows(DisplayName(), "tvl_cpl_menu.png", kWaitMs, toolsMenuOpen));
    const ScreenShot menuShown(DisplayName(), "tvl_cpl_menu.png");  // the page as it is under the box
    // The toolkit's menus take no choice in their first quarter of a second, so that the
    // release of the press that opened one chooses nothing; a click that quick is ignored
    // and the menu stays. Clicked again while it stays, as a person would.
    XUser::Found box;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
         box.window == 0 && std::chrono::steady_clock::now() < until;) {
        user.Click(left + 60, frame.y + 22 + 12);
        box = user.WaitForWindow(kTitle, 500, frame.window);
        if (box.window == 0 && !ScreenShows(DisplayName(), "tvl_cpl_menu_after_click.png", 0, toolsMenuOpen))
            box = user.WaitForWindow(kTitle, kWaitMs, frame.window);  // taken: the box is on its way
    }
    ASSERT_NE(box.window, 0u) << panel.Output();
    EXPECT_TRUE(ScreenShows(DisplayName(), "tvl_cpl_message_box_screen.png", kWaitMs, [&](const ScreenShot& shot) {
        return DrawnInThePanelsLook(shot, menuShown, box);
    }));
    EXPECT_NEAR(box.x + box.width / 2, frame.x + frame.width / 2, 2);
    EXPECT_NEAR(box.y + box.height / 2, top + (frame.height - 22) / 2, 2) << "on the panel below its menu";
    ASSERT_TRUE(user.Focus(box.window));
    user.Key(XK_Return);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (user.WaitForWindow(kTitle, 0, frame.window).window && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(user.WaitForWindow(kTitle, 0, frame.window).window, 0u) << "Enter closed the box";
    // The panel takes the pointer again once its menu is drawn enabled (dark "Tools").
    EXPECT_TRUE(ScreenShows(DisplayName(), "tvl_cpl_enabled_again.png", kWaitMs, [&](const ScreenShot& shot) {
        return shot.DarkShare(left + 8, frame.y + 5, 40, 12) > 0.02;
    }));
    const ScreenShot beforeRename(DisplayName(), "tvl_cpl_enabled_again.png");

    // A double click on a card's name opens the rename dialog with the name chosen whole;
    // typing replaces it in place, on the screen.
    const XUser::Found rename = OpenRenameDialog(DisplayName(), user, frame, beforeRename);
    ASSERT_NE(rename.window, 0u) << panel.Output();
    const int fieldX = rename.x + kFieldX, fieldY = rename.y + kFieldY, fieldWidth = kFieldWidth, fieldHeight = kFieldHeight;
    const double nameInk = ScreenShot(DisplayName(), "tvl_cpl_rename_screen.png").DarkShare(fieldX, fieldY, fieldWidth, fieldHeight);
    ASSERT_TRUE(user.Focus(rename.window));
    for (KeySym key : {XK_D, XK_e, XK_s, XK_k})
        user.Key(key, key == XK_D);
    EXPECT_TRUE(ScreenShows(DisplayName(), "tvl_cpl_rename_typed.png", kWaitMs, [&](const ScreenShot& shot) {
        const double ink = shot.DarkShare(fieldX, fieldY, fieldWidth, fieldHeight);
        return ink > 0 && ink < nameInk / 2;  // "Desk" where "ORV Card - Studio" stood
    })) << "ink of the name before typing: " << nameInk;
    user.Key(XK_Escape);

    ChildProcess exit(TVL_CPL_PROGRAM, {"-exit"}, environment, m_folder + "/exit.log");
    EXPECT_TRUE(exit.Wait(kWaitMs)) << exit.Output();
    EXPECT_TRUE(panel.Wait(kWaitMs)) << panel.Output();
}

// Each key typed into the rename dialog shows in its field at the next frame, whenever it
// comes: timed from the key's event at the X server to the field's pixels changing, for
// keys at an uneven pace (a drawing left to a beat of its own would show them late by
// up to that beat, each by another amount).
TEST_F(ScreenshotByHand, EachKeyTypedIntoTheRenameDialogShowsAtOnce)
{
    // A frame is some milliseconds; the bound leaves room for a loaded sanitizer build.
    constexpr auto kBound = std::chrono::milliseconds(250);
    constexpr auto kLooked = std::chrono::milliseconds(1500);  // longer than any beat
    // Pauses before each key, milliseconds: a typist's uneven pace.
    constexpr int kPauses[] = {140, 20, 410, 75, 260, 5, 690, 45, 330, 160,
                               15, 520, 90, 240, 35, 610, 110, 300, 60, 450};
    XUser& user = User();
    const std::vector<std::string> environment = PanelEnvironment();
    ChildProcess panel(TVL_CPL_PROGRAM, {}, environment, m_folder + "/panel.log");
    const XUser::Found frame = user.WaitForWindow(kTitle, kWaitMs);
    ASSERT_NE(frame.window, 0u) << panel.Output();
    ASSERT_TRUE(ScreenShows(DisplayName(), "tvl_cpl_typing_start.png", kWaitMs,
                            [&](const ScreenShot& shot) { return PageShowsItsRate(shot, frame.x, frame.y); }))
        << panel.Output();
    const XUser::Found rename = OpenRenameDialog(DisplayName(), user, frame, ScreenShot(DisplayName(), "tvl_cpl_typing_start.png"));
    ASSERT_NE(rename.window, 0u) << panel.Output();
    ASSERT_TRUE(user.Focus(rename.window));

    const int x = rename.x + kFieldX, y = rename.y + kFieldY;
    std::string times;
    int late = 0;
    KeySym key = XK_a;
    for (int pause : kPauses) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        const std::vector<uint32_t> before = user.Pixels(x, y, kFieldWidth, kFieldHeight);
        ASSERT_FALSE(before.empty());
        const auto typed = std::chrono::steady_clock::now();
        user.Key(key++);
        auto shown = typed;
        for (;;) {
            const bool changed = user.Pixels(x, y, kFieldWidth, kFieldHeight) != before;
            shown = std::chrono::steady_clock::now();
            if (changed || shown - typed >= kLooked)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(shown - typed);
        times += " " + std::to_string(ms.count());
        late += ms >= kBound;
    }
    EXPECT_EQ(late, 0) << "keys that showed " << kBound.count() << " ms or more after they were typed; each key (ms):"
                       << times;
    user.Key(XK_Escape);

    ChildProcess exit(TVL_CPL_PROGRAM, {"-exit"}, environment, m_folder + "/exit.log");
    EXPECT_TRUE(exit.Wait(kWaitMs)) << exit.Output();
    EXPECT_TRUE(panel.Wait(kWaitMs)) << panel.Output();
}

}  // namespace
