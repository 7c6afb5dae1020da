// A font path (JUCE_FONT_PATH) whose folders hold no font, in a program of its own: the
// toolkit scans its fonts once per process. The window's text was drawn in no face at all,
// and nothing said why; now the system's fonts are used and each folder without a font is
// named once.

#include "GuiTestEnvironment.h"

#include "gui/views/XFont.h"
#include "tests/runtime/ChildRun.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The toolkit scans its fonts once per process: the case runs in a child of its own, so it
// starts afresh when run again.
TEST(FontPath, FoldersWithoutFontsAreNamedOnceAndTheSystemsFontsDrawTheText)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::string const empty = folder / "empty";
    std::string const notFonts = folder / "not-fonts";
    mkdir(empty.c_str(), 0700);
    mkdir(notFonts.c_str(), 0700);
    std::ofstream(notFonts + "/plain.ttf") << "not a font";
    std::string const missing = folder / "missing";
    EXPECT_EQ(0, RunCaseInChild([&] {
        setenv("JUCE_FONT_PATH", (empty + ";" + notFonts + "," + missing).c_str(), 1);
        testing::internal::CaptureStderr();
        XFont* font = XFont::GetFont("arial", 10, false, false, false);
        int const width = font->GetTextWidth("Internal", true);
        XFont::GetFont("arial", 13, true, false, false)->GetTextWidth("External", true);
        std::string const said = testing::internal::GetCapturedStderr();

        EXPECT_GT(width, 20) << "the text is drawn in some face";
        EXPECT_FALSE(juce::Font::findAllTypefaceNames().isEmpty());
        for (std::string const& path : {empty, notFonts, missing}) {
            std::string const line =
                "JUCE_FONT_PATH names \"" + path + "\", which holds no font; the system's fonts are used";
            EXPECT_NE(std::string::npos, said.find(line)) << said;
            EXPECT_EQ(said.find(line), said.rfind(line)) << "said more than once: " << said;
        }
    }));
}

} // namespace
