// Top-level windows without a display: style words, the window list, saved positions and
// their way back onto a screen, close routes, keys and hot keys, the developer keys and
// the XML window file, a drawn frame's content and title-bar buttons, and how such a
// window looks; on a display, the title every window carries for the desktop.

#include "gui/views/XQPopupWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ResourceFolder.h"
#include "TestImages.h"
#include "ViewTestApp.h"
#include "gui/views/JUCECanvas.h"
#include "gui/views/XColorDictionary.h"
#include "gui/views/XDesktop.h"
#include "gui/views/XGuiHooks.h"
#include "gui/views/XImage.h"
#include "gui/views/XNativeWindow.h"
#include "gui/views/XQMonitorWindow.h"
#include "gui/views/XQSplashScreen.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStyle.h"
#include "model/XCommand.h"
#include "runtime/XMessage.h"
#include "runtime/XMessagePort.h"
#include "runtime/XSettings.h"
#include "tests/runtime/FileTestFolder.h"

// Defined with the native window tests, where the X headers are (so both are built together).
std::string NativeTextProperty(juce::Component& window, char const* name);

namespace {

// The settings store of this program lives in a private folder: the first settings object
// of the process decides the file, so the folder is set before any test runs.
struct PrivateConfigFolder
{
    // A temporary folder that lasts for the whole process.
    TempFolder folder;
    // The last argument replaces any value already in the environment.
    PrivateConfigFolder() { setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1); }
};
// A namespace-scope object is built before main, so the variable is set before any test creates a
// settings object.
PrivateConfigFolder const gConfigFolder;

// Screens as a display would report them.
std::vector<XRect> gScreens;

class Windows : public ViewCachesTest
{
protected:
    void SetUp() override
    {
        // Each test starts with default hooks, one 1024x768 screen and the fixture's style.
        ViewCachesTest::SetUp();
        ResetGuiHooks();
        gScreens = {XRect(0, 0, 1024, 768)};
        // The source returns gScreens as it is at the time of asking, so a test that changes
        // gScreens changes the screens seen by the next window placed.
        XDesktop::SetScreenSource([] { return gScreens; });
        XStyle::SetGlobalStyle(&m_Style);
        TestApp().refuseQuit = true;
        // Messages left by earlier tests are read off so they don't count here.
        drainPort();
    }
    void TearDown() override
    {
        drainPort();
        // The main windows set in tests are their locals and are already destroyed here, so the
        // application's pointer is cleared.
        TestApp().SetMainWindow(nullptr);
        TestApp().refuseQuit = false;
        XQPopupWindow::SetUIFileChooser(nullptr);
        ResetGuiHooks();
        XStyle::SetGlobalStyle(nullptr);
        ViewCachesTest::TearDown();
    }

    // The codes of the messages posted to the application since the last call.
    static std::vector<unsigned int> drainPort()
    {
        std::vector<unsigned int> codes;
        XMessage message;
        // Reads with a zero timeout only while something is waiting, and stops at the first read
        // that fails.
        while (XMsgPort::CountWaiting(TestApp().GetMsgPort()) > 0
               && message.ReadPort(TestApp().GetMsgPort(), 0) == kXNoErr)
            codes.push_back(message.GetCode());
        return codes;
    }

    XStyle m_Style;
};

struct Saved
{
    // exists checks the "left" entry and hasRight the "right" one, so a save of the place alone
    // can be told apart from a save of place and size.
    bool exists;
    XRect rect;
    bool hasRight;
};

Saved savedPlace(char const* name)
{
    XSettings settings;
    settings.BeginGroup("windows");
    settings.BeginGroup(name);
    // Entries missing from the group read as 0.
    Saved saved{settings.EntryExists("left"), {}, settings.EntryExists("right")};
    saved.rect = XRect(settings.ReadEntryLong("left", 0), settings.ReadEntryLong("top", 0),
                       settings.ReadEntryLong("right", 0), settings.ReadEntryLong("bottom", 0));
    return saved;
}

// The store is the process's and keeps what earlier cases, and earlier runs of the same
// case, saved: a case that checks what a save leaves names its window as no run did before.
std::string freshName(char const* name)
{
    // The count lives for the whole process, so each call gives a new name, e.g. "Saved mixer 1"
    // and then "Saved mixer 2".
    static int runs = 0;
    return std::string(name) + " " + std::to_string(++runs);
}

void savePlace(char const* name, XRect const& rect)
{
    XSettings settings;
    settings.BeginGroup("windows");
    settings.BeginGroup(name);
    // Written the way savedPlace reads them, under windows/<name>.
    settings.WriteEntryLong("left", rect.left);
    settings.WriteEntryLong("top", rect.top);
    settings.WriteEntryLong("right", rect.right);
    settings.WriteEntryLong("bottom", rect.bottom);
}

XMessage styled(std::vector<char const*> const& styles)
{
    XMessage desc;
    // Each string becomes its own "style" entry. One entry may still hold several comma-separated
    // words.
    for (char const* style : styles)
        desc.AddString("style", style);
    return desc;
}

// A stand-in title-bar button, named for its kind.
XQView* namedButton(XWindowButtonKind kind, XQPopupWindow*)
{
    auto* button = new XQView;
    // Any kind that is not Close or Maximize is named "minimise".
    button->SetName(kind == XWindowButtonKind::Close ? "close" : kind == XWindowButtonKind::Maximize ? "maximise" : "minimise");
    return button;
}

class CountingCommand : public XCommand
{
public:
    // Registered under its name in the group "Test" with no key. Execute does nothing; the tests
    // look only at the run-command message posted for it.
    CountingCommand(char const* name) { Register(XString(name), XString("Test"), XString("")); }
    void Execute(XMessage*) override {}
    XString GetTitle() override { return XString("Counting"); }
    bool CanDo(XMessage*) override { return true; }
};

} // namespace

// ---- Description ----------------------------------------------------------------------------

TEST_F(Windows, StyleWordsSetTheirFlagsAndAnEmptyWordEndsAnEntry)
{
    struct Case
    {
        std::vector<char const*> styles;
        bool XWindowStyle::*flag;
        bool value;
    } const cases[] = {
        {{"noclose,NOZOOM"}, &XWindowStyle::hasClose, false},
        {{"noclose,NOZOOM"}, &XWindowStyle::hasZoom, false},
        {{"noclose,,nozoom"}, &XWindowStyle::hasZoom, true},
        {{"toolbar"}, &XWindowStyle::hasToolbar, true},
        {{"nohsize", "NoVSize"}, &XWindowStyle::canSizeV, false},
        {{"nosize"}, &XWindowStyle::canSize, false},
        {{"notitle,noframe"}, &XWindowStyle::hasFrame, false},
        {{"frontmost,backmost"}, &XWindowStyle::backmost, true},
        {{"modal,hideonclose"}, &XWindowStyle::hideOnClose, true},
        {{"fullscreen"}, &XWindowStyle::fullScreen, true},
        {{"centerOnParent"}, &XWindowStyle::centerOnParent, true},
        {{"nosavewindowpos"}, &XWindowStyle::saveWindowPos, false},
        {{"dualmonitor,dragdrop"}, &XWindowStyle::dragDrop, true},
        {{"shiny,noclose"}, &XWindowStyle::hasClose, false},
    };
    // Words match whatever their letter case. An unknown word such as "shiny" is passed over, and
    // the words after it still count. An empty word between commas ends the entry, so "nozoom"
    // after ",," is never read and zoom stays on.
    for (Case const& c : cases) {
        XQPopupWindow window;
        XMessage desc = styled(c.styles);
        window.ParseDesc(desc);
        EXPECT_EQ(c.value, window.GetWindowStyle().*c.flag) << c.styles[0];
    }

    XQPopupWindow titled;
    XMessage desc;
    desc.AddString("label", "Mixer");
    // A "saveWindowPos" boolean turns saving off, just as the "nosavewindowpos" word does.
    desc.AddBool("saveWindowPos", false);
    titled.ParseDesc(desc);
    EXPECT_STREQ("Mixer", titled.GetWindowTitle().CStr());
    EXPECT_FALSE(titled.GetWindowStyle().saveWindowPos);
}

TEST_F(Windows, WindowCentredOnItsParentIsCentredOverTheMainWindow)
{
    XQMainWindow main(XRect(100, 100, 500, 400), "Main");
    TestApp().SetMainWindow(&main);
    XQPopupWindow dialog;
    XMessage desc = styled({"centeronparent"});
    desc.AddRect("frame", XRect(0, 0, 200, 100));
    dialog.ParseDesc(desc);
    // The 200x100 dialog is centred over the 400x300 main window at 100,100: 100 + (400 - 200) / 2
    // = 200 across and 100 + (300 - 100) / 2 = 200 down.
    EXPECT_EQ(XRect(200, 200, 400, 300), dialog.GetFrame());
}

TEST_F(Windows, EveryWindowIsListedWhileItLives)
{
    int32_t const before = XQPopupWindow::CountPopupWindows();
    auto first = std::make_unique<XQPopupWindow>();
    first->SetName("Mixer");
    XQMainWindow second(XRect(0, 0, 10, 10), "x");
    second.SetName("Transport");
    // Main windows are counted too, and newer windows come later in the list, so the second window
    // is at index before + 1.
    EXPECT_EQ(before + 2, XQPopupWindow::CountPopupWindows());
    EXPECT_EQ(&second, XQPopupWindow::GetPopupWindow(static_cast<unsigned int>(before + 1)));
    // One past the end gives null rather than failing.
    EXPECT_EQ(nullptr, XQPopupWindow::GetPopupWindow(static_cast<unsigned int>(before + 2)));
    EXPECT_EQ(first.get(), XQPopupWindow::FindPopupWindow("Mixer"));
    EXPECT_EQ(nullptr, XQPopupWindow::FindPopupWindow("mixer")); // names match exactly
    first.reset();
    // Destroying a window removes it from the list.
    EXPECT_EQ(before + 1, XQPopupWindow::CountPopupWindows());
    EXPECT_EQ(nullptr, XQPopupWindow::FindPopupWindow("Mixer"));
}

// ---- Saved positions ------------------------------------------------------------------------

TEST_F(Windows, PositionsComeBackAndOffScreenOnesComeBackOnScreen)
{
    std::vector<XRect> const twoScreens = {XRect(0, 0, 1024, 768), XRect(1024, 0, 2944, 1080)};
    struct Case
    {
        char const* name;
        std::vector<XRect> screens;
        XRect saved;
        XRect placed;
    } const cases[] = {
        {"OnScreen", twoScreens, XRect(1500, 100, 1900, 400), XRect(1500, 100, 1900, 400)},
        {"HalfOff", twoScreens, XRect(-150, -20, 250, 280), XRect(-150, -20, 250, 280)},
        {"RightOfAll", twoScreens, XRect(3000, 100, 3400, 400), XRect(2544, 100, 2944, 400)},
        {"BelowFirst", twoScreens, XRect(100, 900, 500, 1200), XRect(100, 468, 500, 768)},
        {"ScreenGone", {XRect(0, 0, 1024, 768)}, XRect(1500, 100, 1900, 400), XRect(624, 100, 1024, 400)},
        {"TooLarge", {XRect(0, 0, 1024, 768)}, XRect(-4000, 0, -1000, 1000), XRect(0, 0, 1024, 768)},
        {"NoDisplay", {}, XRect(5000, 5000, 5400, 5300), XRect(5000, 5000, 5400, 5300)},
        // Touching a screen is not enough: the title area must show enough to be grabbed.
        {"CornerOnly", {XRect(0, 0, 1024, 768)}, XRect(1005, 751, 1405, 1051), XRect(624, 468, 1024, 768)},
        {"TitleAboveTheScreen", {XRect(0, 0, 1024, 768)}, XRect(100, -100, 500, 200), XRect(100, 0, 500, 300)},
        {"TitleTooNarrow", {XRect(0, 0, 1024, 768)}, XRect(990, 100, 1390, 400), XRect(624, 100, 1024, 400)},
        {"TitleWideEnough", {XRect(0, 0, 1024, 768)}, XRect(980, 100, 1380, 400), XRect(980, 100, 1380, 400)},
        {"TitleOnTheSecondScreen", twoScreens, XRect(2900, -10, 3300, 290), XRect(2900, -10, 3300, 290)},
    };
    // Each case saves a place under its own name, then sets up a window of that name. Initialize
    // reads the saved place, which replaces the 100x50 frame given, and moves the window back onto
    // a screen when needed.
    for (Case const& c : cases) {
        gScreens = c.screens;
        // A window to the right of every screen is pulled back so its right edge meets the last
        // screen's: 3000..3400 becomes 2544..2944. One below the first screen is lifted to end at
        // 768, so its top is 768 - 300 = 468. A window too large for the screen is cut to the
        // screen; with no screens it stays where it was saved.
        savePlace(c.name, c.saved);
        XQPopupWindow window(nullptr, XRect(10, 10, 110, 60), "", 0);
        window.SetName(c.name);
        // Moved windows keep their 400x300 size. A title area ending 34 pixels inside the screen
        // (990..1024) is too little, and the window moves in; 44 pixels (980..1024) is enough. A
        // top above the screen is brought down to 0.
        window.Initialize();
        EXPECT_EQ(c.placed, window.GetFrame()) << c.name;
    }
}

TEST_F(Windows, PositionSavedOnCloseIsReadAtTheNextInitialize)
{
    std::string const name = freshName("Saved mixer");
    {
        XQPopupWindow window(nullptr, XRect(10, 10, 110, 60), "", 0);
        window.SetName(name.c_str());
        window.Initialize();
        // Close saves this 300x200 frame, and Initialize gives it back to the new window of the
        // same name below, replacing that window's own 100x100.
        window.SetFrame(XRect(40, 50, 340, 250));
        // Close hides the window and saves its place.
        window.Close();
        EXPECT_FALSE(window.isVisible());
    }
    Saved const saved = savedPlace(name.c_str());
    ASSERT_TRUE(saved.exists);
    EXPECT_EQ(XRect(40, 50, 340, 250), saved.rect);

    XQPopupWindow again(nullptr, XRect(0, 0, 100, 100), "", 0);
    again.SetName(name.c_str());
    again.Initialize();
    EXPECT_EQ(XRect(40, 50, 340, 250), again.GetFrame());
}

TEST_F(Windows, WindowsThatMayNotSizeKeepTheirSizeAndUnnamedOnesSaveNothing)
{
    savePlace("Fixed", XRect(30, 40, 900, 900));
    XQPopupWindow fixed(nullptr, XRect(0, 0, 120, 80), "", 0);
    fixed.SetName("Fixed");
    XMessage nosize = styled({"nosize"});
    // With "nosize" only the saved top-left is used. The saved size is ignored and the window
    // keeps its 120x80, giving 30,40 to 150,120.
    fixed.ParseDesc(nosize);
    fixed.Initialize();
    EXPECT_EQ(XRect(30, 40, 150, 120), fixed.GetFrame());
    std::string const saveName = freshName("Fixed, saved");
    fixed.SetName(saveName.c_str());
    // Saved after a rename, so the check reads a group that no earlier run wrote. Only the place
    // is written, not the right and bottom edges.
    fixed.SaveWindowPos();
    Saved const saved = savedPlace(saveName.c_str());
    EXPECT_TRUE(saved.exists);
    EXPECT_FALSE(saved.hasRight);

    struct Case
    {
        char const* name;
        XRect frame;
        char const* style;
    } const cases[] = {
        {"", XRect(0, 0, 100, 100), ""},
        {"Not saved", XRect(0, 0, 100, 100), "nosavewindowpos"},
        {"Empty", XRect(5, 5, 5, 100), ""},
    };
    // An empty name, the "nosavewindowpos" style or a frame with no width each keep SaveWindowPos
    // from writing anything.
    for (Case const& c : cases) {
        XQPopupWindow window(nullptr, c.frame, "", 0);
        window.SetName(c.name);
        XMessage desc = styled({c.style});
        window.ParseDesc(desc);
        window.SaveWindowPos();
        EXPECT_FALSE(savedPlace(c.name).exists) << c.name;
    }
}

TEST_F(Windows, PreferenceSaveStoresWindowPositionsOnlyWhenSomethingChanged)
{
    std::string const name = freshName("Idle saved");
    XQPopupWindow window(nullptr, XRect(0, 0, 100, 100), "", 0);
    window.SetName(name.c_str());
    // Saving preferences that are marked unchanged writes no window place.
    TestApp().SetPrefsChanged(false);
    TestApp().SaveSystemPrefs();
    EXPECT_FALSE(savedPlace(name.c_str()).exists);
    window.SetFrame(XRect(7, 8, 207, 108)); // marks the preferences changed
    EXPECT_TRUE(TestApp().ArePrefsChanged());
    TestApp().SaveSystemPrefs();
    EXPECT_EQ(XRect(7, 8, 207, 108), savedPlace(name.c_str()).rect);
    // Left unchanged again for the tests after this one.
    TestApp().SetPrefsChanged(false);
}

// ---- Close routes and keys ------------------------------------------------------------------

TEST_F(Windows, CloseRequestsQuitFromTheMainWindowAndCloseOtherWindows)
{
    XQMainWindow main(XRect(0, 0, 300, 200), "Main");
    std::string const name = freshName("Closed by request");
    XQPopupWindow other(nullptr, XRect(0, 0, 300, 200), "", 0);
    other.SetName(name.c_str());
    main.Show();
    other.Show();
    TestApp().SetMainWindow(&main);

    XMessage close(kXMsgCloseRequested);
    // A close request on the main window does not hide it. Instead it posts one quit request to
    // the application.
    main.ReceiveMessage(&close);
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(std::vector<unsigned int>{kXMsgQuitRequest}, drainPort());

    XMessage closeWindow(kXMsgCloseWindow);
    // Another window closes itself: it is hidden, its place is saved and nothing is posted.
    other.ReceiveMessage(&closeWindow);
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(savedPlace(name.c_str()).exists);
    EXPECT_TRUE(drainPort().empty());

    XMessage show(kXMsgShowWindow);
    other.ReceiveMessage(&show);
    EXPECT_TRUE(other.isVisible());
}

// While a modal window waits for an answer, the windows below it stay and nothing asks the
// application to quit, however the user asks: the main window's close button, another
// window's, Ctrl+Q, or a quit request from elsewhere (a menu). Once it is answered they
// work again.
TEST_F(Windows, WhileAModalWindowIsUpNoWindowBelowClosesAndTheProgramDoesNotQuit)
{
    XQMainWindow main(XRect(0, 0, 300, 200), "Main");
    XQPopupWindow other(nullptr, XRect(0, 0, 300, 200), "", 0);
    main.Show();
    other.Show();
    TestApp().SetMainWindow(&main);
    // The framework's quit command under its hot key, as a program's start-up registers it.
    QuitCommand quitCommand;
    quitCommand.Register(XString("quit in this case"), XString("Global"), XString("Ctrl+Q"));
    KeyModifier const control{KeyModifier::kControlMask};
    XMessage quit(kXMsgQuitRequest);

    juce::Component question;
    // A modal component stands for a question being asked; false keeps it from taking the keyboard
    // focus.
    question.enterModalState(false);
    main.userTriedToCloseWindow();
    other.userTriedToCloseWindow();
    // The key is still taken, but neither it nor the close attempts post anything.
    EXPECT_TRUE(TestApp().KeyDown('q', control));
    // The application's count of quits asked is noted, to show that the request below changes
    // nothing.
    int const asked = TestApp().quitsAsked;
    TestApp().ReceiveMessage(&quit);
    EXPECT_EQ(asked, TestApp().quitsAsked);
    EXPECT_TRUE(other.isVisible());
    EXPECT_TRUE(drainPort().empty());

    question.exitModalState(0);
    main.userTriedToCloseWindow();
    EXPECT_TRUE(TestApp().KeyDown('q', control));
    // Once the modal is gone, the main window's close posts a quit request and Ctrl+Q posts a
    // run-command message, in that order.
    EXPECT_EQ((std::vector<unsigned int>{kXMsgQuitRequest, kXMsgRunCommand}), drainPort());
    TestApp().ReceiveMessage(&quit);
    // The quit request is now counted.
    EXPECT_EQ(asked + 1, TestApp().quitsAsked);
    other.userTriedToCloseWindow();
    EXPECT_FALSE(other.isVisible());
}

TEST_F(Windows, EscapeClosesAnyWindowButTheMainOne)
{
    XQMainWindow main(XRect(0, 0, 300, 200), "Main");
    XQPopupWindow dialog;
    main.Show();
    dialog.Show();
    // Escape does nothing to the main window, and the key is not taken. A dialog takes it and
    // hides. Return is left to others.
    EXPECT_FALSE(main.KeyDown(kXKeyEscape, KeyModifier{}));
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(dialog.KeyDown(kXKeyEscape, KeyModifier{}));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.KeyDown(kXKeyReturn, KeyModifier{}));
}

// Escape as the toolkit hands it to a window (through its focus child first): a plain window
// that is the program's main window stays, and a field that ends its edit on Escape spends
// it, so that the window only goes at the next one.
TEST_F(Windows, EscapeNeverHidesTheMainWindowAndAnEditItEndsSpendsIt)
{
    // A field that gives up the keys on Escape without taking it, as a text field does.
    struct CancellingField : XQView
    {
        CancellingField() : XQView(XRect(10, 10, 110, 30)) {}
        bool KeyDown(XKey key, KeyModifier const&) override
        {
            // Gives up the focus and returns false, so the key still goes on to the window.
            if (key == kXKeyEscape)
                MakeFocus(false);
            return false;
        }
    };
    struct Case
    {
        char const* what;
        bool main;             // the application's main window
        bool editing;          // a field has the keys
        bool visibleAfterFirst; // after the first Escape
        bool visibleAfterSecond;
    } const cases[] = {
        {"a window", false, false, false, false},
        {"a window used as the main window", true, false, true, true},
        {"a window whose field is being edited", false, true, true, false},
        {"the main window with a field being edited", true, true, true, true},
    };
    for (Case const& c : cases) {
        XQPopupWindow window(nullptr, XRect(0, 0, 300, 200), "Files", 0);
        CancellingField field;
        window.AddChild(&field);
        window.Show();
        if (c.main)
            TestApp().SetMainWindow(&window);
        if (c.editing)
            field.MakeFocus(true);
        window.HandleKeyDown(kXKeyEscape, KeyModifier{});
        // After the first Escape no field has the focus, in every case. A window whose field was
        // being edited stays open. Only a window that is not the main one goes, at the second
        // Escape.
        EXPECT_EQ(c.visibleAfterFirst, window.isVisible()) << c.what;
        EXPECT_EQ(nullptr, window.GetFocusChild()) << c.what;
        if (window.isVisible())
            window.HandleKeyDown(kXKeyEscape, KeyModifier{});
        EXPECT_EQ(c.visibleAfterSecond, window.isVisible()) << c.what;
        // The main window pointer is cleared before the local window is destroyed at the end of
        // the iteration.
        TestApp().SetMainWindow(nullptr);
        window.RemoveChild(&field);
    }
    EXPECT_TRUE(drainPort().empty()) << "Escape asks nothing of the application";
}

TEST_F(Windows, HotKeysRunTheirCommandThroughTheApplication)
{
    CountingCommand own("windowhotkey");
    CountingCommand shared("sharedhotkey");
    XQHotKeyRegistry defaults;
    XQPopupWindow window;
    // Key names are read whatever their letter case: "Ctrl+K" matches 'k' with Control.
    window.RegisterKeyCommand(&own, "Ctrl+K");
    window.RegisterKeyCommand(&own, "Alt+Shift+z");
    defaults.RegisterKeyCommand(&shared, "ctrl+k");
    KeyModifier const ctrl{KeyModifier::kControlMask};

    // Presses the key on the window and gathers the command names of the run-command messages
    // posted. A key counts as handled exactly when one was posted.
    auto runs = [&](unsigned char key, KeyModifier mods) {
        bool const handled = window.KeyDown(key, mods);
        std::vector<std::string> names;
        XMessage message;
        while (XMsgPort::CountWaiting(TestApp().GetMsgPort()) > 0
               && message.ReadPort(TestApp().GetMsgPort(), 0) == kXNoErr)
            if (message.GetCode() == kXMsgRunCommand)
                names.push_back(message.GetString("commandname"));
        EXPECT_EQ(handled, !names.empty());
        return names;
    };
    EXPECT_EQ(std::vector<std::string>{"windowhotkey"}, runs('k', ctrl));
    EXPECT_EQ(std::vector<std::string>{"windowhotkey"},
              runs('z', KeyModifier{KeyModifier::kAltMask | KeyModifier::kShiftMask}));
    EXPECT_TRUE(runs('j', ctrl).empty());
    // Once a default registry is set, its binding of Ctrl+K wins over the window's own.
    window.SetDefaultHotKeyRegistry(&defaults); // asked first
    EXPECT_EQ(std::vector<std::string>{"sharedhotkey"}, runs('k', ctrl));
}

TEST_F(Windows, DeveloperKeysSaveAndReloadTheWindowFileAndOpenTheEditor)
{
    ResourceFolder folder;
    XResourceMgr::Instance()->AddSkin("Skin1");
    // The hook and the choosers are lambdas without captures, so what they touch is kept in
    // statics.
    static int editorOpened = 0;
    editorOpened = 0;
    GetGuiHooks().propertiesOpenForGlobalEditing = [] { ++editorOpened; };
    KeyModifier const alt{KeyModifier::kAltMask};
    KeyModifier const ctrlAlt{KeyModifier::kAltMask | KeyModifier::kControlMask};

    XQPopupWindow window(nullptr, XRect(10, 10, 210, 110), "", 0);
    window.SetName("Editor");
    window.SetUIFileName("Editor.xml");
    XQView* child = new XQView(XRect(5, 5, 50, 25));
    child->SetName("knob");
    window.AddChild(child);
    // Alt+F2 saves the window to the skin's ui folder under its file name in lower case,
    // editor.xml, as an XML document whose root is Window.
    window.KeyDown(kXKeyF1 + 1, alt); // Alt+F2
    juce::File const file(juce::String(folder.System()) + "/Skins/Skin1/ui/editor.xml");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_TRUE(file.loadFileAsString().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ(juce::String("Window"), juce::parseXML(file)->getTagName());

    child->SetFrame(XRect(60, 60, 90, 90));
    // Alt+F1 reads the file back, so the child's move to 60,60 is undone.
    window.KeyDown(kXKeyF1, alt); // Alt+F1
    EXPECT_EQ(XRect(5, 5, 50, 25), child->GetFrame());

    // With Ctrl a chooser picks the file first; cancelling it leaves everything alone.
    XQPopupWindow::SetUIFileChooser([](char const*, juce::File const&, bool) { return juce::File(); });
    // An empty file from the chooser counts as cancelled: the key is not taken and the file name
    // stays.
    EXPECT_FALSE(window.KeyDown(kXKeyF1 + 1, ctrlAlt));
    EXPECT_STREQ("Editor.xml", window.GetUIFileName().CStr());
    static std::string chosen;
    chosen = folder.System() + "/elsewhere/Mixer Layout.xml";
    XQPopupWindow::SetUIFileChooser([](char const* title, juce::File const&, bool forSaving) {
        EXPECT_STREQ("Save UI As...", title);
        EXPECT_TRUE(forSaving);
        return juce::File(chosen);
    });
    // The window keeps only the chosen file's name. It saves under its own skin's ui folder, in
    // lower case, not in the chosen folder.
    window.KeyDown(kXKeyF1 + 1, ctrlAlt);
    EXPECT_STREQ("Mixer Layout.xml", window.GetUIFileName().CStr());
    EXPECT_TRUE(juce::File(juce::String(folder.System()) + "/Skins/Skin1/ui/mixer layout.xml").existsAsFile());

    window.KeyDown(kXKeyF1 + 2, alt); // Alt+F3
    // Alt+F3 calls the editing hook once.
    EXPECT_EQ(1, editorOpened);
    window.RemoveChild(child);
    delete child;
}

// ---- Drawn frames ---------------------------------------------------------------------------

TEST_F(Windows, DrawnFrameWindowsBuildTheirTitleBarButtonsAtTheTopRight)
{
    // Buttons are built through this hook, so each can be known by its name.
    GetGuiHooks().makeWindowButton = namedButton;
    struct Case
    {
        int32_t flags;
        std::vector<char const*> styles;
        bool minimise, maximise;
        std::vector<char const*> buttons; // right to left
    } const cases[] = {
        {256, {}, true, true, {"close", "maximise", "minimise"}},
        {256, {"nosize"}, true, true, {"close", "minimise"}},
        {256, {}, false, false, {"close"}},
        {256, {"noclose"}, false, true, {"maximise"}},
        {256, {"notitle"}, true, true, {}},
        {256 | 8, {}, true, true, {}},
    };
    for (Case const& c : cases) {
        XQPopupWindow window(nullptr, XRect(0, 0, 300, 200), "", 0);
        // In the last case, with 8 added to the flags, no button is made.
        window.SetDesktopWindowFlags(c.flags);
        XMessage desc = styled(c.styles);
        window.ParseDesc(desc);
        // Set after the description and before Initialize, which builds the buttons.
        window.GetWindowStyle().hasMinimize = c.minimise;
        window.GetWindowStyle().hasMaximize = c.maximise;
        window.Initialize();
        std::vector<XQView*> const made = {window.GetCloseButton(), window.GetMaximizeButton(), window.GetMinimizeButton()};
        std::vector<XQView*> placed;
        for (XQView* button : made)
            if (button != nullptr)
                placed.push_back(button);
        // Only the buttons made count, taken in the order close, maximise, minimise, which is
        // their order from the right.
        ASSERT_EQ(c.buttons.size(), placed.size()) << c.flags << " " << (c.styles.empty() ? "" : c.styles[0]);
        // Squares of the title bar's height less 7, 4 pixels in from the top right, 4 apart.
        int32_t right = 296;
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_STREQ(c.buttons[i], placed[i]->GetName());
            // With a 24-pixel title bar the squares are 17. The first runs from 296 - 17 = 279 to
            // 296, and each next one sits 21 further left.
            EXPECT_EQ(XRect(right - 17, 4, right, 21), placed[i]->GetFrame());
            // Held at the top right as the window is resized.
            EXPECT_EQ(kXResizeRight | kXResizeTop, placed[i]->GetResizeMask());
            EXPECT_EQ(&window, placed[i]->getParentComponent()); // never inside the content
            right -= 21;
        }
    }
}

TEST_F(Windows, DrawnFrameWindowsHoldTheirChildrenInAContentViewInsideTheFrame)
{
    XQPopupWindow window(nullptr, XRect(0, 0, 300, 200), "", 0);
    window.Initialize();
    XQView child(XRect(0, 0, 20, 20));
    window.AddChild(&child);
    XQView* content = window.getContentComponent();
    // A drawn-frame window puts a separate content view inside its frame, and AddChild places
    // children in it.
    ASSERT_NE(&window, content);
    EXPECT_STREQ("ContentComp", content->GetName());
    EXPECT_TRUE(content->IsTransparent());
    EXPECT_EQ(content, child.GetParent());
    EXPECT_EQ(XRect(1, 24, 299, 199), content->GetFrame()); // the title bar above it

    window.setResizable(true);
    // A resizable window's border grows to 4 pixels on the sides and bottom. Without a title and
    // not resizable, the 1-pixel border runs all round.
    EXPECT_EQ(XRect(4, 24, 296, 196), content->GetFrame());
    window.GetWindowStyle().hasTitle = false;
    window.setResizable(false);
    EXPECT_EQ(XRect(1, 1, 299, 199), content->GetFrame());
    window.RemoveChild(&child);
    // RemoveChild takes the child out of the content view as well.
    EXPECT_EQ(nullptr, child.GetParent());

    XQPopupWindow native;
    native.SetDesktopWindowFlags(kXWindowNativeTitle);
    XQView inside;
    native.AddChild(&inside);
    // With the native title flag the window is its own content and has no border.
    EXPECT_EQ(&native, native.getContentComponent());
    EXPECT_EQ(&native, inside.GetParent());
    int l = -1, t = -1, r = -1, b = -1;
    native.getBorderThickness(l, t, r, b);
    EXPECT_EQ(0, l + t + r + b);
    native.RemoveChild(&inside);
}

TEST_F(Windows, ContentThatSizesItsWindowAndResizeLimits)
{
    XQPopupWindow window(nullptr, XRect(0, 0, 300, 200), "", 0);
    auto* content = new XQView(XRect(0, 0, 100, 50));
    // The content sizes the window. Its 100 width plus a 1-pixel border each side gives 102; its
    // 50 height plus the 24-pixel title and the 1-pixel bottom border gives 75. Later changes to
    // the content's size follow through: 150 gives 152.
    window.setContentComponent(content, true, true);
    EXPECT_EQ(102, window.getWidth());
    EXPECT_EQ(50 + 24 + 1, window.getHeight());
    content->setSize(150, 80);
    EXPECT_EQ(152, window.getWidth());

    window.setContentComponent(nullptr, true, false); // deletes the content

    XQPopupWindow limited(nullptr, XRect(0, 0, 300, 200), "", 0);
    limited.setResizeLimits(-5, 10, 100, 5); // maximums below the minimums become them
    // The limits are minimum width -5 and height 10, maximum width 100 and height 5. The maximum
    // height becomes 10, so the 300x200 window shrinks to 100x10.
    EXPECT_EQ(100, limited.getWidth());
    EXPECT_EQ(10, limited.getHeight());
    limited.setResizeLimits(400, 300, 800, 600);
    // New minimums larger than the window make it grow to them.
    EXPECT_EQ(400, limited.getWidth());
    EXPECT_EQ(300, limited.getHeight());
}

TEST_F(Windows, DrawnFrameWindowLooksTheStylesWay)
{
    // The framework's own colours, from the resources the build puts beside the program.
    juce::File const program = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    std::string const previous = GetSystemFolder();
    // The resources and colour file come from a System folder beside the test program. The old
    // folder is restored before the ASSERT, so a failed load doesn't leave it changed for later
    // tests.
    SetSystemFolder(program.getParentDirectory().getChildFile("System").getFullPathName().toRawUTF8());
    XResourceMgr::Instance()->LoadResources();
    XString colours;
    colours.Format("%s\\GlobalColors.dat", GetSystemFolder());
    XStatus const loaded = XColorDictionary::s_GlobalColorDictionary.Load(colours.CStr());
    SetSystemFolder(previous.c_str());
    ASSERT_EQ(kXNoErr, loaded);
    XStyle::SetGlobalStyle(&m_Style);

    XQPopupWindow window(nullptr, XRect(0, 0, 320, 160), "Channel Strip", 0);
    window.Initialize();
    XQView* panel = new XQView(XRect(20, 20, 140, 80));
    panel->SetTemplateBackColor(XRGB(97, 175, 239, 255));
    window.AddChild(panel);
    juce::Image const image = window.createComponentSnapshot(window.getLocalBounds());
    SaveTestImage(image, "window-drawn-frame");

    juce::Colour const titlebar = m_Style.getWindowTitlebarColour();
    EXPECT_EQ(0xFF000000u, PixelAt(image, 0, 80));   // border
    EXPECT_EQ(0xFF000000u, PixelAt(image, 319, 80));
    // Away from the child, the content shows the style's window colour.
    EXPECT_EQ(m_Style.getWindowBackColour().getARGB(), PixelAt(image, 200, 120));
    // The child at 20,20 in the content starts at 21,44 in the window, since the content begins at
    // 1,24, so 30,60 lies on it.
    EXPECT_EQ(0xFF61AFEFu, PixelAt(image, 30, 60)); // the child, inside the content
    // The darkest of the title bar's lines lies at its bottom edge.
    juce::Colour const bottomLine = image.getPixelAt(160, 24);
    EXPECT_LT(bottomLine.getBrightness(), m_Style.getWindowBackColour().getBrightness() - 0.1f);
    EXPECT_LT(bottomLine.getBrightness(), titlebar.getBrightness() - 0.1f);
    // The title is drawn in the middle of the bar, in the bar's contrasting colour.
    bool titleInk = false;
    // Looks for any dark pixel in the middle of the bar, 100..220 across and 6..20 down, rather
    // than for a given glyph.
    for (int x = 100; x < 220 && !titleInk; ++x)
        for (int y = 6; y < 20 && !titleInk; ++y)
            titleInk = image.getPixelAt(x, y).getBrightness() < 0.3f;
    EXPECT_TRUE(titleInk);
    window.RemoveChild(panel);
    delete panel;
}

// ---- The other windows ----------------------------------------------------------------------

TEST_F(Windows, MonitorLinesFromOtherThreadsWaitForTheIdleUpdate)
{
    XQMonitorWindow* monitor = TestApp().MonitorWnd();
    // The monitor window is made once, and the same one is given each time.
    ASSERT_EQ(monitor, TestApp().MonitorWnd());
    monitor->setSize(600, 400); // the text field fills the window
    monitor->Clear();
    // Lines written here appear at once, each ending with a line feed whether one was given or
    // not. An empty format adds nothing.
    monitor->Output("level %d", 3);
    monitor->Output("%s", "ends with a line feed\n");
    std::string const empty;
    monitor->Output(empty.c_str(), 0); // nothing for an empty format
    // A line written from another thread is held back until IdleUpdateContents adds it.
    std::thread([monitor] { monitor->Output("from %s", "a worker"); }).join();
    EXPECT_EQ(juce::String("level 3\nends with a line feed\n"), monitor->GetText());
    monitor->IdleUpdateContents();
    EXPECT_EQ(juce::String("level 3\nends with a line feed\nfrom a worker\n"), monitor->GetText());

    monitor->Clear();
    std::string longText;
    while (longText.size() < 6000)
        longText += "a word ";
    monitor->Output("%s", longText.c_str());
    // A single line is cut to 4095 characters, and its line feed makes 4096.
    EXPECT_EQ(4096, monitor->GetText().length()); // 4095 characters and the line feed
}

TEST_F(Windows, SplashScreenDrawsItsPictureAndMessage)
{
    juce::Image picture(juce::Image::ARGB, 120, 60, true);
    picture.clear(picture.getBounds(), juce::Colour(200, 220, 240));
    XImage image(picture);
    XQSplashScreen splash(&image, 0);
    // The splash takes its size from the 120x60 picture.
    EXPECT_EQ(120, splash.getWidth());
    EXPECT_EQ(60, splash.getHeight());
    splash.SetMessage(XUString("Loading"));
    splash.SetMessageRect(XRect(0, 20, 120, 40));
    juce::Image const shot = splash.createComponentSnapshot(splash.getLocalBounds());
    SaveTestImage(shot, "window-splash");
    EXPECT_EQ(juce::Colour(200, 220, 240).getARGB(), PixelAt(shot, 5, 5));
    bool ink = false;
    // Row 30 is the middle of the message rectangle (20..40). Any dark pixel from x = 30 to 90
    // counts as the message's ink.
    for (int x = 30; x < 90 && !ink; ++x)
        ink = shot.getPixelAt(x, 30).getBrightness() < 0.4f;
    EXPECT_TRUE(ink);
}

TEST_F(Windows, EveryWindowCarriesItsTitleForTheDesktop)
{
    // The checks read X window properties, so they need a display.
    if (!XDesktopAvailable())
        GTEST_SKIP() << "no display";
    struct Case
    {
        char const* what;
        int32_t flags;
        bool titledFirst; // before the window goes on the desktop
    } const cases[] = {
        {"system title bar, titled first", kXWindowDropShadow | kXWindowNativeTitle, true},
        {"system title bar, titled once shown", kXWindowDropShadow | kXWindowNativeTitle, false},
        {"drawn frame, titled first", kXWindowDropShadow, true},
        {"drawn frame, titled once shown (as dialogs are)", kXWindowDropShadow, false},
    };
    std::string const title = "Track Sett\xc3\xadngs"; // one character beyond ASCII
    for (Case const& c : cases) {
        XQPopupWindow window(nullptr, XRect(100, 100, 400, 300), "", 0);
        window.SetDesktopWindowFlags(c.flags);
        // A title set before Initialize, and one set after it when the window already has a peer
        // on the desktop, must both reach all three properties.
        if (c.titledFirst)
            window.SetWindowTitle(XUString(title.c_str()));
        window.Initialize();
        ASSERT_NE(nullptr, window.getPeer()) << c.what;
        if (!c.titledFirst)
            window.SetWindowTitle(XUString(title.c_str()));
        for (char const* property : {"WM_NAME", "_NET_WM_NAME", "_NET_WM_ICON_NAME"})
            EXPECT_EQ(title, NativeTextProperty(window, property)) << c.what << ": " << property;
        // A name among the handlers, which the toolkit takes over at the next change of the
        // window's place in the hierarchy, is not its title.
        window.SetName("mixerWindow");
        window.parentHierarchyChanged();
        EXPECT_EQ(title, NativeTextProperty(window, "WM_NAME")) << c.what << ", named";
        // Taken off the desktop before the window is destroyed at the end of the iteration.
        window.removeFromDesktop();
    }
}
