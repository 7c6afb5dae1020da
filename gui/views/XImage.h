#pragma once
// XImage: a picture the views draw (skin images, button faces, pictures, pot frames).
// Images normally come by name from the resource manager, which keeps them; an image is
// empty or holds one toolkit picture, and every query of an empty image answers 0.

#include "foundation/XTypes.h"
#include "foundation/XValueTypes.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

class XImage
{
public:
    XImage();
    // Its own copy of the picture.
    explicit XImage(juce::Image const& image);
    // A new ARGB picture of w x h whose pixels are not cleared; nothing for a size of zero
    // or less. The third argument is not used.
    XImage(int32_t width, int32_t height, int32_t);
    explicit XImage(char const* path);
    // Always empty: pictures are not made from named data blocks.
    XImage(char const* name, char* data, int32_t size);
    virtual ~XImage();

    XImage(XImage const&) = delete;
    XImage& operator=(XImage const&) = delete;

    // Replaces the picture by the file's, whatever its name says its format is; on
    // failure the image is empty and the result 0x80000001. A picture past the bounds below
    // is refused by its header, before it is decoded, and the log says which.
    XStatus Load(char const* path);
    // The same from bytes already in memory (archive entries), named in what the log says.
    XStatus Load(void const* data, size_t size, char const* name = nullptr);

    // What loaded pictures may cost: kMaxPictureSide pixels on each side
    // (ToolkitAdapters.h), and all loaded pictures held at once no more than this many
    // bytes of pixels, at four bytes a pixel.
    static constexpr uint64_t kMaxHeldPixelBytes = uint64_t(64) << 20;
    static uint64_t HeldPixelBytes();

    bool IsValid() const { return m_Image.isValid(); }
    int32_t GetWidth() const { return m_Image.isValid() ? m_Image.getWidth() : 0; }
    int32_t GetHeight() const { return m_Image.isValid() ? m_Image.getHeight() : 0; }
    XRect GetBounds() const { return XRect(0, 0, GetWidth(), GetHeight()); }
    // True for ARGB and single-channel pictures, false for plain RGB and empty images.
    bool hasAlphaChannel() const;
    // 32 with an alpha channel, 24 without, 0 when empty.
    int32_t GetBitDepth() const;

    // Images carry their own alpha, so a colour key changes nothing.
    bool IsSrcColorKey() const { return false; }
    XRGB GetColorKey() const { return gBlackRGB; }
    void SetColorKey(XRGB const&) {}

    juce::Image const& GetJuceImage() const { return m_Image; }

private:
    // False, with the reason in the log, when a picture of that size may not be loaded now.
    bool admit(char const* name, bool sized, int64_t width, int64_t height);
    void release();
    // Counts the picture held, under its name.
    void count(char const* name);

    juce::Image m_Image;
    uint64_t m_Held = 0; // counted in HeldPixelBytes
};
