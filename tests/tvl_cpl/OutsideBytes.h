#pragma once
// Starts of a real program whose argument, home, data folder, font path or a font file's
// name holds bytes that are not UTF-8 (overlong forms, stray continuation bytes): the
// toolkit reads all of these itself, before and beside our code. Each case is the
// arguments and the environment of one start, with its folders and files made in `folder`.

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

struct OutsideBytesStart
{
    std::string what;
    std::vector<std::string> arguments;
    std::vector<std::string> environment; // "NAME=value" entries
};

// Four overlong forms of U+0001, which the toolkit once counted as one byte each and copied
// as four.
inline std::string OverlongBytes(int times = 4)
{
    std::string bytes;
    for (int i = 0; i < times; ++i)
        bytes += "\xF0\x80\x80\x81";
    return bytes;
}

inline std::vector<OutsideBytesStart> OutsideBytesStarts(std::string const& folder)
{
    std::string const bad = OverlongBytes();
    std::string const home = folder + "/home-" + bad;
    std::string const data = folder + "/data-" + bad;
    std::string const fontHome = folder + "/fonthome";
    std::string const fontData = folder + "/fontdata";
    for (std::string const& made : {home, data, fontHome, fontHome + "/.fonts", fontData, fontData + "/fonts"})
        mkdir(made.c_str(), 0700);
    // Not fonts at all: the toolkit lists the folder before it reads any file in it.
    for (std::string const& name : {fontHome + "/.fonts/" + bad + ".ttf", fontData + "/fonts/" + bad + "\xC0\xAF.ttf"})
        std::ofstream(name) << "not a font";
    return {
        {"an argument", {OverlongBytes(64)}, {}},
        {"HOME", {}, {"HOME=" + home}},
        {"XDG_DATA_HOME", {}, {"XDG_DATA_HOME=" + data}},
        {"JUCE_FONT_PATH", {}, {"JUCE_FONT_PATH=\xC0\x80" + std::string(100, 'a')}},
        {"a font file's name", {}, {"HOME=" + fontHome, "XDG_DATA_HOME=" + fontData}},
    };
}
