// The panel as a person at a desktop meets it, with real keys and clicks on an Xvfb of the
// test's own and no window manager, looked at on the screen: the card chosen in the list
// shows at once; a dialog or message box holds the whole window below it, its close box
// included; each dialog names its owner and itself to the desktop and gives the keys back
// to its owner when it ends, and what it covered is drawn again at once; and the menu bar
// answers Alt and a menu's letter, and F10. The last cases run under a window manager
// (openbox, on the test's display only), which minimises, gives back and closes the
// panel's windows on its own and reads what they say of themselves; in one it starts after
// the panel.

#include "ChildProcess.h"
#include "PanelByHand.h"
#include "ScreenShot.h"
#include "StandInTray.h"
#include "WindowManager.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "VirtualDesktop.h"  // last: its X headers define short macro names

namespace {

constexpr const char* kRenameTitle = "Edit Device Name";
constexpr const char* kAboutTitle = "About ORV Card Control Panel";
constexpr const char* kChooserTitle = "Please Select a .tvd file below...";
constexpr int kMenuBarHeight = 22;
constexpr uint32_t kAccent = 0x0078d7;  // a chosen row of the list that has the keys

// Client places on the page (pixels from the client area's top left corner).
constexpr int kListX = 10, kListY = 117, kHeaderHeight = 20, kRowHeight = 18;
constexpr int kInternalLeft = 110, kExternalLeft = 178, kRadioTop = 222, kRadioWidth = 66, kRadioHeight = 22;
constexpr int kStateX = 114, kStateY = 297;  // the streaming state's text
// Menu titles on the bar, from the frame's left edge, and the first item under each.
constexpr int kToolsX = 20, kHelpX = 72, kFirstItemY = kMenuBarHeight + 12;

class PanelByHand : public PanelByHandTest {
protected:
    int Left() const { return m_frame.x; }
    int Top() const { return m_frame.y + kMenuBarHeight; }  // the client area's top
    int RowY(int row) const { return Top() + kListY + kHeaderHeight + row * kRowHeight; }

    // The share of row `row` of the list drawn in the colour of a chosen row with the keys.
    double RowLit(int row)
    {
        const std::vector<uint32_t> pixels = User().Pixels(Left() + kListX + 4, RowY(row) + 2, 400, kRowHeight - 4);
        size_t lit = 0;
        for (uint32_t p : pixels)
            lit += p == kAccent;
        return pixels.empty() ? 0.0 : double(lit) / double(pixels.size());
    }
    // The row of the list the screen shows chosen, -1 for none or both.
    int LitRow()
    {
        const bool first = RowLit(0) > 0.5, second = RowLit(1) > 0.5;
        return first == second ? -1 : first ? 0 : 1;
    }
    // Waits (at most `ms`) until the screen shows `row` chosen; how long it took, or -1.
    long WaitForLitRow(int row, int ms = kWaitMs)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto until = start + std::chrono::milliseconds(ms);
        for (;;) {
            if (LitRow() == row)
                return static_cast<long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
            if (std::chrono::steady_clock::now() >= until)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // When the screen was looked at: what a wait saw was drawn after `before`, when the last
    // look that did not see it was asked for (the start, for none), and before `after`,
    // when the look that saw it was answered.
    struct Looks {
        std::chrono::steady_clock::time_point before, after;
    };
    // Looks (for at most `ms`) until `shows` holds of the screen; whether it did.
    static bool LookUntil(const std::function<bool()>& shows, int ms, Looks& looks)
    {
        looks.before = std::chrono::steady_clock::now();
        const auto until = looks.before + std::chrono::milliseconds(ms);
        for (;;) {
            const auto asked = std::chrono::steady_clock::now();
            if (shows()) {
                looks.after = std::chrono::steady_clock::now();
                return true;
            }
            if (asked >= until)
                return false;
            looks.before = asked;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The time from the drawing the wait `earlier` saw to the one `later` saw, or more: from
    // the last look that did not see the first to the look that saw the second. A drawing
    // that waits for the toolkit's beat (a second apart here) comes a whole beat after the
    // one before; one at the next frame comes as soon as the panel has taken what changed
    // and drawn it.
    static long Since(const Looks& earlier, const Looks& later)
    {
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(later.after - earlier.before).count());
    }

    // Whether the screen shows "Internal" checked (its dot in the accent colour) and
    // "External - Word" neither checked nor with the keys.
    bool InternalShowsChecked()
    {
        auto accent = [&](int x) {
            size_t count = 0;
            for (uint32_t p : User().Pixels(Left() + x, Top() + kRadioTop, kRadioWidth, kRadioHeight))
                count += p == kAccent;
            return count;
        };
        return accent(kInternalLeft) > 4 && accent(kExternalLeft) == 0;
    }

    // Whether the menu of the title at `titleX` is drawn open: light under the bar where
    // the banner is dark, an item lit or not. Tools opens at the left edge, Help further
    // right; the Tools menu is wide enough to cover both places.
    bool MenuOpenUnder(const ScreenShot& shot, int titleX) const
    {
        auto light = [&](int x, int width) {
            const int y = m_frame.y + kMenuBarHeight + 4;
            return shot.Share(Left() + x, y, width, 12) + shot.Share(Left() + x, y, width, 12, 0xcce8ff) > 0.9;
        };
        const bool tools = light(3, 12);  // left of the items' texts
        return titleX == kToolsX ? tools : !tools && light(53, 12);
    }
    bool MenuShowsOpen(int titleX, bool open)
    {
        return ScreenShows(DisplayName(), "tvl_cpl_by_hand_menu.png", kWaitMs,
                           [&](const ScreenShot& shot) { return MenuOpenUnder(shot, titleX) == open; });
    }

    // Chooses the first item of the menu at `titleX` with the pointer and waits for the
    // window titled `title` (other than the frame) that it opens.
    XUser::Found ChooseFirstItem(int titleX, const std::string& title)
    {
        User().Click(Left() + titleX, m_frame.y + kMenuBarHeight / 2);
        if (!MenuShowsOpen(titleX, true))
            return {};
        // The toolkit's menus take no choice in their first quarter of a second (the
        // release of the press that opened one chooses nothing): clicked again while it
        // stays open, as a person would.
        XUser::Found opened;
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
             opened.window == 0 && std::chrono::steady_clock::now() < until;) {
            User().Click(Left() + titleX + 40, m_frame.y + kFirstItemY);
            opened = User().WaitForWindow(title, 500, m_frame.window);
            if (opened.window == 0 &&
                !ScreenShows(DisplayName(), "tvl_cpl_by_hand_menu.png", 0,
                             [&](const ScreenShot& shot) { return MenuOpenUnder(shot, titleX); }))
                opened = User().WaitForWindow(title, kWaitMs, m_frame.window);  // on its way
        }
        return opened;
    }

    struct Dialog {
        const char* name;
        const char* title;
        std::function<XUser::Found()> open;
    };
    // The panel's dialogs and a message box, each opened as a person opens it.
    std::vector<Dialog> Dialogs()
    {
        return {
            {"rename dialog", kRenameTitle,
             [this] {
                 User().Click(Left() + kListX + 30, RowY(0) + kRowHeight / 2, 2);
                 return User().WaitForWindow(kRenameTitle, kWaitMs);
             }},
            {"About", kAboutTitle, [this] { return ChooseFirstItem(kHelpX, kAboutTitle); }},
            // With a card chosen, Update Firmware first asks whether to go on.
            {"firmware question", kPanelTitle, [this] { return ChooseFirstItem(kToolsX, kPanelTitle); }},
        };
    }

    // The frame's pixels, row by row, as the user sees them now.
    std::vector<uint32_t> FramePixels()
    {
        return User().Pixels(m_frame.x, m_frame.y, m_frame.width, m_frame.height);
    }
    // Whether two colours are the same to the eye: a part drawn again alone may smooth an
    // edge a shade apart.
    static bool Alike(uint32_t a, uint32_t b)
    {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > 8)
                return false;
        return true;
    }
    // The share of the part of the frame that `over` covers (or covered) which shows the
    // frame's pixels `frame` now.
    double FrameShare(const std::vector<uint32_t>& frame, const XUser::Found& over)
    {
        const int left = std::max(over.x, m_frame.x), top = std::max(over.y, m_frame.y);
        const int right = std::min(over.x + over.width, m_frame.x + m_frame.width);
        const int bottom = std::min(over.y + over.height, m_frame.y + m_frame.height);
        const std::vector<uint32_t> now = User().Pixels(left, top, right - left, bottom - top);
        if (right <= left || bottom <= top || now.size() != static_cast<size_t>((right - left) * (bottom - top)))
            return 0.0;
        size_t same = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                same += Alike(now[static_cast<size_t>((y - top) * (right - left) + x - left)],
                              frame[static_cast<size_t>((y - m_frame.y) * m_frame.width + x - m_frame.x)]);
        return double(same) / double(now.size());
    }
    // Whether that part shows the frame again, all but a sliver: the page looks at the
    // driver once a second, and may for a moment still show a state a dialog's flow left
    // ("Download mode" where it shows "Running").
    bool FrameShowsAgain(const std::vector<uint32_t>& frame, const XUser::Found& over)
    {
        return FrameShare(frame, over) > 0.99;
    }

    // The window titled `title` other than the frame, now.
    XUser::Found Shown(const std::string& title) { return User().WaitForWindow(title, 0, m_frame.window); }
    bool Gone(const std::string& title)
    {
        return Eventually([&] { return Shown(title).window == 0; });
    }
    // Whether `done` holds within the wait.
    static bool Eventually(const std::function<bool()>& done) { return WaitUntil(done, kWaitMs); }
    bool FocusReaches(Window window)
    {
        return Eventually([&] { return User().HasFocus(window); });
    }

    // What the simulated driver keeps of the cards (empty before anything was set).
    std::string DriverState() const
    {
        std::ifstream in(m_folder + "/state/tvl_cpl/simdriver.state");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

};

// A click on a row, and Up and Down while the list has the keys, show the chosen card at
// the next frame, not at the toolkit's next drawing beat (a second apart). Each step comes
// as soon as the one before shows: a panel that drew only at its beat showed each a beat
// after the one before, where load slows some steps of a panel that draws at once.
TEST_F(PanelByHand, ChosenCardShowsAtTheNextFrame)
{
    // Nine tenths of a drawing beat from one step's drawing to the next's (Since), the
    // fastest of four.
    constexpr long kBoundMs = 900;
    ASSERT_NO_FATAL_FAILURE(StartPanel());
    struct Step {
        const char* name;
        std::function<void()> act;
        int row;
    } const steps[] = {
        {"click on the second row", [&] { User().Click(Left() + kListX + 30, RowY(1) + kRowHeight / 2); }, 1},
        {"click on the first row", [&] { User().Click(Left() + kListX + 30, RowY(0) + kRowHeight / 2); }, 0},
        {"Down", [&] { User().Key(XK_Down); }, 1},
        {"Up", [&] { User().Key(XK_Up); }, 0},
        {"Down again", [&] { User().Key(XK_Down); }, 1},
    };
    // The list has the keys from the start, so the first click is not drawn for the focus.
    ASSERT_TRUE(User().Focus(m_frame.window));
    std::optional<Looks> before;
    long fastest = std::numeric_limits<long>::max();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        Looks looks;
        ASSERT_TRUE(LookUntil([&] { return LitRow() == step.row; }, kWaitMs, looks))
            << "the screen never showed row " << step.row << " chosen (shows " << LitRow() << ")";
        if (before)
            fastest = std::min(fastest, Since(*before, looks));
        before = looks;
    }
    EXPECT_LT(fastest, kBoundMs) << "each step showed a beat after the one before";
}

// While a dialog or message box is open, the window below takes no click, no menu and no
// close request: a click on a sync mode, a double click on a card and a click on the menu
// bar change nothing and open nothing, and a window manager's close request (which hides
// the frame into the notification area when no dialog is open) leaves the frame on the
// screen, as the platform's dialogs hold their owner's close box; the dialog keeps the
// keys, and one Escape closes it.
TEST_F(PanelByHand, OpenDialogHoldsTheWholeWindowBelow)
{
    StandInTray tray(DisplayName(), true);
    ASSERT_TRUE(tray.Usable());
    User().PrepareCloseRequests();
    ASSERT_NO_FATAL_FAILURE(StartPanel());
    ASSERT_TRUE(User().Focus(m_frame.window));
    for (const Dialog& dialog : Dialogs()) {
        SCOPED_TRACE(dialog.name);
        const XUser::Found open = dialog.open();
        ASSERT_NE(open.window, 0u) << m_panel->Output();
        ASSERT_TRUE(FocusReaches(open.window)) << "the dialog takes the keys";

        User().Click(Left() + kExternalLeft + 30, Top() + kRadioTop + kRadioHeight / 2);
        User().Click(Left() + kListX + 30, RowY(1) + kRowHeight / 2, 2);
        User().Click(Left() + kToolsX, m_frame.y + kMenuBarHeight / 2);
        // Sent as a window manager sends it: it reaches the panel before the key, so the
        // frame's fate is known once the dialog has gone.
        User().RequestClose(m_frame.window);
        User().Key(XK_Escape);
        ASSERT_TRUE(Gone(dialog.title)) << "one Escape closes the dialog";
        EXPECT_TRUE(User().Viewable(m_frame.window)) << "the close request took the frame off the screen";
        for (const char* title : {kRenameTitle, kAboutTitle, kPanelTitle})
            EXPECT_EQ(Shown(title).window, 0u) << "a window \"" << title << "\" opened below the dialog";
        EXPECT_TRUE(ScreenShows(DisplayName(), "tvl_cpl_by_hand_held.png", 0, [&](const ScreenShot& shot) {
            return !MenuOpenUnder(shot, kToolsX);
        })) << "the Tools menu opened";
        EXPECT_TRUE(Eventually([&] { return InternalShowsChecked(); })) << "the sync mode changed on the screen";
        EXPECT_EQ(DriverState().find("external"), std::string::npos) << DriverState();
    }
}

// Each dialog tells the desktop which window it belongs to and its name, as the frame
// does; when it ends by a key, the keys go back to the frame, where the next key moves the
// chosen card.
TEST_F(PanelByHand, DialogsNameTheirOwnerAndGiveTheKeysBack)
{
    ASSERT_NO_FATAL_FAILURE(StartPanel());
    EXPECT_EQ(User().TextProperty(m_frame.window, "_NET_WM_NAME"), kPanelTitle);
    ASSERT_TRUE(User().Focus(m_frame.window));
    User().Click(Left() + kListX + 30, RowY(0) + kRowHeight / 2);
    ASSERT_GE(WaitForLitRow(0), 0);
    for (const Dialog& dialog : Dialogs()) {
        SCOPED_TRACE(dialog.name);
        const XUser::Found open = dialog.open();
        ASSERT_NE(open.window, 0u) << m_panel->Output();
        EXPECT_EQ(User().TransientFor(open.window), m_frame.window);
        EXPECT_EQ(User().TextProperty(open.window, "_NET_WM_NAME"), dialog.title);
        ASSERT_TRUE(FocusReaches(open.window)) << "the dialog takes the keys";
        User().Key(XK_Escape);
        ASSERT_TRUE(Gone(dialog.title));
        ASSERT_TRUE(FocusReaches(m_frame.window)) << "the keys went elsewhere";
        int row = -1;
        ASSERT_TRUE(Eventually([&] { return (row = LitRow()) >= 0; })) << "the list is drawn again, one card lit";
        User().Key(row == 0 ? XK_Down : XK_Up);
        EXPECT_GE(WaitForLitRow(1 - row), 0) << "the key after the dialog did not reach the list";
    }
}

// What a closed dialog or box, or another program's window, leaves uncovered of the frame
// shows the frame's own pixels again, and at the next frame, not at the toolkit's next
// drawing beat (a second apart). How long a dialog's part takes is the panel's handling of
// the closing key and its drawing of the whole frame, which takes the keys back: on a
// loaded machine that alone may take as long as a beat, so no bound on it tells the two
// apart. Two parts uncovered one right after the other do: a drawing that waits for the
// beat comes a whole beat after the drawing before it, so the second part, uncovered as
// soon as the first shows drawn, then showed stale for a beat; drawn at the next frame it
// shows as soon as the panel has read the X server's word of it and drawn that part alone.
TEST_F(PanelByHand, UncoveredPartOfTheWindowIsDrawnAtTheNextFrame)
{
    // Nine tenths of a drawing beat from the first part's drawing to the second's (Since),
    // the fastest of three times.
    constexpr long kBoundMs = 900;
    ASSERT_NO_FATAL_FAILURE(StartPanel());
    ASSERT_TRUE(User().Focus(m_frame.window));
    // A card chosen, as each dialog leaves it, and the streaming state written once the page
    // has looked at the driver: the frame at rest, as it looks after each.
    User().Click(Left() + kListX + 30, RowY(0) + kRowHeight / 2);
    ASSERT_GE(WaitForLitRow(0), 0);
    ASSERT_TRUE(Eventually([&] {
        const std::vector<uint32_t> state = User().Pixels(Left() + kStateX, Top() + kStateY, 60, 12);
        return std::any_of(state.begin(), state.end(), [](uint32_t p) { return p < 0x505050; });
    })) << "the page never showed the streaming state";
    const std::vector<uint32_t> frame = FramePixels();

    std::vector<Dialog> dialogs = Dialogs();
    dialogs.push_back({"firmware file dialog", kChooserTitle, [this] {
                           const XUser::Found question = ChooseFirstItem(kToolsX, kPanelTitle);
                           if (question.window == 0 || !FocusReaches(question.window))
                               return XUser::Found{};
                           User().Key(XK_Return);  // Yes
                           return User().WaitForWindow(kChooserTitle, kWaitMs, m_frame.window);
                       }});
    for (const Dialog& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        const XUser::Found open = dialog.open();
        ASSERT_NE(open.window, 0u) << m_panel->Output();
        ASSERT_TRUE(FocusReaches(open.window));
        ASSERT_TRUE(Eventually([&] { return FrameShare(frame, open) < 0.99; })) << "the dialog is drawn";
        User().Key(XK_Escape);
        // Wholly, once the page has looked at the driver again after a firmware flow.
        ASSERT_TRUE(Eventually([&] { return FrameShare(frame, open) == 1.0; }))
            << "the part never showed the frame again";
        ASSERT_TRUE(Gone(dialog.title));
        ASSERT_TRUE(FocusReaches(m_frame.window));
    }

    // Windows of another program over two parts of the frame, closed one right after the
    // other, three times: a panel that draws only at its beat shows the second part stale
    // for a beat every time, where load may slow any one time.
    const XUser::Found first{0, m_frame.x + 40, m_frame.y + 60, 200, 150};
    const XUser::Found second{0, m_frame.x + 300, m_frame.y + 60, 200, 150};
    XUser other(DisplayName());
    long fastest = std::numeric_limits<long>::max();
    for (int time = 0; time < 3; ++time) {
        SCOPED_TRACE("another program's windows, time " + std::to_string(time));
        const Window firstCover = other.Cover(first.x, first.y, first.width, first.height);
        const Window secondCover = other.Cover(second.x, second.y, second.width, second.height);
        ASSERT_TRUE(Eventually([&] { return FrameShare(frame, first) < 0.99 && FrameShare(frame, second) < 0.99; }))
            << "the windows are shown";
        other.Uncover(firstCover);
        Looks firstLooks, secondLooks;
        ASSERT_TRUE(LookUntil([&] { return FrameShowsAgain(frame, first); }, kWaitMs, firstLooks))
            << "the first part stayed covered";
        other.Uncover(secondCover);
        ASSERT_TRUE(LookUntil([&] { return FrameShowsAgain(frame, second); }, kWaitMs, secondLooks))
            << "the second part stayed covered";
        fastest = std::min(fastest, Since(firstLooks, secondLooks));
        ASSERT_TRUE(Eventually([&] { return FrameShare(frame, first) == 1.0 && FrameShare(frame, second) == 1.0; }));
    }
    EXPECT_LT(fastest, kBoundMs) << "the second part showed the other window for so long every time";
}

// The menu bar from the keyboard: Alt and a menu's letter open that menu with its first
// item lit, F10 lights the first title, the arrows move along the bar and through a menu,
// Return chooses and Escape steps back out.
TEST_F(PanelByHand, MenuBarAnswersAltLettersAndF10)
{
    ASSERT_NO_FATAL_FAILURE(StartPanel());
    ASSERT_TRUE(User().Focus(m_frame.window));

    User().Chord(XK_Alt_L, XK_t);
    ASSERT_TRUE(MenuShowsOpen(kToolsX, true)) << "Alt+T opens Tools";
    User().Key(XK_Escape);
    ASSERT_TRUE(MenuShowsOpen(kToolsX, false)) << "Escape closes it";
    User().Key(XK_Escape);

    User().Chord(XK_Alt_L, XK_h);
    ASSERT_TRUE(MenuShowsOpen(kHelpX, true)) << "Alt+H opens Help";
    User().Key(XK_Return);
    ASSERT_NE(User().WaitForWindow(kAboutTitle, kWaitMs).window, 0u) << "Return chose its first item";
    User().Key(XK_Escape);
    ASSERT_TRUE(Gone(kAboutTitle));

    User().Chord(XK_Alt_L, XK_t);
    ASSERT_TRUE(MenuShowsOpen(kToolsX, true));
    User().Key(XK_Right);
    ASSERT_TRUE(MenuShowsOpen(kHelpX, true)) << "Right moves to the next menu";
    User().Key(XK_Escape);
    ASSERT_TRUE(MenuShowsOpen(kHelpX, false));
    User().Key(XK_Escape);

    ASSERT_TRUE(FocusReaches(m_frame.window));
    User().Key(XK_F10);
    User().Key(XK_Right);
    User().Key(XK_Down);
    ASSERT_TRUE(MenuShowsOpen(kHelpX, true)) << "F10, Right and Down open Help";
    User().Key(XK_Return);
    ASSERT_NE(User().WaitForWindow(kAboutTitle, kWaitMs).window, 0u) << m_panel->Output();
    User().Key(XK_Escape);
    ASSERT_TRUE(Gone(kAboutTitle));

    // F10 and Escape leave the bar: the next key is the page's again.
    ASSERT_TRUE(FocusReaches(m_frame.window));
    User().Click(Left() + kListX + 30, RowY(0) + kRowHeight / 2);
    ASSERT_GE(WaitForLitRow(0), 0);
    User().Key(XK_F10);
    User().Key(XK_Escape);
    User().Key(XK_Down);
    EXPECT_GE(WaitForLitRow(1), 0) << "Down after F10 and Escape did not reach the list";
}

// The panel under a window manager of the test's display, started before the panel as a
// desktop's is.
class PanelUnderWindowManager : public PanelByHand {
protected:
    void SetUp() override
    {
        PanelByHand::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartWindowManager();
    }
    void TearDown() override
    {
        PanelByHand::TearDown();
        m_manager.reset();
    }

    // Starts openbox on the test's display and waits until it has taken the screen.
    void StartWindowManager()
    {
        ASSERT_TRUE(WindowManager::Available()) << "openbox is not installed (scripts/install-deps.sh installs it)";
        m_manager = std::make_unique<WindowManager>(DisplayName(), m_folder, User(), kWaitMs);
        ASSERT_TRUE(m_manager->Ready()) << m_manager->Output();
    }

    // As the manager keeps `window`: shown, or minimised.
    bool Shows(Window window) { return User().ManagerShows(window); }
    bool Minimised(Window window) { return User().ManagerMinimised(window); }
    // What the panel itself makes of its window, asked at the window's door.
    bool PanelThinksMinimised()
    {
        const HWND window = FindWindowA(nullptr, kPanelTitle);
        return window != nullptr && IsIconic(window);
    }
    // Gives `window` back, as a task bar does when the user picks it.
    void Restore(Window window) { User().AskWindowManager(window, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0}); }
    bool CaughtUp() { return User().WindowManagerCaughtUp(kWaitMs); }
    bool Over(const XUser::Found& dialog) const
    {
        return dialog.x >= m_frame.x && dialog.y >= m_frame.y && dialog.x + dialog.width <= m_frame.x + m_frame.width &&
               dialog.y + dialog.height <= m_frame.y + m_frame.height;
    }

    // How the user has the manager close the frame: its close button (the close request,
    // sent as the manager sends it), Alt+F4 (openbox's binding, on the window it gave the
    // keys), or a task bar's close, which openbox carries out as its own close.
    enum class CloseBy { Button, AltF4, TaskBar };
    // Puts the frame away with the manager's close, and waits until the manager shows it
    // minimised, as the panel's close box leaves it where no notification area holds its
    // icon; false, at once, when the panel has ended instead.
    bool CloseMinimises(CloseBy by)
    {
        const Window frame = m_frame.window;
        switch (by) {
        case CloseBy::Button: User().RequestClose(frame); break;
        case CloseBy::AltF4:
            if (!FocusReaches(frame))
                return false;
            User().Chord(XK_Alt_L, XK_F4);
            break;
        case CloseBy::TaskBar: User().AskWindowManager(frame, "_NET_CLOSE_WINDOW", {CurrentTime, 2}); break;
        }
        return Eventually([&] { return Minimised(frame) || !m_panel->Running(); }) && Minimised(frame);
    }
    // Opens About from the Help menu and closes it again: what went wrong, or nothing when
    // it opened over the frame and closed.
    std::string AboutOpensOverTheFrame()
    {
        if (!FocusReaches(m_frame.window))
            return "the frame never had the keys";
        const XUser::Found about = ChooseFirstItem(kHelpX, kAboutTitle);
        if (about.window == 0)
            return "About did not open";
        const bool over = Over(about);
        User().Key(XK_Escape);
        if (!Gone(kAboutTitle))
            return "Escape left About open";
        if (!over)
            return "About opened at " + std::to_string(about.x) + "," + std::to_string(about.y) + ", the frame is at " +
                   std::to_string(m_frame.x) + "," + std::to_string(m_frame.y);
        return {};
    }

    std::unique_ptr<WindowManager> m_manager;
};

// One run of the panel: the frame says its fixed size, so the manager offers neither
// maximising nor sizing, and its status bar draws no size grip; the panel's idea of its
// minimised window follows what the manager does; the manager's close request to the frame
// minimises it (no notification area holds its icon), and a dialog opened once the manager
// has given it back opens over it; while a dialog is up, the dialog says it is modal, the
// frame offers no minimising, and a close request to the frame leaves both on the screen.
TEST_F(PanelUnderWindowManager, WindowsDoWhatTheyOfferAndTheModelFollowsTheManager)
{
    ASSERT_NO_FATAL_FAILURE(StartPanel());
    const Window frame = m_frame.window;
    auto has = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    auto offersMinimising = [&] {
        const std::vector<long> motif = User().Numbers(frame, "_MOTIF_WM_HINTS");
        return motif.size() >= 2 && (motif[0] & 1) != 0 && (motif[1] & 8) != 0;
    };
    {
        SCOPED_TRACE("a fixed size");
        const std::vector<long> hints = User().Numbers(frame, "WM_NORMAL_HINTS");
        ASSERT_GE(hints.size(), 9u);
        EXPECT_EQ(hints[0] & (PMinSize | PMaxSize), PMinSize | PMaxSize);
        EXPECT_EQ(std::vector<long>(hints.begin() + 5, hints.begin() + 9),
                  (std::vector<long>{m_frame.width, m_frame.height, m_frame.width, m_frame.height}));
        EXPECT_TRUE(Eventually([&] {
            const std::vector<std::string> actions = User().AtomsProperty(frame, "_NET_WM_ALLOWED_ACTIONS");
            return has(actions, "_NET_WM_ACTION_MINIMIZE") && has(actions, "_NET_WM_ACTION_CLOSE") &&
                   !has(actions, "_NET_WM_ACTION_MAXIMIZE_HORZ") && !has(actions, "_NET_WM_ACTION_MAXIMIZE_VERT") &&
                   !has(actions, "_NET_WM_ACTION_RESIZE");
        })) << "the manager offers maximising or sizing";
        EXPECT_TRUE(offersMinimising());
        const std::vector<uint32_t> corner =
            User().Pixels(m_frame.x + m_frame.width - 14, m_frame.y + m_frame.height - 14, 14, 14);
        EXPECT_EQ(std::count(corner.begin(), corner.end(), 0x828790u), 0) << "a size grip is drawn";
    }
    {
        SCOPED_TRACE("minimised and given back by the manager");
        User().AskWindowManager(frame, "WM_CHANGE_STATE", {IconicState});
        ASSERT_TRUE(Eventually([&] { return Minimised(frame); }));
        EXPECT_TRUE(Eventually([&] { return PanelThinksMinimised(); }));
        Restore(frame);
        ASSERT_TRUE(Eventually([&] { return Shows(frame); }));
        EXPECT_TRUE(Eventually([&] { return !PanelThinksMinimised(); }));
    }
    {
        SCOPED_TRACE("closed, given back, then a dialog");
        User().AskWindowManager(frame, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
        ASSERT_TRUE(Eventually([&] { return Minimised(frame); })) << "the close request did not minimise";
        Restore(frame);
        ASSERT_TRUE(Eventually([&] { return Shows(frame); }));
        ASSERT_TRUE(User().Focus(frame));
        const XUser::Found about = ChooseFirstItem(kHelpX, kAboutTitle);
        ASSERT_NE(about.window, 0u) << m_panel->Output();
        ASSERT_TRUE(CaughtUp());
        EXPECT_TRUE(Shows(frame)) << "the frame was minimised again";
        EXPECT_TRUE(Over(about)) << "About opened at " << about.x << "," << about.y;
        User().Key(XK_Escape);
        ASSERT_TRUE(Gone(kAboutTitle));
    }
    for (const Dialog& dialog : Dialogs()) {
        SCOPED_TRACE(dialog.name);
        ASSERT_TRUE(FocusReaches(frame));
        const XUser::Found open = dialog.open();
        ASSERT_NE(open.window, 0u) << m_panel->Output();
        ASSERT_TRUE(FocusReaches(open.window));
        EXPECT_TRUE(has(User().AtomsProperty(open.window, "_NET_WM_STATE"), "_NET_WM_STATE_MODAL"));
        EXPECT_EQ(User().AtomsProperty(open.window, "_NET_WM_WINDOW_TYPE"),
                  std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"});
        EXPECT_FALSE(offersMinimising()) << "the held frame offers minimising";
        // Sent as the manager sends it, so that it reaches the panel before the key.
        User().RequestClose(frame);
        User().Key(XK_Escape);
        ASSERT_TRUE(Gone(dialog.title));
        ASSERT_TRUE(CaughtUp());
        EXPECT_TRUE(Shows(frame)) << "the close request minimised the frame";
        EXPECT_FALSE(PanelThinksMinimised());
        EXPECT_TRUE(Eventually([&] { return offersMinimising(); }));
    }
}

// Minimised by the manager (as by its frame's minimise button), which the panel follows, and
// given back (as by a task bar or Alt+Tab), again and again, the frame does each time what a
// shown frame does, however soon it is used: the manager's close request, from its close button or Alt+F4,
// puts it away (minimised, as no notification area holds its icon), and About opens over
// it. The manager's word that the frame is back may reach the panel after the close
// request; and openbox says it in two properties a moment apart, the second of which may
// come in while the panel asks the X server about the first.
TEST_F(PanelUnderWindowManager, FrameGivenBackClosesAndHoldsItsDialogsEveryTime)
{
    ASSERT_NO_FATAL_FAILURE(StartPanel());
    const Window frame = m_frame.window;
    for (int turn = 0; turn < 10; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        // Minimised once it has the keys again after About, as a person sees it active: the
        // panel asks the manager to activate it until then, which would give it back.
        ASSERT_TRUE(FocusReaches(frame));
        User().AskWindowManager(frame, "WM_CHANGE_STATE", {IconicState});
        ASSERT_TRUE(Eventually([&] { return Minimised(frame) && PanelThinksMinimised(); }))
            << "minimised: by the manager " << Minimised(frame) << ", by the panel " << PanelThinksMinimised()
            << m_panel->Output();
        Restore(frame);
        ASSERT_TRUE(Eventually([&] { return Shows(frame); }));
        ASSERT_TRUE(CloseMinimises(turn % 2 == 1 ? CloseBy::AltF4 : CloseBy::Button))
            << "the close request did nothing" << m_panel->Output();
        Restore(frame);
        ASSERT_TRUE(Eventually([&] { return Shows(frame); }));
        ASSERT_EQ(AboutOpensOverTheFrame(), "") << m_panel->Output();
    }
}

// The panel as the first program on a fresh display, and the window manager started once
// the frame shows, as a session that brings its manager up late, or restarts it, does: no
// program has made the manager's names when the panel's toolkit connects.
class PanelBeforeWindowManager : public PanelUnderWindowManager {
protected:
    // The display alone: the case starts the manager.
    void SetUp() override { PanelByHand::SetUp(); }
};

// The frame names the manager's protocols however the display was started, and takes them:
// Alt+F4 and a task bar's close put it away (minimised, as no notification area holds its
// icon) and the panel runs on. A window that names no close request is killed by openbox's
// close, and the panel ended with status 1.
TEST_F(PanelBeforeWindowManager, ManagersCloseMinimisesThePanelItFoundRunning)
{
    for (const char* name : {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE"})
        ASSERT_FALSE(User().AtomExists(name)) << name << " was made before the panel started";
    ASSERT_NO_FATAL_FAILURE(StartPanel());
    ASSERT_NO_FATAL_FAILURE(StartWindowManager());
    const Window frame = m_frame.window;
    const struct {
        const char* name;
        CloseBy by;
    } cases[] = {{"Alt+F4", CloseBy::AltF4}, {"a task bar's close", CloseBy::TaskBar}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Picked from a task bar first, as a person makes it active: a manager that came up
        // after the window does not give it the keys, and the case before left it minimised.
        Restore(frame);
        ASSERT_TRUE(Eventually([&] { return Shows(frame) && User().HasFocus(frame); }))
            << "the manager did not give the frame the screen and the keys";
        const bool minimised = CloseMinimises(c.by);
        ASSERT_TRUE(m_panel->Running()) << "the close ended the panel with status " << m_panel->ExitCode()
                                        << m_panel->Output();
        ASSERT_TRUE(minimised) << "the close did not minimise the frame" << m_panel->Output();
    }
}

}  // namespace
