#pragma once
// Starts of a real program with something other than a font where the toolkit scans for
// fonts: a named pipe called pipe.ttf in the home folder's .fonts, in the data folder's
// fonts, or alone in the folder JUCE_FONT_PATH names, and a font path of folders that hold
// no font at all. A pipe with no writer held the program in open() before its window showed,
// and a font path without fonts left every text of the window undrawn. Each case is the
// environment of one start, with its folders made in `folder`, and what the program is to
// say on standard error (empty when it says nothing).

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

struct FontFolderStart
{
    std::string what;
    std::vector<std::string> environment; // "NAME=value" entries
    std::string said;                     // a line the program writes, after its name and ": "
};

inline std::vector<FontFolderStart> FontFolderStarts(std::string const& folder)
{
    std::string const home = folder + "/pipe-home";
    std::string const data = folder + "/pipe-data";
    std::string const onlyPipe = folder + "/pipe-font-path";
    std::string const noFonts = folder + "/no-fonts";
    for (std::string const& made : {home, home + "/.fonts", data, data + "/fonts", onlyPipe, noFonts})
        mkdir(made.c_str(), 0700);
    for (std::string const& pipe : {home + "/.fonts/pipe.ttf", data + "/fonts/pipe.ttf", onlyPipe + "/pipe.ttf"})
        mkfifo(pipe.c_str(), 0644);
    std::ofstream(noFonts + "/notes.ttf") << "not a font";
    std::string const missing = folder + "/no-such-folder";
    auto const none = [](std::string const& path) {
        return "JUCE_FONT_PATH names \"" + path + "\", which holds no font";
    };
    return {
        {"a pipe in the home folder's .fonts", {"HOME=" + home, "XDG_DATA_HOME=" + folder + "/empty-data"}, ""},
        {"a pipe in the data folder's fonts", {"XDG_DATA_HOME=" + data}, ""},
        {"a font path holding only a pipe", {"JUCE_FONT_PATH=" + onlyPipe}, none(onlyPipe)},
        {"a font path without fonts", {"JUCE_FONT_PATH=" + noFonts + ";" + missing}, none(noFonts)},
        {"a font path that is missing", {"JUCE_FONT_PATH=" + missing}, none(missing)},
    };
}
