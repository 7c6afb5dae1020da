// The platform choosers: how the framework's filter lists become the toolkit's wildcard
// lists; that the toolkit's chooser window is a named modal dialog above the main window,
// over which it stands; and that a program without a display answers "cancelled" instead
// of trying to show a window.

#include "gui/views/XStandardChoosers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "GuiTestEnvironment.h"
#include "ModalOverMainWindow.h"
#include "NoDisplayChild.h"
#include "gui/views/XNativeWindow.h"

TEST(StandardChoosers, FilterListsBecomeWildcardLists)
{
    struct Case
    {
        char const* filters;
        char const* patterns;
    } const cases[] = {
        {"", "*"},
        {"Wave Files|*.wav|", "*.wav"},
        {"Wave Files|*.wav|Aiff Files|*.aif;*.aiff|", "*.wav;*.aif;*.aiff"},
        {"All Files (*.*)|*.*|", "*"},
        {"Wave Files|*.wav|All Files (*.*)|*.*|", "*"}, // every file is already shown
        {"Wave|*.wav|Again|*.wav|", "*.wav"},
        {"Wave Files|*.wav", "*.wav"},                  // the last "|" left out
        {"Description only|", "*"},
        {"Spaces| *.wav ; *.aif |", "*.wav;*.aif"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(juce::String(c.patterns), ChooserPatterns(c.filters)) << c.filters;
}

TEST(StandardChoosers, TheChooserWindowIsANamedModalDialogOverTheMainWindow)
{
    if (!XDesktopAvailable())
        GTEST_SKIP() << "no display; the case without one covers this program";
    MainWindowForModalWindows program;
    program.SeeAndAnswer<juce::FileChooserDialogBox>([](juce::FileChooserDialogBox& box) { box.exitModalState(0); });
    XString chosen("unchanged");
    XChooserRequest const request{XChooserKind::OpenFile, "Wave Files|*.wav|", "Open a take", "/tmp"};
    EXPECT_FALSE(RunToolkitChooser(request, chosen, false));
    EXPECT_STREQ("unchanged", chosen.CStr());
    program.ExpectNamedModalDialogOverMain("Open a take");
}

TEST(StandardChoosers, WithoutADisplayEveryChooserAnswersCancelled)
{
    NoDisplayForChildren noDisplay;
    // The child says what each chooser answered and left; a chooser that waited for a
    // window would not return at all.
    EXPECT_EXIT(
        {
            XString chosen("unchanged");
            XString name("mix.wav");
            int const open = StandardGetFile("Wave Files|*.wav|", chosen, "Open", "/tmp");
            int const save = StandardPutFile("", name, "Save", "/tmp");
            int const folder = StandardGetFolder(chosen, "/tmp");
            std::fprintf(stderr, "answers %d %d %d, kept \"%s\" \"%s\", display %d\n", open, save, folder,
                         chosen.CStr(), name.CStr(), XHaveDisplay() ? 1 : 0);
            std::fflush(stderr);
            std::_Exit(0); // the test program's own ending is not the child's
        },
        ::testing::ExitedWithCode(0), "answers 0 0 0, kept \"unchanged\" \"mix.wav\", display 0\n$");
}
