#pragma once
// Rendered pictures of the view tests, kept as PNG files in the build folder
// (<build>/test-images/<name>.png) so that a person can look at what the tests drew.

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#ifndef ORV_TEST_IMAGE_DIR
#error "ORV_TEST_IMAGE_DIR names the folder for rendered test pictures (set by tests/views/CMakeLists.txt)"
#endif

// Writes the picture as <name>.png and returns the file; an invalid picture or a failed
// write fails the calling test.
inline juce::File SaveTestImage(juce::Image const& image, char const* name)
{
    juce::File const folder(ORV_TEST_IMAGE_DIR);
    folder.createDirectory();
    juce::File const file = folder.getChildFile(juce::String(name) + ".png");
    EXPECT_TRUE(image.isValid()) << name;
    if (!image.isValid())
        return file;
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    EXPECT_TRUE(out.openedOk() && png.writeImageToStream(image, out)) << file.getFullPathName();
    return file;
}

// The pixel at (x, y) as 0xAARRGGBB, for exact comparisons in assertions.
inline juce::uint32 PixelAt(juce::Image const& image, int x, int y)
{
    return image.getPixelAt(x, y).getARGB();
}
