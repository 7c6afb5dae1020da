// The platform's message box: on a display it is a window with the title, the text and one
// OK button, a named modal dialog above the main window for the desktop, and the call
// returns once the user has answered; without a display it says its text on standard error
// instead of waiting for an answer nobody can give.

#include "gui/views/XMessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "GuiTestEnvironment.h"
#include "ModalOverMainWindow.h"
#include "NoDisplayChild.h"
#include "TestImages.h"
#include "gui/views/XNativeWindow.h"
#include "gui/views/XStyle.h"

// Xlib's error-handler setter, declared here: its header's names clash with the framework's.
extern "C" {
using XlibErrorHandler = int (*)(void* display, void* event);
XlibErrorHandler XSetErrorHandler(XlibErrorHandler handler);
}

namespace {

// A test program is no stand-alone toolkit program, so the toolkit leaves Xlib's own error
// handler in place, which ends the process at the first refused request (a window property
// that a display without a window manager does not know). Ignored while a case shows a window.
class IgnoreXErrorsForThisCase
{
public:
    IgnoreXErrorsForThisCase() : m_Old(XSetErrorHandler([](void*, void*) { return 0; })) {}
    ~IgnoreXErrorsForThisCase() { XSetErrorHandler(m_Old); }

private:
    XlibErrorHandler m_Old;
};

// What the box looked like when it came up, taken from inside its modal loop.
struct ShownBox
{
    bool found = false;
    bool onDesktop = false;
    juce::String title;
    int buttons = 0;
    juce::Image picture;
};

// Looks for the box once it is modal, notes it, then answers it with its button.
void AnswerTheBoxWhenItShows(ShownBox& shown, int triesLeft)
{
    juce::Timer::callAfterDelay(50, [&shown, triesLeft] {
        auto* box = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
        if (box == nullptr) {
            if (triesLeft > 0)
                AnswerTheBoxWhenItShows(shown, triesLeft - 1);
            else if (juce::Component* other = juce::Component::getCurrentlyModalComponent())
                other->exitModalState(0);   // something else is modal: end it rather than hang
            return;
        }
        shown.found = true;
        shown.onDesktop = box->isOnDesktop();
        shown.title = box->getName();
        shown.buttons = box->getNumButtons();
        shown.picture = box->createComponentSnapshot(box->getLocalBounds());
        box->triggerButtonClick("OK");
    });
}

} // namespace

TEST(MessageBox, OnADisplayTheBoxShowsItsTextAndReturnsOnceAnswered)
{
    if (!XDesktopAvailable())
        GTEST_SKIP() << "no display; the case without one covers this program";
    IgnoreXErrorsForThisCase const quiet;
    XStyle style;   // a program's look, as its start-up installs it
    XStyle* const before = XStyle::GetGlobalStyle();
    XStyle::SetGlobalStyle(&style);
    ShownBox shown;
    AnswerTheBoxWhenItShows(shown, 100);
    EXPECT_EQ(1, XMessageBox(kXMessageBoxWarning, "Audio Setup", "No audio set-up tool is installed."));
    XStyle::SetGlobalStyle(before);
    ASSERT_TRUE(shown.found);
    EXPECT_TRUE(shown.onDesktop);
    EXPECT_EQ(juce::String("Audio Setup"), shown.title);
    EXPECT_EQ(1, shown.buttons);
    SaveTestImage(shown.picture, "views_message_box");
    // The text line, below the title: dark letters on the light box.
    int dark = 0;
    for (int x = 0; x < shown.picture.getWidth(); ++x)
        for (int y = shown.picture.getHeight() / 3; y < shown.picture.getHeight() / 2; ++y)
            dark += shown.picture.getPixelAt(x, y).getBrightness() < 0.4f ? 1 : 0;
    EXPECT_GT(dark, 20);
}

// The box tells the desktop its title, that it is a modal dialog, and that it belongs above
// the main window, over which it stands.
TEST(MessageBox, OnADisplayTheBoxIsANamedModalDialogOverTheMainWindow)
{
    if (!XDesktopAvailable())
        GTEST_SKIP() << "no display; the case without one covers this program";
    IgnoreXErrorsForThisCase const quiet;
    MainWindowForModalWindows program;
    program.SeeAndAnswer<juce::AlertWindow>([](juce::AlertWindow& box) { box.triggerButtonClick("OK"); });
    EXPECT_EQ(1, XMessageBox(kXMessageBoxInfo, "Audio Setup", "The set-up tool has started."));
    program.ExpectNamedModalDialogOverMain("Audio Setup");
}

TEST(MessageBox, WithoutADisplayTheTextGoesToStandardErrorAndTheCallReturns)
{
    NoDisplayForChildren noDisplay;
    // The child says what the call answered and whether the toolkit found a display after all.
    EXPECT_EXIT(
        {
            int const answer = XMessageBox(kXMessageBoxError, "Error", "The disk is full.");
            std::fprintf(stderr, "answered %d\n", answer);
            std::fflush(stderr);
            std::_Exit(XHaveDisplay() ? 2 : 0); // the test program's own ending is not the child's
        },
        ::testing::ExitedWithCode(0), "(^|\n)Error: The disk is full\\.\nanswered 1\n$");
}

