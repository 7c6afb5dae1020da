// The GUI application's own work: hot keys, its messages, the idle step's throttles, its
// start-up of styles and tooltips, and its diagnostics.

#include "gui/views/XGuiApp.h"

#include "gui/views/TemplateParser.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ViewTestApp.h"
#include "foundation/XClock.h"
#include "foundation/XLog.h"
#include "gui/views/TemplateParser.h"
#include "gui/views/XGuiHooks.h"
#include "gui/views/XQView.h"
#include "gui/views/XStyle.h"
#include "model/XCommand.h"
#include "runtime/XMessage.h"
#include "runtime/XMessagePort.h"
#include "tests/runtime/FileTestFolder.h"

namespace {

// A command that remembers the view each run was given.
class ViewCommand : public XCommand
{
public:
    // Registers itself under its name, the "Test" category and an optional hot key, so messages
    // naming it reach Execute.
    explicit ViewCommand(char const* name, char const* hotKey = "")
    {
        Register(XString(name), XString("Test"), XString(hotKey));
    }
    void Execute(XMessage* message) override
    {
        // The view starts as null, so a message without "pView" records null. The test below
        // relies on that.
        void* view = nullptr;
        message->FindPointer("pView", &view);
        views.push_back(view);
    }
    XString GetTitle() override { return XString("View command"); }
    bool CanDo(XMessage*) override { return true; }

    // One entry for each run, in order, holding the view that run was given.
    std::vector<void*> views;
};

class GuiApplication : public ViewCachesTest
{
protected:
    void SetUp() override
    {
        ViewCachesTest::SetUp();
        // Hooks set by an earlier case would otherwise still answer the idle step's questions.
        ResetGuiHooks();
        TestApp().refuseQuit = false;
        // What earlier cases left on the application's port (a repeating timer's last pulse
        // posted before it was removed) is not this case's to see.
        XMessage left;
        // Reads with no wait until nothing is left. A failed read also ends the loop, so it can't
        // spin on a message it can't take.
        while (XMsgPort::CountWaiting(TestApp().GetMsgPort()) > 0
               && left.ReadPort(TestApp().GetMsgPort(), 0) == kXNoErr) {
        }
    }
    void TearDown() override
    {
        // The main window is cleared before the caches so that a window a case destroyed is not
        // left as the application's main window.
        TestApp().SetMainWindow(nullptr);
        ResetGuiHooks();
        ViewCachesTest::TearDown();
    }

    void Turn() { TestApp().LoopIteration(false); }
};

} // namespace

TEST(HotKeyText, NamesModifiersInAFixedOrderThenTheKey)
{
    struct Case
    {
        unsigned char key;
        uint32_t mods;
        char const* text;
    } const cases[] = {
        {0, 63, ""},
        {'q', 12 | 3, "Ctrl+Shift+q"},
        {'x', 48 | 3, "Alt+Shift+x"},
        {'a', 4, "Ctrl+a"},
        {'a', 16, "Alt+a"},
        {127, 0, "DEL"},
        {5, 12, "Ctrl+INS"},
        {28, 0, "Left"},
        {29, 0, "Right"},
        {30, 1, "Shift+Up"},
        {31, 0, "Down"},
        {'7', 0, "7"},
    };
    // Key 0 gives no text whatever the modifiers. Codes 28 to 31 name the arrows, 127 is DEL and 5
    // is INS. Shift always comes after Ctrl or Alt.
    for (Case const& c : cases)
        EXPECT_STREQ(c.text, BuildHotKeyStr(c.key, KeyModifier{c.mods}).CStr()) << int(c.key) << " " << c.mods;
}

TEST_F(GuiApplication, HotKeyPostsItsCommandAndOtherKeysPostNothing)
{
    ViewCommand command("hotkeytest", "Ctrl+h");
    // KeyDown returns true only for a key bound to a command. An unbound key posts nothing to the
    // port.
    EXPECT_FALSE(TestApp().KeyDown('j', KeyModifier{KeyModifier::kControlMask}));
    EXPECT_FALSE(XMsgPort::HasMessages(TestApp().GetMsgPort())); // nothing posted
    EXPECT_TRUE(TestApp().KeyDown('h', KeyModifier{KeyModifier::kControlMask}));
    // A bound key only posts its command, which runs on a later turn of the loop.
    EXPECT_TRUE(command.views.empty()); // runs when the looper gets to it
    Turn();
    EXPECT_EQ(1u, command.views.size());
}

TEST_F(GuiApplication, RunCommandGetsTheMainWindowUnlessItNamesAView)
{
    ViewCommand command("viewtest");
    XQView window;
    XQView other;
    // Sends a run-command message straight to the application and adds "pView" only when a view is
    // given.
    auto run = [&](XQView* given) {
        XMessage message(kXMsgRunCommand);
        message.AddString("commandname", "viewtest");
        if (given != nullptr)
            message.AddPointer("pView", given);
        TestApp().ReceiveMessage(&message);
    };
    run(nullptr);
    TestApp().SetMainWindow(&window);
    run(nullptr);
    run(&other);
    // With no main window, the command gets null. Once a main window is set it gets that window,
    // and a view named in the message takes precedence over the main window.
    EXPECT_EQ((std::vector<void*>{nullptr, &window, &other}), command.views);
}

TEST_F(GuiApplication, RefusedQuitRequestIsConsumedAndChangesNothing)
{
    TestApp().refuseQuit = true;
    XQView window;
    window.Show();
    TestApp().SetMainWindow(&window);
    // Both quit-request codes must leave the window shown, the exiting flag down and no stop
    // message sent to the toolkit.
    for (unsigned int code : {kXMsgQuitRequest, kXMsgQuitRequestAlt}) {
        XMessage quit(code);
        TestApp().ReceiveMessage(&quit);
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(IsExiting());
        EXPECT_FALSE(juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    }
}

TEST_F(GuiApplication, DeleteWindowMessageHidesAndDeletesTheNamedWindow)
{
    struct Window : XQView
    {
        explicit Window(std::vector<std::string>& log) : log(log) {}
        ~Window() override { log.push_back("deleted"); }
        void Hide() override
        {
            log.push_back("hidden");
            XQView::Hide();
        }
        std::vector<std::string>& log;
    };
    std::vector<std::string> log;
    // A delete-window message without "_window" must be ignored without harm.
    XMessage nothing(kXMsgDeleteWindow);
    TestApp().ReceiveMessage(&nothing);

    XMessage remove(kXMsgDeleteWindow);
    remove.AddPointer("_window", static_cast<XQView*>(new Window(log)));
    TestApp().ReceiveMessage(&remove);
    // The named window is hidden before it is deleted, and both happen within ReceiveMessage.
    EXPECT_EQ((std::vector<std::string>{"hidden", "deleted"}), log);
}

TEST_F(GuiApplication, WindowListKeepsWindowsOnTheApplicationsLooper)
{
    XQView window;
    TestApp().AddWindow(&window);
    EXPECT_EQ(1, TestApp().CountWindows());
    EXPECT_EQ(&window, TestApp().GetWindow(0));
    EXPECT_EQ(nullptr, TestApp().GetWindow(1));
    // A listed window runs on the application's looper, and removing it clears that looper.
    EXPECT_EQ(&TestApp(), window.GetLooper());
    TestApp().RemoveWindow(&window);
    EXPECT_EQ(0, TestApp().CountWindows());
    EXPECT_EQ(nullptr, window.GetLooper());
}

TEST_F(GuiApplication, DestroyedWindowIsNeitherMainWindowNorListed)
{
    auto* window = new XQView;
    TestApp().SetMainWindow(window);
    TestApp().AddWindow(window);
    // Destroying a window must clear it as the main window and take it off the list, with no call
    // from the test.
    delete window;
    EXPECT_EQ(nullptr, TestApp().GetMainWindow());
    EXPECT_EQ(0, TestApp().CountWindows());
}

TEST_F(GuiApplication, AutomationRefreshRunsAtMostOnceEvery100TicksAcrossAWrap)
{
    // Static so the hook's lambda, which captures nothing, can count into it. It is set to zero
    // again on each run.
    static int refreshes = 0;
    refreshes = 0;
    GetGuiHooks().idleAutomationUpdates = [] { ++refreshes; };
    // Ticks are a 60 Hz count times 17; start about 300 ticks before the 32-bit count wraps.
    uint64_t const sixtieths = (0xFFFFFFFFull - 300u) / 17u;
    XManualClock clock(sixtieths * 50000000ull / 3u + 1u);
    XScopedClock useClock(&clock);

    TestApp().Idle();
    // 200 ms is 12 sixtieths, or 204 ticks, well past the 100-tick spacing.
    clock.AdvanceMilliseconds(200);
    TestApp().Idle(); // more than 100 ticks since any earlier refresh
    int const counted = refreshes;
    ASSERT_GE(counted, 1);
    TestApp().Idle();
    EXPECT_EQ(counted, refreshes);
    // 60 ms adds 3 whole sixtieths, or 51 ticks, too few for another refresh.
    clock.AdvanceMilliseconds(60);
    TestApp().Idle();
    EXPECT_EQ(counted, refreshes);
    clock.AdvanceMilliseconds(60); // 119 ticks on, past the wrap
    ASSERT_LT(XGetTicks(), 0x1000u);
    TestApp().Idle();
    // The refresh happens although the raw tick count is now below the value at the previous
    // refresh, so the spacing is measured across the wrap.
    EXPECT_EQ(counted + 1, refreshes);
}

TEST_F(GuiApplication, WaitingControlsScheduleTheNextRefresh)
{
    static bool pending = false;
    GetGuiHooks().automationPending = [] { return pending; };
    // Cleared so a change to the preferences can't be what makes the application report work.
    TestApp().SetPrefsChanged(false);
    XManualClock clock(7000000000ull);
    XScopedClock useClock(&clock);
    clock.AdvanceMilliseconds(200);
    TestApp().Idle(); // refreshes now
    pending = true;
    // With automation pending just after a refresh, the wait is what is left of the 100-tick
    // spacing. It must be more than zero and at most 101.
    uint32_t const waiting = TestApp().TicksUntilNextWork();
    EXPECT_GT(waiting, 0u);
    EXPECT_LE(waiting, 101u);
    clock.AdvanceMilliseconds(120);
    // 120 ms is 7 sixtieths, or 119 ticks, past the spacing, so work is due now.
    EXPECT_EQ(0u, TestApp().TicksUntilNextWork());
    pending = false;
}

TEST_F(GuiApplication, StartUpInstallsTheBaseStyleTooltipsAndMessageNames)
{
    // Start-up makes one base style the global style and also the toolkit's default look-and-feel,
    // and it creates a tooltip window that is not opaque.
    EXPECT_TRUE(TestApp().InitInstance());
    XStyle* base = XGuiApp::GetDefaultBaseStyle();
    ASSERT_NE(nullptr, base);
    EXPECT_EQ(base, XStyle::GetGlobalStyle());
    EXPECT_EQ(static_cast<juce::LookAndFeel*>(base), &juce::LookAndFeel::getDefaultLookAndFeel());
    ASSERT_NE(nullptr, XGuiApp::GetTooltipWindow());
    EXPECT_FALSE(XGuiApp::GetTooltipWindow()->isOpaque());
    int32_t code = 0;
    // Start-up also registers message names, so their codes can be found by name.
    EXPECT_TRUE(FindAnswerLexValue("X_TOGGLE_FULLSCREEN", code));
    EXPECT_EQ(10000025, code);
    EXPECT_TRUE(FindAnswerLexValue("X_CLOSE_REQUESTED", code));
    EXPECT_EQ(10000006, code);
}

TEST_F(GuiApplication, DiagnosticsNameLoopPhasesAndLogExceptionsByFileName)
{
    struct Case
    {
        int32_t phase;
        char const* name;
    } const cases[] = {{0, "None"}, {1, "Starting"}, {2, "Timers"}, {3, "Msgs"}, {4, "Idle"}, {5, "None"}};
    // Phase numbers outside 1 to 4 read as "None", the same as 0.
    for (Case const& c : cases)
        EXPECT_STREQ(c.name, XGuiApp::GetLoopStateStr(c.phase));

    TempFolder folder;
    ILog* log = OpenLog(kFileLog, (folder / "log.txt").c_str(), true);
    SetActiveLog(log);
    std::runtime_error const error("boom");
    // Only the file's name is logged, without its folders.
    TestApp().unhandledException(&error, "/src/gui/views/XQView.cpp", 42);
    // A file name that contains format directives must come out literally, not be read as a
    // format.
    TestApp().unhandledException(nullptr, "%s%n.cpp", 7); // a name is never a format
    CloseLog(log);
    std::string const text = TempFolder::Read(folder / "log.txt");
    EXPECT_NE(std::string::npos, text.find("Exception in file: XQView.cpp, line: 42"));
    EXPECT_NE(std::string::npos, text.find("Exception in file: %s%n.cpp, line: 7"));
}

TEST_F(GuiApplication, DesktopRectanglesAreFixed)
{
    XRect preferred;
    EXPECT_EQ(kXNoErr, TestApp().GetPreferredDesktopRect(preferred));
    // Both rectangles are fixed values that do not depend on the display.
    EXPECT_EQ((XRect{0, 0, 600, 800}), preferred);
    XRect desktop;
    GetDesktopRect(desktop);
    EXPECT_EQ((XRect{0, 60, 1024, 768}), desktop);
}
