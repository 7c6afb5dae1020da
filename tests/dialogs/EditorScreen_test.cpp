// The properties editor in a framework program of its own on a virtual X display, used as a
// person does: keys go through X to the window that has the keyboard, clicks land where the
// windows are drawn. Alt+F3 opens the editor and puts it away wherever the keyboard is (the
// editor's own fields included); a click on a list row or in a text field picks the view
// without ending the program; an edit typed after working in another window is applied;
// Tab takes the keys and their mark together through the editor's parts in order; Escape
// never hides a plain window that is the program's main window; a program whose editor was
// opened ends cleanly on SIGTERM; and a program without its system folder says so once,
// draws readable text fields (<build>/test-images/dialogs_no_system_folder.png) and writes
// nothing there. The same program's colour swatch opens the colour dialog, a framework
// dialog with its names, owner, title bar and close box. While the colour dialog or the
// editor's file chooser waits for an answer, the windows below stay and the program runs.
// Skipped only where Xvfb, libX11 or libXtst is missing.

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/dialogs/TracksView.h"
#include "tests/runtime/FileTestFolder.h"
#include "tests/tvl_cpl/ChildProcess.h"
#include "tests/views/ProgramRoot.h"

#include "tests/dialogs/DialogProgramOnDisplay.h" // last: its X headers define short macro names

namespace {

// Where the editor's parts lie in its window: the first field (X-Pos), the next ones below it
// (Y-Pos), and the Apply button.
constexpr int kFieldX = 100, kFieldY = 42, kFieldStep = 30;
constexpr int kApplyX = 168, kApplyY = 14;

class EditorScreen : public DialogProgramOnDisplay
{
protected:
    // Starts the program (in a root folder with its system folder, or with none) and waits
    // for its windows; false when they did not come.
    bool start(std::vector<std::string> args = {}, bool withSystemFolder = true,
               std::vector<std::string> environment = {})
    {
        std::string const program(ORV_EDITOR_APP);
        if (withSystemFolder && programRoot.empty())
            programRoot = MakeProgramRoot(folder, program);
        std::string const root = withSystemFolder ? programRoot : folder / "bare";
        if (!withSystemFolder)
            mkdir(root.c_str(), 0700);
        args.insert(args.begin(), root);
        if (!launch(program, args, environment) || !waitFor("ready\n"))
            return false;
        main = user->WaitForWindow("Tracks", kWaitMs);
        other = user->WaitForWindow("Other Window", kWaitMs);
        return main.window != 0 && other.window != 0;
    }

    // The part that has the program's keys, as it last said ("" before it said any).
    std::string keys() const
    {
        std::string const text = said();
        size_t const at = text.rfind("\nkeys ");
        return at == std::string::npos ? "" : text.substr(at + 6, text.find('\n', at + 1) - at - 6);
    }
    // How many presses the program has handled, as it last said.
    int presses() const
    {
        std::string const text = said();
        size_t const at = text.rfind("presses ");
        return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 8);
    }
    // Whether the part that has the keys is, or (`is` false) is no longer, `part` within the
    // wait.
    bool waitForKeys(std::string const& part, bool is = true)
    {
        auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while ((keys() == part) != is) {
            if (std::chrono::steady_clock::now() > until || !app->Running())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        return true;
    }

    // Alt+F3 to the window that has the keyboard, until the editor is shown (or away).
    bool altF3(bool shown)
    {
        size_t const before = said().size();
        user->Chord(XK_Alt_L, XK_F3);
        return waitFor(shown ? "editor 1" : "editor 0", before);
    }
    // Opens the editor from the main window and picks the view of the other window in it;
    // false when either did not happen. x, y: where the editor stands.
    bool editTheKnob(int& x, int& y)
    {
        user->Focus(main.window);
        if (!altF3(true))
            return false;
        editorPlace(x, y);
        user->Click(other.x + 60, other.y + 50);
        return waitFor("active - knob 40 30 100 60");
    }
    // Opens the editor from the main window, picks the view of the other window and clicks
    // the editor's first field (X-Pos); false when a step did not come. Where the editor
    // stands on the screen goes to x and y.
    bool clickFirstFieldOfTheOtherView(int& x, int& y)
    {
        if (!editTheKnob(x, y) || !waitFor("fields 40|30|100|60\n"))
            return false;
        user->Click(x + kFieldX, y + kFieldY);
        return true;
    }
    // Where the editor stands on the screen, as the program last said.
    void editorPlace(int& x, int& y) const
    {
        std::string const text = said();
        size_t const at = text.rfind("editor 1 ");
        x = y = 0;
        if (at != std::string::npos)
            std::sscanf(text.c_str() + at, "editor 1 %d %d", &x, &y);
    }

    // Under the modal window titled so: the close buttons of both windows (a window
    // manager's close requests) and Ctrl+Q, then Escape, which cancels it. The program and
    // both windows are still there.
    void tryToEndFromUnder(char const* title)
    {
        user->RequestClose(other.window);
        user->RequestClose(main.window);
        user->Chord(XK_Control_L, XK_q);
        // Taken in turn: once Escape has cancelled the modal window, all have been handled.
        user->Key(XK_Escape);
        EXPECT_TRUE(user->WaitUntilGone(title, kWaitMs)) << said();
        EXPECT_TRUE(app->Running()) << said();
        EXPECT_FALSE(user->Gone("Other Window")) << said();
        EXPECT_FALSE(user->Gone("Tracks")) << said();
        EXPECT_EQ(std::string::npos, said().find("main 0")) << said();
    }

    std::string programRoot;
    XUser::Found main, other;
};

} // namespace

TEST_F(EditorScreen, ClicksOnAListRowAndATextFieldPickThemAndTheProgramEndsCleanly)
{
    ASSERT_TRUE(start()) << said();
    user->Focus(main.window);
    ASSERT_TRUE(altF3(true)) << said();
    ASSERT_NE(0, user->WaitForWindow("Properties", kWaitMs).window) << "the editor's window has no name";

    // A row of the list: its first column strip, 16,000,000 pixels tall.
    user->Click(main.x + kTracksListLeft + 40, main.y + kTracksListTop + 60);
    EXPECT_TRUE(waitFor("active Title ")) << said();
    // The text field: its inner strip, 16,000,000 pixels wide.
    user->Click(main.x + 100, main.y + 30);
    EXPECT_TRUE(waitFor(" edit_box ")) << said();
    EXPECT_TRUE(app->Running()) << said();

    EXPECT_EQ(0, end());
}

TEST_F(EditorScreen, AltF3PutsTheEditorAwayWhereverTheKeyboardIs)
{
    ASSERT_TRUE(start()) << said();
    user->Focus(main.window);
    // Opened, the editor has the keyboard.
    ASSERT_TRUE(altF3(true)) << said();
    EXPECT_TRUE(altF3(false)) << "with the keyboard in the editor's window\n" << said();

    user->Focus(main.window);
    ASSERT_TRUE(altF3(true)) << said();
    int x = 0, y = 0;
    editorPlace(x, y);
    user->Click(other.x + 60, other.y + 50);
    ASSERT_TRUE(waitFor("field 40\n")) << said();
    user->Click(x + kFieldX, y + kFieldY);
    EXPECT_TRUE(altF3(false)) << "with the keyboard in one of the editor's fields\n" << said();

    EXPECT_EQ(0, end());
}

TEST_F(EditorScreen, AnEditTypedAfterAClickInAnotherWindowIsApplied)
{
    ASSERT_TRUE(start()) << said();
    // The view in the other window is picked, then X-Pos is typed over and applied.
    int x = 0, y = 0;
    ASSERT_TRUE(editTheKnob(x, y)) << said();
    // Types the text over the field clicked (Ctrl+A selects all of it).
    auto const typeInto = [&](int fieldY, char const* text) {
        user->Click(x + kFieldX, y + fieldY);
        user->Chord(XK_Control_L, XK_a);
        for (char const* c = text; *c != '\0'; ++c)
            user->Key(XK_0 + (*c - '0'));
    };
    typeInto(kFieldY, "300");
    ASSERT_TRUE(waitFor("field 300")) << said();
    user->Click(x + kApplyX, y + kApplyY);
    ASSERT_TRUE(waitFor("active - knob 300 30 100 60")) << said();

    // The keyboard goes to another window from outside the program, as a window manager or
    // another program gives it, while a part of the editor has the editor's keys; a click on
    // a field brings the editor back, and what is typed at once goes into that field. The
    // display tells the editor's window that it has the keyboard again only after the click:
    // the keys stay where the click put them.
    struct Case
    {
        char const* what;
        int beforeX, beforeY; // the part clicked, to have the keys, before the keyboard goes
        char const* before;   // that part
        int fieldY;           // the field clicked and typed into after
        char const* text;
        char const* applied;
    };
    Case const cases[] = {
        {"the Apply button had the keys", kApplyX, kApplyY, "Apply", kFieldY, "120", "active - knob 120 30 100 60"},
        {"X-Pos had the keys, Y-Pos is typed", kFieldX, kFieldY, "X-Pos", kFieldY + kFieldStep, "45",
         "active - knob 120 45 100 60"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        int const pressed = presses();
        user->Click(x + c.beforeX, y + c.beforeY);
        ASSERT_TRUE(waitFor("presses " + std::to_string(pressed + 1) + "\n")) << said();
        ASSERT_TRUE(waitForKeys(c.before)) << said();
        user->Focus(other.window);
        ASSERT_TRUE(waitForKeys(c.before, false)) << "the editor kept the keys\n" << said();
        typeInto(c.fieldY, c.text);
        user->Click(x + kApplyX, y + kApplyY);
        EXPECT_TRUE(waitFor(c.applied)) << said();
    }

    EXPECT_EQ(0, end());
}

// Letters, signs and emoji beyond ASCII typed into the main window's text field, and into
// a field of the editor (the toolkit's own), go in as themselves in any locale of the
// program: "ě" (U+011B) and "ĉ" (U+0109), whose low bytes are Escape's and Tab's, neither
// empty the field nor take the keys from it.
TEST_F(EditorScreen, CharactersBeyondAsciiTypedIntoTextFieldsGoInAsThemselves)
{
    std::string const typed = "Caf\xC3\xA9 \xC3\x84pfel \xE2\x82\xAC" "5 ok \xC4\x9B\xC4\x89 \xF0\x9F\x98\x80!";
    for (char const* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        ASSERT_TRUE(start({}, true, {std::string("LC_ALL=") + locale})) << said();
        ASSERT_TRUE(user->Focus(main.window));
        user->Click(main.x + 100, main.y + 30);
        user->Chord(XK_Control_L, XK_a);
        user->Type(typed);
        EXPECT_TRUE(waitFor("name " + typed + "\n")) << said();
        EXPECT_TRUE(waitForKeys("edit_box")) << said();

        int x = 0, y = 0;
        ASSERT_TRUE(clickFirstFieldOfTheOtherView(x, y)) << said();
        user->Key(XK_End);
        user->Type("\xC4\x9B\xC4\x89\xC3\xA9" "7");
        EXPECT_TRUE(waitFor("fields 40\xC4\x9B\xC4\x89\xC3\xA9" "7|30|100|60\n")) << said();
        EXPECT_TRUE(waitForKeys("X-Pos")) << said();

        EXPECT_EQ(0, end());
    }
}

TEST_F(EditorScreen, EscapeLeavesAPopupWindowUsedAsTheMainWindowOnTheScreen)
{
    ASSERT_TRUE(start({"popup"})) << said();
    user->Focus(main.window);
    user->Key(XK_Escape);
    // Keys are taken in turn: once the editor opens, the Escape before it has been handled.
    ASSERT_TRUE(altF3(true)) << said();
    EXPECT_EQ(std::string::npos, said().find("main 0")) << said();

    EXPECT_EQ(0, end());
}

TEST_F(EditorScreen, WithoutItsSystemFolderAProgramSaysSoOnceDrawsReadableFieldsAndWritesNothingThere)
{
    if (access("/usr/bin/xwd", X_OK) != 0)
        GTEST_SKIP() << "xwd is not installed";
    ASSERT_TRUE(start({}, false)) << said();
    // The text field (20,18 to 300,42 in the window) holds dark or light text on a field of
    // the other kind: somewhere in its text the two differ clearly. It is drawn on the
    // toolkit's schedule.
    juce::Rectangle<int> const field(main.x + 20, main.y + 18, 280, 24);
    auto const contrast = [&](juce::Image const& shot) {
        if (!shot.isValid())
            return 0.0f;
        float const back = shot.getPixelAt(field.getRight() - 8, field.getCentreY()).getPerceivedBrightness();
        float most = 0.0f;
        for (int y = field.getY() + 4; y < field.getBottom() - 4; ++y)
            for (int x = field.getX() + 4; x < field.getX() + 120; ++x)
                most = std::max(most, std::abs(shot.getPixelAt(x, y).getPerceivedBrightness() - back));
        return most;
    };
    float seen = 0.0f;
    for (auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         seen < 0.4f && std::chrono::steady_clock::now() < until;)
        seen = contrast(screen("dialogs_no_system_folder"));
    EXPECT_GE(seen, 0.4f) << "the field's text does not show";

    EXPECT_EQ(0, end());
    std::string const text = said();
    size_t const first = text.find("is missing");
    EXPECT_NE(std::string::npos, first) << text;
    EXPECT_EQ(std::string::npos, text.find("is missing", first + 1)) << text;
    EXPECT_NE(0, access((folder / "bare/System").c_str(), F_OK)) << "the run made the system folder";
}

namespace {

// Which of the editor's parts show the mark of where the keys go in a picture of the screen
// (the editor's window at x, y): the dotted frame of the menu or the button, the ring of a
// field, both drawn in the style's blue. The names of the marked parts, blank-separated.
std::string MarkedParts(juce::Image const& shot, int x, int y)
{
    struct Part
    {
        char const* name;
        juce::Rectangle<int> area; // in the editor's window, the mark included
    };
    std::vector<Part> parts = {{"Options", {1, 1, 124, 28}}, {"Apply", {138, 1, 61, 26}}};
    // The fields lie at 60, 35 + 30 n, 130 by 15.
    for (char const* field : {"X-Pos", "Y-Pos", "Width", "Height"})
        parts.push_back({field, {58, 33 + kFieldStep * static_cast<int>(parts.size() - 2), 134, 19}});
    std::string marked;
    for (Part const& part : parts) {
        int blue = 0;
        for (int py = part.area.getY(); py < part.area.getBottom(); ++py)
            for (int px = part.area.getX(); px < part.area.getRight(); ++px) {
                juce::Colour const c = shot.getPixelAt(x + px, y + py);
                blue += c.getBlue() >= 150 && c.getBlue() - c.getRed() >= 100 ? 1 : 0;
            }
        if (blue > 40)
            marked += (marked.empty() ? "" : " ") + std::string(part.name);
    }
    return marked;
}

} // namespace

TEST_F(EditorScreen, TabMovesTheKeysAndTheirMarkTogetherThroughTheFieldsInOrder)
{
    if (access("/usr/bin/xwd", X_OK) != 0)
        GTEST_SKIP() << "xwd is not installed";
    ASSERT_TRUE(start()) << said();
    int x = 0, y = 0;
    ASSERT_TRUE(clickFirstFieldOfTheOtherView(x, y)) << said();
    user->Key(XK_1);
    ASSERT_TRUE(waitFor("fields 401|30|100|60\n")) << said();

    // Each step: Tab (Shift+Tab when backwards), then End and a digit typed where the keys
    // went, unless they went to the menu or the button.
    struct Step
    {
        bool backwards;
        KeySym digit; // 0: none
        char const* fields;
        char const* marked;
    };
    Step const steps[] = {
        {false, XK_2, "401|302|100|60", "Y-Pos"},
        {false, XK_3, "401|302|1003|60", "Width"},
        {false, XK_4, "401|302|1003|604", "Height"},
        {false, 0, nullptr, "Options"},
        {false, 0, nullptr, "Apply"},
        {false, XK_5, "4015|302|1003|604", "X-Pos"},
        {true, 0, nullptr, "Apply"},
        {true, 0, nullptr, "Options"},
        {true, XK_6, "4015|302|1003|6046", "Height"},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(std::string(step.backwards ? "Shift+Tab to " : "Tab to ") + step.marked);
        user->Key(XK_Tab, step.backwards);
        if (step.digit != 0) {
            user->Key(XK_End);
            user->Key(step.digit);
            EXPECT_TRUE(waitFor(std::string("fields ") + step.fields + "\n")) << said();
        }
        // Drawn on the toolkit's schedule.
        std::string marked;
        for (auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             marked != step.marked && std::chrono::steady_clock::now() < until;)
            marked = MarkedParts(screen("dialogs_editor_tab"), x, y);
        EXPECT_EQ(step.marked, marked);
    }

    EXPECT_EQ(0, end());
}

// The colour dialog a click on a swatch opens is one of the framework's dialogs: it carries
// its title wherever the desktop reads one, asks to stay above the main window and says that
// it is a modal dialog; it draws
// its own title bar and close box (<build>/test-images/dialogs_colour_dialog.png, no window
// manager here); Escape, its close box and a window manager's close request each cancel a
// colour picked in it, and Return chooses it.
TEST_F(EditorScreen, TheColourDialogIsAFrameworkDialogThatEscapeAndItsCloseBoxCancel)
{
    if (access("/usr/bin/xwd", X_OK) != 0)
        GTEST_SKIP() << "xwd is not installed";
    user->PrepareCloseRequests();
    ASSERT_TRUE(start()) << said();
    ASSERT_TRUE(waitFor("swatch 336699\n")) << said();
    // Opens the dialog and picks another colour in it.
    auto const open = [&] {
        user->Click(other.x + 210, other.y + 50);
        XUser::Found const dialog = user->WaitForWindow("Colour", kWaitMs);
        if (dialog.window != 0)
            user->Click(dialog.x + 60, dialog.y + 90);
        return dialog;
    };

    XUser::Found const dialog = open();
    ASSERT_NE(0u, dialog.window) << said();
    ExpectModalDialogOver(dialog.window, main.window, "Colour");
    EXPECT_EQ("Colour", user->TextProperty(dialog.window, "_NET_WM_ICON_NAME"));
    screen("dialogs_colour_dialog");

    struct Case
    {
        char const* what;
        std::function<void(XUser::Found const&)> close;
    } const cases[] = {
        {"Escape", [&](XUser::Found const&) { user->Key(XK_Escape); }},
        {"its close box", [&](XUser::Found const& d) { user->Click(d.x + d.width - 12, d.y + 12); }},
        {"a window manager's close request", [&](XUser::Found const& d) { user->RequestClose(d.window); }},
    };
    bool opened = true;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        XUser::Found const shown = opened ? dialog : open();
        opened = false;
        ASSERT_NE(0u, shown.window) << said();
        c.close(shown);
        EXPECT_TRUE(user->WaitUntilGone("Colour", kWaitMs)) << said();
    }
    // None of them chose: the program said nothing of the swatch by the time it has shown
    // and put away the editor, which it does after what the dialogs did.
    user->Focus(main.window);
    ASSERT_TRUE(altF3(true)) << said();
    ASSERT_TRUE(altF3(false)) << said();
    EXPECT_EQ(std::string::npos, said().find("swatch ", said().find("swatch ") + 1)) << said();

    // Return chooses: the first change the swatch shows.
    ASSERT_NE(0u, open().window) << said();
    user->Key(XK_Return);
    EXPECT_TRUE(user->WaitUntilGone("Colour", kWaitMs)) << said();
    size_t const before = said().find("swatch ") + 1;
    EXPECT_TRUE(waitFor("swatch ", before)) << said();

    EXPECT_EQ(0, end());
}

// While the colour dialog waits for an answer, the windows below it stay: the close buttons
// of the window it was opened from and of the main window (a window manager's close
// requests) close neither, and Ctrl+Q typed in it does not end the program. Its answer is
// still the user's.
TEST_F(EditorScreen, WhileTheColourDialogIsUpTheWindowsBelowItStayAndTheProgramRuns)
{
    user->PrepareCloseRequests();
    ASSERT_TRUE(start()) << said();
    ASSERT_TRUE(waitFor("swatch 336699\n")) << said();
    user->Click(other.x + 210, other.y + 50);
    XUser::Found const dialog = user->WaitForWindow("Colour", kWaitMs);
    ASSERT_NE(0u, dialog.window) << said();

    tryToEndFromUnder("Colour");
    EXPECT_EQ(std::string::npos, said().find("swatch ", said().find("swatch ") + 1)) << said();

    EXPECT_EQ(0, end());
}

// The editor's "Open..." (its Options menu, then the item under "Reload") asks for a window
// file in the platform's file chooser: a named modal dialog kept above the main window.
// While it waits, neither the main window's close button nor another window's closes
// anything, and Ctrl+Q does not end the program; Escape cancels the chooser.
TEST_F(EditorScreen, UnderTheEditorsOpenChooserTheWindowsBelowStayAndTheProgramRuns)
{
    user->PrepareCloseRequests();
    ASSERT_TRUE(start()) << said();
    int x = 0, y = 0;
    ASSERT_TRUE(editTheKnob(x, y)) << said();
    user->Click(x + 60, y + 14);
    user->Key(XK_Down);
    user->Key(XK_Down);
    user->Key(XK_Return);
    XUser::Found const chooser = user->WaitForWindow("Load UI File...", kWaitMs);
    ASSERT_NE(0u, chooser.window) << said();
    ExpectModalDialogOver(chooser.window, main.window, "Load UI File...");
    tryToEndFromUnder("Load UI File...");

    EXPECT_EQ(0, end());
}
