// The platform choosers: how the framework's filter lists become the toolkit's wildcard
// lists, and that a program without a display answers "cancelled" instead of trying to
// show a window.

#include "gui/views/XStandardChoosers.h"

#include <gtest/gtest.h>

#include "GuiTestEnvironment.h"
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

TEST(StandardChoosers, WithoutADisplayEveryChooserAnswersCancelled)
{
    if (XHaveDisplay())
        GTEST_SKIP() << "a display is open; the virtual display test covers the chooser";
    XString chosen("unchanged");
    XString name("mix.wav");
    EXPECT_EQ(0, StandardGetFile("Wave Files|*.wav|", chosen, "Open", "/tmp"));
    EXPECT_EQ(0, StandardPutFile("", name, "Save", "/tmp"));
    EXPECT_EQ(0, StandardGetFolder(chosen, "/tmp"));
    EXPECT_STREQ("unchanged", chosen.CStr());
    EXPECT_STREQ("mix.wav", name.CStr());
}
