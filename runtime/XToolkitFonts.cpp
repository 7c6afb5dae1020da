#include "runtime/XToolkitFonts.h"

#include "foundation/XLog.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace
{
// The folders of the font path as the toolkit splits it.
int fontPathFolderCount()
{
    juce::StringArray named;
    named.addTokens(juce::SystemStats::getEnvironmentVariable("JUCE_FONT_PATH", {}), ";,", "");
    named.removeEmptyStrings(true);
    named.removeDuplicates(false);
    return named.size();
}
} // namespace

void XSayFontFoldersWithoutFonts()
{
    static std::atomic<bool> s_Said{false};
    if (s_Said.exchange(true))
        return;
    juce::StringArray const without = juce::Typeface::getFontPathFoldersWithoutFonts();
    if (without.isEmpty())
        return;
    // With no font in any folder of the path, the toolkit took the system's.
    char const* const instead =
        without.size() == fontPathFolderCount() ? "the system's fonts are used" : "the fonts of its other folders are used";
    std::string const program =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFileName().toStdString();
    for (juce::String const& folder : without) {
        std::string const line =
            program + ": JUCE_FONT_PATH names \"" + folder.toStdString() + "\", which holds no font; " + instead;
        std::fprintf(stderr, "%s\n", line.c_str());
        WriteLog("%s", line.c_str());
    }
}
