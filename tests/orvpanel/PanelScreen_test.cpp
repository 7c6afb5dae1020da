// The real ORVPanel program on a virtual X display of the test's own, on the simulated bus:
// its window appears under its name, a screenshot shows the skin's pictures and the version
// text at their places, the window comes back at the place the settings keep (onto the
// screen when that place lies off it) and keeps it when a window manager comes up after it
// shows, an interrupt ends it with the framework's last
// log lines, and a properties editor opened meanwhile ends with it cleanly. Skipped only where Xvfb is not installed.

#include "PanelProgram.h"

#include "foundation/XLog.h"
#include "gui/views/XImage.h"
#include "gui/views/XResourceMgr.h"
#include "runtime/XSettings.h"
#include "tests/runtime/FileAccess.h"
#include "tests/tvl_cpl/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kInset = kPanelInset;

// The skin's pictures, read from the program's own resources.
class ProgramPictures
{
public:
    ProgramPictures()
    {
        SetSystemFolder((PanelProgramFolder() + "/System").c_str());
        m_Resources = XResourceMgr::Instance();
        m_Resources->LoadResources();
        m_Resources->AddSkin("Skin1");
    }
    ~ProgramPictures() { m_Resources->ResetAll(); }
    ProgramPictures(ProgramPictures const&) = delete;
    ProgramPictures& operator=(ProgramPictures const&) = delete;
    // A function of the name, for the checks that take one by value.
    auto byName() const
    {
        return [this](char const* name) { return (*this)(name); };
    }
    juce::Image operator()(char const* name) const
    {
        XImage* image = m_Resources->GetImage(XString(name), false);
        return image != nullptr ? image->GetJuceImage() : juce::Image();
    }

private:
    juce::ScopedJuceInitialiser_GUI m_Toolkit;
    XResourceMgr* m_Resources;
};

// A screenshot once the picture shows at (x, y) of the screen: the window may paint a
// moment after it is mapped.
juce::Image screenShowing(std::string const& display, juce::Image const& picture, int x, int y)
{
    juce::Image screen;
    auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPanelWaitMs);
    do {
        screen = PanelScreenshot(display);
        if (!screen.isValid() || PictureMismatches(screen, picture, x, y) == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < until);
    return screen;
}

// Milliseconds from now until the picture's opaque part shows at (x, y) of the screen, read
// straight from the server; -1 when it does not within ms.
int64_t msUntilShown(ShownWindowFinder& user, juce::Image const& picture, int x, int y, int ms)
{
    auto const from = std::chrono::steady_clock::now();
    auto const until = from + std::chrono::milliseconds(ms);
    juce::Image shown(juce::Image::RGB, picture.getWidth(), picture.getHeight(), false);
    for (;;) {
        std::vector<uint32_t> const colours = user.Pixels(x, y, picture.getWidth(), picture.getHeight());
        auto const at = std::chrono::steady_clock::now();
        if (colours.size() == static_cast<size_t>(picture.getWidth() * picture.getHeight())) {
            for (int row = 0; row < picture.getHeight(); ++row)
                for (int column = 0; column < picture.getWidth(); ++column)
                    shown.setPixelAt(column, row,
                                     juce::Colour(0xFF000000u | colours[static_cast<size_t>(row * picture.getWidth() + column)]));
            if (PictureMismatches(shown, picture, 0, 0) == 0)
                return std::chrono::duration_cast<std::chrono::milliseconds>(at - from).count();
        }
        if (at >= until)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Waits until the log at path holds text past its first `from` bytes; false when it does
// not within the panel's wait.
bool logShows(std::string const& path, char const* text, size_t from = 0)
{
    auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPanelWaitMs);
    while (TempFolder::Read(path).find(text, from) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}


class PanelScreen : public PanelProgram
{
protected:
    // The tops of the clock-source radios, from the panel's top left corner.
    static constexpr int kInternalTop = 177, kExternalTop = 207;

    // The panel on a simulated bus of these devices ("[device]" parts of a bus file), with
    // Internal chosen: once its window shows Internal chosen, the window has the keys.
    void startOnSlowBus(std::string const& devices)
    {
        TempFolder::Write(folder / "slow.bus", devices);
        ASSERT_NO_FATAL_FAILURE(startWithInternalChosen({"ORV_FW_SIM_CONFIG=" + (folder / "slow.bus")}));
    }
    // The panel (with these environment entries) with Internal chosen, once its window shows
    // that and has the keys.
    void startWithInternalChosen(std::vector<std::string> environment = {})
    {
        keepPlace(100, 80, 557 + 2 * kInset, 445 + 2 * kInset);
        {
            XSettings settings;
            settings.BeginGroup("Prefs");
            settings.WriteEntryDouble("SyncMode", 0.0);
        }
        ASSERT_TRUE(XSettings::Save());
        ASSERT_TRUE(start(std::move(environment))->Started());
        ShownWindowFinder::Place const place = waitForWindow();
        ASSERT_TRUE(place.found) << panel().Output();
        m_Pictures = std::make_unique<ProgramPictures>();
        m_Lit = (*m_Pictures)("btn_rad_lit.png");
        m_Left = place.x + kInset;
        m_Top = place.y + kInset;
        ASSERT_TRUE(showsChosen(kInternalTop)) << "Internal never showed chosen";
        ASSERT_TRUE(user->Focus(kPanelWindowName));
    }

    // The place kept by the panel that just ended is (left, top), and the next start opens
    // there.
    void expectKeptAndOpenedAgainAt(int left, int top)
    {
        ShownWindowFinder::Place const kept = keptPlace();
        ASSERT_TRUE(kept.found);
        EXPECT_EQ(left, kept.x);
        EXPECT_EQ(top, kept.y);
        ASSERT_TRUE(start({}, "again.txt")->Started());
        ShownWindowFinder::Place const again = waitForWindow();
        ASSERT_TRUE(again.found) << panel().Output();
        EXPECT_EQ(left, again.x);
        EXPECT_EQ(top, again.y);
        EXPECT_EQ(0, stop());
    }

    // Clicks the radio at that top.
    void clickRadio(int radioTop) { user->Click(m_Left + 228 + 5, m_Top + radioTop + 5); }
    // Whether the radio at that top shows chosen within the panel's wait.
    bool showsChosen(int radioTop) { return msUntilShown(*user, m_Lit, m_Left + 228, m_Top + radioTop, kPanelWaitMs) >= 0; }

    // A click on External shows on the screen within half a second (click_to_screen_ms).
    void expectClickOnExternalShowsAtOnce()
    {
        clickRadio(kExternalTop);
        expectShownAtOnce(m_Top + kExternalTop, "the click on External", "click_to_screen_ms");
    }
    // The up arrow, on the radio clicked, chooses Internal again within half a second
    // (key_to_screen_ms).
    void expectUpArrowShowsAtOnce()
    {
        user->PressUp();
        expectShownAtOnce(m_Top + kInternalTop, "the up arrow", "key_to_screen_ms");
    }

private:
    void expectShownAtOnce(int radioTop, char const* what, char const* property)
    {
        int64_t const ms = msUntilShown(*user, m_Lit, m_Left + 228, radioTop, kPanelWaitMs);
        EXPECT_GE(ms, 0) << what << " never showed";
        EXPECT_LT(ms, 500) << "ms from " << what << " to the screen";
        RecordProperty(property, static_cast<int>(ms));
    }

    std::unique_ptr<ProgramPictures> m_Pictures;
    juce::Image m_Lit;
    int m_Left = 0, m_Top = 0;
};

} // namespace

TEST_F(PanelScreen, WindowShowsTheSkinPicturesAndTheVersionAndEndsCleanly)
{
    // The first start: no place kept from an earlier test.
    std::remove((PanelSettingsFolder() + "/Velmoran/ORVPanel.prf").c_str());
    ASSERT_TRUE(start()->Started());
    ShownWindowFinder::Place const place = waitForWindow();
    ASSERT_TRUE(place.found) << panel().Output();
    EXPECT_EQ(557 + 2 * kInset, place.width);
    EXPECT_EQ(445 + 2 * kInset, place.height);
    // Centred on the screen at the first start: the gaps on either side differ by at most
    // the odd pixel.
    EXPECT_LE(std::abs(kPanelScreenWidth - place.width - 2 * place.x), 1) << place.x;
    EXPECT_LE(std::abs(kPanelScreenHeight - place.height - 2 * place.y), 1) << place.y;

    ProgramPictures const picture;
    int const left = place.x + kInset, top = place.y + kInset;
    juce::Image const screen = screenShowing(display.Name(), picture("btn_audi_norm.png"), left + 170, top + 293);
    ASSERT_TRUE(screen.isValid());
    SavePanelTestImage(screen, "orvpanel_screen");
    ExpectPanelLook(screen, left, top, picture.byName());

    EXPECT_EQ(0, stop());
    std::string const log = TempFolder::Read(folder / "data/ORVPanel/log.txt");
    std::vector<std::string> const lines = LogLines(log);
    ASSERT_GE(lines.size(), 4u) << log;
    EXPECT_NE(std::string::npos, log.find("FireWire bus: simulated bus, 3 devices (built-in)")) << log;
    EXPECT_EQ((std::vector<std::string>{"Exiting VelGui...", "Exiting VelCore...", "All Modules Exited."}),
              std::vector<std::string>(lines.end() - 3, lines.end()));
    // A display without a window manager lacks the atoms the toolkit looks up; the program
    // makes them, so the server refuses nothing.
    EXPECT_EQ(std::string::npos, panel().Output().find("BadAtom")) << panel().Output();
}

TEST_F(PanelScreen, APropertiesEditorOpenedAndPutAwayEndsCleanlyWithThePanel)
{
    start();
    ASSERT_TRUE(waitForWindow().found) << panel().Output();
    ASSERT_TRUE(user->Focus(kPanelWindowName));
    user->PressAltF3();
    ASSERT_TRUE(user->WaitFor("Properties", kPanelWaitMs).found) << panel().Output();
    // Opened, the editor has the keyboard: Escape there puts it away.
    user->PressEscape();
    ASSERT_TRUE(user->WaitUntilGone("Properties", kPanelWaitMs)) << panel().Output();

    EXPECT_EQ(0, stop(SIGTERM)) << panel().Output();
    std::string const output = panel().Output();
    EXPECT_EQ(std::string::npos, output.find("LeakSanitizer")) << output;
    EXPECT_EQ(std::string::npos, output.find("JUCE Assertion")) << output;
}

// Without a window manager nobody hands the keyboard on when the properties editor goes:
// the panel takes it back, and its keys work at once, with the mouse resting off the window
// (where the display would otherwise send keys that have no window).
TEST_F(PanelScreen, KeysWorkInThePanelAgainOnceThePropertiesEditorGoes)
{
    start();
    ShownWindowFinder::Place const place = waitForWindow();
    ASSERT_TRUE(place.found) << panel().Output();
    user->MovePointer(place.x + place.width + 20, place.y + place.height + 20);
    std::string const logPath = folder / "data/ORVPanel/log.txt";
    // The keysyms of Tab, Escape and the up and down arrows.
    unsigned long const tab = 0xff09, escape = 0xff1b, up = 0xff52, down = 0xff54;
    struct Case
    {
        char const* what;
        bool altF3; // puts the editor away with Alt+F3 rather than Escape
        std::vector<unsigned long> keys;
        char const* logged;
    } const cases[] = {
        // Tab goes round the close and minimise buttons to the chosen clock source.
        {"Escape, then Tab to the radio and down", false, {tab, tab, tab, down},
         "Clock source External sent to 2 cards"},
        {"Alt+F3, then up", true, {up}, "Clock source Internal sent to 2 cards"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(user->Focus(kPanelWindowName));
        user->PressAltF3();
        ASSERT_TRUE(user->WaitFor("Properties", kPanelWaitMs).found) << panel().Output();
        if (c.altF3)
            user->PressAltF3();
        else
            user->PressKey(escape);
        ASSERT_TRUE(user->WaitUntilGone("Properties", kPanelWaitMs)) << panel().Output();
        size_t const before = TempFolder::Read(logPath).size();
        for (unsigned long key : c.keys)
            user->PressKey(key);
        EXPECT_TRUE(logShows(logPath, c.logged, before)) << TempFolder::Read(logPath);
    }
    EXPECT_EQ(0, stop());
}

// Shift, Ctrl or Alt let go while another program's window had the keyboard (Alt+Tab there
// and back) is let go in the panel too, and one pressed there and held on the way back is
// held: the up arrow chooses Internal afterwards, and Ctrl+Q ends the panel.
TEST_F(PanelScreen, ModifiersLetGoOrPressedInAnotherWindowCountAsTheyAreOnReturn)
{
    ASSERT_NO_FATAL_FAILURE(startWithInternalChosen());
    // The keysyms of the left Shift, Ctrl and Alt, the up arrow, and Q.
    unsigned long const shift = 0xffe1, ctrl = 0xffe3, alt = 0xffe9, up = 0xff52, q = 0x71;
    for (unsigned long const letGo : {ctrl, alt}) {
        SCOPED_TRACE(letGo == ctrl ? "Ctrl" : "Alt");
        clickRadio(kExternalTop); // and the radio has the keys
        ASSERT_TRUE(showsChosen(kExternalTop));
        ASSERT_TRUE(user->AwayAndBack(kPanelWindowName, {letGo}));
        user->PressKey(up);
        EXPECT_TRUE(showsChosen(kInternalTop)) << "the up arrow chose nothing";
    }
    ASSERT_TRUE(user->AwayAndBack(kPanelWindowName, {shift}, {ctrl}));
    user->PressKey(q);
    user->LetGoOf(ctrl);
    ASSERT_TRUE(panel().Wait(kPanelWaitMs)) << "Ctrl+Q (Shift let go and Ctrl pressed there) did not end the panel";
    EXPECT_EQ(0, panel().ExitCode()) << panel().Output();
}

// The settings file its user made private (600) and gave to a group of theirs, after a
// click on External and Ctrl+Q: it holds the choice, and is still 600 and of that group.
// The save made it 644, readable by everyone, and of the panel's own group.
TEST_F(PanelScreen, SettingsFileKeepsTheModeAndGroupItsUserGaveIt)
{
    gid_t const other = GroupOtherThanOurs();
    ASSERT_NE(getegid(), other) << "no group other than the process's own in /etc/group";
    std::string const file = PanelSettingsFolder() + "/Velmoran/ORVPanel.prf";
    ASSERT_NO_FATAL_FAILURE(startWithInternalChosen());
    ASSERT_EQ(0, chown(file.c_str(), static_cast<uid_t>(-1), other));
    ASSERT_EQ(0, chmod(file.c_str(), 0600));
    clickRadio(kExternalTop);
    ASSERT_TRUE(showsChosen(kExternalTop)) << "External never showed chosen";
    unsigned long const ctrl = 0xffe3, q = 0x71; // the keysyms of the left Ctrl and Q
    user->PressChord(ctrl, q);
    ASSERT_TRUE(panel().Wait(kPanelWaitMs)) << "Ctrl+Q did not end the panel";
    EXPECT_EQ(0, panel().ExitCode()) << panel().Output();
    EXPECT_TRUE(user->WaitUntilGone(kPanelWindowName, kPanelWaitMs));

    juce::PropertiesFile::Options options;
    options.ignoreCaseOfKeyNames = true;
    EXPECT_EQ(1.0, juce::PropertiesFile(juce::File(file), options).getDoubleValue("/Prefs/SyncMode"))
        << TempFolder::Read(file);
    FileAccess const access = FileAccess::Of(file);
    EXPECT_TRUE(access.regular);
    EXPECT_EQ("600", OctalMode(access.mode));
    EXPECT_EQ(other, access.group);

    // The next tests find the file as the others left it.
    ASSERT_EQ(0, chown(file.c_str(), static_cast<uid_t>(-1), getegid()));
    ASSERT_EQ(0, chmod(file.c_str(), 0644));
    XSettings settings;
    settings.BeginGroup("Prefs");
    settings.WriteEntryDouble("SyncMode", 0.0);
    EXPECT_TRUE(XSettings::Save());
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
        // Only a 19 by 17 corner on the screen: neither the title area nor the close button
        // can be reached.
        {kPanelScreenWidth - 19, kPanelScreenHeight - 17, false},
        {19 - (557 + 2 * kInset), 17 - (445 + 2 * kInset), false},
        // Half off the screen, its title area in reach: where the user left it.
        {700, 300, true},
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
            EXPECT_LE(place.x + place.width, kPanelScreenWidth);
            EXPECT_LE(place.y + place.height, kPanelScreenHeight);
        }
        EXPECT_EQ(0, stop()) << panel().Output();
    }
}

// Ctrl-C (SIGINT) is taken by whichever of the panel's threads does not block it, not only
// by the main thread: the toolkit's note of it, written on that thread and read by the main
// loop, must be one the two threads share soundly (the thread build reports it otherwise,
// and the panel then ends with the sanitizer's code). Here every other thread that takes
// it is sent one.
TEST_F(PanelScreen, CtrlCTakenByAnyThreadOfThePanelEndsItCleanly)
{
    ASSERT_TRUE(start()->Started());
    ASSERT_TRUE(waitForWindow().found) << panel().Output();
    pid_t const pid = panel().Pid();
    std::vector<pid_t> takers;
    for (auto const& task : juce::File("/proc/" + std::to_string(pid) + "/task")
                                .findChildFiles(juce::File::findDirectories, false)) {
        auto const thread = static_cast<pid_t>(task.getFileName().getIntValue());
        std::string const status = TempFolder::Read(task.getFullPathName().toStdString() + "/status");
        size_t const at = status.find("SigBlk:");
        bool const blocks = at == std::string::npos ||
                            (std::strtoull(status.c_str() + at + 7, nullptr, 16) & (1ull << (SIGINT - 1))) != 0;
        if (thread != pid && !blocks)
            takers.push_back(thread);
    }
    ASSERT_FALSE(takers.empty()) << "only the main thread takes SIGINT: nothing to show";
    for (pid_t const thread : takers)
        syscall(SYS_tgkill, pid, thread, SIGINT);
    ASSERT_TRUE(panel().Wait(kPanelWaitMs)) << "Ctrl-C on its other threads did not end the panel";
    EXPECT_EQ(0, panel().ExitCode()) << panel().Output();
    EXPECT_TRUE(user->WaitUntilGone(kPanelWindowName, kPanelWaitMs));
}

// The user drags the window (the desktop moves it) and the panel ends at once, before the
// idle work or the settings' own save saved anything: the session's end (SIGTERM), the
// terminal the panel was started from closing (SIGHUP), or the user's own close button.
// The place is kept all the same, and the next start opens there.
TEST_F(PanelScreen, DraggedPlaceIsKeptWhenTheSystemEndsThePanel)
{
    ProgramPictures const picture;
    keepPlace(100, 80, 557 + 2 * kInset, 445 + 2 * kInset);
    struct Case
    {
        int signal;
        char const* name;
        int x, y; // where the user drags the window
    } const cases[] = {{SIGTERM, "SIGTERM", 230, 150}, {SIGHUP, "SIGHUP", 260, 170}, {0, "the close button", 200, 130}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start()->Started());
        ShownWindowFinder::Place const before = waitForWindow();
        ASSERT_TRUE(before.found) << panel().Output();
        // The toolkit puts a window it has just mapped back where it placed it, before it
        // first draws it: a person (or a window manager) moves it once it shows.
        ASSERT_TRUE(screenShowing(display.Name(), picture("btn_audi_norm.png"), before.x + kInset + 170,
                                  before.y + kInset + 293)
                        .isValid());
        ASSERT_TRUE(user->Move(kPanelWindowName, c.x, c.y));
        ShownWindowFinder::Place moved;
        auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPanelWaitMs);
        do {
            moved = waitForWindow();
        } while (moved.x == before.x && std::chrono::steady_clock::now() < until);
        EXPECT_EQ(c.x, moved.x);
        EXPECT_EQ(c.y, moved.y);
        // No wait for the program to hear of the move: the server has sent it the move
        // before the test's request returned, so the signal's note finds it waiting; the
        // program takes both in the same turn of its loop and ends only after that turn.
        if (c.signal != 0) {
            EXPECT_EQ(0, stop(c.signal)) << panel().Output();
        } else {
            // The close button, at (25, 10) of the skin.
            user->Click(moved.x + kInset + 31, moved.y + kInset + 16);
            ASSERT_TRUE(panel().Wait(kPanelWaitMs)) << "the close button did not end the panel";
            EXPECT_EQ(0, panel().ExitCode()) << panel().Output();
            EXPECT_TRUE(user->WaitUntilGone(kPanelWindowName, kPanelWaitMs));
        }
        ShownWindowFinder::Place const kept = keptPlace();
        ASSERT_TRUE(kept.found);
        EXPECT_EQ(c.x, kept.x);
        EXPECT_EQ(c.y, kept.y);
        std::vector<std::string> const lines = LogLines(TempFolder::Read(folder / "data/ORVPanel/log.txt"));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ("All Modules Exited.", lines.back());

        ASSERT_TRUE(start({}, "again.txt")->Started());
        ShownWindowFinder::Place const again = waitForWindow();
        EXPECT_EQ(c.x, again.x);
        EXPECT_EQ(c.y, again.y);
        EXPECT_EQ(0, stop());
    }
}

// The minimise button asks the desktop to minimise the window, and the panel runs on.
TEST_F(PanelScreen, MinimiseButtonAsksTheDesktopToMinimiseTheWindow)
{
    ASSERT_TRUE(start()->Started());
    ShownWindowFinder::Place const place = waitForWindow();
    ASSERT_TRUE(place.found) << panel().Output();
    ProgramPictures const picture;
    int const left = place.x + kInset, top = place.y + kInset;
    ASSERT_TRUE(screenShowing(display.Name(), picture("btn_min_norm.png"), left + 49, top + 10).isValid());
    ASSERT_TRUE(user->WatchMinimiseRequests());
    user->Click(left + 55, top + 16);
    EXPECT_TRUE(user->WaitForMinimiseRequest(kPanelWindowName, kPanelWaitMs));
    EXPECT_TRUE(panel().Running());
    EXPECT_EQ(0, stop());
}

// Under a window manager, here one that comes up once the panel shows (a session that
// starts it late, or restarts it). The window stays the skin alone, where it was, with no
// frame of the manager's, and says its fixed size, so the manager offers to minimise and
// close it but neither to size nor to maximise it. The audio set-up button's message box
// (no tool on an empty PATH) is a modal dialog kept above the window, also when the window
// is clicked, and the window refuses the manager's close requests while the box is up.
// Minimised by its own button or by the manager, the window is given back drawn and
// answering clicks (which leave Internal chosen, as it was). The manager's close request
// then ends the panel as its close button does, the place the user dragged it to kept.
TEST_F(PanelScreen, UnderAWindowManagerTheWindowMinimisesHoldsItsBoxAboveAndCloses)
{
    ASSERT_TRUE(ShownWindowFinder::WindowManagerAvailable())
        << "openbox is not installed (scripts/install-deps.sh installs it)";
    auto const within = [](auto done) { return WaitUntil(done, kPanelWaitMs); };
    auto const holds = [](std::vector<std::string> const& names, char const* name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    keepPlace(100, 80, 557 + 2 * kInset, 445 + 2 * kInset);
    {
        XSettings settings;
        settings.BeginGroup("Prefs");
        settings.WriteEntryDouble("SyncMode", 0.0);
    }
    ASSERT_TRUE(XSettings::Save());
    // No program on the PATH: the audio set-up button finds no tool and says so in a box.
    mkdir((folder / "bin").c_str(), 0700);
    ASSERT_TRUE(start({"PATH=" + (folder / "bin")})->Started());
    ShownWindowFinder::Place const place = waitForWindow();
    ASSERT_TRUE(place.found) << panel().Output();
    ProgramPictures const picture;
    juce::Image const lit = picture("btn_rad_lit.png");
    int const left = place.x + kInset, top = place.y + kInset;
    ASSERT_GE(msUntilShown(*user, lit, left + 228, top + 177, kPanelWaitMs), 0) << "Internal never showed chosen";

    ASSERT_TRUE(user->StartWindowManager(folder.Path(), kPanelWaitMs)) << user->WindowManagerOutput();
    unsigned long const window = user->WindowOf(kPanelWindowName, kPanelWaitMs);
    ASSERT_NE(0u, window);
    auto const actions = [&](unsigned long w) { return user->Atoms(w, "_NET_WM_ALLOWED_ACTIONS"); };
    auto const fixedSizeOffered = [&](unsigned long w) {
        std::vector<std::string> const offered = actions(w);
        return holds(offered, "_NET_WM_ACTION_MINIMIZE") && holds(offered, "_NET_WM_ACTION_CLOSE")
               && !holds(offered, "_NET_WM_ACTION_RESIZE") && !holds(offered, "_NET_WM_ACTION_MAXIMIZE_HORZ")
               && !holds(offered, "_NET_WM_ACTION_MAXIMIZE_VERT");
    };
    {
        SCOPED_TRACE("taken by the manager");
        ASSERT_TRUE(within([&] { return user->Shown(window); }));
        EXPECT_TRUE(within([&] {
            return user->Numbers(window, "_NET_FRAME_EXTENTS") == std::vector<long>{0, 0, 0, 0};
        })) << "framed by the manager";
        EXPECT_GE(msUntilShown(*user, picture("btn_x_lit.png"), left + 25, top + 10, kPanelWaitMs), 0)
            << "the skin's close button is not where it was";
        // Flags (least and greatest size given: 16 | 32), place, size, least and greatest.
        std::vector<long> hints;
        EXPECT_TRUE(within([&] {
            hints = user->Numbers(window, "WM_NORMAL_HINTS");
            return hints.size() >= 9 && (hints[0] & (16 | 32)) == (16 | 32)
                   && std::vector<long>(hints.begin() + 5, hints.begin() + 9)
                          == std::vector<long>{place.width, place.height, place.width, place.height};
        })) << "size hints: " << ::testing::PrintToString(hints);
        EXPECT_TRUE(within([&] { return fixedSizeOffered(window); }))
            << "offered: " << ::testing::PrintToString(actions(window));
    }

    {
        SCOPED_TRACE("the message box");
        user->Click(left + 170 + 50, top + 293 + 15);
        ShownWindowFinder::Place const box = user->WaitFor("Audio Setup", kPanelWaitMs);
        ASSERT_TRUE(box.found) << panel().Output();
        unsigned long const boxWindow = user->WindowOf("Audio Setup", 0);
        EXPECT_EQ(window, user->TransientFor(boxWindow));
        EXPECT_TRUE(holds(user->Atoms(boxWindow, "_NET_WM_STATE"), "_NET_WM_STATE_MODAL"));
        EXPECT_EQ(std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"},
                  user->Atoms(boxWindow, "_NET_WM_WINDOW_TYPE"));
        EXPECT_TRUE(within([&] { return fixedSizeOffered(boxWindow); }))
            << "offered: " << ::testing::PrintToString(actions(boxWindow));
        // The window's close requests, as its frame's close button and another program send
        // them; then a click on the window beside the box, which the panel takes after them.
        int const x = left + 20, y = top + 430;
        ASSERT_FALSE(x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height);
        user->RequestClose(window);
        user->AskWindowManager(window, "_NET_CLOSE_WINDOW", {0, 2});
        ASSERT_TRUE(user->WindowManagerCaughtUp(kPanelWaitMs));
        user->Click(x, y);
        ASSERT_TRUE(user->WindowManagerCaughtUp(kPanelWaitMs));
        EXPECT_TRUE(user->IsAbove(boxWindow, window)) << "the window was raised above its box";
        EXPECT_TRUE(user->Shown(window));
        EXPECT_TRUE(user->Shown(boxWindow));
        ASSERT_TRUE(user->Focus("Audio Setup"));
        user->PressKey(0xff0d); // Return: OK
        ASSERT_TRUE(user->WaitUntilGone("Audio Setup", kPanelWaitMs)) << panel().Output();
        // The panel took the close requests before the key that answered the box: it runs
        // on, as the minimising next shows. The manager takes away the frame it gave the box
        // once it hears that the box went; a click there before that lands on the frame.
        ASSERT_TRUE(user->WindowManagerCaughtUp(kPanelWaitMs));
        ASSERT_TRUE(panel().Running()) << "a close request ended the panel under its box";
        EXPECT_TRUE(user->Shown(window));
    }

    // Given back by the manager, as a task bar does when the user picks the window: drawn
    // again, and a click on a radio chooses it.
    auto const givenBack = [&](int radioTop) {
        user->AskWindowManager(window, "_NET_ACTIVE_WINDOW", {2, 0, 0});
        ASSERT_TRUE(within([&] { return user->Shown(window); })) << "not given back";
        EXPECT_GE(msUntilShown(*user, picture("btn_audi_norm.png"), left + 170, top + 293, kPanelWaitMs), 0)
            << "not drawn again";
        user->Click(left + 228 + 5, radioTop + 5);
        EXPECT_GE(msUntilShown(*user, lit, left + 228, radioTop, kPanelWaitMs), 0) << "the click was not answered";
    };
    {
        SCOPED_TRACE("the minimise button");
        user->Click(left + 55, top + 16);
        ASSERT_TRUE(within([&] { return user->Minimised(window); })) << "not minimised";
        ASSERT_NO_FATAL_FAILURE(givenBack(top + 207));
    }
    {
        SCOPED_TRACE("minimised by the manager");
        user->AskWindowManager(window, "WM_CHANGE_STATE", {3}); // IconicState
        ASSERT_TRUE(within([&] { return user->Minimised(window); })) << "not minimised";
        ASSERT_NO_FATAL_FAILURE(givenBack(top + 177));
    }
    {
        SCOPED_TRACE("dragged by its body, then closed by the manager");
        user->Drag(left + 20, top + 300, left + 20 + 150, top + 300 + 100);
        ShownWindowFinder::Place moved;
        EXPECT_TRUE(within([&] {
            moved = waitForWindow();
            return moved.x == place.x + 150 && moved.y == place.y + 100;
        })) << moved.x << "," << moved.y;
        user->AskWindowManager(window, "_NET_CLOSE_WINDOW", {0, 2});
        ASSERT_TRUE(panel().Wait(kPanelWaitMs)) << "the manager's close request did not end the panel";
        EXPECT_EQ(0, panel().ExitCode()) << panel().Output();
        EXPECT_TRUE(user->WaitUntilGone(kPanelWindowName, kPanelWaitMs));
        ShownWindowFinder::Place const kept = keptPlace();
        ASSERT_TRUE(kept.found);
        EXPECT_EQ(place.x + 150, kept.x);
        EXPECT_EQ(place.y + 100, kept.y);
        std::vector<std::string> const lines = LogLines(TempFolder::Read(folder / "data/ORVPanel/log.txt"));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ("All Modules Exited.", lines.back());
    }
}

// A window manager that comes up once the panel shows (a session that starts it late, or
// restarts it) takes the window into a frame of its own, which it makes in the corner of
// the screen and puts where the window is only afterwards; the window stays where it was,
// and the manager tells the panel nothing more. The panel's idea of its place stays that
// place all the same: the audio set-up button's box (no tool on an empty PATH) opens
// centred over the window, Ctrl+Q or the manager's close request keeps the place, and the
// next start opens there.
TEST_F(PanelScreen, AWindowManagerStartedLateLeavesThePanelItsPlace)
{
    ASSERT_TRUE(ShownWindowFinder::WindowManagerAvailable())
        << "openbox is not installed (scripts/install-deps.sh installs it)";
    auto const within = [](auto done) { return WaitUntil(done, kPanelWaitMs); };
    // The keysyms of the left Ctrl, Q and Return.
    unsigned long const ctrl = 0xffe3, q = 0x71, enter = 0xff0d;
    int const keptLeft = 300, keptTop = 250;
    struct Case
    {
        char const* name;
        bool byManager; // ended by the manager's close request rather than Ctrl+Q
    } const cases[] = {{"Ctrl+Q", false}, {"the manager's close request", true}};
    ProgramPictures const picture;
    mkdir((folder / "bin").c_str(), 0700);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A display without a window manager: the case before's ends with its user.
        user = std::make_unique<ShownWindowFinder>(display.Name());
        keepPlace(keptLeft, keptTop, 557 + 2 * kInset, 445 + 2 * kInset);
        ASSERT_TRUE(start({"PATH=" + (folder / "bin")})->Started());
        ShownWindowFinder::Place const place = waitForWindow();
        ASSERT_TRUE(place.found) << panel().Output();
        ASSERT_EQ(keptLeft, place.x);
        ASSERT_EQ(keptTop, place.y);
        int const left = place.x + kInset, top = place.y + kInset;
        ASSERT_GE(msUntilShown(*user, picture("btn_audi_norm.png"), left + 170, top + 293, kPanelWaitMs), 0)
            << "the panel was never drawn";

        ASSERT_TRUE(user->StartWindowManager(folder.Path(), kPanelWaitMs)) << user->WindowManagerOutput();
        unsigned long const window = user->WindowOf(kPanelWindowName, kPanelWaitMs);
        ASSERT_NE(0u, window);
        ASSERT_TRUE(within([&] {
            return user->Shown(window) && user->Numbers(window, "_NET_FRAME_EXTENTS") == std::vector<long>{0, 0, 0, 0};
        })) << "not taken by the manager";
        ASSERT_TRUE(user->WindowManagerCaughtUp(kPanelWaitMs));
        ShownWindowFinder::Place const framed = waitForWindow();
        EXPECT_EQ(keptLeft, framed.x);
        EXPECT_EQ(keptTop, framed.y);

        user->Click(left + 170 + 50, top + 293 + 15);
        ShownWindowFinder::Place const box = user->WaitFor("Audio Setup", kPanelWaitMs);
        ASSERT_TRUE(box.found) << panel().Output();
        // Centred to the odd pixel.
        EXPECT_LE(std::abs(2 * box.x + box.width - (2 * place.x + place.width)), 1) << box.x;
        EXPECT_LE(std::abs(2 * box.y + box.height - (2 * place.y + place.height)), 1) << box.y;
        ASSERT_TRUE(user->Focus("Audio Setup"));
        user->PressKey(enter);
        ASSERT_TRUE(user->WaitUntilGone("Audio Setup", kPanelWaitMs)) << panel().Output();
        ASSERT_TRUE(user->WindowManagerCaughtUp(kPanelWaitMs));

        if (c.byManager) {
            user->AskWindowManager(window, "_NET_CLOSE_WINDOW", {0, 2});
        } else {
            ASSERT_TRUE(user->Focus(kPanelWindowName));
            user->PressChord(ctrl, q);
        }
        ASSERT_TRUE(panel().Wait(kPanelWaitMs)) << c.name << " did not end the panel";
        EXPECT_EQ(0, panel().ExitCode()) << panel().Output();
        EXPECT_TRUE(user->WaitUntilGone(kPanelWindowName, kPanelWaitMs));
        // Started again, under the manager that now runs.
        ASSERT_NO_FATAL_FAILURE(expectKeptAndOpenedAgainAt(keptLeft, keptTop));
    }
}

// Whether the panel hears of the frame before or after the manager puts it in place is a
// matter of which of the two is quicker. Here the slower order is held: a manager has taken
// the window into its frame, still in the corner where it made it, when the close request
// comes. The window has not moved on the screen: the place kept is where it was, and the
// next start opens there. The panel hears of the new parent and, where the frame has a
// title bar, of the window's move below it; read at either, the window is off the screen,
// in the corner.
TEST_F(PanelScreen, AWindowInAFrameNotYetPlacedKeepsItsPlace)
{
    int const keptLeft = 300, keptTop = 250;
    struct Case
    {
        char const* name;
        int titleBar;
    } const cases[] = {{"a frame without a title bar", 0}, {"a frame with a title bar", 20}};
    ProgramPictures const picture;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame of the case before goes with its user.
        user = std::make_unique<ShownWindowFinder>(display.Name());
        keepPlace(keptLeft, keptTop, 557 + 2 * kInset, 445 + 2 * kInset);
        ASSERT_TRUE(start()->Started());
        ShownWindowFinder::Place const place = waitForWindow();
        ASSERT_TRUE(place.found) << panel().Output();
        ASSERT_EQ(keptLeft, place.x);
        ASSERT_EQ(keptTop, place.y);
        ASSERT_GE(msUntilShown(*user, picture("btn_audi_norm.png"), place.x + kInset + 170,
                               place.y + kInset + 293, kPanelWaitMs),
                  0)
            << "the panel was never drawn";

        unsigned long const window = user->WindowOf(kPanelWindowName, 0);
        ASSERT_NE(0u, window);
        ASSERT_TRUE(user->TakeIntoUnplacedFrame(window, c.titleBar));
        user->RequestClose(window);
        ASSERT_TRUE(panel().Wait(kPanelWaitMs)) << "the close request did not end the panel";
        EXPECT_EQ(0, panel().ExitCode()) << panel().Output();
        ASSERT_NO_FATAL_FAILURE(expectKeptAndOpenedAgainAt(keptLeft, keptTop));
    }
}

// "External" chosen in an earlier run: the window shows it from the start and the cards
// are given it as soon as they are found, so the window never shows what the cards do not
// run.
TEST_F(PanelScreen, ClockSourceChosenEarlierShowsAndReachesTheCardsAtStart)
{
    keepPlace(100, 80, 557 + 2 * kInset, 445 + 2 * kInset);
    {
        XSettings settings;
        settings.BeginGroup("Prefs");
        settings.WriteEntryDouble("SyncMode", 1.0);
        ASSERT_TRUE(XSettings::Save());
    }
    ASSERT_TRUE(start()->Started());
    ShownWindowFinder::Place const place = waitForWindow();
    ASSERT_TRUE(place.found) << panel().Output();
    ProgramPictures const picture;
    int const left = place.x + kInset, top = place.y + kInset;
    juce::Image const screen = screenShowing(display.Name(), picture("btn_rad_lit.png"), left + 228, top + 207);
    ASSERT_TRUE(screen.isValid());
    SavePanelTestImage(screen, "orvpanel_screen_external_kept");
    EXPECT_EQ(0, PictureMismatches(screen, picture("btn_rad_lit.png"), left + 228, top + 207)) << "External lit";
    EXPECT_EQ(0, PictureMismatches(screen, picture("btn_rad_dim.png"), left + 228, top + 177)) << "Internal dim";

    std::string const logPath = folder / "data/ORVPanel/log.txt";
    EXPECT_TRUE(logShows(logPath, "Clock source External sent to 2 cards")) << TempFolder::Read(logPath);
    EXPECT_EQ(0, stop());

    XSettings settings;
    settings.BeginGroup("Prefs");
    settings.WriteEntryDouble("SyncMode", 0.0);
    EXPECT_TRUE(XSettings::Save());
}

// Sixty devices that take 177 ms each to tell their name and a card behind them: the scan
// takes eleven seconds. A click on a radio and a key typed meanwhile each show on the
// screen at once, and the click is acted on then: the choice is kept before the scan ends.
TEST_F(PanelScreen, ClickAndKeyShowAtOnceWhileSlowDevicesAreScanned)
{
    std::string bus;
    for (int i = 0; i < 60; ++i)
        bus += "[device]\nname = FireWire Disk\nvendor = 0x00ABCD\nnamedelay = 177\n";
    bus += "[device]\nname = V905 Last\nnamedelay = 177\n";
    ASSERT_NO_FATAL_FAILURE(startOnSlowBus(bus));
    expectClickOnExternalShowsAtOnce();
    // Acted on: the settings file holds the choice once the store's save after the last
    // change has come, long before the scan ends.
    juce::PropertiesFile::Options options;
    options.ignoreCaseOfKeyNames = true;
    auto const savedChoice = [&] {
        return juce::PropertiesFile(juce::File(PanelSettingsFolder() + "/Velmoran/ORVPanel.prf"), options)
            .getDoubleValue("/Prefs/SyncMode");
    };
    auto const saveDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPanelWaitMs);
    while (savedChoice() != 1.0 && std::chrono::steady_clock::now() < saveDue)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(1.0, savedChoice()) << "the click on External was never kept";

    expectUpArrowShowsAtOnce();

    std::string const logPath = folder / "data/ORVPanel/log.txt";
    EXPECT_EQ(std::string::npos, TempFolder::Read(logPath).find("Clock source")) << "the scan ended before the user was done";
    EXPECT_EQ(0, stop());
}

// 128 devices that each take ten seconds to tell their name, a card first among them: the
// bus scan takes over twenty minutes, and the window answers the user all along. A click
// on "External" and a key each show on the screen within half a second, the card found
// early is given the clock source chosen as soon as it is found, and SIGTERM ends the panel
// within two seconds, in the middle of a device's ten seconds.
TEST_F(PanelScreen, WindowAnswersAndSigtermEndsThePanelWhileEveryDeviceTakesTenSeconds)
{
    std::string bus = "[device]\nname = V905 Early\nnamedelay = 10000\n";
    for (int i = 1; i < 128; ++i)
        bus += "[device]\nname = FireWire Disk\nvendor = 0x00ABCD\nnamedelay = 10000\n";
    ASSERT_NO_FATAL_FAILURE(startOnSlowBus(bus));
    expectClickOnExternalShowsAtOnce();
    std::string const logPath = folder / "data/ORVPanel/log.txt";
    EXPECT_TRUE(logShows(logPath, "Clock source External sent to 1 card")) << TempFolder::Read(logPath);

    size_t const before = TempFolder::Read(logPath).size();
    expectUpArrowShowsAtOnce();
    EXPECT_TRUE(logShows(logPath, "Clock source Internal sent to 1 card", before)) << TempFolder::Read(logPath);

    auto const signalled = std::chrono::steady_clock::now();
    kill(panel().Pid(), SIGTERM);
    bool const ended = panel().Wait(2000);
    int64_t const endMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled).count();
    EXPECT_TRUE(ended) << "SIGTERM did not end the panel within 2 s";
    RecordProperty("sigterm_to_end_ms", static_cast<int>(endMs));
    ASSERT_TRUE(ended || panel().Wait(kPanelWaitMs)) << panel().Output();
    EXPECT_EQ(0, panel().ExitCode()) << panel().Output();
    // Ended in order: the framework's last line closes the log.
    std::vector<std::string> const lines = LogLines(TempFolder::Read(logPath));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("All Modules Exited.", lines.back());
    EXPECT_TRUE(user->WaitUntilGone(kPanelWindowName, kPanelWaitMs));
}

// The first command on a machine without a display: the script that runs the panel on a
// virtual display of its own says so, saves a screenshot once the window is drawn, names
// the file and says how to stop, and Ctrl-C ends the panel in order, then the display.
TEST_F(PanelScreen, WithoutADisplayTheRunScriptShowsWhereTheScreenshotIs)
{
    std::string const program = install();
    std::string const config = folder / "script-config";
    // In a process group of its own, as a terminal's foreground job is: Ctrl-C reaches the
    // whole group.
    ChildProcess script("/usr/bin/setsid", {ORV_SHOW_WINDOW_SCRIPT, program},
                        panelEnvironment({"DISPLAY", "XDG_CONFIG_HOME=" + config}), folder / "script.txt");
    ASSERT_TRUE(script.Started());
    std::string const shot = folder / "install/ORVPanel-screenshot.png";
    auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * kPanelWaitMs);
    while (script.Output().find("Press Ctrl-C to stop it.") == std::string::npos && script.Running() &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string const said = script.Output();
    EXPECT_NE(std::string::npos, said.find("No display here: ORVPanel runs on a virtual display (:")) << said;
    EXPECT_NE(std::string::npos, said.find("Its window, as drawn: " + shot + "\n")) << said;
    EXPECT_NE(std::string::npos, said.find("ORVPanel is running. Press Ctrl-C to stop it.")) << said;

    juce::Image const screen = juce::ImageFileFormat::loadFrom(juce::File(shot));
    ASSERT_TRUE(screen.isValid()) << said;
    ProgramPictures const picture;
    // Centred on the virtual screen, to the odd pixel.
    juce::Image const button = picture("btn_audi_norm.png");
    int left = -1, top = -1;
    for (int x : {(kPanelScreenWidth - 559) / 2, (kPanelScreenWidth - 559) / 2 + 1})
        for (int y : {(kPanelScreenHeight - 447) / 2, (kPanelScreenHeight - 447) / 2 + 1})
            if (PictureMismatches(screen, button, x + kInset + 170, y + kInset + 293) == 0) {
                left = x + kInset;
                top = y + kInset;
            }
    ASSERT_GE(left, 0) << "the saved screenshot does not show the panel";
    ExpectPanelLook(screen, left, top, picture.byName());

    kill(-script.Pid(), SIGINT);
    ASSERT_TRUE(script.Wait(kPanelWaitMs)) << script.Output();
    EXPECT_EQ(130, script.ExitCode());
    // The panel was ended in order, not killed: its log closes as every end does.
    std::vector<std::string> const lines = LogLines(TempFolder::Read(folder / "data/ORVPanel/log.txt"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("All Modules Exited.", lines.back());
}
