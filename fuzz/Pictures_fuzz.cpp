// Skin pictures, which lie loose in a skin folder anyone can edit or come from the resource
// archive: any bytes load as a picture or as nothing, never one past the bounds a skin may
// decode, and a picture let go gives its share of the pixels back.

#include "FuzzSupport.h"

#include <juce_graphics/juce_graphics.h>

#include "FuzzToolkit.h"
#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XImage.h"

std::vector<std::string> FuzzSeeds()
{
    fuzz::StartToolkit();
    std::vector<std::string> seeds;
    juce::Image picture(juce::Image::ARGB, 7, 5, true);
    picture.clear(picture.getBounds(), juce::Colours::orange.withAlpha(0.5f));
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    for (juce::ImageFileFormat* format : {static_cast<juce::ImageFileFormat*>(&png),
                                          static_cast<juce::ImageFileFormat*>(&jpeg)}) {
        juce::MemoryOutputStream out;
        if (format->writeImageToStream(picture, out))
            seeds.emplace_back(static_cast<char const*>(out.getData()), out.getDataSize());
    }
    fuzz::StartToolkit(); // once more, after what writing the seeds made
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    fuzz::StartToolkit();
    uint64_t const before = XImage::HeldPixelBytes();
    {
        XImage image;
        if (image.Load(data, size, "fuzz.png") == kXNoErr) {
            FUZZ_CHECK(image.GetWidth() > 0 && image.GetWidth() <= kMaxPictureSide);
            FUZZ_CHECK(image.GetHeight() > 0 && image.GetHeight() <= kMaxPictureSide);
        }
        FUZZ_CHECK(XImage::HeldPixelBytes() <= XImage::kMaxHeldPixelBytes);
    }
    FUZZ_CHECK(XImage::HeldPixelBytes() == before);
    return 0;
}
