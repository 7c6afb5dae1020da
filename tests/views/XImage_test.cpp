#include "GuiTestEnvironment.h"
#include "tests/runtime/FileTestFolder.h"

#include "gui/views/XImage.h"

#include <gtest/gtest.h>

namespace {

// A picture of w x h written in a format under a file name of our choosing.
std::string writePicture(TempFolder const& folder, std::string const& name, juce::ImageFileFormat& format,
                         juce::Image::PixelFormat pixels = juce::Image::ARGB)
{
    juce::Image image(pixels, 6, 3, true);
    image.clear(image.getBounds(), juce::Colours::orange);
    juce::File const file(folder / name);
    juce::FileOutputStream out(file);
    EXPECT_TRUE(format.writeImageToStream(image, out));
    return file.getFullPathName().toStdString();
}

TEST(XImageLoading, PicturesAreToldByContentNotByName)
{
    TempFolder folder;
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    struct Case
    {
        std::string path;
        int32_t depth;
    } const cases[] = {
        {writePicture(folder, "plain.png", png), 32},
        {writePicture(folder, "skin.bmp", png), 32}, // shipped under the name the skin asks for
        {writePicture(folder, "photo.JPG", jpeg, juce::Image::RGB), 24},
    };
    for (Case const& c : cases) {
        XImage image;
        EXPECT_EQ(image.Load(c.path.c_str()), kXNoErr) << c.path;
        EXPECT_EQ(image.GetBounds(), XRect(0, 0, 6, 3)) << c.path;
        EXPECT_EQ(image.GetBitDepth(), c.depth) << c.path;
    }
}

TEST(XImageLoading, AFailedLoadLeavesTheImageEmpty)
{
    TempFolder folder;
    juce::PNGImageFormat png;
    XImage image(writePicture(folder, "first.png", png).c_str());
    ASSERT_TRUE(image.IsValid());

    TempFolder::Write(folder / "text.png", "not a picture");
    for (std::string const& path : {folder / "missing.png", folder / "text.png"}) {
        EXPECT_EQ(image.Load(path.c_str()), kXErrFailed);
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.GetBounds(), XRect());
        EXPECT_EQ(image.GetBitDepth(), 0);
        EXPECT_FALSE(image.hasAlphaChannel());
    }
}

TEST(XImageFormats, AlphaAndDepthFollowThePixelFormat)
{
    struct Case
    {
        juce::Image::PixelFormat format;
        bool alpha;
        int32_t depth;
    } const cases[] = {
        {juce::Image::ARGB, true, 32},
        {juce::Image::SingleChannel, true, 32},
        {juce::Image::RGB, false, 24},
    };
    for (Case const& c : cases) {
        XImage image(juce::Image(c.format, 3, 2, true));
        EXPECT_EQ(image.hasAlphaChannel(), c.alpha) << c.format;
        EXPECT_EQ(image.GetBitDepth(), c.depth) << c.format;
    }
}

TEST(XImageFormats, ImagesWithoutPixelsAreEmpty)
{
    XImage blank(0, 10, 0);
    EXPECT_FALSE(blank.IsValid());
    XImage sized(7, 5, 0);
    EXPECT_EQ(sized.GetBounds(), XRect(0, 0, 7, 5));
    char data[4] = {1, 2, 3, 4};
    EXPECT_FALSE(XImage("named", data, 4).IsValid());
}

} // namespace
