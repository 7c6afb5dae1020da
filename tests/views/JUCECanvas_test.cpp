#include "GuiTestEnvironment.h"
#include "RecordingCanvas.h"
#include "TestImages.h"

#include "gui/views/JUCECanvas.h"

#include <gtest/gtest.h>

namespace {

constexpr juce::uint32 kClear = 0x00000000;
constexpr juce::uint32 kRed = 0xffff0000;

TEST(JUCECanvasRects, FillCoversWidthTimesHeightAndLeavesTheFarEdges)
{
    JUCECanvas canvas(12, 12, true);
    canvas.FillRect(XRect(0, 0, 10, 10), gRedRGB);
    juce::Image const& image = canvas.GetImage();
    EXPECT_EQ(PixelAt(image, 0, 0), kRed);
    EXPECT_EQ(PixelAt(image, 9, 9), kRed);
    EXPECT_EQ(PixelAt(image, 10, 9), kClear);
    EXPECT_EQ(PixelAt(image, 9, 10), kClear);
}

} // namespace
