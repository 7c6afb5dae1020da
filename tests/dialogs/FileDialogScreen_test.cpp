// The open dialog on a real (virtual) X display, in a framework program of its own: once a
// file is chosen and the dialog has gone, the main window under it shows itself again
// without waiting for a click (<build>/test-images/dialogs_open_dialog_gone.png). Used with
// the keyboard alone, its file list has the keys from the start and Tab comes back to it;
// it tells the desktop that it is a modal dialog above the main window; and neither the
// main window's close button nor Ctrl+Q ends the program from under it, while the session's
// end does, with the dialog answering Cancel. Skipped only where Xvfb (for the keyboard,
// libX11 and libXtst) is not installed.

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/runtime/FileTestFolder.h"
#include "tests/tvl_cpl/ChildProcess.h"
#include "tests/tvl_cpl/VirtualDisplay.h"

#include "tests/dialogs/DialogProgramOnDisplay.h" // last: its X headers define short macro names

namespace {

// The main window's background in the program.
juce::Colour const kMainWindowColour(52, 73, 94);

// The screen as a picture, saved under the test images.
juce::Image screenOf(std::string const& display, juce::File const& picture)
{
    picture.deleteFile();
    Capture("DISPLAY=" + display + " xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > '" +
            picture.getFullPathName().toStdString() + "' 2>/dev/null");
    return juce::ImageFileFormat::loadFrom(picture);
}

} // namespace

TEST(FileDialogOnAScreen, TheWindowUnderAClosedDialogShowsItselfAgainWithoutAClick)
{
    if (!VirtualDisplay::Available() || access("/usr/bin/xwd", X_OK) != 0)
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    TempFolder folder;
    TempFolder browse;
    TempFolder::Write(browse / "take.wav", "take");
    std::string const program(ORV_FILEDIALOG_APP);
    std::string const root = program.substr(0, program.rfind('/'));
    ChildProcess app(program, {root, browse.Path(), "take.wav", "20000"},
                     {"DISPLAY=" + display.Name(), "XDG_DATA_HOME=" + (folder / "data"),
                      "XDG_CONFIG_HOME=" + (folder / "config")},
                     folder / "output.txt");
    ASSERT_TRUE(app.Started());

    int left = 0, top = 0, right = 0, bottom = 0;
    bool chosen = false;
    for (auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !chosen && std::chrono::steady_clock::now() < until;) {
        std::string const out = app.Output();
        chosen = out.find("open ") != std::string::npos;
        if (!chosen)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::string const output = app.Output();
    ASSERT_TRUE(chosen) << output;
    EXPECT_NE(std::string::npos, output.find("open 1 " + browse.Path() + "/take.wav\n")) << output;
    // The program's own line: what the start-up says may hold the word too.
    std::string const lines = "\n" + output;
    size_t const at = lines.find("\ndialog ");
    ASSERT_NE(std::string::npos, at) << output;
    ASSERT_EQ(4, std::sscanf(lines.c_str() + at + 1, "dialog %d %d %d %d", &left, &top, &right, &bottom)) << output;

    // Where the dialog stood: its title, its list, its buttons.
    juce::Point<int> const probes[] = {{(left + right) / 2, top + 10},
                                       {(left + right) / 2, (top + bottom) / 2},
                                       {right - 60, bottom - 25}};
    juce::File const picture = juce::File(ORV_TEST_IMAGE_DIR).getChildFile("dialogs_open_dialog_gone.png");
    picture.getParentDirectory().createDirectory();
    juce::Image screen;
    auto const shown = [&] {
        for (juce::Point<int> const& p : probes)
            if (screen.getPixelAt(p.x, p.y).withAlpha(1.0f) != kMainWindowColour)
                return false;
        return true;
    };
    // The program paints on the toolkit's schedule, later under load; a picture left behind
    // stays for good.
    for (auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(5);;) {
        screen = screenOf(display.Name(), picture);
        if ((screen.isValid() && shown()) || std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    kill(app.Pid(), SIGTERM);
    EXPECT_TRUE(app.Wait(20000)) << app.Output();

    ASSERT_TRUE(screen.isValid());
    for (juce::Point<int> const& p : probes)
        EXPECT_EQ(kMainWindowColour.toDisplayString(false),
                  screen.getPixelAt(p.x, p.y).withAlpha(1.0f).toDisplayString(false))
            << "at " << p.x << "," << p.y;
}

namespace {

// The program with its open dialog left to the user, on a display of its own.
class OpenDialogByHand : public DialogProgramOnDisplay
{
protected:
    void SetUp() override
    {
        DialogProgramOnDisplay::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        user->PrepareCloseRequests();
        TempFolder::Write(browse / "a.wav", "a");
        TempFolder::Write(browse / "b.wav", "b");
    }

    // Starts the program and waits for its dialog; false when it did not come.
    bool start()
    {
        app.reset();
        std::string const program(ORV_FILEDIALOG_APP);
        // Each run says its own lines.
        std::remove(output().c_str());
        app = std::make_unique<ChildProcess>(program,
                                             std::vector<std::string>{program.substr(0, program.rfind('/')),
                                                                      browse.Path(), "", "60000"},
                                             std::vector<std::string>{"DISPLAY=" + display.Name(),
                                                                      "XDG_DATA_HOME=" + (folder / "data"),
                                                                      "XDG_CONFIG_HOME=" + (folder / "config")},
                                             output());
        if (!app->Started())
            return false;
        main = user->WaitForWindow("File Dialog Test", kWaitMs);
        dialog = user->WaitForWindow("Open", kWaitMs);
        // Keys go where the display's keyboard is: in the dialog, as a window manager gives
        // it to a window that opens.
        return main.window != 0 && dialog.window != 0 && user->Focus(dialog.window);
    }

    // The answer the program printed, once the dialog has ended within the wait; empty when
    // it is still up.
    std::string answer()
    {
        // The program's own line: what the start-up says may hold the word too.
        if (!app->WaitForOutput("open ", kWaitMs))
            return {};
        std::string const lines = "\n" + app->Output();
        size_t const at = lines.find("\nopen ");
        return at == std::string::npos ? std::string() : lines.substr(at + 1, lines.find('\n', at + 1) - at - 1);
    }
    std::string chosen(char const* name) const { return "open 1 " + browse.Path() + "/" + name; }

    // Ends the program as a session's end does; true when it ended cleanly.
    bool end()
    {
        kill(app->Pid(), SIGTERM);
        return app->Wait(kWaitMs) && app->ExitCode() == 0;
    }

    TempFolder browse;
    XUser::Found main, dialog;
};

} // namespace

// The list has the keys as the dialog opens; Tab goes round its parts and comes back to it;
// Return opens the file selected.
TEST_F(OpenDialogByHand, TheKeysAloneChooseAFile)
{
    struct Case
    {
        char const* what;
        std::vector<std::pair<KeySym, bool>> keys; // with Shift held when true
        char const* file;
    } const cases[] = {
        {"Down and Return as it opens", {{XK_Down, false}, {XK_Return, false}}, "a.wav"},
        {"Tab away and back", {{XK_Tab, false}, {XK_Tab, true}, {XK_Down, false}, {XK_Down, false}, {XK_Return, false}},
         "b.wav"},
        // The folder popup, Up, Del, New, the list, the filter popup, Open and Cancel.
        {"Tab round the dialog's eight parts",
         {{XK_Tab, false}, {XK_Tab, false}, {XK_Tab, false}, {XK_Tab, false}, {XK_Tab, false}, {XK_Tab, false},
          {XK_Tab, false}, {XK_Tab, false}, {XK_Down, false}, {XK_Return, false}},
         "a.wav"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(start()) << app->Output();
        for (auto const& key : c.keys)
            user->Key(key.first, key.second);
        EXPECT_EQ(chosen(c.file), answer()) << app->Output();
        EXPECT_TRUE(end()) << app->Output();
    }
}

TEST_F(OpenDialogByHand, SaysItIsAModalDialogAboveTheMainWindow)
{
    ASSERT_TRUE(start()) << app->Output();
    ExpectModalDialogOver(dialog.window, main.window, "Open");
    EXPECT_TRUE(end()) << app->Output();
}

TEST_F(OpenDialogByHand, NeitherTheMainWindowsCloseButtonNorCtrlQEndTheProgramFromUnderIt)
{
    ASSERT_TRUE(start()) << app->Output();
    // Both asked while the dialog waits; the user's answer comes after them.
    user->RequestClose(main.window);
    user->Chord(XK_Control_L, XK_q);
    user->Key(XK_Down);
    user->Key(XK_Return);
    EXPECT_EQ(chosen("a.wav"), answer()) << app->Output();
    EXPECT_TRUE(app->Running()) << app->Output();
    EXPECT_NE(0u, user->WaitForWindow("File Dialog Test", kWaitMs).window);
    EXPECT_TRUE(end()) << app->Output();
}

TEST_F(OpenDialogByHand, TheSessionsEndEndsTheProgramWithTheDialogCancelled)
{
    ASSERT_TRUE(start()) << app->Output();
    kill(app->Pid(), SIGTERM);
    EXPECT_TRUE(app->Wait(kWaitMs)) << app->Output();
    EXPECT_EQ(0, app->ExitCode()) << app->Output();
    EXPECT_EQ("open 2 ", answer()) << app->Output();
}
